#include "runprogress.h"

#include "common/silentabort.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <thread>

namespace vk {

namespace {

// How often a run lets the windows paint themselves.
constexpr qint64 kUpdateEveryMs = 100;
// How often the window looks at a run in another thread.
constexpr int kLookEveryMs = 20;

} // namespace

RunProgress::RunProgress(QWidget *parent, const QString &text, int showAfterMs)
    : QDialog(parent)
    , m_showAfterMs(showAfterMs)
{
    setObjectName(QStringLiteral("dlgFortschritt"));
    setWindowTitle(QStringLiteral("Bitte warten"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0); // the number of records is not known beforehand
    bar->setTextVisible(false);
    layout->addWidget(bar);
    m_done = new QLabel(this);
    m_done->setObjectName(QStringLiteral("labFortschritt"));
    layout->addWidget(m_done);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btnFortschrittAbbrechen"));
    cancel->setAutoDefault(false);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &RunProgress::reject);
    setMinimumWidth(360);
}

std::function<void()> RunProgress::callback()
{
    return [this] { step(); };
}

void RunProgress::step()
{
    // The run begins with its first record (after any question before it).
    if (m_steps++ == 0) {
        m_sinceStart.start();
        m_sinceUpdate.start();
        if (m_showAfterMs <= 0)
            update();
    } else if (m_sinceUpdate.elapsed() >= kUpdateEveryMs) {
        update();
    }
    if (m_cancelRequested)
        throw RunCancelled();
}

void RunProgress::update()
{
    m_sinceUpdate.restart();
    if (!isVisible() && m_sinceStart.elapsed() >= m_showAfterMs)
        show();
    m_done->setText(QStringLiteral("Bearbeitet: %1").arg(m_steps));
    // Hidden, the window lets no input through; shown, it is modal and
    // only its own button takes input.
    QApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void RunProgress::runInThread(const std::function<void(const std::function<void()> &step)> &work)
{
    std::atomic<qint64> steps = 0;
    std::atomic<bool> finished = false;
    std::exception_ptr thrown;
    const std::function<void()> step = [this, &steps] {
        steps.fetch_add(1, std::memory_order_relaxed);
        if (m_cancelRequested)
            throw RunCancelled();
    };
    // A window asked for at once is there, and has taken a click, before
    // the work begins.
    m_steps = 0;
    m_sinceStart.start();
    m_sinceUpdate.start();
    if (m_showAfterMs <= 0)
        update();
    std::thread worker([&] {
        try {
            work(step);
        } catch (...) {
            thrown = std::current_exception();
        }
        finished = true;
    });

    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (finished) {
            loop.quit();
            return;
        }
        if (m_sinceUpdate.elapsed() < kUpdateEveryMs)
            return;
        m_sinceUpdate.restart();
        m_steps = steps.load(std::memory_order_relaxed);
        m_done->setText(QStringLiteral("Bearbeitet: %1").arg(m_steps));
        if (!isVisible() && m_sinceStart.elapsed() >= m_showAfterMs) {
            show();
            // Shown, the window is modal: the loop may let input through now.
            loop.quit();
        }
    });
    look.start(kLookEveryMs);
    // Hidden, the window lets no input through; shown, it is modal and
    // only its own button takes input.
    while (!finished)
        loop.exec(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    m_steps = steps.load();
    if (thrown)
        std::rethrow_exception(thrown);
}

void RunProgress::reject()
{
    m_cancelRequested = true;
}

} // namespace vk
