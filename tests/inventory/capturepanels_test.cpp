/*
 * Drives three inventory capture panels the way a user would and checks, through QSignalSpy, the
 * signals they emit. DuplicateHintPanel and BatchListPanel run without a database, on default
 * RegionalSettings. ProductionOrdersPanel runs once per engine on the CaptureFixture data, through
 * an AppContext opened on the same configuration and answered by the fixture's scripted prompter.
 * Widgets are reached by object name through child.
 */
#include "session/appcontext.h"
#include "capturefixture.h"
#include "common/regionalsettings.h"
#include "inventory/ui/batchlistpanel.h"
#include "inventory/ui/duplicatehintpanel.h"
#include "inventory/ui/productionorderspanel.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace vk::test {
namespace {

// Throws when the name is not found, so a renamed widget fails the test with its name rather than
// with a null dereference.
template<typename W>
W *child(const QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no widget ") + name);
    return w;
}

// The hint's text cancels the earlier booking; its button takes the quantity
// as typed, even while its field still has the focus.
TEST(DuplicateHintPanel, TextCancelsAndButtonTakesTheTypedQuantity)
{
    const RegionalSettings regional;
    DuplicateHintPanel panel(regional);
    QSignalSpy cancel(&panel, &DuplicateHintPanel::cancelEarlierRequested);
    QSignalSpy take(&panel, &DuplicateHintPanel::takeRequested);
    // showFor sets the earlier total that is shown and resets the additional quantity to zero.
    panel.showFor(7);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_DOUBLE_EQ(panel.previousTotal(), 7);
    EXPECT_DOUBLE_EQ(panel.additionalQuantity(), 0);

    // Both labels carry the cancel link, so each click must emit cancelEarlierRequested once,
    // which gives two in total.
    for (const char *label : {"LMDHTMLLabel1", "htmllabErfHinweisStorno"})
        QTest::mouseClick(child<QLabel>(&panel, label), Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 2);

    auto *additional = child<QDoubleSpinBox>(&panel, "editErfMengeNeu");
    // The field keeps the focus while "3" is typed, so the button has to read the typed text and
    // not a value that is committed only when focus is lost.
    additional->setFocus();
    additional->selectAll();
    QTest::keyClicks(additional, QStringLiteral("3"));
    child<QPushButton>(&panel, "btnErfZusMengeOK")->click();
    EXPECT_EQ(take.count(), 1);
    EXPECT_DOUBLE_EQ(panel.additionalQuantity(), 3);
    EXPECT_EQ(cancel.count(), 2);

    // Shown again, nothing is added yet.
    panel.showFor(9);
    EXPECT_DOUBLE_EQ(panel.additionalQuantity(), 0);
    // Closing hides the panel and emits no further takeRequested.
    child<QPushButton>(&panel, "btnPanErfHinweisStornoClose")->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(take.count(), 1);
}

// The list chooses its first batch; OK takes the chosen one and goes on, a
// double click only takes it.
TEST(BatchListPanel, ChoosesAndTakesABatch)
{
    const RegionalSettings regional;
    QWidget page;
    page.resize(600, 400);
    // The page owns the panel, so it is deleted together with the page.
    auto *panel = new BatchListPanel(regional, &page);
    QSignalSpy take(panel, &BatchListPanel::takeRequested);
    QSignalSpy close(panel, &BatchListPanel::closeRequested);
    EXPECT_FALSE(panel->currentBatch());

    // Each batch is given as number, stock and date. The first one becomes current without any
    // selection.
    panel->setBatches({{QStringLiteral("CH-A"), 12, QDate(2026, 1, 5)}, {QStringLiteral("CH-B"), 25, QDate(2026, 2, 1)}});
    ASSERT_TRUE(panel->currentBatch());
    EXPECT_EQ(panel->currentBatch()->number, QStringLiteral("CH-A"));
    page.show();
    // The focus check below needs an active window, hence the wait before the panel is opened.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    panel->open();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->grid()->hasFocus());

    const QModelIndex second = panel->grid()->model()->index(1, 0);
    panel->grid()->setCurrentIndex(second);
    EXPECT_EQ(panel->currentBatch()->number, QStringLiteral("CH-B"));
    EXPECT_DOUBLE_EQ(panel->currentBatch()->stock, 25);
    // The double click emits takeRequested(false) and OK emits takeRequested(true), so the flag is
    // what tells "take and go on" apart from "take only".
    Q_EMIT panel->grid()->doubleClicked(second);
    panel->okButton()->click();
    ASSERT_EQ(take.count(), 2);
    EXPECT_FALSE(take.at(0).at(0).toBool());
    EXPECT_TRUE(take.at(1).at(0).toBool());

    child<QPushButton>(panel, "btnChargenClose")->click();
    EXPECT_EQ(close.count(), 1);

    // An empty list leaves no current batch.
    panel->setBatches({});
    EXPECT_FALSE(panel->currentBatch());
}

class ProductionOrdersPanelTest : public CaptureFixture
{
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The UUID keeps the context's name distinct for each test. The context opens on the
        // fixture's config, so it sees the rows inserted by CaptureFixture::SetUp.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("panels_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        page = std::make_unique<QWidget>();
        // The panel is a child of page and is deleted with it, so only a raw pointer is kept.
        panel = new ProductionOrdersPanel(*ctx, page.get());
        page->show();
    }

    void TearDown() override
    {
        // The page is destroyed first, so the panel is gone before the AppContext it was built on.
        page.reset();
        ctx.reset();
        CaptureFixture::TearDown();
    }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<QWidget> page;
    ProductionOrdersPanel *panel = nullptr;
};

// The reservation of the article's open orders; its quantities go out as
// sale quantities, an archived order leaves the list.
TEST_P(ProductionOrdersPanelTest, OffersTheReservationAndArchivesOrders)
{
    QSignalSpy added(panel, &ProductionOrdersPanel::saleQuantityAdded);
    // M-100 has no production positions, so the reservation is 0 and the panel stays hidden.
    EXPECT_DOUBLE_EQ(panel->showFor(QStringLiteral("M-100")), 0);
    EXPECT_FALSE(panel->isVisible());

    // 11 is the rest of 7001/1 (6) plus the rest of 7002/1 (5). The label shows it with a decimal
    // comma.
    EXPECT_DOUBLE_EQ(panel->showFor(QStringLiteral("V-300")), 11);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(child<QLabel>(panel, "labErfReserviertFertigung")->text(), QStringLiteral("11,0"));
    QTableView *grid = panel->grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // The rest of the position double-clicked, as often as asked.
    const QModelIndex second = grid->model()->index(1, 0);
    grid->setCurrentIndex(second);
    // Each double click emits the rest of the chosen row, 8 of 7003/1, and the add button emits
    // the whole reservation of 11. After that, both buttons are disabled.
    Q_EMIT grid->doubleClicked(second);
    Q_EMIT grid->doubleClicked(second);
    panel->addReservedButton()->click();
    ASSERT_EQ(added.count(), 3);
    EXPECT_DOUBLE_EQ(added.at(0).at(0).toDouble(), 8);
    EXPECT_DOUBLE_EQ(added.at(1).at(0).toDouble(), 8);
    EXPECT_DOUBLE_EQ(added.at(2).at(0).toDouble(), 11);
    EXPECT_FALSE(panel->addReservedButton()->isEnabled());
    EXPECT_FALSE(panel->archiveButton()->isEnabled());

    // Declined, nothing is archived; confirmed, the order is.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The button is enabled again by hand because the add above left it disabled.
    panel->archiveButton()->setEnabled(true);
    // The answer is queued before the click that asks. With No, order 7001 keeps status 1.
    prompter.answer(MsgResult::No);
    panel->archiveButton()->click();
    EXPECT_EQ(orderStatus(7001).first, 1);
    prompter.answer(MsgResult::Yes);
    panel->archiveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Wollen Sie diesen Fertigungsauftrag\r\njetzt wirklich archivieren?"));
    // Confirmed archiving sets head and position to 101. The reservation drops to the 5 of 7002/1,
    // the list keeps only 7003/1, and the add button is enabled again without emitting anything.
    EXPECT_EQ(orderStatus(7001), (QPair<int, QList<int>>{101, {101}}));
    EXPECT_EQ(child<QLabel>(panel, "labErfReserviertFertigung")->text(), QStringLiteral("5,0"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(panel->addReservedButton()->isEnabled());
    EXPECT_EQ(added.count(), 3);
}

// Runs the panel fixture once per engine returned by testEngines, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionOrdersPanelTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
