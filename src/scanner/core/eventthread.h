#pragma once

#include "serialtypes.h"

#include <QThread>

namespace vk {

class TSerial;

// The receive thread of a serial component: waits for line events while
// the port is open and hands every notification to the component's thread,
// waiting there until the handler has returned.
class TEventThread : public QThread
{
    Q_OBJECT

public:
    explicit TEventThread(TSerial &serial);

protected:
    void run() override;

private:
    void dispatch(quint32 mask);
    void signalChange(quint32 mask, quint32 event, eModemInSignal signal, bool state);
    void assembleMessages();
    // Runs the call in the component's thread and waits for it.
    template<typename Call>
    void handOff(Call call);

    TSerial &m_serial;
};

} // namespace vk
