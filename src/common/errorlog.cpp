/*
 * Keeps one process-wide error log. A mutex-guarded state holds the file name, the size limit, the
 * user name and the secret texts, and the static methods of ErrorLog read or change it under that
 * mutex. formatLine turns an entry into one tab-separated line, with secrets masked and line
 * breaks flattened in each field. append then writes the line, first moving aside a file that
 * would grow past the limit. The file name comes from defaultFileName on first use unless
 * setFileName ran before.
 */
#include "errorlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

namespace vk {

namespace {

struct LogState
{
    QMutex mutex;
    QString fileName;
    // 1 MiB, i.e. 1048576 bytes, until setMaxSize changes it.
    qint64 maxSize = 1024 * 1024;
    QString user;
    QStringList secrets;
};

LogState &state()
{
    // A function-local static is created on its first use, so even early callers find an
    // initialised state.
    static LogState s;
    return s;
}

QString operatingSystemUser()
{
    // USERNAME is the variable set on Windows and USER the one set on Unix-like systems.
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    // A service or a bare shell may set neither: the home folder's name.
    if (user.isEmpty())
        user = QFileInfo(QDir::homePath()).fileName();
    return user;
}

// One field of the line: line breaks and tabs would split the event.
QString field(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        if (!secret.trimmed().isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    // CRLF is replaced first so that it becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A tab would read as a field separator, since formatLine joins the fields with tabs.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

QString ErrorLog::defaultFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return fileNameIn(QDir(folder).filePath(QStringLiteral("VkInventur")));
}

QString ErrorLog::fileNameIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("VkInventur-Fehler.log"));
}

QString ErrorLog::olderFileName()
{
    const QString name = fileName();
    // "VkInventur-Fehler.log" gives "VkInventur-Fehler.alt.log"; a name without ".log" gets ".alt"
    // appended.
    if (name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        return name.chopped(4) + QStringLiteral(".alt.log");
    return name + QStringLiteral(".alt");
}

QString ErrorLog::fileName()
{
    QMutexLocker lock(&state().mutex);
    // The default is fixed on the first call; only setFileName moves the log after that.
    if (state().fileName.isEmpty())
        state().fileName = defaultFileName();
    return state().fileName;
}

void ErrorLog::setFileName(const QString &fileName)
{
    QMutexLocker lock(&state().mutex);
    state().fileName = fileName;
}

qint64 ErrorLog::maxSize()
{
    QMutexLocker lock(&state().mutex);
    return state().maxSize;
}

void ErrorLog::setMaxSize(qint64 bytes)
{
    QMutexLocker lock(&state().mutex);
    state().maxSize = bytes;
}

void ErrorLog::setUser(const QString &user)
{
    QMutexLocker lock(&state().mutex);
    state().user = user;
}

void ErrorLog::addSecret(const QString &secret)
{
    QMutexLocker lock(&state().mutex);
    if (!secret.trimmed().isEmpty() && !state().secrets.contains(secret)) {
        state().secrets << secret;
        // The longest first, so that no part of a longer one stays readable.
        std::sort(state().secrets.begin(), state().secrets.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }
}

void ErrorLog::clearSecrets()
{
    QMutexLocker lock(&state().mutex);
    state().secrets.clear();
}

QString ErrorLog::formatLine(const Entry &entry)
{
    QMutexLocker lock(&state().mutex);
    const QStringList &secrets = state().secrets;
    // While no program user is set, the operating system's user is looked up again for each line.
    const QString user = state().user.isEmpty() ? operatingSystemUser() : state().user;
    return QStringList{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       field(user, secrets),
                       field(QSysInfo::machineHostName(), secrets),
                       field(entry.action, secrets),
                       field(entry.statement, secrets),
                       field(entry.engineText, secrets)}
        .join(QLatin1Char('\t'));
}

bool ErrorLog::append(const Entry &entry)
{
    // formatLine, fileName and olderFileName each lock the mutex, and QMutex is not recursive, so
    // they must run before this method takes the lock.
    const QString line = formatLine(entry) + QLatin1Char('\n');
    const QString name = fileName();
    const QString older = olderFileName();
    QMutexLocker lock(&state().mutex);
    QDir().mkpath(QFileInfo(name).absolutePath());
    const QByteArray bytes = line.toUtf8();
    const QFileInfo info(name);
    // Rotates when this line would push the file past the limit. With 1048576 bytes, a file of
    // 1048500 bytes and a 100-byte line gives 1048600, so the file is rotated. A single line
    // larger than the limit is still written, into a fresh file.
    if (info.exists() && info.size() + bytes.size() > state().maxSize) {
        // QFile::rename does not overwrite an existing target, so the older generation is removed
        // first.
        QFile::remove(older);
        QFile::rename(name, older);
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A partial write counts as a failure.
    return file.write(bytes) == bytes.size();
}

} // namespace vk
