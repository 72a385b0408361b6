/*
 * Runs a QSerialPort in a thread of its own through Worker and gives other threads blocking and
 * shared-buffer access to it. Setup and line calls cross into the port's thread through
 * inPortThread and wait for the result. Arriving bytes are copied by takeBytes into the Shared
 * buffer under one mutex. readByte, queueStatus and waitForActivity work from that buffer without
 * entering the port's thread, and the changed condition wakes them when bytes arrive, the line
 * closes or is lost, or wake is called. A device that disappears while open is marked lost, and
 * its error is reported once.
 */
#include "serialdevice.h"

#include "platform/platform.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace vk {

// What the port's thread and the readers share, under one lock.
struct SerialDevice::Shared
{
    QMutex mutex;
    QWaitCondition changed;
    QByteArray received;
    qsizetype readPos = 0; // bytes of received already taken
    // Raised by each wake call; waitForActivity returns as soon as this count differs from the one
    // it started with.
    quint64 wakes = 0;
    bool open = false;
    bool lost = false; // the device went away while open
    // queueStatus clears it when it reports it, so the same failure appears once.
    int lineError = 0; // a failing line, reported once
    SerialOpenFailure failure = SerialOpenFailure::None;
    QString errorText;
    bool handshakeRefused = false;

    // Bytes received but not yet taken by readByte.
    qsizetype available() const { return received.size() - readPos; }
};

class SerialDevice::Thread : public QThread
{
};

// Owns the QSerialPort in the port's thread: takes every byte as it arrives
// and runs the calls the other threads hand it.
class SerialDevice::Worker : public QObject
{
public:
    // Bytes are taken on each readyRead. A ResourceError while open closes the port, marks it lost
    // and wakes all waiters.
    explicit Worker(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
        , m_port(new QSerialPort(this))
    {
        QObject::connect(m_port, &QSerialPort::readyRead, this, [this] { takeBytes(); });
        QObject::connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            // A vanished device (an unplugged adapter) ends the line.
            if (error != QSerialPort::ResourceError || !m_port->isOpen())
                return;
            m_port->close();
            QMutexLocker lock(&m_shared->mutex);
            m_shared->open = false;
            m_shared->lost = true;
            m_shared->lineError = EIO;
            m_shared->errorText = m_port->errorString();
            m_shared->changed.wakeAll();
        });
    }

    int open(const QString &name)
    {
        if (m_port->isOpen())
            m_port->close();
        // Shared state is reset before the new open, so bytes, errors and refusals from the
        // earlier line are not seen on this one.
        m_modemLinesMissing = false;
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->received.clear();
            m_shared->readPos = 0;
            m_shared->lineError = 0;
            m_shared->lost = false;
            m_shared->handshakeRefused = false;
            m_shared->failure = SerialOpenFailure::None;
            m_shared->errorText.clear();
        }
        m_port->setPortName(name);
        // An empty name is not tried and is reported as a missing device.
        if (name.isEmpty() || !m_port->open(QIODevice::ReadWrite))
            return openFailed(name);
        // A read buffer size of 0 lets QSerialPort buffer without limit until takeBytes drains it.
        m_port->setReadBufferSize(0);
        QMutexLocker lock(&m_shared->mutex);
        m_shared->open = true;
        return 0;
    }

    int close()
    {
        {
            QMutexLocker lock(&m_shared->mutex);
            // The flag is cleared and waiters are woken before the port closes, so a readByte
            // blocked on the condition returns without waiting out its timeout.
            m_shared->open = false;
            m_shared->changed.wakeAll();
        }
        if (m_port->isOpen())
            m_port->close();
        return 0;
    }

    int apply(const SerialControlBlock &block)
    {
        if (!m_port->isOpen())
            return EBADF;
        int error = 0;
        // A driver that keeps its own value (a pseudo terminal always runs
        // 8 bits without parity; Qt SerialPort reads the setting back and
        // calls that unsupported) is no error; a failing call is.
        const auto check = [this, &error](bool done) {
            const QSerialPort::SerialPortError failure = m_port->error();
            if (!done && error == 0 && failure != QSerialPort::NoError
                && failure != QSerialPort::UnsupportedOperationError)
                error = EINVAL;
            m_port->clearError();
        };
        check(m_port->setBaudRate(block.baudRate));
        check(m_port->setDataBits(block.byteSize == 7 ? QSerialPort::Data7 : QSerialPort::Data8));
        static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                           QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                           QSerialPort::SpaceParity};
        // A parity code above 4 falls back to no parity.
        check(m_port->setParity(parities[block.parity <= 4 ? block.parity : 0]));
        check(m_port->setStopBits(block.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop));

        QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
        // RTS/CTS takes precedence if XON/XOFF flags are also set. DTR/DSR has no QSerialPort
        // mode, so it leaves the flow at none and goes through the platform extras.
        if (block.flags & (SerialControlBlock::fOutxCtsFlow | SerialControlBlock::fRtsControlHandshake))
            flow = QSerialPort::HardwareControl;
        else if (block.flags & (SerialControlBlock::fOutX | SerialControlBlock::fInX))
            flow = QSerialPort::SoftwareControl;
        const bool dtrDsr = block.flags & SerialControlBlock::fOutxDsrFlow;
        bool refused = dtrDsr && !platform::hasDtrDsrHandshake();
        // If the requested flow cannot be set, the port falls back to no flow control and the
        // handshake is marked refused instead of failing the apply.
        if (!m_port->setFlowControl(flow)) {
            refused = true;
            m_port->clearError();
            m_port->setFlowControl(QSerialPort::NoFlowControl);
            m_port->clearError();
        }
        platform::SerialExtras extras;
        extras.checkParity = block.flags & SerialControlBlock::fParity;
        extras.dtrDsrHandshake = dtrDsr && !refused;
        extras.xonChar = block.xonChar;
        extras.xoffChar = block.xoffChar;
        extras.errorChar = block.errorChar;
        // An error from the extras is kept only when no earlier setting failed.
        if (const int failed = platform::applySerialExtras(qintptr(m_port->handle()), extras); failed && !error)
            error = failed;
        QMutexLocker lock(&m_shared->mutex);
        m_shared->handshakeRefused = refused;
        return error;
    }

    int setLine(eControlLine line, bool on)
    {
        if (!m_port->isOpen())
            return EBADF;
        // Any line other than clDTR sets RTS.
        const bool done = line == clDTR ? m_port->setDataTerminalReady(on) : m_port->setRequestToSend(on);
        m_port->clearError();
        return done ? 0 : EIO;
    }

    int speed(qint32 *rate) const
    {
        if (!m_port->isOpen())
            return EBADF;
        *rate = m_port->baudRate();
        return 0;
    }

    int modemLines(ModemLines *lines)
    {
        if (!m_port->isOpen())
            return EBADF;
        // Lines without modem signals (pseudo terminals) are not asked again.
        if (m_modemLinesMissing)
            return ENOTTY;
        const QSerialPort::PinoutSignals pins = m_port->pinoutSignals();
        if (m_port->error() != QSerialPort::NoError) {
            m_port->clearError();
            m_modemLinesMissing = true;
            return ENOTTY;
        }
        lines->cts = pins.testFlag(QSerialPort::ClearToSendSignal);
        lines->dsr = pins.testFlag(QSerialPort::DataSetReadySignal);
        lines->rlsd = pins.testFlag(QSerialPort::DataCarrierDetectSignal);
        lines->ring = pins.testFlag(QSerialPort::RingIndicatorSignal);
        // Break and ring counts come from the platform; when they are unavailable, lineEvents
        // falls back to the ring line level.
        lines->countersValid = platform::serialLineCounters(qintptr(m_port->handle()), &lines->breaks, &lines->rings);
        return 0;
    }

private:
    void takeBytes()
    {
        const QByteArray bytes = m_port->readAll();
        if (bytes.isEmpty())
            return;
        QMutexLocker lock(&m_shared->mutex);
        // Taken bytes are dropped now and then, not at every read.
        if (m_shared->readPos > 65536 && m_shared->readPos * 2 > m_shared->received.size()) {
            m_shared->received.remove(0, m_shared->readPos);
            m_shared->readPos = 0;
        }
        m_shared->received.append(bytes);
        m_shared->changed.wakeAll();
    }

    int openFailed(const QString &name)
    {
        SerialOpenFailure failure = SerialOpenFailure::Other;
        int code = EIO;
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            failure = SerialOpenFailure::Missing;
            code = ENOENT;
            break;
        case QSerialPort::PermissionError: {
            // Qt SerialPort reports a port in use and a device the user may
            // not open alike; the file's rights tell them apart where the
            // device is a file (on Windows a refused port is one in use).
            const QFileInfo file(name);
            // A name that is not a file, such as a Windows COM port, counts as one the user may
            // open, so it is reported as busy.
            const bool mayOpen = !file.exists() || (file.isReadable() && file.isWritable());
            failure = mayOpen ? SerialOpenFailure::Busy : SerialOpenFailure::NoPermission;
            code = mayOpen ? EBUSY : EACCES;
            break;
        }
        case QSerialPort::UnsupportedOperationError:
            failure = SerialOpenFailure::NotASerialPort;
            code = ENOTTY;
            break;
        default:
            break;
        }
        QMutexLocker lock(&m_shared->mutex);
        // With an empty name the failure is Missing and the code ENOENT, whatever the port's error
        // says.
        m_shared->failure = name.isEmpty() ? SerialOpenFailure::Missing : failure;
        m_shared->errorText = m_port->errorString();
        m_port->clearError();
        return name.isEmpty() ? ENOENT : code;
    }

    std::shared_ptr<Shared> m_shared;
    QSerialPort *m_port;
    bool m_modemLinesMissing = false;
};

namespace {

// Runs the call in the port's thread and waits for its result.
template<typename Call>
int inPortThread(QObject *worker, QThread *thread, Call call)
{
    // A call made from the port's thread runs directly, because a blocking queued call to its own
    // thread would deadlock.
    if (QThread::currentThread() == thread)
        return call();
    int result = 0;
    // Capturing by reference works because this thread stays blocked until the worker has run the
    // call.
    QMetaObject::invokeMethod(worker, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

SerialDevice::SerialDevice()
    : m_shared(std::make_shared<Shared>())
    , m_worker(new Worker(m_shared))
    , m_thread(std::make_unique<Thread>())
{
    m_thread->setObjectName(QStringLiteral("SerialDevice"));
    // The worker is created in the caller's thread and moved before the thread starts, so all its
    // port calls happen in the port's thread.
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

SerialDevice::~SerialDevice()
{
    // The close happens while the thread still runs, because the call has to be served by the
    // worker in that thread.
    close();
    // The worker goes with its thread's end.
    m_worker->deleteLater();
    m_thread->quit();
    m_thread->wait();
}

QString SerialDevice::deviceNameForPort(int port)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Port numbers start at 1 and the device names start at 0, so port 3 becomes "/dev/ttyS2" here
    // and "COM3" on Windows.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

QString SerialPortEntry::label() const
{
    QString text = name;
    if (!description.isEmpty())
        text += QStringLiteral(" – ") + description;
    // For example, "ttyUSB0 – USB adapter (Maker)" has both parts, "ttyUSB0 – Maker" has no
    // description, and a manufacturer equal to the description is left out.
    if (!manufacturer.isEmpty() && manufacturer != description)
        text += (description.isEmpty() ? QStringLiteral(" – ") : QStringLiteral(" (")) + manufacturer
                + (description.isEmpty() ? QString() : QStringLiteral(")"));
    return text;
}

QList<SerialPortEntry> SerialDevice::availablePorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.systemLocation(), info.description().trimmed(),
                      info.manufacturer().trimmed()});
    // Sorted by name, ignoring case.
    std::sort(ports.begin(), ports.end(), [](const SerialPortEntry &a, const SerialPortEntry &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return ports;
}

bool SerialDevice::supportsFlowControl(eFlowControl mode)
{
    // Only DTR/DSR depends on the platform; every other mode counts as supported.
    return mode != fcDTR_DSR || platform::hasDtrDsrHandshake();
}

int SerialDevice::open(const QString &deviceName)
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->open(deviceName); });
}

int SerialDevice::close()
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->close(); });
}

bool SerialDevice::isOpen() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->open;
}

SerialOpenFailure SerialDevice::openFailure() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->failure;
}

QString SerialDevice::errorText() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->errorText;
}

int SerialDevice::applyControlBlock(const SerialControlBlock &block)
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->apply(block); });
}

bool SerialDevice::handshakeRefused() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->handshakeRefused;
}

int SerialDevice::setupQueues(int inputSize, int outputSize)
{
    Q_UNUSED(inputSize)
    Q_UNUSED(outputSize)
    return isOpen() ? 0 : EBADF;
}

int SerialDevice::setControlLine(eControlLine line, bool on)
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->setLine(line, on); });
}

int SerialDevice::lineSpeed(qint32 *rate) const
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->speed(rate); });
}

int SerialDevice::readByte(quint8 *byte, int waitMs, quint32 *count)
{
    *count = 0;
    QMutexLocker lock(&m_shared->mutex);
    // After a lost line the pending line error makes this return no byte and no error, so that
    // loss is reported once, through queueStatus. Bytes received before a close can still be read.
    if (!m_shared->open && m_shared->available() == 0)
        return m_shared->lineError ? 0 : EBADF;
    const QDeadlineTimer deadline(waitMs);
    while (m_shared->available() == 0 && m_shared->open) {
        // The wait returns false when the deadline passes; the loop also ends when a close clears
        // the open flag.
        if (!m_shared->changed.wait(&m_shared->mutex, deadline))
            break;
    }
    if (m_shared->available() == 0)
        return 0; // nothing within the wait: no byte, no error
    *byte = quint8(m_shared->received.at(m_shared->readPos++));
    *count = 1;
    return 0;
}

int SerialDevice::queueStatus(SerialQueueStatus *status) const
{
    QMutexLocker lock(&m_shared->mutex);
    // A pending line error is returned once and cleared, before any counts are filled in.
    if (const int error = std::exchange(m_shared->lineError, 0))
        return error;
    if (!m_shared->open) {
        // A lost line has been reported once; it stays silent from then on.
        *status = SerialQueueStatus();
        // A lost line reports zero counts without an error; a line closed normally gives EBADF.
        return m_shared->lost ? 0 : EBADF;
    }
    // The available count is capped at the qint32 maximum for the status field.
    status->inQueue = qint32(std::min<qsizetype>(m_shared->available(), std::numeric_limits<qint32>::max()));
    status->outQueue = 0; // nothing is ever written
    return 0;
}

int SerialDevice::modemLines(ModemLines *lines) const
{
    return inPortThread(m_worker, m_thread.get(), [&] { return m_worker->modemLines(lines); });
}

int SerialDevice::waitForActivity(bool watchInput, int timeoutMs)
{
    QMutexLocker lock(&m_shared->mutex);
    const quint64 wakes = m_shared->wakes;
    const QDeadlineTimer deadline(timeoutMs);
    // The wait ends on a wake, on unread input when input is watched, on a pending line error, or
    // at the timeout. Each of these returns 0.
    while (m_shared->wakes == wakes && !(watchInput && m_shared->available() > 0) && m_shared->lineError == 0) {
        if (!m_shared->changed.wait(&m_shared->mutex, deadline))
            break;
    }
    return 0;
}

void SerialDevice::wake()
{
    QMutexLocker lock(&m_shared->mutex);
    // Moving the counter ends any waitForActivity that started before this call, even when no
    // bytes arrive.
    ++m_shared->wakes;
    m_shared->changed.wakeAll();
}

} // namespace vk
