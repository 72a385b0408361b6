/*
 * Receives scanner records over a serial line, lists them in a table and lets the user remove rows
 * before OK, import a booking file or reload records an earlier run never booked. Bytes flow from
 * TSerial's OnRxData to Serial1RxData, which starts a transfer on the first bytes, then to
 * drainInput, which reads in bounded slices and reschedules itself through the zero-interval
 * m_drain timer. Each byte goes through takeByte into the ScannerRecordSplitter, and each finished
 * record goes to takeRecord. takeRecord saves the raw text in the recovery file, then parses it,
 * enriches it through the query and appends it to the model. The single-shot m_silence timer,
 * restarted after every drain, ends a transfer in lineSilent, and the flags m_transferring and
 * m_discarding decide whether bytes start a transfer, are kept or are dropped. Line settings are
 * read in FormCreate and written back in FormClose, and the window placement is kept in the user
 * settings file.
 */
#include "dlgmobdat3.h"

#include "session/appcontext.h"
#include "common/profilefile.h"
#include "common/errorlog.h"
#include "common/prompter.h"
#include "common/texthelpers.h"
#include "db/query.h"
#include "dlgportwahl.h"
#include "scanner/core/scanbooking.h"
#include "scanner/core/serialdevice.h"
#include "scanner/core/serial.h"
#include "scantablemodel.h"
#include "dialoghelpers.h"
#include "widgets/rowgrid.h"

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

namespace {

// Section of the user settings file that holds the Left, Top, Width and Height keys of the window
// placement.
const QString kPlacementSection = QStringLiteral("DlgMobDat3");
// Upper limit for the arrow button's minimum width in showProgressNumber, which adds one pixel per
// record until it reaches this.
constexpr int kArrowMaxWidth = 300;
// A silent line for this long (plus the read delay) ends a transfer: the
// time a read of the serial component waits for the next byte.
constexpr int kSilenceMs = 100;
// The most the window's thread spends on received bytes before it answers
// the user again: a few milliseconds, or a hundred records or so.
constexpr int kSliceMs = 25;
// Byte budget that goes with kSliceMs: drainInput yields once this many bytes were taken in one
// call, even if less time has passed.
constexpr qint64 kSliceBytes = 4096;

// Instruction texts shown in this order on the first page; entry i gets the label number i+1. The
// entries picked by kTransferSteps are highlighted while a transfer runs.
const char *const kSteps[8] = {
    "Schalten Sie die Kommunikationseinheit ein.",
    "Schalten Sie das BHT ein.",
    "Betätigen Sie im Hauptmenü des BHT die Taste für \"Senden\".",
    "Legen Sie das BHT in die Kommunikationseinheit",
    "Betätigen Sie am BHT die Taste 1 für \"Jetzt senden\".",
    "Die Daten werden übertragen..",
    "Warten Sie bis die Daten erscheinen...",
    "Wenn die Übertragung erfolgreich war, die Daten im BHT mit der Taste 9 für \"Ja\" löschen.",
};

// Choices of the sort combo, passed as text to the model's sortBy. The first entry is the sort
// applied after every transfer and recovery load, which is why the combo is then reset to index 0.
const QStringList kSortEntries = {QStringLiteral("BUCHNR"),      QStringLiteral("INVENTARNR"),
                                  QStringLiteral("ARTNR"),       QStringLiteral("TYP"),
                                  QStringLiteral("BEZEICHNUNG"), QStringLiteral("BUCHDATUM;BUCHZEIT")};

// The steps that follow a running transfer (6 and 7, counted from 0).
constexpr int kTransferSteps[] = {5, 6};

// Creates a label with an object name; the parent widget owns it.
QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Sets the serial component to fixed defaults, which FormCreate then overrides from the stored
// settings. It also creates both timers, the two pages and the hidden transfer bar. FormCreate
// runs last, because it fills widgets built here and may show messages.
TDlgMobDat3::TDlgMobDat3(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_query(std::make_unique<Query>(ctx.db(), QStringLiteral("qryMobDat")))
    , m_serial(new TSerial(&ctx.prompter(), this))
    , m_model(new ScanTableModel(ctx.regional(), this))
{
    setObjectName(QStringLiteral("DlgMobDat3"));
    setWindowTitle(QStringLiteral("Mobile Daten erfassen"));
    setModal(true);

    m_serial->setObjectName(QStringLiteral("Serial1"));
    // Port 2 and 9600 baud are only defaults: FormCreate sets the stored port, and
    // applyStoredLineSettings sets the stored rate and flow mode.
    m_serial->SetPort(2);
    m_serial->SetDataBits(d8bit);
    m_serial->SetParity(paNone);
    m_serial->SetStopBits(st1bit);
    m_serial->SetBaudrate(9600);
    m_serial->SetRxQueueSize(65535);
    m_serial->SetTxQueueSize(2048);
    m_serial->SetFlowMode(fcXON_XOF);
    m_serial->SetCheckParity(false);
    m_serial->SetRxEventMode(rxNormal);
    m_serial->SetNotifyErrors(neNone);
    // Every receive notification runs Serial1RxData, which may begin a transfer and then drains
    // the input.
    connect(m_serial, &TSerial::OnRxData, this, &TDlgMobDat3::Serial1RxData);
    // Single-shot and restarted after every drain, so it fires only once no drain has happened for
    // kSilenceMs plus the chosen delay.
    m_silence = new QTimer(this);
    m_silence->setSingleShot(true);
    connect(m_silence, &QTimer::timeout, this, &TDlgMobDat3::lineSilent);
    // Zero interval: the rest of the input is drained on the next event-loop pass, after pending
    // user events have been handled.
    m_drain = new QTimer(this);
    m_drain->setSingleShot(true);
    m_drain->setInterval(0);
    connect(m_drain, &QTimer::timeout, this, &TDlgMobDat3::drainInput);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcMobDat"));
    m_instructionPage = buildInstructionPage();
    m_dataPage = buildDataPage();
    m_pages->addTab(m_instructionPage, QStringLiteral("Anweisung"));
    m_pages->addTab(m_dataPage, QStringLiteral("Daten"));
    m_transferBar = new QWidget(this);
    m_transferBar->setObjectName(QStringLiteral("pnlUebertragung"));
    auto *transferBusy = new QProgressBar(m_transferBar);
    transferBusy->setObjectName(QStringLiteral("pbUebertragung"));
    // A range of 0 to 0 makes the bar a busy indicator instead of showing a percentage.
    transferBusy->setRange(0, 0);
    transferBusy->setTextVisible(false);
    transferBusy->setMaximumWidth(160);
    m_transferText = namedLabel(QStringLiteral("labUebertragung"), QString(), m_transferBar);
    auto *cancelTransfer =
        namedButton(QStringLiteral("btnTransferAbbrechen"), QStringLiteral("Abbrechen"), m_transferBar);
    cancelTransfer->setToolTip(QStringLiteral("Beendet die Übertragung; die bisher empfangenen Datensätze bleiben."));
    connect(cancelTransfer, &QPushButton::clicked, this, &TDlgMobDat3::cancelTransfer);
    auto *transferLayout = new QHBoxLayout(m_transferBar);
    transferLayout->setContentsMargins(4, 2, 4, 2);
    transferLayout->addWidget(transferBusy);
    transferLayout->addWidget(m_transferText, 1);
    transferLayout->addWidget(cancelTransfer);
    m_transferBar->setStyleSheet(QStringLiteral("#pnlUebertragung { background: #ffff00; }"));
    m_transferBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_transferBar);
    layout->addWidget(m_pages);
    // Default size: the minimum width and 560 pixels high; restorePlacement may replace it with
    // the stored size.
    resize(minimumSizeHint().width(), 560);
    restorePlacement();

    FormCreate();
}

TDlgMobDat3::~TDlgMobDat3()
{
    // Stops both timers before the port is closed, so neither drainInput nor lineSilent is started
    // again after this point.
    FormDestroy();
}

// Builds the instruction page and fills the members used later: m_delay, the step labels,
// m_liveDisplay, m_portArrow and m_waiting.
QWidget *TDlgMobDat3::buildInstructionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAnweisung"));

    auto *portButton = namedButton(QStringLiteral("btnPortWahl"), QStringLiteral("&COM-Port ändern"), page);
    auto *abort = namedButton(QStringLiteral("btnAbort"), QStringLiteral("&Abbruch"), page);
    auto *help = namedButton(QStringLiteral("btnHelp"), QStringLiteral("Hilfe"), page);
    m_delay = new QSpinBox(page);
    m_delay->setObjectName(QStringLiteral("editVerzoegerung"));
    // The delay is added to kSilenceMs; for example, 30 ms gives a silence timeout of 130 ms.
    m_delay->setRange(0, 100);
    m_delay->setSuffix(QStringLiteral(" ms"));
    connect(portButton, &QPushButton::clicked, this, &TDlgMobDat3::btnPortWahlClick);
    connect(abort, &QPushButton::clicked, this, &TDlgMobDat3::btnAbortClick);
    connect(help, &QPushButton::clicked, this, &TDlgMobDat3::btnHelpClick);
    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(portButton);
    toolbar->addWidget(abort);
    toolbar->addWidget(help);
    toolbar->addStretch(1);
    toolbar->addWidget(namedLabel(QStringLiteral("labVerzoegerung"), QStringLiteral("Einlese-Verzögerung:"), page));
    toolbar->addWidget(m_delay);

    auto *heading = namedLabel(QStringLiteral("labUeberschrift"),
                               QStringLiteral("Übernehmen der Daten aus dem Mobilen-Datenerfassungsgerät BHT:"), page);
    heading->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: 700; color: #1d3f6e;"));

    auto *steps = new QGridLayout;
    steps->setHorizontalSpacing(10);
    // Eight rows, matching kSteps and the sizes of m_stepNumbers and m_stepTexts.
    for (int i = 0; i < 8; ++i) {
        m_stepNumbers[i] = namedLabel(QStringLiteral("labNr%1").arg(i + 1), QStringLiteral("%1.").arg(i + 1), page);
        m_stepNumbers[i]->setStyleSheet(QStringLiteral("font-weight: 700;"));
        m_stepTexts[i] = namedLabel(QStringLiteral("labSchritt%1").arg(i + 1), QString::fromUtf8(kSteps[i]), page);
        m_stepTexts[i]->setWordWrap(true);
        steps->addWidget(m_stepNumbers[i], i, 0, Qt::AlignRight | Qt::AlignTop);
        steps->addWidget(m_stepTexts[i], i, 1);
    }
    m_liveDisplay = new QLineEdit(page);
    m_liveDisplay->setObjectName(QStringLiteral("editLiveAnzeige"));
    m_liveDisplay->setReadOnly(true);
    m_liveDisplay->setFocusPolicy(Qt::NoFocus);
    m_liveDisplay->hide();
    // The live display sits in column 2 of the first transfer step's row and stays hidden until
    // setTransferSteps(true).
    steps->addWidget(m_liveDisplay, kTransferSteps[0], 2);
    steps->setColumnStretch(1, 1);
    steps->setColumnStretch(2, 1);

    m_portArrow = namedButton(QStringLiteral("fcShapeBtnCOM"), QString(), page);
    m_portArrow->setToolTip(QStringLiteral("Klicken Sie hier, um die Einstellungen der Übertragung zu ändern"));
    m_portArrow->setStyleSheet(QStringLiteral("QPushButton { background: #1d3f6e; color: white; font-weight: 700;"
                                              " border-radius: 12px; padding: 6px 14px; }"));
    connect(m_portArrow, &QPushButton::clicked, this, &TDlgMobDat3::btnPortWahlClick);
    m_waiting = new QProgressBar(page);
    m_waiting->setObjectName(QStringLiteral("aniWarten"));
    m_waiting->setToolTip(QStringLiteral("Das Programm wartet auf die Daten des Scanners"));
    // A range of 0 to 1 shows an idle bar until FormShow switches it to the busy range.
    m_waiting->setRange(0, 1);
    m_waiting->setTextVisible(false);
    m_waiting->setMaximumWidth(220);
    auto *port = new QHBoxLayout;
    port->addWidget(m_waiting);
    port->addStretch(1);
    port->addWidget(m_portArrow);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(toolbar);
    layout->addSpacing(8);
    layout->addWidget(heading);
    layout->addSpacing(4);
    layout->addLayout(steps);
    layout->addStretch(1);
    layout->addLayout(port);
    return page;
}

// Builds the data page with the row grid, the toolbar, the sort combo and the error list.
QWidget *TDlgMobDat3::buildDataPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDaten"));

    auto *ok = namedButton(QStringLiteral("btnOK"), QStringLiteral("OK"), page);
    // Kept so that beginTransfer and endTransfer can disable and re-enable OK.
    m_ok = ok;
    auto *removeRow = namedButton(QStringLiteral("btnZeileEntfernen"), QStringLiteral("Zeile entfernen"), page);
    removeRow->setToolTip(QStringLiteral("Entfernt die markierte Zeile vor dem Verbuchen (Taste Entf)"));
    connect(removeRow, &QPushButton::clicked, this, &TDlgMobDat3::removeSelectedRow);
    auto *abort = namedButton(QStringLiteral("btnAbort2"), QStringLiteral("&Abbruch"), page);
    auto *help = namedButton(QStringLiteral("btnHelp2"), QStringLiteral("Hilfe"), page);
    auto *import = namedButton(QStringLiteral("btnImport"), QStringLiteral("Import..."), page);
    auto *test = namedButton(QStringLiteral("btnTest"), QStringLiteral("T"), page);
    test->setToolTip(QStringLiteral("Test für interne Zwecke!!"));
    test->setFixedWidth(24);
    m_rowCount = namedLabel(QStringLiteral("labAnzahl"), QStringLiteral("0"), page);
    m_rowCount->setMinimumWidth(40);
    m_rowCount->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_sort = new QComboBox(page);
    m_sort->setObjectName(QStringLiteral("cboSort"));
    m_sort->addItems(kSortEntries);
    connect(ok, &QPushButton::clicked, this, &TDlgMobDat3::btnOKClick);
    connect(abort, &QPushButton::clicked, this, &TDlgMobDat3::btnAbortClick);
    connect(help, &QPushButton::clicked, this, &TDlgMobDat3::btnHelpClick);
    connect(import, &QPushButton::clicked, this, &TDlgMobDat3::btnImportClick);
    connect(test, &QPushButton::clicked, this, &TDlgMobDat3::btnTestClick);
    connect(m_sort, &QComboBox::activated, this, &TDlgMobDat3::cboSortClick);

    auto *toolbar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(ok), static_cast<QWidget *>(abort), static_cast<QWidget *>(help),
                       static_cast<QWidget *>(import), static_cast<QWidget *>(removeRow)})
        toolbar->addWidget(w);
    toolbar->addSpacing(12);
    toolbar->addWidget(new QLabel(QStringLiteral("Anzahl Datensätze:"), page));
    toolbar->addWidget(m_rowCount);
    toolbar->addWidget(new QLabel(QStringLiteral("Tabelle sortieren nach:"), page));
    toolbar->addWidget(m_sort);
    toolbar->addStretch(1);
    toolbar->addWidget(test);

    m_grid = createRowGrid(QStringLiteral("grdScan"), m_model, page);
    setTitleLines(m_grid, 2);
    // Dates need their digits, whatever the column's width in characters says.
    const int dateCharacters = m_ctx.regional().formatDate(QDate(2000, 12, 31)).size() + 1;
    // setGridColumnWidths returns the summed column width, which becomes the grid's minimum width.
    m_grid->setMinimumWidth(setGridColumnWidths(m_grid, [dateCharacters](int c) {
        const int width = ScanTableModel::displayWidth(c);
        return c == ScanTableModel::BUCHDATUM ? std::max(width, dateCharacters) : width;
    }));

    m_errors = new QListWidget(page);
    m_errors->setObjectName(QStringLiteral("lboxFehler"));
    m_errors->setMaximumHeight(110);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(namedLabel(QStringLiteral("labFehler"), QStringLiteral("Beim Einlesen aufgetretene Fehler:"), page));
    layout->addWidget(m_errors);
    return page;
}

// Returns the model's rows by reference, so the result is valid only as long as the model exists.
const QList<ScanRow> &TDlgMobDat3::scannedRows() const
{
    return m_model->rows();
}

// Copies the texts of the error list, one string per entry, in list order.
QStringList TDlgMobDat3::errorLines() const
{
    QStringList lines;
    for (int i = 0; i < m_errors->count(); ++i)
        lines.append(m_errors->item(i)->text());
    return lines;
}

// --- Opening and closing ----------------------------------------------------

void TDlgMobDat3::FormCreate()
{
    // Order matters: settings first, then port, device name and caption, then the line settings
    // and opening the port. Recovered rows come last, since loading them may switch the page.
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_settings = ScannerSettings::read(ini);
    m_delay->setValue(m_settings.readDelay);
    m_model->clear();
    // The wait cursor is restored before any message box; applyStoredLineSettings restores it
    // itself before its error.
    WaitCursor wait;
    m_serial->SetPort(m_settings.portNumber());
    applyDeviceName();
    updatePortCaption();
    // The port is opened only when the stored rate parses; otherwise the dialog stays open with
    // the port closed.
    if (applyStoredLineSettings(wait))
        openScannerPort();
    m_pages->setCurrentWidget(m_instructionPage);
    wait.restore();
    // Runs after the instruction page is set, so accepting the recovered rows can still switch to
    // the data page.
    offerRecoveredRows();
}

// False when the stored rate is no number: the port then stays closed.
bool TDlgMobDat3::applyStoredLineSettings(WaitCursor &wait)
{
    // An empty stored rate keeps the rate already set on the component, 9600 from the constructor.
    if (!m_settings.baudrate.isEmpty()) {
        bool ok = false;
        const int rate = m_settings.baudrate.trimmed().toInt(&ok);
        if (!ok) {
            wait.restore();
            m_ctx.prompter().message(MsgIcon::Error,
                                     QString::fromUtf8(ConversionError(m_settings.baudrate).what()));
            return false;
        }
        m_serial->SetBaudrate(rate); // an unlisted rate is refused and 9600 stays
    }
    // An empty optional from flowControlForIndex leaves the flow mode set in the constructor in
    // place.
    if (const auto flow = flowControlForIndex(m_settings.flowMode))
        m_serial->SetFlowMode(*flow);
    return true;
}

void TDlgMobDat3::openScannerPort()
{
    // A port number outside kFirstPort..kLastPort leaves the port closed, and no message is shown.
    const int port = m_settings.portNumber();
    if (port < kFirstPort || port > kLastPort)
        return;
    m_serial->SetActive(true);
    if (!m_serial->IsOpen())
        reportOpenFailure();
    else if (m_serial->HandshakeUnavailable())
        reportUnavailableHandshake();
}

// Name used in messages: the effective device when a device is configured, else COMn, with the
// effective device in parentheses when it differs, e.g. "COM3 (/dev/ttyS2)".
QString TDlgMobDat3::portDisplayName() const
{
    const QString device = m_serial->EffectiveDeviceName();
    const QString com = QStringLiteral("COM") + QString::number(m_settings.portNumber());
    if (!m_settings.device.isEmpty())
        return device;
    return device == com ? com : com + QStringLiteral(" (") + device + QLatin1Char(')');
}

// Builds the message text: a fixed first sentence naming the port, then a cause chosen by the
// failure kind.
QString TDlgMobDat3::openFailureText(const QString &port, SerialOpenFailure failure, const QString &deviceGroup,
                                     const QString &systemText)
{
    QString cause;
    switch (failure) {
    case SerialOpenFailure::Missing:
        cause = QStringLiteral("Das Gerät ist nicht vorhanden. Bitte prüfen Sie, ob die Übertragungseinheit "
                               "angeschlossen ist, oder wählen Sie mit \"COM-Port ändern\" den richtigen Port.");
        break;
    case SerialOpenFailure::Busy:
        cause = QStringLiteral("Der Port wird bereits von einem anderen Programm benutzt. Bitte beenden Sie "
                               "dieses Programm und öffnen Sie den Dialog erneut.");
        break;
    case SerialOpenFailure::NoPermission:
        cause = QStringLiteral("Sie haben keine Berechtigung, das Gerät zu öffnen.");
        // The group hint is added only when a group name is known, which on this platform is only
        // on Linux.
        if (!deviceGroup.isEmpty())
            cause += QStringLiteral("\r\nDer Benutzer muss Mitglied der Gruppe \"") + deviceGroup
                     + QStringLiteral("\" sein, der das Gerät gehört (danach neu anmelden).");
        break;
    case SerialOpenFailure::NotASerialPort:
        cause = QStringLiteral("Das Gerät ist keine serielle Schnittstelle.");
        break;
    case SerialOpenFailure::Other:
    // None is treated like Other: the system's own error text is shown.
    case SerialOpenFailure::None:
        cause = QStringLiteral("Meldung des Systems: ") + systemText;
        break;
    }
    return QStringLiteral("Der Scanner-Port ") + port + QStringLiteral(" kann nicht geöffnet werden.\r\n\r\n")
           + cause;
}

// One message that names the port and the cause; the dialog stays usable
// (booking file, recovered rows).
void TDlgMobDat3::reportOpenFailure()
{
    QString group;
#ifdef Q_OS_LINUX
    // Serial devices belong to a group (usually "dialout") whose members may open them.
    group = QFileInfo(m_serial->EffectiveDeviceName()).group();
    // A device without a group, or one owned by root, gets the hint "dialout" instead.
    if (group.isEmpty() || group == QStringLiteral("root"))
        group = QStringLiteral("dialout");
#endif
    m_ctx.prompter().beep();
    m_ctx.prompter().warning(
        openFailureText(portDisplayName(), m_serial->OpenFailure(), group, m_serial->OpenErrorText()));
}

void TDlgMobDat3::reportUnavailableHandshake()
{
    // Indexed by m_settings.flowMode; value() gives an empty string for an index outside the list.
    static const QStringList names = {QStringLiteral("DTR/DSR"), QStringLiteral("Kein"), QStringLiteral("RTS/CTS"),
                                      QStringLiteral("XON/XOFF")};
    m_ctx.prompter().warning(QStringLiteral("Die Flusskontrolle ") + names.value(m_settings.flowMode)
                             + QStringLiteral(" ist an diesem Port nicht verfügbar; der Scanner-Port ")
                             + portDisplayName() + QStringLiteral(" wurde ohne Handshake geöffnet."));
}

// Reads the settings file again because scannerDeviceName takes the profile as well as the parsed
// settings.
void TDlgMobDat3::applyDeviceName()
{
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_serial->SetDeviceName(scannerDeviceName(ini, m_settings));
}

// The caption shows the device without a leading "/dev/", e.g. "/dev/ttyUSB0" becomes "««««
// ttyUSB0". Ports below 10 show COMn, and other ports show the arrows only.
void TDlgMobDat3::updatePortCaption()
{
    const int port = m_settings.portNumber();
    if (!m_settings.device.isEmpty())
        m_portArrow->setText(QStringLiteral("«««« ")
                             + QString(m_settings.device).remove(QRegularExpression(QStringLiteral("^/dev/"))));
    else
        m_portArrow->setText(port < 10 ? QStringLiteral("«««« COM") + QString::number(port) : QStringLiteral("««««"));
}

void TDlgMobDat3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDlgMobDat3::FormShow()
{
    m_waiting->setRange(0, 0); // the running bar of the waiting animation
}

// Accept, reject and Esc all pass through done, so the settings and placement are saved whatever
// the result.
void TDlgMobDat3::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TDlgMobDat3::FormClose()
{
    // The delay chosen in the spin box is stored and restored by the next FormCreate.
    m_settings.readDelay = m_delay->value();
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_settings.write(ini);
    ini.save();
    savePlacement();
}

// Runs from the destructor; the status line is highlighted while the port closes and cleared
// afterwards.
void TDlgMobDat3::FormDestroy()
{
    WaitCursor wait;
    setStatus(QStringLiteral("Kommunikationskanal wird geschlossen, bitte warten..."), true);
    m_silence->stop();
    m_drain->stop();
    if (m_serial->IsOpen())
        m_serial->SetActive(false);
    setStatus(QString(), false);
}

void TDlgMobDat3::restorePlacement()
{
    if (m_ctx.userSettingsFile.isEmpty())
        return;
    ProfileFile file(m_ctx.userSettingsFile);
    file.load();
    const QRect placed(file.readInteger(kPlacementSection, QStringLiteral("Left"), x()),
                       file.readInteger(kPlacementSection, QStringLiteral("Top"), y()),
                       file.readInteger(kPlacementSection, QStringLiteral("Width"), width()),
                       file.readInteger(kPlacementSection, QStringLiteral("Height"), height()));
    // A stored size of 300 by 200 or less is ignored and the default size stays. The position is
    // applied only when a Left key was stored.
    if (placed.width() > 300 && placed.height() > 200) {
        if (file.hasKey(kPlacementSection, QStringLiteral("Left")))
            move(placed.topLeft());
        resize(placed.size());
    }
}

void TDlgMobDat3::savePlacement() const
{
    if (m_ctx.userSettingsFile.isEmpty())
        return;
    ProfileFile file(m_ctx.userSettingsFile);
    file.load();
    file.writeInteger(kPlacementSection, QStringLiteral("Left"), x());
    file.writeInteger(kPlacementSection, QStringLiteral("Top"), y());
    file.writeInteger(kPlacementSection, QStringLiteral("Width"), width());
    file.writeInteger(kPlacementSection, QStringLiteral("Height"), height());
    file.save();
}

// --- Receiving --------------------------------------------------------------

void TDlgMobDat3::Serial1RxData()
{
    // Notifications that arrive after the port was closed are ignored.
    if (!m_serial->IsOpen())
        return;
    // While discarding, bytes start no new transfer; they are still drained, but dropped.
    if (!m_transferring && !m_discarding)
        beginTransfer();
    drainInput();
}

// Resets the counters and the splitter, so nothing collected earlier carries over. OK stays
// disabled until endTransfer.
void TDlgMobDat3::beginTransfer()
{
    m_transferring = true;
    m_transferFailed = false;
    m_transferRecords = 0;
    m_transferBytes = 0;
    m_splitter = ScannerRecordSplitter();
    setStatus(QStringLiteral("Bitte warten, die Daten werden eingelesen..."), true);
    setTransferSteps(true);
    m_ok->setEnabled(false);
    m_transferBar->show();
    showTransferProgress();
}

// Takes the bytes that have arrived, for a slice of time at most; what is
// left is taken after the window has answered the user.
void TDlgMobDat3::drainInput()
{
    QElapsedTimer slice;
    slice.start();
    quint8 byte = 0;
    qint64 taken = 0;
    // RxWaiting is asked again after each pass, so bytes that arrive during the slice are taken in
    // the same call.
    for (qint32 waiting = m_serial->RxWaiting(); waiting > 0; waiting = m_serial->RxWaiting()) {
        // Once the budget is spent, the rest is left to the m_drain timer, and the silence timer
        // below is still restarted. For example, after 25 ms or 4096 bytes the loop stops.
        if (slice.elapsed() >= kSliceMs || taken >= kSliceBytes) {
            m_drain->start();
            break;
        }
        // Bytes counted as waiting are there: ReadByte returns at once.
        for (int block = 0; waiting > 0 && block < 256 && m_serial->ReadByte(byte) == 1; --waiting, ++block, ++taken) {
            // While discarding, the bytes are consumed from the queue but never reach the
            // splitter.
            if (!m_discarding)
                takeByte(byte);
        }
    }
    if (m_transferring)
        showTransferProgress();
    // Restarted after every drain, including one that yielded, so the transfer ends only after
    // real quiet.
    m_silence->start(kSilenceMs + m_delay->value());
}

// Counts every byte received, including bytes that end up in no record.
void TDlgMobDat3::takeByte(quint8 byte)
{
    ++m_transferBytes;
    // At a '/' the live display shows what the splitter had collected up to that byte, before the
    // byte itself is added.
    if (byte == '/' && !m_splitter.collected().isEmpty())
        m_liveDisplay->setText(m_splitter.collected());
    // add returns a record only when this byte completes one.
    if (auto record = m_splitter.add(byte))
        takeRecord(*record);
}

// A complete record: kept on disk first, then decoded, completed and listed.
void TDlgMobDat3::takeRecord(const QString &rawRecord)
{
    // The raw record is saved before it is parsed, so it survives a later failure. A negative
    // entry means it was not saved, and only the first such failure is listed.
    const int entry = m_recovery->append(rawRecord);
    if (entry < 0 && !m_recoveryFailed) {
        m_recoveryFailed = true;
        m_errors->addItem(QStringLiteral("Die Datensätze können nicht in \"") + m_recovery->fileName()
                          + QStringLiteral("\" gesichert werden!"));
    }
    ParsedScanRecord parsed = ParseScannerRecord(rawRecord, m_ctx.regional());
    m_errors->addItems(parsed.errors);
    // Each record's inventory number is shown on the arrow button, which also widens it.
    showProgressNumber(parsed.row.inventoryNumber);
    // The recovery entry stays on the row so that removeSelectedRow can mark it; a negative value
    // means the record has no entry.
    parsed.row.recoveryEntry = entry;
    // A database error has been shown; the transfer ends, its rest is dropped.
    if (!guarded([&] { addCompletedRow(parsed.row); })) {
        m_transferFailed = true;
        cancelTransfer();
        return;
    }
    // The first record of a transfer switches to the data page, so rows are visible while they
    // arrive.
    if (++m_transferRecords == 1)
        m_pages->setCurrentWidget(m_dataPage);
}

// Runs after a quiet period. Bytes still waiting mean the line is not quiet yet, so draining
// continues and the timer is restarted. The first real quiet ends a discard phase or a running
// transfer.
void TDlgMobDat3::lineSilent()
{
    if (m_serial->RxWaiting() > 0) {
        drainInput();
        return;
    }
    if (m_discarding) {
        m_discarding = false;
        return;
    }
    if (m_transferring)
        endTransfer(false);
}

// Ends the transfer as cancelled, then drops the bytes already queued at once. The next silence
// ends the discard phase.
void TDlgMobDat3::cancelTransfer()
{
    if (!m_transferring)
        return;
    endTransfer(true);
    // Whatever is still on its way belongs to the cancelled transfer.
    m_discarding = true;
    // The pending slice is stopped and the drain runs now, so queued bytes are dropped straight
    // away instead of on a later pass.
    m_drain->stop();
    drainInput();
}

// On a normal end, an unfinished record still in the splitter is taken; a cancelled transfer drops
// it.
void TDlgMobDat3::endTransfer(bool cancelled)
{
    if (!cancelled) {
        if (auto record = m_splitter.finish())
            takeRecord(*record);
    }
    m_splitter = ScannerRecordSplitter();
    m_transferring = false;
    // Clears the receive queue, so bytes left over are not counted toward a new transfer.
    m_serial->PurgeInput();
    // After a failed transfer the list keeps its order and the page does not change.
    if (!m_transferFailed)
        m_model->sortBy(kSortEntries.first());
    // A cancel by the user reports the record count; a normal end and a failure get the same short
    // text.
    if (cancelled && !m_transferFailed)
        setStatus(QStringLiteral("Übertragung abgebrochen, ") + QString::number(m_transferRecords)
                      + QStringLiteral(" Datensätze wurden eingelesen!"),
                  false);
    else
        setStatus(QStringLiteral("Datensätze wurden eingelesen!"), false);
    setTransferSteps(false);
    m_transferBar->hide();
    m_ok->setEnabled(true);
    showRowCount();
    if (!m_transferFailed) {
        m_sort->setCurrentIndex(0);
        selectFirstRow();
        m_pages->setCurrentWidget(m_dataPage);
        m_grid->setFocus();
    }
}

void TDlgMobDat3::showTransferProgress()
{
    m_transferText->setText(QString::number(m_transferRecords) + QStringLiteral(" Datensätze empfangen (")
                            + QString::number(m_transferBytes) + QStringLiteral(" Bytes)"));
    showRowCount();
}

// Rows with errors can be taken out before OK books them; a received row
// is then marked in the recovery file and not offered again.
void TDlgMobDat3::removeSelectedRow()
{
    // Without a selection model or a selected row, nothing happens; only the first selected row is
    // removed.
    const QModelIndexList selected = m_grid->selectionModel() ? m_grid->selectionModel()->selectedRows()
                                                               : QModelIndexList();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    const ScanRow &scanRow = m_model->rows().at(row);
    if (!m_ctx.prompter().confirm(QStringLiteral("Soll die Zeile mit der Nummer \"") + scanRow.inventoryNumber
                                  + QStringLiteral("\" aus der Liste entfernt werden?")))
        return;
    // Rows without a recovery entry are only taken out of the list.
    if (scanRow.recoveryEntry >= 0)
        m_recovery->markRemoved(scanRow.recoveryEntry);
    m_model->removeAt(row);
    showRowCount();
    // Selects the row that moved into the removed row's place, or the last row: removing row 4 of
    // 5 selects row 3.
    m_grid->selectRow(std::min(row, m_model->rowCount() - 1));
}

// Records of an earlier run that were never booked: offered once more.
void TDlgMobDat3::offerRecoveredRows()
{
    // Each opening creates the recovery file object that takeRecord appends to.
    m_recovery = std::make_unique<ScanRecoveryFile>(ScanRecoveryFile::defaultFileName(m_ctx.userSettingsFile));
    // If the file cannot be read, a warning is shown and nothing is offered.
    if (!m_recovery->load()) {
        m_ctx.prompter().warning(QStringLiteral("Die Datei \"") + m_recovery->fileName()
                                 + QStringLiteral("\" kann nicht gelesen werden!"));
        return;
    }
    const QList<ScanRecoveryFile::Entry> pending = m_recovery->pending();
    if (pending.isEmpty())
        return;
    if (!m_ctx.prompter().confirm(QStringLiteral("Aus einer früheren Übertragung liegen noch ")
                                  + QString::number(pending.size())
                                  + QStringLiteral(" nicht verbuchte Datensätze vor.\r\n\r\n"
                                                   "Sollen sie in die Liste geladen werden?\r\n"
                                                   "(Bei \"Nein\" wird die Datei beiseitegelegt.)"))) {
        // "No" sets the file aside; an empty result means it could not be renamed.
        if (m_recovery->setAside().isEmpty())
            m_ctx.prompter().warning(QStringLiteral("Die Datei \"") + m_recovery->fileName()
                                     + QStringLiteral("\" kann nicht umbenannt werden!"));
        return;
    }
    WaitCursor wait;
    // Model updates are held back during the bulk load. A failure inside guarded stops the load,
    // but updates still resume below.
    m_model->suspendUpdates();
    guarded([&] {
        for (const ScanRecoveryFile::Entry &entry : pending) {
            ParsedScanRecord parsed = ParseScannerRecord(entry.rawRecord, m_ctx.regional());
            m_errors->addItems(parsed.errors);
            parsed.row.recoveryEntry = entry.id;
            addCompletedRow(parsed.row);
        }
    });
    m_model->sortBy(kSortEntries.first());
    m_model->resumeUpdates();
    showRowCount();
    m_sort->setCurrentIndex(0);
    selectFirstRow();
    m_pages->setCurrentWidget(m_dataPage);
}

// Every path that adds a row passes through here: the row is completed from the query and the
// user's short name, then appended.
void TDlgMobDat3::addCompletedRow(ScanRow row)
{
    EnrichScanRow(*m_query, row, m_ctx.user.shortName);
    m_model->append(row);
}

// The arrow button grows with every number, as a progress display.
void TDlgMobDat3::showProgressNumber(const QString &number)
{
    // Grows the button one pixel per record, up to kArrowMaxWidth. repaint draws it at once,
    // because drainInput keeps the thread busy.
    m_portArrow->setMinimumWidth(std::min(kArrowMaxWidth, m_portArrow->width() + 1));
    m_portArrow->setText(number);
    m_portArrow->repaint();
}

void TDlgMobDat3::setTransferSteps(bool receiving)
{
    // Highlights the transfer steps while receiving and resets them to the button colour
    // afterwards.
    const QString style = receiving ? QStringLiteral("background: #ffff00;") : QStringLiteral("background: palette(button);");
    for (const int step : kTransferSteps) {
        m_stepNumbers[step]->setStyleSheet(QStringLiteral("font-weight: 700;") + style);
        m_stepTexts[step]->setStyleSheet(style);
        m_stepNumbers[step]->repaint();
        m_stepTexts[step]->repaint();
    }
    if (receiving)
        m_liveDisplay->show();
}

void TDlgMobDat3::showRowCount()
{
    m_rowCount->setText(QString::number(m_model->rowCount()));
}

void TDlgMobDat3::selectFirstRow()
{
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

// The status text goes out by signal; this dialog has no status bar of its own.
void TDlgMobDat3::setStatus(const QString &text, bool highlighted)
{
    Q_EMIT statusBarChanged(text, highlighted);
}

// --- Buttons and keys -------------------------------------------------------

void TDlgMobDat3::btnPortWahlClick()
{
    // TDlgPortWahl receives m_settings and the help signal is forwarded; nothing changes unless
    // the dialog is accepted.
    TDlgPortWahl dialog(m_ctx, m_settings, this);
    connect(&dialog, &TDlgPortWahl::helpRequested, this, &TDlgMobDat3::helpRequested);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The new rate and handshake apply from the next opening of this dialog.
    if (m_transferring)
        cancelTransfer();
    // Reopens with the new port and device. The handshake check of openScannerPort is not repeated
    // here.
    m_serial->SetActive(false);
    m_serial->SetPort(m_settings.portNumber());
    applyDeviceName();
    updatePortCaption();
    m_serial->SetActive(true);
    if (!m_serial->IsOpen())
        reportOpenFailure();
}

void TDlgMobDat3::btnImportClick()
{
    const QString fileName = m_ctx.prompter().openFileName(QStringLiteral("Buchungsdatei importieren"), QString(),
                                                           QStringLiteral("Textdateien (*.txt);;Alle Dateien (*.*)"));
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    WaitCursor wait;
    // An empty result means the file could not be opened, and nothing is imported.
    const auto entries = ReadBookingFile(fileName, m_ctx.regional());
    if (!entries) {
        wait.restore();
        m_ctx.prompter().error(QStringLiteral("Die Datei \"") + fileName
                               + QStringLiteral("\" konnte nicht geöffnet werden!") + QStringLiteral("\r\n")
                               + QStringLiteral("Bitte überprüfen Verzeichnis/Namen und Zugriffsrechte darauf!"));
        return;
    }
    const bool completed = guarded([&] {
        int imported = 0;
        for (const BookingFileEntry &entry : *entries) {
            QString warning;
            // A rejected entry is logged and shown, and the import goes on. The counter includes
            // rejected entries.
            if (const auto row = ScanRowFromBookingFile(entry, QDateTime::currentDateTime(), &warning))
                addCompletedRow(*row);
            else {
                ErrorLog::append(QStringLiteral("Buchungsdatei %1: Buchung %2 abgewiesen").arg(fileName).arg(entry.position + 1),
                                 warning, entry.number);
                m_ctx.prompter().warning(warning);
            }
            ++imported;
            setStatus(QStringLiteral("Importiere ") + QString::number(imported) + QStringLiteral(". Nummer..."), false);
        }
    });
    showRowCount();
    // The dialog is accepted only if the whole import ran without a failure; otherwise the rows
    // added so far stay in the list.
    if (completed)
        accept();
}

void TDlgMobDat3::btnTestClick()
{
    guarded([this] {
        for (const ScanRow &row : SampleScanRows(m_ctx.user.shortName))
            addCompletedRow(row);
    });
    showRowCount();
}

void TDlgMobDat3::cboSortClick()
{
    // The combo text is passed as it stands to the model.
    m_model->sortBy(m_sort->currentText());
    selectFirstRow();
}

void TDlgMobDat3::btnOKClick()
{
    // OK is ignored while a transfer runs, so rows are not booked halfway.
    if (m_transferring)
        return;
    accept();
}

void TDlgMobDat3::btnAbortClick()
{
    reject();
}

void TDlgMobDat3::btnHelpClick()
{
    Q_EMIT helpRequested();
}

void TDlgMobDat3::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc ends a running transfer first, the dialog next time.
        if (m_transferring)
            cancelTransfer();
        else
            btnAbortClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the data page confirms with Enter, and not while rows arrive.
        if (m_pages->currentWidget() == m_dataPage && !m_transferring)
            btnOKClick();
        return;
    case Qt::Key_Delete:
        if (m_pages->currentWidget() == m_dataPage && !m_transferring) {
            removeSelectedRow();
            return;
        }
        // On the instruction page, or during a transfer, Delete gets the default handling.
        QDialog::keyPressEvent(event);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace vk
