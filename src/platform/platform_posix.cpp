// The platform adapter on POSIX systems (Linux): termios, the terminal
// check, fsync and the spawned child with its resource usage.
#include "platform.h"
#include "termiosextras.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>
#if defined(__linux__)
#include <linux/serial.h>
#endif

// The process environment that childEnvironment copies for the child.
extern char **environ;

namespace vk::platform {

void serialExtrasToTermios(const SerialExtras &extras, termios &tio)
{
    // INPCK is cleared along with the other flags and set again only when checkParity is true.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK | IGNPAR);
    if (extras.checkParity)
        tio.c_iflag |= INPCK;
    // With output processing off, bytes are written exactly as given.
    tio.c_oflag &= ~tcflag_t(OPOST);
    // Non-canonical mode without echo or signal characters: received bytes reach the reader as
    // they arrive, with no line editing.
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VSTART] = cc_t(extras.xonChar);
    tio.c_cc[VSTOP] = cc_t(extras.xoffChar);
    // With VMIN and VTIME both 0, a read returns at once with whatever bytes are waiting, possibly
    // none.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

bool hasDtrDsrHandshake()
{
    // termios has no DTR/DSR flow control, so applySerialExtras ignores dtrDsrHandshake here.
    return false;
}

int applySerialExtras(qintptr handle, const SerialExtras &extras)
{
    // On POSIX the port's native handle is a file descriptor.
    const int fd = int(handle);
    termios tio{};
    // The current settings are read first, so only the fields that serialExtrasToTermios touches
    // change.
    if (::tcgetattr(fd, &tio) != 0)
        return errno;
    serialExtrasToTermios(extras, tio);
    // TCSANOW applies the settings at once, without waiting for pending output to drain.
    return ::tcsetattr(fd, TCSANOW, &tio) == 0 ? 0 : errno;
}

bool serialLineCounters(qintptr handle, quint32 *breaks, quint32 *rings)
{
#if defined(__linux__) && defined(TIOCGICOUNT)
    serial_icounter_struct counters{};
    // On failure the output values are left untouched and false is returned.
    if (::ioctl(int(handle), TIOCGICOUNT, &counters) == 0) {
        *breaks = quint32(counters.brk);
        *rings = quint32(counters.rng);
        return true;
    }
#else
    Q_UNUSED(handle)
    Q_UNUSED(breaks)
    Q_UNUSED(rings)
#endif
    return false;
}

bool isTerminal(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

bool syncToDisk(QFileDevice &file)
{
    // flush hands Qt's buffer to the descriptor first, then fsync asks the kernel to write it to
    // the device; both must succeed.
    return file.flush() && ::fsync(file.handle()) == 0;
}

namespace {

// The parent's environment with the extra variables set.
std::vector<QByteArray> childEnvironment(const QList<QPair<QByteArray, QByteArray>> &extra)
{
    std::vector<QByteArray> entries;
    // Each entry is "NAME=value", and its name is the text before the first '='. An entry whose
    // name is among the extras is dropped and each extra is appended afterwards. Example: PATH in
    // both lists leaves only the extra's PATH.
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

// The pointers point into the QByteArrays' data, so they stay valid only while texts lives
// unchanged. The list ends with nullptr, as argv and envp require.
std::vector<char *> pointers(std::vector<QByteArray> &texts)
{
    std::vector<char *> result;
    for (QByteArray &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildRun runChildProcess(const QString &program, const QStringList &arguments,
                         const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds,
                         const std::function<void(const QByteArray &line)> &onLine)
{
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.startError = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    // posix_spawn starts the child without a copy of this process. Its
    // ru_maxrss still starts from this process's peak (Linux keeps it over
    // exec), which is why a child may report its own peak on its output.
    std::vector<QByteArray> argumentBytes{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes = childEnvironment(environment);
    std::vector<char *> argv = pointers(argumentBytes);
    std::vector<char *> envp = pointers(environmentBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to the pipe's write end, and both original pipe descriptors are
    // closed in the child. The read loop therefore sees end of file once the child and this
    // process have closed every write end. stderr is inherited.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // Flushes every stdio output stream before the child starts, so this process's buffered output
    // comes before anything the child writes to shared streams.
    std::fflush(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: PATH is not searched, so program must be a path.
    const int spawnError = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (spawnError != 0) {
        ::close(fds[0]);
        run.startError = QString::fromLocal8Bit(std::strerror(spawnError));
        return run;
    }
    run.started = true;

    QByteArray pending;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The milliseconds left until the deadline, checked again on every pass.
        const qint64 left = qint64(timeoutSeconds) * 1000 - timer.elapsed();
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        // Waits at most one second at a time; a timeout or error from poll just loops back to the
        // deadline check.
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file, after every write end has closed; any other read error also
        // ends the loop.
        if (n <= 0)
            break;
        pending.append(buffer, n);
        qsizetype end;
        // Each complete line is passed on without its '\n'; an unfinished line stays in pending
        // until more bytes arrive.
        while ((end = pending.indexOf('\n')) >= 0) {
            onLine(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    ::close(fds[0]);
    // On a timeout the child is killed before waiting for it, so wait4 cannot block on a child
    // that never ends.
    if (run.timedOut)
        ::kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    // Retried when a signal interrupts it; besides the status, wait4 fills the child's resource
    // usage.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakKb = usage.ru_maxrss; // kilobytes on Linux
    run.exitedNormally = WIFEXITED(status);
    // After the SIGKILL on a timeout, exitCode holds that signal's number.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
    return run;
}

} // namespace vk::platform
