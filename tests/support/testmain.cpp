#include "common/errorlog.h"
#if VK_TEST_APPLICATION == 2
#include "widgets/vkapplication.h"
#elif VK_TEST_APPLICATION == 1
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <QTemporaryDir>
#include <gtest/gtest.h>

// One application object for all tests of an executable: the widget
// application where pages and dialogs are tested, a GUI application where
// documents need fonts, a core application for the rest. All run headless
// under the offscreen platform.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
#if VK_TEST_APPLICATION == 2
    vk::VkApplication app(argc, argv);
#elif VK_TEST_APPLICATION == 1
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Errors that tests provoke stay out of the user's own error log.
    QTemporaryDir logFolder;
    vk::ErrorLog::setFileName(logFolder.filePath(QStringLiteral("VkInventur-Fehler.log")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
