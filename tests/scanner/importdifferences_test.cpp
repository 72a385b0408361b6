/*
 * Tests reading and booking the differences between stock in the database and an inventory, run
 * once for each engine from testEngines(). ScannerDbTest supplies the database, the name
 * kInventory and helpers that add and list bookings. differences() reads the rows through
 * ReadImportDifferences, and import() books a fresh read of them with BookImportDifferences. The
 * tests trace how current bookings (kind 1) that the import replaces become kind 4, per branch and
 * per piece.
 */
#include "printers.h"
#include "db/query.h"
#include "inventory/core/capturebooking.h"
#include "scanner/core/importdifferences.h"
#include "scannerfixture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class ImportDifferencesTest : public ScannerDbTest
{
protected:
    // Each call builds its own query on the shared database; the name chooses which inventory's
    // differences are read.
    QList<ImportDifference> differences(const QString &name = kInventory)
    {
        Query q(*db, QStringLiteral("qryINVENTURWERT"));
        return ReadImportDifferences(q, name);
    }
    int import(const QString &name = kInventory)
    {
        Query q(*db, QStringLiteral("qryINVENTURWERT"));
        // The target carries inventory name, user, date and a time with seconds; the stored time
        // keeps only hours and minutes, as checked below.
        return BookImportDifferences(q, differences(name), {name, QStringLiteral("TEST"), QDate(2024, 3, 20),
                                                            QStringLiteral("14:05:09")});
    }
    // Returns a pointer into rows that is valid only while that list lives, or null when no
    // booking has the article number.
    static const StoredBooking *find(const QList<StoredBooking> &rows, const QString &artnr)
    {
        for (const StoredBooking &b : rows) {
            if (b.artnr == artnr)
                return &b;
        }
        return nullptr;
    }
};

TEST_P(ImportDifferencesTest, ListsTheBranchRowsWhoseStockChanged)
{
    const QList<ImportDifference> rows = differences();
    QStringList keys;
    // Each key reads article/branch/master article; an empty last part, as for X-998 and X-999,
    // marks a row without an article.
    for (const ImportDifference &r : rows)
        keys.append(r.artnr + QLatin1Char('/') + r.branch + QLatin1Char('/') + r.masterArtnr);
    // Equal stock, the company row, a branch without stock row and the
    // other inventory are left out.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("M-100/F1/M-100"), QStringLiteral("V-200/F1/V-200"),
                                 QStringLiteral("V-210/F1/V-210"), QStringLiteral("V-220/F1/V-220"),
                                 QStringLiteral("X-998/F1/"), QStringLiteral("X-999/F1/")}));
    // For M-100 the booked rental of 2 is compared with 2 available plus 1 not available, a rental
    // total of 3.
    const ImportDifference &m100 = rows.at(0);
    EXPECT_EQ(m100.type.toStdString(), "Bohrhammer");
    EXPECT_EQ(m100.description.toStdString(), "Bohrhammer TE 30");
    EXPECT_DOUBLE_EQ(m100.bookRental, 2);
    EXPECT_DOUBLE_EQ(m100.available, 2);
    EXPECT_DOUBLE_EQ(m100.notAvailable, 1);
    EXPECT_DOUBLE_EQ(m100.rentalTotal, 3);
    EXPECT_DOUBLE_EQ(m100.bookSale, 0);
    EXPECT_DOUBLE_EQ(m100.sale, 0);
    EXPECT_DOUBLE_EQ(rows.at(1).bookSale, 20);
    EXPECT_DOUBLE_EQ(rows.at(1).sale, 25);

    // Negative stock and a missing article are faults; X-998 has both.
    QList<int> faults;
    for (const ImportDifference &r : rows)
        faults.append(r.faults());
    // Per-row faults sum to 4: one each for V-210 and X-999, two for X-998.
    EXPECT_EQ(faults, (QList<int>{0, 0, 1, 0, 2, 1}));
    EXPECT_EQ(ImportFaultCount(rows), 4);
}

TEST_P(ImportDifferencesTest, InventoryWithoutDifferencesBooksNothing)
{
    // An inventory with no rows yields no differences, so the import books 0 rows.
    EXPECT_TRUE(differences(QStringLiteral("LEER")).isEmpty());
    EXPECT_EQ(import(QStringLiteral("LEER")), 0);
    EXPECT_TRUE(bookings().isEmpty());
}

TEST_P(ImportDifferencesTest, NameReachesTheStatementAsLiteral)
{
    // The name is written into the SQL as a literal with its apostrophe turned into an acute
    // accent, so it cannot end the quoted text; the last but one line holds the inventory
    // condition.
    const QStringList lines = ImportDifferencesSql(db->format(), QStringLiteral("INV'24"));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("and INVENTURWERT.INVENTURNAME='INV\u00B424'"));
    // A name made to widen the condition matches no rows.
    EXPECT_TRUE(differences(QStringLiteral("INV' or '1'='1")).isEmpty());
}

TEST_P(ImportDifferencesTest, BooksTheCurrentStockOfEveryRow)
{
    // One booking for each of the six difference rows.
    EXPECT_EQ(import(), 6);
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 6);
    for (const StoredBooking &b : rows) {
        EXPECT_EQ(b.kind, 1);
        EXPECT_EQ(b.inventoryName, kInventory);
        EXPECT_EQ(b.date, QDate(2024, 3, 20));
        // Seconds of the given time are dropped.
        EXPECT_EQ(b.time.toStdString(), "14:05");
        EXPECT_EQ(b.user.toStdString(), "TEST");
        EXPECT_EQ(b.remark.toStdString(), "IMPORT");
        EXPECT_EQ(b.mark, 0);
        EXPECT_TRUE(b.batch.isEmpty());
        EXPECT_EQ(b.branch.toStdString(), "F1");
    }

    // Several pieces: booked once, with one of them.
    const StoredBooking *m100 = find(rows, QStringLiteral("M-100"));
    ASSERT_TRUE(m100);
    // Which piece is taken is not fixed, so both are accepted, each with its own running number,
    // serial and location.
    const bool first = m100->number == QStringLiteral("100024");
    ASSERT_TRUE(first || m100->number == QStringLiteral("100029")) << m100->number.toStdString();
    EXPECT_EQ(m100->lfdnr, first ? 1 : 2);
    EXPECT_EQ(m100->serial.toStdString(), first ? "SN-24" : "SN-29");
    EXPECT_EQ(m100->location.toStdString(), first ? "R1" : "R2");
    EXPECT_DOUBLE_EQ(m100->rental, 3);
    EXPECT_DOUBLE_EQ(m100->rentalAvailable, 2);
    EXPECT_DOUBLE_EQ(m100->rentalNotAvailable, 1);
    EXPECT_DOUBLE_EQ(m100->sale, 0);
    EXPECT_EQ(m100->manufacturer.toStdString(), "Hilti");
    EXPECT_EQ(m100->type.toStdString(), "Bohrhammer");
    EXPECT_EQ(m100->description.toStdString(), "Bohrhammer TE 30");

    const StoredBooking *v200 = find(rows, QStringLiteral("V-200"));
    ASSERT_TRUE(v200);
    EXPECT_EQ(v200->number.toStdString(), "017324");
    EXPECT_DOUBLE_EQ(v200->sale, 25);
    EXPECT_EQ(v200->manufacturer.toStdString(), "Fischer");

    const StoredBooking *v210 = find(rows, QStringLiteral("V-210"));
    ASSERT_TRUE(v210);
    // V-210 has no piece rows: no inventory number, running number 0, and its negative stock of -3
    // is booked as is.
    EXPECT_TRUE(v210->number.isEmpty());
    EXPECT_EQ(v210->lfdnr, 0);
    EXPECT_DOUBLE_EQ(v210->sale, -3);

    for (const char *missing : {"X-998", "X-999"}) {
        const StoredBooking *b = find(rows, QString::fromLatin1(missing));
        ASSERT_TRUE(b) << missing;
        // Articles that are not found are booked with the marker text and zero quantities.
        EXPECT_EQ(b->number.toStdString(), "!!!");
        EXPECT_EQ(b->serial.toStdString(), "!!!");
        EXPECT_DOUBLE_EQ(b->rental, 0);
        EXPECT_DOUBLE_EQ(b->rentalAvailable, 0);
        EXPECT_DOUBLE_EQ(b->rentalNotAvailable, 0);
        EXPECT_DOUBLE_EQ(b->sale, 0);
        EXPECT_TRUE(b->type.isEmpty());
        EXPECT_TRUE(b->manufacturer.isEmpty());
    }
}

TEST_P(ImportDifferencesTest, ReplacesEarlierCurrentBookings)
{
    // Four current bookings in F1 and one in F2 come first, so the six imported rows follow from
    // index 5.
    addBooking(1, QStringLiteral("100024"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(1, QStringLiteral("100029"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(1, QString(), QStringLiteral("V-210"), 0, 9, QStringLiteral("F1"));
    addBooking(1, QStringLiteral("!!!"), QStringLiteral("X-999"), 0, 0, QStringLiteral("F1"));
    addBooking(1, QString(), QStringLiteral("V-220"), 0, 1, QStringLiteral("F2"));
    import();

    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 11);
    // mid(5) skips the added bookings, so the lookup finds the imported M-100 and which piece it
    // took.
    const QString pieceBooked = find(rows.mid(5), QStringLiteral("M-100"))->number;
    // Only the booking of the piece the import took is replaced.
    EXPECT_EQ(rows.at(0).kind, pieceBooked == QStringLiteral("100024") ? 4 : 1);
    EXPECT_EQ(rows.at(1).kind, pieceBooked == QStringLiteral("100029") ? 4 : 1);
    // V-210 and X-999 have an earlier current booking in F1, so both become kind 4.
    EXPECT_EQ(rows.at(2).kind, 4);
    EXPECT_EQ(rows.at(3).kind, 4);
    EXPECT_EQ(rows.at(4).kind, 1); // another branch
    // Articles without pieces keep one current booking each.
    const QList<StoredBooking> current = currentBookings();
    QSet<QString> currentF1;
    for (const StoredBooking &b : current) {
        if (b.branch == QStringLiteral("F1") && b.remark == QStringLiteral("IMPORT"))
            currentF1.insert(b.artnr);
    }
    // Each of the six articles keeps exactly one current F1 import booking.
    EXPECT_EQ(currentF1.size(), 6);
}

TEST_P(ImportDifferencesTest, SecondImportReplacesTheFirst)
{
    import();
    import();
    // Each import adds six rows and the second replaces the first six, so six of twelve stay
    // current.
    EXPECT_EQ(bookings().size(), 12);
    EXPECT_EQ(currentBookings().size(), 6);
}

TEST_P(ImportDifferencesTest, DeletingTheProtocolTakesEveryKindOfTheInventory)
{
    // Kinds 1, 2 and 4 of kInventory plus one booking of another inventory; only the last may
    // remain.
    addBooking(1, QStringLiteral("A"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(2, QStringLiteral("B"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(4, QStringLiteral("C"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(1, QStringLiteral("D"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"), QStringLiteral("INV2023"));
    Query q(*db, QStringLiteral("qry1"));
    DeleteInventoryProtocol(q, kInventory);
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().number.toStdString(), "D");
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportDifferencesTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
