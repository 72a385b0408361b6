/*
 * Implements a chooser for an article and, optionally, one of its pieces. The upper grid lists
 * articles matching the search text, letter, kind, status, stock kind, stock and group filters;
 * the lower grid lists the pieces of the current article. Filter changes funnel into
 * RefreshArticles, which builds the statement, opens the query, copies up to the row limit into
 * the model and resets the query. Moving the current article runs currentArticleChanged and so
 * RefreshPieces. The first show builds the group tree and searches. done records the choice, then
 * saves layouts and settings.
 */
#include "dlgsuchmart.h"

#include "session/appcontext.h"
#include "widgets/rowgrid.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "search/core/recordtablemodel.h"
#include "search/ui/celllookdelegate.h"
#include "search/ui/grouptreepanel.h"
#include "search/ui/searchgridlayouts.h"
#include "search/ui/valuelabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace vk {

namespace {

// The search field turns what is typed into upper case, one character for
// one, as the database's UPPER does.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Rewrites the text in place on every edit and never rejects, so all input is kept, only
    // upper-cased. The position argument is left untouched; it stays right because the length does
    // not change.
    State validate(QString &input, int &) const override
    {
        input = SqlUpper(input);
        return Acceptable;
    }
};

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// Article kinds of the drop-down and the radio group, index = ARTIKELART.
const char *const kArticleKindItems[] = {"Alle", "Nur Miete", "Nur Verkauf", "Nur Dienstleistungen",
                                         "Nur Arbeitszeit"};
// Same order as kArticleKindItems: a radio's button-group id equals the combo index and stands for
// the same ARTIKELART.
const char *const kArticleKindRadios[] = {"A&lle", "&Miete", "&Verk.", "&Dienst.", "&Arb."};
const char *const kArticleKindRadioNames[] = {"rbArtikelartAlle", "rbArtikelartMiete", "rbArtikelartVerkauf",
                                              "rbArtikelartDienst", "rbArtikelartArbeitszeit"};

// Ties a stock-kind radio to its StockKind. The array index doubles as the radio's button-group id
// and its slot in m_stockKind.
struct StockKindRadio
{
    StockKind kind;
    const char *name;
    const char *text;
};
// Four entries, matching the loops up to 4 in buildSearchBar, restoreSettings, saveSettings and
// queryOptions.
const StockKindRadio kStockKindRadios[] = {
    {StockKind::Store, "rbLagerArtikel", "Lager-Artikel"},
    {StockKind::Workshop, "rbWerkstattArtikel", "Werkstatt-Artikel"},
    {StockKind::Asset, "rbInventarArtikel", "Inventar-Artikel"},
    {StockKind::All, "rbAlleArtikel", "Alle"},
};

} // namespace

// Order matters here. The grids must exist before the delegates are set and before watch. The
// branch combo is filled before restoreSettings, and signals are connected only afterwards, so
// restoring values does not fire searches. The first search waits for showEvent.
TDlgSuchMArt::TDlgSuchMArt(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_articleQuery(std::make_unique<Query>(ctx.db(), QStringLiteral("qryMArt")))
    , m_pieceQuery(std::make_unique<Query>(ctx.db(), QStringLiteral("qryMArtEinz")))
    , m_articles(new RecordTableModel(articleGridColumns(), ctx.regional(), this))
    , m_pieces(new RecordTableModel(pieceGridColumns(), ctx.regional(), this))
    , m_layouts(new SearchGridLayouts(ctx.settings.progFolder, this))
{
    setObjectName(QStringLiteral("DlgSuchMArt"));
    setWindowTitle(QStringLiteral("Artikel auswählen"));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildButtonBar());
    layout->addWidget(buildLetterBar());
    layout->addWidget(buildSearchBar());

    // The upper part holds the group panel, the article grid with its count label and the hidden
    // intelli panel. The splitter gives it three shares of extra height and the piece area two.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitListen"));
    auto *upper = new QWidget(split);
    auto *upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(buildLeftColumn());
    auto *centre = new QVBoxLayout;
    m_articleGrid = buildGrid(QStringLiteral("grdMain"), m_articles);
    centre->addWidget(m_articleGrid, 1);
    m_count = new QLabel(upper);
    m_count->setObjectName(QStringLiteral("labAnzahl"));
    centre->addWidget(m_count);
    upperLayout->addLayout(centre, 1);
    upperLayout->addWidget(buildIntelliPanel());
    split->addWidget(upper);
    split->addWidget(buildPieceArea());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // The rule runs for each painted cell and reads the row through rowValue, so looks follow the
    // current data without a separate refresh. The button colour is taken from the dialog's
    // palette at paint time.
    m_articleGrid->setItemDelegate(new CellLookDelegate(
        [this](const QModelIndex &index, bool highlighted) {
            return articleCellLook(m_articles->rowValue(index.row()), m_articles->columns().at(index.column()).field,
                                   highlighted, m_ctx.multiStore, palette().color(QPalette::Button));
        },
        m_articleGrid));
    m_pieceGrid->setItemDelegate(new CellLookDelegate(
        [this](const QModelIndex &index, bool highlighted) {
            // The date is read on every paint, so date-based colouring follows the clock while the
            // dialog stays open.
            return pieceCellLook(m_pieces->rowValue(index.row()), m_pieces->columns().at(index.column()).field,
                                 highlighted, QDate::currentDate());
        },
        m_pieceGrid));

    // The main window's branch choice is the dialog's starting point.
    m_branch->addItem(QString());
    m_branch->addItems(m_ctx.branches);
    // findText gives -1 when the main window's filter is not in the list; max turns that into 0,
    // the blank entry added first.
    m_branch->setCurrentIndex(std::max(0, m_branch->findText(m_ctx.branchFilter())));

    m_layouts->watch(m_articleGrid, m_articles);
    m_layouts->watch(m_pieceGrid, m_pieces);
    restoreSettings();
    connectControls();
    resize(1200, 780);
}

TDlgSuchMArt::~TDlgSuchMArt()
{
    // Both queries are reset on destruction, whatever state the last refresh left them in.
    ResetQuery(*m_articleQuery);
    ResetQuery(*m_pieceQuery);
}

// --- Building ---------------------------------------------------------------

QWidget *TDlgSuchMArt::buildButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panButtons"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_ok = new QPushButton(QStringLiteral("OK"), bar);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setToolTip(QStringLiteral("Markierten Datensatz übernehmen"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("A&bbrechen"), bar);
    m_cancel->setObjectName(QStringLiteral("btnAbbrechen"));
    m_cancel->setToolTip(QStringLiteral("Auswahl abbrechen"));
    // Only OK is a default button. The other push buttons set autoDefault to false, so Enter does
    // not fall to them.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    row->addStretch(1);
    return bar;
}

QWidget *TDlgSuchMArt::buildLetterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panBuchstaben"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    QStringList letters;
    // A to W each get a button, X and Y share one, then Z. The empty string marks a separator, and
    // * is also the letter label's starting text.
    for (char c = 'A'; c <= 'W'; ++c)
        letters << QString(QLatin1Char(c));
    letters << QStringLiteral("XY") << QStringLiteral("Z") << QString() << QStringLiteral("*");
    for (const QString &letter : letters) {
        if (letter.isEmpty()) {
            auto *separator = new QFrame(bar);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            row->addSpacing(4);
            row->addWidget(separator);
            row->addSpacing(4);
            continue;
        }
        auto *button = new QToolButton(bar);
        button->setText(letter);
        button->setObjectName(QStringLiteral("btnBuchstabe")
                              + (letter == QLatin1String("*") ? QStringLiteral("Alle") : letter));
        // The two-letter XY button is drawn wider.
        button->setMinimumWidth(letter.size() > 1 ? 30 : 24);
        // Clicking a letter leaves keyboard focus in the search field.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, letter] { chooseLetter(letter); });
        row->addWidget(button);
    }
    row->addSpacing(16);
    const QString hint = QStringLiteral("Nach diesem Anfangsbuchstaben (Typ) wird gesucht");
    auto *letterCaption = caption(QStringLiteral("Buchstabe:"), bar);
    letterCaption->setToolTip(hint);
    m_letter = new QLabel(QStringLiteral("*"), bar);
    m_letter->setObjectName(QStringLiteral("labBuchstabe"));
    m_letter->setToolTip(hint);
    QFont bold = m_letter->font();
    bold.setBold(true);
    m_letter->setFont(bold);
    m_letter->setMinimumWidth(24);
    row->addWidget(letterCaption);
    row->addWidget(m_letter);
    row->addStretch(1);
    return bar;
}

QWidget *TDlgSuchMArt::buildSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    auto *search = new QGroupBox(QStringLiteral("Suche"), bar);
    search->setObjectName(QStringLiteral("grpSuche"));
    auto *searchRow = new QGridLayout(search);
    auto *searchCaption = caption(QStringLiteral("&Suchen:"), search);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setToolTip(QStringLiteral("Suchbegriff eingeben, bezieht sich auf die Angabe \"Sortierung\" rechts! "
                                        "Jokerzeichen ist das \"%\""));
    // The validator upper-cases typed text, so the search always reaches the statement in upper
    // case.
    m_search->setValidator(new UpperCaseValidator(m_search));
    m_search->setMinimumWidth(200);
    searchCaption->setBuddy(m_search);
    m_minimumLength = new QSpinBox(search);
    m_minimumLength->setObjectName(QStringLiteral("editSQLAbStelle"));
    m_minimumLength->setToolTip(QStringLiteral("Legt fest, ab welcher Stellenanzahl die Suche beginnt"));
    // 0 lets an empty search field list everything.
    m_minimumLength->setRange(0, 20);
    m_intelliSearch = new QCheckBox(QStringLiteral("&IntelliSuche:"), search);
    m_intelliSearch->setObjectName(QStringLiteral("chkIntelliSuche"));
    // RightToLeft puts the box after its caption text.
    m_intelliSearch->setLayoutDirection(Qt::RightToLeft);
    m_intelliFields = new QPushButton(QStringLiteral("&Felder..."), search);
    m_intelliFields->setObjectName(QStringLiteral("btnFelder"));
    m_intelliFields->setAutoDefault(false);
    searchRow->addWidget(searchCaption, 0, 0);
    searchRow->addWidget(m_search, 0, 1);
    searchRow->addWidget(caption(QStringLiteral("ab Stelle:"), search), 0, 2);
    searchRow->addWidget(m_minimumLength, 0, 3);
    searchRow->addWidget(m_intelliSearch, 0, 4);
    searchRow->addWidget(m_intelliFields, 0, 5);
    row->addWidget(search, 3);

    auto *sort = new QGroupBox(QStringLiteral("Sortierung"), bar);
    sort->setObjectName(QStringLiteral("grpSortierung"));
    auto *sortRow = new QHBoxLayout(sort);
    // Shows the current sort field. It changes only through header clicks and refreshes, never by
    // typing.
    m_orderBy = new ValueLabel(QStringLiteral("labOrderBy"),
                               QStringLiteral("Sortierung wählen durch Klick auf die Tabellen-Überschrift"), sort);
    m_orderBy->setMinimumWidth(130);
    sortRow->addWidget(m_orderBy);
    row->addWidget(sort, 1);

    auto *filter = new QGroupBox(QStringLiteral("Filter"), bar);
    filter->setObjectName(QStringLiteral("grpFilter"));
    auto *filterGrid = new QGridLayout(filter);
    m_articleKind = new QComboBox(filter);
    m_articleKind->setObjectName(QStringLiteral("cboSearchArtikelArt"));
    for (const char *item : kArticleKindItems)
        m_articleKind->addItem(QString::fromUtf8(item));
    m_status = new QComboBox(filter);
    m_status->setObjectName(QStringLiteral("cboSearchStatus"));
    m_status->addItems({QStringLiteral("Alle"), QStringLiteral("Nur aktive"), QStringLiteral("Nur inaktive")});
    auto *stockKinds = new QButtonGroup(filter);
    auto *radios = new QHBoxLayout;
    // Ids 0 to 3 index kStockKindRadios, and the button group keeps the four exclusive.
    for (int i = 0; i < 4; ++i) {
        m_stockKind[i] = new QRadioButton(QString::fromUtf8(kStockKindRadios[i].text), filter);
        m_stockKind[i]->setObjectName(QString::fromLatin1(kStockKindRadios[i].name));
        stockKinds->addButton(m_stockKind[i], i);
        radios->addWidget(m_stockKind[i]);
    }
    // Store is checked until restoreSettings applies the saved kind.
    m_stockKind[0]->setChecked(true);
    auto *kindCaption = caption(QStringLiteral("Artikel-Art:"), filter);
    kindCaption->setBuddy(m_articleKind);
    auto *statusCaption = caption(QStringLiteral("Artikelstatus:"), filter);
    statusCaption->setBuddy(m_status);
    filterGrid->addWidget(kindCaption, 0, 0);
    filterGrid->addWidget(m_articleKind, 0, 1);
    filterGrid->addWidget(statusCaption, 0, 2);
    filterGrid->addWidget(m_status, 0, 3);
    filterGrid->addLayout(radios, 1, 0, 1, 4);
    row->addWidget(filter, 3);

    auto *options = new QGroupBox(QStringLiteral("Optionen"), bar);
    options->setObjectName(QStringLiteral("grpOptionen"));
    auto *optionsRow = new QVBoxLayout(options);
    m_onlyWithStock = new QCheckBox(QStringLiteral("Nur mit Bestand!"), options);
    m_onlyWithStock->setObjectName(QStringLiteral("chkNurMitBestand"));
    m_onlyWithStock->setToolTip(QStringLiteral("Nur Artikel anzeigen, die einen Lagerbestand haben (grösser 0)"));
    optionsRow->addWidget(m_onlyWithStock);
    row->addWidget(options, 1);
    return bar;
}

QWidget *TDlgSuchMArt::buildLeftColumn()
{
    m_groups = new GroupTreePanel(this);
    m_groups->setObjectName(QStringLiteral("panLinks"));
    m_groups->setFixedWidth(300);

    auto *kinds = new QGroupBox(m_groups);
    kinds->setObjectName(QStringLiteral("rgrpArtikelart"));
    auto *kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(4, 2, 4, 2);
    kindRow->setSpacing(2);
    m_articleKindRadios = new QButtonGroup(kinds);
    // Radio ids 0 to 4 equal the combo indexes. chooseArticleKind relies on this to keep both
    // controls in step.
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kArticleKindRadios[i]), kinds);
        radio->setObjectName(QString::fromLatin1(kArticleKindRadioNames[i]));
        m_articleKindRadios->addButton(radio, i);
        kindRow->addWidget(radio);
    }
    m_articleKindRadios->button(0)->setChecked(true);
    // The article kinds sit between the chosen groups and their tree.
    m_groups->insertBelowChoice(kinds);
    return m_groups;
}

QWidget *TDlgSuchMArt::buildIntelliPanel()
{
    m_intelliPanel = new QFrame(this);
    m_intelliPanel->setObjectName(QStringLiteral("panIntelliSuche"));
    m_intelliPanel->setFrameShape(QFrame::StyledPanel);
    m_intelliPanel->setFixedWidth(220);
    auto *layout = new QVBoxLayout(m_intelliPanel);
    layout->addWidget(caption(QStringLiteral("Felder auswählen:"), m_intelliPanel));
    m_intelliTree = new QTreeWidget(m_intelliPanel);
    m_intelliTree->setObjectName(QStringLiteral("fctvIntelliSuche"));
    m_intelliTree->setHeaderHidden(true);
    m_intelliTree->setRootIsDecorated(false);
    // Each item carries its column's expression in UserRole. restoreSettings matches ticks by that
    // expression, while intelliColumns matches them by position.
    for (const IntelliSearchColumn &column : intelliSearchColumns()) {
        auto *item = new QTreeWidgetItem(m_intelliTree, {column.caption});
        item->setData(0, Qt::UserRole, column.expression);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    layout->addWidget(m_intelliTree, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("ok"), m_intelliPanel);
    ok->setObjectName(QStringLiteral("btnIntelliSucheOk"));
    ok->setAutoDefault(false);
    auto *abort = new QPushButton(QStringLiteral("Abbruch"), m_intelliPanel);
    abort->setObjectName(QStringLiteral("btnIntelliSucheAbbruch"));
    abort->setAutoDefault(false);
    // ok ticks the IntelliSuche box and Abbruch unticks it. Both hide the panel and search again.
    connect(ok, &QPushButton::clicked, this, [this] { showIntelliPanel(true, false); });
    connect(abort, &QPushButton::clicked, this, [this] { showIntelliPanel(false, false); });
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    layout->addLayout(buttons);
    // Hidden until the Felder button toggles it.
    m_intelliPanel->hide();
    return m_intelliPanel;
}

QWidget *TDlgSuchMArt::buildPieceArea()
{
    auto *area = new QWidget(this);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(caption(QStringLiteral("Einzelartikel zu:"), area));
    m_pieceArticle = new QLineEdit(area);
    m_pieceArticle->setObjectName(QStringLiteral("editEinzelArtNr"));
    // Both fields only mirror the current article and take no focus, so tabbing skips them.
    m_pieceArticle->setReadOnly(true);
    m_pieceArticle->setFocusPolicy(Qt::NoFocus);
    m_pieceOrderNumber = new QLineEdit(area);
    m_pieceOrderNumber->setObjectName(QStringLiteral("editEinzelKundArtNr"));
    m_pieceOrderNumber->setReadOnly(true);
    m_pieceOrderNumber->setFocusPolicy(Qt::NoFocus);
    m_pieceOrderNumber->setToolTip(QStringLiteral("Bestell.Nr."));
    row->addWidget(m_pieceArticle);
    row->addWidget(m_pieceOrderNumber);
    row->addStretch(1);
    auto *branchCaption = caption(QStringLiteral("Nur &Lag./Fil.:"), area);
    // Filled in the constructor after the grids exist: a blank entry first, then the branches.
    m_branch = new QComboBox(area);
    m_branch->setObjectName(QStringLiteral("cboFiliale"));
    m_branch->setMinimumWidth(90);
    branchCaption->setBuddy(m_branch);
    m_refresh = new QPushButton(QStringLiteral("Aktualisieren"), area);
    m_refresh->setObjectName(QStringLiteral("btnRefresh"));
    m_refresh->setToolTip(QStringLiteral("Anzeige aktualisieren"));
    m_refresh->setAutoDefault(false);
    row->addWidget(branchCaption);
    row->addWidget(m_branch);
    row->addWidget(m_refresh);
    layout->addLayout(row);
    m_pieceGrid = buildGrid(QStringLiteral("grdMArtEinz"), m_pieces);
    layout->addWidget(m_pieceGrid, 1);
    return area;
}

QTableView *TDlgSuchMArt::buildGrid(const QString &name, RecordTableModel *model)
{
    // Shared by both grids; column widths come from the model's column list.
    QTableView *grid = createRowGrid(name, model, this);
    grid->setAlternatingRowColors(false);
    grid->setWordWrap(false);
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    // Movable sections only change the visual order; clicks still report logical indexes, which
    // the sort handlers use.
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTitleLines(grid, 2);
    setGridColumnWidths(grid, model->columns());
    // A double click on any cell accepts the dialog, taking whatever rows are current in both
    // grids.
    connect(grid, &QTableView::doubleClicked, this, &QDialog::accept);
    return grid;
}

void TDlgSuchMArt::connectControls()
{
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Routes the search field's key events through eventFilter for Enter, cursor keys and
    // search-as-you-type.
    m_search->installEventFilter(this);

    // activated fires only on a user choice, so setCurrentIndex calls in code start no search.
    connect(m_articleKind, &QComboBox::activated, this, &TDlgSuchMArt::chooseArticleKind);
    connect(m_articleKindRadios, &QButtonGroup::idClicked, this, &TDlgSuchMArt::chooseArticleKind);
    for (QRadioButton *radio : m_stockKind) {
        // Only the radio being switched on refreshes, so one change of stock kind runs one search,
        // not two.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RefreshArticles();
        });
    }
    connect(m_status, &QComboBox::activated, this, &TDlgSuchMArt::RefreshArticles);
    connect(m_onlyWithStock, &QCheckBox::toggled, this, &TDlgSuchMArt::RefreshArticles);
    connect(m_intelliSearch, &QCheckBox::toggled, this, &TDlgSuchMArt::RefreshArticles);
    connect(m_intelliFields, &QPushButton::clicked, this,
            [this] { m_intelliPanel->setVisible(!m_intelliPanel->isVisible()); });
    connect(m_refresh, &QPushButton::clicked, this, &TDlgSuchMArt::RefreshArticles);
    connect(m_branch, &QComboBox::activated, this, &TDlgSuchMArt::RefreshPieces);

    connect(m_groups, &GroupTreePanel::choiceChanged, this, &TDlgSuchMArt::RefreshArticles);
    connect(m_groups, &GroupTreePanel::fromArticleRequested, this, &TDlgSuchMArt::openTreeFromArticle);

    // A header click re-sorts by issuing a new query, not by sorting the model.
    connect(m_articleGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDlgSuchMArt::sortArticlesBy);
    connect(m_pieceGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDlgSuchMArt::sortPiecesBy);
    // The current-row change drives the piece list. When a refresh ends without a current row,
    // RefreshArticles calls currentArticleChanged itself.
    connect(m_articleGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDlgSuchMArt::currentArticleChanged);
}

// --- Settings and layouts ---------------------------------------------------

void TDlgSuchMArt::restoreSettings()
{
    ProfileFile file(m_ctx.userSettingsFile);
    // An empty file name skips load, so read sees an empty profile and the settings' own defaults
    // apply.
    if (!m_ctx.userSettingsFile.isEmpty())
        file.load();
    const ArticleSearchSettings s = ArticleSearchSettings::read(file);
    for (int i = 0; i < 4; ++i)
        m_stockKind[i]->setChecked(kStockKindRadios[i].kind == s.stockKind);
    bool lengthOk = false;
    // A blank or non-numeric length such as "x" falls back to 1. A number outside 0 to 20, such as
    // 50, is clamped by the spin box to 20.
    const int length = s.minimumLength.trimmed().toInt(&lengthOk);
    m_minimumLength->setValue(lengthOk ? length : 1);
    // The settings file may hold anything: only a column of the list sorts.
    m_orderBy->setText(articleSortField(s.orderBy));
    m_articles->setSortField(m_orderBy->text());
    m_pieceOrderBy = pieceSortField(s.pieceOrderBy);
    // setText bypasses the validator, so the saved text is upper-cased here.
    m_search->setText(SqlUpper(s.search));
    // An out-of-range saved kind, for example 7 with five entries, becomes 0. The same index
    // serves the radio, which exists because the ids match the combo indexes.
    const int kind = s.articleKind >= 0 && s.articleKind < m_articleKind->count() ? s.articleKind : 0;
    m_articleKind->setCurrentIndex(kind);
    m_articleKindRadios->button(kind)->setChecked(true);
    m_status->setCurrentIndex(s.status >= 0 && s.status < m_status->count() ? s.status : 0);
    // The group choice is set before connectControls, so this does not reach RefreshArticles.
    m_groups->setChoice(s.mainGroup, s.group, s.subGroup);
    m_onlyWithStock->setChecked(s.onlyWithStock);
    m_intelliSearch->setChecked(s.intelliSearch);
    for (int i = 0; i < m_intelliTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_intelliTree->topLevelItem(i);
        const bool ticked = s.tickedIntelliColumns.contains(item->data(0, Qt::UserRole).toString());
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TDlgSuchMArt::saveSettings() const
{
    // Nothing is written when there is no settings file name.
    if (m_ctx.userSettingsFile.isEmpty())
        return;
    ArticleSearchSettings s;
    for (int i = 0; i < 4; ++i) {
        if (m_stockKind[i]->isChecked())
            s.stockKind = kStockKindRadios[i].kind;
    }
    s.minimumLength = QString::number(m_minimumLength->value());
    s.orderBy = m_orderBy->text();
    // An empty piece order, as left after a failed piece query, is stored as ArtNr.
    s.pieceOrderBy = m_pieceOrderBy.isEmpty() ? QStringLiteral("ArtNr") : m_pieceOrderBy;
    s.search = m_search->text();
    s.articleKind = m_articleKind->currentIndex();
    s.status = m_status->currentIndex();
    s.mainGroup = m_groups->mainGroup();
    s.group = m_groups->group();
    s.subGroup = m_groups->subGroup();
    s.onlyWithStock = m_onlyWithStock->isChecked();
    s.intelliSearch = m_intelliSearch->isChecked();
    for (const IntelliSearchColumn &column : intelliColumns()) {
        if (column.ticked)
            s.tickedIntelliColumns << column.expression;
    }
    // The file is loaded before writing, so s.write updates its current content instead of
    // starting from an empty profile.
    ProfileFile file(m_ctx.userSettingsFile);
    file.load();
    s.write(file);
    // A failed save only warns; the dialog still closes.
    if (!file.save())
        m_ctx.prompter().message(MsgIcon::Warning, QStringLiteral("Die Einstellungen der Artikelsuche konnten nicht in ")
                                                       + m_ctx.userSettingsFile
                                                       + QStringLiteral(" gespeichert werden."));
}

void TDlgSuchMArt::saveLayouts()
{
    // Saves both grids' layouts.
    for (QTableView *grid : {m_articleGrid, m_pieceGrid})
        m_layouts->save(grid);
}

// --- Queries ----------------------------------------------------------------

QList<IntelliSearchColumn> TDlgSuchMArt::intelliColumns() const
{
    // Starts from the fixed column list and takes ticks by position, so the tree must keep that
    // list's order. Entries beyond the tree's item count keep the ticked value
    // intelliSearchColumns gave them.
    QList<IntelliSearchColumn> columns = intelliSearchColumns();
    for (int i = 0; i < columns.size() && i < m_intelliTree->topLevelItemCount(); ++i)
        columns[i].ticked = m_intelliTree->topLevelItem(i)->checkState(0) == Qt::Checked;
    return columns;
}

ArticleQueryOptions TDlgSuchMArt::queryOptions() const
{
    ArticleQueryOptions o;
    o.searchText = m_search->text();
    o.intelliSearch = m_intelliSearch->isChecked();
    o.intelliColumns = intelliColumns();
    o.orderBy = m_orderBy->text();
    for (int i = 0; i < 4; ++i) {
        if (m_stockKind[i]->isChecked())
            o.stockKind = kStockKindRadios[i].kind;
    }
    o.articleKind = m_articleKind->currentIndex();
    // The combo index is cast straight to ArticleStatus, so the order Alle, Nur aktive, Nur
    // inaktive must match the enum's values.
    o.status = static_cast<ArticleStatus>(m_status->currentIndex());
    o.onlyWithStock = m_onlyWithStock->isChecked();
    // The group values pass along even when the choice is not in use; useGroups tells the
    // statement whether to apply them.
    o.useGroups = m_groups->choiceInUse();
    o.mainGroup = m_groups->mainGroup();
    o.group = m_groups->group();
    o.subGroup = m_groups->subGroup();
    o.letter = m_letter->text();
    o.multiStore = m_ctx.multiStore;
    // The piece branch filter also goes into the article statement.
    o.branch = m_branch->currentText();
    // The same limit caps the model's load and triggers the truncation text in showArticleCount.
    o.rowLimit = kArticleRowLimit;
    return o;
}

void TDlgSuchMArt::RefreshArticles()
{
    // Too short a search leaves the old list untouched. With a minimum of 3, "AB" returns here and
    // "ABC" searches; with a minimum of 0, even an empty field searches.
    if (m_search->text().size() < m_minimumLength->value())
        return;

    // The layout is saved before the model resets, so width and order changes the user made are
    // reapplied after loading.
    m_layouts->save(m_articleGrid);
    ResetQuery(*m_articleQuery);
    m_articles->clear();
    m_count->clear();

    // The sort column is always one of the list: branch stock and the kind
    // code stand for their article columns.
    m_orderBy->setText(articleSortField(m_orderBy->text()));
    m_articles->setSortField(m_orderBy->text());

    const std::optional<QStringList> lines = articleStatement(m_ctx.db().format(), queryOptions(), &m_ctx.prompter());
    // With no statement the list stays empty, and currentArticleChanged clears the piece header
    // fields and the piece grid.
    if (!lines) {
        currentArticleChanged();
        return;
    }
    m_articleQuery->setSql(*lines);
    try {
        // OpenQuery reports failure as SilentAbort. The user hears a beep and sees the SQL text,
        // and the sort falls back to ARTNR for the next search.
        OpenQuery(*m_articleQuery);
    } catch (const SilentAbort &) {
        m_ctx.prompter().beep();
        m_ctx.prompter().message(MsgIcon::Error, QStringLiteral("Die Artikel-Abfrage war nicht erfolgreich:\r")
                                                     + QStringLiteral("Operation abgebrochen") + QLatin1Char('\r')
                                                     + m_articleQuery->sqlText());
        m_orderBy->setText(QStringLiteral("ARTNR"));
        m_articles->setSortField(m_orderBy->text());
        currentArticleChanged();
        return;
    }
    m_articles->load(*m_articleQuery, kArticleRowLimit);
    // The query is reset right after copying; the model holds the data from here on.
    ResetQuery(*m_articleQuery);
    m_layouts->apply(m_articleGrid);

    // In multi-store mode the branch columns carry the stock.
    m_layouts->changeQuietly([this] {
        for (const QString &field : articleStockFields())
            m_articleGrid->setColumnHidden(m_articles->columnOf(field), m_ctx.multiStore);
    });
    showArticleCount();

    // Selecting row 0 keeps the current column. After the model reset the index is new, so
    // currentRowChanged fires and loads the pieces. With no rows, the pieces are cleared directly.
    if (m_articles->rowCount() > 0)
        m_articleGrid->setCurrentIndex(m_articles->index(0, std::max(0, m_articleGrid->currentIndex().column())));
    else
        currentArticleChanged();
}

void TDlgSuchMArt::showArticleCount()
{
    const int rows = m_articles->rowCount();
    // load stops at kArticleRowLimit, so reaching it exactly is treated as truncated and the text
    // asks for a narrower search.
    if (rows >= kArticleRowLimit)
        m_count->setText(QStringLiteral("Es werden nur die ersten %1 Artikel angezeigt. "
                                        "Bitte die Suche weiter eingrenzen.")
                             .arg(kArticleRowLimit));
    else
        m_count->setText(rows == 1 ? QStringLiteral("1 Artikel") : QStringLiteral("%1 Artikel").arg(rows));
}

void TDlgSuchMArt::RefreshPieces()
{
    // Read before clearing. No current article gives row -1, an empty number and so an empty piece
    // list.
    const QString articleNumber = m_articles->value(currentArticleRow(), QStringLiteral("ARTNR")).toString();
    m_layouts->save(m_pieceGrid);
    ResetQuery(*m_pieceQuery);
    m_pieces->clear();
    if (articleNumber.isEmpty())
        return;
    m_pieceQuery->setSql(pieceStatement(m_ctx.db().format(), articleNumber, m_branch->currentText(), m_pieceOrderBy));
    // Set before opening, so the header marks the requested column even if the query fails.
    m_pieces->setSortField(m_pieceOrderBy);
    try {
        OpenQuery(*m_pieceQuery);
    } catch (const SilentAbort &) {
        m_ctx.prompter().beep();
        m_ctx.prompter().message(MsgIcon::Error,
                                 QStringLiteral("Die Einzelartikel-Datenbank-Abfrage war nicht erfolgreich:\r")
                                     + QStringLiteral("Operation abgebrochen"));
        // A failed query clears the sort, so the next piece statement gets an empty order, and
        // saving then stores ArtNr.
        m_pieceOrderBy.clear();
        return;
    }
    // Pieces have no row limit.
    m_pieces->load(*m_pieceQuery, std::numeric_limits<int>::max());
    ResetQuery(*m_pieceQuery);
    m_layouts->apply(m_pieceGrid);
    if (m_pieces->rowCount() > 0)
        m_pieceGrid->setCurrentIndex(m_pieces->index(0, 0));
}

int TDlgSuchMArt::currentArticleRow() const
{
    const QModelIndex current = m_articleGrid->currentIndex();
    // -1 when no article is current; value treats that as a missing row.
    return current.isValid() ? current.row() : -1;
}

void TDlgSuchMArt::currentArticleChanged()
{
    const int row = currentArticleRow();
    m_pieceArticle->setText(m_articles->value(row, QStringLiteral("ARTNR")).toString());
    m_pieceOrderNumber->setText(m_articles->value(row, QStringLiteral("KUNDARTNR")).toString());
    // The header fields are filled before the pieces load, so they show the article even when it
    // has no pieces.
    RefreshPieces();
}

void TDlgSuchMArt::moveCurrentArticle(int rows)
{
    if (m_articles->rowCount() == 0)
        return;
    // Clamped to the list. From row 2, PageUp (-10) lands on 0. With no current row (-1), Down
    // lands on 0 and PageDown on 9, or on the last row if there are fewer.
    const int row = std::clamp(currentArticleRow() + rows, 0, m_articles->rowCount() - 1);
    m_articleGrid->setCurrentIndex(m_articles->index(row, std::max(0, m_articleGrid->currentIndex().column())));
}

// --- Group tree -------------------------------------------------------------

void TDlgSuchMArt::BuildGroupTree()
{
    // Each call reads the tree through its own short-lived query.
    Query query(m_ctx.db(), QStringLiteral("qryBaum"));
    m_groups->setGroups(readGroupTree(query));
}

void TDlgSuchMArt::ExpandGroupTree(const QString &mainGroup, const QString &group, const QString &subGroup)
{
    // Passes the three group values on to the panel, which opens its tree down to them.
    m_groups->expandTo(mainGroup, group, subGroup);
}

void TDlgSuchMArt::openTreeFromArticle()
{
    const int row = currentArticleRow();
    if (row < 0)
        return;
    // Hands the current article's three group values to the panel; no current article does
    // nothing.
    m_groups->chooseFromArticle(m_articles->value(row, QStringLiteral("OBERGRUPPE")).toString(),
                                m_articles->value(row, QStringLiteral("GRUPPE")).toString(),
                                m_articles->value(row, QStringLiteral("UNTGRUPPE")).toString());
}

// --- Input and choice -------------------------------------------------------

void TDlgSuchMArt::fillSearchIfEmpty()
{
    // An empty search with the default minimum of 1 would stop RefreshArticles; the * lets a
    // letter or kind choice search.
    if (m_search->text().isEmpty())
        m_search->setText(QStringLiteral("*"));
}

void TDlgSuchMArt::chooseLetter(const QString &letter)
{
    m_letter->setText(letter);
    fillSearchIfEmpty();
    RefreshArticles();
}

void TDlgSuchMArt::chooseArticleKind(int index)
{
    // Called from both the combo and the radios, so it sets both to the same index.
    m_articleKind->setCurrentIndex(index);
    if (QAbstractButton *radio = m_articleKindRadios->button(index))
        radio->setChecked(true);
    fillSearchIfEmpty();
    RefreshArticles();
}

void TDlgSuchMArt::sortArticlesBy(int section)
{
    // sectionClicked gives logical indexes, so moved header columns still map to the right field.
    if (section < 0 || section >= m_articles->columns().size())
        return;
    m_orderBy->setText(articleSortField(m_articles->columns().at(section).field));
    RefreshArticles();
}

void TDlgSuchMArt::sortPiecesBy(int section)
{
    if (section < 0 || section >= m_pieces->columns().size())
        return;
    // Stored as given; RefreshPieces passes it into the statement.
    m_pieceOrderBy = m_pieces->columns().at(section).field;
    RefreshPieces();
}

void TDlgSuchMArt::showIntelliPanel(bool ticked, bool visible)
{
    m_intelliPanel->setVisible(visible);
    // Blocking the check box's signal keeps its toggled connection from running a second
    // RefreshArticles before the explicit one.
    const QSignalBlocker quiet(m_intelliSearch);
    m_intelliSearch->setChecked(ticked);
    RefreshArticles();
}

// --- Events -----------------------------------------------------------------

void TDlgSuchMArt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the group tree, expands it to the choice restored from the
    // settings and searches.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    BuildGroupTree();
    ExpandGroupTree(m_groups->mainGroup(), m_groups->group(), m_groups->subGroup());
    RefreshArticles();
    m_search->setFocus();
}

void TDlgSuchMArt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Whenever the dialog becomes active again, focus returns to the search field.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_search->setFocus();
}

bool TDlgSuchMArt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter accepts at once instead of reaching the line edit.
            accept();
            return true;
        case Qt::Key_Up:
            // Arrow and page keys move the article cursor while focus stays in the search field,
            // and the line edit never sees them.
            moveCurrentArticle(-1);
            return true;
        case Qt::Key_Down:
            moveCurrentArticle(1);
            return true;
        case Qt::Key_PageUp:
            moveCurrentArticle(-10);
            return true;
        case Qt::Key_PageDown:
            moveCurrentArticle(10);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Search while typing: characters and deletions; not the blank (the
        // next character searches), function, cursor or modifier keys.
        const int keyCode = static_cast<QKeyEvent *>(event)->key();
        // In Qt's key codes, printable keys lie above Key_Space and below Key_Escape, where the
        // special keys begin. The check runs on release, when the validator has already changed
        // the text.
        const bool character = keyCode > Qt::Key_Space && keyCode < Qt::Key_Escape;
        if (keyCode == Qt::Key_Backspace || keyCode == Qt::Key_Delete || character)
            RefreshArticles();
    }
    // The event still goes on to the line edit after the refresh.
    return QDialog::eventFilter(watched, event);
}

void TDlgSuchMArt::done(int result)
{
    if (result == QDialog::Accepted) {
        // With no current piece the row is -1, value returns an invalid variant, and the inventory
        // number comes out empty.
        m_selectedInventoryNumber = m_pieces->value(m_pieceGrid->currentIndex().row(), QStringLiteral("INVENTARNR")).toString();
        m_selectedArticleNumber = m_articles->value(currentArticleRow(), QStringLiteral("ARTNR")).toString();
        const QVariant runningNumber = m_pieces->value(m_pieceGrid->currentIndex().row(), QStringLiteral("LFDNR"));
        // A missing or null LFDNR gives nullopt rather than 0, so "no piece" stays distinct from a
        // piece numbered 0.
        m_selectedRunningNumber = runningNumber.isValid() && !runningNumber.isNull()
                                      ? std::optional<int>(runningNumber.toInt())
                                      : std::nullopt;
    } else {
        m_selectedInventoryNumber.clear();
        m_selectedArticleNumber.clear();
        m_selectedRunningNumber.reset();
    }
    // Layouts and settings are saved on both accept and reject, before the base class closes the
    // dialog.
    saveLayouts();
    saveSettings();
    QDialog::done(result);
}

} // namespace vk
