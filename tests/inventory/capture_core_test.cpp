/*
 * Tests the inventory capture core. It looks a typed number up as a piece or an article and
 * proposes quantities. It splits and checks those quantities without a database, writes bookings
 * and cancels earlier ones, and reads batches and production orders. The database suites share
 * CaptureFixture, whose helpers add bookings by kind, number, rental, sale, branch, batch, article
 * and running number, and read them back. Kind 1 is a current booking and kind 4 a cancelled one.
 * Quantities are written as {total, rental, available, not available, sale}, the order PrintTo
 * prints them in. Each TEST_P runs once per engine from testEngines().
 */
#include "capturefixture.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/query.h"
#include "db/sqlformat.h"
#include "inventory/core/captureassist.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"

#include <gtest/gtest.h>

namespace vk {

// Readable failures for the quantity comparisons.
void PrintTo(const CaptureQuantities &q, std::ostream *os)
{
    *os << "{total " << q.total << ", rental " << q.rental << ", available " << q.available << ", not available "
        << q.notAvailable << ", sale " << q.sale << "}";
}

} // namespace vk

namespace vk::test {
namespace {

// ---------------------------------------------------------------------------
// Lookup of a number

class CaptureLookupTest : public CaptureFixture
{
protected:
    // Each lookup uses a fresh query named qryInvErf on the fixture's database; without options it
    // gets a value-initialised CaptureOptions.
    CaptureLookup lookUp(const QString &number, const CaptureOptions &options = {})
    {
        Query query(*db, QStringLiteral("qryInvErf"));
        return lookUpCaptureNumber(query, number, options);
    }
};

// One expected lookup: the typed text, the inventory number it resolves to, whether the piece is
// booked singly, the article kind and the proposed quantities.
struct LookupCase
{
    const char *typed;
    const char *number;
    bool single;
    int kind;
    CaptureQuantities proposal;
};

TEST_P(CaptureLookupTest, FindsPiecesByInventoryOrArticleNumberAndProposesQuantities)
{
    // M-100 is an article number, which resolves to the article's piece row INV-100 with its book
    // stock, consistent since 7 + 1 = 8 and 5 + 2 = 7.
    const LookupCase cases[] = {
        // a rental piece of an individual article: one piece, rental
        {"INV-201", "INV-201", true, 1, {1, 1, 0, 0, 0}},
        // a sale piece: one piece, sale
        {"INV-202", "INV-202", true, 1, {1, 0, 0, 0, 1}},
        // an article number finds the article's piece row; the book stock is proposed
        {"M-100", "INV-100", false, 1, {8, 7, 5, 2, 1}},
        // a sale article with a piece row: its book stock
        {"INV-300", "INV-300", false, 2, {40, 0, 0, 0, 40}},
    };
    for (const LookupCase &c : cases) {
        // Failures name the typed number.
        SCOPED_TRACE(c.typed);
        const CaptureLookup result = lookUp(QString::fromUtf8(c.typed));
        EXPECT_TRUE(result.pieceFound);
        EXPECT_EQ(result.number, QString::fromUtf8(c.number));
        EXPECT_EQ(result.singlePieceBooking, c.single);
        EXPECT_EQ(result.articleKind, c.kind);
        // Article kinds 1 and 2 are both countable here.
        EXPECT_TRUE(result.countable());
        EXPECT_EQ(result.quantities, c.proposal);
        // The fixture starts without bookings, so no earlier count exists.
        EXPECT_FALSE(result.previousTotal.has_value());
    }
}

TEST_P(CaptureLookupTest, TakesArticleAndPieceData)
{
    const CaptureLookup result = lookUp(QStringLiteral("INV-202"));
    EXPECT_EQ(result.articleNumber, QStringLiteral("E-200"));
    EXPECT_EQ(result.runningNumber, 2);
    EXPECT_EQ(result.serialNumber, QStringLiteral("SN-2"));
    EXPECT_EQ(result.type, QStringLiteral("HR 40"));
    EXPECT_EQ(result.description, QStringLiteral("Bohrhammer"));
    EXPECT_EQ(result.manufacturer, QStringLiteral("Hilti"));
    EXPECT_FALSE(result.batchObligation);
    EXPECT_TRUE(lookUp(QStringLiteral("INV-300")).batchObligation);
}

TEST_P(CaptureLookupTest, NumbersOfNeitherPieceNorArticleAreNotFound)
{
    // An unknown number, the empty string and a stored number with extra text: the whole number
    // must match, not a prefix, and the typed text comes back as the number.
    for (const QString &number : {QStringLiteral("UNBEKANNT"), QString(), QStringLiteral("INV-100 ZU LANG")}) {
        const CaptureLookup result = lookUp(number);
        EXPECT_FALSE(result.found()) << number.toStdString();
        EXPECT_EQ(result.number, number);
        EXPECT_TRUE(result.articleNumber.isEmpty());
    }
}

TEST_P(CaptureLookupTest, AnArticleWithoutPieceRowsIsCountedByQuantity)
{
    // Found by its article number; booked without an inventory number, with
    // the book stock as proposal, like any quantity article.
    const CaptureLookup result = lookUp(QStringLiteral("N-500"));
    EXPECT_FALSE(result.pieceFound);
    EXPECT_TRUE(result.articleFound);
    // Without a piece row the article is still found and booked by article, with an empty number
    // and running number 0.
    EXPECT_TRUE(result.bookedByArticle());
    EXPECT_EQ(result.number, QString());
    EXPECT_EQ(result.articleNumber, QStringLiteral("N-500"));
    EXPECT_EQ(result.runningNumber, 0);
    EXPECT_EQ(result.type, QStringLiteral("Kette"));
    EXPECT_EQ(result.articleKind, 1);
    EXPECT_FALSE(result.singlePieceBooking);
    // The proposal is the article's book stock, all of it available rental.
    EXPECT_EQ(result.quantities, (CaptureQuantities{9, 9, 9, 0, 0}));
    // The article search hands the article over the same way.
    Query query(*db, QStringLiteral("qryInvErf"));
    // The third argument is an optional running number; nullopt leaves the choice of piece to the
    // lookup.
    const CaptureLookup chosen = lookUpCaptureArticle(query, QStringLiteral("N-500"), std::nullopt, {});
    EXPECT_TRUE(chosen.bookedByArticle());
    EXPECT_EQ(chosen.quantities, result.quantities);
    // A batch article without pieces keeps its batch obligation.
    exec(QStringLiteral("update ~MART set CHARGENZWANG=1, ARTIKELART=2 where ARTNR='N-500'"));
    EXPECT_TRUE(lookUp(QStringLiteral("N-500")).batchObligation);
}

TEST_P(CaptureLookupTest, TheFirstPieceOfAnArticleHasTheLowestRunningNumber)
{
    // Written in the opposite order: without an order the engines return them so.
    exec(QStringLiteral("insert into ~MART (ARTNR, TYP, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
                        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('P-600', 'Stütze', 1, 0, 0, 4, 0, 4, 0)"));
    for (const char *piece : {"('P-600', 9, 'INV-609', '', 2)", "('P-600', 3, 'INV-603', '', 2)",
                              "('P-600', 5, 'INV-605', '', 2)"})
        exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ")
             + QString::fromUtf8(piece));
    // The article number resolves to running number 3, the lowest of 9, 3 and 5.
    const CaptureLookup result = lookUp(QStringLiteral("P-600"));
    EXPECT_EQ(result.runningNumber, 3);
    EXPECT_EQ(result.number, QStringLiteral("INV-603"));
    Query query(*db, QStringLiteral("qryInvErf"));
    EXPECT_EQ(lookUpCaptureArticle(query, QStringLiteral("P-600"), std::nullopt, {}).runningNumber, 3);
    // With running number 5 given, that piece's inventory number is returned.
    EXPECT_EQ(lookUpCaptureArticle(query, QStringLiteral("P-600"), 5, {}).number, QStringLiteral("INV-605"));
}

TEST_P(CaptureLookupTest, APieceWithoutNumberIsCountedUnderArticleAndRunningNumber)
{
    exec(QStringLiteral("insert into ~MART (ARTNR, TYP, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
                        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('P-700', 'Bohle', 1, 1, 0, 2, 0, 2, 0)"));
    // The piece has an empty inventory number, so only its article and running number identify it.
    exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values "
                        "('P-700', 4, '', 'SN-74', 2)"));
    // Another article's booking without number is no earlier count of this piece.
    addBooking(1, QString(), 5, 0, QString(), QString(), QStringLiteral("N-500"));
    const CaptureLookup result = lookUp(QStringLiteral("P-700"));
    EXPECT_TRUE(result.pieceFound);
    EXPECT_TRUE(result.bookedByArticle());
    EXPECT_EQ(result.runningNumber, 4);
    EXPECT_TRUE(result.singlePieceBooking);
    EXPECT_FALSE(result.previousTotal.has_value());
    // A booking of P-700 with running number 4 is an earlier count of this piece: rental 1 plus
    // sale 0 gives a previous total of 1.
    addBooking(1, QString(), 1, 0, QString(), QString(), QStringLiteral("P-700"), 4);
    ASSERT_TRUE(lookUp(QStringLiteral("P-700")).previousTotal.has_value());
    EXPECT_DOUBLE_EQ(*lookUp(QStringLiteral("P-700")).previousTotal, 1);
}

TEST_P(CaptureLookupTest, ServiceArticlesCannotBeCounted)
{
    const CaptureLookup result = lookUp(QStringLiteral("INV-400"));
    EXPECT_TRUE(result.pieceFound);
    EXPECT_EQ(result.articleKind, 3);
    EXPECT_FALSE(result.countable());
}

TEST_P(CaptureLookupTest, MultiStoreProposesTheStockOfTheChosenBranch)
{
    // Multi-store mode is on and the branch is named, so the proposal is that branch's stock row:
    // 3 + 4 = 7 and 2 + 1 = 3.
    const CaptureLookup own = lookUp(QStringLiteral("INV-100"), {true, kBranch, false});
    EXPECT_EQ(own.quantities, (CaptureQuantities{7, 3, 2, 1, 4}));
    // No stock row in the branch: all zero, not the article's own stock.
    const CaptureLookup other = lookUp(QStringLiteral("INV-100"), {true, kOtherBranch, false});
    EXPECT_EQ(other.quantities, CaptureQuantities{});
}

TEST_P(CaptureLookupTest, CustomerVariantProposesBookStockForIndividualArticles)
{
    // With the customer variant an individual article is proposed with its book stock instead of
    // one piece, and it is no longer booked singly.
    const CaptureLookup result = lookUp(QStringLiteral("INV-201"), {false, QString(), true});
    EXPECT_FALSE(result.singlePieceBooking);
    EXPECT_EQ(result.quantities, (CaptureQuantities{3, 3, 3, 0, 0}));
}

TEST_P(CaptureLookupTest, TheHintLooksAtTheBookingsTheReplacementCancels)
{
    // With several stores only the chosen branch; in single-store mode all.
    addBooking(1, QStringLiteral("INV-100"), 5, 0, kBranch);
    addBooking(1, QStringLiteral("INV-100"), 2, 0, kOtherBranch);
    const CaptureLookup multi = lookUp(QStringLiteral("INV-100"), {true, kOtherBranch, false});
    ASSERT_TRUE(multi.previousTotal.has_value());
    // In multi-store mode only kOtherBranch's booking of 2 counts; a branch without bookings gives
    // no previous total.
    EXPECT_DOUBLE_EQ(*multi.previousTotal, 2);
    EXPECT_FALSE(lookUp(QStringLiteral("INV-100"), {true, QStringLiteral("F3"), false}).previousTotal.has_value());
    const CaptureLookup single = lookUp(QStringLiteral("INV-100"), {false, kOtherBranch, false});
    ASSERT_TRUE(single.previousTotal.has_value());
    // Single-store mode sums both branches: 5 + 2 = 7.
    EXPECT_DOUBLE_EQ(*single.previousTotal, 7);
    // Bookings without number: the article's own, not any other article's.
    addBooking(1, QString(), 4, 0, QString(), QString(), QStringLiteral("N-500"));
    addBooking(1, QString(), 30, 0, QString(), QString(), QStringLiteral("X"));
    const CaptureLookup article = lookUp(QStringLiteral("N-500"));
    ASSERT_TRUE(article.previousTotal.has_value());
    // Only the 4 counts; adding X's 30 would give 34.
    EXPECT_DOUBLE_EQ(*article.previousTotal, 4);
}

TEST_P(CaptureLookupTest, AnEarlierCurrentBookingGivesThePreviousTotal)
{
    // The cancelled booking of 50 is ignored. The current one adds rental and sale, 2 + 1.5 = 3.5,
    // and counts although its branch differs, since the mode is single-store.
    addBooking(4, QStringLiteral("INV-100"), 50, 0);
    addBooking(1, QStringLiteral("INV-100"), 2, 1.5, kOtherBranch);
    // Typing the article number still finds INV-100's bookings through the piece it resolves to.
    const CaptureLookup result = lookUp(QStringLiteral("M-100"));
    ASSERT_TRUE(result.previousTotal.has_value());
    EXPECT_DOUBLE_EQ(*result.previousTotal, 3.5);
    // A cancelled booking alone is no duplicate.
    EXPECT_FALSE(lookUp(QStringLiteral("INV-201")).previousTotal.has_value());
    addBooking(4, QStringLiteral("INV-201"), 1, 0);
    EXPECT_FALSE(lookUp(QStringLiteral("INV-201")).previousTotal.has_value());
    // A number without piece row can have an earlier booking as well.
    addBooking(1, QStringLiteral("FREI-1"), 4, 0);
    const CaptureLookup unknown = lookUp(QStringLiteral("FREI-1"));
    EXPECT_FALSE(unknown.pieceFound);
    ASSERT_TRUE(unknown.previousTotal.has_value());
    // FREI-1 has no piece row, yet its one current booking of 4 is summed.
    EXPECT_DOUBLE_EQ(*unknown.previousTotal, 4);
}

TEST_P(CaptureLookupTest, HostileNumbersAreLookedUpAsPlainText)
{
    // The number is written through the engine's own QuoteSqlString, not by hand.
    exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values "
                        "('E-200', 3, ") + db->format().QuoteSqlString(QStringLiteral("O'B\\1--")) + QStringLiteral(", '', 2)"));
    // Texts with quotes, a statement separator, comment markers and a backslash are compared as
    // plain numbers and match no piece.
    for (const QString &number : {QStringLiteral("x' or '1'='1"), QStringLiteral("1; delete from INVENTUR --"),
                                  QStringLiteral("a\\' or 1=1 /*")}) {
        EXPECT_FALSE(lookUp(number).pieceFound) << number.toStdString();
    }
    // Typed with an apostrophe, the number finds the piece stored through the same formatter.
    const CaptureLookup stored = lookUp(QStringLiteral("O'B\\1--"));
    // Running number 3 is the piece inserted above, so the stored number was matched exactly.
    EXPECT_TRUE(stored.pieceFound);
    EXPECT_EQ(stored.runningNumber, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CaptureLookupTest, ::testing::ValuesIn(testEngines()), engineName);

// ---------------------------------------------------------------------------
// Split and check of the quantities (no database)

TEST(CaptureQuantitiesTest, LeavingTheTotalPutsItAllIntoRentalOrSale)
{
    // Each case: the letter passed to the split, the quantities before it and those expected
    // after.
    struct Case
    {
        const char *letter;
        CaptureQuantities before;
        CaptureQuantities after;
    };
    // M moves the whole total into rental and clears sale; V moves it into sale and clears rental.
    // Available and not available keep their values either way.
    const Case cases[] = {
        {"M", {9, 2, 2, 0, 3}, {9, 9, 2, 0, 0}},
        {"V", {9, 2, 2, 0, 3}, {9, 0, 2, 0, 9}},
        // an article that cannot be counted keeps what was typed
        {"?", {9, 2, 2, 0, 3}, {9, 2, 2, 0, 3}},
    };
    for (const Case &c : cases) {
        CaptureQuantities q = c.before;
        // The letter arrives as text; any letter other than M or V leaves the figures untouched.
        splitCaptureTotal(q, QString::fromLatin1(c.letter));
        EXPECT_EQ(q, c.after) << c.letter;
    }
}

TEST(CaptureQuantitiesTest, SaleAndNotAvailableTakeTheRest)
{
    // Sale is total minus rental, 10 - 6 = 4; not available is rental minus available, 6 - 4 = 2.
    CaptureQuantities q{10, 6, 4, 0, 0};
    proposeCaptureSale(q);
    EXPECT_DOUBLE_EQ(q.sale, 4);
    splitCaptureRental(q);
    EXPECT_DOUBLE_EQ(q.notAvailable, 2);
    // A rest below zero stops at the field's lower bound.
    CaptureQuantities over{2, 5, 7, 0, 0};
    proposeCaptureSale(over);
    splitCaptureRental(over);
    // 2 - 5 and 5 - 7 are both negative, so both fields become 0.
    EXPECT_DOUBLE_EQ(over.sale, 0);
    EXPECT_DOUBLE_EQ(over.notAvailable, 0);
}

TEST(CaptureQuantitiesTest, CheckComparesTheShownValues)
{
    // Consistent needs rental = available + not available (6 = 4 + 2) and total = rental + sale
    // (10 = 6 + 4). Breaking the first gives RentalSplitMismatch, breaking the second gives
    // TotalMismatch.
    EXPECT_EQ(checkCaptureQuantities({10, 6, 4, 2, 4}), QuantityCheck::Consistent);
    EXPECT_EQ(checkCaptureQuantities({10, 6, 4, 1, 4}), QuantityCheck::RentalSplitMismatch);
    EXPECT_EQ(checkCaptureQuantities({10, 6, 4, 2, 3}), QuantityCheck::TotalMismatch);
    // 0.1 + 0.2 is not 0.3 in binary; the fields show 0,30 on both sides.
    EXPECT_EQ(checkCaptureQuantities({0.3, 0.1, 0.1, 0, 0.2}), QuantityCheck::Consistent);
    EXPECT_EQ(quantityCheckMessage(QuantityCheck::RentalSplitMismatch),
              QStringLiteral("Die eingegebene Miet-Gesamt-Menge stimmt nicht mit Disponierbar/Nicht-disponierbar überein!"));
    EXPECT_EQ(quantityCheckMessage(QuantityCheck::TotalMismatch),
              QStringLiteral("Die eingegebene Gesamt-Menge stimmt nicht mit der Miet-/Verkaufsmenge überein!"));
}

TEST(CaptureQuantitiesTest, AdditionsGoToTheRightPart)
{
    CaptureQuantities q{3, 3, 3, 0, 0};
    // The previous quantity plus the additional one, 5 + 2.5 = 7.5, replaces the figures; with M
    // it all becomes available rental.
    addToPreviousCapture(q, 5, 2.5, QStringLiteral("M"));
    EXPECT_EQ(q, (CaptureQuantities{7.5, 7.5, 7.5, 0, 0}));
    // With V the same 7.5 goes into sale and rental is cleared.
    addToPreviousCapture(q, 5, 2.5, QStringLiteral("V"));
    EXPECT_EQ(q, (CaptureQuantities{7.5, 0, 0, 0, 7.5}));
    // addCaptureSale adds to both sale and total: 7.5 + 11 = 18.5.
    addCaptureSale(q, 11);
    EXPECT_EQ(q, (CaptureQuantities{18.5, 0, 0, 0, 18.5}));
    // The batch stock always becomes the sale quantity.
    takeCaptureBatch(q, 25);
    // The batch stock replaces total and sale rather than adding to them: 25, not 43.5.
    EXPECT_EQ(q, (CaptureQuantities{25, 0, 0, 0, 25}));
}

TEST(CaptureQuantitiesTest, TakingThePreviousQuantityLeavesTheFiguresConsistent)
{
    struct Case
    {
        // Each case: the proposal, the previous and additional quantity, the letter and the
        // expected figures.
        CaptureQuantities proposal;
        double previous, additional;
        const char *letter;
        CaptureQuantities expected;
    };
    const Case cases[] = {
        // the part not available stays, the available part takes the rest
        {{8, 7, 5, 2, 1}, 7, 3, "M", {10, 10, 8, 2, 0}},
        // more not available than the new rental part: all of it is not available
        {{8, 7, 1, 6, 1}, 2, 2, "M", {4, 4, 0, 4, 0}},
        {{8, 7, 5, 2, 1}, 40, 2, "V", {42, 0, 0, 0, 42}},
    };
    for (const Case &c : cases) {
        CaptureQuantities q = c.proposal;
        addToPreviousCapture(q, c.previous, c.additional, QString::fromLatin1(c.letter));
        EXPECT_EQ(q, c.expected);
        // Each result must also pass the check, so the taken figures add up in every case.
        EXPECT_EQ(checkCaptureQuantities(q), QuantityCheck::Consistent);
    }
}

TEST(CaptureQuantitiesTest, HistoryLineShowsTheBooking)
{
    BookingRow row;
    row.inventoryNumber = QStringLiteral("INV-300");
    row.articleNumber = QStringLiteral("V-300");
    row.serialNumber = QStringLiteral("S1");
    row.type = QStringLiteral("Mörtel");
    row.rental = 2;
    row.sale = 1234.5;
    row.batch = QStringLiteral("CH-B");
    const RegionalSettings german = RegionalSettings::german();
    // The third argument is the letter, the fourth adds the batch and the fifth the quantities.
    // With V only the sale is shown, with German decimal commas and two places.
    EXPECT_EQ(captureHistoryLine(row, german, QStringLiteral("V"), true, true),
              QStringLiteral("INV-300 (V-300)  Ser.Nr.: S1Mörtel CH-Nr.: CH-B , Verkauf: 1234,50"));
    EXPECT_EQ(captureHistoryLine(row, german, QStringLiteral("M"), false, true),
              QStringLiteral("INV-300 (V-300)  Ser.Nr.: S1Mörtel, Miete: 2,00, Verkauf: 1234,50"));
    // A sale of zero is left out of the line.
    row.sale = 0;
    EXPECT_EQ(captureHistoryLine(row, german, QStringLiteral("M"), false, true),
              QStringLiteral("INV-300 (V-300)  Ser.Nr.: S1Mörtel, Miete: 2,00"));
    EXPECT_EQ(captureHistoryLine(row, german, QStringLiteral("M"), false, false),
              QStringLiteral("INV-300 (V-300)  Ser.Nr.: S1Mörtel"));
}

// ---------------------------------------------------------------------------
// The booking and the replacement of an earlier one

class CaptureBookingTest : public CaptureFixture
{
protected:
    // Builds a current booking template: all of the rental available, a fixed date and time,
    // article M-100 with running number 1, in the given branch.
    static BookingRow row(const QString &number, double rental, double sale, const QString &branch = kBranch)
    {
        BookingRow r;
        r.inventoryName = kPeriodName;
        r.rental = rental;
        r.rentalAvailable = rental;
        r.rentalNotAvailable = 0;
        r.sale = sale;
        r.date = QDate(2024, 5, 17);
        r.time = QStringLiteral("14:07:33");
        r.user = QStringLiteral("ZAEHL");
        r.articleNumber = QStringLiteral("M-100");
        r.runningNumber = 1;
        r.inventoryNumber = number;
        r.branch = branch;
        return r;
    }

    // Saves through a fresh qryInvErf query; multi-store mode and the batch requirement stay off
    // unless asked for.
    CaptureSaveResult save(const BookingRow &r, bool multiStore = false, bool batchRequired = false)
    {
        Query query(*db, QStringLiteral("qryInvErf"));
        return saveCapturedBooking(query, r, multiStore, batchRequired);
    }
};

TEST_P(CaptureBookingTest, InsertWritesEveryColumn)
{
    // Every optional field is set, so the insert carries each column the test reads back.
    BookingRow r = row(QStringLiteral("INV-100"), 7, 1.25);
    r.rentalAvailable = 5;
    r.rentalNotAvailable = 2;
    r.serialNumber = QStringLiteral("SN-9");
    r.type = QStringLiteral("Gerüst");
    r.description = QStringLiteral("Gerüstrahmen 2m");
    r.storageLocation = QStringLiteral("Halle 2");
    r.manufacturer = QStringLiteral("Layher");
    r.remark = QStringLiteral("Ecke hinten");
    r.mark = InventoryMark::CheckWriteOff;
    r.batch = QStringLiteral("CH-1");
    insertBooking(*db, r);

    const QList<QVariantMap> rows = bookings(QStringLiteral("INV-100"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap &b = rows.first();
    // PROTNR is assigned on insert; the row never sets it.
    EXPECT_GT(b.value("PROTNR").toInt(), 0);
    EXPECT_EQ(b.value("INVENTURNAME").toString(), kPeriodName);
    EXPECT_EQ(b.value("BUCHART").toInt(), 1);
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE").toDouble(), 7);
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE_BESTANDSOLL").toDouble(), 5);
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE_BESTANDNICHTDISP").toDouble(), 2);
    EXPECT_DOUBLE_EQ(b.value("MENGE_VERKAUF").toDouble(), 1.25);
    Query q(*db, QStringLiteral("check"));
    OpenSql(q, {QStringLiteral("select BUCHDATUM from ~INVENTUR")});
    EXPECT_EQ(q.field(0).asDate(), QDate(2024, 5, 17));
    // Only hours and minutes are stored: 14:07:33 becomes 14:07.
    EXPECT_EQ(b.value("BUCHZEIT").toString(), QStringLiteral("14:07"));
    EXPECT_EQ(b.value("BUCHUSER").toString(), QStringLiteral("ZAEHL"));
    EXPECT_EQ(b.value("ARTNR").toString(), QStringLiteral("M-100"));
    EXPECT_EQ(b.value("LFDNR").toInt(), 1);
    EXPECT_EQ(b.value("INVENTARNR").toString(), QStringLiteral("INV-100"));
    EXPECT_EQ(b.value("IDENTNR").toString(), QStringLiteral("SN-9"));
    EXPECT_EQ(b.value("TYP").toString(), QStringLiteral("Gerüst"));
    EXPECT_EQ(b.value("BEZEICHNUNG").toString(), QStringLiteral("Gerüstrahmen 2m"));
    EXPECT_EQ(b.value("LAGERORT").toString(), QStringLiteral("Halle 2"));
    EXPECT_EQ(b.value("HERSTELLER").toString(), QStringLiteral("Layher"));
    EXPECT_EQ(b.value("BEMERKUNG").toString(), QStringLiteral("Ecke hinten"));
    EXPECT_EQ(b.value("INVENTURKENNZEICHEN").toInt(), 1);
    EXPECT_EQ(b.value("CHARGENNR").toString(), QStringLiteral("CH-1"));
    EXPECT_EQ(b.value("FILIALE").toString(), kBranch);
}

TEST_P(CaptureBookingTest, ColumnsLeftOutAreNotSupplied)
{
    // The scanner's and the import's bookings carry no rental split and no batch.
    BookingRow r = row(QStringLiteral("INV-201"), 1, 0);
    // Resetting the optionals removes their columns from the statement, so they end up NULL.
    r.rentalAvailable.reset();
    r.rentalNotAvailable.reset();
    r.batch.reset();
    // The statement is built without being executed, so its text can be searched for column names.
    const QString statement = bookingInsertStatement(db->format(), r).join(QLatin1Char(' '));
    EXPECT_FALSE(statement.contains(QLatin1String("MENGE_MIETE_BESTANDSOLL")));
    EXPECT_FALSE(statement.contains(QLatin1String("CHARGENNR")));
    insertBooking(*db, r);
    const QVariantMap b = bookings(QStringLiteral("INV-201")).value(0);
    EXPECT_TRUE(b.value("MENGE_MIETE_BESTANDSOLL").isNull());
    EXPECT_TRUE(b.value("CHARGENNR").isNull());
    EXPECT_EQ(b.value("BUCHART").toInt(), 1);
}

TEST_P(CaptureBookingTest, SavingTheSameNumberAgainCancelsTheEarlierBooking)
{
    // The second save finds the first as a current booking of the same number and branch.
    ASSERT_EQ(save(row(QStringLiteral("INV-100"), 3, 0)), CaptureSaveResult::Saved);
    ASSERT_EQ(save(row(QStringLiteral("INV-100"), 4, 0)), CaptureSaveResult::Saved);
    // The earlier booking is cancelled (4), and the new one, listed last, is current (1) with
    // rental 4.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    EXPECT_DOUBLE_EQ(bookings(QStringLiteral("INV-100")).last().value("MENGE_MIETE").toDouble(), 4);
}

TEST_P(CaptureBookingTest, WithSeveralStoresTheReplacementStaysInTheBranch)
{
    // "Menge übernehmen" in the second branch carried only that branch's
    // count: the first branch's booking stays, nothing is counted twice.
    addBooking(1, QStringLiteral("INV-100"), 2, 0, kOtherBranch);
    addBooking(1, QStringLiteral("INV-100"), 3, 0, kBranch);
    ASSERT_EQ(save(row(QStringLiteral("INV-100"), 7, 0), true), CaptureSaveResult::Saved);
    // kOtherBranch's booking stays current, kBranch's is cancelled, and the new one follows.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{1, 4, 1}));
}

TEST_P(CaptureBookingTest, InSingleStoreModeTheReplacementTakesEveryBranch)
{
    // The hint summed them all, so the new booking carries them all.
    addBooking(1, QStringLiteral("INV-100"), 2, 0, kOtherBranch);
    ASSERT_EQ(save(row(QStringLiteral("INV-100"), 3, 0)), CaptureSaveResult::Saved);
    // The other branch's booking is cancelled although the new row's branch is kBranch.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
}

TEST_P(CaptureBookingTest, ABookingWithoutNumberReplacesOnlyItsArticlesBooking)
{
    // Three numberless current bookings: N-500, X and piece 4 of P-700.
    addBooking(1, QString(), 5, 0, kBranch, QString(), QStringLiteral("N-500"));
    addBooking(1, QString(), 8, 0, kBranch, QString(), QStringLiteral("X"));
    addBooking(1, QString(), 1, 0, kBranch, QString(), QStringLiteral("P-700"), 4);
    BookingRow r = row(QString(), 9, 0);
    r.articleNumber = QStringLiteral("N-500");
    r.runningNumber = 0;
    // With no inventory number and running number 0, only N-500's numberless booking is cancelled,
    // not X's.
    ASSERT_EQ(save(r), CaptureSaveResult::Saved);
    EXPECT_EQ(articleBookingKinds(QStringLiteral("N-500")), (QList<int>{4, 1}));
    EXPECT_EQ(articleBookingKinds(QStringLiteral("X")), (QList<int>{1}));
    // A piece without number is its own count: running number 4, not the article's others.
    BookingRow piece = row(QString(), 1, 0);
    piece.articleNumber = QStringLiteral("P-700");
    piece.runningNumber = 5;
    // Running number 5 matches no earlier booking of P-700, so nothing is cancelled.
    ASSERT_EQ(save(piece), CaptureSaveResult::Saved);
    EXPECT_EQ(articleBookingKinds(QStringLiteral("P-700")), (QList<int>{1, 1}));
    piece.runningNumber = 4;
    // Running number 4 matches the first P-700 booking, which is now cancelled.
    ASSERT_EQ(save(piece), CaptureSaveResult::Saved);
    EXPECT_EQ(articleBookingKinds(QStringLiteral("P-700")), (QList<int>{4, 1, 1}));
}

TEST_P(CaptureBookingTest, WithABatchOnlyTheSameBatchIsReplaced)
{
    addBooking(1, QStringLiteral("INV-300"), 0, 10, kBranch, QStringLiteral("CH-A"));
    addBooking(1, QStringLiteral("INV-300"), 0, 25, kBranch, QStringLiteral("CH-B"));
    BookingRow r = row(QStringLiteral("INV-300"), 0, 9);
    r.batch = QStringLiteral("CH-B");
    // With the batch required, only CH-B's booking is cancelled and CH-A's stays current.
    ASSERT_EQ(save(r, false, true), CaptureSaveResult::Saved);
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-300")), (QList<int>{1, 4, 1}));
    EXPECT_EQ(bookings(QStringLiteral("INV-300")).last().value("CHARGENNR").toString(), QStringLiteral("CH-B"));
}

TEST_P(CaptureBookingTest, RefusedSavesWriteNothing)
{
    struct Case
    {
        BookingRow row;
        bool multiStore;
        bool batchRequired;
        CaptureSaveResult result;
        const char *message;
    };
    // The cases are a row without article number, multi-store mode without branch, and a required
    // batch made only of blanks.
    BookingRow noArticle = row(QStringLiteral("INV-100"), 1, 0);
    noArticle.articleNumber.clear();
    BookingRow noBatch = row(QStringLiteral("INV-300"), 0, 1);
    // Whitespace counts as no batch.
    noBatch.batch = QStringLiteral("  ");
    const Case cases[] = {
        {noArticle, true, true, CaptureSaveResult::NothingToSave, ""},
        {row(QStringLiteral("INV-100"), 1, 0, QString()), true, false, CaptureSaveResult::BranchMissing,
         "Bitte zuerst eine Filiale wählen! Ohne Filiale kann nicht gespeichert werden!"},
        {noBatch, false, true, CaptureSaveResult::BatchMissing, "Bitte Chargen-Nummer eingeben!"},
    };
    for (const Case &c : cases) {
        // Each refusal has its own message; NothingToSave has none.
        EXPECT_EQ(save(c.row, c.multiStore, c.batchRequired), c.result);
        EXPECT_EQ(captureSaveMessage(c.result), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR")), 0);
    // Without multi-store mode an empty branch is fine.
    EXPECT_EQ(save(row(QStringLiteral("INV-100"), 1, 0, QString())), CaptureSaveResult::Saved);
}

TEST_P(CaptureBookingTest, WithoutBatchGroupTheBatchIsEmptyText)
{
    BookingRow r = row(QStringLiteral("INV-100"), 1, 0);
    // Without the batch requirement the typed batch is not stored; the column holds empty text,
    // not NULL.
    r.batch = QStringLiteral("CH-OLD");
    ASSERT_EQ(save(r), CaptureSaveResult::Saved);
    const QVariant batch = bookings(QStringLiteral("INV-100")).value(0).value("CHARGENNR");
    EXPECT_FALSE(batch.isNull());
    EXPECT_EQ(batch.toString(), QString());
}

TEST_P(CaptureBookingTest, CancellationHitsEveryBranchAndBatch)
{
    // INV-300 has current bookings in two branches and batches, plus a kind 2 booking in kBranch.
    addBooking(1, QStringLiteral("INV-300"), 0, 10, kBranch, QStringLiteral("CH-A"));
    addBooking(1, QStringLiteral("INV-300"), 0, 5, kOtherBranch, QStringLiteral("CH-B"));
    addBooking(2, QStringLiteral("INV-300"), 0, 3, kBranch);
    addBooking(1, QStringLiteral("INV-100"), 1, 0, kBranch);
    Query query(*db, QStringLiteral("qryInvErf"));
    // Keyed by the number alone, every current INV-300 booking is cancelled across branches and
    // batches; the kind 2 booking and INV-100's stay.
    cancelCurrentBookings(query, BookingKey{QStringLiteral("INV-300"), QString(), 0});
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-300")), (QList<int>{4, 4, 2}));
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{1}));
    // With several stores, the chosen branch's only, as the hint showed them.
    addBooking(1, QStringLiteral("INV-100"), 2, 0, kOtherBranch);
    // duplicateBranchScope(true, branch) narrows the cancellation to that branch, leaving
    // kBranch's booking current.
    cancelCurrentBookings(query, BookingKey{QStringLiteral("INV-100"), QString(), 0},
                          duplicateBranchScope(true, kOtherBranch));
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{1, 4}));
}

TEST_P(CaptureBookingTest, HostileTextsAreStoredAsTheFormatterDefines)
{
    const QString remark = QStringLiteral("O'Neil \\ -- /*x*/;");
    const QString batch = QStringLiteral("CH'1\\--");
    const QString number = QStringLiteral("IN'V\\1 --");
    BookingRow r = row(number, 1, 0);
    r.remark = remark;
    r.batch = batch;
    r.type = QStringLiteral("'); delete from INVENTUR; --");
    ASSERT_EQ(save(r, false, true), CaptureSaveResult::Saved);
    // Apostrophes become the acute accent; backslashes and comment markers stay as typed.
    auto stored = [](QString text) { return text.replace(QLatin1Char('\''), QChar(kAcuteAccent)); };
    // The stored number is searched for in its replaced form.
    const QList<QVariantMap> rows = bookings(stored(number));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("BEMERKUNG").toString(), stored(remark));
    EXPECT_EQ(rows.first().value("CHARGENNR").toString(), stored(batch));
    EXPECT_EQ(rows.first().value("TYP").toString(), QStringLiteral("´); delete from INVENTUR; --"));
    // Saved again with the same hostile number and batch, the first one is replaced.
    ASSERT_EQ(save(r, false, true), CaptureSaveResult::Saved);
    // The earlier booking is found again despite the replaced apostrophes, and it is cancelled.
    EXPECT_EQ(bookingKinds(stored(number)), (QList<int>{4, 1}));
}

INSTANTIATE_TEST_SUITE_P(Engines, CaptureBookingTest, ::testing::ValuesIn(testEngines()), engineName);

// ---------------------------------------------------------------------------
// Batches and production orders

using CaptureAssistTest = CaptureFixture;

TEST_P(CaptureAssistTest, BatchesComeNewestFirst)
{
    Query query(*db, QStringLiteral("qryChargen"));
    // V-300's batches come with their stock and receipt date, the newest receipt first.
    const QList<CaptureBatch> batches = loadCaptureBatches(query, QStringLiteral("V-300"));
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.at(0).number, QStringLiteral("CH-B"));
    EXPECT_DOUBLE_EQ(batches.at(0).stock, 25);
    EXPECT_EQ(batches.at(0).received, QDate(2024, 3, 5));
    EXPECT_EQ(batches.at(1).number, QStringLiteral("CH-A"));
    // An article without batch rows gives an empty list.
    EXPECT_TRUE(loadCaptureBatches(query, QStringLiteral("M-100")).isEmpty());
}

TEST_P(CaptureAssistTest, ReservationAndPositionListUseTheirOwnConditions)
{
    Query query(*db, QStringLiteral("qryFerAgPos"));
    // 7001 (rest 6) and 7002 (status 5, rest 5); 7003/1 has set mark 3.
    EXPECT_DOUBLE_EQ(productionReservation(query, QStringLiteral("V-300")), 11);
    // The positions list uses other conditions than the reservation: it keeps 7003/1 and leaves
    // out 7002.
    const QList<ProductionPosition> positions = productionPositions(query, QStringLiteral("V-300"));
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions.at(0).orderNumber, 7001);
    EXPECT_DOUBLE_EQ(positions.at(0).rest, 6);
    EXPECT_EQ(positions.at(0).finishedDescription, QStringLiteral("Estrich"));
    EXPECT_EQ(positions.at(0).finishedArticle, QStringLiteral("F-1"));
    EXPECT_DOUBLE_EQ(positions.at(0).orderQuantity, 10);
    EXPECT_EQ(positions.at(1).orderNumber, 7003);
    EXPECT_EQ(positions.at(1).position, 1);
    // M-100 has no production positions, so nothing is reserved.
    EXPECT_DOUBLE_EQ(productionReservation(query, QStringLiteral("M-100")), 0);
    EXPECT_TRUE(productionPositions(query, QStringLiteral("M-100")).isEmpty());
}

TEST_P(CaptureAssistTest, ArchivingSetsStatus101OnHeadAndPositions)
{
    Query query(*db, QStringLiteral("qryFerAgPos"));
    // Archiving 7003 changes its head and both positions and leaves 7001 alone.
    archiveProductionOrder(query, 7003);
    EXPECT_EQ(orderStatus(7003), (QPair<int, QList<int>>{101, {101, 101}}));
    EXPECT_EQ(orderStatus(7001), (QPair<int, QList<int>>{1, {1}}));
    archiveProductionOrder(query, 7001);
    // With 7001 archived only 7002's rest of 5 is reserved, and no open positions remain.
    EXPECT_DOUBLE_EQ(productionReservation(query, QStringLiteral("V-300")), 5);
    EXPECT_TRUE(productionPositions(query, QStringLiteral("V-300")).isEmpty());
    // Order number 0 is accepted; the count then covers every head in the table with status 101.
    archiveProductionOrder(query, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~FERAGKOP where STATUSNR=101")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CaptureAssistTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
