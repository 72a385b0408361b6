/*
 * Builds the modal inventory import dialog with two tabs, a difference page and a spreadsheet
 * page, and walks the user through two steps. The constructor builds the pages, then FormCreate
 * hides the data and step-2 panels and shows the difference tab only for the customer variant.
 * Step 1 reads the differences into the model, shows the total and fault counts and reveals both
 * panels. Step 2 asks for confirmation, can delete the inventory protocol, books the rows and
 * accepts the dialog. guarded() wraps both steps, so a cancelled database call ends only the step
 * and leaves the dialog open.
 */
#include "dlgimport.h"

#include "session/appcontext.h"
#include "common/prompter.h"
#include "db/query.h"
#include "importdifferencemodel.h"
#include "inventory/core/capturebooking.h"
#include "dialoghelpers.h"
#include "widgets/rowgrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vk {

namespace {

// Word-wrapped label with an object name, used for the explanatory texts and the counters.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; color: #1d3f6e;"));
    return label;
}

// The in-memory table of the spreadsheet page: the inventory number, then
// the test-measurement columns.
const QStringList kExcelColumns = {QStringLiteral("InventaNr"), QStringLiteral("VDE_PRUEFSEQUENZ"),
                                   QStringLiteral("VDE_BEMERKUNG"), QStringLiteral("ErfUser")};

} // namespace

// One query object on the context's database serves both reading the differences and booking them;
// the dialog owns both models.
TDlgImport::TDlgImport(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_query(std::make_unique<Query>(ctx.db(), QStringLiteral("qryINVENTURWERT")))
    , m_model(new ImportDifferenceModel(ctx.regional(), this))
    , m_excelTable(new QStandardItemModel(0, int(kExcelColumns.size()), this))
{
    setObjectName(QStringLiteral("DlgImport"));
    setWindowTitle(QStringLiteral("Import von Inventur-Daten"));
    setModal(true);
    m_excelTable->setHorizontalHeaderLabels(kExcelColumns);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcImport"));
    m_differencePage = buildDifferencePage();
    m_excelPage = buildExcelPage();
    m_pages->addTab(m_differencePage, QStringLiteral("Import aus Soll-/Istdaten"));
    m_pages->addTab(m_excelPage, QStringLiteral("Import aus Excel"));

    auto *close = namedButton(QStringLiteral("btnSchliessen"), QStringLiteral("Fenster schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(closeRow);
    // The width follows the layout's minimum size hint; only the height is fixed at 660.
    resize(minimumSizeHint().width(), 660);

    // FormCreate runs last because it hides and fills widgets the page builders created above.
    FormCreate();
}

TDlgImport::~TDlgImport() = default;

// The rows are those the model holds from the last step 1, the same ones step 2 books; the
// reference belongs to the model and changes with the next load.
const QList<ImportDifference> &TDlgImport::differences() const
{
    return m_model->rows();
}

QWidget *TDlgImport::buildDifferencePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsImpSollIst"));
    auto *intro = textLabel(QStringLiteral("labImpText"),
                            QStringLiteral("Hiermit kann man Inventur-Einträge aus den Veränderungen Lagerbestand von "
                                           "VARNIK erzeugen. Es wird der Vergleich zwischen den Solldaten (beim Anlegen "
                                           "der Inventur erzeugt) und den aktuellen Ist-Daten gemacht."),
                            page);
    m_inventoryName = textLabel(QStringLiteral("labImpInventur"), QString(), page);
    m_inventoryName->setStyleSheet(QStringLiteral("font-weight: 700; color: #a00000;"));
    auto *inventoryRow = new QHBoxLayout;
    inventoryRow->addWidget(new QLabel(QStringLiteral("Diese Auswertung bezieht sich nur auf diese Inventur:"), page));
    inventoryRow->addWidget(m_inventoryName, 1);

    m_step1Hint = textLabel(QStringLiteral("labImpSchritt1"),
                            QStringLiteral("1. Zuerst werden die relevanten Daten angezeigt. In diesem Schritt wird "
                                           "noch NICHT gebucht!"),
                            page);
    m_step1 = namedButton(QStringLiteral("btnImpProtSchritt1"), QStringLiteral("1. Schritt starten!"), page);
    connect(m_step1, &QPushButton::clicked, this, &TDlgImport::btnImpProtSchritt1Click);
    auto *step1Row = new QHBoxLayout;
    step1Row->addWidget(heading(QStringLiteral("1. Schritt: Anzeige der relevanten Daten"), page));
    step1Row->addWidget(m_step1);
    step1Row->addStretch(1);

    m_dataPanel = new QFrame(page);
    m_dataPanel->setObjectName(QStringLiteral("panImpDaten"));
    // The grid shows the difference model, and its minimum width is what setGridColumnWidths
    // returns for the model's columns.
    m_grid = createRowGrid(QStringLiteral("grdINVENTURWERT"), m_model, m_dataPanel);
    setTitleLines(m_grid, 3);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setMinimumWidth(setGridColumnWidths(m_grid, ImportDifferenceModel::columns()));
    auto *dataLayout = new QVBoxLayout(m_dataPanel);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addWidget(m_grid);

    // This panel and the data panel start hidden (FormCreate) and appear together after a
    // successful step 1.
    m_step2Panel = buildStep2Panel();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addLayout(inventoryRow);
    layout->addSpacing(6);
    layout->addLayout(step1Row);
    layout->addWidget(m_step1Hint);
    layout->addWidget(m_dataPanel, 1);
    layout->addWidget(m_step2Panel);
    layout->addStretch(0);
    return page;
}

QWidget *TDlgImport::buildStep2Panel()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("panImpSchritt2"));
    panel->setFrameShape(QFrame::StyledPanel);
    // Both counters show 0 until ShowImportDifferences fills them.
    m_rowCount = textLabel(QStringLiteral("labAnzahlImpBest"), QStringLiteral("0"), panel);
    m_faultCount = textLabel(QStringLiteral("labFehlerImpBest"), QStringLiteral("0"), panel);
    m_faultCount->setStyleSheet(QStringLiteral("font-weight: 700; color: #a00000;"));
    m_rowCount->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *counters = new QHBoxLayout;
    counters->addWidget(new QLabel(QStringLiteral("Datensätze insgesamt, davon fehlerhafte:"), panel));
    counters->addWidget(m_rowCount);
    counters->addWidget(m_faultCount);
    counters->addStretch(1);

    m_step2Hint = textLabel(QStringLiteral("labImpSchritt2"),
                            QStringLiteral("2. Danach kann man den Vorgang starten. Erst dann werden die Daten "
                                           "verbucht!"),
                            panel);
    // When checked, step 2 offers to delete this inventory's protocol before booking.
    m_deleteProtocol = new QCheckBox(QStringLiteral("Inventurprotokoll dieser Inventur löschen!"), panel);
    m_deleteProtocol->setObjectName(QStringLiteral("chkImpProtLoeschen"));
    auto *start = namedButton(QStringLiteral("btnImpProtStarten"), QStringLiteral("Verbuchen starten!"), panel);
    auto *abort = namedButton(QStringLiteral("btnImpProtAbbrechen"), QStringLiteral("Abbrechen!"), panel);
    connect(start, &QPushButton::clicked, this, &TDlgImport::btnImpProtStartenClick);
    connect(abort, &QPushButton::clicked, this, &TDlgImport::btnImpProtAbbrechenClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(heading(QStringLiteral("2. Schritt: Verbuchen der Daten"), panel));
    buttons->addWidget(start);
    buttons->addWidget(abort);
    buttons->addStretch(1);
    buttons->addWidget(m_deleteProtocol);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(counters);
    layout->addWidget(textLabel(QStringLiteral("labImpKontrolle"),
                                QStringLiteral("Kontrollieren Sie die oben angezeigten Daten. Gelb markierte Felder "
                                               "sind fehlerhaft! Wenn es z.B. negative Bestände gibt, sollten Sie den "
                                               "Vorgang abbrechen und die Bestände richtigstellen!"),
                                panel));
    layout->addWidget(textLabel(QStringLiteral("labImpDanach"),
                                QStringLiteral("Danach können Sie den Vorgang starten. Erst dann werden die Daten "
                                               "verbucht!"),
                                panel));
    layout->addWidget(m_step2Hint);
    layout->addLayout(buttons);
    return panel;
}

QWidget *TDlgImport::buildExcelPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsImpExcel"));
    m_excelFile = new QLineEdit(page);
    m_excelFile->setObjectName(QStringLiteral("editExcelDatei"));
    auto *browse = namedButton(QStringLiteral("btnExcelDatei"), QStringLiteral("..."), page);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TDlgImport::btnExcelDateiClick);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Excel-Tabelle:"), page));
    fileRow->addWidget(m_excelFile, 1);
    fileRow->addWidget(browse);

    auto *step1 = namedButton(QStringLiteral("btnImpExcelSchritt1"), QStringLiteral("1. Schritt starten!"), page);
    // This button runs the same handler as step 1 on the difference page.
    connect(step1, &QPushButton::clicked, this, &TDlgImport::btnImpProtSchritt1Click);
    auto *step1Row = new QHBoxLayout;
    step1Row->addWidget(step1);
    step1Row->addStretch(1);

    auto *grid = new QTableView(page);
    grid->setObjectName(QStringLiteral("grdExcel"));
    grid->setModel(m_excelTable);
    // A read-only view of the in-memory spreadsheet table.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(textLabel(QStringLiteral("labExcelText"),
                                QStringLiteral("Hiermit kann man Inventur-Einträge aus einer Excel-Tabelle übenehmen."),
                                page));
    layout->addWidget(textLabel(QStringLiteral("labExcelSchritt1"),
                                QStringLiteral("1. Zuerst wird die Excel-Tabelle geöffnet und deren Inhalt angezeigt. "
                                               "In diesem Schritt wird noch NICHT gebucht!"),
                                page));
    layout->addWidget(textLabel(QStringLiteral("labExcelSchritt2"),
                                QStringLiteral("2. Danach kann man den Vorgang starten. Erst dann werden die Daten "
                                               "verbucht!"),
                                page));
    layout->addLayout(fileRow);
    layout->addLayout(step1Row);
    layout->addWidget(grid, 1);
    return page;
}

void TDlgImport::FormCreate()
{
    // Start state: only the inventory name and step 1 are visible. The difference tab shows only
    // for the customer variant and is then current; otherwise the spreadsheet page opens alone.
    m_dataPanel->hide();
    m_step2Panel->hide();
    m_inventoryName->setText(m_ctx.period().name);
    m_pages->setTabVisible(m_pages->indexOf(m_differencePage), m_ctx.customerVariant);
    m_pages->setCurrentWidget(m_ctx.customerVariant ? m_differencePage : m_excelPage);
}

void TDlgImport::ShowImportDifferences()
{
    // The cursor is restored when the method leaves, also when the query layer cancels with
    // SilentAbort.
    WaitCursor wait;
    // Repaints are held off while the model takes all rows at once.
    m_grid->setUpdatesEnabled(false);
    const auto rows = ReadImportDifferences(*m_query, m_ctx.period().name);
    m_model->setRows(rows);
    m_grid->setUpdatesEnabled(true);
    m_rowCount->setText(QString::number(rows.size()));
    // The fault count comes from the same rows, so both counters describe one load.
    m_faultCount->setText(QString::number(ImportFaultCount(rows)));
    // Row 0 is selected only when there is one.
    if (!rows.isEmpty())
        m_grid->selectRow(0);
}

void TDlgImport::btnImpProtSchritt1Click()
{
    // If the query layer cancels, the panels stay as they were and step 1 can be run again.
    if (!guarded([this] { ShowImportDifferences(); }))
        return;
    m_dataPanel->show();
    m_step2Panel->show();
    // Once data is shown, this page's step-1 button is hidden and its hint set bold, so step 1
    // runs here only once.
    m_step1->hide();
    setHintBold(m_step1Hint, true);
    // Coming from the spreadsheet page, the view moves to where the data appear, but only when
    // that tab is visible.
    if (m_pages->isTabVisible(m_pages->indexOf(m_differencePage)))
        m_pages->setCurrentWidget(m_differencePage);
}

void TDlgImport::btnImpProtStartenClick()
{
    Prompter &prompter = m_ctx.prompter();
    // Declining here books nothing and leaves the dialog open.
    if (!prompter.confirm(QStringLiteral("Wollen Sie nun wirklich die Inventureinträge erstellen lassen?")))
        return;
    const QString name = m_ctx.period().name;
    int booked = 0;
    const bool completed = guarded([&] {
        // The protocol is deleted only when the box is checked and the second question is
        // confirmed; declining that question still books the differences.
        if (m_deleteProtocol->isChecked()
            && prompter.confirm(QStringLiteral("Wollen Sie jetzt wirklich das Inventurprotokoll für \"") + name
                                + QStringLiteral("\" löschen?")))
            DeleteInventoryProtocol(*m_query, name);
        // The hints mark step 2 as running before the booking starts.
        setHintBold(m_step1Hint, false);
        setHintBold(m_step2Hint, true);
        WaitCursor wait;
        // Date and time come from one instant, so they never fall on both sides of midnight.
        const QDateTime now = QDateTime::currentDateTime();
        // Books the model's rows under the inventory name and the user's short name; the returned
        // count is reported below.
        booked = BookImportDifferences(*m_query, m_model->rows(),
                                       {name, m_ctx.user.shortName, now.date(), bookingTime(now.time())});
    });
    // A cancelled booking shows no message and keeps the dialog open.
    if (!completed)
        return;
    prompter.information(QStringLiteral("Es wurden ") + QString::number(booked) + QStringLiteral(" Daten eingetragen."));
    accept();
}

void TDlgImport::btnImpProtAbbrechenClick()
{
    reject();
}

void TDlgImport::btnExcelDateiClick()
{
    // The folder of the current path is offered only when the field is not empty; an empty field
    // lets the file dialog choose its own start.
    const QString folder = QFileInfo(m_excelFile->text()).absolutePath();
    const QString fileName = m_ctx.prompter().openFileName(
        QStringLiteral("Excel-Tabelle"), m_excelFile->text().isEmpty() ? QString() : folder,
        QStringLiteral("Excel-Dateien (*.xls);;Alle Dateien (*.*)"));
    // Cancelling returns an empty name and leaves the field as it was.
    if (!fileName.isEmpty())
        m_excelFile->setText(fileName);
}

void TDlgImport::setHintBold(QLabel *hint, bool bold)
{
    // Only the weight changes; the rest of the label's font is kept.
    QFont font = hint->font();
    font.setBold(bold);
    hint->setFont(font);
}

void TDlgImport::keyPressEvent(QKeyEvent *event)
{
    // Esc ends with Abort (3) instead of Rejected, and Enter or Return accepts at once without
    // running step 2; other keys get the default handling.
    switch (event->key()) {
    case Qt::Key_Escape:
        done(Abort);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace vk
