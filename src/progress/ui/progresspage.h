#pragma once

#include "progress/core/progresstracker.h"
#include "widgets/pagewidget.h"

#include <QThread>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QTimer;
class QTreeView;

namespace vk {

class ProgressTreeModel;

// The page "Zählfortschritt": the tree branch -> storage location -> main
// group with what is counted and open, and the counters of the period
// below. While shown it refreshes itself every few seconds; the statements
// run on a connection of their own in a worker thread, so input goes on,
// and the expanded rows and the selection stay. The worker keeps the
// connection and what it read, so that a refresh by itself reads only the
// bookings that changed; showing the page and the button read all.
class ProgressPage : public PageWidget
{
    Q_OBJECT

public:
    explicit ProgressPage(AppContext &ctx, QWidget *parent = nullptr);
    ~ProgressPage() override;

    bool prepareToOpen() override;
    void refreshPage() override { refreshNow(); }
    void restoreSettings(const ProfileFile &settings) override;
    void saveSettings(ProfileFile &settings) const override;

    // Starts a refresh unless one runs; then one follows it.
    void refreshNow(ProgressTracker::Read read = ProgressTracker::Read::Full);
    // Opens the open positions of the current row.
    void showOpenPositions();

    QTreeView *tree() const { return m_tree; }
    ProgressTreeModel *model() const { return m_model; }
    QAction *openPositionsAction() const { return m_openPositions; }
    int refreshSeconds() const { return m_refreshSeconds; }
    bool refreshRunning() const { return m_running; }

Q_SIGNALS:
    // A refresh has been shown (or its failure).
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Result;
    struct Worker;
    void apply(const Result &result);
    void showCounters(const CountProgress &progress);

    QTreeView *m_tree;
    ProgressTreeModel *m_model;
    QTableWidget *m_counters;
    QLabel *m_stand;
    QTimer *m_timer;
    QMenu *m_popup;
    QAction *m_openPositions;
    int m_refreshSeconds;
    bool m_running = false;
    bool m_pending = false;
    ProgressTracker::Read m_pendingRead = ProgressTracker::Read::Changes;
    bool m_shownOnce = false;
    // One worker thread: refreshes never overlap, and the page waits for it
    // when it goes. Its state is used in that thread only.
    QThread m_thread;
    QObject *m_workerContext;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vk
