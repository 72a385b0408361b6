#include "listpage.h"

#include "session/appcontext.h"
#include "widgets/runprogress.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "previewform.h"
#include "htmlviewer.h"
#include "lists/core/listwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vk {

ListContext listContextFrom(const AppContext &ctx)
{
    ListContext list;
    list.listFolder = ctx.listFolder;
    list.reportFolder = ctx.settings.reportsFolder;
    list.branch = ctx.branchFilter();
    list.multiStore = ctx.multiStore;
    list.period = ctx.period();
    return list;
}

ListPage::ListPage(AppContext &ctx, const QString &pageName, const QString &title, const QString &backButtonName,
                   const QString &viewerName, QWidget *parent)
    : PageWidget(ctx, pageName, title, backButtonName, parent)
{
    m_waitText = new QLabel(QStringLiteral("Die Liste wird erstellt, bitte warten ..."), this);
    m_waitText->setObjectName(QStringLiteral("labListeWarten"));
    m_waitText->hide();
    titleBar()->insertWidget(1, m_waitText);
    m_viewer = new HtmlViewer(this);
    m_viewer->setObjectName(viewerName);
    body()->addWidget(m_viewer, 1);
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &ListPage::findInList);
    auto *findNext = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(findNext, &QShortcut::activated, this, &ListPage::findNextInList);
}

void ListPage::findInList()
{
    const std::optional<QString> text =
        context().prompter().inputText(QStringLiteral("Suchen"), QStringLiteral("Suchen nach:"), m_findText);
    if (!text || text->isEmpty())
        return;
    m_findText = *text;
    findNextInList();
}

void ListPage::findNextInList()
{
    if (m_findText.isEmpty()) {
        findInList();
        return;
    }
    if (!m_viewer->find(m_findText))
        context().prompter().information(QStringLiteral("\"%1\" wurde nicht gefunden.").arg(m_findText));
}

void ListPage::setOptionArea(QWidget *options)
{
    body()->insertWidget(0, options);
}

void ListPage::generate(const std::function<QString(const ListContext &)> &write)
{
    ListContext list = listContextFrom(context());
    RunProgress progress(window(), m_waitText->text(), context().progressDelayMs);
    list.progress = progress.callback();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitText->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    struct Restore
    {
        QLabel *waitText;
        ~Restore()
        {
            waitText->hide();
            QApplication::restoreOverrideCursor();
        }
    };
    QString written;
    try {
        const Restore restore{m_waitText};
        written = write(list);
    } catch (const ListWriteError &e) {
        context().prompter().error(e.message());
        return;
    } catch (const RunCancelled &) {
        // Ended here, not in the event dispatch: the previous list stays.
        return;
    }
    if (!written.isEmpty())
        ShowListFile(m_viewer, written);
}

void ListPage::printList()
{
    PrintWithPreview(window(), m_viewer, context().userSettingsFile, context().regional());
}

void ListPage::fillStorageLocations(QComboBox *combo) const
{
    combo->clear();
    combo->addItem(QString());
    for (const StorageLocation &location : context().storageLocations)
        combo->addItem(location.name);
}

void ListPage::fillMainGroups(QComboBox *combo) const
{
    combo->clear();
    combo->addItem(QString());
    combo->addItems(context().mainGroups);
}

void ListPage::restoreIndex(QComboBox *combo, const ProfileFile &settings, const Preference<int> &key)
{
    // An index past the list selects nothing.
    combo->setCurrentIndex(key.read(settings));
}

void ListPage::saveIndex(const QComboBox *combo, ProfileFile &settings, const Preference<int> &key)
{
    key.write(settings, combo->currentIndex());
}

void ListPage::addTitleButtons(const QString &refreshName, const QString &printName,
                               const std::function<void()> &refresh, const std::function<void()> &print)
{
    auto *refreshButton = new QPushButton(QStringLiteral("Anzeige aktualisieren"), this);
    refreshButton->setObjectName(refreshName);
    refreshButton->setToolTip(QStringLiteral("Anzeige aktualisieren (F5)"));
    auto *printButton = new QPushButton(QStringLiteral("Drucken"), this);
    printButton->setObjectName(printName);
    printButton->setToolTip(QStringLiteral("Liste drucken"));
    titleBar()->insertWidget(titleBar()->count() - 1, refreshButton);
    titleBar()->insertWidget(titleBar()->count() - 1, printButton);
    connect(refreshButton, &QPushButton::clicked, this, refresh);
    connect(printButton, &QPushButton::clicked, this, print);
}

QComboBox *ListPage::optionDropDown(QWidget *parent, const QString &name, const QStringList &items, const QString &hint)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setToolTip(hint);
    combo->setMinimumContentsLength(14);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

} // namespace vk
