#pragma once

#include "serialtypes.h"

#include <QList>
#include <QString>
#include <memory>

namespace vk {

// Why a port could not be opened, as the user is told.
enum class SerialOpenFailure : quint8 { None, Missing, Busy, NoPermission, NotASerialPort, Other };

// A serial port the system reports.
struct SerialPortEntry
{
    QString name;           // what opens it: "ttyUSB0", "COM12"
    QString systemLocation; // "/dev/ttyUSB0" or the COM port's device path
    QString description;    // "USB-Serial Controller"
    QString manufacturer;   // "Prolific Technology Inc."

    // "ttyUSB0 – USB-Serial Controller (Prolific Technology Inc.)"
    QString label() const;
};

// The workstation's serial device under the serial component, built on Qt
// SerialPort and the same on every platform: opening by name, the line
// settings of a control block, reads that wait at most a given time, queue
// counts, modem lines, and a wait for line activity that another thread can
// release. Every call returns 0 or an error code (errno values of <cerrno>).
//
// The port lives in a thread of its own that takes every byte as it
// arrives, so any thread may read, count or wait. What Qt SerialPort cannot
// set goes through the platform adapter (platform/platform.h).
class SerialDevice
{
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // The platform's name of a port number: "COM3" on Windows,
    // "/dev/ttyS2" elsewhere.
    static QString deviceNameForPort(int port);
    // The serial ports the system reports, by name.
    static QList<SerialPortEntry> availablePorts();
    // Whether the platform can run a handshake at all.
    static bool supportsFlowControl(eFlowControl mode);

    // Opens the port exclusively; a device that is no serial port is refused.
    int open(const QString &deviceName);
    int close();
    bool isOpen() const;
    // The cause of the last failed open, and the system's text for it.
    SerialOpenFailure openFailure() const;
    QString errorText() const;

    // Line speed, data and stop bits, parity, handshake and the special
    // characters. A handshake the platform or the driver refuses leaves the
    // line without one; handshakeRefused() then says so.
    int applyControlBlock(const SerialControlBlock &block);
    bool handshakeRefused() const;
    // Driver queue sizes; the drivers keep their own.
    int setupQueues(int inputSize, int outputSize);
    int setControlLine(eControlLine line, bool on);
    // The speed the line runs at.
    int lineSpeed(qint32 *rate) const;

    // One byte, waiting at most waitMs for it; *count is 0 or 1.
    int readByte(quint8 *byte, int waitMs, quint32 *count);
    int queueStatus(SerialQueueStatus *status) const;
    int modemLines(ModemLines *lines) const;

    // Blocks until input is waiting (when watchInput), the timeout passed
    // or wake() was called from another thread.
    int waitForActivity(bool watchInput, int timeoutMs);
    void wake();

private:
    class Worker;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    Worker *m_worker = nullptr;
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

} // namespace vk
