/*
 * Maps each DatabaseType to its upper-case name and back, and builds the message for a name that
 * matches no type. DbTypeFromName compares the normalized name against databaseTypeName of each of
 * the five types in turn.
 */
#include "databasetype.h"

namespace vk {

QString databaseTypeName(DatabaseType type)
{
    switch (type) {
    case DatabaseType::Interbase:
        return QStringLiteral("INTERBASE");
    case DatabaseType::MsSql:
        return QStringLiteral("MSSQL");
    case DatabaseType::MySql:
        return QStringLiteral("MYSQL");
    case DatabaseType::Oracle:
        return QStringLiteral("ORACLE");
    case DatabaseType::Sqlite:
        return QStringLiteral("SQLITE");
    }
    return {};
}

std::optional<DatabaseType> DbTypeFromName(const QString &name)
{
    // " sqlite " becomes "SQLITE" and matches Sqlite; a name equal to none of the five upper-case
    // names gives nullopt.
    const QString key = name.trimmed().toUpper();
    for (DatabaseType type : {DatabaseType::Oracle, DatabaseType::MsSql, DatabaseType::MySql,
                              DatabaseType::Interbase, DatabaseType::Sqlite}) {
        if (key == databaseTypeName(type))
            return type;
    }
    return std::nullopt;
}

QString unknownDatabaseTypeMessage(const QString &name)
{
    return QStringLiteral("Fehler bei der Initialisierung des Datenbanktypes.\nDer Datenbanktyp ") + name
           + QStringLiteral(" ist nicht zulässig. Bitte ändern Sie die INI-Datei.");
}

} // namespace vk
