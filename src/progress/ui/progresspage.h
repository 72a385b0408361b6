#pragma once

#include "progress/core/countprogress.h"
#include "widgets/pagewidget.h"

#include <QThreadPool>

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
// and the expanded rows and the selection stay.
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
    void refreshNow();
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
    bool m_shownOnce = false;
    // One worker: refreshes never overlap, and the page waits for it when it goes.
    QThreadPool m_worker;
};

} // namespace vk
