#include "app/widgets/style.h"
#include "app/cli/headlessrun.h"
#include "app/widgets/vkapplication.h"
#include "app/widgets/widgetprompter.h"
#include "ui/frmmain.h"

#include <QDir>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Lists and booking files run without a window, also where there is no display.
    const bool headless = vk::isHeadlessCall(arguments);
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vk::VkApplication app(argc, argv);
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
    if (!window.startUp())
        return 1;
    window.show();
    return app.exec();
}
