#include "dlgportwahl.h"

#include "session/appcontext.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "radiogroup.h"
#include "dialoghelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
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
        setFixedSize(190, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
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
        QPainterPath cable(QPointF(64, 63));
        cable.cubicTo(QPointF(85, 63), QPointF(90, 43), QPointF(110, 43));
        p.drawPath(cable);
    }
};

const QStringList kPorts = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                            QStringLiteral("COM7"), QStringLiteral("COM8")};
const QStringList kRates = {QStringLiteral("300"),   QStringLiteral("1200"),  QStringLiteral("2400"),
                            QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
                            QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
const QStringList kFlowModes = {QStringLiteral("DTR/DSR"), QStringLiteral("Kein"), QStringLiteral("RTS/CTS"),
                                QStringLiteral("XON/XOFF")};

} // namespace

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
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(choices);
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
    WaitCursor wait;
    m_port->setItemIndex(m_values->portIndex);
    m_flowMode->setItemIndex(m_values->flowMode);
    m_baud->setCurrentText(m_values->baudrate);
    m_ok->setFocus();
}

void TDlgPortWahl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        BtnAbbruchClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDlgPortWahl::BtnOkClick()
{
    const int chosen = m_port->itemIndex();
    // Rate and handshake are only kept together with a new port.
    if (chosen < 0 || chosen == m_values->portIndex) {
        accept();
        return;
    }
    if (!m_ctx.prompter().confirm(QStringLiteral("Wollen Sie den aktuellen Port ")
                                  + QString::number(m_values->portIndex + 1) + QStringLiteral("\r\n")
                                  + QStringLiteral("durch ") + QString::number(chosen + 1)
                                  + QStringLiteral(" ersetzen?"))) {
        accept();
        return;
    }
    if (storePortChoice())
        accept();
}

// False when the settings file could not be written; the dialog stays then.
bool TDlgPortWahl::storePortChoice()
{
    WaitCursor wait;
    m_values->portIndex = m_port->itemIndex();
    m_values->baudrate = m_baud->currentText();
    m_values->flowMode = m_flowMode->itemIndex();
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_values->writePortChoice(ini);
    if (!ini.save()) {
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
    Q_EMIT helpRequested();
}

} // namespace vk
