#include "app/widgets/vkapplication.h"
#include "common/errorlog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One application object for all tests of an executable, so that widget
// tests run headless under the offscreen platform.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    vk::VkApplication app(argc, argv);
    // Errors that tests provoke stay out of the user's own error log.
    QTemporaryDir logFolder;
    vk::ErrorLog::setFileName(logFolder.filePath(QStringLiteral("VkInventur-Fehler.log")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
