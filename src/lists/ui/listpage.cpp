/*
 * Builds the common frame of a list page and runs its lists. The frame is a hidden wait label in
 * the title bar, the HTML viewer filling the body, Ctrl+F and F3 search, and title-bar buttons for
 * refresh, print and export. generate copies the connection settings and list context on the
 * window's thread, then runs the list writer in a worker thread on a second database connection.
 * When that connection cannot be opened, it runs the writer again on the page's own connection.
 * Messages raised in the thread are kept and shown once it ends, and the written file is shown in
 * the viewer from a copy, which export then reads. The combo helpers fill drop-downs and keep
 * their indices in the user settings file.
 */
#include "listpage.h"

#include "session/appcontext.h"
#include "widgets/runprogress.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "previewform.h"
#include "htmlviewer.h"
#include "lists/core/listexport.h"
#include "lists/core/listwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUuid>
#include <QVBoxLayout>

namespace vk {

// Leaves progress unset: generate gives each run its own callback.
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
    // Stays hidden until generate shows it; index 1 puts it right after the title bar's first
    // widget.
    m_waitText = new QLabel(QStringLiteral("Die Liste wird erstellt, bitte warten ..."), this);
    m_waitText->setObjectName(QStringLiteral("labListeWarten"));
    m_waitText->hide();
    titleBar()->insertWidget(1, m_waitText);
    m_viewer = new HtmlViewer(this);
    m_viewer->setObjectName(viewerName);
    body()->addWidget(m_viewer, 1);
    // Ctrl+F asks for a text, F3 repeats the last one (or asks when there is none yet).
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &ListPage::findInList);
    auto *findNext = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(findNext, &QShortcut::activated, this, &ListPage::findNextInList);
}

void ListPage::findInList()
{
    // Prefilled with the last text; cancelling or entering nothing keeps m_findText unchanged and
    // searches nothing.
    const std::optional<QString> text =
        context().prompter().inputText(QStringLiteral("Suchen"), QStringLiteral("Suchen nach:"), m_findText);
    if (!text || text->isEmpty())
        return;
    m_findText = *text;
    findNextInList();
}

void ListPage::findNextInList()
{
    // With no text yet, findInList asks and calls back here only with a non-empty text, so this
    // cannot loop.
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

void ListPage::generate(const ListWrite &write)
{
    // Everything the worker needs from the page's connection is read here, before the thread
    // starts; inside the thread only these copies are used.
    const ListContext list = listContextFrom(context());
    const Database &db = context().db();
    const ConnectionConfig config = db.config();
    const QString prefix = db.tablePrefix();
    const RegionalSettings regional = db.regional();
    RunProgress progress(window(), m_waitText->text(), context().progressDelayMs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitText->show();
    // Paints the wait label and cursor before the long run, without letting clicks or keys
    // through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Declared inside the try below, so unwinding destroys it before any catch runs: the label is
    // hidden and the cursor restored before an error or message box opens.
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
    // No window may open in the list's thread: its messages wait for the end.
    KeptMessagePrompter kept;
    std::unique_ptr<ListCopy> shownCopy;
    // Only the worker sets this to false, and only when its connection fails to open.
    bool secondConnection = true;
    try {
        const Restore restore{m_waitText};
        progress.runInThread([&](const std::function<void()> &step) {
            // A fresh UUID in the connection name keeps each run's connection apart from any other
            // open one.
            Database connection(QStringLiteral("dbVARNIK_Liste_") + QUuid::createUuid().toString(QUuid::Id128));
            connection.setPrompter(&kept);
            if (!connection.open(config)) {
                secondConnection = false;
                return;
            }
            connection.setTablePrefix(prefix);
            connection.setRegionalSettings(regional);
            // A copy per run, so the progress step belongs to this thread's run only.
            ListContext own = list;
            own.progress = step;
            written = write(connection, kept, own);
            // A whole store's list is large: its copy for the viewer is made
            // here too.
            if (!written.isEmpty())
                shownCopy = CopyListForShowing(written);
        });
        if (!secondConnection) {
            // An account allowed one connection only: the list is written
            // on the page's own, here, and the window waits as it did.
            ListContext own = list;
            // Here the writer runs on the window's thread, reporting through the progress object's
            // own callback instead of the thread's step.
            own.progress = progress.callback();
            written = write(context().db(), context().prompter(), own);
        }
    } catch (const ListWriteError &e) {
        context().prompter().error(e.message());
        return;
    } catch (const RunCancelled &) {
        // Ended here, not in the event dispatch: the previous list stays.
        return;
    } catch (const SilentAbort &) {
        // A silent abort still shows what the run kept, e.g. the message explaining why it
        // stopped.
        if (!kept.text().isEmpty())
            context().prompter().message(kept.icon(), kept.text());
        return;
    }
    // Kept messages come first, then the list is shown; an empty file name shows nothing and the
    // old list stays.
    if (!kept.text().isEmpty())
        context().prompter().message(kept.icon(), kept.text());
    if (!written.isEmpty())
        ShowListFile(m_viewer, written, std::move(shownCopy));
}

void ListPage::printList()
{
    PrintWithPreview(window(), m_viewer, context().userSettingsFile, context().regional());
}

void ListPage::addExportButton(const QString &name, const QString &listName)
{
    // Kept for the proposed file name and the sheet name of the export.
    m_listName = listName;
    auto *exportButton = new QPushButton(QStringLiteral("Exportieren…"), this);
    exportButton->setObjectName(name);
    exportButton->setToolTip(QStringLiteral("Liste als Excel-Arbeitsmappe oder CSV-Datei speichern"));
    // count() - 1 places the button just before the title bar's last widget.
    titleBar()->insertWidget(titleBar()->count() - 1, exportButton);
    connect(exportButton, &QPushButton::clicked, this, &ListPage::exportList);
}

void ListPage::exportList()
{
    // The name the viewer shows from, which is its copy of the list rather than the shared list
    // file.
    const QString listFile = m_viewer->fileName();
    if (listFile.isEmpty() || !QFileInfo::exists(listFile)) {
        context().prompter().information(QStringLiteral("Bitte erst die Liste erzeugen."));
        return;
    }
    // The viewer's own copy of the list: what the screen shows, even when
    // another list has replaced the shared list file since.
    ProfileFile settings(context().userSettingsFile);
    settings.load();
    QString folder = listExportKeys::folder.read(settings);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default proposal is a workbook named from the list name, the period and today's date.
    const QString proposed = QDir(folder).filePath(ListExport::proposedFileName(
        m_listName, context().period().name, QDate::currentDate(), ListExportFormat::Workbook));
    QString target = context().prompter().saveFileName(QStringLiteral("Liste exportieren"), proposed,
                                                       ListExport::fileDialogFilter());
    if (target.isEmpty())
        return;
    const ListExportFormat format = ListExport::formatFor(target);
    // A missing or wrong suffix is appended rather than replaced, e.g. "liste.txt" chosen as a
    // workbook becomes "liste.txt." plus the workbook suffix.
    if (QFileInfo(target).suffix().compare(ListExport::suffix(format), Qt::CaseInsensitive) != 0)
        target += QLatin1Char('.') + ListExport::suffix(format);
    ListExport exporter(context().regional());
    bool written = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        written = exporter.write(listFile, m_listName, target, format);
        QApplication::restoreOverrideCursor();
    }
    if (!written) {
        context().prompter().error(exporter.errorText());
        return;
    }
    // The folder is remembered only after a successful write.
    listExportKeys::folder.write(settings, QFileInfo(target).absolutePath());
    settings.save();
}

void ListPage::fillStorageLocations(QComboBox *combo) const
{
    combo->clear();
    // The empty first item means "all", so location n sits at index n + 1.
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
    // Writes -1 when the combo has no current item.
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
    // Each insert goes before the last widget, so the order ends up refresh, print, then that
    // widget.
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
    // Keeps the combo at least 14 characters wide, however short its items are.
    combo->setMinimumContentsLength(14);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

} // namespace vk
