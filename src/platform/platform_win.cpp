// The platform adapter on Windows: the device control block of a serial
// port, the console check, FlushFileBuffers and the child through QProcess.
#include "platform.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QFileDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX // std::min, not the macro
#endif
#include <windows.h>

namespace vk::platform {

bool hasDtrDsrHandshake()
{
    return true;
}

int applySerialExtras(qintptr handle, const SerialExtras &extras)
{
    // On Windows the port's native handle is a HANDLE.
    const HANDLE port = reinterpret_cast<HANDLE>(handle);
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    // The DCB is read first, so speed, framing and the other fields stay as they were.
    if (!::GetCommState(port, &dcb))
        return int(::GetLastError());
    dcb.fParity = extras.checkParity ? TRUE : FALSE;
    dcb.fOutxDsrFlow = extras.dtrDsrHandshake ? TRUE : FALSE;
    // Without the handshake, DTR is held on rather than switched off.
    dcb.fDtrControl = extras.dtrDsrHandshake ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    // The driver refuses equal XON and XOFF characters.
    if (extras.xonChar != extras.xoffChar) {
        dcb.XonChar = extras.xonChar;
        dcb.XoffChar = extras.xoffChar;
    }
    dcb.ErrorChar = extras.errorChar;
    if (!::SetCommState(port, &dcb))
        return int(::GetLastError());
    return 0;
}

// No counters are read on this platform: the answer is always false and the outputs stay
// untouched.
bool serialLineCounters(qintptr, quint32 *, quint32 *)
{
    return false;
}

bool isTerminal(std::FILE *stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

bool syncToDisk(QFileDevice &file)
{
    // _get_osfhandle turns the CRT descriptor from handle() into the HANDLE that FlushFileBuffers
    // needs.
    return file.flush() && ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()))) != 0;
}

ChildRun runChildProcess(const QString &program, const QStringList &arguments,
                         const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds,
                         const std::function<void(const QByteArray &line)> &onLine)
{
    ChildRun run;
    QProcess process;
    // The extras are laid over the system environment; insert replaces any variable with the same
    // name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        env.insert(QString::fromLocal8Bit(name), QString::fromLocal8Bit(value));
    process.setProcessEnvironment(env);
    // The child's stderr goes to this process's stderr, so only stdout is read as lines.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        run.startError = process.errorString();
        return run;
    }
    run.started = true;
    // The deadline counts from the start of the child.
    const QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            run.timedOut = true;
            process.kill();
            process.waitForFinished();
            break;
        }
        // Waits up to one second, or less when the deadline is nearer. Each complete line is then
        // handed on with its last character removed.
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        while (process.canReadLine())
            onLine(process.readLine().chopped(1));
    }
    // Hands on lines that were still buffered when the child ended.
    while (process.canReadLine())
        onLine(process.readLine().chopped(1));
    // peakKb stays -1 on this platform, because no memory usage is read.
    run.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    return run;
}

} // namespace vk::platform
