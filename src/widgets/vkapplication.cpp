#include "vkapplication.h"

#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/query.h"

#include <QCursor>

namespace vk {

VkApplication::VkApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VkApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
        // The error was shown already; the action just ends.
    } catch (const DbError &e) {
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, e.message());
    } catch (const std::exception &e) {
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, QString::fromLocal8Bit(e.what()));
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return true;
}

void showBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace vk
