/*
 * Runs one serial port for the user-interface thread and turns its activity into signal events.
 * Every setting change goes through changeSetting to SetActive, which closes an open port and
 * opens it again. openPort opens the SerialDevice, applies a default control block and then the
 * one built from the properties, raises DTR and RTS, and starts the receive thread waiting. The
 * receive thread calls waitCommEvent, which polls queue counts and modem lines and hands work back
 * through runInOwnThread. closePort stops that wait through the atomics m_open and m_watchMask and
 * then waits on m_threadBusy.
 */
#include "serial.h"

#include "eventthread.h"

#include "common/profilefile.h"
#include "common/prompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>

namespace vk {

namespace {

// How long a close waits for the receive thread to leave its wait.
constexpr int kCloseWaitMs = 100 * 75;
// How long ReadByte waits for a byte that has not arrived yet.
constexpr int kReadWaitMs = 100;
// How often the receive thread looks at the modem lines while it waits.
constexpr int kLinePollMs = 50;
// Driver queue sizes requested at every open.
constexpr int kInputQueueSize = 32768;
constexpr int kOutputQueueSize = 1024;

} // namespace

// Looks for an exact match in kBaudRates, so a rate between two table entries is refused.
bool isValidBaudrate(qint32 rate)
{
    return std::find(kBaudRates.begin(), kBaudRates.end(), rate) != kBaudRates.end();
}

// Gives 9600 baud, 8 data bits, no parity and stopBits 0, which ApplySettings also uses for one
// stop bit.
SerialControlBlock SerialControlBlock::initial()
{
    SerialControlBlock block;
    block.baudRate = 9600;
    block.flags = fBinary | fDtrControlEnable | fRtsControlEnable;
    block.byteSize = 8;
    block.parity = 0;
    block.stopBits = 0;
    return block;
}

// The receive thread is created here but not started; StartEventWait starts it at the first
// successful open.
TSerial::TSerial(Prompter *prompter, QObject *owner)
    : QObject(owner)
    , m_prompter(prompter)
    , m_controlBlock(SerialControlBlock::initial())
    , m_handOffTarget(new QObject(this))
    , m_thread(std::make_unique<TEventThread>(*this))
{
}

// SetActive(false) runs first, so the port's lines drop and the watch mask is cleared before the
// thread is asked to stop.
TSerial::~TSerial()
{
    SetActive(false);
    m_thread->requestInterruption();
    m_device.wake();
    // A hand-off posted after the close is dropped here, so the thread can end.
    while (!m_thread->wait(20))
        dropPendingHandOffs();
}

// An equal value does nothing; a new value reopens the port only if it is open. For example,
// SetParity(paEven) on an open port with paNone closes and reopens it, while on a closed port it
// only stores the value.
template<typename Value>
void TSerial::changeSetting(Value &stored, Value value)
{
    if (stored == value)
        return;
    stored = value;
    SetActive(m_open.load());
}

bool TSerial::SetPort(int port)
{
    // Out-of-range numbers leave m_port unchanged.
    if (port < kFirstPort || port > kLastPort)
        return false;
    changeSetting(m_port, sPorts(port));
    return true;
}

bool TSerial::SetBaudrate(qint32 rate)
{
    // The old rate stays and no reopen happens; the message appears only when a prompter was
    // given.
    if (!isValidBaudrate(rate)) {
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, QStringLiteral("Baudrate is not valid"));
        return false;
    }
    changeSetting(m_baudrate, rate);
    return true;
}

void TSerial::SetParity(eParity parity)
{
    changeSetting(m_parity, parity);
}

void TSerial::SetDataBits(eDataBits bits)
{
    changeSetting(m_dataBits, bits);
}

void TSerial::SetStopBits(eStopBits bits)
{
    changeSetting(m_stopBits, bits);
}

void TSerial::SetFlowMode(eFlowControl mode)
{
    changeSetting(m_flowMode, mode);
}

void TSerial::SetCheckParity(bool check)
{
    changeSetting(m_checkParity, check);
}

void TSerial::SetDeviceName(const QString &deviceName)
{
    changeSetting(m_deviceName, deviceName);
}

// The queue sizes re-open an open port even when they stay the same.
void TSerial::SetRxQueueSize(quint16 size)
{
    m_rxQueueSize = size;
    SetActive(m_open.load());
}

void TSerial::SetTxQueueSize(quint16 size)
{
    m_txQueueSize = size;
    SetActive(m_open.load());
}

QString TSerial::EffectiveDeviceName() const
{
    // With no name set, port 1 gives "COM1" on Windows and "/dev/ttyS0" elsewhere.
    return m_deviceName.isEmpty() ? SerialDevice::deviceNameForPort(m_port) : m_deviceName;
}

qint32 TSerial::DeviceBaudrate() const
{
    qint32 rate = 0;
    // A failing speed query also gives 0, the same as a closed port.
    if (!m_open.load() || m_device.lineSpeed(&rate) != 0)
        return 0;
    return rate;
}

qint32 TSerial::RxWaiting()
{
    if (!m_open.load())
        return 0;
    // If the query fails, ReportError runs and m_status keeps its previous counts.
    RefreshStatus();
    return m_status.inQueue;
}

qint32 TSerial::TxWaiting()
{
    if (!m_open.load())
        return 0;
    RefreshStatus();
    return m_status.outQueue;
}

// Any open port is closed first, so SetActive(true) on an open port reopens it and
// SetActive(false) on a closed one does nothing.
void TSerial::SetActive(bool open)
{
    if (m_open.load())
        closePort();
    if (open)
        openPort();
}

void TSerial::closePort()
{
    // Reads are never left pending, so there is nothing to abort before the lines drop.
    m_device.setControlLine(clDTR, false);
    m_device.setControlLine(clRTS, false);
    // m_open is cleared only after the lines drop, because setControlLine is not gated by m_open.
    m_open.store(false);
    // Clearing the watch mask releases the thread's wait.
    m_watchMask.store(0);
    // wake releases a thread parked in waitForActivity, so it sees the cleared mask without
    // waiting out its 50 ms poll.
    m_device.wake();
    // Inside a handler the thread waits for that handler and is no longer
    // touching the device; otherwise wait (bounded) until it has left its wait.
    if (m_handlerDepth == 0) {
        const QDeadlineTimer deadline(kCloseWaitMs);
        // Pending hand-offs are dropped on each pass because a receive thread blocked on one would
        // never go idle while this thread sleeps. The wait ends after 7500 ms even if the thread
        // is still busy.
        while (m_threadBusy.load() && !deadline.hasExpired()) {
            dropPendingHandOffs();
            QThread::msleep(2);
        }
    }
    // This catches a hand-off posted after the loop ended or when the loop was skipped inside a
    // handler.
    dropPendingHandOffs();
    if (const int error = m_device.close())
        ReportError(error);
}

void TSerial::openPort()
{
    // On failure the port stays closed, no thread is started, and the device's own error text is
    // shown.
    if (const int error = m_device.open(EffectiveDeviceName())) {
        ReportError(error, m_device.errorText());
        return;
    }
    m_controlBlock = SerialControlBlock::initial();
    m_device.applyControlBlock(m_controlBlock);
    if (const int error = m_device.setupQueues(kInputQueueSize, kOutputQueueSize))
        ReportError(error);
    // The count rises before m_open is set. resetEventDetection can then tie its state to this
    // open.
    m_openCount.fetch_add(1);
    m_open.store(true);
    // ApplySettings must follow m_open being set, because it skips the device while m_open is
    // false.
    ApplySettings();
    m_device.setControlLine(clDTR, true);
    m_device.setControlLine(clRTS, true);
    StartEventWait();
}

void TSerial::ApplySettings()
{
    SerialControlBlock &block = m_controlBlock;
    block.length = 28;
    block.baudRate = m_baudrate;
    // The block is rebuilt from fBinary alone, so the DTR and RTS enable flags of the initial
    // block are not carried over.
    quint32 flags = SerialControlBlock::fBinary;
    if (m_checkParity)
        flags |= SerialControlBlock::fParity;
    switch (m_flowMode) {
    case fcRTS_CTS:
        flags |= SerialControlBlock::fOutxCtsFlow | SerialControlBlock::fRtsControlHandshake;
        break;
    case fcDTR_DSR:
        flags |= SerialControlBlock::fOutxDsrFlow | SerialControlBlock::fDtrControlHandshake;
        break;
    case fcXON_XOF:
        flags |= SerialControlBlock::fOutX | SerialControlBlock::fInX;
        break;
    case fcNone:
        break;
    }
    block.flags = flags;
    // d7bit gives 7 and every other value gives 8. st1bit gives 0 and every other value gives 2.
    block.byteSize = m_dataBits == d7bit ? 7 : 8;
    // The enum value is passed as is; the device maps 0 to 4 to none, odd, even, mark and space,
    // and any larger value to none.
    block.parity = quint8(m_parity);
    block.stopBits = m_stopBits == st1bit ? 0 : 2;
    block.xonChar = 17;
    block.xoffChar = 19;
    block.errorChar = 63;
    if (!m_open.load())
        return;
    // The device applies the block together with reads that return at once.
    if (const int error = m_device.applyControlBlock(block))
        ReportError(error);
}

void TSerial::StartEventWait()
{
    // The mask is set before the thread starts or is woken, so its first waitCommEvent does not
    // return at once on a zero mask.
    m_watchMask.store(CommEvent::Watched);
    if (!m_thread->isRunning())
        m_thread->start();
    // The thread is started only once and reused, so an existing thread waiting from an earlier
    // open has to be woken.
    m_device.wake();
}

quint32 TSerial::ReadByte(quint8 &byte)
{
    quint32 count = 0;
    // A count of 0 with no error means nothing arrived within 100 ms.
    if (const int error = m_device.readByte(&byte, kReadWaitMs, &count)) {
        if (QThread::currentThread() == thread())
            ReportError(error);
        else if (m_open.load())
            runInOwnThread([this, error] { ReportError(error); });
        return 0;
    }
    if (count == 1)
        m_bytesRead.fetch_add(1);
    return count;
}

void TSerial::PurgeInput()
{
    if (!m_device.isOpen())
        ReportError(EBADF);
}

void TSerial::RefreshStatus()
{
    if (!m_open.load())
        return;
    if (const int error = m_device.queueStatus(&m_status))
        ReportError(error);
}

void TSerial::SetControlLine(eControlLine line, bool on)
{
    m_device.setControlLine(line, on);
}

void TSerial::ReportError(int systemCode, const QString &text)
{
    // The code is recorded whatever the notify mode is, including neNone.
    m_errorCode = systemCode;
    switch (m_notifyErrors) {
    case neDialog:
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, text.isEmpty() ? qt_error_string(systemCode) : text);
        break;
    case neEvent:
        Q_EMIT OnError();
        break;
    case neNone:
        break;
    }
}

void TSerial::runInOwnThread(const std::function<void()> &call)
{
    // In the component's thread the call runs directly, since a blocking queued call to the same
    // thread would deadlock.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        m_handOffTarget,
        [this, &call] {
            // closePort reads this depth to know it is running inside a handler. The Leave guard
            // lowers it again even if call throws.
            ++m_handlerDepth;
            struct Leave
            {
                int &depth;
                ~Leave() { --depth; }
            } leave{m_handlerDepth};
            call();
        },
        Qt::BlockingQueuedConnection);
}

void TSerial::dropPendingHandOffs()
{
    // Only queued meta-calls to the hand-off object are removed; other events of the component
    // stay.
    QCoreApplication::removePostedEvents(m_handOffTarget, QEvent::MetaCall);
}

void TSerial::resetEventDetection()
{
    m_detectionFor = m_openCount.load();
    // Bytes already queued when the port opened count as received.
    m_arrivedSeen = m_bytesRead.load();
    m_lastOutQueue = 0;
    // With no known baseline, the first line reading after an open raises no events.
    m_linesKnown = false;
    m_messageState = 0;
}

quint32 TSerial::lineEvents()
{
    ModemLines lines;
    if (m_device.modemLines(&lines) != 0)
        return 0; // a line without modem signals (virtual ports) raises none
    quint32 mask = 0;
    // Changes are reported only against a previous reading; the first reading is stored as the
    // baseline.
    if (m_linesKnown) {
        if (lines.cts != m_lastLines.cts)
            mask |= CommEvent::Cts;
        if (lines.dsr != m_lastLines.dsr)
            mask |= CommEvent::Dsr;
        if (lines.rlsd != m_lastLines.rlsd)
            mask |= CommEvent::Rlsd;
        // With counters a ring counts when the ring count changes; without them only a rising ring
        // line counts. A break can be seen only through the counters.
        if (lines.countersValid ? lines.rings != m_lastLines.rings : (lines.ring && !m_lastLines.ring))
            mask |= CommEvent::Ring;
        if (lines.countersValid && lines.breaks != m_lastLines.breaks)
            mask |= CommEvent::Break;
    }
    m_lastLines = lines;
    m_linesKnown = true;
    return mask;
}

quint32 TSerial::waitCommEvent(int *systemError)
{
    *systemError = 0;
    for (;;) {
        const quint32 watched = m_watchMask.load();
        // A cleared mask or a closed port ends the wait with mask 0 and no error, which is how
        // closePort releases the thread.
        if (watched == 0 || !m_open.load())
            return 0;
        SerialQueueStatus status;
        if (const int error = m_device.queueStatus(&status)) {
            *systemError = error;
            return 0;
        }
        quint32 mask = 0;
        // Counting what was read plus what is queued tells new bytes from
        // bytes a handler left unread.
        const quint64 arrived = m_bytesRead.load() + quint64(std::max(status.inQueue, 0));
        // For example, 10 bytes read and 3 queued give 13, which is more than a seen value of 10,
        // so RxChar is raised and seen becomes 13. If a handler then reads 2, the total is 12 + 1
        // = 13 and no new RxChar follows.
        if (arrived > m_arrivedSeen)
            mask |= CommEvent::RxChar;
        // TxEmpty is raised only when the output queue falls from a nonzero count to zero.
        if (m_lastOutQueue > 0 && status.outQueue == 0)
            mask |= CommEvent::TxEmpty;
        m_lastOutQueue = status.outQueue;
        mask |= lineEvents();
        // Unwatched events are discarded, and m_arrivedSeen moves only when RxChar is kept.
        mask &= watched;
        if (mask != 0) {
            if (mask & CommEvent::RxChar)
                m_arrivedSeen = arrived;
            return mask;
        }
        // The wait watches input only while the queue is empty, because unread bytes would
        // otherwise end every wait at once. Modem lines are polled again at least every 50 ms.
        if (const int error = m_device.waitForActivity(status.inQueue == 0, kLinePollMs)) {
            *systemError = error;
            return 0;
        }
    }
}

} // namespace vk
