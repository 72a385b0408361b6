#pragma once

#include "serialdevice.h"
#include "serialtypes.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace vk {

class Prompter;
class TEventThread;

// One serial port of the workstation: opens and closes it, applies the line
// settings of its properties, and raises the line events in the thread it
// lives in (the user-interface thread). Received bytes are fetched one at a
// time with ReadByte; the component has no write operation.
//
// Handlers are signals; one that nothing is connected to counts as not
// assigned. Every handler runs in the component's thread while the receive
// thread waits, so an OnRxData handler can read all waiting bytes itself.
class TSerial : public QObject
{
    Q_OBJECT

public:
    // Error boxes ("Baudrate is not valid", NotifyErrors = neDialog) go
    // through the prompter; without one they are not shown.
    explicit TSerial(Prompter *prompter = nullptr, QObject *owner = nullptr);
    ~TSerial() override;

    sPorts Port() const { return m_port; }
    // Port numbers outside 1 to 9 are refused (false).
    bool SetPort(int port);
    qint32 Baudrate() const { return m_baudrate; }
    // A rate outside the rate table shows "Baudrate is not valid" and keeps the old one.
    bool SetBaudrate(qint32 rate);
    eParity Parity() const { return m_parity; }
    void SetParity(eParity parity);
    eDataBits DataBits() const { return m_dataBits; }
    void SetDataBits(eDataBits bits);
    eStopBits StopBits() const { return m_stopBits; }
    void SetStopBits(eStopBits bits);
    quint16 RxQueueSize() const { return m_rxQueueSize; }
    void SetRxQueueSize(quint16 size);
    quint16 TxQueueSize() const { return m_txQueueSize; }
    void SetTxQueueSize(quint16 size);
    eFlowControl FlowMode() const { return m_flowMode; }
    void SetFlowMode(eFlowControl mode);
    bool CheckParity() const { return m_checkParity; }
    void SetCheckParity(bool check);
    // Bytes waiting in the input and output queue; 0 while closed.
    qint32 RxWaiting();
    qint32 TxWaiting();
    eOpModes RxEventMode() const { return m_rxEventMode.load(); }
    void SetRxEventMode(eOpModes mode) { m_rxEventMode.store(mode); }
    // The framing characters and trailer count are read by the receive
    // thread: set them while the port is closed.
    char MessageStartChar() const { return m_messageStartChar; }
    void SetMessageStartChar(char c) { m_messageStartChar = c; }
    char MessageEndChar() const { return m_messageEndChar; }
    void SetMessageEndChar(char c) { m_messageEndChar = c; }
    quint16 MessageAppendCount() const { return m_messageAppendCount; }
    void SetMessageAppendCount(quint16 count) { m_messageAppendCount = count; }
    eNotifyErr NotifyErrors() const { return m_notifyErrors; }
    void SetNotifyErrors(eNotifyErr mode) { m_notifyErrors = mode; }
    // Last system error code recorded; never reset.
    qint32 ErrorCode() const { return m_errorCode; }
    // Why the last open failed, with the system's text for it.
    SerialOpenFailure OpenFailure() const { return m_device.openFailure(); }
    QString OpenErrorText() const { return m_device.errorText(); }
    // True while the port is open without the handshake FlowMode asks
    // for, because the platform or the driver cannot run it.
    bool HandshakeUnavailable() const { return m_open.load() && m_device.handshakeRefused(); }

    // The device opened for Port; empty means the platform's name of the
    // port number (SerialDevice::deviceNameForPort). Changing it re-opens
    // an open port.
    QString DeviceName() const { return m_deviceName; }
    void SetDeviceName(const QString &deviceName);
    QString EffectiveDeviceName() const;

    bool IsOpen() const { return m_open.load(); }
    // The speed the device runs the line at; 0 while closed.
    qint32 DeviceBaudrate() const;
    const SerialControlBlock &ControlBlock() const { return m_controlBlock; }

    // Opens (or re-opens) the port with the current settings, or closes it.
    void SetActive(bool open);
    // 1 with a byte delivered, or 0 when none arrived within 100 ms.
    quint32 ReadByte(quint8 &byte);
    // Ends pending reads; the received bytes stay queued.
    void PurgeInput();
    // Refreshes the queue counts.
    void RefreshStatus();
    void SetControlLine(eControlLine line, bool on);

Q_SIGNALS:
    void OnRxData();
    void OnTxEmpty();
    void OnMessage(const QString &RxMessage);
    void OnError();
    void OnBreak();
    void OnRing();
    void OnSignalChange(vk::eModemInSignal Signal, bool SignalState);
    void OnWriteCompleted();

private:
    friend class TEventThread;

    template<typename Value>
    void changeSetting(Value &stored, Value value);
    void closePort();
    void openPort();
    void ApplySettings();
    void StartEventWait();
    void ReportError(int systemCode, const QString &text = QString());
    // A handler counts as assigned while something is connected to it.
    template<typename Signal>
    bool isAssigned(Signal signal) const
    {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }

    // Receive thread: blocks until a watched event occurred or the watch
    // mask was cleared (mask 0).
    quint32 waitCommEvent(int *systemError);
    quint32 lineEvents();
    void resetEventDetection();
    // Runs the call in the component's thread; from another thread it
    // waits until the call has returned or was dropped by a close.
    void runInOwnThread(const std::function<void()> &call);
    void dropPendingHandOffs();

    Prompter *m_prompter;
    sPorts m_port = 1;
    qint32 m_baudrate = 9600;
    eParity m_parity = paNone;
    eDataBits m_dataBits = d7bit;
    eStopBits m_stopBits = st1bit;
    quint16 m_rxQueueSize = 1024;
    quint16 m_txQueueSize = 1024;
    eFlowControl m_flowMode = fcNone;
    bool m_checkParity = true;
    std::atomic<eOpModes> m_rxEventMode{rxNormal};
    char m_messageStartChar = 2;
    char m_messageEndChar = 3;
    quint16 m_messageAppendCount = 0;
    eNotifyErr m_notifyErrors = neDialog;
    qint32 m_errorCode = 0;
    QString m_deviceName;

    // Shared with the receive thread: the open flag, the busy flag (set while
    // the thread waits for or dispatches events) and the watch mask.
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_threadBusy{false};
    std::atomic<quint32> m_watchMask{0};
    std::atomic<quint32> m_openCount{0};

    SerialDevice m_device;
    SerialControlBlock m_controlBlock;
    SerialQueueStatus m_status;

    // Message assembly, receive thread only.
    quint8 m_messageState = 0; // 0 idle, 1 inside, 2 trailer, 3 complete
    quint16 m_trailerLeft = 0;
    QByteArray m_messageBuffer;

    // Event detection, receive thread only (the byte count is also
    // advanced by reads in the component's thread).
    std::atomic<quint64> m_bytesRead{0};
    quint32 m_detectionFor = 0; // the open the detection state belongs to
    quint64 m_arrivedSeen = 0;
    qint32 m_lastOutQueue = 0;
    ModemLines m_lastLines;
    bool m_linesKnown = false;

    // Handlers of hand-offs run inside this object; its pending calls are
    // dropped when the port closes, which releases a waiting receive thread.
    QObject *m_handOffTarget;
    int m_handlerDepth = 0;
    std::unique_ptr<TEventThread> m_thread;
};

} // namespace vk
