#pragma once

#include <QString>
#include <QStringList>

namespace vk {

class AppContext;
struct ConnectionConfig;
struct StartupSettings;

// The start-up steps that need no window, in their order. The main window
// (and the command-line runner) call them around the login.
class Startup
{
public:
    Startup(AppContext &ctx, const QString &programFolder);

    // Settings file name, command line, VARNIK.INI. False after the message
    // about a missing settings file or an unknown database type: the
    // program ends.
    bool readSettings(const QStringList &arguments);
    // Connects through the alias. A failure names the settings file and the
    // connection (never the password) with the engine's text, and offers
    // "Wiederholen"; false when the user chose "Beenden".
    bool connect();
    // The branches of FILIALEN.
    void readBranches();
    // After login: the user's folders and settings file; the error log
    // moves into the per-user folder.
    void prepareUserFolders();
    // Period, main groups, storage locations and multi-store mode.
    void readLists();

    static QString missingSettingsFileMessage(const QString &settingsFile);
    static QString connectionFailedMessage(const QString &settingsFile, const StartupSettings &settings,
                                           const ConnectionConfig &config, const QString &engineText);
    // The connection in one line, for the error log.
    static QString connectionSummary(const StartupSettings &settings, const ConnectionConfig &config);

private:
    AppContext &m_ctx;
    QString m_programFolder;
};

} // namespace vk
