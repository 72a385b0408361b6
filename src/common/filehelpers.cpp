/*
 * Small file-system helpers for paths taken from settings. They map the old German program folder
 * name, create folders, check that a named file exists and add a trailing separator, and they
 * report failures through the Prompter.
 */
#include "filehelpers.h"

#include "prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>

namespace vk {

QString MapProgramFilesPath(const QString &path)
{
#ifdef Q_OS_WIN
    if (QOperatingSystemVersion::current() >= QOperatingSystemVersion::Windows7) {
        QString mapped = path;
        // Only the first occurrence is mapped, and case-sensitively. 11 is the length of
        // ":\Programme", so "C:\Programme\X" becomes "C:\Program Files\X".
        const int at = mapped.indexOf(QLatin1String(":\\Programme"));
        if (at >= 0)
            mapped.replace(at, 11, QLatin1String(":\\Program Files"));
        return mapped;
    }
#endif
    return path;
}

void EnsureDirectory(const QString &folder, Prompter &prompter)
{
    const QString mapped = MapProgramFilesPath(folder);
    // An empty name asks for nothing, and an existing folder needs nothing.
    if (mapped.isEmpty() || QFileInfo(mapped).isDir())
        return;
    if (!QDir().mkpath(mapped)) {
        prompter.beep();
        prompter.message(MsgIcon::Warning, QStringLiteral("Das Verzeichnis ") + folder
                                               + QStringLiteral("\n konnte nicht angelegt werden!"));
    }
}

bool CheckFileExists(const QString &caption, const QString &fileName, Prompter &prompter)
{
    const QString trimmed = fileName.trimmed();
    // An existing folder is not a file, so it is reported as missing.
    if (trimmed.isEmpty() || QFileInfo(trimmed).isFile())
        return true;
    prompter.beep();
    prompter.message(MsgIcon::Information,
                     caption + QStringLiteral("\n\n") + fileName + QStringLiteral("\n\nexistiert nicht!"));
    return false;
}

QString withTrailingSeparator(const QString &path)
{
    // An empty path stays empty instead of becoming the root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QDir::separator();
}

} // namespace vk
