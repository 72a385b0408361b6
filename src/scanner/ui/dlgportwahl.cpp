/*
 * Builds and runs the port-choice dialog for the scanner's communication unit: a drawn picture,
 * radio groups for the COM port and the handshake, an editable rate list and a combo of the serial
 * devices the system reports. The dialog edits a ScannerSettings through m_values, which points
 * either at its own copy read from the settings file or at the caller's run values. Each showing
 * fills the controls from those values and rebuilds the device list. OK compares the chosen port
 * and device with the stored ones, asks before a change, then writes the choice into the values
 * and the settings file. Clicking a COM port resets the device combo, so only one of the two
 * choices applies.
 */
#include "dlgportwahl.h"

#include "session/appcontext.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "radiogroup.h"
#include "scanner/core/serialdevice.h"
#include "dialoghelpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vk {

namespace {

// The communication unit with the hand terminal, linked by its cable to the computer.
class PortPicture : public QWidget
{
public:
    explicit PortPicture(QWidget *parent)
        : QWidget(parent)
    {
        // The drawing uses fixed coordinates reaching x 184 and y 70, so a fixed 190 by 90 holds
        // it without scaling.
        setFixedSize(190, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The computer box sits at the right, spanning y 20 to 66, so its vertical middle is y 43,
        // where the cable ends.
        const QRectF computer(110, 20, 74, 46);
        p.setPen(QPen(QColor(0x1d, 0x3f, 0x6e), 1.5));
        p.setBrush(QColor(0xe8, 0xee, 0xf6));
        p.drawRoundedRect(computer, 4, 4);
        p.drawText(computer, Qt::AlignCenter, QStringLiteral("Computer"));
        // Cradle and hand terminal.
        p.setBrush(QColor(0xd0, 0xd0, 0xd0));
        p.drawRoundedRect(QRectF(8, 56, 56, 14), 3, 3);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawRoundedRect(QRectF(22, 12, 28, 48), 4, 4);
        p.setBrush(QColor(0x9c, 0xd0, 0x9c));
        p.drawRect(QRectF(26, 17, 20, 14));
        p.setPen(QPen(Qt::darkGray, 2));
        p.setBrush(Qt::NoBrush);
        // The cable starts at the cradle's right edge (8 + 56 = 64) at its vertical middle (56 +
        // 14 / 2 = 63) and ends at the computer's left edge, x 110, y 43.
        QPainterPath cable(QPointF(64, 63));
        cable.cubicTo(QPointF(85, 63), QPointF(90, 43), QPointF(110, 43));
        p.drawPath(cable);
    }
};

// Index i is COM(i + 1); the stored portIndex is this index, which is why portText adds 1. With
// two columns the eight ports fill column by column: COM1 to COM4, then COM5 to COM8.
const QStringList kPorts = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                            QStringLiteral("COM7"), QStringLiteral("COM8")};
// Because the combo is editable with NoInsert, a typed rate that is not in this list is kept as
// the current text but never added to the list.
const QStringList kRates = {QStringLiteral("300"),   QStringLiteral("1200"),  QStringLiteral("2400"),
                            QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
                            QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
// The stored flowMode is the index into this list, so DTR/DSR is 0 and is button(0) below.
const QStringList kFlowModes = {QStringLiteral("DTR/DSR"), QStringLiteral("Kein"), QStringLiteral("RTS/CTS"),
                                QStringLiteral("XON/XOFF")};

} // namespace

// m_values points at this dialog's own copy, filled from the settings file before the controls are
// built.
TDlgPortWahl::TDlgPortWahl(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_values(&m_fileValues)
{
    ProfileFile ini(ctx.settingsFile);
    ini.load();
    m_fileValues = ScannerSettings::read(ini);
    buildControls();
}

// The caller's object is edited in place by storePortChoice, so it must outlive the dialog.
TDlgPortWahl::TDlgPortWahl(AppContext &ctx, ScannerSettings &values, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_values(&values)
{
    buildControls();
}

void TDlgPortWahl::buildControls()
{
    setObjectName(QStringLiteral("DlgPortWahl"));
    setWindowTitle(QStringLiteral("COM-Port wählen:"));
    setModal(true);

    auto *intro = new QLabel(QStringLiteral("Wählen Sie den gewünschten COM-Port an. An diesem Port muss die "
                                            "Übertragungseinheit angeschlossen werden!"),
                             this);
    intro->setObjectName(QStringLiteral("labHinweis"));
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("font-weight: 600;"));

    m_port = new RadioGroup(QStringLiteral("rgrpPort"), QStringLiteral("COM-Port:"), kPorts, 2, this);
    m_port->setToolTip(QStringLiteral("Verwendeter COM-Port. Einzustellen in den Programmoptionen, Menü "
                                      "\"Datei->Optionen\""));

    auto *rateGroup = new QGroupBox(QStringLiteral("Übertragungsrate:"), this);
    rateGroup->setObjectName(QStringLiteral("grpBaud"));
    auto *rateNote = new QLabel(QStringLiteral("Baudrate auswählen (Standard: 9600)"), rateGroup);
    m_baud = new QComboBox(rateGroup);
    m_baud->setObjectName(QStringLiteral("cboBaud"));
    m_baud->setEditable(true);
    m_baud->setInsertPolicy(QComboBox::NoInsert);
    m_baud->addItems(kRates);
    m_baud->setToolTip(QStringLiteral("Übertragungsrate muss mit der Sannereinstellung übereinstimmen."));
    auto *rateLayout = new QVBoxLayout(rateGroup);
    rateLayout->addWidget(rateNote);
    rateLayout->addWidget(m_baud);
    rateLayout->addStretch(1);

    m_flowMode = new RadioGroup(QStringLiteral("rgrpFlowMode"), QStringLiteral("Flusskontrolle"), kFlowModes, 1, this);
    m_flowMode->setToolTip(QStringLiteral("Parameter für Handshake. Standard: Kein. Siehe INI-Datei "
                                          "([Scanner],FlowMode=0...4)"));
    // A handshake this system cannot run is shown as such, not offered.
    if (!SerialDevice::supportsFlowControl(fcDTR_DSR)) {
        QRadioButton *dtrDsr = m_flowMode->button(0);
        dtrDsr->setText(QStringLiteral("DTR/DSR (hier nicht verfügbar)"));
        dtrDsr->setToolTip(QStringLiteral("Dieses System kennt keinen DTR/DSR-Handshake; "
                                          "der Port wird dann ohne Handshake geöffnet."));
        dtrDsr->setEnabled(false);
    }

    auto *deviceGroup = new QGroupBox(QStringLiteral("Gerät:"), this);
    deviceGroup->setObjectName(QStringLiteral("grpGeraet"));
    m_device = new QComboBox(deviceGroup);
    m_device->setObjectName(QStringLiteral("cboGeraet"));
    m_device->setToolTip(QStringLiteral("Die seriellen Schnittstellen, die das System meldet (z. B. ein "
                                        "USB-Seriell-Adapter). Ein hier gewähltes Gerät gilt statt des COM-Ports."));
    // Keeps the combo wide enough for long device labels even when the list holds only short
    // names.
    m_device->setMinimumContentsLength(34);
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *deviceNote = new QLabel(QStringLiteral("Am System gefundene Schnittstellen; "
                                                 "„COM-Port der Liste“ nimmt den links gewählten Port."),
                                  deviceGroup);
    deviceNote->setObjectName(QStringLiteral("labGeraet"));
    deviceNote->setWordWrap(true);
    auto *deviceLayout = new QVBoxLayout(deviceGroup);
    deviceLayout->addWidget(m_device);
    deviceLayout->addWidget(deviceNote);
    // Choosing a COM port of the list means that port, not a device.
    for (int i = 0; i < m_port->count(); ++i)
        connect(m_port->button(i), &QRadioButton::clicked, this, [this] { m_device->setCurrentIndex(0); });

    m_ok = namedButton(QStringLiteral("BtnOk"), QStringLiteral("&Ok"), this);
    m_ok->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("BtnAbbruch"), QStringLiteral("A&bbrechen"), this);
    auto *help = namedButton(QStringLiteral("BtnHilfe"), QStringLiteral("&Hilfe"), this);
    connect(m_ok, &QPushButton::clicked, this, &TDlgPortWahl::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TDlgPortWahl::BtnAbbruchClick);
    connect(help, &QPushButton::clicked, this, &TDlgPortWahl::BtnHilfeClick);

    auto *head = new QHBoxLayout;
    head->addWidget(intro, 1);
    head->addWidget(new PortPicture(this));
    auto *choices = new QHBoxLayout;
    choices->addWidget(m_port);
    choices->addWidget(rateGroup);
    choices->addWidget(m_flowMode);
    // The groups keep their own width: a radio button answers clicks on its text only.
    choices->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(choices);
    layout->addWidget(deviceGroup);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void TDlgPortWahl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDlgPortWahl::FormShow()
{
    // Covers the port enumeration in fillDevices.
    WaitCursor wait;
    // An index outside 0 to 7 clears every button; itemIndex() then returns -1, and BtnOkClick
    // falls back to the stored portIndex.
    m_port->setItemIndex(m_values->portIndex);
    m_flowMode->setItemIndex(m_values->flowMode);
    // On an editable combo this shows a stored rate even when it is not in kRates.
    m_baud->setCurrentText(m_values->baudrate);
    fillDevices();
    m_ok->setFocus();
}

// The ports the system reports, and a stored device it does not (a
// pseudo terminal, an adapter not plugged in) so the choice stays visible.
void TDlgPortWahl::fillDevices()
{
    // Rebuilt at each showing, so an adapter plugged in since the last one appears.
    m_device->clear();
    // Entry 0 is selected by default, since it is the first item added to the empty combo; its
    // empty data means no device.
    m_device->addItem(QStringLiteral("COM-Port der Liste"), QString());
    // An empty stored device needs no extra entry, so it counts as already listed.
    bool storedListed = m_values->device.isEmpty();
    for (const SerialPortEntry &port : SerialDevice::availablePorts()) {
        m_device->addItem(port.label(), port.name);
        // A stored value matches either the short name or the full system path; a later match
        // overrides an earlier selection.
        storedListed = storedListed || port.name == m_values->device || port.systemLocation == m_values->device;
        if (port.name == m_values->device || port.systemLocation == m_values->device)
            m_device->setCurrentIndex(m_device->count() - 1);
    }
    if (!storedListed) {
        const QString &device = m_values->device;
        // For example, an existing "/dev/pts/3" becomes "/dev/pts/3 – Pseudo-Terminal", and a path
        // that no longer exists is labelled "nicht vorhanden".
        const QString kind = !QFileInfo::exists(device) ? QStringLiteral("nicht vorhanden")
                             : device.contains(QStringLiteral("/pts/")) ? QStringLiteral("Pseudo-Terminal")
                                                                         : QStringLiteral("gespeichertes Gerät");
        m_device->addItem(device + QStringLiteral(" – ") + kind, device);
        m_device->setCurrentIndex(m_device->count() - 1);
    }
}

QString TDlgPortWahl::chosenDevice() const
{
    // Returns the item data, which is the port's name rather than its label; for the extra stored
    // entry it is the stored string itself.
    return m_device->currentData().toString();
}

QString TDlgPortWahl::portText(int portIndex, const QString &device)
{
    // For example, portIndex 2 with no device gives "3", and device "ttyUSB0" gives "ttyUSB0".
    return device.isEmpty() ? QString::number(portIndex + 1) : device;
}

void TDlgPortWahl::keyPressEvent(QKeyEvent *event)
{
    // Esc takes the same path as the cancel button, so both end with reject.
    if (event->key() == Qt::Key_Escape) {
        BtnAbbruchClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDlgPortWahl::BtnOkClick()
{
    // itemIndex() is -1 when no button is checked; the stored port is then kept.
    const int chosen = m_port->itemIndex() >= 0 ? m_port->itemIndex() : m_values->portIndex;
    const QString device = chosenDevice();
    // Rate and handshake are only kept together with a new port.
    if (chosen == m_values->portIndex && device == m_values->device) {
        accept();
        return;
    }
    // Declining the question also ends with OK and leaves values and file untouched. For example:
    // "Wollen Sie den aktuellen Port 3 durch ttyUSB0 ersetzen?".
    if (!m_ctx.prompter().confirm(QStringLiteral("Wollen Sie den aktuellen Port ")
                                  + portText(m_values->portIndex, m_values->device) + QStringLiteral("\r\n")
                                  + QStringLiteral("durch ") + portText(chosen, device)
                                  + QStringLiteral(" ersetzen?"))) {
        accept();
        return;
    }
    // If the write fails, the dialog stays open, so the user can retry or cancel.
    if (storePortChoice())
        accept();
}

// False when the settings file could not be written; the dialog stays then.
bool TDlgPortWahl::storePortChoice()
{
    WaitCursor wait;
    // With no port checked, the stored index stays.
    if (m_port->itemIndex() >= 0)
        m_values->portIndex = m_port->itemIndex();
    // The values change before the file is written, so they hold the new choice even when saving
    // fails.
    m_values->device = chosenDevice();
    m_values->baudrate = m_baud->currentText();
    m_values->flowMode = m_flowMode->itemIndex();
    // The file is loaded again here, so the save starts from its current contents rather than from
    // what was read at construction.
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_values->writePortChoice(ini);
    if (!ini.save()) {
        // Restores the normal cursor before the error box, which otherwise would show under the
        // wait cursor.
        wait.restore();
        m_ctx.prompter().message(MsgIcon::Error, QStringLiteral("Die Datei \"") + m_ctx.settingsFile
                                                     + QStringLiteral("\" konnte nicht geschrieben werden."));
        return false;
    }
    m_ctx.prompter().beep();
    m_ctx.prompter().message(MsgIcon::Information,
                             QStringLiteral("Der COM-Port wurde geändert, die Änderung wurde für diesen "
                                            "Arbeitsplatz gespeichert."));
    return true;
}

void TDlgPortWahl::BtnAbbruchClick()
{
    reject();
}

void TDlgPortWahl::BtnHilfeClick()
{
    // Only emits the signal; the dialog stays open and the receiver shows the help.
    Q_EMIT helpRequested();
}

} // namespace vk
