/*
 * Reads and writes the workstation's scanner settings in the "Scanner" section of the settings
 * file, and maps the stored flow-mode index and port number to a handshake and a device name. Each
 * key read falls back to the struct's own default when it is absent. write stores the delay and
 * then calls writePortChoice, so a full save and the port dialog's save write the port keys the
 * same way.
 */
#include "scannersettings.h"

#include "common/profilefile.h"

namespace vk {

namespace {

const QString kDelayKey = QStringLiteral("Verzoegerung");
const QString kPortKey = QStringLiteral("Port");
const QString kBaudrateKey = QStringLiteral("Baudrate");
const QString kFlowModeKey = QStringLiteral("FlowMode");
const QString kDeviceKey = QStringLiteral("Geraet");

} // namespace

ScannerSettings ScannerSettings::read(const ProfileFile &ini)
{
    ScannerSettings settings;
    // Each read passes the member's current value as its default, so a missing key keeps the value
    // from the struct declaration; for example, with no "Port" key portIndex stays 2, which is
    // port number 3.
    settings.readDelay = ini.readInteger(kScannerSection, kDelayKey, settings.readDelay);
    settings.portIndex = ini.readInteger(kScannerSection, kPortKey, settings.portIndex);
    settings.baudrate = ini.readString(kScannerSection, kBaudrateKey, settings.baudrate);
    settings.flowMode = ini.readInteger(kScannerSection, kFlowModeKey, settings.flowMode);
    // The device is trimmed, so blanks around it are dropped and an all-blank entry reads as
    // empty, meaning no chosen device.
    settings.device = ini.readString(kScannerSection, kDeviceKey, settings.device).trimmed();
    return settings;
}

void ScannerSettings::write(ProfileFile &ini) const
{
    ini.writeInteger(kScannerSection, kDelayKey, readDelay);
    writePortChoice(ini);
}

void ScannerSettings::writePortChoice(ProfileFile &ini) const
{
    ini.writeInteger(kScannerSection, kPortKey, portIndex);
    ini.writeString(kScannerSection, kBaudrateKey, baudrate);
    ini.writeInteger(kScannerSection, kFlowModeKey, flowMode);
    // Files of workstations that never chose a device stay as they were.
    if (!device.isEmpty() || ini.hasKey(kScannerSection, kDeviceKey))
        ini.writeString(kScannerSection, kDeviceKey, device);
}

std::optional<eFlowControl> flowControlForIndex(int flowModeIndex)
{
    // The indices follow the port dialog's list order; any index outside 0 to 3 gives nullopt.
    switch (flowModeIndex) {
    case 0: return fcDTR_DSR;
    case 1: return fcNone;
    case 2: return fcRTS_CTS;
    case 3: return fcXON_XOF;
    default: return std::nullopt;
    }
}

QString scannerDeviceName(const ProfileFile &ini, int portNumber)
{
    return ini.readString(kScannerSection, QStringLiteral("COM%1").arg(portNumber)).trimmed();
}

} // namespace vk

namespace vk {

// A chosen device wins; otherwise the workstation mapping of portIndex + 1 is read, so portIndex 2
// reads the key "COM3".
QString scannerDeviceName(const ProfileFile &ini, const ScannerSettings &settings)
{
    if (!settings.device.isEmpty())
        return settings.device;
    return scannerDeviceName(ini, settings.portNumber());
}

} // namespace vk
