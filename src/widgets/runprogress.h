#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

class QLabel;

namespace vk {

// The progress window of a long run (lists, take-over). It appears when
// the run goes on longer than a moment, keeps the windows painted, shows
// how many records are done and offers "Abbrechen". While it is hidden,
// input waits, so that no second run starts; once shown it is modal.
// Cancelling ends the run at its next step with RunCancelled.
class RunProgress : public QDialog
{
    Q_OBJECT

public:
    RunProgress(QWidget *parent, const QString &text, int showAfterMs);

    // The callback a run calls once per record.
    std::function<void()> callback();
    void step();
    bool cancelRequested() const { return m_cancelRequested; }

    // Runs work in a thread of its own, so that the windows answer while it
    // waits for the database: work calls the step it is given once per
    // record, from its thread; this thread shows the count and the window
    // after the delay, and meanwhile lets no input through to the windows
    // below. Cancelling ends the work at its next step. What the work
    // throws is thrown here once it has ended.
    // The work must not touch widgets or this thread's database connection.
    void runInThread(const std::function<void(const std::function<void()> &step)> &work);

public Q_SLOTS:
    // Escape and the window's close button cancel as well.
    void reject() override;

private:
    void update();

    QLabel *m_done;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceUpdate;
    int m_showAfterMs;
    qint64 m_steps = 0;
    std::atomic<bool> m_cancelRequested = false;
};

} // namespace vk
