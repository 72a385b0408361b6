/*
 * Drives the progress page against the fixture store on each engine from testEngines(). SetUp
 * opens an AppContext on its own connection, gives it the fixture's period and a temporary list
 * folder, and sets the refresh interval to 0 through a settings file, so figures change only when
 * a test asks. Tests show the page and wait for its refreshed signal. They read cells through the
 * model's path lookup, change the data with addBooking, and wait again for the next refresh. They
 * check the tree, the counters table, the status line, the context menu and the open-positions
 * page it opens.
 */
#include "progressfixture.h"

#include "common/profilefile.h"
#include "lists/core/listoptions.h"
#include "lists/ui/htmlviewer.h"
#include "progress/ui/openpositionspage.h"
#include "progress/ui/progresspage.h"
#include "progress/ui/progresstreemodel.h"
#include "session/appcontext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace vk;
using namespace vk::test;

namespace {

class ProgressPageTest : public ProgressFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test when the engine is not available, or fail. Nothing
        // after it may run then, since there is no database to connect to.
        ProgressFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The UUID suffix gives every test its own connection name, so a connection left from an
        // earlier test cannot collide with this one.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        ctx->user.shortName = QStringLiteral("TEST");
        ctx->listFolder = listDir.path();
        ctx->setPeriod(period());
        // The page is built on *ctx, so TearDown releases the page before the context.
        page = std::make_unique<ProgressPage>(*ctx);
        page->resize(1000, 600);
        // Refreshed only by hand, so that each wait sees the refresh it started.
        setRefreshSeconds(0);
    }

    void TearDown() override
    {
        // Page first, then context, then the base fixture's database, in reverse order of their
        // creation in SetUp.
        page.reset();
        ctx.reset();
        ProgressFixture::TearDown();
    }

    // Shows the page and waits for its first figures.
    void showAndWait()
    {
        // The spy is attached before show() so that a refresh finishing during show is still
        // caught. The wait allows up to 30 seconds for a slow server.
        QSignalSpy refreshed(page.get(), &ProgressPage::refreshed);
        page->show();
        ASSERT_TRUE(refreshed.wait(30000));
    }

    void refreshAndWait()
    {
        QSignalSpy refreshed(page.get(), &ProgressPage::refreshed);
        // A click on the refresh button starts the refresh. The spy is made first for the same
        // reason as in showAndWait.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAnzFortschritt")), Qt::LeftButton);
        ASSERT_TRUE(refreshed.wait(30000));
    }

    void setRefreshSeconds(int seconds)
    {
        // The interval goes in through a settings file and restoreSettings, the way the page reads
        // it. The check below confirms the page took the value.
        ProfileFile settings(listDir.filePath(QStringLiteral("TEST.CFG")));
        progressKeys::refreshSeconds.write(settings, seconds);
        page->restoreSettings(settings);
        EXPECT_EQ(page->refreshSeconds(), seconds);
    }

    // Rows are found by their label path, for example {kAll, "HALLE", "MASCH"}, and not by row
    // number. This keeps the lookups valid after a refresh rebuilds the model.
    QModelIndex at(const QStringList &path) const { return page->model()->indexOfPath(path); }
    QString cell(const QModelIndex &index, int column) const
    {
        return index.siblingAtColumn(column).data().toString();
    }

    QTemporaryDir listDir;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<ProgressPage> page;
};

// Label of the root row that sums every branch. Every path used below starts with it.
const QString kAll = QStringLiteral("Alle Filialen");

} // namespace

TEST_P(ProgressPageTest, ShowsTheTreeAndTheCounters)
{
    showAndWait();
    QTreeView *tree = page->findChild<QTreeView *>(QStringLiteral("tvFortschritt"));
    ASSERT_NE(tree, nullptr);
    // The root row is expected to come up expanded. Its figures are 5 to count, 3 counted and 2
    // open.
    const QModelIndex all = at({kAll});
    ASSERT_TRUE(all.isValid());
    EXPECT_TRUE(tree->isExpanded(all));
    EXPECT_EQ(cell(all, ProgressTreeModel::ToCount), QStringLiteral("5"));
    EXPECT_EQ(cell(all, ProgressTreeModel::Counted), QStringLiteral("3"));
    EXPECT_EQ(cell(all, ProgressTreeModel::Open), QStringLiteral("2"));
    const QModelIndex halleKlein = at({kAll, QStringLiteral("HALLE"), QStringLiteral("KLEIN")});
    ASSERT_TRUE(halleKlein.isValid());
    // In the fixture, HALLE/KLEIN holds SCHRAUBE with book stock 100 and price 0.5, and a kind-1
    // booking of 90. (90 − 100) × 0.5 matches the expected -5,00, written with a decimal comma.
    EXPECT_EQ(cell(halleKlein, ProgressTreeModel::DifferenceValue), QStringLiteral("-5,00"));
    EXPECT_DOUBLE_EQ(halleKlein.siblingAtColumn(ProgressTreeModel::Share).data(Qt::UserRole).toDouble(), 1.0);
    // No recount marks in this store: the column is hidden.
    EXPECT_TRUE(tree->isColumnHidden(ProgressTreeModel::Recounts));
    auto *counters = page->findChild<QTableWidget *>(QStringLiteral("grdZaehler"));
    ASSERT_NE(counters, nullptr);
    // The two counters are the two users who booked in the fixture, in name order.
    ASSERT_EQ(counters->rowCount(), 2);
    EXPECT_EQ(counters->item(0, 0)->text(), QStringLiteral("ANNA"));
    EXPECT_EQ(counters->item(1, 0)->text(), QStringLiteral("BERT"));
}

// A refresh shows a new booking and keeps the expanded row and the selection.
TEST_P(ProgressPageTest, RefreshKeepsExpandedRowAndSelection)
{
    showAndWait();
    QTreeView *tree = page->tree();
    const QModelIndex halle = at({kAll, QStringLiteral("HALLE")});
    ASSERT_TRUE(halle.isValid());
    // Only the root starts expanded, so HALLE is expanded here by hand to see whether a refresh
    // keeps it.
    EXPECT_FALSE(tree->isExpanded(halle));
    tree->expand(halle);
    const QModelIndex masch = at({kAll, QStringLiteral("HALLE"), QStringLiteral("MASCH")});
    tree->setCurrentIndex(masch);
    EXPECT_EQ(cell(masch, ProgressTreeModel::Counted), QStringLiteral("1"));

    // B2 is a BOHR piece in HALLE and BOHR's group is MASCH. A kind-1 booking of it should raise
    // MASCH's Counted from 1 to 2 after the refresh.
    addBooking(1, QStringLiteral("BOHR"), QStringLiteral("B2"), 0, kNow.date(), QStringLiteral("10:20"),
               QStringLiteral("BERT"));
    refreshAndWait();
    // The index is looked up again because the refresh may have rebuilt the rows. The old halle
    // index is not used after it.
    const QModelIndex halleAgain = at({kAll, QStringLiteral("HALLE")});
    EXPECT_TRUE(tree->isExpanded(halleAgain));
    EXPECT_FALSE(tree->isExpanded(at({kAll, QStringLiteral("HOF")})));
    EXPECT_EQ(page->model()->pathOf(tree->currentIndex()),
              (QStringList{kAll, QStringLiteral("HALLE"), QStringLiteral("MASCH")}));
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(tree->currentIndex().row(), tree->currentIndex().parent()));
    EXPECT_EQ(cell(tree->currentIndex(), ProgressTreeModel::Counted), QStringLiteral("2"));
}

// The interval of the settings file drives the refresh without a click.
TEST_P(ProgressPageTest, RefreshesByItself)
{
    // Set before show, so the first refresh already runs on the one-second timer.
    setRefreshSeconds(1);
    showAndWait();
    // KABEL is in HOF and group KLEIN. Its only fixture booking is dated 20 February, before the
    // period. This booking dated kNow is the one the expected Counted of 1 rests on.
    addBooking(1, QStringLiteral("KABEL"), QString(), 3, kNow.date(), QStringLiteral("10:21"), QStringLiteral("ANNA"));
    // A refresh that was under way may still bring the old figures; a later one the new.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return cell(at({kAll, QStringLiteral("HOF"), QStringLiteral("KLEIN")}), ProgressTreeModel::Counted)
                   == QStringLiteral("1");
        },
        30000));
}

// A refresh whose statement fails opens no window (it may come every few
// seconds): the status line says why, and the last figures stay.
TEST_P(ProgressPageTest, FailedRefreshIsToldOnTheStatusLine)
{
    showAndWait();
    auto *stand = page->findChild<QLabel *>(QStringLiteral("labFortschrittStand"));
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->text().startsWith(QStringLiteral("Stand: ")));
    // Cleared so that prompter.shown holds only what the failing refresh might show.
    prompter.clear();

    // A table prefix naming an owner that does not exist makes the refresh's statements fail. The
    // expected error text contains the prefix.
    ctx->db().setTablePrefix(QStringLiteral("NOSUCHOWNER."));
    refreshAndWait();
    EXPECT_TRUE(stand->text().startsWith(QStringLiteral("Aktualisierung fehlgeschlagen: "))) << stand->text().toStdString();
    EXPECT_TRUE(stand->text().contains(QStringLiteral("NOSUCHOWNER."), Qt::CaseInsensitive)) << stand->text().toStdString();
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The root still shows the 3 counted from before the failure, so a failed refresh leaves the
    // last figures in place.
    EXPECT_EQ(cell(at({kAll}), ProgressTreeModel::Counted), QStringLiteral("3"));

    // With the prefix removed, the next refresh succeeds and the status line is back to its
    // "Stand: " form.
    ctx->db().setTablePrefix(QString());
    refreshAndWait();
    EXPECT_TRUE(stand->text().startsWith(QStringLiteral("Stand: ")));
}

// The context menu of a row opens the list of what is still open there.
TEST_P(ProgressPageTest, ContextMenuOpensTheOpenPositions)
{
    // The count list's remembered barcode choice serves the recount sheets too.
    ctx->userSettingsFile = listDir.filePath(QStringLiteral("TEST.CFG"));
    // Written before showAndWait, so the value is already in the file when the open-positions page
    // reads it.
    ASSERT_TRUE(ProfileFile::writeKeyToFile(ctx->userSettingsFile, QStringLiteral("InvSettings"),
                                            QStringLiteral("chkZaehlBarcode"), QStringLiteral("1")));
    showAndWait();
    QTreeView *tree = page->tree();
    const QModelIndex halle = at({kAll, QStringLiteral("HALLE")});
    const QPoint pos = tree->visualRect(halle).center();
    // The event goes to the viewport at the centre of the HALLE row, as a right click would. The
    // row under it becomes current, as checked below.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree->viewport(), &event);
    auto *menu = page->findChild<QMenu *>(QStringLiteral("popFortschritt"));
    ASSERT_NE(menu, nullptr);
    // The menu is waited for because it may open after the event returns.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
    EXPECT_EQ(page->model()->pathOf(tree->currentIndex()), (QStringList{kAll, QStringLiteral("HALLE")}));
    QAction *action = page->openPositionsAction();
    EXPECT_EQ(action->text(), QStringLiteral("Offene Positionen anzeigen"));
    menu->setActiveAction(action);
    // Return on the active action triggers it, as choosing it from the open menu would.
    QTest::keyClick(menu, Qt::Key_Return);

    auto *open = page->findChild<OpenPositionsPage *>();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->title(), QStringLiteral("Offene Positionen"));
    auto *viewer = open->findChild<HtmlViewer *>(QStringLiteral("HTMLViewerOffen"));
    ASSERT_NE(viewer, nullptr);
    const QString text = viewer->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Offene Positionen")));
    // B2 is a HALLE piece with no kind-1 booking, and its location text "Baustelle Nord" comes
    // from AKTSTANDORT.
    EXPECT_TRUE(text.contains(QStringLiteral("B2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Baustelle Nord")));
    // Counted, sold or in another location: not listed.
    EXPECT_FALSE(text.contains(QStringLiteral("B1")));
    EXPECT_FALSE(text.contains(QStringLiteral("B4")));
    EXPECT_FALSE(text.contains(QStringLiteral("KABEL")));

    auto *barcodes = open->findChild<QCheckBox *>(QStringLiteral("chkOffenBarcode"));
    ASSERT_NE(barcodes, nullptr);
    EXPECT_TRUE(barcodes->isChecked());
    // Unchecking the box writes the setting back. Reading the file again shows false, so the
    // checkbox and the count list share one key.
    barcodes->click();
    ProfileFile settings(ctx->userSettingsFile);
    ASSERT_TRUE(settings.load());
    EXPECT_FALSE(countListKeys::barcodes.read(settings));
}

// Each test runs once for each engine from testEngines(), and engineName names the instance.
INSTANTIATE_TEST_SUITE_P(Engines, ProgressPageTest, ::testing::ValuesIn(testEngines()), engineName);
