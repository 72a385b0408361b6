#pragma once

#include "serialtypes.h"

#include <QString>
#include <atomic>

namespace vk {

// The workstation's serial device under the serial component: opening by
// name, the line settings of a control block, reads that return at once,
// queue counts, modem lines, and a wait for line activity that another
// thread can release. Every call returns 0 or the system's error code.
//
// This is the POSIX (termios) implementation; port n is the device
// "/dev/ttyS<n-1>" unless a device name is given.
class SerialDevice
{
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // The platform's name of a port number ("COM3" on Windows).
    static QString deviceNameForPort(int port);

    // Opens the device exclusively for non-blocking reads; only terminals
    // are accepted, so a misconfigured name cannot open some other file.
    int open(const QString &deviceName);
    int close();
    bool isOpen() const { return m_fd.load() >= 0; }

    // Line speed, data and stop bits, parity, handshake and the special
    // characters; reads return at once with what is buffered.
    int applyControlBlock(const SerialControlBlock &block);
    // Driver queue sizes; the terminal driver keeps its own.
    int setupQueues(int inputSize, int outputSize);
    int setControlLine(eControlLine line, bool on);
    // The speed the driver runs the line at.
    int lineSpeed(qint32 *rate) const;

    // One byte, waiting at most waitMs for it; *count is 0 or 1.
    int readByte(quint8 *byte, int waitMs, quint32 *count);
    int queueStatus(SerialQueueStatus *status) const;
    int modemLines(ModemLines *lines) const;

    // Blocks until input is readable (when watchInput), the timeout passed
    // or wake() was called from another thread.
    int waitForActivity(bool watchInput, int timeoutMs);
    void wake();

private:
    std::atomic<int> m_fd{-1};
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

} // namespace vk
