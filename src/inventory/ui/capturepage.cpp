/*
 * Builds and runs the inventory capture page: a number field for scanned inventory or article
 * numbers, article fields, five quantity boxes, an optional batch field with a floating batch
 * list, a remark group with OK, and side panels for duplicates, production orders and a history.
 * Enter or Tab in the number field runs lookUpCaptureNumber and showLookup. These lead either to
 * showLookedUpArticle or numberNotFound, which fill the fields and choose where focus goes next.
 * An application-wide focus hook then reacts to fields being left or entered: it splits totals,
 * proposes the sale quantity, opens the batch list and checks quantities on reaching the remark
 * group. save() turns the fields into one booking row, writes it, prepends a history line and
 * clears the page back to the number field.
 */
#include "capturepage.h"

#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/keyboard.h"
#include "batchlistpanel.h"
#include "capturequantitybox.h"
#include "capturewidgets.h"
#include "duplicatehintpanel.h"
#include "productionorderspanel.h"
#include "blindquantityguard.h"
#include "recounthint.h"
#include "inventory/core/blindcount.h"
#include "common/prompter.h"
#include "db/query.h"
#include "inventory/core/captureassist.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/codes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vk {

namespace {

// This display text is also the value inventoryMark compares against, so changing it changes both
// the combo entry and the mapping to the write-off mark.
const QString kMarkCheckWriteOff = QStringLiteral("Ausbuchen prüfen");

// The page's own look: a clear focus frame for people who count all day,
// read-only fields in grey and the hint texts in the link colour.
const char *const kPageStyle = R"(
    QLineEdit, QComboBox, QDoubleSpinBox, QDateEdit { min-height: 24px; padding: 1px 4px;
        border: 1px solid #aab4c0; border-radius: 2px; background: #ffffff; }
    QLineEdit[readOnly="true"], QDoubleSpinBox[readOnly="true"], QDateEdit[readOnly="true"] { background: #eef1f4; color: #2c3e50; }
    QLineEdit:focus, QComboBox:focus, QDoubleSpinBox:focus { border: 2px solid #2f6fce; background: #fffbe0; }
    QLineEdit#editErfInvNr { font-size: 20pt; font-weight: 600; min-height: 40px; padding: 2px 8px; }
    QLineEdit#editErfArt { font-size: 13pt; font-weight: 700; color: #1d3f6e; qproperty-alignment: AlignCenter; }
    QDoubleSpinBox { font-size: 12pt; min-width: 110px; }
    QGroupBox { font-weight: 600; color: #1d3f6e; border: 1px solid #c8d0da; border-radius: 4px; margin-top: 10px; padding-top: 4px; }
    QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
    QGroupBox QLabel { font-weight: normal; color: #222222; }
    QLabel[role="hint"] { color: #1f5fbf; font-weight: 600; }
    QLabel#labErfGespeichert { color: #1e7b34; font-weight: 700; font-size: 11pt; }
    QPushButton#btnErfOk { font-size: 12pt; font-weight: 700; min-width: 90px; min-height: 30px; }
    QPushButton#btnErfOk:focus { border: 2px solid #2f6fce; background: #fffbe0; }
    QFrame#panErfHinweisStorno { background: #fff4e0; border: 1px solid #e0a040; border-radius: 4px; }
    QFrame#panChargen { background: #ffffff; border: 2px solid #2f6fce; border-radius: 4px; }
    QFrame#panErfFertigung { background: #f4f8ff; border: 1px solid #9fb7dc; border-radius: 4px; }
    QLabel#htmllabErfHinweisStorno { color: #1f5fbf; }
)";

// Creates a hidden, word-wrapped label with role "hint", which the page style sheet paints in the
// link colour; updateHints later shows it while focus is in the matching field.
QLabel *hintLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("role", QStringLiteral("hint"));
    label->setWordWrap(true);
    // The layout keeps its room, so the fields do not jump when it shows.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

} // namespace

// Order matters here: buildPanels runs first because the right-hand column and setUpTabOrder use
// the duplicate, production and batch panels, and all widgets must exist before tab order, key
// filters and run modes are applied.
CapturePage::CapturePage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsInvErf"), QStringLiteral("Erfassung"), QStringLiteral("btnZurueckInvErf"),
                 parent)
{
    setStyleSheet(QString::fromUtf8(kPageStyle));
    buildTitleBarButtons();
    buildPanels();

    body()->setSpacing(8);
    body()->addWidget(buildHead());

    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(buildArticleGroup());
    left->addWidget(buildQuantityGroup());
    left->addWidget(buildBatchGroup());
    left->addWidget(buildRemarkGroup());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addSpacing(12);
    right->addWidget(m_articleHint);
    right->addWidget(m_duplicateHint);
    right->addWidget(buildHistory(), 1);
    right->addWidget(m_productionPanel);
    // The left column with the input groups gets three parts of the width and the right column
    // with hints, history and production orders two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    body()->addLayout(columns, 1);
    // The same tight margins for all four left-hand groups; each build function gave its group a
    // layout, so layout() is set here.
    for (QGroupBox *group : {m_articleGroup, m_quantityGroup, m_batchGroup, m_remarkGroup})
        group->layout()->setContentsMargins(8, 6, 8, 6);

    setUpTabOrder();
    watchKeys();
    // The page starts with the article fields locked; only numberNotFound opens them, after the
    // user confirms an unknown number.
    setArticleFieldsOpen(false);
    applyRunModes();
    // The connection is kept so the destructor can cut it; the signal fires for focus changes
    // anywhere in the application, and focusChanged() ignores widgets outside this page.
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    // A branch change at run time relabels the title bar and redoes the run-mode visibility.
    connect(&ctx, &AppContext::selectedBranchChanged, this, &CapturePage::applyRunModes);
}

CapturePage::~CapturePage()
{
    // The children go after this; their focus changes must not reach the page.
    disconnect(m_focusConnection);
}

// ---------------------------------------------------------------------------
// Building

void CapturePage::buildTitleBarButtons()
{
    m_branch = new QLabel(this);
    m_branch->setObjectName(QStringLiteral("labErfFiliale"));
    m_branch->setProperty("role", QStringLiteral("explanation"));
    // Inserting at count() - 1 places each item before the last entry of the title bar, so label,
    // spacing and buttons stay in the order they are added here.
    titleBar()->insertWidget(titleBar()->count() - 1, m_branch);
    titleBar()->insertSpacing(titleBar()->count() - 1, 16);

    m_mobile = pushButton(QStringLiteral("btnErfMobil"), QStringLiteral("Mobiler Scanner..."), this);
    m_mobile->setToolTip(QStringLiteral("Daten aus einem mobilen Speicherscanner übernehmen"));
    m_import = pushButton(QStringLiteral("btnErfImport"), QStringLiteral("Importieren..."), this);
    m_import->setToolTip(QStringLiteral("Daten importieren"));
    for (QPushButton *button : {m_mobile, m_import}) {
        // Tab focus only: clicking these buttons does not pull the keyboard focus away from the
        // field being captured.
        button->setFocusPolicy(Qt::TabFocus);
        titleBar()->insertWidget(titleBar()->count() - 1, button);
    }
    titleBar()->insertSpacing(titleBar()->count() - 1, 16);
    // The page re-emits the clicks as its own signals.
    connect(m_mobile, &QPushButton::clicked, this, &CapturePage::mobileScannerRequested);
    connect(m_import, &QPushButton::clicked, this, &CapturePage::importRequested);
}

QWidget *CapturePage::buildHead()
{
    auto *head = new QWidget(this);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    m_location = new QComboBox(head);
    m_location->setObjectName(QStringLiteral("cboErfLagerort"));
    // Editable without inserting: a typed location is used as text through currentText() without
    // being added to the list, and it is capped at 20 characters.
    m_location->setEditable(true);
    m_location->setInsertPolicy(QComboBox::NoInsert);
    m_location->lineEdit()->setMaxLength(20);
    m_location->setToolTip(QStringLiteral("Lagerort wählen. Leer: Alle!"));
    m_location->setMinimumWidth(220);
    m_locationHint = hintLabel(QStringLiteral("labErfHinweisLagerort"),
                               QStringLiteral("<<< Wählen Sie optional den Lagerort für die Erfassung!"), head);

    m_date = new QDateEdit(head);
    m_date->setObjectName(QStringLiteral("deditErfDatum"));
    // Display-only date with no focus and no buttons; refreshCaptureDate overwrites it at every
    // lookup and save, so the current date set here only covers the first showing.
    m_date->setReadOnly(true);
    m_date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_date->setFocusPolicy(Qt::NoFocus);
    m_date->setDisplayFormat(context().regional().shortDateFormat());
    m_date->setDate(QDate::currentDate());

    m_number = new QLineEdit(head);
    m_number->setObjectName(QStringLiteral("editErfInvNr"));
    m_number->setToolTip(QStringLiteral("Eingabe/Einscanner der Inventarnummer, anschl. ENTER drücken"));
    m_number->setMinimumWidth(340);
    // No length limit of its own: a longer scanned number must not be cut to
    // the column's 20 characters and looked up shortened; the lookup refuses it.
    m_number->setMaxLength(kNumberInputLength);
    m_searchArticle = pushButton(QStringLiteral("btnSucheArtikel"), QStringLiteral("Artikel suchen"), head);
    m_searchArticle->setToolTip(QStringLiteral("Artikel suchen"));
    m_searchArticle->setMinimumHeight(34);
    connect(m_searchArticle, &QPushButton::clicked, this, &CapturePage::articleSearchRequested);
    m_saved = new QLabel(QStringLiteral("Die Daten wurden gespeichert!"), head);
    m_saved->setObjectName(QStringLiteral("labErfGespeichert"));
    // Hidden but keeping its room, like the hint labels, so showing the saved message after OK
    // does not shift the grid.
    QSizePolicy savedPolicy = m_saved->sizePolicy();
    savedPolicy.setRetainSizeWhenHidden(true);
    m_saved->setSizePolicy(savedPolicy);
    m_saved->hide();
    m_numberHint = hintLabel(QStringLiteral("labErfHinweisInvNr"),
                             QStringLiteral("Inventarnummer eingeben/einscannen, anschl. ENTER drücken. "
                                            "Alternativ: Artikelnummer eingeben oder Schaltfläche [Artikel suchen]"),
                             head);

    grid->addWidget(fieldLabel(QStringLiteral("Lagerort:"), m_location, head), 0, 0);
    grid->addWidget(m_location, 0, 1);
    grid->addWidget(m_locationHint, 0, 2, 1, 2);
    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch(1);
    dateRow->addWidget(new QLabel(QStringLiteral("Erfassungsdatum:"), head));
    dateRow->addWidget(m_date);
    grid->addLayout(dateRow, 0, 4);

    auto *numberLabel = fieldLabel(QStringLiteral("Inventar-/Art.Nr. :"), m_number, head);
    QFont numberFont = numberLabel->font();
    numberFont.setBold(true);
    // The label is bold and 1.2 times the inherited point size, e.g. 9 pt becomes 10.8 pt.
    numberFont.setPointSizeF(numberFont.pointSizeF() * 1.2);
    numberLabel->setFont(numberFont);
    grid->addWidget(numberLabel, 1, 0);
    grid->addWidget(m_number, 1, 1, 1, 2);
    grid->addWidget(m_searchArticle, 1, 3);
    grid->addWidget(m_numberHint, 1, 4);
    grid->addWidget(m_saved, 2, 1, 1, 2);
    m_recountHint = new RecountHint(head);
    grid->addWidget(m_recountHint, 2, 3, 1, 2, Qt::AlignLeft);
    // Columns 2 and 4 take the spare width, so the number field and the hints grow with the page
    // while the labels keep their size.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    return head;
}

// A line edit in the article group, capped at the length the caller passes.
QLineEdit *CapturePage::articleEdit(const QString &name, int maxLength)
{
    auto *edit = new QLineEdit(m_articleGroup);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QGroupBox *CapturePage::buildArticleGroup()
{
    m_articleGroup = new QGroupBox(QStringLiteral("Artikeldaten"), this);
    m_articleGroup->setObjectName(QStringLiteral("grpErfArtikel"));
    auto *grid = new QGridLayout(m_articleGroup);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Widths of the INVENTUR columns the fields are written into.
    m_articleNumber = articleEdit(QStringLiteral("editErfArtNr"), 20);
    m_articleNumber->setMinimumWidth(130);
    m_runningNumber = articleEdit(QStringLiteral("editErfLfdNr"), 10);
    m_runningNumber->setFixedWidth(56);
    m_runningNumber->setToolTip(QStringLiteral("Lfd.Nr."));
    m_type = articleEdit(QStringLiteral("editErfTyp"), 40);
    m_description = articleEdit(QStringLiteral("editErfBezeichnung"), 255);
    m_manufacturer = articleEdit(QStringLiteral("editErfHersteller"), 30);
    m_serial = articleEdit(QStringLiteral("editErfSerNr"), 20);
    // One-letter article kind, read-only and out of the focus chain; showLookedUpArticle fills it,
    // and totalLeft, takeAdditionalQuantity and the history line read it back.
    m_letter = articleEdit(QStringLiteral("editErfArt"), 1);
    m_letter->setReadOnly(true);
    m_letter->setFocusPolicy(Qt::NoFocus);
    m_letter->setFixedWidth(36);
    m_letter->setToolTip(QStringLiteral("M: Miete, V: Verkauf"));

    // A small button beside the article number that opens the same search as the large one, kept
    // out of the focus chain.
    m_searchArticleSmall = new QToolButton(m_articleGroup);
    m_searchArticleSmall->setObjectName(QStringLiteral("btnErfArtSuch"));
    m_searchArticleSmall->setText(QStringLiteral("…"));
    m_searchArticleSmall->setToolTip(QStringLiteral("Artikel suchen"));
    m_searchArticleSmall->setFocusPolicy(Qt::NoFocus);
    connect(m_searchArticleSmall, &QToolButton::clicked, this, &CapturePage::articleSearchRequested);

    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(4);
    numberRow->addWidget(m_articleNumber, 1);
    numberRow->addWidget(m_runningNumber);
    numberRow->addWidget(m_searchArticleSmall);

    grid->addWidget(fieldLabel(QStringLiteral("Art.Nr./Lfd.Nr.:"), m_articleNumber, m_articleGroup), 0, 0);
    grid->addLayout(numberRow, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Seriennummer:"), m_serial, m_articleGroup), 0, 2);
    grid->addWidget(m_serial, 0, 3);
    grid->addWidget(m_letter, 0, 4);
    grid->addWidget(fieldLabel(QStringLiteral("Typ:"), m_type, m_articleGroup), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Hersteller:"), m_manufacturer, m_articleGroup), 1, 2);
    grid->addWidget(m_manufacturer, 1, 3, 1, 2);
    grid->addWidget(fieldLabel(QStringLiteral("Bezeichnung:"), m_description, m_articleGroup), 2, 0);
    grid->addWidget(m_description, 2, 1, 1, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);

    // Stands beside the group, its arrows pointing at the fields.
    m_articleHint = new QLabel(QStringLiteral("<<< Geben Sie die Ihnen bekannten Daten zum Artikel ein. Diese "
                                              "Informationen dienen zum Abgleich mit den Artikelstammdaten."),
                               this);
    m_articleHint->setObjectName(QStringLiteral("labErfHinweisArtikel"));
    m_articleHint->setProperty("role", QStringLiteral("hint"));
    m_articleHint->setWordWrap(true);
    m_articleHint->hide();
    return m_articleGroup;
}

CaptureQuantityBox *CapturePage::quantityBox(const QString &name)
{
    return new CaptureQuantityBox(name, context().regional(), this);
}

QGroupBox *CapturePage::buildQuantityGroup()
{
    m_quantityGroup = new QGroupBox(QStringLiteral("Menge"), this);
    m_quantityGroup->setObjectName(QStringLiteral("grpErfMenge"));
    m_total = quantityBox(QStringLiteral("editErfMenge"));
    m_rental = quantityBox(QStringLiteral("editErfMengeMiete"));
    m_available = quantityBox(QStringLiteral("editErfMengeMieteDisponierbar"));
    m_notAvailable = quantityBox(QStringLiteral("editErfMengeMieteNichtDisponierbar"));
    m_sale = quantityBox(QStringLiteral("editErfMengeVerkauf"));
    // The guard gets all five boxes; showLookedUpArticle arms it when the quantities must be
    // typed, clearCaptureFields disarms it, and save asks it whether a quantity is still missing.
    m_blindGuard = new BlindQuantityGuard({m_total, m_rental, m_available, m_notAvailable, m_sale}, this);
    QFont totalFont = m_total->font();
    totalFont.setBold(true);
    m_total->setFont(totalFont);

    auto *grid = new QGridLayout(m_quantityGroup);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(fieldLabel(QStringLiteral("Gesamtmenge:"), m_total, m_quantityGroup), 0, 0);
    grid->addWidget(m_total, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Davon Miete:"), m_rental, m_quantityGroup), 1, 0);
    grid->addWidget(m_rental, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Davon..."), m_quantityGroup), 1, 2);
    grid->addWidget(fieldLabel(QStringLiteral("disponierbar:"), m_available, m_quantityGroup), 1, 3);
    grid->addWidget(m_available, 1, 4);
    grid->addWidget(fieldLabel(QStringLiteral("nicht disponierbar:"), m_notAvailable, m_quantityGroup), 2, 3);
    grid->addWidget(m_notAvailable, 2, 4);
    grid->addWidget(fieldLabel(QStringLiteral("Davon Verkauf:"), m_sale, m_quantityGroup), 3, 0);
    grid->addWidget(m_sale, 3, 1);
    grid->setColumnStretch(5, 1);
    return m_quantityGroup;
}

QGroupBox *CapturePage::buildBatchGroup()
{
    m_batchGroup = new QGroupBox(QStringLiteral("Charge"), this);
    m_batchGroup->setObjectName(QStringLiteral("grpChargenNr"));
    m_batch = new QComboBox(m_batchGroup);
    m_batch->setObjectName(QStringLiteral("editErfChargenNr"));
    m_batch->setEditable(true);
    m_batch->setInsertPolicy(QComboBox::NoInsert);
    m_batch->lineEdit()->setMaxLength(30);
    m_batch->setMinimumWidth(220);
    m_batchChoose = pushButton(QStringLiteral("btnChargenAuswahl"), QStringLiteral("Aus&wahl..."), m_batchGroup);
    // Not in the Enter walk: passing it would open the batch list again.
    m_batchChoose->setFocusPolicy(Qt::ClickFocus);
    // The list is reloaded for the current article number before the panel opens, so the stock
    // figures are fresh.
    connect(m_batchChoose, &QPushButton::clicked, this, [this] {
        loadBatches();
        showBatchPanel();
    });
    auto *row = new QHBoxLayout(m_batchGroup);
    row->addWidget(fieldLabel(QStringLiteral("Chargen-Nummer:"), m_batch, m_batchGroup));
    row->addWidget(m_batch);
    row->addWidget(m_batchChoose);
    row->addStretch(1);
    // Hidden until a lookup reports a batch obligation.
    m_batchGroup->hide();
    return m_batchGroup;
}

QGroupBox *CapturePage::buildRemarkGroup()
{
    m_remarkGroup = new QGroupBox(QStringLiteral("Speichern"), this);
    m_remarkGroup->setObjectName(QStringLiteral("grpErfBemOK"));
    m_remark = new QLineEdit(m_remarkGroup);
    m_remark->setObjectName(QStringLiteral("editErfBem"));
    // INVENTUR.BEMERKUNG holds 30 characters; a longer text would fail the booking.
    m_remark->setMaxLength(30);
    m_ok = pushButton(QStringLiteral("btnErfOk"), QStringLiteral("OK"), m_remarkGroup);
    m_ok->setToolTip(QStringLiteral("Inventur-Erfassung speichern"));
    connect(m_ok, &QPushButton::clicked, this, &CapturePage::save);
    m_mark = new QComboBox(m_remarkGroup);
    m_mark->setObjectName(QStringLiteral("cboErfInventurKennzeichen"));
    // The empty first entry means no mark; inventoryMark maps only the write-off check text to a
    // mark.
    m_mark->addItems({QString(), kMarkCheckWriteOff});
    m_mark->setToolTip(QStringLiteral("Optional: Zusätzliches Kennzeichen für den Datensatz"));
    m_mark->setMinimumWidth(150);
    // Visible only in the customer variant (applyRunModes); the search hand-overs tick it, and
    // save emits the article search again after a successful booking while it is ticked.
    m_searchAfterOk = new QCheckBox(QStringLiteral("Nach OK nächsten Artikel suchen"), m_remarkGroup);
    m_searchAfterOk->setObjectName(QStringLiteral("btnInvErfArtSuchenNachOK"));
    m_okHint = hintLabel(QStringLiteral("labErfHinweisOK"),
                         QStringLiteral("<<< Speichern Sie die erfassten Daten mit OK oder der [ENTER]-Taste!"),
                         m_remarkGroup);

    auto *grid = new QGridLayout(m_remarkGroup);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(fieldLabel(QStringLiteral("Bemerkung"), m_remark, m_remarkGroup), 0, 0);
    grid->addWidget(m_remark, 0, 1, 1, 3);
    grid->addWidget(m_ok, 1, 1);
    grid->addWidget(m_okHint, 1, 2, 1, 2);
    grid->addWidget(fieldLabel(QStringLiteral("Kennzeichen:"), m_mark, m_remarkGroup), 2, 0);
    grid->addWidget(m_mark, 2, 1);
    grid->addWidget(m_searchAfterOk, 2, 2, 1, 2);
    grid->setColumnStretch(3, 1);
    return m_remarkGroup;
}

void CapturePage::buildPanels()
{
    m_duplicateHint = new DuplicateHintPanel(context().regional(), this);
    // The duplicate panel either adds a further quantity to the earlier count or cancels the
    // earlier bookings.
    connect(m_duplicateHint, &DuplicateHintPanel::takeRequested, this, &CapturePage::takeAdditionalQuantity);
    connect(m_duplicateHint, &DuplicateHintPanel::cancelEarlierRequested, this, &CapturePage::cancelEarlierBooking);

    m_productionPanel = new ProductionOrdersPanel(context(), this);
    connect(m_productionPanel, &ProductionOrdersPanel::saleQuantityAdded, this, &CapturePage::addToSale);

    // Floats over the page beside the batch field, like a drop-down list.
    m_batchPanel = new BatchListPanel(context().regional(), this);
    connect(m_batchPanel, &BatchListPanel::takeRequested, this, &CapturePage::takeBatchRow);
    // closeRequested goes through hideBatchPanel, so focus returns to the batch field when the
    // grid had it.
    connect(m_batchPanel, &BatchListPanel::closeRequested, this, &CapturePage::hideBatchPanel);
}

QWidget *CapturePage::buildHistory()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read-only history, out of the Enter walk and without wrapping; addHistoryLine keeps the
    // newest booking on top.
    m_history = new QPlainTextEdit(box);
    m_history->setObjectName(QStringLiteral("MemoVerlauf"));
    m_history->setReadOnly(true);
    m_history->setFocusPolicy(Qt::ClickFocus);
    m_history->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(new QLabel(QStringLiteral("Verlauf:"), box));
    layout->addWidget(m_history, 1);
    return box;
}

// setTabOrder links each widget to the next in this list, and moveFocus walks that chain, so Enter
// visits the fields in this order and skips hidden, disabled and click-only widgets.
void CapturePage::setUpTabOrder()
{
    const QList<QWidget *> order = {
        m_location,     m_number,        m_articleNumber,  m_runningNumber, m_type,
        m_description,  m_manufacturer,  m_serial,         m_total,         m_rental,
        m_available,    m_notAvailable,  m_sale,           m_batch,         m_batchChoose,
        m_remark,       m_ok,            m_mark,           m_searchAfterOk,
        m_duplicateHint->additionalField(), m_duplicateHint->takeButton(), m_duplicateHint->closeButton(),
        m_batchPanel->grid(), m_batchPanel->okButton(), m_productionPanel->grid(),
        m_productionPanel->addReservedButton(), m_productionPanel->archiveButton(),
        m_searchArticle,  m_mobile,        m_import,
        backButton(),
    };
    // Links the pairs (0,1), (1,2) and so on: a list of n widgets makes n - 1 links.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Key presses and double clicks of these widgets go through eventFilter; widgets left out, such as
// the production grid, the search-after-OK box, the mobile and import buttons and the back button,
// keep their own key handling.
void CapturePage::watchKeys()
{
    const QList<QWidget *> watched = {
        m_location,   m_number,       m_articleNumber, m_runningNumber, m_type,          m_description,
        m_manufacturer, m_serial,     m_total,         m_rental,        m_available,     m_notAvailable,
        m_sale,       m_batch,        m_batchChoose,   m_remark,        m_ok,            m_mark,
        m_duplicateHint->additionalField(), m_duplicateHint->takeButton(), m_duplicateHint->closeButton(),
        m_batchPanel->grid(), m_batchPanel->okButton(), m_productionPanel->addReservedButton(),
        m_productionPanel->archiveButton(), m_searchArticle,
    };
    for (QWidget *w : watched)
        w->installEventFilter(this);
}

// Snapshot of the context settings and m_blindCount for one lookup; prepareToOpen reads
// m_blindCount anew at each opening.
CaptureOptions CapturePage::captureOptions() const
{
    const AppContext &ctx = context();
    CaptureOptions options;
    options.multiStore = ctx.multiStore;
    options.branch = ctx.selectedBranch();
    options.customerVariant = ctx.customerVariant;
    options.blindCount = m_blindCount;
    options.inventoryName = ctx.period().name;
    return options;
}

// Runs on construction, on a branch change, on opening and when the startup lists arrive. Outside
// the customer variant the import button is hidden, and this method never shows it again. The
// branch label and the search-after-OK box follow the current settings each time.
void CapturePage::applyRunModes()
{
    const AppContext &ctx = context();
    m_searchAfterOk->setVisible(ctx.customerVariant);
    if (!ctx.customerVariant)
        m_import->hide();
    m_branch->setVisible(ctx.multiStore);
    // With no branch selected the label reads "Filiale: -".
    m_branch->setText(QStringLiteral("Filiale: ")
                      + (ctx.selectedBranch().isEmpty() ? QStringLiteral("-") : ctx.selectedBranch()));
}

// ---------------------------------------------------------------------------
// Page interface

bool CapturePage::prepareToOpen()
{
    // Without a defined inventory period the page refuses to open and nothing is reset.
    if (!context().period().isDefined())
        return false;
    applyRunModes();
    {
        // Read at every opening: the setting may change while the program runs.
        Query query(context().db(), QStringLiteral("qryParam"));
        m_blindCount = blindCountingFor(query, context().user.accessLevel);
    }
    refreshCaptureDate();
    clearCaptureFields();
    // Forgets the last focus so the first focus change of this session is not compared with a
    // widget from the previous one; showEvent then puts the cursor in the number field once.
    m_lastFocus = nullptr;
    m_focusNumberOnShow = true;
    return true;
}

// The flag makes the number field take focus only on the first show after prepareToOpen, not on
// every later show.
void CapturePage::showEvent(QShowEvent *event)
{
    PageWidget::showEvent(event);
    if (m_focusNumberOnShow) {
        m_focusNumberOnShow = false;
        m_number->setFocus(Qt::OtherFocusReason);
    }
}

// The batch panel floats at page coordinates, so it is placed again when the page size changes.
void CapturePage::resizeEvent(QResizeEvent *event)
{
    PageWidget::resizeEvent(event);
    if (!m_batchPanel->isHidden())
        placeBatchPanel();
}

// Escape inside the batch grid closes the list; in the number or location field it returns false
// and does nothing; anywhere else it sends focus back to the number field.
bool CapturePage::handleEscape()
{
    QWidget *focus = QApplication::focusWidget();
    if (isIn(focus, m_batchPanel->grid())) {
        hideBatchPanel();
        return true;
    }
    if (isIn(focus, m_number) || isIn(focus, m_location))
        return false;
    TryFocus(m_number, true);
    return true;
}

// Refills the location list without losing the typed text: index -1 stops the refill from
// selecting the first name, and setEditText then restores what was there. A name found in two
// branches appears once.
void CapturePage::startupListsReady()
{
    const QString text = m_location->currentText();
    m_location->clear();
    QStringList names;
    for (const StorageLocation &location : context().storageLocations) {
        // The same location name in several branches is offered once.
        if (!names.contains(location.name))
            names.append(location.name);
    }
    m_location->addItems(names);
    m_location->setCurrentIndex(-1);
    m_location->setEditText(text);
    applyRunModes();
}

// Restrictions are matched by the import button's object name; a disabled entry adds the reason to
// its tooltip, and a hidden entry hides it.
void CapturePage::applyAccessRestrictions(const MenuRestrictions &restrictions)
{
    const QString name = m_import->objectName();
    if (restrictions.disabled.contains(name)) {
        m_import->setEnabled(false);
        m_import->setToolTip(m_import->toolTip()
                             + QStringLiteral("\n\nGesperrt: Ihre Zugriffsberechtigung erlaubt diese Funktion nicht."));
    }
    if (restrictions.hidden.contains(name))
        m_import->hide();
}

QString CapturePage::storageLocation() const
{
    return m_location->currentText();
}

QString CapturePage::manufacturer() const
{
    return m_manufacturer->text();
}

QString CapturePage::remark() const
{
    return m_remark->text();
}

// Any other text, including the empty first entry, maps to no mark.
int CapturePage::inventoryMark() const
{
    return m_mark->currentText() == kMarkCheckWriteOff ? InventoryMark::CheckWriteOff : InventoryMark::None;
}

void CapturePage::focusNumberField()
{
    TryFocus(m_number, true);
}

// The number chosen in a search goes through the same lookup as a scanned one, length check
// included.
void CapturePage::takeNumberFromSearch(const QString &inventoryNumber)
{
    m_number->setText(inventoryNumber);
    TryFocus(m_number, false);
    lookUpCaptureNumber(inventoryNumber);
    // Ticks search-after-OK while it is visible, so the next save opens the search again.
    if (!m_searchAfterOk->isHidden())
        m_searchAfterOk->setChecked(true);
}

// An article chosen in the search is shown in the number field and looked up by article and
// running number, without the 20-character check of lookUpCaptureNumber.
void CapturePage::takeArticleFromSearch(const QString &articleNumber, std::optional<int> runningNumber)
{
    m_number->setText(articleNumber);
    TryFocus(m_number, false);
    Query query(context().db(), QStringLiteral("qryInvErf"));
    showLookup(vk::lookUpCaptureArticle(query, articleNumber, runningNumber, captureOptions()), articleNumber);
    if (!m_searchAfterOk->isHidden())
        m_searchAfterOk->setChecked(true);
}

// ---------------------------------------------------------------------------
// Keys and focus

bool CapturePage::isIn(const QWidget *w, const QWidget *container) const
{
    // True for the container itself or any widget inside it; a null on either side gives false.
    return w && container && (w == container || container->isAncestorOf(w));
}

// Key presses go to handleKey; a double click on the number or article number field opens the
// article search instead of selecting text. Events not consumed here go to the base filter.
bool CapturePage::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (widget && handleKey(widget, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == m_number || watched == m_articleNumber) {
            Q_EMIT articleSearchRequested();
            return true;
        }
        break;
    default:
        break;
    }
    return PageWidget::eventFilter(watched, event);
}

bool CapturePage::handleKey(QWidget *target, QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is dropped, so Enter on the number pad counts as plain Enter.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (target == m_number) {
        // Scanners end a number with Enter; Tab confirms it the same way.
        if ((enter || event->key() == Qt::Key_Tab) && modifiers == Qt::NoModifier) {
            lookUpCaptureNumber(m_number->text());
            return true;
        }
        return false;
    }
    // In the batch grid, Enter takes the current row and closes the list, and Escape closes it;
    // other keys stay with the grid for navigation.
    if (target == m_batchPanel->grid()) {
        if (enter) {
            takeBatchRow(true);
            return true;
        }
        if (event->key() == Qt::Key_Escape) {
            hideBatchPanel();
            return true;
        }
        return false;
    }
    // Elsewhere only Enter and Shift+Enter are handled; Ctrl+Enter, for example, returns false.
    if (!enter || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier))
        return false;
    // On a button, plain Enter clicks it when it is enabled; Shift+Enter on a button is consumed
    // without a click or a focus move.
    if (auto *button = qobject_cast<QPushButton *>(target)) {
        if (modifiers == Qt::NoModifier && button->isEnabled())
            button->click();
        return true;
    }
    // On any other watched widget, Enter moves forward and Shift+Enter moves backward.
    moveFocus(modifiers == Qt::NoModifier);
    return true;
}

// Walks the focus chain from the current widget, or from the number field when nothing has focus.
// It stops at the first widget of this page that takes tab focus, is visible and enabled, and has
// no focus proxy. The walk ends when it returns to the start, reaches null, or after 500 steps, so
// it always finishes.
void CapturePage::moveFocus(bool forward)
{
    QWidget *from = QApplication::focusWidget();
    QWidget *w = from ? from : m_number;
    for (int guard = 0; guard < 500; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void CapturePage::focusChanged(QWidget *now)
{
    // Focus that went to a message box or another page is no move within the page.
    if (!now || !isAncestorOf(now))
        return;
    // m_lastFocus holds the previous focus within this page; left and entered compare old and new
    // against a container, so moves inside one container, e.g. between widgets of the remark
    // group, trigger nothing.
    QWidget *old = m_lastFocus;
    m_lastFocus = now;
    if (old == now)
        return;
    auto left = [&](const QWidget *container) { return isIn(old, container) && !isIn(now, container); };
    auto entered = [&](const QWidget *container) { return isIn(now, container) && !isIn(old, container); };

    updateHints(now);
    // Leaving the number field hides the saved message from the last OK.
    if (left(m_number))
        m_saved->hide();
    // Leaving the total splits it into the parts; leaving "disponierbar" splits the rental
    // quantity.
    if (left(m_total))
        totalLeft();
    if (left(m_available))
        availableLeft();
    // A handler above may have moved the focus on; that move did the rest.
    if (QApplication::focusWidget() != now)
        return;
    // Coming back to the number field locks the article fields again.
    if (entered(m_number))
        setArticleFieldsOpen(false);
    if (entered(m_sale))
        saleEntered();
    if (entered(m_batch))
        batchEntered();
    // Entering any widget of the remark group runs the quantity check once for each entry.
    if (entered(m_remarkGroup))
        remarkGroupEntered();
}

void CapturePage::updateHints(QWidget *now)
{
    // Number and location hints show while focus is in their fields, the OK hint only on the
    // button itself, and the article hint only while the article fields are open.
    m_numberHint->setVisible(isIn(now, m_number));
    m_locationHint->setVisible(isIn(now, m_location));
    m_okHint->setVisible(now == m_ok);
    m_articleHint->setVisible(m_articleFieldsOpen && isIn(now, m_articleGroup));
}

// ---------------------------------------------------------------------------
// Lookup and fields

void CapturePage::setArticleFieldsOpen(bool open)
{
    m_articleFieldsOpen = open;
    // Locked fields are left out of the Enter walk; a click still selects their text.
    for (QLineEdit *edit : {m_articleNumber, m_type, m_description, m_manufacturer, m_serial}) {
        edit->setReadOnly(!open);
        edit->setFocusPolicy(open ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // The running number stays locked whether the fields are open or not; only a lookup fills it.
    m_runningNumber->setReadOnly(true);
    m_runningNumber->setFocusPolicy(Qt::ClickFocus);
    if (!open)
        m_articleHint->hide();
}

// Each box interprets its current text before its value is read.
CaptureQuantities CapturePage::quantities() const
{
    for (CaptureQuantityBox *box : {m_total, m_rental, m_available, m_notAvailable, m_sale})
        box->interpretText();
    return {m_total->value(), m_rental->value(), m_available->value(), m_notAvailable->value(), m_sale->value()};
}

void CapturePage::setQuantities(const CaptureQuantities &q)
{
    m_total->setValue(q.total);
    m_rental->setValue(q.rental);
    m_available->setValue(q.available);
    m_notAvailable->setValue(q.notAvailable);
    m_sale->setValue(q.sale);
}

bool CapturePage::quantitiesShown() const
{
    return !m_quantityGroup->isHidden();
}

bool CapturePage::batchShown() const
{
    return !m_batchGroup->isHidden();
}

// Resets everything a lookup filled in, including the memory of warned quantities and the
// booked-by-article flag; the number, remark, location and mark are left alone.
void CapturePage::clearArticleData()
{
    for (QLineEdit *edit : {m_runningNumber, m_serial, m_articleNumber, m_type, m_description, m_manufacturer})
        edit->clear();
    m_batch->setEditText(QString());
    setQuantities({});
    m_warnedQuantities.reset();
    m_bookedByArticle = false;
}

// Returns the page to an empty capture: panels and hints are hidden and the blind guard is
// disarmed, while location and mark stay for the next piece.
void CapturePage::clearCaptureFields()
{
    m_number->clear();
    m_remark->clear();
    clearArticleData();
    m_duplicateHint->hide();
    hideBatchPanel();
    m_productionPanel->hide();
    m_recountHint->hide();
    m_blindGuard->disarm();
}

void CapturePage::lookUpCaptureNumber(const QString &number)
{
    // The shown date follows the clock at each lookup, e.g. after midnight on a page left open.
    refreshCaptureDate();
    // INVENTUR.INVENTARNR holds 20 characters: a longer number is no piece's,
    // and a shortened one could be another piece's.
    if (number.size() > kPieceNumberLength) {
        context().prompter().warning(QStringLiteral("Die eingegebene Nummer \"") + number
                                     + QStringLiteral("\" ist länger als %1 Zeichen und kann keine Inventarnummer sein!")
                                           .arg(kPieceNumberLength)
                                     + QStringLiteral("\r\nBitte die Eingabe wiederholen!"));
        clearCaptureFields();
        TryFocus(m_number, true);
        return;
    }
    Query query(context().db(), QStringLiteral("qryInvErf"));
    // The vk:: prefix calls the free lookup function, not this member of the same name.
    showLookup(vk::lookUpCaptureNumber(query, number, captureOptions()), number);
}

void CapturePage::showLookup(const CaptureLookup &lookup, const QString &typed)
{
    // Booked without a number of its own, the article keeps what was typed
    // in the number field; the booking's number stays empty.
    if (lookup.found() && !lookup.bookedByArticle())
        m_number->setText(lookup.number);
    // The recount hint and the duplicate panel follow the lookup whether or not an article was
    // found.
    m_recountHint->setVisible(lookup.recountRequested);
    if (lookup.previousTotal)
        m_duplicateHint->showFor(*lookup.previousTotal);
    else
        m_duplicateHint->hide();
    if (lookup.found()) {
        // Before the article is shown: a refusal there clears it again.
        m_bookedByArticle = lookup.bookedByArticle();
        showLookedUpArticle(lookup);
    } else {
        numberNotFound(typed);
    }
}

// The key a booking of these fields carries: an empty number when booked by article, and a running
// number parsed from text, where an empty field gives 0.
BookingKey CapturePage::bookingKeyOfFields() const
{
    return {m_bookedByArticle ? QString() : m_number->text(), m_articleNumber->text(),
            m_runningNumber->text().trimmed().toInt()};
}

QString CapturePage::branchScope() const
{
    return duplicateBranchScope(context().multiStore, context().selectedBranch());
}

void CapturePage::numberNotFound(const QString &number)
{
    // An empty entry asks nothing; the page is only cleared.
    if (number.isEmpty()) {
        clearCaptureFields();
        return;
    }
    // Enter answers No: the Enter of the next scan, arriving while the
    // question opens, must not open the article fields for a wrong number.
    const bool correct =
        context().prompter().message(
            MsgIcon::Question,
            QStringLiteral("Die eingegebene Inventarnummer \"") + number + QStringLiteral("\" wurde nicht gefunden!")
                + QStringLiteral("\r\n") + QStringLiteral("Wenn Ihre Eingabe korrekt war, können Sie nun Artikeldaten")
                + QStringLiteral("\r\n")
                + QStringLiteral("für das Inventurprotokoll eingeben, ansonsten müssen Sie die Eingabe wiederholen!")
                + QStringLiteral("\r\n") + QStringLiteral("War Ihre Eingabe korrekt?"),
            MsgButtons::YesNoDefaultNo)
        == MsgResult::Yes;
    if (!correct) {
        clearCaptureFields();
        TryFocus(m_number, true);
        return;
    }
    // Nothing of an article looked up before may slip into this booking.
    clearArticleData();
    hideBatchPanel();
    m_batchGroup->hide();
    m_productionPanel->hide();
    // Confirmed unknown number: the article fields open and the quantity group shows, while batch
    // and production panels stay hidden.
    setArticleFieldsOpen(true);
    m_quantityGroup->show();
    TryFocus(m_articleNumber, true);
    // Hints are refreshed directly as well, in case no focus change follows.
    updateHints(QApplication::focusWidget());
}

void CapturePage::showLookedUpArticle(const CaptureLookup &lookup)
{
    // The fields are filled before the countable check; a refusal below clears them again,
    // including m_bookedByArticle set in showLookup.
    m_runningNumber->setText(QString::number(lookup.runningNumber));
    m_serial->setText(lookup.serialNumber);
    m_articleNumber->setText(lookup.articleNumber);
    m_type->setText(lookup.type);
    m_description->setText(lookup.description);
    m_manufacturer->setText(lookup.manufacturer);
    setQuantities(lookup.quantities);
    // The blind guard is armed only when the lookup says the quantities must be typed.
    if (lookup.quantitiesToType)
        m_blindGuard->arm();
    m_warnedQuantities.reset();

    if (!lookup.countable()) {
        context().prompter().warning(QStringLiteral("Das ist kein Miet- oder Verkaufsartikel!\r\n"
                                                    "Dafür können Sie keine Inventur erfassen!"));
        m_letter->setText(QStringLiteral("?"));
        clearCaptureFields();
        TryFocus(m_number, true);
        return;
    }
    m_letter->setText(articleKindCaptureLetter(lookup.articleKind));
    // Single-piece bookings hide the quantity group, so quantitiesShown() is false and both the
    // save guard and the quantity check skip the quantities.
    m_quantityGroup->setVisible(!lookup.singlePieceBooking);
    // For batch articles the list is loaded, the field emptied and the duplicate hint hidden;
    // otherwise the batch field and its list are hidden.
    if (lookup.batchObligation) {
        m_batchGroup->show();
        loadBatches();
        m_batch->setEditText(QString());
        m_duplicateHint->hide();
    } else {
        m_batchGroup->hide();
        hideBatchPanel();
    }
    m_productionPanel->showFor(lookup.articleNumber);

    // Focus goes to the batch field first, then OK for single pieces, then the duplicate's extra
    // field, otherwise the total. An article with a batch obligation and an earlier count lands in
    // the batch field, because the hint was hidden above.
    if (lookup.batchObligation)
        TryFocus(m_batch, true);
    else if (lookup.singlePieceBooking)
        TryFocus(m_ok, false);
    else if (!m_duplicateHint->isHidden())
        TryFocus(m_duplicateHint->additionalField(), true);
    else
        TryFocus(m_total, true);
}

// ---------------------------------------------------------------------------
// Split and check

void CapturePage::totalLeft()
{
    // Splits the typed total according to the article letter and writes all five boxes back.
    CaptureQuantities q = quantities();
    const QString letter = m_letter->text();
    splitCaptureTotal(q, letter);
    setQuantities(q);
    // For letter "V" focus jumps past the rental boxes to the sale box, or to the duplicate's
    // extra field while that panel is shown.
    if (letter != QLatin1String("V"))
        return;
    if (m_duplicateHint->isHidden())
        TryFocus(m_sale, true);
    else
        TryFocus(m_duplicateHint->additionalField(), true);
}

void CapturePage::availableLeft()
{
    CaptureQuantities q = quantities();
    // Splits the rental quantity between the available and not-available boxes.
    splitCaptureRental(q);
    setQuantities(q);
}

void CapturePage::saleEntered()
{
    CaptureQuantities q = quantities();
    proposeCaptureSale(q);
    setQuantities(q);
    // The proposed sale quantity is selected, so typing replaces it.
    m_sale->selectAll();
}

void CapturePage::remarkGroupEntered()
{
    // Single-piece bookings have no quantities to check.
    if (!quantitiesShown())
        return;
    const CaptureQuantities q = quantities();
    const QuantityCheck check = checkCaptureQuantities(q);
    // The check only warns: the same quantities a second time go through.
    if (check == QuantityCheck::Consistent || m_warnedQuantities == q)
        return;
    // Remembers the warned quantities; clearArticleData and each looked-up article reset this
    // memory.
    m_warnedQuantities = q;
    context().prompter().warning(quantityCheckMessage(check));
    // Focus goes back to the total; on the next entry into the remark group unchanged quantities
    // match the memory and pass.
    TryFocus(m_total, true);
}

// ---------------------------------------------------------------------------
// Saving

QDateTime CapturePage::refreshCaptureDate()
{
    // Reads the page's clock once; callers use the returned value, so the shown date and the
    // booking's date and time come from one reading.
    const QDateTime now = m_clock();
    m_date->setDate(now.date());
    return now;
}

// Builds the booking from the widgets. The inventory number stays empty when booked by article.
// The batch stays empty while the batch group is hidden. The running number is parsed from text,
// so an empty field gives 0.
BookingRow CapturePage::bookingFromFields(const QDateTime &now) const
{
    const AppContext &ctx = context();
    const CaptureQuantities q = quantities();
    BookingRow row;
    row.inventoryName = ctx.period().name;
    row.rental = q.rental;
    row.rentalAvailable = q.available;
    row.rentalNotAvailable = q.notAvailable;
    row.sale = q.sale;
    row.date = now.date();
    row.time = bookingTime(now.time());
    row.user = ctx.user.shortName;
    row.articleNumber = m_articleNumber->text();
    row.runningNumber = m_runningNumber->text().trimmed().toInt();
    row.inventoryNumber = m_bookedByArticle ? QString() : m_number->text();
    row.serialNumber = m_serial->text();
    row.type = m_type->text();
    row.description = m_description->text();
    row.storageLocation = m_location->currentText();
    row.manufacturer = m_manufacturer->text();
    row.remark = m_remark->text();
    row.mark = inventoryMark();
    row.batch = batchShown() ? m_batch->currentText() : QString();
    row.branch = ctx.selectedBranch();
    return row;
}

void CapturePage::save()
{
    // Date and time of one reading of the clock.
    if (m_blindGuard->quantityMissing() && quantitiesShown() && !m_articleNumber->text().trimmed().isEmpty()) {
        context().prompter().warning(BlindQuantityGuard::missingMessage());
        TryFocus(m_total, true);
        return;
    }
    const BookingRow row = bookingFromFields(refreshCaptureDate());
    Query query(context().db(), QStringLiteral("qryInvErf"));
    const CaptureSaveResult result = saveCapturedBooking(query, row, context().multiStore, batchShown());
    // NothingToSave returns silently; any other failure warns. Either way the fields stay as they
    // are for correction.
    if (result == CaptureSaveResult::NothingToSave)
        return;
    if (result != CaptureSaveResult::Saved) {
        context().prompter().warning(captureSaveMessage(result));
        return;
    }
    // Newest booking first in the history, with the letter and the shown groups deciding the
    // line's content.
    addHistoryLine(captureHistoryLine(row, context().regional(), m_letter->text(), batchShown(), quantitiesShown()));
    clearCaptureFields();
    TryFocus(m_number, true);
    // Shown after focus has moved to the number field; focusChanged hides it again when focus
    // leaves that field.
    m_saved->show();
    if (!m_searchAfterOk->isHidden() && m_searchAfterOk->isChecked())
        Q_EMIT articleSearchRequested();
}

void CapturePage::addHistoryLine(const QString &line)
{
    // The whole list is written into the view again on each new line.
    m_historyLines.prepend(line);
    m_history->setPlainText(m_historyLines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// Duplicate hint

void CapturePage::cancelEarlierBooking()
{
    if (!context().prompter().confirm(
            QStringLiteral("Wollen Sie jetzt wirklich diesen Eintrag im\r\nInventur-Protokoll stornieren?")))
        return;
    // The number is kept because clearCaptureFields empties the field; looking it up again
    // afterwards refreshes the duplicate hint with the bookings that remain.
    const QString number = m_number->text();
    Query query(context().db(), QStringLiteral("qryInvErf"));
    // The bookings the hint summed, no others.
    cancelCurrentBookings(query, bookingKeyOfFields(), branchScope());
    // The booking key was read from the fields above, before this clear empties them.
    clearCaptureFields();
    m_number->setText(number);
    TryFocus(m_number, false);
    lookUpCaptureNumber(number);
}

void CapturePage::takeAdditionalQuantity()
{
    CaptureQuantities q = quantities();
    // Combines the earlier total with the extra quantity according to the article letter; the hint
    // then closes and focus moves to OK.
    addToPreviousCapture(q, m_duplicateHint->previousTotal(), m_duplicateHint->additionalQuantity(), m_letter->text());
    setQuantities(q);
    m_duplicateHint->hide();
    TryFocus(m_ok, false);
}

// ---------------------------------------------------------------------------
// Batches

void CapturePage::loadBatches()
{
    Query query(context().db(), QStringLiteral("qryChargen"));
    const QList<CaptureBatch> batches = loadCaptureBatches(query, m_articleNumber->text());
    // The typed batch survives the refill: index -1 keeps the first entry unselected, and
    // setEditText restores the text. The panel gets the same list.
    const QString text = m_batch->currentText();
    m_batch->clear();
    for (const CaptureBatch &batch : batches)
        m_batch->addItem(batch.number);
    m_batch->setCurrentIndex(-1);
    m_batch->setEditText(text);
    m_batchPanel->setBatches(batches);
}

void CapturePage::batchEntered()
{
    // The flag is set when closing the list put focus back here; the list then stays closed so a
    // batch that is not listed can be typed. Otherwise it opens while the field is empty.
    const bool fromBatchPanel = m_batchPanelClosedIntoField;
    m_batchPanelClosedIntoField = false;
    loadBatches();
    if (m_batch->currentText().isEmpty() && !fromBatchPanel)
        showBatchPanel();
}

void CapturePage::placeBatchPanel()
{
    // Places the panel 10 px right of the batch field, level with the top of the group, and keeps
    // it 5 px inside the page. Example: field edge at 600 gives x = 610, and with page width 800
    // and panel width 300 the clamp gives min(610, 495) = 495.
    const QPoint batchRight = m_batch->mapTo(this, QPoint(m_batch->width() + 10, 0));
    const QPoint groupTop = m_batchGroup->mapTo(this, QPoint(0, 0));
    int x = batchRight.x();
    int y = groupTop.y();
    x = std::max(0, std::min(x, width() - m_batchPanel->width() - 5));
    y = std::max(0, std::min(y, height() - m_batchPanel->height() - 5));
    m_batchPanel->move(x, y);
}

void CapturePage::showBatchPanel()
{
    // Placed before opening, so it appears at the current position of the field.
    placeBatchPanel();
    m_batchPanel->open();
}

void CapturePage::hideBatchPanel()
{
    // Does nothing when already hidden, so no focus jump follows.
    if (m_batchPanel->isHidden())
        return;
    // Checked before hiding, because hiding the panel moves focus away from it.
    const bool gridHadFocus = isIn(QApplication::focusWidget(), m_batchPanel);
    m_batchPanel->hide();
    // Back into the batch field, where a batch that is not listed can be typed.
    if (gridHadFocus && batchShown()) {
        m_batchPanelClosedIntoField = true;
        // If focus cannot be given, the flag is reset, so a later entry into the field is not
        // taken for a return from the list.
        if (!TryFocus(m_batch, true))
            m_batchPanelClosedIntoField = false;
    }
}

void CapturePage::takeBatchRow(bool thenClose)
{
    const std::optional<CaptureBatch> batch = m_batchPanel->currentBatch();
    // With no current row the list only closes, and only when asked to.
    if (!batch) {
        if (thenClose)
            hideBatchPanel();
        return;
    }
    m_batch->setEditText(batch->number);
    CaptureQuantities q = quantities();
    // The row's stock is worked into the quantities by takeCaptureBatch.
    takeCaptureBatch(q, batch->stock);
    setQuantities(q);
    if (!thenClose)
        return;
    // Hidden directly rather than through hideBatchPanel, so focus goes to the total and the
    // return-to-field flag stays unset.
    m_batchPanel->hide();
    TryFocus(m_total, true);
}

// ---------------------------------------------------------------------------
// Production orders

void CapturePage::addToSale(double quantity)
{
    CaptureQuantities q = quantities();
    // The production panel's quantity is added to the sale box through addCaptureSale, and the
    // other boxes are written back too.
    addCaptureSale(q, quantity);
    setQuantities(q);
}

} // namespace vk
