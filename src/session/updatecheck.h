#pragma once

#include <QString>
#include <QStringList>

namespace vk {

struct StartupSettings;

// The file's modification time as a packed date-and-time number that grows
// with time (the host's DOS stamp); -1 when the file does not exist.
qint64 fileStamp(const QString &path);

// The updater and what it is given: the quoted paths of the installed and
// of the new program as separate arguments, so no shell ever reads them.
struct UpdaterCommand
{
    QString program;
    QStringList arguments;
};

// Whether a newer copy of the program lies in the update folder and has not
// been dismissed for good; creates a missing update folder on the way.
class UpdateCheck
{
public:
    UpdateCheck(const QString &updateFolder, const QString &programFile, const QString &settingsFile);

    bool newerCopyAvailable(class Prompter &prompter) const;
    UpdaterCommand updaterCommand() const;
    // Before the updater starts: the copy is no longer marked as seen.
    void forgetDismissedCopy() const;

    QString updateCopy() const;

private:
    QString m_updateFolder;
    QString m_programFile;
    QString m_settingsFile;
};

} // namespace vk
