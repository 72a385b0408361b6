#pragma once

#include "db/connectionconfig.h"
#include "common/passwordscrambler.h"
#include "common/preference.h"
#include "db/databasetype.h"
#include "vkversion.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vk {

class ProfileFile;

inline const QString kAppTitle = QStringLiteral("VARNIK-Inventur");
inline const QString kVersionText = QStringLiteral(VK_VERSION_TEXT);

// Switches of the command line: "/K" settings file, "/U" user, "/P" password.
struct CommandLine
{
    QString settingsFile;                // empty: VARNIK.INI in the program folder
    QString presetUser;                  // "/U"
    std::optional<QString> autoPassword; // "/P"; a single blank when given empty
    QStringList otherArguments;          // everything that is no switch
};

CommandLine parseCommandLine(const QStringList &arguments);

// Upper case, trimmed, "." alone means none, otherwise ending in ".".
QString NormalizeTablePrefix(const QString &prefix);

// The stamp of the program copy in the update folder whose update the user
// declined (-1: none); the start-up reads it, the update check compares
// and resets it.
inline const Preference<int> updateAgeKey{QStringLiteral("Options"), QStringLiteral("UpdateAgeVkInventur"), -1};

// The machine-wide settings the program reads once at start-up.
struct StartupSettings
{
    QString progFolder;
    QString helpFolder;
    QString reportsFolder;
    QString userFolder;
    QString updateFolder;

    QString alias = QStringLiteral("VARNIK");
    QString databaseName = QStringLiteral("VARNIK");
    bool useSqlServerName = false;
    bool useSqlUser = false;
    bool useDatabaseName = false;
    bool useOdbcDriver = true;
    QString driverName = QStringLiteral("MSSQL"); // upper case
    DatabaseType databaseType = DatabaseType::MsSql;
    QString serverName;
    QString tablePrefix;
    QString databaseUser = QStringLiteral("VARNIK");
    QString databasePassword;
    int updateAge = -1;

    int passwordKey = kDefaultPasswordKey;
    bool customerVariant = false;
    bool forceGermanFormats = false;
};

// Reads VARNIK.INI. programFolder ends with a separator. nullopt when the
// driver name is no database type; *badDriverName then holds it as written.
std::optional<StartupSettings> readStartupSettings(const ProfileFile &ini, const QString &programFolder,
                                                   QString *badDriverName);

// How to reach the database the alias names: its section "Alias <name>" in
// the settings file (Driver, Host, Port, Database, Options); files are
// relative to the settings file's folder.
ConnectionConfig connectionConfigFor(const ProfileFile &ini, const StartupSettings &settings,
                                     const QString &settingsFolder);

} // namespace vk
