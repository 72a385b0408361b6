#include "capturefixture.h"

#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/blindcount.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"
#include "inventory/core/recountstore.h"
#include "lists/core/differencelist.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace vk::test {
namespace {

class RecountTest : public CaptureFixture
{
protected:
    // The owner prefix the engine can take: SQLite's schema "main", the
    // MariaDB database by name. Firebird has no owners.
    QString enginePrefix() const
    {
        switch (GetParam()) {
        case DatabaseType::Sqlite:
            return QStringLiteral("main.");
        case DatabaseType::MySql:
            return config.databaseName + QLatin1Char('.');
        default:
            return QString();
        }
    }

    // A second workstation on the same database.
    std::unique_ptr<Database> otherStation()
    {
        auto other = std::make_unique<Database>(QStringLiteral("station2_") + QUuid::createUuid().toString(QUuid::Id128));
        other->setPrompter(&prompter);
        EXPECT_TRUE(other->open(config)) << other->lastError().toStdString();
        return other;
    }

    BookingRow booking(const QString &number, const QString &article, int runningNumber, double rental)
    {
        BookingRow row;
        row.inventoryName = kPeriodName;
        row.rental = rental;
        row.date = QDate::currentDate();
        row.time = QStringLiteral("10:15");
        row.user = QStringLiteral("ZAEHL");
        row.articleNumber = article;
        row.runningNumber = runningNumber;
        row.inventoryNumber = number;
        return row;
    }

    QDateTime requestMoment() const { return QDateTime(QDate::currentDate(), QTime(9, 30, 5)); }
};

TEST_P(RecountTest, TableIsCreatedWhenMissingUnderThePrefixAndOnlyOnce)
{
    db->setTablePrefix(enginePrefix());
    RecountStore store(*db);
    EXPECT_FALSE(store.tableExists());
    store.ensureTable();
    EXPECT_TRUE(store.tableExists());
    // The table lies where the prefix says: a statement naming it there reads it.
    EXPECT_EQ(rowsOf(*db, QStringLiteral("select count(*) from ") + enginePrefix()
                              + db->dialect().tableNameCase(RecountStore::kTable)),
              QStringList{QStringLiteral("0")});
    // Another workstation that starts later finds it and does not create it again.
    auto other = otherStation();
    other->setTablePrefix(enginePrefix());
    RecountStore otherStore(*other);
    otherStore.ensureTable();
    EXPECT_EQ(otherStore.request(kPeriodName, QString(), {QStringLiteral("M-100")}, QStringLiteral("CHEF"), requestMoment()), 1);
    EXPECT_TRUE(store.isRequested(kPeriodName, QString(), QStringLiteral("M-100")));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountTest, RequestMarksOnceAndEveryStationSeesTheMarks)
{
    RecountStore store(*db);
    EXPECT_EQ(store.request(kPeriodName, QString(), {QStringLiteral("M-100"), QStringLiteral("N-500")},
                            QStringLiteral("CHEF"), requestMoment()),
              2);
    // Asked again while open: kept, not doubled.
    EXPECT_EQ(store.request(kPeriodName, QString(), {QStringLiteral("N-500"), QStringLiteral("E-200")},
                            QStringLiteral("CHEF"), requestMoment()),
              1);
    EXPECT_EQ(rowsOf(*db, QStringLiteral("select ARTNR, FILIALE, ANGEFORDERT_ZEIT, ANGEFORDERT_VON from ~INVNACHZAEHL"
                                         " order by ARTNR")),
              (QStringList{"E-200||09:30:05|CHEF", "M-100||09:30:05|CHEF", "N-500||09:30:05|CHEF"}));

    auto other = otherStation();
    RecountStore seen(*other);
    EXPECT_TRUE(seen.isRequested(kPeriodName, kBranch, QStringLiteral("M-100")));
    EXPECT_FALSE(seen.isRequested(kPeriodName, QString(), QStringLiteral("V-300")));
    EXPECT_FALSE(seen.isRequested(QStringLiteral("INV2023"), QString(), QStringLiteral("M-100")));
    EXPECT_EQ(seen.openArticles(kPeriodName), (QStringList{"E-200", "M-100", "N-500"}));

    // A mark of one branch belongs to that branch; marks for all branches to every one.
    EXPECT_EQ(store.request(kPeriodName, kBranch, {QStringLiteral("V-300")}, QStringLiteral("CHEF"), requestMoment()), 1);
    EXPECT_TRUE(seen.isRequested(kPeriodName, kBranch, QStringLiteral("V-300")));
    EXPECT_FALSE(seen.isRequested(kPeriodName, kOtherBranch, QStringLiteral("V-300")));
    EXPECT_EQ(seen.openArticles(kPeriodName, kOtherBranch), (QStringList{"E-200", "M-100", "N-500"}));

    exec(QStringLiteral("update ~MART set LAGERORT='Halle 1', OBERGRUPPE='GERUEST' where ARTNR in ('M-100','N-500')"));
    exec(QStringLiteral("update ~MART set LAGERORT='Regal A', OBERGRUPPE='WERKZEUG' where ARTNR in ('E-200','V-300')"));
    QStringList counts;
    for (const RecountStore::OpenCount &c : seen.openRecounts(kPeriodName))
        counts << c.branch + QLatin1Char('|') + c.storageLocation + QLatin1Char('|') + c.mainGroup + QLatin1Char('|')
                      + QString::number(c.count);
    EXPECT_EQ(counts, (QStringList{"|Halle 1|GERUEST|2", "|Regal A|WERKZEUG|1", "F1|Regal A|WERKZEUG|1"}));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountTest, RecountBookingReplacesTheEarlierCountAndClearsTheMark)
{
    // The first count, before the recount was asked for.
    ASSERT_EQ(saveCapturedBooking(*std::make_unique<Query>(*db, QStringLiteral("q")),
                                  booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 5), false, false),
              CaptureSaveResult::Saved);
    RecountStore store(*db);
    store.request(kPeriodName, QString(), {QStringLiteral("M-100"), QStringLiteral("N-500")}, QStringLiteral("CHEF"),
                  requestMoment());

    // Another station looks the number up: the hint and the earlier count.
    auto other = otherStation();
    Query lookupQuery(*other, QStringLiteral("qryInvErf"));
    CaptureOptions options;
    options.inventoryName = kPeriodName;
    CaptureLookup lookup = lookUpCaptureNumber(lookupQuery, QStringLiteral("INV-100"), options);
    EXPECT_TRUE(lookup.recountRequested);
    ASSERT_TRUE(lookup.previousTotal);
    EXPECT_EQ(*lookup.previousTotal, 5);

    // and counts again there.
    Query saveQuery(*other, QStringLiteral("qryInvErf"));
    ASSERT_EQ(saveCapturedBooking(saveQuery, booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 7), false, false),
              CaptureSaveResult::Saved);
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    const int recountProtNr = bookings(QStringLiteral("INV-100")).last().value(QStringLiteral("PROTNR")).toInt();

    EXPECT_FALSE(store.isRequested(kPeriodName, QString(), QStringLiteral("M-100")));
    EXPECT_TRUE(store.isRequested(kPeriodName, QString(), QStringLiteral("N-500")));
    EXPECT_EQ(store.recountBookings(), QSet<int>{recountProtNr});
    EXPECT_EQ(rowsOf(*db, QStringLiteral("select ERLEDIGT_ZEIT, ERLEDIGT_VON from ~INVNACHZAEHL where ARTNR='M-100'")),
              QStringList{QStringLiteral("10:15|ZAEHL")});
    lookup = lookUpCaptureNumber(lookupQuery, QStringLiteral("INV-100"), options);
    EXPECT_FALSE(lookup.recountRequested);

    // A further count of a cleared article is no recount.
    ASSERT_EQ(saveCapturedBooking(saveQuery, booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 8), false, false),
              CaptureSaveResult::Saved);
    EXPECT_EQ(store.recountBookings(), QSet<int>{recountProtNr});
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

// A save that fails after it cancelled the earlier count and wrote the new
// one takes all of it back: no half booking, the earlier count current, the
// recount still asked for; the next save goes through.
TEST_P(RecountTest, AFailingSaveTakesBackReplacementBookingAndClearedMark)
{
    // The table as the program creates it, with a rule that clearing a mark
    // for the user "ABBRUCH" breaks.
    const SqlDialect &d = db->dialect();
    const auto text = [&d](int width) { return d.columnType(ColumnKind::Text, width); };
    const QString date = d.columnType(ColumnKind::DateTime, 0);
    exec(QStringLiteral("CREATE TABLE ~INVNACHZAEHL (INVENTURNAME %1, ARTNR %1, FILIALE %2, ANGEFORDERT_DATUM %3, "
                        "ANGEFORDERT_ZEIT %4, ANGEFORDERT_VON %5, ERLEDIGT_DATUM %3, ERLEDIGT_ZEIT %4, ERLEDIGT_VON %5, "
                        "ERLEDIGT_PROTNR %6, CONSTRAINT NZ_ABBRUCH CHECK (ERLEDIGT_VON <> 'ABBRUCH'))")
             .arg(text(20), text(5), date, text(8), text(10), d.columnType(ColumnKind::Integer, 0)));
    Query query(*db, QStringLiteral("qryInvErf"));
    ASSERT_EQ(saveCapturedBooking(query, booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 5), false, false),
              CaptureSaveResult::Saved);
    RecountStore store(*db);
    ASSERT_EQ(store.request(kPeriodName, QString(), {QStringLiteral("M-100")}, QStringLiteral("CHEF"), requestMoment()), 1);

    BookingRow failing = booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 7);
    failing.user = QStringLiteral("ABBRUCH");
    EXPECT_THROW(saveCapturedBooking(query, failing, false, false), SilentAbort);
    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_FALSE(db->inTransaction());
    auto other = otherStation();
    for (Database *station : {db.get(), other.get()}) {
        Query q(*station, QStringLiteral("q"));
        OpenSql(q, {QStringLiteral("select BUCHART, MENGE_MIETE from ~INVENTUR where INVENTARNR='INV-100' order by PROTNR")});
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.field(0).asString() + QLatin1Char('|') + q.field(1).asString();
        EXPECT_EQ(rows, QStringList{QStringLiteral("1|5")});
        EXPECT_TRUE(RecountStore(*station).isRequested(kPeriodName, QString(), QStringLiteral("M-100")));
    }

    prompter.clear();
    ASSERT_EQ(saveCapturedBooking(query, booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 7), false, false),
              CaptureSaveResult::Saved);
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    EXPECT_FALSE(RecountStore(*other).isRequested(kPeriodName, QString(), QStringLiteral("M-100")));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

// Where the look-up reads in a transaction of its own, a read that fails
// ends it, so that the next save is a transaction of its own and reaches
// the other stations.
TEST_P(RecountTest, AFailingLookupLeavesNoTransactionOpen)
{
    exec(QStringLiteral("DROP TABLE ~MARTFILBESTAND"));
    Query query(*db, QStringLiteral("qryInvErf"));
    CaptureOptions options{true, kBranch, false, false, kPeriodName};
    EXPECT_THROW(lookUpCaptureNumber(query, QStringLiteral("INV-100"), options), SilentAbort);
    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_FALSE(db->inTransaction());

    prompter.clear();
    BookingRow row = booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 2);
    row.branch = kBranch;
    ASSERT_EQ(saveCapturedBooking(query, row, true, false), CaptureSaveResult::Saved);
    EXPECT_FALSE(db->inTransaction());
    auto other = otherStation();
    Query seen(*other, QStringLiteral("q"));
    OpenSql(seen, {QStringLiteral("select count(*) from ~INVENTUR where INVENTARNR='INV-100' and BUCHART=1")});
    EXPECT_EQ(seen.field(0).asInteger(), 1);
    // Without the broken read the look-up finds the piece and the booking.
    const CaptureLookup found = lookUpCaptureNumber(query, QStringLiteral("INV-100"), CaptureOptions{});
    EXPECT_TRUE(found.pieceFound);
    ASSERT_TRUE(found.previousTotal.has_value());
    EXPECT_DOUBLE_EQ(*found.previousTotal, 2);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(RecountTest, BookingInAnotherBranchLeavesABranchMarkOpen)
{
    RecountStore store(*db);
    store.request(kPeriodName, kBranch, {QStringLiteral("M-100")}, QStringLiteral("CHEF"), requestMoment());
    Query query(*db, QStringLiteral("qryInvErf"));
    BookingRow row = booking(QStringLiteral("INV-100"), QStringLiteral("M-100"), 1, 2);
    row.branch = kOtherBranch;
    ASSERT_EQ(saveCapturedBooking(query, row, true, false), CaptureSaveResult::Saved);
    EXPECT_TRUE(store.isRequested(kPeriodName, kBranch, QStringLiteral("M-100")));
    row.branch = kBranch;
    ASSERT_EQ(saveCapturedBooking(query, row, true, false), CaptureSaveResult::Saved);
    EXPECT_FALSE(store.isRequested(kPeriodName, kBranch, QStringLiteral("M-100")));
}

// The articles above the threshold are those the difference list shows
// with a greater value (difference x average purchase price) or quantity.
TEST_P(RecountTest, ThresholdPicksTheArticlesOfTheDifferenceList)
{
    exec(QStringLiteral("update ~MART set DEKPREIS=0, INVENTURKENNZEICHEN=0"));
    exec(QStringLiteral("update ~MART set DEKPREIS=500 where ARTNR='E-200'"));
    exec(QStringLiteral("update ~MART set DEKPREIS=10 where ARTNR='N-500'"));
    exec(QStringLiteral("update ~MART set DEKPREIS=1 where ARTNR='V-300'"));
    // Both pieces of E-200 are expected stock.
    exec(QStringLiteral("update ~MARTEINZ set STATUSNR=0"));
    // Nothing counted: M-100 differs by 8 (worth 0), E-200 by its two pieces
    // (1000), N-500 by 9 (90), V-300 by 40 (40).
    ListContext list;
    list.listFolder = tempDir.path();
    list.period.from = QDate::currentDate().addDays(-10);
    list.period.to = QDate::currentDate().addDays(10);
    list.period.name = kPeriodName;
    DifferenceListOptions options;
    options.range = 2;
    const QList<ArticleDifference> differences = DifferenceListArticles(*db, prompter, list, options);
    QStringList shown;
    for (const ArticleDifference &d : differences)
        shown << d.articleNumber + QLatin1Char('=') + QString::number(d.quantity()) + QLatin1Char('/')
                     + QString::number(d.value());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"E-200=2/1000", "M-100=8/0", "N-500=9/90", "V-300=40/40"}));

    struct Case
    {
        double threshold;
        bool byValue;
        QStringList expected;
    };
    const Case cases[] = {
        {50, true, {"E-200", "N-500"}},
        {90, true, {"E-200"}}, // above, not equal
        {5, false, {"M-100", "N-500", "V-300"}},
        {40, false, {}},
    };
    for (const Case &c : cases) {
        QStringList picked = articlesAboveThreshold(differences, c.threshold, c.byValue);
        picked.sort();
        EXPECT_EQ(picked, c.expected) << c.threshold << (c.byValue ? " value" : " quantity");
    }
    RecountStore store(*db);
    EXPECT_EQ(store.request(kPeriodName, QString(), articlesAboveThreshold(differences, 50, true), QStringLiteral("CHEF"),
                            requestMoment()),
              2);
    EXPECT_EQ(store.openArticles(kPeriodName), (QStringList{"E-200", "N-500"}));
}

TEST_P(RecountTest, BlindCountingOfTheInstallationAndItsLevelOverride)
{
    Query query(*db, QStringLiteral("qryParam"));
    EXPECT_FALSE(blindCountingFor(query, 5)); // no row: off
    setBlindCounting(query, true);
    setBlindCounting(query, false, 8);
    EXPECT_TRUE(blindCountingFor(query, 5));
    EXPECT_FALSE(blindCountingFor(query, 8));
    // The host may write the row in other case and with "J".
    exec(QStringLiteral("delete from ~TAVPARAM where PARAMVARIANTE='BLINDZAEHLUNG'"));
    exec(QStringLiteral("insert into ~TAVPARAM (PARAMNAME, PARAMVARIANTE, PARAMTEXT1) values ('Inventur', 'BlindZaehlung', 'J')"));
    EXPECT_TRUE(blindCountingFor(query, 4));
    EXPECT_FALSE(blindCountingFor(query, 8));
}

TEST_P(RecountTest, BlindLookupProposesOnePieceAndNoQuantity)
{
    addBooking(1, QStringLiteral("INV-100"), 3, 0, QString(), QString(), QStringLiteral("M-100"), 1);
    Query query(*db, QStringLiteral("qryInvErf"));
    CaptureOptions options;
    options.blindCount = true;
    // A quantity article: nothing proposed, but the earlier count is still shown.
    CaptureLookup lookup = lookUpCaptureNumber(query, QStringLiteral("INV-100"), options);
    EXPECT_TRUE(lookup.quantitiesToType);
    EXPECT_EQ(lookup.quantities, CaptureQuantities{});
    ASSERT_TRUE(lookup.previousTotal);
    EXPECT_EQ(*lookup.previousTotal, 3);
    lookup = lookUpCaptureNumber(query, QStringLiteral("N-500"), options);
    EXPECT_TRUE(lookup.quantitiesToType);
    EXPECT_EQ(lookup.quantities, CaptureQuantities{});
    // A piece shown with its quantities (customer variant) is one piece.
    options.customerVariant = true;
    lookup = lookUpCaptureNumber(query, QStringLiteral("INV-202"), options);
    EXPECT_FALSE(lookup.quantitiesToType);
    EXPECT_EQ(lookup.quantities, (CaptureQuantities{1, 0, 0, 0, 1}));
    // Not blind: the book stock, as before.
    options.blindCount = false;
    lookup = lookUpCaptureNumber(query, QStringLiteral("INV-202"), options);
    EXPECT_EQ(lookup.quantities.total, 3);
    lookup = lookUpCaptureNumber(query, QStringLiteral("N-500"), options);
    EXPECT_FALSE(lookup.quantitiesToType);
    EXPECT_EQ(lookup.quantities.total, 9);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecountTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
