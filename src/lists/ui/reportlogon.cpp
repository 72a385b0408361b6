/*
 * Builds the report logon from the startup settings. The server and user are set only when their
 * flags are on, and the password is always set. The database name is set only when enabled and
 * non-empty, using the ODBC prefix form or the plain name for non-Oracle types.
 */
#include "reportlogon.h"

#include "db/startupsettings.h"

namespace vk {

report::LogonInfo ReportLogon(const StartupSettings &settings)
{
    report::LogonInfo logon;
    if (settings.useSqlServerName)
        logon.serverName = settings.alias;
    if (settings.useSqlUser)
        logon.userName = settings.databaseUser;
    logon.password = settings.databasePassword;
    if (settings.useDatabaseName && !settings.databaseName.isEmpty()) {
        if (settings.useOdbcDriver)
            logon.databaseName = QStringLiteral("<CRWDC>Database=") + settings.databaseName;
        else if (settings.databaseType != DatabaseType::Oracle)
            logon.databaseName = settings.databaseName;
    }
    logon.propagateToSubreports = true;
    return logon;
}

} // namespace vk
