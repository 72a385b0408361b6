/*
 * Tests how scanned numbers are completed from the stock tables and booked into the inventory,
 * once for each engine from testEngines(). scanned() builds a ScanRow with a fixed date and time
 * and lets EnrichScanRow fill article data from a piece or article number. book() passes rows and
 * a ScanBookingTarget to BookScannedRows. The tests read stored bookings through the ScannerDbTest
 * helpers and trace which earlier current bookings (kind 1) become kind 4 and which counts are
 * summed. Whether that happens per branch or across all branches follows the target's multi-store
 * flag.
 */
#include "printers.h"
#include "db/query.h"
#include "scanner/core/scanbooking.h"
#include "scannerfixture.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class ScanBookingTest : public ScannerDbTest
{
protected:
    // Each call uses its own query; the user passed to EnrichScanRow ends up in row.user.
    ScanRow scanned(const QString &number, double quantity)
    {
        ScanRow row;
        row.inventoryNumber = number;
        row.quantity = quantity;
        row.bookingDate = QDate(2024, 3, 15);
        row.bookingTime = QStringLiteral("12:34:56");
        Query q(*db, QStringLiteral("qryMobDat"));
        EnrichScanRow(q, row, QStringLiteral("SCAN"));
        return row;
    }
    // With several stores unless said otherwise: the branch cases are theirs.
    static ScanBookingTarget target(const QString &branch = QStringLiteral("F1"), bool multiStore = true)
    {
        // In order: inventory, user, branch, location, manufacturer, remark, mark 1 and the
        // multi-store flag, each of which the checks find in the stored booking.
        return {kInventory, QStringLiteral("TEST"), branch, QStringLiteral("LAG1"), QStringLiteral("Makita"),
                QStringLiteral("Regal 4"), 1, multiStore};
    }
    int book(const QList<ScanRow> &rows, const ScanBookingTarget &to = target())
    {
        Query q(*db, QStringLiteral("qry1"));
        // Returns the number of rows booked.
        return BookScannedRows(q, rows, to);
    }
};

TEST_P(ScanBookingTest, CompletesRowsFromPieceAndArticle)
{
    const ScanRow piece = scanned(QStringLiteral("100024"), 1);
    EXPECT_EQ(piece.user.toStdString(), "SCAN");
    EXPECT_EQ(piece.articleNumber.toStdString(), "M-100");
    EXPECT_EQ(piece.runningNumber, 1);
    EXPECT_EQ(piece.type.toStdString(), "Bohrhammer");
    EXPECT_EQ(piece.description.toStdString(), "Bohrhammer TE 30");
    EXPECT_EQ(piece.manufacturer.toStdString(), "Hilti");
    // A piece of a rental article gives kind 1; the sale article V-200 below gives kind 2.
    EXPECT_EQ(piece.articleKind, 1);

    const ScanRow sale = scanned(QStringLiteral("017324"), 1);
    EXPECT_EQ(sale.articleNumber.toStdString(), "V-200");
    EXPECT_EQ(sale.articleKind, 2);

    // Numbers that match nothing, empty and quoted ones included, leave the article fields empty
    // and keep the number as given; six article rows afterwards show the table unchanged.
    for (const char *unknown : {"999999", "", "x' or '1'='1", "100024' --", "\\'; drop table MART"}) {
        const ScanRow row = scanned(QString::fromUtf8(unknown), 1);
        EXPECT_TRUE(row.articleNumber.isEmpty()) << unknown;
        EXPECT_FALSE(row.runningNumber) << unknown;
        EXPECT_FALSE(row.articleKind) << unknown;
        EXPECT_EQ(row.inventoryNumber.toStdString(), unknown);
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~MART")), 6);
}

TEST_P(ScanBookingTest, BooksEveryColumnAndTakesManufacturerAndRemarkOnlyOnce)
{
    int booked = 0;
    Query q(*db, QStringLiteral("qry1"));
    // The callback runs once for each booked row, so booked ends equal to the returned count.
    EXPECT_EQ(BookScannedRows(q, {scanned(QStringLiteral("100024"), 1), scanned(QStringLiteral("017324"), 3)},
                              target(), [&booked] { ++booked; }),
              2);
    EXPECT_EQ(booked, 2);
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 2);
    const StoredBooking &rental = rows.at(0);
    EXPECT_EQ(rental.kind, 1);
    EXPECT_EQ(rental.inventoryName, kInventory);
    EXPECT_DOUBLE_EQ(rental.rental, 1);
    EXPECT_DOUBLE_EQ(rental.sale, 0);
    EXPECT_EQ(rental.date, QDate(2024, 3, 15));
    // The scan time's seconds are dropped.
    EXPECT_EQ(rental.time.toStdString(), "12:34");
    EXPECT_EQ(rental.user.toStdString(), "TEST");
    EXPECT_EQ(rental.artnr.toStdString(), "M-100");
    EXPECT_EQ(rental.lfdnr, 1);
    EXPECT_EQ(rental.number.toStdString(), "100024");
    // A scanned row carries no serial, so none is stored.
    EXPECT_TRUE(rental.serial.isEmpty());
    EXPECT_EQ(rental.type.toStdString(), "Bohrhammer");
    EXPECT_EQ(rental.description.toStdString(), "Bohrhammer TE 30");
    EXPECT_EQ(rental.location.toStdString(), "LAG1");
    EXPECT_EQ(rental.manufacturer.toStdString(), "Makita");
    EXPECT_EQ(rental.remark.toStdString(), "Regal 4");
    EXPECT_EQ(rental.mark, 1);
    EXPECT_EQ(rental.branch.toStdString(), "F1");

    const StoredBooking &sale = rows.at(1);
    EXPECT_DOUBLE_EQ(sale.rental, 0);
    EXPECT_DOUBLE_EQ(sale.sale, 3);
    EXPECT_EQ(sale.location.toStdString(), "LAG1");
    EXPECT_EQ(sale.mark, 1);
    // The capture page has cleared its manufacturer and remark by then.
    EXPECT_TRUE(sale.manufacturer.isEmpty());
    EXPECT_TRUE(sale.remark.isEmpty());
}

TEST_P(ScanBookingTest, UnknownNumberIsBookedAsSaleWithoutArticle)
{
    // A number without article is booked as sale with its quantity and running number 0.
    book({scanned(QStringLiteral("999999"), 2)});
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().artnr.isEmpty());
    EXPECT_EQ(rows.first().lfdnr, 0);
    EXPECT_DOUBLE_EQ(rows.first().sale, 2);
    EXPECT_DOUBLE_EQ(rows.first().rental, 0);
    EXPECT_EQ(rows.first().number.toStdString(), "999999");
}

TEST_P(ScanBookingTest, PieceScannedTwiceLeavesTheFirstBookingCancelled)
{
    // The second scan of the same piece marks the first booking kind 4 and becomes the current
    // one.
    book({scanned(QStringLiteral("100024"), 1), scanned(QStringLiteral("100024"), 1)});
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).kind, 4);
    EXPECT_EQ(rows.at(1).kind, 1);
    EXPECT_DOUBLE_EQ(rows.at(1).rental, 1);
}

// With several stores a piece replaces its current booking of the branch;
// another branch's count of it is that branch's.
TEST_P(ScanBookingTest, PieceReplacesItsCurrentBookingOfTheBranch)
{
    // F1's booking of 100024 is replaced; F2's bookings of both pieces stay current.
    addBooking(1, QStringLiteral("100024"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(1, QStringLiteral("100024"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F2"));
    addBooking(1, QStringLiteral("100029"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F2"));
    book({scanned(QStringLiteral("100024"), 1), scanned(QStringLiteral("100029"), 1)});
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0).kind, 4);
    EXPECT_EQ(rows.at(1).kind, 1);
    // 100029 has no current booking in F1: the one of F2 stays.
    EXPECT_EQ(rows.at(2).kind, 1);
    EXPECT_EQ(rows.at(3).kind, 1);
    EXPECT_EQ(rows.at(4).kind, 1);
}

TEST_P(ScanBookingTest, CountedNumberScannedAgainCarriesTheSum)
{
    // Each number's second scan books the running sum (2+3=5, 4+1=5, 1+5=6) and replaces the
    // first, so six rows hold three current ones.
    book({scanned(QStringLiteral("017324"), 2), scanned(QStringLiteral("300001"), 4),
          scanned(QStringLiteral("017324"), 3), scanned(QStringLiteral("300001"), 1),
          scanned(QStringLiteral("999999"), 1), scanned(QStringLiteral("999999"), 5)});
    const QList<StoredBooking> current = currentBookings();
    ASSERT_EQ(current.size(), 3);
    EXPECT_EQ(current.at(0).number.toStdString(), "017324");
    EXPECT_DOUBLE_EQ(current.at(0).sale, 5);
    EXPECT_EQ(current.at(1).number.toStdString(), "300001");
    EXPECT_DOUBLE_EQ(current.at(1).rental, 5);
    EXPECT_DOUBLE_EQ(current.at(1).sale, 0);
    EXPECT_EQ(current.at(2).number.toStdString(), "999999");
    EXPECT_DOUBLE_EQ(current.at(2).sale, 6);
    EXPECT_EQ(bookings().size(), 6);
}

TEST_P(ScanBookingTest, CountsOfAnotherBranchStayTheirs)
{
    // An earlier sale count of 7 in F2 must not be added to the F1 scan.
    addBooking(1, QStringLiteral("017324"), QStringLiteral("V-200"), 0, 7, QStringLiteral("F2"));
    book({scanned(QStringLiteral("017324"), 2)});
    const QList<StoredBooking> current = currentBookings();
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current.at(0).branch.toStdString(), "F2");
    EXPECT_DOUBLE_EQ(current.at(0).sale, 7);
    EXPECT_EQ(current.at(1).branch.toStdString(), "F1");
    EXPECT_DOUBLE_EQ(current.at(1).sale, 2);
}

TEST_P(ScanBookingTest, InSingleStoreModeTheCountsOfEveryBranchAreReplaced)
{
    // A piece: its bookings in every branch go.
    addBooking(1, QStringLiteral("100024"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F2"));
    // With multi-store off, the piece's F2 booking is replaced too, leaving only the new F1 one.
    book({scanned(QStringLiteral("100024"), 1)}, target(QStringLiteral("F1"), false));
    ASSERT_EQ(currentBookings().size(), 1);
    EXPECT_EQ(currentBookings().at(0).branch, QStringLiteral("F1"));
}

TEST_P(ScanBookingTest, InSingleStoreModeTheCountsOfEveryBranchAreCarried)
{
    // The branch combo is hidden there: a branch's earlier count is the count.
    addBooking(1, QStringLiteral("017324"), QStringLiteral("V-200"), 0, 7, QStringLiteral("F2"));
    // 7 counted in F2 plus 2 scanned gives 9 in the one current booking.
    book({scanned(QStringLiteral("017324"), 2)}, target(QStringLiteral("F1"), false));
    const QList<StoredBooking> current = currentBookings();
    ASSERT_EQ(current.size(), 1);
    EXPECT_DOUBLE_EQ(current.at(0).sale, 9);
}

TEST_P(ScanBookingTest, AnArticleWithoutPiecesIsBookedUnderItsArticleNumber)
{
    // V-210 has no piece rows: its article number finds it, and the booking
    // carries the article number with an empty inventory number.
    const ScanRow row = scanned(QStringLiteral("V-210"), 2);
    EXPECT_EQ(row.articleNumber, QStringLiteral("V-210"));
    EXPECT_EQ(row.articleKind, 2);
    EXPECT_FALSE(row.runningNumber);
    // Another article's booking without number is not its earlier count.
    addBooking(1, QString(), QStringLiteral("V-220"), 0, 9, QStringLiteral("F1"));
    // The second V-210 scan finds the first by article number, giving 2+3=5, while V-220's
    // number-less booking stays at 9.
    book({row, scanned(QStringLiteral("V-210"), 3)});
    const QList<StoredBooking> current = currentBookings();
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current.at(0).artnr, QStringLiteral("V-220"));
    EXPECT_DOUBLE_EQ(current.at(0).sale, 9);
    EXPECT_EQ(current.at(1).artnr, QStringLiteral("V-210"));
    EXPECT_TRUE(current.at(1).number.isEmpty());
    EXPECT_DOUBLE_EQ(current.at(1).sale, 5);
}

TEST_P(ScanBookingTest, EmptyNumberReplacesNothing)
{
    // Imported bookings of articles without pieces carry no number.
    addBooking(1, QString(), QStringLiteral("V-210"), 0, 9, QStringLiteral("F1"));
    // An empty number does not match the earlier number-less booking, so both stay current.
    book({scanned(QString(), 1)});
    EXPECT_EQ(currentBookings().size(), 2);
}

TEST_P(ScanBookingTest, HostileNumberIsStoredAsText)
{
    const QString hostile = QStringLiteral("x';delete INVENTUR--");
    addBooking(1, QStringLiteral("017324"), QStringLiteral("V-200"), 0, 7, QStringLiteral("F2"));
    // The quote is stored as an acute accent; the second scan finds the first by that text,
    // replaces it and carries 1+1=2, while F2's booking stays current.
    book({scanned(hostile, 1), scanned(hostile, 1)});
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).number, QStringLiteral("x\u00B4;delete INVENTUR--"));
    EXPECT_EQ(rows.at(0).kind, 1);
    // The second scan found the first by its stored text.
    EXPECT_EQ(rows.at(1).kind, 4);
    EXPECT_DOUBLE_EQ(rows.at(2).sale, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScanBookingTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
