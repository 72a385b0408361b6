#include "app/widgets/style.h"
#include "app/widgets/vkapplication.h"
#include "app/widgets/widgetprompter.h"
#include "ui/frmmain.h"

#include <QDir>

int main(int argc, char *argv[])
{
    vk::VkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VkInventur"));
    QApplication::setApplicationDisplayName(vk::kAppTitle);
    QApplication::setApplicationVersion(vk::kVersionText);
    vk::applyProgramStyle(app);

    vk::WidgetPrompter prompter;
    app.setPrompter(&prompter);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    vk::TFrmMain window(prompter, QApplication::applicationDirPath() + QDir::separator(), arguments);
    prompter.setParent(&window);
    if (!window.startUp())
        return 1;
    window.show();
    return app.exec();
}
