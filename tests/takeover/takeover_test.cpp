/*
 * Tests TakeOverCountedStock. It moves current inventory bookings (~INVENTUR, kind 1) into the
 * stock of articles, branch rows, batches and pieces, and marks them taken over (kind 2), on each
 * test engine. The TakeOver fixture confirms the question with Yes and reads results back through
 * piece(), articleValue() and bookingKind(). Batches adds an article with two batches.
 * TakeOverFailure books nine articles and one new batch, so that a failing update or a connection
 * killed from the server's side can be shown to leave each booking fully done or untouched, with a
 * repeat run finishing the rest. A last test fixes the layout of MakeUniqueIdString.
 */
#include "takeoverfixture.h"

#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class TakeOver : public TakeOverFixture
{
protected:
    // Returns the number of bookings taken over; a declined question gives nullopt.
    std::optional<int> takeOver(const TakeOverRun &r)
    {
        prompter.answer(MsgResult::Yes);
        return TakeOverCountedStock(*db, prompter, r);
    }
    std::optional<int> takeOver() { return takeOver(run()); }

    // Reads one column of the piece row with that inventory number as text.
    QString piece(const QString &inventarnr, const char *column)
    {
        return text(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ~MARTEINZ where INVENTARNR=")
                    + db->format().QuoteSqlString(inventarnr));
    }
    // Goes through a Query so the date is read via Field::asDate on every engine.
    QDate pieceDate(const QString &inventarnr)
    {
        Query q(*db, QStringLiteral("qryTest"));
        OpenSql(q, {QStringLiteral("select INVENTURDAT from ~MARTEINZ where INVENTARNR=") + db->format().QuoteSqlString(inventarnr)});
        return q.field(0).asDate();
    }
    // A stamped piece carries the booking day, the booking's user and the mark IV.
    void expectStamped(const QString &inventarnr, const QString &user = QStringLiteral("ZAEHL"))
    {
        EXPECT_EQ(pieceDate(inventarnr), kBookingDay) << inventarnr.toStdString();
        EXPECT_EQ(piece(inventarnr, "INVENTURDURCH"), user) << inventarnr.toStdString();
        EXPECT_EQ(piece(inventarnr, "KENNZEICHEN"), QStringLiteral("IV")) << inventarnr.toStdString();
    }
    void expectNotStamped(const QString &inventarnr)
    {
        // An unstamped piece keeps the state the tests give it: no date and the mark AL.
        EXPECT_FALSE(pieceDate(inventarnr).isValid()) << inventarnr.toStdString();
        EXPECT_EQ(piece(inventarnr, "KENNZEICHEN"), QStringLiteral("AL")) << inventarnr.toStdString();
    }
};

TEST_P(TakeOver, DeclinedQuestionChangesNothing)
{
    addArticle({QStringLiteral("V1"), 2, 0, 0, 0, 0, 0, 5});
    const qint64 booking = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 9});
    // With no answer scripted, the prompter declines the question.
    EXPECT_FALSE(TakeOverCountedStock(*db, prompter, run())); // the prompter answers No
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().text, kTakeOverQuestion);
    EXPECT_EQ(prompter.shown.first().buttons, MsgButtons::YesNo);
    EXPECT_EQ(bookingKind(booking), 1);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 5.0);
}

// A rental article that is no individual article gets the rental and the
// sale stock from one booking; the quantity out on rental comes from the
// open rental positions only.
TEST_P(TakeOver, QuantityRentalArticleGetsBothParts)
{
    // Trace: the booking's first quantity 7 becomes BESTANDSOLL. Open rental positions have 3 + 2
    // out, so BESTANDAKT is 7 - 5 = 2. The closed position, the sale position and M10's position
    // do not count. The booking's 2 gives BESTANDNICHTDISP and its 3 gives the sale stock.
    addArticle({QStringLiteral("M1"), 1, 0, 0, 10, 1, 6, 2});
    addPiece(QStringLiteral("M1"), 1, QStringLiteral("M1-SAMMEL"));
    addPiece(QStringLiteral("M1"), 2, QStringLiteral("M1-ANDERS"));
    addRentalPosition(QStringLiteral("M1"), 4, 1);        // 3 out
    addRentalPosition(QStringLiteral("M1"), 2, 0);        // 2 out
    addRentalPosition(QStringLiteral("M1"), 5, 0, 2);     // closed
    addRentalPosition(QStringLiteral("M1"), 5, 0, 1, 2);  // a sale position
    addRentalPosition(QStringLiteral("M10"), 7, 0);       // another article
    const qint64 booking = addBooking({QStringLiteral("M1"), QStringLiteral("M1-SAMMEL"), 7, 5, 2, 3});

    EXPECT_EQ(takeOver(), std::optional<int>(1));
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDSOLL"), 7.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKT"), 2.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDNICHTDISP"), 2.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKTVERK"), 3.0);
    EXPECT_EQ(bookingKind(booking), 2);
    // Only the piece the booking names is stamped.
    expectStamped(QStringLiteral("M1-SAMMEL"));
    expectNotStamped(QStringLiteral("M1-ANDERS"));
    // Only the question: no summary follows.
    EXPECT_EQ(prompter.shown.size(), 1);
}

TEST_P(TakeOver, NothingOutOnRentalCountsAsZero)
{
    addArticle({QStringLiteral("M2"), 1, 0, 0, 1, 0, 1, 0});
    addBooking({QStringLiteral("M2"), QStringLiteral("M2"), 4, 4, 0, 0});
    takeOver();
    // 4 counted and none out, so 4 available.
    EXPECT_EQ(articleValue(QStringLiteral("M2"), "BESTANDAKT"), 4.0);
}

TEST_P(TakeOver, SaleArticleGetsOnlyItsSaleStock)
{
    addArticle({QStringLiteral("V1"), 2, 0, 0, 8, 1, 8, 5});
    const qint64 booking = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 3, 3, 0, 12.5});
    takeOver();
    // The sale stock takes 12.5, while the rental fields keep 8 even though the booking carries 3.
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 12.5);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDSOLL"), 8.0);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKT"), 8.0);
    EXPECT_EQ(bookingKind(booking), 2);
}

// An individual rental article gets only the stamp of its piece.
TEST_P(TakeOver, SinglePieceIsStampedWithoutStockChange)
{
    addArticle({QStringLiteral("E1"), 1, 1, 0, 3, 0, 2, 0});
    addPiece(QStringLiteral("E1"), 1, QStringLiteral("E1-001"));
    addPiece(QStringLiteral("E1"), 2, QStringLiteral("E1-002"));
    addPiece(QStringLiteral("E1"), 3, QStringLiteral("E1-003"));
    const qint64 first = addBooking({QStringLiteral("E1"), QStringLiteral("E1-001"), 1, 1, 0, 0});
    BookingRow other{QStringLiteral("E1"), QStringLiteral("E1-003"), 1, 1, 0, 0};
    other.user = QStringLiteral("GAST");
    const qint64 second = addBooking(other);
    takeOver();
    expectStamped(QStringLiteral("E1-001"));
    expectStamped(QStringLiteral("E1-003"), QStringLiteral("GAST"));
    expectNotStamped(QStringLiteral("E1-002"));
    // The stock keeps 3 and 2 even though the bookings carry 1.
    EXPECT_EQ(articleValue(QStringLiteral("E1"), "BESTANDSOLL"), 3.0);
    EXPECT_EQ(articleValue(QStringLiteral("E1"), "BESTANDAKT"), 2.0);
    EXPECT_EQ(bookingKind(first), 2);
    EXPECT_EQ(bookingKind(second), 2);
}

struct KindCase
{
    const char *name;
    int kind;
    bool booked;
};

// Services and working time are no stock: their bookings stay current.
TEST_P(TakeOver, ArticleKindDecidesWhetherTheBookingIsTakenOver)
{
    const KindCase cases[] = {{"rental", 1, true}, {"sale", 2, true}, {"service", 3, false}, {"working time", 4, false}};
    for (const KindCase &c : cases) {
        const QString artnr = QStringLiteral("K%1").arg(c.kind);
        addArticle({artnr, c.kind, 0, 0, 1, 0, 1, 1});
    }
    QList<qint64> bookings;
    for (const KindCase &c : cases)
        bookings << addBooking({QStringLiteral("K%1").arg(c.kind), QStringLiteral("K%1").arg(c.kind), 6, 6, 0, 6});
    // Two of the four kinds are stock (rental and sale), so 2.
    EXPECT_EQ(takeOver(), std::optional<int>(2));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString artnr = QStringLiteral("K%1").arg(cases[i].kind);
        EXPECT_EQ(bookingKind(bookings.at(i)), cases[i].booked ? 2 : 1) << cases[i].name;
        EXPECT_EQ(articleValue(artnr, "BESTANDAKTVERK"), cases[i].booked ? 6.0 : 1.0) << cases[i].name;
    }
    // A second run sees only what is still current and changes none of it.
    EXPECT_EQ(takeOver(), std::optional<int>(0));
    // The service booking is still kind 1 after the second run.
    EXPECT_EQ(bookingKind(bookings.at(2)), 1);
}

// Another workstation replaces a count after the take-over has read the
// bookings: nothing of the replaced count is written, not even the mark of
// a service booking that stays current, and the other counts go over.
TEST_P(TakeOver, ACountReplacedAfterReadingIsNotTakenOver)
{
    struct Case
    {
        const char *name;
        const char *replacedArtnr;
        int replacedKind; // ARTIKELART of the replaced count's article
    };
    const Case cases[] = {{"sale count", "R1", 2}, {"service count with mark", "R3", 3}};
    for (const Case &c : cases) {
        // The tables are emptied each round so the second case does not see the first case's rows.
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from ~INVENTUR"));
        exec(QStringLiteral("delete from ~MART"));
        const QString artnr = QLatin1String(c.replacedArtnr);
        ArticleRow replacedArticle{artnr, c.replacedKind, 0, 0, 0, 0, 0, 5};
        addArticle(replacedArticle);
        addArticle({QStringLiteral("V2"), 2, 0, 0, 0, 0, 0, 5});
        BookingRow replacedRow{artnr, artnr, 0, 0, 0, 7};
        replacedRow.mark = 2;
        const qint64 replaced = addBooking(replacedRow);
        const qint64 kept = addBooking({QStringLiteral("V2"), QStringLiteral("V2"), 0, 0, 0, 8});
        // The returned flag is set once the replacement happened after the bookings were read;
        // stopCancelling ends that behaviour before the checks.
        const std::shared_ptr<bool> cancelled = cancelAfterTheRead(replaced);
        const std::optional<int> counted = takeOver();
        stopCancelling();
        ASSERT_TRUE(*cancelled);
        // Only the kept booking counts; the replaced one ends as kind 4.
        EXPECT_EQ(counted, std::optional<int>(1));
        EXPECT_EQ(bookingKind(replaced), 4);
        EXPECT_EQ(bookingKind(kept), 2);
        EXPECT_EQ(articleValue(artnr, "BESTANDAKTVERK"), 5.0);
        // The replaced booking carried mark 2, yet the article's mark stays 0.
        EXPECT_EQ(articleValue(artnr, "INVENTURKENNZEICHEN"), 0.0);
        EXPECT_EQ(articleValue(QStringLiteral("V2"), "BESTANDAKTVERK"), 8.0);
    }
}

TEST_P(TakeOver, BookingOfAMissingArticleIsOnlyMarkedBooked)
{
    addArticle({QStringLiteral("V1"), 2, 0, 0, 0, 0, 0, 5});
    const qint64 booking = addBooking({QStringLiteral("FEHLT"), QStringLiteral("FEHLT"), 0, 0, 0, 4});
    // The booking is counted and marked, and no article row is created for it.
    EXPECT_EQ(takeOver(), std::optional<int>(1));
    EXPECT_EQ(bookingKind(booking), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~MART where ARTNR='FEHLT'")), 0);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 5.0);
}

TEST_P(TakeOver, BookingMarkIsCopiedIntoTheArticle)
{
    ArticleRow marked{QStringLiteral("V1"), 2};
    ArticleRow excluded{QStringLiteral("V2"), 2};
    excluded.mark = 3;
    addArticle(marked);
    addArticle(excluded);
    BookingRow check{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1};
    check.mark = 1;
    addBooking(check);
    addBooking({QStringLiteral("V2"), QStringLiteral("V2"), 0, 0, 0, 1});
    takeOver();
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "INVENTURKENNZEICHEN"), 1.0);
    // A booking without mark leaves the article's mark alone.
    EXPECT_EQ(articleValue(QStringLiteral("V2"), "INVENTURKENNZEICHEN"), 3.0);
}

// Of several bookings of one article the last one (by running number,
// then by protocol number) gives the stock.
TEST_P(TakeOver, LastBookingOfAnArticleWins)
{
    addArticle({QStringLiteral("V1"), 2});
    BookingRow later{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 5};
    later.lfdnr = 2;
    BookingRow earlier{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 9};
    earlier.lfdnr = 1;
    const qint64 a = addBooking(later);
    const qint64 b = addBooking(earlier);
    // Order by LFDNR is 0 (7), 1 (9), 2 (5), so the booking with LFDNR 2 gives the stock of 5. All
    // three bookings are counted.
    const qint64 c = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 7}); // LFDNR 0 comes first
    EXPECT_EQ(takeOver(), std::optional<int>(3));
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 5.0);
    for (qint64 protnr : {a, b, c})
        EXPECT_EQ(bookingKind(protnr), 2);
}

// The statements name the article by its literal, whose blanks at the ends
// are cut: such a booking finds its article as the literal does.
TEST_P(TakeOver, ArticleNumberWithBlanksFindsItsArticleAsTheLiteralDoes)
{
    addArticle({QStringLiteral("M1"), 1, 0, 0, 1, 0, 1, 1});
    addRentalPosition(QStringLiteral("M1"), 2, 0);
    // The article number has two trailing blanks. Trace: BESTANDSOLL 5, BESTANDAKT 5 - 2 out = 3,
    // sale stock 4.
    const qint64 booking = addBooking({QStringLiteral("M1  "), QStringLiteral("M1"), 5, 5, 0, 4});
    EXPECT_EQ(takeOver(), std::optional<int>(1));
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDSOLL"), 5.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKT"), 3.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKTVERK"), 4.0);
    EXPECT_EQ(bookingKind(booking), 2);
}

TEST_P(TakeOver, GroupFilterChoosesTheBookings)
{
    ArticleRow bau{QStringLiteral("V1"), 2};
    ArticleRow other{QStringLiteral("V2"), 2};
    other.group = QStringLiteral("SCHALUNG");
    ArticleRow elektro{QStringLiteral("V3"), 2};
    elektro.mainGroup = QStringLiteral("ELEKTRO");
    for (const ArticleRow &a : {bau, other, elektro})
        addArticle(a);
    const qint64 inGroup = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1});
    const qint64 otherGroup = addBooking({QStringLiteral("V2"), QStringLiteral("V2"), 0, 0, 0, 1});
    const qint64 otherMain = addBooking({QStringLiteral("V3"), QStringLiteral("V3"), 0, 0, 0, 1});
    const qint64 missing = addBooking({QStringLiteral("FEHLT"), QStringLiteral("FEHLT"), 0, 0, 0, 1});

    TakeOverRun r = run();
    r.mainGroup = QStringLiteral("BAU");
    r.group = QStringLiteral("GERUEST");
    // Only V1, which keeps the fixture's default groups, matches. A booking of a missing article
    // has no group and stays current under a filter, unlike the unfiltered case above.
    EXPECT_EQ(takeOver(r), std::optional<int>(1));
    EXPECT_EQ(bookingKind(inGroup), 2);
    EXPECT_EQ(bookingKind(otherGroup), 1);
    EXPECT_EQ(bookingKind(otherMain), 1);
    EXPECT_EQ(bookingKind(missing), 1);

    // With only the main group set, V2 is taken over and V3, in another main group, is not.
    r.group.clear();
    EXPECT_EQ(takeOver(r), std::optional<int>(1));
    EXPECT_EQ(bookingKind(otherGroup), 2);
    EXPECT_EQ(bookingKind(otherMain), 1);
}

class Batches : public TakeOver
{
protected:
    void SetUp() override
    {
        TakeOver::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A batch article whose sale stock of 7 is the sum of its batches, 5 + 2.
        addArticle({QStringLiteral("CH1"), 2, 0, 1, 0, 0, 0, 7});
        addBatch(QStringLiteral("CH1"), QStringLiteral("B1"), 5);
        addBatch(QStringLiteral("CH1"), QStringLiteral("B2"), 2);
    }
    QString remark() const
    {
        // The date literal with its quotes turned into U+00B4, as the take-over writes it into a
        // counted batch's remark.
        return QStringLiteral("Inventur ") + db->format().SqlDate(kTakeOverMoment.date()).replace(QLatin1Char('\''), QChar(0x00B4));
    }
    double batchStock(const QString &batch)
    {
        return number(QStringLiteral("select AKTBESTAND from ~MARTCHARGEN where ARTNR='CH1' and CHARGENNR=")
                      + db->format().QuoteSqlString(batch));
    }
};

TEST_P(Batches, ExistingBatchGetsItsCountAndTheArticleTheSum)
{
    // Trace: B1 gets 8 as its current stock and keeps its received quantity of 5. B2 keeps 2 and
    // its remark. The article's stock becomes 8 + 2 = 10.
    const qint64 booking = addBooking({QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 8, QStringLiteral("B1")});
    takeOver();
    EXPECT_EQ(batchStock(QStringLiteral("B1")), 8.0);
    EXPECT_EQ(batchStock(QStringLiteral("B2")), 2.0);
    EXPECT_EQ(number(QStringLiteral("select ZUGANGSMENGE from ~MARTCHARGEN where CHARGENNR='B1'")), 5.0);
    EXPECT_EQ(text(QStringLiteral("select BEMERKUNG from ~MARTCHARGEN where CHARGENNR='B1'")), remark());
    EXPECT_EQ(text(QStringLiteral("select BEMERKUNG from ~MARTCHARGEN where CHARGENNR='B2'")), QStringLiteral("Zugang"));
    EXPECT_EQ(articleValue(QStringLiteral("CH1"), "BESTANDAKTVERK"), 10.0);
    EXPECT_EQ(bookingKind(booking), 2);
}

TEST_P(Batches, NewBatchIsInsertedAndCountsInTheArticle)
{
    addBooking({QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 4, QStringLiteral("B3")});
    // The same new batch counted twice: inserted once, then updated.
    BookingRow again{QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 6, QStringLiteral("B4")};
    addBooking(again);
    again.sale = 9;
    again.lfdnr = 1;
    // The second booking of B4 has the higher LFDNR and a sale of 9, so it comes after the insert
    // made from the first one with 6.
    addBooking(again);
    TakeOverRun r = run();
    r.userShortName = QStringLiteral("AB");
    takeOver(r);

    Query q(*db, QStringLiteral("qryTest"));
    OpenSql(q, {QStringLiteral("select ZUGANGSMENGE, AKTBESTAND, BEMERKUNG, ID_STRING, ERFDAT, ERFUSER from ~MARTCHARGEN"
                               " where ARTNR='CH1' and CHARGENNR='B3'")});
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("ZUGANGSMENGE")).asFloat(), 4.0);
    EXPECT_EQ(q.field(QStringLiteral("AKTBESTAND")).asFloat(), 4.0);
    EXPECT_EQ(q.field(QStringLiteral("BEMERKUNG")).asString(), remark());
    const QString id = q.field(QStringLiteral("ID_STRING")).asString();
    EXPECT_EQ(id.size(), 30) << id.toStdString();
    // Layout as in the UniqueIdString test: the user padded with X to five characters, then the
    // take-over moment's date and time.
    EXPECT_TRUE(id.startsWith(QStringLiteral("ABXXX150324093005"))) << id.toStdString();
    EXPECT_EQ(q.field(QStringLiteral("ERFDAT")).asDate(), kTakeOverMoment.date());
    EXPECT_EQ(q.field(QStringLiteral("ERFUSER")).asString(), QStringLiteral("AB"));
    q.close();

    EXPECT_EQ(count(QStringLiteral("select count(*) from ~MARTCHARGEN where CHARGENNR='B4'")), 1);
    EXPECT_EQ(batchStock(QStringLiteral("B4")), 9.0);
    // The received quantity comes from the insert (6), while the current stock comes from the
    // later booking (9).
    EXPECT_EQ(number(QStringLiteral("select ZUGANGSMENGE from ~MARTCHARGEN where CHARGENNR='B4'")), 6.0);
    // 5 + 2 + 4 + 9: the new batches are part of the sale stock.
    EXPECT_EQ(articleValue(QStringLiteral("CH1"), "BESTANDAKTVERK"), 20.0);
}

TEST_P(Batches, BookingWithoutBatchNumberChangesNoStockButIsBooked)
{
    const qint64 booking = addBooking({QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 30});
    takeOver();
    // A booking without a batch number is marked taken over, but neither the article nor any batch
    // changes.
    EXPECT_EQ(articleValue(QStringLiteral("CH1"), "BESTANDAKTVERK"), 7.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~MARTCHARGEN")), 2);
    EXPECT_EQ(bookingKind(booking), 2);
}

// Multi-store: the chosen branch's row takes the counts, the article the
// sums over all branches; other branches' bookings stay current.
TEST_P(TakeOver, BranchStockAndSumsOverAllBranches)
{
    addArticle({QStringLiteral("M1"), 1, 0, 0, 99, 9, 99, 50});
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F1"), 10, 1, 8, 4);
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F2"), 6, 0, 5, 3);
    addRentalPosition(QStringLiteral("M1"), 3, 1, 1, 1, QStringLiteral("F1")); // 2 out in F1
    addRentalPosition(QStringLiteral("M1"), 4, 0, 1, 1, QStringLiteral("F2")); // out in F2: not F1's
    addPiece(QStringLiteral("M1"), 1, QStringLiteral("M1-F1-A"), QStringLiteral("F1"));
    addPiece(QStringLiteral("M1"), 2, QStringLiteral("M1-F1-B"), QStringLiteral("F1"));
    addPiece(QStringLiteral("M1"), 3, QStringLiteral("M1-F2-A"), QStringLiteral("F2"));
    BookingRow f1{QStringLiteral("M1"), QStringLiteral("M1-F1-A"), 12, 11, 1, 7};
    f1.branch = QStringLiteral("F1");
    BookingRow f2 = f1;
    f2.branch = QStringLiteral("F2");
    const qint64 inBranch = addBooking(f1);
    const qint64 otherBranch = addBooking(f2);

    // Only the F1 booking counts; F2's stays current.
    EXPECT_EQ(takeOver(run(QStringLiteral("F1"))), std::optional<int>(1));
    EXPECT_EQ(number(QStringLiteral("select BESTANDSOLL from ~MARTFILBESTAND where ARTNR='M1' and FILIALE='F1'")), 12.0);
    EXPECT_EQ(number(QStringLiteral("select BESTANDAKT from ~MARTFILBESTAND where ARTNR='M1' and FILIALE='F1'")), 10.0);
    EXPECT_EQ(number(QStringLiteral("select BESTANDNICHTDISP from ~MARTFILBESTAND where ARTNR='M1' and FILIALE='F1'")), 1.0);
    EXPECT_EQ(number(QStringLiteral("select BESTANDAKTVERK from ~MARTFILBESTAND where ARTNR='M1' and FILIALE='F1'")), 7.0);
    EXPECT_EQ(number(QStringLiteral("select BESTANDSOLL from ~MARTFILBESTAND where ARTNR='M1' and FILIALE='F2'")), 6.0);
    // Sums over the branch rows: 12 + 6 = 18, and BESTANDAKT 10 + 5 = 15, with F1's 12 - 2 out =
    // 10.
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDSOLL"), 18.0);
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKT"), 15.0);
    // The article's sale stock is the sum of its branch rows, as its rental stock.
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDAKTVERK"), 10.0);
    // BESTANDNICHTDISP keeps the article's own 9 rather than the branch sum 1 + 0.
    EXPECT_EQ(articleValue(QStringLiteral("M1"), "BESTANDNICHTDISP"), 9.0);
    expectStamped(QStringLiteral("M1-F1-A"));
    // Both F1 pieces are stamped, but not the F2 piece.
    expectStamped(QStringLiteral("M1-F1-B"));
    expectNotStamped(QStringLiteral("M1-F2-A"));
    EXPECT_EQ(bookingKind(inBranch), 2);
    EXPECT_EQ(bookingKind(otherBranch), 1);
}

// Several stores without a chosen branch: each branch's bookings go into
// that branch's rows, one after the other; a booking without branch has
// no row to go to and stays current. The summary says so per branch.
TEST_P(TakeOver, SeveralStoresWithoutBranchTakeEachBranchIntoItsOwnRows)
{
    addArticle({QStringLiteral("V1"), 2, 0, 0, 0, 0, 0, 50});
    addBranchStock(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 0, 4);
    addBranchStock(QStringLiteral("V1"), QStringLiteral("F2"), 0, 0, 0, 3);
    BookingRow f1{QStringLiteral("V1"), QStringLiteral("V1-A"), 0, 0, 0, 7};
    f1.branch = QStringLiteral("F1");
    BookingRow f2 = f1;
    f2.sale = 5;
    f2.branch = QStringLiteral("F2");
    BookingRow none = f1;
    none.branch = QString();
    const qint64 inF1 = addBooking(f1);
    const qint64 inF2 = addBooking(f2);
    const qint64 withoutBranch = addBooking(none);

    TakeOverRun r = run();
    r.multiStore = true;
    prompter.answer(MsgResult::Yes);
    TakeOverSummary summary;
    EXPECT_EQ(TakeOverCountedStock(*db, prompter, r, &summary), std::optional<int>(2));
    EXPECT_EQ(number(QStringLiteral("select BESTANDAKTVERK from ~MARTFILBESTAND where ARTNR='V1' and FILIALE='F1'")), 7.0);
    EXPECT_EQ(number(QStringLiteral("select BESTANDAKTVERK from ~MARTFILBESTAND where ARTNR='V1' and FILIALE='F2'")), 5.0);
    // 7 from F1 plus 5 from F2.
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 12.0);
    EXPECT_EQ(bookingKind(inF1), 2);
    EXPECT_EQ(bookingKind(inF2), 2);
    EXPECT_EQ(bookingKind(withoutBranch), 1);
    // One part per branch that had bookings, plus a count of the bookings without a branch.
    ASSERT_EQ(summary.parts.size(), 2);
    EXPECT_EQ(summary.withoutBranch, 1);
    EXPECT_EQ(takeOverSummaryText(summary),
              QStringLiteral("Filiale F1: 1 Inventur-Erfassungen übernommen, 1 Artikel und 0 Einzelartikel geändert.\r\n"
                             "Filiale F2: 1 Inventur-Erfassungen übernommen, 1 Artikel und 0 Einzelartikel geändert.\r\n"
                             "1 Inventur-Erfassungen ohne Filiale wurden nicht übernommen."));
}

// A booking made without inventory number (an article without piece rows,
// a piece without a number of its own) stamps its own piece by article and
// running number, never the pieces of other articles that share the
// empty number.
TEST_P(TakeOver, ABookingWithoutNumberStampsOnlyItsOwnPiece)
{
    addArticle({QStringLiteral("N5"), 1, 0, 0, 3, 0, 3, 0});
    addArticle({QStringLiteral("P7"), 1, 1, 0, 1, 0, 1, 0});
    addArticle({QStringLiteral("Z9"), 1, 1, 0, 1, 0, 1, 0});
    // Both pieces have an empty inventory number, so only the article number and LFDNR 4 can tell
    // the booked piece apart.
    addPiece(QStringLiteral("P7"), 4, QString());
    addPiece(QStringLiteral("Z9"), 1, QString());
    BookingRow quantity{QStringLiteral("N5"), QString(), 6, 6, 0, 0};
    BookingRow piece{QStringLiteral("P7"), QString(), 1, 1, 0, 0};
    piece.lfdnr = 4;
    addBooking(quantity);
    addBooking(piece);

    // The same data is run in both statement modes. Each round first resets the pieces and
    // bookings to current.
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        exec(QStringLiteral("update ~MARTEINZ set INVENTURDAT=null, KENNZEICHEN='AL'"));
        exec(QStringLiteral("update ~INVENTUR set BUCHART=1"));
        TakeOverRun r = run();
        r.statementByStatement = oneByOne;
        prompter.answer(MsgResult::Yes);
        TakeOverSummary summary;
        EXPECT_EQ(TakeOverCountedStock(*db, prompter, r, &summary), std::optional<int>(2));
        EXPECT_EQ(text(QStringLiteral("select KENNZEICHEN from ~MARTEINZ where ARTNR='P7'")), QStringLiteral("IV"));
        EXPECT_EQ(text(QStringLiteral("select KENNZEICHEN from ~MARTEINZ where ARTNR='Z9'")), QStringLiteral("AL"));
        EXPECT_EQ(articleValue(QStringLiteral("N5"), "BESTANDSOLL"), 6.0);
        // N5 is the changed article and P7's piece the changed single article.
        EXPECT_EQ(takeOverSummaryText(summary),
                  QStringLiteral("2 Inventur-Erfassungen übernommen, 1 Artikel und 1 Einzelartikel geändert."));
    }
}

TEST_P(TakeOver, NothingTakenOverIsSaidAsSuch)
{
    prompter.answer(MsgResult::Yes);
    TakeOverSummary summary;
    // With no bookings the run returns 0, not nullopt.
    EXPECT_EQ(TakeOverCountedStock(*db, prompter, run(), &summary), std::optional<int>(0));
    EXPECT_EQ(takeOverSummaryText(summary), QStringLiteral("Es wurden keine Inventur-Erfassungen übernommen."));
}

// Fixture of the failure cases: articles A01..A09, each booked with its
// number as sale quantity; B05 (before A05's failing update in the same
// transaction) books a new batch.
class TakeOverFailure : public TakeOver
{
protected:
    void SetUp() override
    {
        TakeOver::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 1; i <= 9; ++i) {
            // Each article starts at 100, so a booking not taken over is recognisable by that
            // value.
            addArticle({article(i), 2, 0, 0, 0, 0, 0, 100});
            bookings << addBooking({article(i), article(i), 0, 0, 0, double(i)});
        }
        // A batch article whose booking creates the new batch NEU with 44.
        addArticle({QStringLiteral("A04X"), 2, 0, 1, 0, 0, 0, 100});
        batchBooking = addBooking({QStringLiteral("A04X"), QStringLiteral("A04X"), 0, 0, 0, 44, QStringLiteral("NEU")});
    }
    // Zero padding keeps A01..A09 in text order, with A04X sorting between A04 and A05.
    static QString article(int i) { return QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')); }

    // Every booking is either taken over completely or not at all.
    void expectNothingHalfDone()
    {
        for (int i = 1; i <= 9; ++i) {
            const int kind = bookingKind(bookings.at(i - 1));
            const double stock = articleValue(article(i), "BESTANDAKTVERK");
            EXPECT_TRUE((kind == 2 && stock == i) || (kind == 1 && stock == 100))
                << article(i).toStdString() << " kind " << kind << " stock " << stock;
        }
        const int batchKind = bookingKind(batchBooking);
        const int batchRows = count(QStringLiteral("select count(*) from ~MARTCHARGEN where ARTNR='A04X'"));
        EXPECT_TRUE((batchKind == 2 && batchRows == 1) || (batchKind == 1 && batchRows == 0))
            << "batch booking kind " << batchKind << " rows " << batchRows;
    }
    void expectAllTakenOver()
    {
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(bookingKind(bookings.at(i - 1)), 2) << article(i).toStdString();
            EXPECT_EQ(articleValue(article(i), "BESTANDAKTVERK"), double(i)) << article(i).toStdString();
        }
        EXPECT_EQ(bookingKind(batchBooking), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ~MARTCHARGEN where ARTNR='A04X'")), 1);
        EXPECT_EQ(articleValue(QStringLiteral("A04X"), "BESTANDAKTVERK"), 44.0);
    }
    int takenOver()
    {
        return count(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=2"));
    }

    QList<qint64> bookings;
    qint64 batchBooking = 0;
};

// A database error in the middle ends the take-over with its message; the
// transaction of the failing article is rolled back, earlier ones stay,
// and a second run takes over exactly the rest.
TEST_P(TakeOverFailure, ErrorInTheMiddleLeavesNoBookingHalfDoneAndTheRepeatFinishes)
{
    // Expected, with articles in text order: 50 per transaction puts everything, A05 included,
    // into one rolled-back transaction, so 0. With 3, A01..A03 commit and A04, A04X, A05 fail, so
    // 3. With 1, A01..A04 and A04X commit, so 5.
    for (const int perTransaction : {1, 3, 50}) {
        SCOPED_TRACE(perTransaction);
        // Each round restores the state of the fixture, because the previous round's repeat took
        // over everything.
        exec(QStringLiteral("update ~INVENTUR set BUCHART=1"));
        exec(QStringLiteral("update ~MART set BESTANDAKTVERK=100"));
        exec(QStringLiteral("delete from ~MARTCHARGEN"));
        // From here on, updates of A05's article row fail.
        failUpdatesOf(QStringLiteral("MART"), QStringLiteral("A05"));
        TakeOverRun r = run();
        r.articlesPerTransaction = perTransaction;
        prompter.clear();
        EXPECT_THROW(takeOver(r), SilentAbort);
        ASSERT_EQ(prompter.shown.size(), 2); // the question and the database's warning
        EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Warning);
        // The failure must not leave a transaction open on the connection.
        EXPECT_FALSE(db->inTransaction());
        expectNothingHalfDone();
        EXPECT_EQ(bookingKind(bookings.at(4)), 1);
        // Articles in earlier transactions stay taken over.
        EXPECT_EQ(takenOver(), perTransaction == 50 ? 0 : perTransaction == 3 ? 3 : 5);

        removeFault();
        const int before = takenOver();
        // 10 bookings in all: the nine articles plus the batch booking.
        EXPECT_EQ(takeOver(r), std::optional<int>(10 - before));
        expectAllTakenOver();
    }
}

// Runs only on the servers; SQLite has no connection that another session could end.
class LostConnection : public TakeOverFailure
{
protected:
    // Ends this connection from the server's side at the n-th statement
    // from now, as a failing network or a restarted server does.
    void loseConnectionAtStatement(int n)
    {
        Query q(*db, QStringLiteral("qryId"));
        const bool maria = GetParam() == DatabaseType::MySql;
        // The server's own id of this connection, in MariaDB's or Firebird's form.
        OpenSql(q, {maria ? QStringLiteral("SELECT CONNECTION_ID() AS ID")
                          : QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE")});
        const QString id = q.field(QStringLiteral("ID")).asString();
        q.close();
        auto statements = std::make_shared<int>(0);
        // The hook counts each start of a busy phase as one statement. On the n-th it opens a
        // second connection and ends the first: MariaDB by KILL, Firebird by deleting the
        // attachment's monitoring row.
        db->setBusyHook([this, statements, n, id, maria](bool busy) {
            if (!busy || ++*statements != n)
                return;
            Database admin(QStringLiteral("admin_lost"));
            ASSERT_TRUE(admin.open(config)) << admin.lastError().toStdString();
            Query kill(admin, QStringLiteral("qryKill"));
            ExecSql(kill, {maria ? QStringLiteral("KILL ") + id
                                 : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id});
        });
    }
};

TEST_P(LostConnection, LostConnectionLeavesNoBookingHalfDone)
{
    TakeOverRun r = run();
    r.articlesPerTransaction = 2;
    // Statement 1 reads the bookings; statement 8 falls inside the third
    // transaction, so the four bookings of the two before stay taken over.
    loseConnectionAtStatement(8);
    prompter.clear();
    EXPECT_THROW(takeOver(r), SilentAbort);
    // The hook is removed so the repeat runs to the end.
    db->setBusyHook({});
    // The warning shown mentions the lost connection.
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Verbindung"))) << prompter.lastText().toStdString();
    EXPECT_EQ(takenOver(), 4);
    expectNothingHalfDone();
    // The repeat connects again and takes over the rest.
    const int before = takenOver();
    EXPECT_EQ(takeOver(r), std::optional<int>(10 - before));
    expectAllTakenOver();
}

TEST(UniqueIdString, UserPrefixDateTimeAndRandomDigits)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    // Layout: user padded with X to five characters, then ddMMyy, hhmmss, three digits of
    // milliseconds, and the number zero-padded to ten digits. Here that is AB + XXX + 050324 +
    // 070809 + 045 + 0000000042, 30 characters in all.
    EXPECT_EQ(MakeUniqueIdString(QStringLiteral("AB"), moment, 42), QStringLiteral("ABXXX0503240708090450000000042"));
    EXPECT_EQ(MakeUniqueIdString(QStringLiteral("ADMIN"), moment, 999999999),
              QStringLiteral("ADMIN0503240708090450999999999"));
    // A longer user name is cut to five characters.
    EXPECT_EQ(MakeUniqueIdString(QStringLiteral("VERYLONGUSER"), moment, 1).left(5), QStringLiteral("VERYL"));
    // Without a user the prefix is only four characters long.
    EXPECT_EQ(MakeUniqueIdString(QString(), moment, 7), QStringLiteral("XXXX0503240708090450000000007"));
    // With the current time and a random number, only the length and the prefix can be checked.
    const QString live = MakeUniqueIdString(QStringLiteral("AB"));
    EXPECT_EQ(live.size(), 30);
    EXPECT_TRUE(live.startsWith(QStringLiteral("ABXXX")));
}

INSTANTIATE_TEST_SUITE_P(Engines, TakeOver, ::testing::ValuesIn(testEngines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, Batches, ::testing::ValuesIn(testEngines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, TakeOverFailure, ::testing::ValuesIn(testEngines()), engineName);
// LostConnection needs a connection that a second session can end, so only the two server engines
// run it.
INSTANTIATE_TEST_SUITE_P(Servers, LostConnection, ::testing::Values(DatabaseType::MySql, DatabaseType::Interbase),
                         engineName);

} // namespace
