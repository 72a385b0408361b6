/*
 * Reads the start-up configuration: command-line switches, the "Path" and "Options" sections of
 * the settings file into StartupSettings, and an "Alias <name>" section into a ConnectionConfig.
 * connectionConfigFor depends on readStartupSettings having run, since it takes the alias,
 * database type, user and password from its result. Absent keys keep the defaults the struct is
 * initialised with. An unknown driver name stops the reading and reports that name.
 */
#include "startupsettings.h"

#include "common/filehelpers.h"
#include "common/passwordscrambler.h"
#include "common/profilefile.h"

#include <QDir>

namespace vk {

namespace {

const QString kPath = QStringLiteral("Path");
const QString kOptions = QStringLiteral("Options");

// The value of a switch begins after the separator that follows its letter.
QString switchValue(const QString &argument, int maxLength)
{
    // The first three characters are the slash, the letter and one separator: "/K:SHOP" gives
    // "SHOP", and "/K" alone gives an empty value. Longer values are cut to maxLength.
    return argument.mid(3).left(maxLength);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cmd;
    for (const QString &argument : arguments) {
        // Switches are recognised regardless of case, but their values are taken from the argument
        // as written.
        const QString upper = argument.toUpper();
        if (upper.startsWith(QLatin1String("/K"))) {
            // ".INI" is always appended, e.g. "/K:SHOP" gives "SHOP.INI".
            cmd.settingsFile = switchValue(argument, 255) + QStringLiteral(".INI");
        } else if (upper.startsWith(QLatin1String("/U"))) {
            cmd.presetUser = switchValue(argument, 10);
        } else if (upper.startsWith(QLatin1String("/P"))) {
            const QString value = switchValue(argument, 10);
            // An empty "/P" still counts as given: the optional holds a single blank rather than
            // staying empty.
            cmd.autoPassword = value.isEmpty() ? QStringLiteral(" ") : value;
        } else {
            // Unknown switches land here too, with their order kept.
            cmd.otherArguments << argument;
        }
    }
    return cmd;
}

QString NormalizeTablePrefix(const QString &prefix)
{
    // " dbo " gives "DBO.", "dbo." stays "DBO.", and both "" and "." give an empty prefix.
    const QString p = prefix.toUpper().trimmed();
    if (p.isEmpty() || p == QLatin1String("."))
        return QString();
    return p.endsWith(QLatin1Char('.')) ? p : p + QLatin1Char('.');
}

std::optional<StartupSettings> readStartupSettings(const ProfileFile &ini, const QString &programFolder,
                                                   QString *badDriverName)
{
    StartupSettings s;
    // programFolder ends with a separator, so the help, report and user defaults are appended to
    // it directly; the Update default inserts a separator of its own.
    s.progFolder = ini.readString(kPath, QStringLiteral("Prog"), programFolder);
    // The defaults are glued to Prog as it stands, as the host system does.
    s.helpFolder = ini.readString(kPath, QStringLiteral("Help"), s.progFolder + QStringLiteral("Hilfe"));
    s.reportsFolder = ini.readString(kPath, QStringLiteral("Reports"), s.progFolder + QStringLiteral("REPORT"));
    s.userFolder = ini.readString(kPath, QStringLiteral("User"), s.progFolder + QStringLiteral("User"));
    s.updateFolder = MapProgramFilesPath(
        ini.readString(kPath, QStringLiteral("Update"), s.progFolder + QDir::separator() + QStringLiteral("Update")));

    // Each default is the struct's initial value, so a missing key keeps it.
    s.alias = ini.readString(kOptions, QStringLiteral("Database"), s.alias);
    s.databaseName = ini.readString(kOptions, QStringLiteral("DatabaseName"), s.databaseName);
    s.useSqlServerName = ini.readBool(kOptions, QStringLiteral("UseSQLServerName"), false);
    s.useSqlUser = ini.readBool(kOptions, QStringLiteral("UseSQLUser"), false);
    s.useDatabaseName = ini.readBool(kOptions, QStringLiteral("UseDatabaseName"), false);
    s.useOdbcDriver = ini.readBool(kOptions, QStringLiteral("UseODBCDriver"), true);
    const QString driver = ini.readString(kOptions, QStringLiteral("DatabaseDriverName"), s.driverName);
    const auto type = DbTypeFromName(driver);
    // badDriverName must point to a string: it is written without a check, and only on this path.
    if (!type) {
        *badDriverName = driver;
        return std::nullopt;
    }
    s.databaseType = *type;
    s.serverName = ini.readString(kOptions, QStringLiteral("DatabaseServerName"));
    // A configured server name switches useSqlServerName on whatever the UseSQLServerName key
    // says.
    if (!s.serverName.isEmpty())
        s.useSqlServerName = true;
    s.tablePrefix = NormalizeTablePrefix(ini.readString(kOptions, QStringLiteral("DatabaseTblPrefix")));
    // Stored upper case only once the name is known to map to a database type.
    s.driverName = driver.toUpper();
    s.databaseUser = ini.readString(kOptions, QStringLiteral("DatabaseUser"), s.databaseUser);
    // The key must be read before the password, which is unscrambled with it.
    s.passwordKey = ini.readInteger(kOptions, QStringLiteral("PasswordKey"), kDefaultPasswordKey);
    s.databasePassword = UnscramblePassword(ini.readString(kOptions, QStringLiteral("DPW")), s.passwordKey);
    if (s.databasePassword.isEmpty())
        s.databasePassword = ini.readString(kOptions, QStringLiteral("DatabasePW"));
    s.updateAge = updateAgeKey.read(ini);
    s.customerVariant = ini.readBool(kOptions, QStringLiteral("CustomerVariant"), false);
    s.forceGermanFormats = ini.readBool(kOptions, QStringLiteral("GermanFormats"), false);
    return s;
}

ConnectionConfig connectionConfigFor(const ProfileFile &ini, const StartupSettings &settings,
                                     const QString &settingsFolder)
{
    const QString section = QStringLiteral("Alias ") + settings.alias;
    ConnectionConfig config;
    config.type = settings.databaseType;
    config.driver = ini.readString(section, QStringLiteral("Driver"));
    // Embedded databases have no host, so the default is empty for them and "localhost" for
    // servers.
    config.host = ini.readString(section, QStringLiteral("Host"),
                                 settings.databaseType == DatabaseType::Sqlite ? QString()
                                                                               : QStringLiteral("localhost"));
    config.port = ini.readInteger(section, QStringLiteral("Port"), 0);
    config.options = ini.readString(section, QStringLiteral("Options"));
    config.user = settings.databaseUser;
    config.password = settings.databasePassword;
    // An embedded database file lies beside the settings file unless the path says otherwise.
    const bool fileBased = settings.databaseType == DatabaseType::Sqlite;
    // The default database for an embedded type is the alias plus ".db", e.g. alias "SHOP" gives
    // "SHOP.db"; servers default to the configured database name.
    QString database = ini.readString(section, QStringLiteral("Database"),
                                      settings.databaseType == DatabaseType::Sqlite
                                          ? settings.alias + QStringLiteral(".db")
                                          : settings.databaseName);
    // A relative file path is resolved against the settings folder: "SHOP.db" becomes "SHOP.db"
    // inside that folder, while absolute paths and server names stay as written.
    if (fileBased && QDir::isRelativePath(database))
        database = QDir(settingsFolder).absoluteFilePath(database);
    config.databaseName = database;
    return config;
}

} // namespace vk
