/*
 * Holds the program's guard around event delivery, the switch to Qt's German texts, and the
 * busy-cursor toggle. notify wraps each event delivery, so an exception from a slot or event
 * handler ends there. It is logged, shown through the prompter once setPrompter has given one, and
 * the event counts as handled. Before a prompter is set, errors are only logged.
 */
#include "vkapplication.h"

#include "common/errorlog.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/query.h"

#include <QCursor>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
        const QString heading = QStringLiteral("Bei einer Datenbankaktion ist ein unerwarteter Fehler aufgetreten.");
        // The log gets the entry whether or not a prompter is set.
        ErrorLog::append(heading, e.message());
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, heading + QStringLiteral("\n\nMeldung der Datenbank:\n") + e.message());
    } catch (const std::exception &e) {
        const QString heading = QStringLiteral("Im Programm ist ein unerwarteter Fehler aufgetreten. Die Aktion "
                                               "wurde abgebrochen.");
        const QString text = QString::fromLocal8Bit(e.what());
        ErrorLog::append(heading, text);
        if (m_prompter)
            m_prompter->message(MsgIcon::Error, heading + QStringLiteral("\n\n") + text);
    }
    // Each setOverrideCursor pushes onto a stack, so every override is popped; otherwise a busy
    // cursor set before the throw would stay.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Returning true reports the event as handled, so the exception goes no further.
    return true;
}

bool useGermanLanguage()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Where Qt is installed (Debian: qt6-translations-l10n), else beside
    // the program (a Windows installation brings its own catalogues).
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                              QCoreApplication::applicationDirPath()};
    // Parented to the application, the translator stays alive once installed. The folders are
    // tried in order, and the first that holds a German qtbase catalogue is used.
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : folders) {
        if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // When no folder has the catalogue, the translator is freed; the default locale set above
    // stays German.
    delete translator;
    return false;
}

void showBusyCursor(bool busy)
{
    // Each true pushes an override and each false pops one, so calls must pair; a false with no
    // override set does nothing.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace vk
