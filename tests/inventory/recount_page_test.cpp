/*
 * Drives the capture page, the difference list page and the protocol page through real widgets to
 * check recount requests and blind counting end to end. The fixture opens an AppContext on the
 * test database with a fixed user and an inventory period around today. openPage shows a
 * CapturePage and waits until it is active, so that simulated keys and clicks reach it. Helpers
 * find widgets by object name, scan a number into the capture field, and press OK while dropping
 * the rental-split warning. The tests then check the page's hint, the stored bookings and the
 * prompts raised.
 */
#include "session/appcontext.h"
#include "common/profilefile.h"
#include "capturefixture.h"
#include "db/query.h"
#include "db/queryops.h"
#include "inventory/core/blindcount.h"
#include "inventory/core/capturelookup.h"
#include "inventory/core/recountstore.h"
#include "inventory/ui/capturepage.h"
#include "inventory/ui/protocolmodel.h"
#include "inventory/ui/protocolpage.h"
#include "lists/ui/differencelistpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace vk::test {
namespace {

class RecountPageTest : public CaptureFixture
{
protected:
    // Nothing else is built if the base SetUp skipped or failed. The connection name carries a
    // fresh UUID so it cannot clash with another connection, and the period spans ten days on
    // either side of today so that bookings dated today fall inside it.
    void SetUp() override
    {
        CaptureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("recount_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        ctx->user.shortName = QStringLiteral("ZAEHL");
        ctx->user.accessLevel = 5;
        ctx->listFolder = tempDir.path();
        InventoryPeriod period;
        period.from = QDate::currentDate().addDays(-10);
        period.to = QDate::currentDate().addDays(10);
        period.name = kPeriodName;
        ctx->setPeriod(period);
    }

    void TearDown() override
    {
        // The page is built on *ctx, so it is destroyed before the context, and both go before the
        // base class tears down the database.
        page.reset();
        ctx.reset();
        CaptureFixture::TearDown();
    }

    // startupListsReady comes before prepareToOpen. Waiting for the active window makes sure
    // keyboard focus, and with it the typed keys, lands on the page.
    void openPage()
    {
        page = std::make_unique<CapturePage>(*ctx);
        page->startupListsReady();
        ASSERT_TRUE(page->prepareToOpen());
        page->resize(1024, 680);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // Throws on a missing widget instead of returning null, so a changed object name fails the
    // test with that name instead of crashing it.
    template<typename W = QWidget>
    W *child(const char *name) const
    {
        W *w = page->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    // Selecting all first makes the typed number replace the previous one; Return starts the
    // look-up.
    void scan(const QString &number)
    {
        auto *edit = child<QLineEdit>("editErfInvNr");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, number);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // OK by mouse; the page's consistency warning about the rental split
    // (only the total is typed here) is no concern of these tests.
    void clickOk()
    {
        QTest::mouseClick(child<QPushButton>("btnErfOk"), Qt::LeftButton);
        // Only that one message is removed, so any other prompt still fails the tests' checks that
        // no prompt was shown.
        prompter.shown.removeIf([](const ScriptedPrompter::Shown &s) {
            return s.text == quantityCheckMessage(QuantityCheck::RentalSplitMismatch);
        });
    }

    QString focusName() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    bool hintShown() const { return child<QLabel>("labErfNachzaehlung")->isVisible(); }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CapturePage> page;
};

TEST_P(RecountPageTest, MarkedArticleShowsTheHintUntilItIsCountedAgain)
{
    // One earlier count of 5 on INV-100, article M-100. The request with an empty branch marks
    // M-100 for every branch.
    addBooking(1, QStringLiteral("INV-100"), 5, 0, QString(), QString(), QStringLiteral("M-100"), 1);
    RecountStore(*db).request(kPeriodName, QString(), {QStringLiteral("M-100")}, QStringLiteral("CHEF"),
                              QDateTime::currentDateTime());
    openPage();
    EXPECT_FALSE(hintShown());
    scan(QStringLiteral("INV-201")); // another article: no hint
    EXPECT_FALSE(hintShown());
    scan(QStringLiteral("INV-100"));
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(child<QLabel>("labErfNachzaehlung")->text(), QStringLiteral("Nachzählung angefordert"));
    // The duplicate hint with the earlier count stays as it was.
    EXPECT_TRUE(child("panErfHinweisStorno")->isVisible());

    auto *total = child<QDoubleSpinBox>("editErfMenge");
    total->setFocus();
    total->selectAll();
    // Typing 6 and pressing OK books the recount: the booking kinds of INV-100 become 4 and 1, and
    // the last booking carries 6. The mark is then cleared, so scanning INV-100 again shows no
    // hint.
    QTest::keyClicks(total, QStringLiteral("6"));
    clickOk();
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    EXPECT_DOUBLE_EQ(bookings(QStringLiteral("INV-100")).last().value(QStringLiteral("MENGE_MIETE")).toDouble(), 6);
    scan(QStringLiteral("INV-100"));
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountPageTest, BlindCountingProposesNothingAndWantsTheQuantityTyped)
{
    {
        Query query(*db, QStringLiteral("qryParam"));
        // The Query lives in its own block so that it is gone before the page opens.
        setBlindCounting(query, true);
    }
    addBooking(1, QStringLiteral("INV-100"), 3, 0, QString(), QString(), QStringLiteral("M-100"), 1);
    openPage();
    scan(QStringLiteral("INV-100"));
    auto *total = child<QDoubleSpinBox>("editErfMenge");
    ASSERT_TRUE(total->isVisible());
    // In blind mode all three quantity fields stay empty instead of showing the book stock.
    for (const char *name : {"editErfMenge", "editErfMengeMiete", "editErfMengeVerkauf"})
        EXPECT_TRUE(child<QDoubleSpinBox>(name)->text().isEmpty()) << name;
    // The earlier count is still offered by the duplicate hint.
    EXPECT_TRUE(child("panErfHinweisStorno")->isVisible());

    // OK without a typed quantity books nothing.
    clickOk();
    // Exactly one prompt asks for the quantity, and only the earlier kind 1 booking exists.
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Bitte die gezählte Menge eingeben!"));
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), QList<int>{1});
    prompter.clear();
    total->setFocus();
    // The field is still empty, so typing 4 gives 4 without selecting first.
    QTest::keyClicks(total, QStringLiteral("4"));
    clickOk();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    EXPECT_DOUBLE_EQ(bookings(QStringLiteral("INV-100")).last().value(QStringLiteral("MENGE_MIETE")).toDouble(), 4);

    // A single piece is booked as one piece, as always.
    scan(QStringLiteral("INV-201"));
    // For a single piece the quantity group is hidden and OK books 1.
    EXPECT_FALSE(child("grpErfMenge")->isVisible());
    clickOk();
    EXPECT_DOUBLE_EQ(bookings(QStringLiteral("INV-201")).last().value(QStringLiteral("MENGE_MIETE")).toDouble(), 1);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountPageTest, DifferenceListPageRequestsTypedArticlesAndTheProtocolMarksTheRecount)
{
    DifferenceListPage diff(*ctx);
    diff.startupListsReady();
    auto *articles = diff.findChild<QLineEdit *>(QStringLiteral("editDiffNachzaehlArtikel"));
    ASSERT_NE(articles, nullptr);
    // An unknown number refuses the whole request.
    articles->setText(QStringLiteral("M-100, GIBTSNICHT"));
    // The refusal names the unknown number in its message.
    QTest::mouseClick(diff.findChild<QPushButton *>(QStringLiteral("btnDiffNachzaehlung")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("GIBTSNICHT"))) << prompter.lastText().toStdString();
    prompter.clear();
    // A semicolon separates numbers just as a comma does. With Yes answered, two prompts follow,
    // and the first is the confirmation for 2 articles.
    articles->setText(QStringLiteral("M-100; N-500"));
    prompter.answer(MsgResult::Yes);
    QTest::mouseClick(diff.findChild<QPushButton *>(QStringLiteral("btnDiffNachzaehlung")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.first().text, QStringLiteral("Für 2 Artikel jetzt eine Nachzählung anfordern?"));
    EXPECT_EQ(RecountStore(*db).openArticles(kPeriodName), (QStringList{"M-100", "N-500"}));
    prompter.clear();

    // Counted on the capture page, the protocol marks that booking.
    addBooking(1, QStringLiteral("INV-201"), 1, 0, QString(), QString(), QStringLiteral("E-200"), 1);
    // INV-201 was booked just before, so the protocol holds two rows and only the counted N-500
    // should carry the mark.
    openPage();
    // N-500 is scanned and counted as 9.
    scan(QStringLiteral("N-500"));
    auto *total = child<QDoubleSpinBox>("editErfMenge");
    total->setFocus();
    total->selectAll();
    QTest::keyClicks(total, QStringLiteral("9"));
    clickOk();
    ProtocolPage protocol(*ctx);
    protocol.startupListsReady();
    protocol.refreshPage();
    auto *grid = protocol.findChild<QTableView *>(QStringLiteral("grdProt"));
    ASSERT_NE(grid, nullptr);
    auto *model = grid->model();
    // The mark column is found by its tooltip NACHZAEHLUNG rather than by a fixed position; -1
    // means it is missing and fails the next assert.
    const int markColumn = [&] {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString() == QLatin1String("NACHZAEHLUNG"))
                return c;
        return -1;
    }();
    const int articleColumn = 0;
    ASSERT_GE(markColumn, 0);
    ASSERT_EQ(model->rowCount(), 2);
    // Only the N-500 row shows the mark text; the other row's cell is empty.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString article = model->index(r, articleColumn).data().toString();
        EXPECT_EQ(model->index(r, markColumn).data().toString(),
                  article == QLatin1String("N-500") ? QStringLiteral("Nachzählung") : QString())
            << article.toStdString();
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountPageTest, DifferenceListPageRequestsByTheThresholdItRemembers)
{
    // All prices and marks are reset before E-200 and N-500 get prices, so E-200 differs by 2
    // pieces × 500 = 1000 and N-500 by 9 × 10 = 90. STATUSNR 0 counts both E-200 pieces as
    // expected stock.
    exec(QStringLiteral("update ~MART set DEKPREIS=0, INVENTURKENNZEICHEN=0"));
    exec(QStringLiteral("update ~MART set DEKPREIS=500 where ARTNR='E-200'"));
    exec(QStringLiteral("update ~MART set DEKPREIS=10 where ARTNR='N-500'"));
    exec(QStringLiteral("update ~MARTEINZ set STATUSNR=0"));
    DifferenceListPage diff(*ctx);
    diff.startupListsReady();
    auto *threshold = diff.findChild<QSpinBox *>(QStringLiteral("editDiffNachzaehlSchwelle"));
    auto *measure = diff.findChild<QComboBox *>(QStringLiteral("cboDiffNachzaehlNach"));
    ASSERT_NE(threshold, nullptr);
    ASSERT_NE(measure, nullptr);
    // The threshold starts at 100. At 50 by value both articles are above it, so the confirmation
    // asks for 2.
    EXPECT_EQ(threshold->value(), 100);
    threshold->setValue(50);
    measure->setCurrentIndex(0); // by value: E-200 (1000) and N-500 (90)
    prompter.answer(MsgResult::Yes);
    QTest::mouseClick(diff.findChild<QPushButton *>(QStringLiteral("btnDiffNachzaehlung")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 2) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.shown.first().text, QStringLiteral("Für 2 Artikel jetzt eine Nachzählung anfordern?"));
    EXPECT_EQ(RecountStore(*db).openArticles(kPeriodName), (QStringList{"E-200", "N-500"}));

    // The threshold and its measure are the user's settings.
    ProfileFile settings(QDir(tempDir.path()).filePath(QStringLiteral("ZAEHL.CFG")));
    // The settings file is named after the user's short name and lies in the list folder. Measure
    // index 1 is saved, and both values must come back on a fresh page.
    measure->setCurrentIndex(1);
    diff.saveSettings(settings);
    DifferenceListPage again(*ctx);
    again.startupListsReady();
    again.restoreSettings(settings);
    EXPECT_EQ(again.findChild<QSpinBox *>(QStringLiteral("editDiffNachzaehlSchwelle"))->value(), 50);
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("cboDiffNachzaehlNach"))->currentIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecountPageTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
