/*
 * Finds out whether the update folder holds a newer copy of the program and builds the updater's
 * call. Copies are compared by fileStamp, the packed modification time. A stamp stored in the
 * settings file marks a copy the user dismissed, and forgetDismissedCopy resets it before the
 * updater runs.
 */
#include "updatecheck.h"

#include "common/filehelpers.h"
#include "common/profilefile.h"
#include "db/startupsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vk {

namespace {

const QString kUpdaterName =
#ifdef Q_OS_WIN
    QStringLiteral("NEUVER.EXE");
#else
    QStringLiteral("NEUVER");
#endif

} // namespace

qint64 fileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    const QDateTime t = info.lastModified();
    const QDate d = t.date();
    const QTime time = t.time();
    // Date in the high 16 bits: years from 1980 in seven bits, then month and day; 15 March 2020
    // gives (40<<9)|(3<<5)|15 = 20591. Years before 1980 count as 1980.
    const qint64 date = (qint64(qMax(0, d.year() - 1980)) << 9) | (d.month() << 5) | d.day();
    // Seconds are halved, so 10:30:44 gives (10<<11)|(30<<5)|22 = 21462, and files two seconds
    // apart or less can share a stamp.
    const qint64 clock = (time.hour() << 11) | (time.minute() << 5) | (time.second() / 2);
    return (date << 16) | clock;
}

UpdateCheck::UpdateCheck(const QString &updateFolder, const QString &programFile, const QString &settingsFile)
    : m_updateFolder(updateFolder)
    , m_programFile(programFile)
    , m_settingsFile(settingsFile)
{
}

QString UpdateCheck::updateCopy() const
{
    return QDir(m_updateFolder).filePath(QFileInfo(m_programFile).fileName());
}

bool UpdateCheck::newerCopyAvailable(Prompter &prompter) const
{
    if (m_updateFolder.isEmpty())
        return false;
    // The update folder is created even when it is missing, before any stamp is read.
    EnsureDirectory(m_updateFolder, prompter);
    const qint64 updateStamp = fileStamp(updateCopy());
    // A missing copy has stamp -1, which the program file's stamp always reaches, so only a
    // strictly newer copy continues.
    if (fileStamp(m_programFile) >= updateStamp)
        return false;
    ProfileFile ini(m_settingsFile);
    ini.load();
    const int dismissed = updateAgeKey.read(ini);
    // A dismissed stamp counts only when it is positive and equals this copy's stamp; a newer copy
    // shows up again.
    return !(dismissed > 0 && dismissed == updateStamp);
}

UpdaterCommand UpdateCheck::updaterCommand() const
{
    return {QDir(m_updateFolder).filePath(kUpdaterName),
            {QStringLiteral("/ZMN"), QStringLiteral("/CP"), QStringLiteral("/A=") + m_programFile,
             QStringLiteral("/N=") + updateCopy()}};
}

void UpdateCheck::forgetDismissedCopy() const
{
    // The key gets its default value back, so the next check no longer treats the copy as
    // dismissed.
    ProfileFile::writeKeyToFile(m_settingsFile, updateAgeKey.section, updateAgeKey.key,
                                QString::number(updateAgeKey.defaultValue));
}

} // namespace vk
