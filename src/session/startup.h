#pragma once

#include <QString>
#include <QStringList>

namespace vk {

class AppContext;

// The start-up steps that need no window, in their order. The main window
// (and the command-line runner) call them around the login.
class Startup
{
public:
    Startup(AppContext &ctx, const QString &programFolder);

    // Settings file name, command line, VARNIK.INI. False after the message
    // about an unknown database type: the program ends.
    bool readSettings(const QStringList &arguments);
    // Connects through the alias; false after showing the engine's text.
    bool connect();
    // The branches of FILIALEN.
    void readBranches();
    // After login: the user's folders and settings file.
    void prepareUserFolders();
    // Period, main groups, storage locations and multi-store mode.
    void readLists();

private:
    AppContext &m_ctx;
    QString m_programFolder;
};

} // namespace vk
