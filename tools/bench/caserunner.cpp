#include "caserunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace vk::bench {

namespace {

// Reads "key=value" out of the result line.
std::optional<QString> lineValue(const QString &line, const QString &key)
{
    for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    }
    return std::nullopt;
}

// The parent's environment with the extra variables set.
std::vector<QByteArray> childEnvironment(const QList<QPair<QByteArray, QByteArray>> &extra)
{
    std::vector<QByteArray> entries;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        const QByteArray name = text.left(text.indexOf('='));
        bool replaced = false;
        for (const auto &[extraName, value] : extra)
            replaced = replaced || extraName == name;
        if (!replaced)
            entries.push_back(text);
    }
    for (const auto &[name, value] : extra)
        entries.push_back(name + '=' + value);
    return entries;
}

std::vector<char *> pointers(std::vector<QByteArray> &texts)
{
    std::vector<char *> result;
    for (QByteArray &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildResult runChild(const QString &program, const QStringList &arguments,
                     const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds)
{
    ChildResult result;
    std::optional<long long> reportedPeakKb;
    int fds[2];
    if (pipe(fds) != 0) {
        result.failure = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    // posix_spawn starts the child without a copy of this process. Its
    // ru_maxrss still starts from this process's peak (Linux keeps it over
    // exec), which is why a child reports its own peak on the result line.
    std::vector<QByteArray> argumentBytes{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes = childEnvironment(environment);
    std::vector<char *> argv = pointers(argumentBytes);
    std::vector<char *> envp = pointers(environmentBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::fflush(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawnError != 0) {
        close(fds[0]);
        result.failure = QStringLiteral("%1 kann nicht gestartet werden: %2")
                             .arg(program, QString::fromLocal8Bit(std::strerror(spawnError)));
        return result;
    }

    QByteArray pending;
    bool timedOut = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const qint64 left = qint64(timeoutSeconds) * 1000 - timer.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        const int ready = poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.startsWith(QLatin1String(kResultTag))) {
                std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
                continue;
            }
            result.msToResultLine = double(timer.nsecsElapsed()) / 1e6;
            result.ok = true;
            if (const auto ms = lineValue(line, QStringLiteral("ms")))
                result.reportedMs = ms->toDouble();
            if (const auto statements = lineValue(line, QStringLiteral("statements")))
                result.statements = statements->toLongLong();
            if (const auto peak = lineValue(line, QStringLiteral("peakkb")))
                reportedPeakKb = peak->toLongLong();
        }
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Kilobytes on Linux; the start-up child (the program) reports none.
    result.peakMb = double(reportedPeakKb.value_or(usage.ru_maxrss)) / 1024.0;
    if (timedOut) {
        result.ok = false;
        result.failure = QStringLiteral("nach %1 s abgebrochen").arg(timeoutSeconds);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.ok = false;
        result.failure = WIFEXITED(status) ? QStringLiteral("Exit-Code %1").arg(WEXITSTATUS(status))
                                           : QStringLiteral("Signal %1").arg(WTERMSIG(status));
    } else if (!result.ok) {
        result.failure = QStringLiteral("keine Ergebniszeile");
    }
    return result;
}

namespace {

// The peak resident memory of this process since its program started
// (VmHWM), in kilobytes; -1 where the system does not tell.
long long ownPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void printResultLine(double ms, qint64 statements)
{
    std::printf("%s ms=%.3f statements=%lld", kResultTag, ms, static_cast<long long>(statements));
    if (const long long peak = ownPeakKb(); peak > 0)
        std::printf(" peakkb=%lld", peak);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace vk::bench
