/*
 * Checks TakeOverIntoValueTable in the customer variant on every engine from testEngines(): counts
 * of the bookings go into the actual columns of ~INVENTURWERT instead of into article stock. The
 * fixture helpers seed value rows, read one column of one row back and count an article's rows,
 * and takeOver queues a Yes so the confirming question passes. Each test seeds articles, branches,
 * value rows and bookings and runs one or two take-overs. It then checks the written values, the
 * company rows under KONZR, the booking kinds left behind and the messages shown.
 */
#include "takeoverfixture.h"

#include "db/query.h"
#include "db/queryops.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The customer variant: counts into the actual values of INVENTURWERT.
class ValueTable : public TakeOverFixture
{
protected:
    // Seeds one ~INVENTURWERT row for the given inventory, kInventoryName by default; the four
    // quantities go through the engine's SqlFloat, the strings through QuoteSqlString, and
    // DEKPREIS is always 1.
    void addValueRow(const QString &artnr, const QString &branch, double sollM, double istM, double sollV, double istV,
                     const QString &name = kInventoryName)
    {
        const SqlFormat &f = db->format();
        exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M,"
                            " BESTAND_SOLL_V, BESTAND_IST_V, DEKPREIS) values (")
             + QStringList{f.QuoteSqlString(name), f.QuoteSqlString(artnr), f.QuoteSqlString(branch), f.SqlFloat(sollM),
                           f.SqlFloat(istM), f.SqlFloat(sollV), f.SqlFloat(istV), QStringLiteral("1")}
                   .join(QStringLiteral(", "))
             + QLatin1Char(')'));
    }
    // Reads one column of the row keyed by article, branch and inventory name. The column name is
    // pasted into the SQL unquoted, so it must be a literal column. The tests read a null result,
    // as for ID, as a row that does not exist.
    QVariant valueOf(const QString &artnr, const QString &branch, const char *column, const QString &name = kInventoryName)
    {
        const SqlFormat &f = db->format();
        return value(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ~INVENTURWERT where ARTNR=")
                     + f.QuoteSqlString(artnr) + QStringLiteral(" and FILIALE=") + f.QuoteSqlString(branch)
                     + QStringLiteral(" and INVENTURNAME=") + f.QuoteSqlString(name));
    }
    // Counts the article's rows over every branch and every inventory name, so rows of other
    // inventories such as INV2023 are included.
    int valueRows(const QString &artnr)
    {
        return count(QStringLiteral("select count(*) from ~INVENTURWERT where ARTNR=") + db->format().QuoteSqlString(artnr));
    }
    // Queues Yes for the confirming question before the call; the test that calls
    // TakeOverIntoValueTable directly queues nothing and gets no result.
    std::optional<int> takeOver(const TakeOverRun &r)
    {
        prompter.answer(MsgResult::Yes);
        return TakeOverIntoValueTable(*db, prompter, r);
    }
    // Copies the fixture's run and switches it to the customer variant; the tests show
    // insertMissing deciding whether articles without value rows get rows first, and multiStore
    // whether branch rows are made besides the company row.
    TakeOverRun variantRun(bool insertMissing, bool multiStore = false) const
    {
        TakeOverRun r = run();
        r.customerVariant = true;
        r.insertMissingArticles = insertMissing;
        r.multiStore = multiStore;
        return r;
    }
};

// With no Yes queued, the question is the only message, no count comes back, and the seeded actual
// value 1 stays although a count of 5 is waiting.
TEST_P(ValueTable, DeclinedQuestionChangesNothing)
{
    addValueRow(QStringLiteral("V1"), QStringLiteral("F1"), 1, 1, 1, 1);
    addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 5, {}, QStringLiteral("F1")});
    EXPECT_FALSE(TakeOverIntoValueTable(*db, prompter, variantRun(true)));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().text, kValueTableQuestion);
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 1.0);
}

// Counts overwrite the actual values of the booking's article and branch;
// bookings without a value row stay current.
TEST_P(ValueTable, BookingsWriteActualValuesAndCompanyTotals)
{
    for (const char *artnr : {"M1", "V1", "V2"}) {
        ArticleRow a{QString::fromLatin1(artnr), 2};
        a.price = 4.5;
        addArticle(a);
    }
    // The company row starts at 9 to show that it is replaced, not added to: after the take-over
    // F1 holds 8 and F2 keeps 4, giving 12.
    addValueRow(QStringLiteral("M1"), QStringLiteral("KONZR"), 9, 9, 0, 0);
    addValueRow(QStringLiteral("M1"), QStringLiteral("F1"), 5, 5, 0, 0);
    addValueRow(QStringLiteral("M1"), QStringLiteral("F2"), 4, 4, 0, 0);
    addValueRow(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 3, 3);
    // Same article and branch under another inventory name; its quantities must stay 7.
    addValueRow(QStringLiteral("M1"), QStringLiteral("F1"), 7, 7, 7, 7, QStringLiteral("INV2023"));
    // Two bookings of one article and branch: the later one remains.
    BookingRow m1{QStringLiteral("M1"), QStringLiteral("M1"), 6, 6, 0, 2, {}, QStringLiteral("F1")};
    const qint64 first = addBooking(m1);
    m1.rental = 8;
    m1.lfdnr = 1;
    // The second booking differs only in its running number and the rental quantity 8, and 8 is
    // what F1's BESTAND_IST_M ends with.
    const qint64 second = addBooking(m1);
    // A negative quantity is no count.
    const qint64 sale = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), -1, 0, 0, 11, {}, QStringLiteral("F1")});
    // No value row of this article and branch: nothing to write.
    const qint64 withoutRow = addBooking({QStringLiteral("V2"), QStringLiteral("V2"), 1, 1, 0, 1});

    // Three values: both M1 bookings and the V1 sale; the V2 booking has no value row and is not
    // counted.
    EXPECT_EQ(takeOver(variantRun(false)), std::optional<int>(3));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Es wurden 3 Werte in die Ist-Felder der Inventurwert-Tabelle eingetragen."));
    EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Information);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F1"), "BESTAND_IST_M").toDouble(), 8.0);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 2.0);
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F1"), "BESTAND_IST_M").toDouble(), 0.0);
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 11.0);
    // Company row: the sums of the branch rows.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "BESTAND_IST_M").toDouble(), 12.0);
    // The sale column sums to 2 from F1 plus 0 from F2.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "BESTAND_IST_V").toDouble(), 2.0);
    // Another inventory keeps its values, its actual price follows all the same.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F1"), "BESTAND_IST_M", QStringLiteral("INV2023")).toDouble(), 7.0);
    // DEKPREIS_IST takes the article price 4.5 even on the INV2023 row, whose quantities stay
    // untouched.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F1"), "DEKPREIS_IST", QStringLiteral("INV2023")).toDouble(), 4.5);
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F1"), "DEKPREIS_IST").toDouble(), 4.5);
    // Taken-over bookings end as kind 2, the superseded first M1 booking included; the V2 booking
    // without a row keeps kind 1.
    for (qint64 protnr : {first, second, sale})
        EXPECT_EQ(bookingKind(protnr), 2);
    EXPECT_EQ(bookingKind(withoutRow), 1);
    // Article stock is not the variant's business.
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 0.0);
}

// Another workstation replaces a count after the take-over has read the
// bookings: the replaced count writes no value and stays cancelled.
TEST_P(ValueTable, ACountReplacedAfterReadingIsNotTakenOver)
{
    addValueRow(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 3, 3);
    addValueRow(QStringLiteral("V2"), QStringLiteral("F1"), 0, 0, 3, 3);
    const qint64 replaced = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 5, {}, QStringLiteral("F1")});
    const qint64 kept = addBooking({QStringLiteral("V2"), QStringLiteral("V2"), 0, 0, 0, 6, {}, QStringLiteral("F1")});
    // The hook cancels the V1 booking after the take-over has read it; the shared flag tells
    // whether it fired, and stopCancelling removes it before the checks.
    const std::shared_ptr<bool> cancelled = cancelAfterTheRead(replaced);
    const std::optional<int> counted = takeOver(variantRun(false));
    stopCancelling();
    ASSERT_TRUE(*cancelled);
    // Only V2 counts; V1 keeps its seeded 3 and its booking ends as kind 4, not 2.
    EXPECT_EQ(counted, std::optional<int>(1));
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 3.0);
    EXPECT_EQ(valueOf(QStringLiteral("V2"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 6.0);
    EXPECT_EQ(bookingKind(replaced), 4);
    EXPECT_EQ(bookingKind(kept), 2);
}

TEST_P(ValueTable, BranchOnlyWhenNotCompanyWide)
{
    addValueRow(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 3, 3);
    addValueRow(QStringLiteral("V1"), QStringLiteral("F2"), 0, 0, 3, 3);
    const qint64 f1 = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 5, {}, QStringLiteral("F1")});
    const qint64 f2 = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 6, {}, QStringLiteral("F2")});
    TakeOverRun r = variantRun(false);
    r.branch = QStringLiteral("F1");
    r.companyWide = false;
    // Restricted to F1 with companyWide off, only the F1 booking is taken.
    EXPECT_EQ(takeOver(r), std::optional<int>(1));
    EXPECT_EQ(bookingKind(f1), 2);
    EXPECT_EQ(bookingKind(f2), 1);
    r.companyWide = true;
    // With companyWide on, the F2 booking is taken as well; the count is 1 again because the F1
    // booking is already kind 2.
    EXPECT_EQ(takeOver(r), std::optional<int>(1));
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("F2"), "BESTAND_IST_V").toDouble(), 6.0);
}

// Articles of kind 1 or 2 created by the cut-off date without any value
// row of the inventory get one: book values 0, actual values their stock.
TEST_P(ValueTable, MissingArticlesAreInsertedBeforeTheTakeOver)
{
    ArticleRow rental{QStringLiteral("M1"), 1, 0, 0, 6, 2, 5, 1};
    rental.price = 12.5;
    rental.location = QStringLiteral("R01");
    ArticleRow late{QStringLiteral("V9"), 2, 0, 0, 0, 0, 0, 3};
    late.created = QDate(2024, 4, 1);
    // D1 is kind 3 and gets no row, since only kinds 1 and 2 are inserted.
    ArticleRow service{QStringLiteral("D1"), 3};
    ArticleRow known{QStringLiteral("V2"), 2, 0, 0, 0, 0, 0, 9};
    ArticleRow onCutOff{QStringLiteral("V3"), 2, 0, 0, 0, 0, 0, 4};
    // V3 is created on the cut-off day itself and still gets its three rows, while V9 is created
    // after it and gets none.
    onCutOff.created = QDate(2024, 3, 31);
    for (const ArticleRow &a : {rental, late, service, known, onCutOff})
        addArticle(a);
    // V2 already has an F7 row of this inventory, so it gets the F1 and F2 rows but no company
    // row: three rows in all.
    addValueRow(QStringLiteral("V2"), QStringLiteral("F7"), 0, 0, 9, 9);
    // V9's only row belongs to INV2023 and stays its only row.
    addValueRow(QStringLiteral("V9"), QStringLiteral("KONZR"), 0, 0, 1, 1, QStringLiteral("INV2023"));
    addBranch(QStringLiteral("F1"));
    addBranch(QStringLiteral("F2"));
    // ALT gets no row: M1 ends with just the company row plus F1 and F2.
    addBranch(QStringLiteral("ALT"), 1);
    // This F1 stock row gives M1 its actual rental value of 5 in F1; F2 has no stock row and gets
    // 0.
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F1"), 4, 1, 4, 0);

    // Result 0: there are no bookings to take over, only rows to insert.
    EXPECT_EQ(takeOver(variantRun(true, true)), std::optional<int>(0));
    ASSERT_GE(prompter.shown.size(), 3);
    // The insertion notice is the second message, after the question; M1 and V3 are the two new
    // articles, so V2's added branch rows do not count.
    EXPECT_EQ(prompter.shown.at(1).text, QStringLiteral("2 Artikel neu in die Inventurwert-Tabelle eingetragen!"));
    // Inserted rows carry book values and DEKPREIS of 0, while DEKPREIS_IST takes the article
    // price 12.5 and LAGERORT its location.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "BESTAND_SOLL_M").toDouble(), 0.0);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "BESTAND_SOLL_V").toDouble(), 0.0);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "DEKPREIS").toDouble(), 0.0);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "DEKPREIS_IST").toDouble(), 12.5);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "LAGERORT").toString(), QStringLiteral("R01"));
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "ZEIT").toString(), QStringLiteral("09:30"));
    // DATUM is the date of kTakeOverMoment, not of the clock.
    EXPECT_EQ(Field(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "DATUM"), db->regional()).asDate(),
              kTakeOverMoment.date());
    // Branch rows of the active branches; the company row then sums them.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F1"), "BESTAND_IST_M").toDouble(), 5.0);
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("F2"), "BESTAND_IST_M").toDouble(), 0.0);
    // The company row sums the branch rows: 5 from F1 plus 0 from F2.
    EXPECT_EQ(valueOf(QStringLiteral("M1"), QStringLiteral("KONZR"), "BESTAND_IST_M").toDouble(), 5.0);
    EXPECT_EQ(valueRows(QStringLiteral("M1")), 3);
    EXPECT_EQ(valueRows(QStringLiteral("V3")), 3);
    EXPECT_EQ(valueRows(QStringLiteral("V9")), 1); // created after the cut-off
    EXPECT_EQ(valueRows(QStringLiteral("D1")), 0);
    // A row of this inventory in another branch: no company row, but the
    // branch rows it lacks.
    EXPECT_EQ(valueRows(QStringLiteral("V2")), 3);
    // A null ID means no company row was made.
    EXPECT_TRUE(valueOf(QStringLiteral("V2"), QStringLiteral("KONZR"), "ID").isNull());
    // Its branch has no stock row: no stock, then no null.
    EXPECT_EQ(valueOf(QStringLiteral("V2"), QStringLiteral("F1"), "BESTAND_IST_V").toDouble(), 0.0);
    EXPECT_FALSE(valueOf(QStringLiteral("V2"), QStringLiteral("F1"), "BESTAND_IST_V").isNull());
}

// Without multiStore there are no branch rows, and the company row takes V1's stock of 3 directly.
TEST_P(ValueTable, CompanyRowOfASingleStoreTakesTheStock)
{
    addArticle({QStringLiteral("V1"), 2, 0, 0, 0, 0, 0, 3});
    EXPECT_EQ(takeOver(variantRun(true)), std::optional<int>(0));
    EXPECT_EQ(prompter.shown.at(1).text, QStringLiteral("1 Artikel neu in die Inventurwert-Tabelle eingetragen!"));
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("KONZR"), "BESTAND_IST_V").toDouble(), 3.0);
    // Without branch rows there is no total to take: the company row keeps its values.
    EXPECT_EQ(valueOf(QStringLiteral("V1"), QStringLiteral("KONZR"), "BESTAND_IST_M").toDouble(), 0.0);
    EXPECT_FALSE(valueOf(QStringLiteral("V1"), QStringLiteral("KONZR"), "BESTAND_IST_M").isNull());
    // Without the option no row is added.
    addArticle({QStringLiteral("V2"), 2});
    // Clearing makes the later count cover this run only: two messages, with no insertion notice
    // between them.
    prompter.clear();
    takeOver(variantRun(false));
    EXPECT_EQ(valueRows(QStringLiteral("V2")), 0);
    EXPECT_EQ(prompter.shown.size(), 2);
}

// Each test runs once per engine from testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ValueTable, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
