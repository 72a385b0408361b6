/*
 * Builds the lines of the technical connection data from the settings and the file names in the
 * AppContext. Each setting that has a use flag is followed by marker's text, and the ODBC line is
 * added only when that driver is in use.
 */
#include "techinfo.h"

#include "appcontext.h"

#include <QFileInfo>

namespace vk {

namespace {

// Gives the "used" or "not used" suffix for one use flag.
QString marker(bool used)
{
    return used ? QStringLiteral("(verwendet!)") : QStringLiteral("(nicht verwendet!)");
}

} // namespace

QStringList technicalInfoLines(const AppContext &ctx)
{
    const StartupSettings &s = ctx.settings;
    QStringList lines{
        QStringLiteral("Ini-Datei.........: ") + ctx.settingsFile,
        QStringLiteral("Alias.............: ") + s.alias,
        QStringLiteral("Server............: ") + s.serverName + QLatin1Char(' ') + marker(s.useSqlServerName),
        QStringLiteral("Server-Typ........: ") + s.driverName.toUpper(),
        QStringLiteral("Table-Prefix......: ") + s.tablePrefix,
        QStringLiteral("Datenbank.........: ") + s.databaseName + QLatin1Char(' ') + marker(s.useDatabaseName),
        QStringLiteral("DB-User...........: ") + s.databaseUser + QLatin1Char(' ')
            + (s.databasePassword.isEmpty() ? QString() : QStringLiteral("mit Passwort")) + marker(s.useSqlUser),
        QStringLiteral("VARNIK-Userdatei..: ") + ctx.userSettingsFile,
    };
    if (s.useOdbcDriver)
        lines << QStringLiteral("ODBC-Treiber......: Wird verwendet!");
    return lines;
}

} // namespace vk
