#pragma once

#include "serialtypes.h"

#include <QString>
#include <optional>

namespace vk {

class ProfileFile;

inline const QString kScannerSection = QStringLiteral("Scanner");

// The workstation's scanner settings, section "Scanner" of the settings
// file. While the scanner dialog is open they are the run-wide values the
// port dialog changes.
struct ScannerSettings
{
    int readDelay = 20;  // "Verzoegerung": pause in ms after every received byte
    int portIndex = 2;   // "Port": zero-based, the port number is one more
    QString baudrate;    // "Baudrate": empty keeps the component's 9600
    int flowMode = 1;    // "FlowMode": 0 DTR/DSR, 1 none, 2 RTS/CTS, 3 XON/XOFF
    QString device;      // "Geraet": a port chosen by its system name (ttyUSB0, COM12);
                         //   empty: the COM port of portIndex

    int portNumber() const { return portIndex + 1; }

    static ScannerSettings read(const ProfileFile &ini);
    // All four keys.
    void write(ProfileFile &ini) const;
    // The keys the port dialog stores: "Port", "Baudrate", "FlowMode" and,
    // when a device is chosen or was before, "Geraet".
    void writePortChoice(ProfileFile &ini) const;
};

// The handshake of a flow-mode index (the port dialog's order); none for
// other values, which leave the component's handshake as it is.
std::optional<eFlowControl> flowControlForIndex(int flowModeIndex);

// The device a port number stands for on this workstation: key "COM<n>" of
// section "Scanner" (e.g. "COM3=/dev/ttyUSB0"); empty means the platform's
// own name of the port.
QString scannerDeviceName(const ProfileFile &ini, int portNumber);

// The device the scanner dialog opens: the chosen device, else the
// workstation's device of the port number (above), else empty for the
// platform's own name of the port ("COM3", "/dev/ttyS2").
QString scannerDeviceName(const ProfileFile &ini, const ScannerSettings &settings);

} // namespace vk
