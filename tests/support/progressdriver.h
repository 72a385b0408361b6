#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace vk::test {

// Clicks "Abbrechen" in the progress window of the next long run as soon as
// the window shows. The returned flag tells whether it was clicked; the
// watch ends after about ten seconds.
inline std::shared_ptr<bool> cancelNextRun()
{
    auto clicked = std::make_shared<bool>(false);
    auto watch = std::make_shared<std::function<void(QDeadlineTimer)>>();
    // Looks again whenever events are processed, as a run does only now and then.
    *watch = [clicked, weakWatch = std::weak_ptr(watch)](QDeadlineTimer until) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("dlgFortschritt") || !w->isVisible())
                continue;
            if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("btnFortschrittAbbrechen"))) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                *clicked = true;
                return;
            }
        }
        if (!until.hasExpired())
            if (auto next = weakWatch.lock())
                QTimer::singleShot(0, [next, until] { (*next)(until); });
    };
    QTimer::singleShot(0, [watch] { (*watch)(QDeadlineTimer(10000)); });
    return clicked;
}

} // namespace vk::test
