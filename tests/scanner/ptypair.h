#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace vk::test {

// A pseudo terminal: the serial component opens its slave side, the test
// writes into the master side as the scanner's communication unit would.
class PtyPair
{
public:
    PtyPair()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PtyPair()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool valid() const { return !m_slave.isEmpty(); }
    QString slavePath() const { return m_slave; }

    void write(const QByteArray &bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Writes what the line takes now; for a writer of its own thread.
    void feed(const QByteArray &bytes) const
    {
        [[maybe_unused]] const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    }
    // Writes every byte, waiting while the line is full; for a writer of its
    // own thread. False when the line stayed full for seconds.
    bool sendAll(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return false;
        }
        return true;
    }
    // The line settings of the slave side, as the driver holds them.
    termios lineSettings() const
    {
        termios tio{};
        ::tcgetattr(m_master, &tio);
        return tio;
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace vk::test
