/*
 * Shows, for one inventory and the selected branch, the rows that vk::LoadDekDifferences selects:
 * frozen and current purchase price and their difference. The user can replace the frozen price of
 * the selected row. The inventory combo box is refilled whenever the page opens and follows the
 * context's period. The grid reloads on opening, on refresh and after a correction that reports
 * success. Column order and widths are kept in the profile under their own key, and menu
 * restrictions can disable the correction button.
 */
#include "dekdifferencespage.h"

#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/columnlayout.h"
#include "widgets/rowgrid.h"
#include "common/profilefile.h"
#include "db/query.h"
#include "search/core/recordtablemodel.h"
#include "search/ui/celllookdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <climits>

namespace vk {

namespace {

// The grid layout lives beside the protocol grid's, under its own key.
const Preference<QString> kLayoutKey = gridLayoutKey(QStringLiteral("grdDekDiff"));
// Menu entry name used by the access restrictions; either a disabled or a hidden entry turns the
// correction button off.
const QString kMenuButton = QStringLiteral("btnMenDekDiff");

// Computed column giving current minus frozen; for example, 12.50 - 10.00 gives 2.50. A null on
// either side gives an empty cell rather than a difference against 0.
QVariant dekDifference(const RowValue &row)
{
    const QVariant current = row(QStringLiteral("MART_DEKPREIS"));
    const QVariant frozen = row(QStringLiteral("INVENTURWERT_DEKPREIS"));
    if (current.isNull() || frozen.isNull())
        return {};
    return current.toDouble() - frozen.toDouble();
}

// Built once and shared. The model, the width setup and the stored layout text all go by these
// field names.
const QList<GridColumn> &dekGridColumns()
{
    static const QList<GridColumn> columns{
        {QStringLiteral("ARTNR"), QStringLiteral("Art.Nr."), 16},
        {QStringLiteral("BEZEICHNUNG"), QStringLiteral("Bez."), 27},
        {QStringLiteral("TYP"), QStringLiteral("Typ"), 18},
        {QStringLiteral("INVENTURWERT_DEKPREIS"), QStringLiteral("Festgeschr.~DEK"), 12, CellFormat::Money, ColumnKind::Float},
        {QStringLiteral("MART_DEKPREIS"), QStringLiteral("Artikel-~DEK"), 14, CellFormat::Money, ColumnKind::Float},
        {QStringLiteral("DEK_DIFF"), QStringLiteral("Differenz~Fest - Aktuell"), 14, CellFormat::Money, ColumnKind::Float,
         &dekDifference},
        {QStringLiteral("DEKPREIS_KORR_ORIGINAL"), QStringLiteral("Korr.-~Original-DEK"), 11, CellFormat::Money,
         ColumnKind::Float},
        {QStringLiteral("DEKPREIS_KORR_AM"), QStringLiteral("Korr.-~datum"), 13, CellFormat::Date, ColumnKind::DateTime},
        {QStringLiteral("DEKPREIS_KORR_VON"), QStringLiteral("Korr.~durch"), 10},
        {QStringLiteral("DEKPREIS_KORR_BEM"), QStringLiteral("Korr.-~bemerkung"), 32},
    };
    return columns;
}

QPushButton *barButton(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

} // namespace

DekDifferencesPage::DekDifferencesPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsDekDifferenzen"), QStringLiteral("DEK-Differenzen"),
                 QStringLiteral("btnDekDiffZurueck"), parent)
{
    auto *refresh = barButton(QStringLiteral("btnDekDiffRefresh"), QStringLiteral("Anzeige aktualisieren"),
                              QStringLiteral("Anzeige aktualisieren (F5)"), this);
    auto *print = barButton(QStringLiteral("btnDekDiffPrint"), QStringLiteral("Drucken"), QStringLiteral("Liste drucken"), this);
    // Inserting at count() - 1 places both buttons before the title bar's last widget.
    titleBar()->insertWidget(titleBar()->count() - 1, refresh);
    titleBar()->insertWidget(titleBar()->count() - 1, print);
    connect(refresh, &QPushButton::clicked, this, &DekDifferencesPage::btnDekDiffRefreshClick);
    connect(print, &QPushButton::clicked, this, &DekDifferencesPage::btnDekDiffPrintClick);

    auto *explanation = new QLabel(QStringLiteral("Hier werden Differenzen zwischen dem aktuellen DEK der Artikel und "
                                                  "der festgeschriebenen DEK der Inventur aufgeführt."),
                                   this);
    explanation->setWordWrap(true);
    explanation->setProperty("role", QStringLiteral("explanation"));
    body()->addWidget(explanation);

    auto *row = new QHBoxLayout;
    m_inventoryName = new QComboBox(this);
    m_inventoryName->setObjectName(QStringLiteral("cboDekDiffInventurName"));
    m_inventoryName->setMinimumContentsLength(20);
    m_inventoryName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *nameLabel = new QLabel(QStringLiteral("&Inventur-Name:"), this);
    nameLabel->setBuddy(m_inventoryName);
    m_correct = barButton(QStringLiteral("btnDekDiffAusgleichen"), QStringLiteral("Festgeschr. DEK ausgleichen"),
                          QStringLiteral("Den festgeschriebenen DEK der gewählten Zeile durch den aktuellen Artikel-DEK ersetzen"),
                          this);
    connect(m_correct, &QPushButton::clicked, this, &DekDifferencesPage::btnDekDiffAusgleichenClick);
    row->addWidget(nameLabel);
    row->addWidget(m_inventoryName);
    row->addSpacing(16);
    row->addWidget(m_correct);
    row->addStretch(1);
    body()->addLayout(row);

    m_model = new RecordTableModel(dekGridColumns(), ctx.regional(), this);
    m_grid = createRowGrid(QStringLiteral("grdDekDiff"), m_model, this);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // These are model column indexes, so moving header sections does not change which two price
    // columns are drawn bold.
    const int boldFrom = m_model->columnOf(QStringLiteral("INVENTURWERT_DEKPREIS"));
    const int boldTo = m_model->columnOf(QStringLiteral("MART_DEKPREIS"));
    m_grid->setItemDelegate(new CellLookDelegate(
        [boldFrom, boldTo](const QModelIndex &index, bool) {
            CellLook look;
            look.bold = index.column() == boldFrom || index.column() == boldTo;
            return look;
        },
        m_grid));
    setGridColumnWidths(m_grid, m_model->columns());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(m_grid, 1);

    // The combo box starts at the period's inventory name and follows later period changes.
    showInventoryName(ctx.period().name);
    connect(&ctx, &AppContext::periodChanged, this, [this] { showInventoryName(context().period().name); });
}

void DekDifferencesPage::showInventoryName(const QString &name)
{
    // A name not in the list is added so it can still be shown, for example the period's name when
    // no value table rows exist for it yet. An empty name that is not found leaves index -1, which
    // clears the selection.
    int index = m_inventoryName->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 && !name.isEmpty()) {
        m_inventoryName->addItem(name);
        index = m_inventoryName->count() - 1;
    }
    m_inventoryName->setCurrentIndex(index);
}

// The chosen name survives the refill. When nothing was chosen, the period's name is used.
void DekDifferencesPage::fillInventoryNames()
{
    const QString chosen = m_inventoryName->currentText();
    const QStringList names = valueTableInventoryNames(context().db());
    m_inventoryName->clear();
    m_inventoryName->addItems(names);
    showInventoryName(chosen.isEmpty() ? context().period().name : chosen);
}

bool DekDifferencesPage::prepareToOpen()
{
    fillInventoryNames();
    LoadDekDifferences();
    return true;
}

void DekDifferencesPage::LoadDekDifferences()
{
    // The Restore guard puts the cursor back however the load ends, including by an exception.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    Query query(context().db(), QStringLiteral("qryDekDiff"));
    vk::LoadDekDifferences(query, m_inventoryName->currentText(), context().selectedBranch());
    m_model->load(query, INT_MAX);
    // Selecting the first row gives selectedRow a row to return right after loading.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

// Takes the first selected row, or else the current index's row. With neither, or with a row
// outside the model, it returns an empty DekDifferenceRow, which is passed on to CorrectFrozenDek
// as it is.
DekDifferenceRow DekDifferencesPage::selectedRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? m_grid->currentIndex().row() : rows.first().row();
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return {m_model->value(row, QStringLiteral("INVENTURWERT_ID")), m_model->value(row, QStringLiteral("INVENTURWERT_DEKPREIS")),
            m_model->value(row, QStringLiteral("MART_DEKPREIS"))};
}

void DekDifferencesPage::btnDekDiffRefreshClick()
{
    LoadDekDifferences();
}

void DekDifferencesPage::btnDekDiffPrintClick()
{
    Q_EMIT printRequested();
}

// The list reloads only when CorrectFrozenDek returns true; the correction is dated today and
// carries the user's short name.
void DekDifferencesPage::btnDekDiffAusgleichenClick()
{
    const AppContext &ctx = context();
    if (CorrectFrozenDek(context().db(), ctx.prompter(), selectedRow(), ctx.user.shortName, QDate::currentDate()))
        LoadDekDifferences();
}

void DekDifferencesPage::applyAccessRestrictions(const MenuRestrictions &restrictions)
{
    const bool barred = restrictions.disabled.contains(kMenuButton) || restrictions.hidden.contains(kMenuButton);
    m_correct->setEnabled(!barred);
}

// Layout text missing from the profile is passed on as whatever kLayoutKey.read returns.
void DekDifferencesPage::restoreSettings(const ProfileFile &settings)
{
    applyColumnLayout(kLayoutKey.read(settings));
}

void DekDifferencesPage::saveSettings(ProfileFile &settings) const
{
    kLayoutKey.write(settings, columnLayout());
}

// "FIELD,width" in the order the columns are shown.
QString DekDifferencesPage::columnLayout() const
{
    return columnLayoutText(m_grid->horizontalHeader(), [this](int column) { return m_model->columns().at(column).field; });
}

// Fields are mapped back to model columns by name, so the layout text depends on field names, not
// positions.
void DekDifferencesPage::applyColumnLayout(const QString &layout)
{
    applyColumnLayoutText(m_grid->horizontalHeader(), layout,
                          [this](const QString &field) { return m_model->columnOf(field); });
}

} // namespace vk
