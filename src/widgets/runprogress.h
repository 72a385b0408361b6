#pragma once

#include <QDialog>
#include <QElapsedTimer>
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
    bool m_cancelRequested = false;
};

} // namespace vk
