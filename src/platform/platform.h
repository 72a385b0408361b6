#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <functional>

class QFileDevice;

// The program's one platform adapter: what Qt offers no call for, done with
// the operating system's own interface (platform_posix.cpp, platform_win.cpp).
namespace vk::platform {

// --- Serial lines -------------------------------------------------------------
// Qt SerialPort sets speed, framing and the RTS/CTS and XON/XOFF handshakes;
// these are the settings it has no call for.
struct SerialExtras
{
    bool checkParity = false;     // check the parity of received bytes
    bool dtrDsrHandshake = false; // run the line with the DTR/DSR handshake
    char xonChar = 17;
    char xoffChar = 19;
    char errorChar = 63;
};

// Whether this platform can run a line with the DTR/DSR handshake (Windows
// drivers can; POSIX terminals have no such handshake).
bool hasDtrDsrHandshake();
// Applies the extras to the native handle of an open port (QSerialPort::handle()).
// 0 or the system's error code.
int applySerialExtras(qintptr handle, const SerialExtras &extras);
// Breaks and rings counted by the driver since the port opened; false where
// the driver keeps no counters.
bool serialLineCounters(qintptr handle, quint32 *breaks, quint32 *rings);

// --- Processes and files --------------------------------------------------------

// Whether the stream is a terminal someone watches.
bool isTerminal(std::FILE *stream);

// Writes the file's data through to the disk.
bool syncToDisk(QFileDevice &file);

// A child process run to its end, its output read line by line.
struct ChildRun
{
    bool started = false;
    QString startError;
    bool timedOut = false;
    bool exitedNormally = false; // false: ended by a signal
    int exitCode = 0;            // the exit code, or the signal
    long long peakKb = -1;       // peak resident memory the system counted; -1: unknown
};
ChildRun runChildProcess(const QString &program, const QStringList &arguments,
                         const QList<QPair<QByteArray, QByteArray>> &environment, int timeoutSeconds,
                         const std::function<void(const QByteArray &line)> &onLine);

} // namespace vk::platform
