/*
 * Runs a serial port on POSIX systems through the terminal interface. open() takes an exclusive,
 * non-blocking descriptor and keeps it in the atomic m_fd. Every later call loads m_fd and returns
 * EBADF once it is closed. applyControlBlock() turns a control block into termios settings plus a
 * line speed, and a self-pipe lets wake() from any thread end a waitForActivity() poll early. Each
 * call returns 0 or an errno value.
 */
#include "serialdevice.h"
#include "serialtermios.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/serial.h>
#endif

namespace vk {

// Line speeds the terminal interface has no constant for (serialbaud_linux.cpp).
int setCustomLineSpeed(int fd, int rate);
int readLineSpeed(int fd, int *rate);

namespace {

// Gives errno, or EIO when errno is 0, so a failed call never returns 0, which callers take as
// success.
int lastError()
{
    return errno != 0 ? errno : EIO;
}

// Any rate without a constant, such as 14400 from the accepted list, gives B0; applyControlBlock()
// takes that as the cue to call setCustomLineSpeed().
speed_t speedConstant(int rate)
{
    switch (rate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// Clears every size, parity, stop-bit and hardware-handshake bit first, so nothing from an earlier
// block lingers. Parity 1 sets PARODD and 2 gives even parity; where CMSPAR exists, 3 sets PARODD
// with CMSPAR (mark) and 4 sets CMSPAR alone (space). Any byte size but 7 gives eight data bits.
void applyFraming(termios &tio, const SerialControlBlock &block)
{
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    tio.c_cflag &= ~tcflag_t(CMSPAR);
#endif
    tio.c_cflag |= CLOCAL | CREAD | (block.byteSize == 7 ? CS7 : CS8);
    if (block.parity != 0) {
        tio.c_cflag |= PARENB;
        if (block.parity == 1 || block.parity == 3)
            tio.c_cflag |= PARODD;
#ifdef CMSPAR
        if (block.parity >= 3)
            tio.c_cflag |= CMSPAR;
#endif
    }
    // Only the value 2 gives two stop bits; 0 or 1 leave one.
    if (block.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // The terminal driver knows no DTR/DSR handshake; DTR stays raised then.
    if (block.flags & (SerialControlBlock::fOutxCtsFlow | SerialControlBlock::fRtsControlHandshake))
        tio.c_cflag |= CRTSCTS;
}

// Makes the line raw: no break, CR/LF or strip handling, no output processing, echo, canonical
// lines or signals. Parity checks and XON/XOFF are turned on only by their flags.
void applyInput(termios &tio, const SerialControlBlock &block)
{
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY
                             | INPCK | IGNPAR);
    if (block.flags & SerialControlBlock::fParity)
        tio.c_iflag |= INPCK;
    if (block.flags & SerialControlBlock::fOutX)
        tio.c_iflag |= IXON;
    if (block.flags & SerialControlBlock::fInX)
        tio.c_iflag |= IXOFF;
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VSTART] = cc_t(block.xonChar);
    tio.c_cc[VSTOP] = cc_t(block.xoffChar);
    // A read returns at once with what is buffered.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

} // namespace

void controlBlockToTermios(const SerialControlBlock &block, termios &tio)
{
    applyFraming(tio, block);
    applyInput(tio, block);
}

// The pipe is non-blocking so neither wake() nor the drain in waitForActivity() can block; if
// pipe2 fails, the wake descriptors are left untouched and only used when non-negative.
SerialDevice::SerialDevice()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

SerialDevice::~SerialDevice()
{
    close();
    if (m_wakeRead >= 0)
        ::close(m_wakeRead);
    if (m_wakeWrite >= 0)
        ::close(m_wakeWrite);
}

QString SerialDevice::deviceNameForPort(int port)
{
    // Port numbers count from 1 and device names from 0: port 1 gives /dev/ttyS0, port 3 gives
    // /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

int SerialDevice::open(const QString &deviceName)
{
    // A port already held is released first, so a failed open leaves the device closed.
    close();
    const QByteArray path = deviceName.toLocal8Bit();
    if (path.isEmpty())
        return ENOENT;
    // O_NONBLOCK keeps open from waiting for the carrier and makes reads return EAGAIN instead of
    // blocking; O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // No sharing: a second opener is refused while we hold the port.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = lastError();
        ::close(fd);
        return error;
    }
    m_fd.store(fd);
    return 0;
}

int SerialDevice::close()
{
    // Swapping in -1 makes close idempotent: only the caller that gets the old descriptor closes
    // it, and a second close returns 0.
    const int fd = m_fd.exchange(-1);
    if (fd < 0)
        return 0;
    ::ioctl(fd, TIOCNXCL);
    return ::close(fd) == 0 ? 0 : lastError();
}

int SerialDevice::applyControlBlock(const SerialControlBlock &block)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return lastError();
    controlBlockToTermios(block, tio);
    const speed_t speed = speedConstant(block.baudRate);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return lastError();
    // An unlisted rate is set after tcsetattr, on the settings now in force, and its result is
    // returned as is.
    if (speed == B0)
        return setCustomLineSpeed(fd, block.baudRate);
    return 0;
}

int SerialDevice::setupQueues(int inputSize, int outputSize)
{
    // The sizes are not used; the call only reports whether the port is open.
    Q_UNUSED(inputSize)
    Q_UNUSED(outputSize)
    return isOpen() ? 0 : EBADF;
}

int SerialDevice::setControlLine(eControlLine line, bool on)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    // Every line other than clDTR is taken as RTS.
    int bits = line == clDTR ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : lastError();
}

int SerialDevice::lineSpeed(qint32 *rate) const
{
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    int speed = 0;
    if (const int error = readLineSpeed(fd, &speed))
        return error;
    *rate = speed;
    return 0;
}

int SerialDevice::readByte(quint8 *byte, int waitMs, quint32 *count)
{
    *count = 0;
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    // At most a read, one poll of waitMs and a second read: a buffered byte returns at once,
    // otherwise the poll waits for one. EAGAIN and EINTR count as no data, not as errors.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t n = ::read(fd, byte, 1);
        if (n == 1) {
            *count = 1;
            return 0;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return lastError();
        if (attempt == 1)
            return 0;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            return lastError();
        if (ready <= 0)
            return 0; // nothing within the wait: no byte, no error
    }
    return 0;
}

int SerialDevice::queueStatus(SerialQueueStatus *status) const
{
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    int in = 0;
    int out = 0;
    if (::ioctl(fd, FIONREAD, &in) != 0)
        return lastError();
    if (::ioctl(fd, TIOCOUTQ, &out) != 0)
        out = 0; // not every terminal counts its output
    status->inQueue = in;
    status->outQueue = out;
    return 0;
}

int SerialDevice::modemLines(ModemLines *lines) const
{
    const int fd = m_fd.load();
    if (fd < 0)
        return EBADF;
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) != 0)
        return lastError();
    lines->cts = bits & TIOCM_CTS;
    lines->dsr = bits & TIOCM_DSR;
    lines->rlsd = bits & TIOCM_CD;
    lines->ring = bits & TIOCM_RI;
#if defined(__linux__) && defined(TIOCGICOUNT)
    // Break and ring counters come only from a Linux driver that keeps them; otherwise breaks,
    // rings and countersValid keep what the caller passed in.
    serial_icounter_struct counters{};
    if (::ioctl(fd, TIOCGICOUNT, &counters) == 0) {
        lines->breaks = quint32(counters.brk);
        lines->rings = quint32(counters.rng);
        lines->countersValid = true;
    }
#endif
    return 0;
}

int SerialDevice::waitForActivity(bool watchInput, int timeoutMs)
{
    const int fd = m_fd.load();
    // The pipe is always watched and the port only when watchInput; poll ignores a descriptor of
    // -1, as a closed port gives.
    pollfd fds[2] = {{m_wakeRead, POLLIN, 0}, {watchInput ? fd : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : lastError();
    // Reads every pending wake byte, so several wake() calls end one wait and the next wait blocks
    // again.
    if (fds[0].revents & POLLIN) {
        char drain[64];
        while (::read(m_wakeRead, drain, sizeof drain) > 0) {
        }
    }
    // A hung-up line stays "ready" without data; do not spin on it.
    if (fds[1].revents & (POLLHUP | POLLERR)) {
        int in = 0;
        // With nothing queued, sleeps on the pipe alone for up to timeoutMs, so a looping caller
        // waits instead of spinning; wake() still ends it.
        if (::ioctl(fd, FIONREAD, &in) != 0 || in == 0) {
            pollfd wakeOnly{m_wakeRead, POLLIN, 0};
            ::poll(&wakeOnly, 1, timeoutMs);
        }
    }
    return 0;
}

void SerialDevice::wake()
{
    // If the pipe is full the non-blocking write fails; that is ignored, since a wake is then
    // already pending.
    if (m_wakeWrite >= 0) {
        const char signal = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &signal, 1);
    }
}

} // namespace vk
