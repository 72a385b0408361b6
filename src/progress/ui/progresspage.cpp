/*
 * Shows the count progress as a tree of places and a table of counters, refreshed when the page is
 * shown, by its button and by a timer while it is visible. Each refresh runs on a worker thread
 * that keeps its own connection and ProgressTracker, so the tracker's state lasts from one refresh
 * to the next and the GUI thread never waits on the database. refreshNow copies what the worker
 * needs and posts a call to the worker's context object; the result comes back queued to the
 * application object, and apply runs only if the page still exists. Only one refresh runs at a
 * time: requests made meanwhile merge into one pending refresh. apply keeps expanded rows and the
 * selection by their paths across the new tree.
 */
#include "progresspage.h"

#include "common/prompter.h"
#include "common/profilefile.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "lists/ui/listpage.h"
#include "openpositionspage.h"
#include "progress/core/progresslists.h"
#include "progresstreemodel.h"
#include "session/appcontext.h"
#include "sharebardelegate.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

namespace vk {

// When ok is false, error holds the reason and progress is left empty; apply then ignores it.
struct ProgressPage::Result
{
    bool ok = false;
    CountProgress progress;
    QString error;
};

// Used only inside calls run on the worker thread, and deleted there by the destructor.
struct ProgressPage::Worker
{
    // A failed statement's message goes to the page's status line: a refresh
    // every few seconds must not pile up dialogs.
    KeptMessagePrompter prompter;
    std::unique_ptr<Database> connection;
    ProgressTracker tracker;

    // The connection of the last refresh while it fits the page's.
    Database *connect(const ConnectionConfig &config, const QString &prefix, const RegionalSettings &regional,
                      QString *error)
    {
        // A changed configuration drops the connection, and with it the tracker's kept state.
        if (connection && connection->config() != config)
            connection.reset();
        if (!connection) {
            // A new connection starts with an empty tracker, so its first refresh reads everything
            // from that connection.
            tracker = ProgressTracker();
            // The name gets a new random UUID, so it differs for each connection opened.
            auto fresh = std::make_unique<Database>(QStringLiteral("dbVARNIK_Fortschritt_")
                                                    + QUuid::createUuid().toString(QUuid::Id128));
            fresh->setPrompter(&prompter);
            // On failure the connection stays empty and the next refresh tries to open one again.
            if (!fresh->open(config)) {
                *error = fresh->lastError();
                return nullptr;
            }
            connection = std::move(fresh);
        }
        // Regional settings and table prefix are set on every call, since they can change while
        // the configuration stays the same.
        connection->setRegionalSettings(regional);
        connection->setTablePrefix(prefix);
        return connection.get();
    }
};

// The worker context has no parent because it is moved to another thread; the destructor deletes
// it by hand.
ProgressPage::ProgressPage(AppContext &ctx, QWidget *parent)
    : PageWidget(ctx, QStringLiteral("tsZaehlFortschritt"), QStringLiteral("Zählfortschritt"),
                 QStringLiteral("btnFortschrittZurueck"), parent)
    , m_refreshSeconds(progressKeys::refreshSeconds.defaultValue)
    , m_workerContext(new QObject)
    , m_worker(std::make_unique<Worker>())
{
    // One thread serves every refresh, so queued calls to it run strictly one after another.
    m_workerContext->moveToThread(&m_thread);
    m_thread.start();
    m_stand = new QLabel(this);
    m_stand->setObjectName(QStringLiteral("labFortschrittStand"));
    titleBar()->insertWidget(1, m_stand);
    auto *refresh = new QPushButton(QStringLiteral("Anzeige aktualisieren"), this);
    refresh->setObjectName(QStringLiteral("btnAnzFortschritt"));
    refresh->setToolTip(QStringLiteral("Anzeige aktualisieren (F5)"));
    titleBar()->insertWidget(titleBar()->count() - 1, refresh);
    connect(refresh, &QPushButton::clicked, this, [this] { refreshNow(); });

    m_model = new ProgressTreeModel(ctx.regional(), this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tvFortschritt"));
    m_tree->setModel(m_model);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setItemDelegateForColumn(ProgressTreeModel::Share, new ShareBarDelegate(m_tree));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(ProgressTreeModel::Place, QHeaderView::Stretch);
    m_tree->setColumnWidth(ProgressTreeModel::Share, 160);
    body()->addWidget(m_tree, 3);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popFortschritt"));
    m_openPositions = m_popup->addAction(QStringLiteral("Offene Positionen anzeigen"));
    m_openPositions->setObjectName(QStringLiteral("popOffenePositionen"));
    connect(m_openPositions, &QAction::triggered, this, &ProgressPage::showOpenPositions);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_tree->indexAt(pos);
        if (!index.isValid())
            return;
        m_tree->setCurrentIndex(index);
        m_popup->popup(m_tree->viewport()->mapToGlobal(pos));
    });

    auto *countersTitle = new QLabel(QStringLiteral("Zähler im Inventurzeitraum"), this);
    body()->addWidget(countersTitle);
    m_counters = new QTableWidget(0, 4, this);
    m_counters->setObjectName(QStringLiteral("grdZaehler"));
    m_counters->setHorizontalHeaderLabels({QStringLiteral("Zähler"), QStringLiteral("Buchungen heute"),
                                           QStringLiteral("Buchungen letzte Stunde"), QStringLiteral("Letzte Buchung")});
    m_counters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counters->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_counters->verticalHeader()->hide();
    // Headers and times are short texts: each column as wide as its longest.
    m_counters->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_counters->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(m_counters, 1);

    m_timer = new QTimer(this);
    // Timer refreshes ask only for changes; the tracker itself decides when a full read is due.
    connect(m_timer, &QTimer::timeout, this, [this] { refreshNow(ProgressTracker::Read::Changes); });
}

// The worker is released so it is not deleted on the GUI thread; the blocking call returns only
// after any refresh queued before it has finished and the worker is gone.
ProgressPage::~ProgressPage()
{
    // The connection closes in the thread that opened it, after a refresh
    // still running there.
    Worker *worker = m_worker.release();
    QMetaObject::invokeMethod(m_workerContext, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_workerContext;
}

// The page opens only when a count period is defined.
bool ProgressPage::prepareToOpen()
{
    return context().period().isDefined();
}

void ProgressPage::restoreSettings(const ProfileFile &settings)
{
    m_refreshSeconds = progressKeys::refreshSeconds.read(settings);
    // Only a running timer is restarted with the new interval; a value of zero or less leaves it
    // stopped. A stopped timer waits for showEvent.
    if (m_timer->isActive()) {
        m_timer->stop();
        if (m_refreshSeconds > 0)
            m_timer->start(m_refreshSeconds * 1000);
    }
}

void ProgressPage::saveSettings(ProfileFile &settings) const
{
    progressKeys::refreshSeconds.write(settings, m_refreshSeconds);
}

void ProgressPage::showEvent(QShowEvent *event)
{
    PageWidget::showEvent(event);
    refreshNow();
    if (m_refreshSeconds > 0)
        m_timer->start(m_refreshSeconds * 1000);
}

void ProgressPage::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    PageWidget::hideEvent(event);
}

// While a refresh runs, requests become one pending refresh and a full read wins: Changes, then
// Full, then Changes during one run leaves m_pendingRead at Full, because a later Changes only
// sets it when nothing is pending yet.
void ProgressPage::refreshNow(ProgressTracker::Read read)
{
    if (m_running) {
        if (!m_pending || read == ProgressTracker::Read::Full)
            m_pendingRead = read;
        m_pending = true;
        return;
    }
    m_running = true;
    m_pending = false;
    // Everything the worker needs is copied here, so the worker thread never touches the page, the
    // context or the main connection.
    Database &db = context().db();
    const ConnectionConfig config = db.config();
    const QString prefix = db.tablePrefix();
    const RegionalSettings regional = db.regional();
    const ProgressContext progressCtx = progressContextFrom(listContextFrom(context()));
    // The page may be closed before the result arrives; the guarded pointer lets the delivery see
    // that.
    const QPointer<ProgressPage> self(this);
    // The raw pointer stays valid, because the destructor deletes the worker only after the calls
    // queued before it have run.
    Worker *worker = m_worker.get();
    QMetaObject::invokeMethod(m_workerContext, [self, worker, config, prefix, regional, progressCtx, read] {
        Result result;
        // Cleared so the kept message belongs to this refresh only.
        worker->prompter.clear();
        if (Database *connection = worker->connect(config, prefix, regional, &result.error)) {
            try {
                result.progress = worker->tracker.refresh(*connection, progressCtx, read);
                result.ok = true;
            } catch (const SilentAbort &) {
                result.error = worker->prompter.text();
            } catch (const std::exception &e) {
                result.error = QString::fromLocal8Bit(e.what());
            }
            // A connection that failed is opened anew by the next refresh.
            if (!result.ok)
                worker->connection.reset();
        }
        // Posted to the application object, which lives on the GUI thread, so apply runs there.
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                if (self)
                    self->apply(result);
            },
            Qt::QueuedConnection);
    });
}

// m_running is cleared first so the pending refresh below can start.
void ProgressPage::apply(const Result &result)
{
    m_running = false;
    if (!result.ok) {
        // The last figures stay; the line says why they are old.
        m_stand->setText(QStringLiteral("Aktualisierung fehlgeschlagen: ") + result.error.simplified());
    } else {
        // Indexes do not survive setTree, so the expanded branches and their locations, two levels
        // deep, are remembered by path.
        QList<QStringList> expanded;
        for (int b = 0; b < m_model->rowCount(); ++b) {
            const QModelIndex branch = m_model->index(b, 0);
            if (m_tree->isExpanded(branch))
                expanded << m_model->pathOf(branch);
            for (int l = 0; l < m_model->rowCount(branch); ++l) {
                const QModelIndex location = m_model->index(l, 0, branch);
                if (m_tree->isExpanded(location))
                    expanded << m_model->pathOf(location);
            }
        }
        const QStringList current = m_model->pathOf(m_tree->currentIndex());
        m_model->setTree(result.progress.tree(context().multiStore));
        // After the first result, only the paths kept above decide what is open.
        if (!m_shownOnce) {
            // The first time the branches are open: their locations are what one looks at.
            m_tree->expandToDepth(0);
            m_shownOnce = true;
        }
        for (const QStringList &path : expanded) {
            const QModelIndex index = m_model->indexOfPath(path);
            if (index.isValid())
                m_tree->expand(index);
        }
        const QModelIndex selected = m_model->indexOfPath(current);
        if (selected.isValid())
            m_tree->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
        // The recount column is shown only when the progress knows recounts.
        m_tree->setColumnHidden(ProgressTreeModel::Recounts, !result.progress.recountsKnown);
        showCounters(result.progress);
        m_stand->setText(QStringLiteral("Stand: ") + result.progress.readAt.toString(QStringLiteral("HH:mm:ss")));
    }
    // The pending refresh starts once the new figures are shown, with the read that won while
    // waiting.
    if (m_pending)
        refreshNow(m_pendingRead);
    // Emitted after a failure too, so listeners learn that the refresh ended.
    Q_EMIT refreshed();
}

void ProgressPage::showCounters(const CountProgress &progress)
{
    const RegionalSettings &regional = context().regional();
    // Setting the row count first drops surplus rows; setItem replaces the items of rows kept.
    m_counters->setRowCount(int(progress.counters.size()));
    for (int row = 0; row < progress.counters.size(); ++row) {
        const CounterActivity &counter = progress.counters[row];
        const auto cell = [&](int column, const QString &text, bool number) {
            auto *item = new QTableWidgetItem(text);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_counters->setItem(row, column, item);
        };
        cell(0, counter.user, false);
        cell(1, QString::number(counter.today), true);
        cell(2, QString::number(counter.lastHour), true);
        cell(3,
             counter.lastBooking.isValid() ? regional.formatDate(counter.lastBooking.date()) + QLatin1Char(' ')
                                                 + counter.lastBooking.time().toString(QStringLiteral("HH:mm"))
                                           : QString(),
             false);
    }
}

// Nothing opens when no row is current.
void ProgressPage::showOpenPositions()
{
    const ProgressNode *node = m_model->node(m_tree->currentIndex());
    if (!node)
        return;
    // The page as parent ties the window's life to it at the latest, while the window still shows
    // separately.
    auto *page = new OpenPositionsPage(context(), OpenPositionsFilter::forNode(*node), this);
    page->setWindowTitle(QStringLiteral("Offene Positionen: ") + m_model->pathOf(m_tree->currentIndex()).join(QStringLiteral(" / ")));
    page->show();
    // The list is generated at once, so the window never opens empty.
    page->btnAnzOffenClick();
}

} // namespace vk
