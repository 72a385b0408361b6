/*
 * Builds the inventory protocol page: an options row, a filter row and a search row, with the
 * ProtocolModel grid below them. The refresh buttons, both check boxes, Enter in the search field
 * and a click on a column title all lead to refreshProtocol. It gathers the widgets' state into a
 * ProtocolFilter, loads the recount bookings, reopens the model and selects the first row. A
 * context menu cancels the current booking and reloads the grid. restoreSettings and saveSettings
 * keep the main-group choice and the column layout in the profile.
 */
#include "protocolpage.h"

#include "session/appcontext.h"
#include "widgets/columnlayout.h"
#include "widgets/groupfilter.h"
#include "widgets/rowgrid.h"
#include "common/preference.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/query.h"
#include "db/sqldialect.h"
#include "protocolmodel.h"
#include "inventory/core/recountstore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vk {

namespace {

// Stores the combo's index, not its text; 0 when nothing is stored.
const Preference<int> kMainGroupKey{kInvSettingsSection, QStringLiteral("cboProtFilterObergruppe"), 0};
const Preference<QString> kLayoutKey = gridLayoutKey(QStringLiteral("Columns"));

const QString kRefreshText = QStringLiteral("Anzeige aktualisieren");
const QString kRefreshHint = QStringLiteral("Anzeige aktualisieren (F5)");
const QString kCancelQuestion = QStringLiteral("Wollen Sie jetzt wirklich diesen Protokoll-Eintrag\r\nstornieren?");

// The buddy lets a mnemonic in the caption, such as "&Suchen:", move focus to the field.
QLabel *captionFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The combo's width follows its contents, but it is never narrower than 10 characters.
QComboBox *dropDown(const QString &name, const QString &hint, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setToolTip(hint);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(10);
    return combo;
}

} // namespace

ProtocolPage::ProtocolPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsInvProtokoll"), QStringLiteral("Inventur-Protokoll"),
                 QStringLiteral("btnZurueckProt"), parent)
    , m_model(new ProtocolModel(ctx.db(), this))
{
    m_titleRefreshButton = new QToolButton(this);
    m_titleRefreshButton->setObjectName(QStringLiteral("LMDSpeedButton7"));
    m_titleRefreshButton->setText(kRefreshText);
    m_titleRefreshButton->setToolTip(kRefreshHint);
    m_titleRefreshButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_titleRefreshButton->setAutoRaise(true);
    // Clicking it leaves keyboard focus where it was.
    m_titleRefreshButton->setFocusPolicy(Qt::NoFocus);
    connect(m_titleRefreshButton, &QToolButton::clicked, this, &ProtocolPage::refreshProtocol);
    // Placed just before the title bar's last item.
    titleBar()->insertWidget(titleBar()->count() - 1, m_titleRefreshButton);

    body()->addWidget(buildOptionsRow());
    body()->addWidget(buildFilterRow());
    body()->addWidget(buildSearchRow());
    buildGrid();
    // Stretch 1 gives the grid all the height the three rows leave.
    body()->addWidget(m_grid, 1);
}

QWidget *ProtocolPage::buildOptionsRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    m_refreshButton = new QPushButton(kRefreshText, row);
    m_refreshButton->setObjectName(QStringLiteral("btnAnzProt"));
    m_refreshButton->setToolTip(kRefreshHint);
    m_refreshButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(m_refreshButton, &QPushButton::clicked, this, &ProtocolPage::refreshProtocol);
    layout->addWidget(m_refreshButton);
    layout->addSpacing(16);

    m_archive = new QCheckBox(QStringLiteral("Inventur-Archiv anzeigen!"), row);
    m_archive->setObjectName(QStringLiteral("chkProtInventurArchiv"));
    // clicked fires only on user action, so a programmatic setChecked does not reload.
    connect(m_archive, &QCheckBox::clicked, this, &ProtocolPage::refreshProtocol);
    layout->addWidget(m_archive);
    layout->addSpacing(16);

    m_currentOnly = new QCheckBox(QStringLiteral("Nur aktuelle anzeigen"), row);
    m_currentOnly->setObjectName(QStringLiteral("chkInvProtAnzeigeNurAktuelle"));
    // Checked by default, so the first load shows current entries only.
    m_currentOnly->setChecked(true);
    connect(m_currentOnly, &QCheckBox::clicked, this, &ProtocolPage::refreshProtocol);
    layout->addWidget(m_currentOnly);

    auto *explanation = new QLabel(QStringLiteral("Diese Option zeigt nur die noch nicht übernommenen Erfassungen an. "
                                                  "Erfassungen, die schon in die Bestände übernommen wurden, werden "
                                                  "dann ausgeblendet."),
                                   row);
    explanation->setObjectName(QStringLiteral("labInvProtAnzeigeNurAktuelle"));
    explanation->setProperty("role", QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation, 1);
    return row;
}

QWidget *ProtocolPage::buildFilterRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    m_storageLocation = dropDown(QStringLiteral("cboProtFilterLagerort"), QStringLiteral("Lagerort wählen. Leer: Alle!"), row);
    // The empty first entry reaches the filter as an empty location text.
    m_storageLocation->addItem(QString());
    layout->addWidget(captionFor(QStringLiteral("Nur Lagerort:"), m_storageLocation, row));
    layout->addWidget(m_storageLocation);
    layout->addSpacing(16);

    m_mainGroup = dropDown(QStringLiteral("cboProtFilterObergruppe"), QString(), row);
    m_group = dropDown(QStringLiteral("cboProtFilterGruppe"), QString(), row);
    // currentFilter later reads both group choices through m_groups rather than from the combos.
    m_groups = new GroupFilter(context(), m_mainGroup, m_group, GroupFilter::Matching::UpperCase, this);
    m_groups->fillMainGroups();
    layout->addWidget(new QLabel(QStringLiteral("Nur..."), row));
    layout->addWidget(captionFor(QStringLiteral("Obergruppe:"), m_mainGroup, row));
    layout->addWidget(m_mainGroup);
    layout->addWidget(captionFor(QStringLiteral("Gruppe:"), m_group, row));
    layout->addWidget(m_group);
    layout->addSpacing(16);

    m_sort = dropDown(QStringLiteral("cboProtSort"), QStringLiteral("Sortierung wählen"), row);
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sort->setMinimumContentsLength(36);
    m_sort->addItems(ProtocolSortItems());
    // Without a chosen order the protocol comes in the database's order.
    m_sort->setCurrentIndex(-1);
    layout->addWidget(captionFor(QStringLiteral("Sortierung:"), m_sort, row));
    layout->addWidget(m_sort, 1);
    return row;
}

QWidget *ProtocolPage::buildSearchRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setToolTip(QStringLiteral("Suchbegriff eingeben, bezieht sich auf die Angabe rechts!  "
                                        "Suche mit ENTER oder F5 starten"));
    m_search->setMinimumWidth(200);
    m_search->installEventFilter(this);
    // The search field writes upper case, character by character as the servers do.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = SqlUpper(text);
        // Returning here when nothing changed avoids resetting the text and moving the cursor.
        if (upper == text)
            return;
        const int position = m_search->cursorPosition();
        m_search->setText(upper);
        // setText puts the cursor at the end; the old position is restored so typing mid-text
        // continues in place.
        m_search->setCursorPosition(position);
    });
    layout->addWidget(captionFor(QStringLiteral("&Suchen:"), m_search, row));
    layout->addWidget(m_search);
    layout->addWidget(new QLabel(QStringLiteral("in"), row));

    // Holds the field name the search applies to; titleClicked changes it.
    m_searchColumn = new QLabel(kDefaultSearchColumn, row);
    m_searchColumn->setObjectName(QStringLiteral("labOrderByProt"));
    m_searchColumn->setToolTip(QStringLiteral("Sortierung wählen durch Klick auf die Tabellen-Überschrift"));
    QFont bold = m_searchColumn->font();
    bold.setBold(true);
    m_searchColumn->setFont(bold);
    m_searchColumn->setMinimumWidth(140);
    layout->addWidget(m_searchColumn);
    layout->addSpacing(16);

    m_searchHint = new QLabel(QStringLiteral("Geben Sie einen Suchbegriff ein und wählen ggf. weitere Filter aus. "
                                             "Starten Sie die Suche mit der Taste ENTER oder F5. Die Suche bezieht "
                                             "sich auf die o.a. Filiale, wenn dort eine angegeben wurde."),
                              row);
    m_searchHint->setObjectName(QStringLiteral("labProtHinweis"));
    m_searchHint->setProperty("role", QStringLiteral("explanation"));
    m_searchHint->setWordWrap(true);
    // The row keeps its height whether the hint shows or not.
    QSizePolicy keepSpace = m_searchHint->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_searchHint->setSizePolicy(keepSpace);
    // eventFilter shows the hint only while the search field has focus.
    m_searchHint->setVisible(false);
    layout->addWidget(m_searchHint, 1);
    return row;
}

void ProtocolPage::buildGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdProt"));
    m_grid->setModel(m_model);
    m_grid->setFont(ProtocolModel::gridFont());
    setUpRowGrid(m_grid);
    m_grid->setAlternatingRowColors(false);
    m_grid->setWordWrap(false);
    // Fixed row heights, so every row is drawn at the same height.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView *header = m_grid->horizontalHeader();
    header->setFont(ProtocolModel::gridFont());
    header->setSectionsClickable(true);
    // Columns can be reordered; saved layouts record them by field name, not by position.
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: black; padding: 1px 4px;"
                                         " border: none; border-right: 1px solid #c0c0c0;"
                                         " border-bottom: 1px solid #c0c0c0; }")
                              .arg(ProtocolModel::titleBackground().name()));
    // Two title lines make room for titles split at "~".
    setTitleLines(m_grid, 2);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { titleClicked(m_model->fieldName(column)); });
    // Defaults first; restoreSettings may override them with a saved layout.
    applyDefaultColumnWidths();

    m_popup = new QMenu(m_grid);
    m_popup->setObjectName(QStringLiteral("popInvProt"));
    m_cancelAction = m_popup->addAction(QStringLiteral("Diesen Eintrag stornieren"));
    m_cancelAction->setObjectName(QStringLiteral("popInvProtStorno"));
    connect(m_cancelAction, &QAction::triggered, this, &ProtocolPage::cancelCurrentBooking);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableView::customContextMenuRequested, this, &ProtocolPage::showPopupMenu);
}

void ProtocolPage::applyDefaultColumnWidths()
{
    // Width = character count × width of '0' + 10 px. Example: ARTNR has 16 characters, so with a
    // '0' 7 px wide its column is 122 px.
    const int charWidth = QFontMetrics(ProtocolModel::gridFont()).horizontalAdvance(QLatin1Char('0'));
    const QList<ProtocolColumn> &columns = protocolColumns();
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).widthChars * charWidth + 10);
}

bool ProtocolPage::prepareToOpen()
{
    // Always returns true, so the page opens even when loading failed.
    try {
        refreshProtocol();
    } catch (const SilentAbort &) {
        // The error was shown; the page opens with an empty grid so that
        // the filters can be changed.
    }
    return true;
}

void ProtocolPage::refreshPage()
{
    refreshProtocol();
}

ProtocolFilter ProtocolPage::currentFilter() const
{
    ProtocolFilter filter;
    filter.archive = m_archive->isChecked();
    filter.currentOnly = m_currentOnly->isChecked();
    filter.customerVariant = context().customerVariant;
    filter.inventoryName = context().period().name;
    filter.branch = context().branchFilter();
    filter.storageLocation = m_storageLocation->currentText();
    filter.mainGroup = m_groups->mainGroup();
    filter.group = m_groups->group();
    filter.searchColumn = m_searchColumn->text();
    filter.searchText = m_search->text();
    filter.sortOrder = m_sort->currentText();
    return filter;
}

void ProtocolPage::refreshProtocol()
{
    // An empty search column is reset to the default before the filter is built.
    if (m_searchColumn->text().isEmpty())
        m_searchColumn->setText(kDefaultSearchColumn);
    // The guard below turns updates back on and redraws the sort indicator even when the load
    // leaves by an exception.
    m_grid->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        m_grid->setUpdatesEnabled(true);
        updateSortIndicator();
    });
    const ProtocolFilter filter = currentFilter();
    // Recorded for the context menu and cancelCurrentBooking, which refuse to cancel archive rows.
    m_showsArchive = filter.archive;
    // Archived rows have numbers of their own: no recount belongs to them.
    QSet<int> recounts;
    if (!filter.archive)
        recounts = RecountStore(context().db()).recountBookings();
    // The set must be in place before open(), because data() reads it while the view fetches rows.
    m_model->setRecountBookings(recounts);
    m_model->open(ProtocolStatement(filter, context().db()));
    if (m_model->rowCount() > 0)
        selectRow(0);
}

void ProtocolPage::updateSortIndicator()
{
    QHeaderView *header = m_grid->horizontalHeader();
    // A sort entry that is not a column field, or no entry at all, hides the indicator; otherwise
    // it is always shown as ascending.
    const int column = m_model->columnOf(m_sort->currentText());
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, Qt::AscendingOrder);
}

void ProtocolPage::titleClicked(const QString &fieldName)
{
    // Empty or computed columns cannot sort; the indicator is put back to what the sort combo
    // says.
    if (fieldName.isEmpty() || IsComputedProtocolColumn(fieldName)) {
        updateSortIndicator();
        return;
    }
    m_searchColumn->setText(fieldName);
    // Each field is added to the sort combo at most once, then selected.
    if (m_sort->findText(fieldName, Qt::MatchExactly) < 0)
        m_sort->addItem(fieldName);
    m_sort->setCurrentIndex(m_sort->findText(fieldName, Qt::MatchExactly));
    refreshProtocol();
}

void ProtocolPage::selectRow(int row)
{
    // Loads batches until the row exists; a row past the end falls back to the last row, and an
    // empty grid selects nothing.
    if (!m_model->ensureRow(row))
        row = m_model->rowCount() - 1;
    if (row < 0)
        return;
    // Keeps the current column; with no current index, column() is -1 and qMax gives 0.
    m_grid->setCurrentIndex(m_model->index(row, qMax(0, m_grid->currentIndex().column())));
    m_grid->scrollTo(m_grid->currentIndex());
}

void ProtocolPage::showPopupMenu(const QPoint &pos)
{
    const QModelIndex index = m_grid->indexAt(pos);
    // A right-click on a cell makes it current; on empty space the menu acts on the row already
    // current.
    if (index.isValid())
        m_grid->setCurrentIndex(index);
    const int row = m_grid->currentIndex().row();
    // Archive rows have numbers of their own: they are not INVENTUR's to cancel.
    m_cancelAction->setEnabled(row >= 0 && !m_showsArchive);
    m_popup->exec(m_grid->viewport()->mapToGlobal(pos));
}

void ProtocolPage::cancelCurrentBooking()
{
    const int row = m_grid->currentIndex().row();
    // Archive rows are not cancelled, and the row is taken before the reload.
    if (row < 0 || m_showsArchive)
        return;
    const int protNr = m_model->protNr(row);
    // Rows without a positive protocol number are skipped.
    if (protNr <= 0)
        return;
    if (!context().prompter().confirm(kCancelQuestion))
        return;
    Query query(context().db(), QStringLiteral("qry1"));
    CancelBooking(query, protNr);
    // After the reload, selectRow returns to the same row position, or to the last row if the grid
    // is now shorter.
    refreshProtocol();
    selectRow(row);
}

bool ProtocolPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_searchHint->setVisible(true);
            break;
        case QEvent::FocusOut:
            m_searchHint->setVisible(false);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                refreshProtocol();
                // Returning true consumes Enter, so the line edit and any default button never see
                // it.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Every event, including focus changes, still reaches the base filter.
    return PageWidget::eventFilter(watched, event);
}

void ProtocolPage::startupListsReady()
{
    m_groups->fillMainGroups();
    m_storageLocation->clear();
    // The empty "all" entry is restored first after clearing.
    m_storageLocation->addItem(QString());
    // A location kept by several branches is offered once.
    for (const StorageLocation &location : context().storageLocations) {
        if (m_storageLocation->findText(location.name, Qt::MatchExactly) < 0)
            m_storageLocation->addItem(location.name);
    }
}

void ProtocolPage::restoreSettings(const ProfileFile &settings)
{
    const int index = kMainGroupKey.read(settings);
    // A stored index outside the current list (say 7 with only 5 main groups) falls back to 0.
    m_mainGroup->setCurrentIndex(index >= 0 && index < m_mainGroup->count() ? index : 0);
    applyColumnLayout(kLayoutKey.read(settings));
}

void ProtocolPage::saveSettings(ProfileFile &settings) const
{
    // No selection (-1) is saved as 0.
    kMainGroupKey.write(settings, qMax(0, m_mainGroup->currentIndex()));
    kLayoutKey.write(settings, columnLayout());
}

// "FIELD,width" in the order the columns are shown.
QString ProtocolPage::columnLayout() const
{
    // Built from field names, so the saved layout stays valid if the column list changes order.
    return columnLayoutText(m_grid->horizontalHeader(), [this](int column) { return m_model->fieldName(column); });
}

void ProtocolPage::applyColumnLayout(const QString &layout)
{
    // Fields are mapped back through columnOf; names it does not know give -1.
    applyColumnLayoutText(m_grid->horizontalHeader(), layout,
                          [this](const QString &field) { return m_model->columnOf(field); });
}

} // namespace vk
