/*
 * Drives the count list and difference list pages through their widgets against a demo store of 40
 * articles on SQLite, checking what they show, write and remember. Each test builds a
 * CountListPage or DifferenceListPage on the fixture's AppContext and calls startupListsReady
 * before using it. It finds widgets by object name and checks the HtmlViewer's text, the list file
 * in the list folder, the settings file and the messages collected by the scripted prompter. Modal
 * windows are closed from timers queued before the click that opens them, and QTRY macros keep the
 * event loop running while a list is still being read.
 */
#include "listsfixture.h"

#include "common/profilefile.h"
#include "lists/ui/countlistpage.h"
#include "lists/ui/differencelistpage.h"
#include "lists/ui/previewform.h"
#include "lists/core/listwriter.h"
#include "lists/ui/htmlviewer.h"
#include "support/progressdriver.h"
#include "support/workbookreader.h"
#include "lists/core/listexport.h"
#include "lists/core/listtablereader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace vk::test {

// Each test gets the base fixture's fresh database filled with a 40-article demo store, plus an
// AppContext whose user "TEST" keeps its settings in TEST.CFG in the temporary folder. The context
// has three main groups and two storage locations, which the filter combos are expected to list.
class ListPages : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // When the base fixture skips or fails fatally there is no database to fill, so the rest
        // of the setup is left out.
        if (IsSkipped() || HasFatalFailure())
            return;
        fillDemoStore(40, 40, false);
        // A UUID in the name makes the context's name different in every test.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        // ASSERT_TRUE may be used here because SetUp returns void; on failure the database's last
        // error is printed and the test stops.
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        ctx->user.shortName = QStringLiteral("TEST");
        ctx->listFolder = tempDir.path();
        ctx->userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
        ctx->mainGroups = {QStringLiteral("BUEHNEN"), QStringLiteral("ERDBAU"), QStringLiteral("ELEKTRO")};
        ctx->storageLocations = {{QStringLiteral("ZENTR"), QStringLiteral("Z01")}, {QStringLiteral("ZENTR"), QStringLiteral("Z02")}};
        ctx->setPeriod(period);
    }
    void TearDown() override
    {
        // The context is released before the base class tears down, the reverse of the order SetUp
        // built them in.
        ctx.reset();
        ListsFixture::TearDown();
    }

    // Throws instead of returning null, so a renamed or missing widget fails the test with its
    // name rather than crashing on a null pointer; gtest reports the uncaught exception as a
    // failure.
    template<typename W>
    static W *child(const QWidget *root, const char *name)
    {
        W *w = root->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    // Screenshots are saved only when VK_LISTS_KEEP names a folder, as "<name>.png" there; without
    // it this does nothing.
    void look(QWidget *page, const char *name)
    {
        const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
        if (!keep.isEmpty())
            page->grab().save(QDir(keep).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    // Shows the count list page and its first list; returns the list's text.
    QString showFirstCountList(CountListPage &page)
    {
        page.startupListsReady();
        page.show();
        // The click generates the list synchronously enough that the viewer's text can be read
        // right after it returns.
        QTest::mouseClick(child<QPushButton>(&page, "btnAnzZaehlliste"), Qt::LeftButton);
        return child<HtmlViewer>(&page, "HTMLViewer1")->toPlainText();
    }

    std::unique_ptr<AppContext> ctx;
};

// The first refresh comes from refreshPage, the second from a check box click alone, with no
// button press in between.
TEST_P(ListPages, CountListPageGeneratesOnRefreshAndCheckBoxClicks)
{
    CountListPage page(*ctx);
    page.resize(1100, 700);
    page.startupListsReady();
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsZaehlliste"));
    EXPECT_EQ(page.title(), QStringLiteral("Zählliste"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnZurueckZaehlliste"));
    // Four entries for three main groups: the test of saved settings shows that index 2 selects
    // "ERDBAU", the second group, so index 0 holds an entry that is not a group.
    EXPECT_EQ(child<QComboBox>(&page, "cboZaehlFilterObergruppe")->count(), 4);
    EXPECT_EQ(child<QComboBox>(&page, "cboZaehlFilterLagerort")->itemText(2), QStringLiteral("Z02"));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");

    page.refreshPage();
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Miete")));
    // Before the stock box is ticked, the stock column header must be absent, so its later
    // presence proves the click regenerated the list.
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("M.Best. Ges.")));
    auto *stock = child<QCheckBox>(&page, "chkZaehlBest");
    // The click is aimed 8 pixels from the left edge, at the box itself, rather than at the
    // widget's centre, which is QTest's default.
    QTest::mouseClick(stock, Qt::LeftButton, {}, QPoint(8, stock->height() / 2));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("M.Best. Ges."))) << "a click regenerates";
    look(&page, "zaehlliste");

    // "Liste Version 2" has no list: the viewer keeps its document.
    child<QTabWidget>(&page, "PageCtrlZaehlVariante")->setCurrentIndex(1);
    child<QComboBox>(&page, "cboZaehlBereich")->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(&page, "btnAnzZaehlliste"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Miete")));
    // No message may have been shown, so showing the unchanged document is not reported as an
    // error.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(ListPages, CountListSettingsAreRestoredAndSaved)
{
    ProfileFile file(ctx->userSettingsFile);
    // Writes eight integer settings before the page exists; restoreSettings then reads them from
    // the same file object.
    for (const auto &[key, value] : {std::pair{"cboZaehlBereich", 2}, {"cboZaehlFilterObergruppe", 2},
                                     {"cboZaehlFilterLagerort", 7}, {"cboZaehlSort", 1}, {"chkZaehlEinzelart", 0},
                                     {"chkZaehlBest", 1}, {"ZaehlVarianteActivePage", 1}, {"chkZaehlBarcode", 1}})
        file.writeInteger(kInvSettingsSection, QString::fromLatin1(key), value);
    CountListPage page(*ctx);
    page.startupListsReady();
    page.restoreSettings(file);
    const CountListOptions o = page.options();
    EXPECT_EQ(o.range, 2);
    EXPECT_EQ(o.mainGroup, QStringLiteral("ERDBAU"));
    // The storage combo holds an extra first entry, Z01 and Z02 (itemText(2) is "Z02"), so index 7
    // lies past its end and leaves the location empty.
    EXPECT_EQ(o.storageLocation, QString()) << "an index past the list selects nothing";
    EXPECT_EQ(o.sort, 1);
    // chkZaehlEinzelart was written as 0, so listPieces is false.
    EXPECT_FALSE(o.listPieces);
    EXPECT_TRUE(o.showStock);
    EXPECT_TRUE(o.showLastPurchase) << "default";
    EXPECT_EQ(o.variantPage, 1);
    EXPECT_TRUE(o.barcodes);
    // Unticked after the restore so that the save below must write false for barcodes, while the
    // other values stay as restored.
    child<QCheckBox>(&page, "chkZaehlBarcode")->setChecked(false);

    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    // The unmatched index 7 is not kept: with nothing selected the combo saves -1.
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboZaehlFilterLagerort"), 0), -1);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("ZaehlVarianteActivePage"), 0), 1);
    EXPECT_FALSE(saved.readBool(kInvSettingsSection, QStringLiteral("chkZaehlEinzelart"), true));
    // Reads the options back through the static parser with the same main groups and the two
    // storage codes, so the page and the file must agree.
    const CountListOptions fromFile =
        CountListOptions::fromSettings(saved, ctx->mainGroups, {QStringLiteral("Z01"), QStringLiteral("Z02")});
    EXPECT_EQ(fromFile.mainGroup, o.mainGroup);
    EXPECT_EQ(fromFile.showStock, o.showStock);
    EXPECT_FALSE(fromFile.barcodes);
    EXPECT_FALSE(saved.readBool(kInvSettingsSection, QStringLiteral("chkZaehlBarcode"), true));
}

// The difference page is expected to regenerate only when a button is clicked: changing the range
// and a check box leaves the shown list as it was.
TEST_P(ListPages, DifferenceListPageRefreshesOnlyOnRequest)
{
    DifferenceListPage page(*ctx);
    page.resize(1100, 700);
    page.startupListsReady();
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsDiffliste"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnZurueckDiffListe"));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer2");
    // The first generation uses "LMDSpeedButton13"; its list contains the counted-quantity column.
    QTest::mouseClick(child<QPushButton>(&page, "LMDSpeedButton13"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Differenzliste Miete")));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("M.Gezählt")));
    look(&page, "differenzliste");

    child<QComboBox>(&page, "cboDiffBereich")->setCurrentIndex(1);
    auto *noPieces = child<QCheckBox>(&page, "chkDiffKeineEinzelartikel");
    QTest::mouseClick(noPieces, Qt::LeftButton, {}, QPoint(8, noPieces->height() / 2));
    // The range combo now shows index 1 and the check box changed, yet the viewer still shows the
    // list made for index 0.
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Differenzliste Miete"))) << "no regeneration";
    // Only this click applies the new range; the counted column then disappears from the list.
    QTest::mouseClick(child<QPushButton>(&page, "LMDSpeedButton14"), Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Differenzliste Verkauf")));
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("M.Gezählt")));

    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    // The combo index and the check box are saved exactly as last set in the widgets.
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboDiffBereich"), 0), 1);
    EXPECT_TRUE(saved.readBool(kInvSettingsSection, QStringLiteral("chkDiffKeineEinzelartikel"), false));
    DifferenceListPage restored(*ctx);
    restored.startupListsReady();
    restored.restoreSettings(saved);
    EXPECT_EQ(restored.options().range, 1);
    EXPECT_TRUE(restored.options().noPieces);
    EXPECT_TRUE(restored.options().leaveOutCountedPieces);
}

// The print button opens a modal preview, and the click returns only once the preview is closed.
TEST_P(ListPages, PrintOpensThePreviewOfTheList)
{
    CountListPage page(*ctx);
    page.startupListsReady();
    page.show();
    page.refreshPage();
    int pages = 0;
    // Polls every 10 ms until the active modal widget is a visible preview with all pages made;
    // the std::function is captured by reference so the lambda can reschedule itself.
    std::function<void()> closePreview = [&] {
        auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
        // The pages after the first are made while the preview is shown.
        if (!preview || !preview->isVisible() || !preview->allPagesMade()) {
            QTimer::singleShot(10, closePreview);
            return;
        }
        // The page count is read only after allPagesMade, so a count taken before the later pages
        // exist cannot pass the check below.
        pages = preview->pageCount();
        const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
        if (!keep.isEmpty()) {
            // Only when keeping screenshots: the preview is brought to a fixed 1200x900 size and
            // repainted before it is grabbed.
            preview->setWindowState(Qt::WindowNoState);
            preview->resize(1200, 900);
            QApplication::processEvents();
            preview->grab().save(QDir(keep).filePath(QStringLiteral("vorschau.png")));
        }
        QTest::keyClick(preview, Qt::Key_Escape);
    };
    // Queued before the click, because the click runs the preview's modal loop, and only that loop
    // can deliver the timer.
    QTimer::singleShot(0, closePreview);
    QTest::mouseClick(child<QPushButton>(&page, "btnDruckZaehlliste"), Qt::LeftButton);
    EXPECT_GT(pages, 1);
    ProfileFile file(ctx->userSettingsFile);
    // Loads the file as it stands after the preview closed, since the test expects the print
    // margin to be written then.
    file.load();
    EXPECT_TRUE(file.hasKey(kPreviewSection, QStringLiteral("PrintMarginLeft"))) << "written when the preview closes";
}

// A run cancelled midway must leave the viewer, the list file and the cursor exactly as they were
// before it.
TEST_P(ListPages, CancelledListLeavesThePreviousDocument)
{
    CountListPage page(*ctx);
    const QString shown = showFirstCountList(page);
    ASSERT_TRUE(shown.contains(QStringLiteral("Inventur-Zählliste Miete")));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");
    auto *refresh = child<QPushButton>(&page, "btnAnzZaehlliste");
    // The bytes of the first list are kept so the check after the cancelled run can compare the
    // file byte for byte.
    QFile file(QDir(ctx->listFolder).filePath(kCountListFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    ctx->progressDelayMs = 0;
    child<QComboBox>(&page, "cboZaehlBereich")->setCurrentIndex(1);
    // The run cancelled through this hook sets the shared flag; asserting the flag shows that
    // cancelling really took place and that the list was not simply left unchanged.
    const std::shared_ptr<bool> cancelled = cancelNextRun();
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(*cancelled);
    EXPECT_EQ(viewer->toPlainText(), shown);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "the list file is replaced only by a complete list";
    file.close();
    EXPECT_TRUE(prompter.shown.isEmpty());
    // No override cursor may remain, and the waiting label must be hidden again, even though the
    // run ended early.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QLabel>(&page, "labListeWarten")->isVisible());

    // The next run shows its progress and completes.
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Inventur-Zählliste Verkauf")));
    // Checks every top-level window, so a progress dialog named "dlgFortschritt" that stays open
    // after a complete run fails the test.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("dlgFortschritt") && w->isVisible());
}

// The list is written on a connection of its own in another thread: a
// failing statement there is told once, here, and the shown list stays.
TEST_P(ListPages, AFailingListIsToldOnceAndLeavesThePreviousDocument)
{
    CountListPage page(*ctx);
    const QString shown = showFirstCountList(page);
    ASSERT_TRUE(shown.contains(QStringLiteral("Inventur-Zählliste Miete")));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");
    auto *refresh = child<QPushButton>(&page, "btnAnzZaehlliste");
    ASSERT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();

    // Dropping ~MART makes the next run fail while reading; the test expects exactly one warning
    // for it, starting with the database error text.
    exec(QStringLiteral("drop table ~MART"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown.at(0).icon, MsgIcon::Warning);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Beim Lesen aus der Datenbank ist ein Fehler aufgetreten.")))
        << prompter.lastText().toStdString();
    // The failed run leaves the previous document in the viewer, as a cancelled one does.
    EXPECT_EQ(viewer->toPlainText(), shown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QLabel>(&page, "labListeWarten")->isVisible());
    // The page's own connection was not the one that failed.
    EXPECT_FALSE(ctx->db().connectionLost());
    EXPECT_FALSE(ctx->db().inTransaction());
}

// A whole-store list: the first screen comes before the rest is read, and
// the page answers, finds and scrolls while and after the rest comes in.
TEST_P(ListPages, LongListIsShownWhileItIsRead)
{
    CountListPage page(*ctx);
    page.resize(1100, 700);
    page.startupListsReady();
    page.show();
    page.activateWindow();
    // The window must be active so that the key clicks below reach the viewer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer1");
    const int rows = 20000;
    // 20000 rows are written to invtemp.htm in the temporary folder; rewriting it with 3 rows must
    // give the same path.
    const QString path = writeLongList(tempDir.path(), rows);
    bool painted = false;
    int paintedRows = 0;
    // Records the row count at the moment the first screen is painted, so the test can prove that
    // painting came before the whole file was read.
    QObject::connect(viewer, &HtmlViewer::firstScreenPainted, viewer, [&] {
        painted = true;
        paintedRows = viewer->rowCount();
    });

    ShowListFile(viewer, path);
    ASSERT_FALSE(viewer->isComplete()) << "only the first screen is read before the list is shown";
    QTRY_VERIFY(painted);
    EXPECT_LT(paintedRows, rows) << "the first screen is painted before the whole list is read";
    // The header row and the first articles are in view.
    EXPECT_EQ(viewer->firstVisibleRow(), 0);
    EXPECT_TRUE(viewer->rowText(0).startsWith(QStringLiteral("ArtNr.\tTyp\tBez.")));
    EXPECT_TRUE(viewer->isRowVisible(1));
    EXPECT_TRUE(viewer->rowText(1).startsWith(QStringLiteral("RP-00001\tDPU 2550H\tRüttelplatte Größe 1")));

    // The list file can be written anew meanwhile (the take-over protocol
    // uses the same file): the viewer keeps the list it shows.
    ASSERT_EQ(writeLongList(tempDir.path(), 3), path);

    // A click waits for no more than a turn of the reading.
    QPushButton *back = page.backButton();
    int clicks = 0;
    bool readWhileClicked = true;
    QObject::connect(back, &QPushButton::clicked, back, [&] {
        ++clicks;
        readWhileClicked = viewer->isComplete();
    });
    // The click is posted through the event loop so it arrives while reading is still under way;
    // QTRY_COMPARE keeps the loop running until it is handled.
    QTimer::singleShot(0, back, [back] { QTest::mouseClick(back, Qt::LeftButton); });
    QTRY_COMPARE(clicks, 1);
    EXPECT_FALSE(readWhileClicked) << "the click was answered while the list was still read";

    // Ctrl+F finds a row far down, reading on to it; F3 finds the next.
    prompter.answerInput(QStringLiteral("rp-19990"));
    viewer->setFocus();
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    const int found = viewer->selectedRow();
    ASSERT_GT(found, 0);
    EXPECT_TRUE(viewer->rowText(found).startsWith(QStringLiteral("RP-19990\t")));
    EXPECT_TRUE(viewer->isRowVisible(found));
    // The search starts after the selected row: "Größe 19990" also contains "Größe 1999", but from
    // RP-19990 the next match is RP-19991, and F3 then gives RP-19992.
    prompter.answerInput(QStringLiteral("Größe 1999"));
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(viewer->rowText(viewer->selectedRow()).startsWith(QStringLiteral("RP-19991\t")));
    QTest::keyClick(viewer, Qt::Key_F3);
    EXPECT_TRUE(viewer->rowText(viewer->selectedRow()).startsWith(QStringLiteral("RP-19992\t")));
    // From the end on, the search starts again at the top.
    prompter.answerInput(QStringLiteral("Größe 2000"));
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(viewer->rowText(viewer->selectedRow()).startsWith(QStringLiteral("RP-20000\t")));
    QTest::keyClick(viewer, Qt::Key_F3);
    EXPECT_TRUE(viewer->rowText(viewer->selectedRow()).startsWith(QStringLiteral("RP-02000\t")));
    EXPECT_TRUE(viewer->isRowVisible(viewer->selectedRow()));
    EXPECT_FALSE(prompter.lastText().contains(QStringLiteral("nicht gefunden")));
    prompter.answerInput(QStringLiteral("Bagger"));
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    // A text found nowhere produces exactly this message, and the earlier wrap-around must not
    // have produced it.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("\"Bagger\" wurde nicht gefunden."));

    // Ctrl+End shows the last row once everything is read.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->isComplete(), 60000);
    QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const int last = viewer->rowCount() - 1;
    EXPECT_TRUE(viewer->rowText(last).startsWith(QStringLiteral("RP-20000\t")));
    EXPECT_TRUE(viewer->isRowVisible(last));
    // The view has scrolled near the end: the first visible row lies within the last 100 of 20000.
    EXPECT_GT(viewer->firstVisibleRow(), rows - 100);
    look(&page, "lange_liste_ende");
    // The whole text is there, in the order of the file.
    const QString text = viewer->toPlainText();
    // The title, the range "Alle" and the "Stand" moment are those passed to writeBeginning in
    // writeLongList.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Inventur-Zählliste Alle\nStand: 15.03.2024 09:30:05")));
    EXPECT_EQ(text.count(QStringLiteral("DPU 2550H")), rows);
}

// "Exportieren…" proposes the list's name in the last folder, saves what
// the viewer shows in the chosen format, also after another list has
// replaced the list file since.
TEST_P(ListPages, ExportSavesTheShownListInTheChosenFormat)
{
    CountListPage page(*ctx);
    page.startupListsReady();
    page.show();
    auto *exportButton = child<QPushButton>(&page, "btnExportZaehlliste");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // Exporting before any list exists only shows this message and writes no file.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Bitte erst die Liste erzeugen."));
    prompter.clear();

    QTest::mouseClick(child<QPushButton>(&page, "btnAnzZaehlliste"), Qt::LeftButton);
    const QString folder = QDir(tempDir.path()).filePath(QStringLiteral("Ablage"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without a suffix the file becomes a workbook.
    prompter.answerFile(QDir(folder).filePath(QStringLiteral("zaehlen")));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    // The proposed name comes from the page title, the period name, today's date and the workbook
    // format.
    EXPECT_EQ(QFileInfo(prompter.proposedSavePath).fileName(),
              ListExport::proposedFileName(QStringLiteral("Zählliste"), period.name, QDate::currentDate(),
                                           ListExportFormat::Workbook));
    EXPECT_TRUE(prompter.saveFilter.startsWith(QStringLiteral("Excel-Arbeitsmappe (*.xlsx)")));
    const WorkbookSheet sheet = readFirstSheet(QDir(folder).filePath(QStringLiteral("zaehlen.xlsx")));
    ASSERT_TRUE(sheet.read);
    ListTableReader reader;
    ASSERT_TRUE(reader.open(QDir(ctx->listFolder).filePath(kCountListFileName)));
    // The sheet is expected to hold the reader's head lines plus two more rows plus one row per
    // table row the reader yields; with 3 head lines and 40 rows that makes 45.
    int documentRows = 1 + int(reader.headLines().size()) + 1;
    int numbers = 0;
    for (ListRow row; reader.next(row);)
        ++documentRows;
    EXPECT_EQ(sheet.rows.size(), documentRows);
    for (const auto &row : sheet.rows) {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            numbers += it->type.isEmpty() && !it->value.isEmpty() ? 1 : 0;
    }
    EXPECT_GT(numbers, 0) << "the running numbers of the pieces are numbers";

    // The next export starts in the folder of the last one.
    prompter.answerFile(QDir(folder).filePath(QStringLiteral("zaehlen.csv")));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The folder proposed for the second export is the one chosen for the first.
    EXPECT_EQ(QFileInfo(prompter.proposedSavePath).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QFile csv(QDir(folder).filePath(QStringLiteral("zaehlen.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV starts with the fixed expected byte prefix and the title line of the list in view,
    // ending in CRLF.
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBFInventur-Z\xC3\xA4hlliste Miete\r\n"));

    // Another list written into the same file since (the take-over protocol
    // shares it): the export still saves the list on the screen.
    QFile list(QDir(ctx->listFolder).filePath(kCountListFileName));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write("<html><body><h1>Inventur-\xC3\x9C" "bernahme-Protokoll</h1></body></html>");
    list.close();
    prompter.answerFile(QDir(folder).filePath(QStringLiteral("spaeter.csv")));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QFile later(QDir(folder).filePath(QStringLiteral("spaeter.csv")));
    ASSERT_TRUE(later.open(QIODevice::ReadOnly));
    // The export still begins with the "Miete" count list title, the list the viewer shows.
    EXPECT_TRUE(later.readAll().startsWith("\xEF\xBB\xBFInventur-Z\xC3\xA4hlliste Miete\r\n"));
}

// The pages' behaviour does not depend on the engine; the engines are tested with the documents.
INSTANTIATE_TEST_SUITE_P(Engines, ListPages, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace vk::test
