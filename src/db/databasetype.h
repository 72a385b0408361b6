#pragma once

#include <QString>
#include <optional>

namespace vk {

// The kind of database server behind the connection. SQLITE is the embedded
// default of this program, beside the host system's four server types.
enum class DatabaseType { Interbase, MsSql, MySql, Oracle, Sqlite };

QString databaseTypeName(DatabaseType type);

// Trims and upper-cases the name; nullopt for a name that is no type.
std::optional<DatabaseType> DbTypeFromName(const QString &name);

// The message shown before the program ends on an unknown type name.
QString unknownDatabaseTypeMessage(const QString &name);

} // namespace vk
