/*
 * Runs the event loop of a serial component's receive thread and works directly on the fields of
 * its TSerial. While the port is open, run waits for a line event mask and passes it to dispatch,
 * which emits the matching TSerial signal for each set bit through handOff; while closed, it idles
 * in 100 ms waits. In message mode, received bytes are instead collected into framed messages
 * whose state lives in the TSerial, so a message may span several events. m_threadBusy and the
 * open flag together tell a closing port whether the thread may still be inside the wait.
 */
#include "eventthread.h"

#include "serial.h"

#include "common/profilefile.h"

namespace vk {

TEventThread::TEventThread(TSerial &serial)
    : m_serial(serial)
{
}

template<typename Call>
void TEventThread::handOff(Call call)
{
    m_serial.runInOwnThread(call);
}

void TEventThread::run()
{
    while (!isInterruptionRequested()) {
        // Busy before the open flag is read: a close that clears the flag
        // first and then reads this one cannot miss a thread about to wait.
        m_serial.m_threadBusy.store(true);
        if (!m_serial.m_open.load()) {
            m_serial.m_threadBusy.store(false);
            m_serial.m_device.waitForActivity(false, 100);
            continue;
        }
        // Event detection is set up again whenever the port was reopened since it was last set up,
        // as shown by the open count.
        if (m_serial.m_detectionFor != m_serial.m_openCount.load())
            m_serial.resetEventDetection();
        int error = 0;
        const quint32 mask = m_serial.waitCommEvent(&error);
        // An error seen after the port has already closed is dropped, and dispatch still runs on
        // whatever mask came back.
        if (error != 0 && m_serial.m_open.load()) {
            handOff([this, error] { m_serial.ReportError(error); });
            // A failing line must not turn the loop into a busy one.
            m_serial.m_device.waitForActivity(false, 100);
        }
        dispatch(mask);
    }
    // Cleared on the way out so a close reading the flag sees that the thread has left the loop.
    m_serial.m_threadBusy.store(false);
}

void TEventThread::signalChange(quint32 mask, quint32 event, eModemInSignal signal, bool state)
{
    // Nothing is handed off for an event without its bit, on a closed port or without a connected
    // handler.
    if (!(mask & event) || !m_serial.m_open.load() || !m_serial.isAssigned(&TSerial::OnSignalChange))
        return;
    handOff([this, signal, state] { Q_EMIT m_serial.OnSignalChange(signal, state); });
}

void TEventThread::dispatch(quint32 mask)
{
    // The line states are read once, so all three signal changes report one snapshot.
    const ModemLines lines = m_serial.m_lastLines;
    signalChange(mask, CommEvent::Cts, msCTS, lines.cts);
    signalChange(mask, CommEvent::Dsr, msDSR, lines.dsr);
    signalChange(mask, CommEvent::Rlsd, msRLSD, lines.rlsd);
    const auto notify = [this, mask](quint32 event, void (TSerial::*handler)()) {
        if ((mask & event) && m_serial.m_open.load() && m_serial.isAssigned(handler))
            handOff([this, handler] { Q_EMIT (m_serial.*handler)(); });
    };
    notify(CommEvent::TxEmpty, &TSerial::OnTxEmpty);
    notify(CommEvent::Break, &TSerial::OnBreak);
    notify(CommEvent::Ring, &TSerial::OnRing);
    if (!(mask & CommEvent::RxChar))
        return;
    // In any mode other than rxNormal, bytes are read here only when OnMessage has a handler.
    if (m_serial.RxEventMode() == rxNormal)
        notify(CommEvent::RxChar, &TSerial::OnRxData);
    else if (m_serial.isAssigned(&TSerial::OnMessage))
        assembleMessages();
}

// State 1 collects after a start byte, state 2 collects a fixed number of trailer bytes after the
// end byte, and state 3 marks a delivered message; outside states 1 and 2 bytes are dropped until
// a start byte. Example with start S, end E and an append count of 1: S A B E C is delivered as
// SABEC after C.
void TEventThread::assembleMessages()
{
    TSerial &s = m_serial;
    const auto deliver = [this, &s] {
        s.m_messageState = 3;
        const QString message = decodeWindows1252(s.m_messageBuffer);
        handOff([this, message] { Q_EMIT m_serial.OnMessage(message); });
    };
    quint8 byte = 0;
    // Reads until no byte is waiting or the port closes; an unfinished message stays in the buffer
    // for the next event.
    while (s.m_open.load() && s.ReadByte(byte) == 1) {
        // Trailer bytes are taken first, so a byte equal to the start or end character counts as
        // trailer there.
        if (s.m_messageState == 2) {
            s.m_messageBuffer.append(char(byte));
            if (--s.m_trailerLeft == 0)
                deliver();
        } else if (byte == quint8(s.m_messageStartChar)) {
            // A start inside an unfinished message drops what was collected.
            s.m_messageState = 1;
            s.m_messageBuffer = QByteArray(1, char(byte));
        } else if (byte == quint8(s.m_messageEndChar)) {
            // An end byte outside a started message is ignored.
            if (s.m_messageState != 1)
                continue;
            s.m_messageBuffer.append(char(byte));
            if (s.m_messageAppendCount == 0) {
                deliver();
            } else {
                s.m_messageState = 2;
                s.m_trailerLeft = s.m_messageAppendCount;
            }
        } else if (s.m_messageState == 1) {
            s.m_messageBuffer.append(char(byte));
        }
    }
}

} // namespace vk
