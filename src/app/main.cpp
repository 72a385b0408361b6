/*
 * Program entry. It collects the arguments, hands calls without a window to runHeadless, and
 * otherwise builds the application, prompter and main window and runs the event loop. Two
 * environment variables add automated runs once the window is shown: a benchmark that prints the
 * statement count and elapsed time, and a screenshot run for the manual. Both of these runs end
 * the event loop themselves.
 */
#include "widgets/style.h"
#include "app/cli/headlessrun.h"
#include "widgets/vkapplication.h"
#include "widgets/widgetprompter.h"
#include "ui/frmmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {

// VK_BENCH_EXIT_WHEN_SHOWN=1 (the benchmark): once the main window has been
// shown and painted, prints the statements sent so far and the time since
// main() began, then ends without saving anything.
void quitWhenShownForBenchmark(vk::TFrmMain &window, const QElapsedTimer &sinceStart, qint64 &statements)
{
    if (qEnvironmentVariableIntValue("VK_BENCH_EXIT_WHEN_SHOWN") != 1)
        return;
    // A zero-delay timer fires once the event loop runs, after show(). The captured references
    // point to locals of main, which live until app.exec returns.
    QTimer::singleShot(0, &window, [&window, &sinceStart, &statements] {
        window.repaint();
        std::printf("VKBENCH shown statements=%lld main_ms=%lld\n", static_cast<long long>(statements),
                    static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// VK_HELP_SCREENSHOTS=<folder> (scripts/help-screenshots.sh): once shown,
// saves each screen the manual pictures into the folder and ends; 0 when
// every picture was written.
void takeHelpScreenshotsWhenShown(vk::TFrmMain &window)
{
    const QString folder = qEnvironmentVariable("VK_HELP_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Fires 200 ms after the event loop starts. If the benchmark variable is also set, its
    // zero-delay timer ends the loop first, and no screenshots are taken.
    QTimer::singleShot(200, &window, [&window, folder] {
        const std::pair<vk::Page, const char *> screens[] = {
            {vk::Page::Menu, "menue"},           {vk::Page::InvNeu, "neueinventur"},
            {vk::Page::Zaehlliste, "zaehlliste"}, {vk::Page::InvErf, "erfassung"},
            {vk::Page::InvProtokoll, "protokoll"}, {vk::Page::Diffliste, "differenzliste"},
            {vk::Page::Uebernahme, "uebernahme"}, {vk::Page::Auswertungen, "auswertungen"},
            {vk::Page::Sql, "sqlscripts"},
        };
        QDir().mkpath(folder);
        int failed = 0;
        for (const auto &[page, name] : screens) {
            window.showPage(page);
            // Pending events are processed so the switched page is laid out before it is repainted
            // and grabbed.
            QCoreApplication::processEvents();
            window.repaint();
            const QImage shot = window.grab().toImage();
            const QString file = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
            // A null grab or a failed save is counted, and the remaining pages are still tried.
            if (shot.isNull() || !shot.save(file)) {
                std::fprintf(stderr, "Bildschirmfoto %s nicht geschrieben\n", qPrintable(file));
                ++failed;
            }
        }
        QCoreApplication::exit(failed == 0 ? 0 : 1);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Lists and booking files run without a window, also where there is no display.
    const bool headless = vk::isHeadlessCall(arguments);
    // The platform plugin is chosen when the application object is constructed, so this must come
    // first; a platform already set by the caller is kept.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vk::VkApplication app(argc, argv);
    vk::useGermanLanguage();
    // The run without a window returns without an event loop, so the application names and style
    // below are never applied to it.
    if (headless)
        return vk::runHeadless(arguments, QApplication::applicationDirPath() + QDir::separator());
    QApplication::setApplicationName(QStringLiteral("VkInventur"));
    QApplication::setApplicationDisplayName(vk::kAppTitle);
    QApplication::setApplicationVersion(vk::kVersionText);
    vk::applyProgramStyle(app);

    vk::WidgetPrompter prompter;
    app.setPrompter(&prompter);
    vk::TFrmMain window(prompter, QApplication::applicationDirPath() + QDir::separator(), arguments);
    prompter.setParent(&window);
    qint64 statements = 0;
    if (qEnvironmentVariableIntValue("VK_BENCH_EXIT_WHEN_SHOWN") == 1) {
        // Each call with busy true counts as one statement; the hook also keeps the busy cursor.
        window.context().db().setBusyHook([&statements](bool busy) {
            statements += busy ? 1 : 0;
            vk::showBusyCursor(busy);
        });
    }
    // A failed start-up ends with 1 before the window is ever shown.
    if (!window.startUp())
        return 1;
    window.show();
    quitWhenShownForBenchmark(window, sinceStart, statements);
    takeHelpScreenshotsWhenShown(window);
    return app.exec();
}
