#pragma once

#include <QtGlobal>
#include <array>

namespace vk {

// Line settings of the serial component. The order of the values is their
// ordinal, as the settings file and the device mapping use it.
enum eParity : quint8 { paNone, PaOdd, paEven, paMark, paSpace };
enum eDataBits : quint8 { d7bit, d8bit };
enum eStopBits : quint8 { st1bit, st2bit };
enum eFlowControl : quint8 { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOF };
enum eOpModes : quint8 { rxNormal, rxMessage };
enum eNotifyErr : quint8 { neDialog, neEvent, neNone };
// Argument of OnSignalChange.
enum eModemInSignal : quint8 { msCTS, msDSR, msRLSD };
// Output lines of SetControlLine.
enum eControlLine : quint8 { clDTR, clRTS };

// COM port numbers the component accepts.
using sPorts = quint8;
inline constexpr sPorts kFirstPort = 1;
inline constexpr sPorts kLastPort = 9;

// The only line speeds the component accepts, in this order.
inline constexpr std::array<qint32, 11> kBaudRates = {300,  600,   1200,  2400,  4800,  9600,
                                                      14400, 19200, 38400, 57600, 115200};
bool isValidBaudrate(qint32 rate);

// Communication events the receive thread waits for and dispatches.
namespace CommEvent {
inline constexpr quint32 RxChar = 0x0001;
inline constexpr quint32 RxFlag = 0x0002;
inline constexpr quint32 TxEmpty = 0x0004;
inline constexpr quint32 Cts = 0x0008;
inline constexpr quint32 Dsr = 0x0010;
inline constexpr quint32 Rlsd = 0x0020;
inline constexpr quint32 Break = 0x0040;
inline constexpr quint32 Err = 0x0080;
inline constexpr quint32 Ring = 0x0100;
// What an open port watches: everything but RxFlag and Err (0x17D).
inline constexpr quint32 Watched = RxChar | TxEmpty | Cts | Dsr | Rlsd | Break | Ring;
} // namespace CommEvent

// The device control block: the line settings as one record, built from the
// component's properties and handed to the device as a whole.
struct SerialControlBlock
{
    // Bits of the flag word.
    static constexpr quint32 fBinary = 0x0001;
    static constexpr quint32 fParity = 0x0002;
    static constexpr quint32 fOutxCtsFlow = 0x0004;
    static constexpr quint32 fOutxDsrFlow = 0x0008;
    static constexpr quint32 fDtrControlEnable = 0x0010;
    static constexpr quint32 fDtrControlHandshake = 0x0020;
    static constexpr quint32 fOutX = 0x0100;
    static constexpr quint32 fInX = 0x0200;
    static constexpr quint32 fRtsControlEnable = 0x1000;
    static constexpr quint32 fRtsControlHandshake = 0x2000;

    quint32 length = 28;
    qint32 baudRate = 9600;
    quint32 flags = 0;
    quint8 byteSize = 8;
    quint8 parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    quint8 stopBits = 0; // 0 one stop bit, 2 two stop bits
    char xonChar = 0;
    char xoffChar = 0;
    char errorChar = 0;

    // What the device starts from when a port opens: "9600,N,8,1".
    static SerialControlBlock initial();
};

// The counts of the status snapshot.
struct SerialQueueStatus
{
    qint32 inQueue = 0;
    qint32 outQueue = 0;
};

// The input lines and the counters of line events since the port opened;
// counters stay 0 where the device keeps none.
struct ModemLines
{
    bool cts = false;
    bool dsr = false;
    bool rlsd = false;
    bool ring = false;
    quint32 breaks = 0;
    quint32 rings = 0;
    bool countersValid = false;
};

} // namespace vk
