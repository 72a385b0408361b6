#include "dlgmobdat3.h"

#include "session/appcontext.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/texthelpers.h"
#include "db/query.h"
#include "dlgportwahl.h"
#include "gridcolumns.h"
#include "scanner/core/scanbooking.h"
#include "scanner/core/tserial.h"
#include "scantablemodel.h"
#include "dialoghelpers.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kPlacementSection = QStringLiteral("DlgMobDat3");
constexpr int kArrowMaxWidth = 300;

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

const QStringList kSortEntries = {QStringLiteral("BUCHNR"),      QStringLiteral("INVENTARNR"),
                                  QStringLiteral("ARTNR"),       QStringLiteral("TYP"),
                                  QStringLiteral("BEZEICHNUNG"), QStringLiteral("BUCHDATUM;BUCHZEIT")};

// The steps that follow a running transfer (6 and 7, counted from 0).
constexpr int kTransferSteps[] = {5, 6};

QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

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
    connect(m_serial, &TSerial::OnRxData, this, &TDlgMobDat3::Serial1RxData);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcMobDat"));
    m_instructionPage = buildInstructionPage();
    m_dataPage = buildDataPage();
    m_pages->addTab(m_instructionPage, QStringLiteral("Anweisung"));
    m_pages->addTab(m_dataPage, QStringLiteral("Daten"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
    resize(minimumSizeHint().width(), 560);
    restorePlacement();

    FormCreate();
}

TDlgMobDat3::~TDlgMobDat3()
{
    FormDestroy();
}

QWidget *TDlgMobDat3::buildInstructionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAnweisung"));

    auto *portButton = namedButton(QStringLiteral("btnPortWahl"), QStringLiteral("&COM-Port ändern"), page);
    auto *abort = namedButton(QStringLiteral("btnAbort"), QStringLiteral("&Abbruch"), page);
    auto *help = namedButton(QStringLiteral("btnHelp"), QStringLiteral("Hilfe"), page);
    m_delay = new QSpinBox(page);
    m_delay->setObjectName(QStringLiteral("editVerzoegerung"));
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

QWidget *TDlgMobDat3::buildDataPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDaten"));

    auto *ok = namedButton(QStringLiteral("btnOK"), QStringLiteral("OK"), page);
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
                       static_cast<QWidget *>(import)})
        toolbar->addWidget(w);
    toolbar->addSpacing(12);
    toolbar->addWidget(new QLabel(QStringLiteral("Anzahl Datensätze:"), page));
    toolbar->addWidget(m_rowCount);
    toolbar->addWidget(new QLabel(QStringLiteral("Tabelle sortieren nach:"), page));
    toolbar->addWidget(m_sort);
    toolbar->addStretch(1);
    toolbar->addWidget(test);

    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("grdScan"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setMinimumHeight(2 * m_grid->fontMetrics().height() + 8);
    // Dates need their digits, whatever the column's width in characters says.
    const int dateCharacters = m_ctx.regional().formatDate(QDate(2000, 12, 31)).size() + 1;
    m_grid->setMinimumWidth(setGridColumnWidths(m_grid, ScanTableModel::ColumnCount, [dateCharacters](int c) {
        const int width = ScanTableModel::displayWidth(c);
        return c == ScanTableModel::BUCHDATUM ? std::max(width, dateCharacters) : width;
    }));

    m_errors = new QListWidget(page);
    m_errors->setObjectName(QStringLiteral("lboxFehler"));
    m_errors->setMaximumHeight(110);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(toolbar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(namedLabel(QStringLiteral("labFehler"), QStringLiteral("Beim Einlesen aufgetrene Fehler:"), page));
    layout->addWidget(m_errors);
    return page;
}

const QList<ScanRow> &TDlgMobDat3::scannedRows() const
{
    return m_model->rows();
}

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
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_settings = ScannerSettings::read(ini);
    m_delay->setValue(m_settings.readDelay);
    m_model->clear();
    WaitCursor wait;
    m_serial->SetPort(m_settings.portNumber());
    applyDeviceName();
    updatePortCaption();
    if (applyStoredLineSettings(wait))
        openScannerPort();
    m_pages->setCurrentWidget(m_instructionPage);
}

// False when the stored rate is no number: the port then stays closed.
bool TDlgMobDat3::applyStoredLineSettings(WaitCursor &wait)
{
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
    if (const auto flow = flowControlForIndex(m_settings.flowMode))
        m_serial->SetFlowMode(*flow);
    return true;
}

void TDlgMobDat3::openScannerPort()
{
    Prompter &prompter = m_ctx.prompter();
    try {
        const int port = m_settings.portNumber();
        if (port >= kFirstPort && port <= kLastPort)
            m_serial->SetActive(true);
        if (m_serial->ErrorCode() > 0) {
            prompter.beep();
            prompter.warning(QStringLiteral("Fehler ") + QString::number(m_serial->ErrorCode())
                             + QStringLiteral(" beim Öffnen des Scanner-Ports!"));
            throw SilentAbort();
        }
    } catch (const SilentAbort &) {
        prompter.beep();
        prompter.warning(QStringLiteral("Beim Öffnen des Scanner-Ports  ist ein Fehler aufgetreten.\r\n\r\n"
                                        "Operation abgebrochen"));
    } catch (const std::exception &e) {
        prompter.beep();
        prompter.warning(QStringLiteral("Beim Öffnen des Scanner-Ports  ist ein Fehler aufgetreten.\r\n\r\n")
                         + QString::fromLocal8Bit(e.what()));
    }
}

void TDlgMobDat3::applyDeviceName()
{
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_serial->SetDeviceName(scannerDeviceName(ini, m_serial->Port()));
}

void TDlgMobDat3::updatePortCaption()
{
    const int port = m_settings.portNumber();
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

void TDlgMobDat3::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TDlgMobDat3::FormClose()
{
    m_settings.readDelay = m_delay->value();
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    m_settings.write(ini);
    ini.save();
    savePlacement();
}

void TDlgMobDat3::FormDestroy()
{
    WaitCursor wait;
    setStatus(QStringLiteral("Kommunikationskanal wird geschlossen, bitte warten..."), true);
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
    if (!m_serial->IsOpen())
        return;
    WaitCursor wait;
    setStatus(QStringLiteral("Bitte warten, die Daten werden eingelesen..."), true);
    setTransferSteps(true);
    m_model->suspendUpdates();
    m_rawRecords.clear();
    const bool completed = guarded([this] {
        readTransfer();
        decodeRecords();
    });
    if (completed)
        m_model->sortBy(kSortEntries.first());
    setStatus(QStringLiteral("Datensätze wurden eingelesen!"), false);
    setTransferSteps(false);
    m_model->resumeUpdates();
    showRowCount();
    if (completed) {
        m_sort->setCurrentIndex(0);
        selectFirstRow();
        m_pages->setCurrentWidget(m_dataPage);
        m_grid->setFocus();
    }
}

// Reads the whole transfer, paced by the read delay; the collected text of
// every finished record is shown live.
void TDlgMobDat3::readTransfer()
{
    ScannerRecordSplitter splitter;
    quint8 byte = 0;
    while (m_serial->ReadByte(byte) == 1) {
        if (const int delay = m_delay->value(); delay > 0)
            QThread::msleep(delay);
        if (byte == '/' && !splitter.collected().isEmpty()) {
            m_liveDisplay->setText(splitter.collected());
            m_liveDisplay->repaint();
        }
        if (auto record = splitter.add(byte))
            m_rawRecords.append(*record);
    }
    if (auto record = splitter.finish())
        m_rawRecords.append(*record);
    m_serial->PurgeInput();
}

void TDlgMobDat3::decodeRecords()
{
    for (const QString &raw : std::as_const(m_rawRecords)) {
        ParsedScanRecord parsed = ParseScannerRecord(raw, m_ctx.regional());
        m_errors->addItems(parsed.errors);
        showProgressNumber(parsed.row.inventoryNumber);
        addCompletedRow(parsed.row);
    }
}

void TDlgMobDat3::addCompletedRow(ScanRow row)
{
    EnrichScanRow(*m_query, row, m_ctx.user.shortName);
    m_model->append(row);
}

// The arrow button grows with every number, as a progress display.
void TDlgMobDat3::showProgressNumber(const QString &number)
{
    m_portArrow->setMinimumWidth(std::min(kArrowMaxWidth, m_portArrow->width() + 1));
    m_portArrow->setText(number);
    m_portArrow->repaint();
}

void TDlgMobDat3::setTransferSteps(bool receiving)
{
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

void TDlgMobDat3::setStatus(const QString &text, bool highlighted)
{
    Q_EMIT statusBarChanged(text, highlighted);
}

// --- Buttons and keys -------------------------------------------------------

void TDlgMobDat3::btnPortWahlClick()
{
    TDlgPortWahl dialog(m_ctx, m_settings, this);
    connect(&dialog, &TDlgPortWahl::helpRequested, this, &TDlgMobDat3::helpRequested);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The new rate and handshake apply from the next opening of this dialog.
    m_serial->SetActive(false);
    m_serial->SetPort(m_settings.portNumber());
    applyDeviceName();
    m_serial->SetActive(true);
    if (!m_serial->IsOpen()) {
        m_ctx.prompter().beep();
        m_ctx.prompter().warning(QStringLiteral("Fehler ") + QString::number(m_serial->ErrorCode())
                                 + QStringLiteral(" beim Öffnen des Scanner-Ports!"));
    }
}

void TDlgMobDat3::btnImportClick()
{
    const QString fileName = m_ctx.prompter().openFileName(QStringLiteral("Buchungsdatei importieren"), QString(),
                                                           QStringLiteral("Textdateien (*.txt);;Alle Dateien (*.*)"));
    if (fileName.isEmpty())
        return;
    WaitCursor wait;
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
            if (const auto row = ScanRowFromBookingFile(entry, QDateTime::currentDateTime(), &warning))
                addCompletedRow(*row);
            else
                m_ctx.prompter().warning(warning);
            ++imported;
            setStatus(QStringLiteral("Importiere ") + QString::number(imported) + QStringLiteral(". Nummer..."), false);
        }
    });
    showRowCount();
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
    m_model->sortBy(m_sort->currentText());
    selectFirstRow();
}

void TDlgMobDat3::btnOKClick()
{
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
        btnAbortClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the data page confirms with Enter.
        if (m_pages->currentWidget() == m_dataPage)
            btnOKClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace vk
