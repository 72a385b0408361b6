#include "progressfixture.h"

#include "common/silentabort.h"
#include "inventory/core/recountstore.h"
#include "lists/core/barcode.h"
#include "progress/core/countprogress.h"
#include "progress/core/progresslists.h"
#include "progress/core/progresstracker.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class CountProgressTest : public ProgressFixture
{
protected:
    // Every read goes both ways: the single read of the lists, and the
    // tracker the page keeps, which after its first read asks only what
    // changed. Both must show the same.
    CountProgress read(const ProgressContext &ctx)
    {
        const CountProgress single = ReadCountProgress(*db, ctx);
        expectSame(tracker.refresh(*db, ctx), single);
        return single;
    }

    static void expectSame(const CountProgress &tracked, const CountProgress &single)
    {
        EXPECT_EQ(tracked.places.size(), single.places.size());
        for (auto it = single.places.begin(); it != single.places.end(); ++it) {
            SCOPED_TRACE((it.key().branch + QLatin1Char('/') + it.key().location + QLatin1Char('/') + it.key().mainGroup)
                             .toStdString());
            ASSERT_TRUE(tracked.places.contains(it.key()));
            const ProgressFigures &t = tracked.places[it.key()];
            EXPECT_EQ(t.toCount, it->toCount);
            EXPECT_EQ(t.counted, it->counted);
            EXPECT_NEAR(t.differenceValue, it->differenceValue, 1e-6);
            EXPECT_EQ(t.openRecounts, it->openRecounts);
        }
        EXPECT_EQ(tracked.recountsKnown, single.recountsKnown);
        ASSERT_EQ(tracked.counters.size(), single.counters.size());
        for (qsizetype i = 0; i < single.counters.size(); ++i) {
            EXPECT_EQ(tracked.counters[i].user, single.counters[i].user);
            EXPECT_EQ(tracked.counters[i].today, single.counters[i].today);
            EXPECT_EQ(tracked.counters[i].lastHour, single.counters[i].lastHour);
            EXPECT_EQ(tracked.counters[i].lastBooking, single.counters[i].lastBooking);
        }
    }

    ProgressTracker tracker;
    ProgressFigures place(const CountProgress &progress, const QString &branch, const QString &location,
                          const QString &group)
    {
        return progress.places.value(ProgressKey{branch, location, group});
    }

    QStringList openNumbers(const ProgressContext &ctx, const OpenPositionsFilter &filter)
    {
        QStringList numbers;
        for (const OpenPosition &p : ReadOpenPositions(*db, ctx, filter))
            numbers << p.artnr + QLatin1Char('/') + p.inventarnr;
        return numbers;
    }
};

} // namespace

// Per location and main group: what belongs there, what a current or
// taken-over booking counted (a cancelled one does not, nor one before the
// period), and the value of the quantity difference.
TEST_P(CountProgressTest, FiguresPerLocationAndGroup)
{
    const CountProgress progress = read(context());
    struct Expected
    {
        const char *location, *group;
        qint64 toCount, counted;
        double value;
    };
    const Expected table[] = {
        {"HALLE", "MASCH", 2, 1, 0},  // B1 current, B2 cancelled, B4 sold
        {"HOF", "MASCH", 1, 1, 0},    // B3 taken over
        {"HALLE", "KLEIN", 1, 1, -5}, // 90 of 100 at 0,50; the cancelled 50 left out
        {"HOF", "KLEIN", 1, 0, 0},    // stock article, booked before the period
    };
    EXPECT_EQ(progress.places.size(), std::size(table));
    for (const Expected &e : table) {
        const ProgressFigures f = place(progress, QString(), QString::fromLatin1(e.location), QString::fromLatin1(e.group));
        SCOPED_TRACE(std::string(e.location) + "/" + e.group);
        EXPECT_EQ(f.toCount, e.toCount);
        EXPECT_EQ(f.counted, e.counted);
        EXPECT_EQ(f.open(), e.toCount - e.counted);
        EXPECT_DOUBLE_EQ(f.differenceValue, e.value);
    }
    EXPECT_FALSE(progress.recountsKnown);

    const QList<ProgressNode> tree = progress.tree(false);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].figures.toCount, 5);
    EXPECT_EQ(tree[0].figures.counted, 3);
    ASSERT_EQ(tree[0].children.size(), 2);
    EXPECT_EQ(tree[0].children[0].label, QStringLiteral("HALLE"));
    EXPECT_EQ(tree[0].children[0].figures.toCount, 3);
    EXPECT_DOUBLE_EQ(tree[0].children[0].figures.shareDone(), 2.0 / 3.0);
}

// With several stores the pieces belong to their branch; a branch filter
// keeps only its own.
TEST_P(CountProgressTest, BranchesWithSeveralStores)
{
    const CountProgress all = read(context(QString(), true));
    EXPECT_EQ(place(all, QStringLiteral("F1"), QStringLiteral("HALLE"), QStringLiteral("MASCH")).toCount, 2);
    EXPECT_EQ(place(all, QStringLiteral("F2"), QStringLiteral("HOF"), QStringLiteral("MASCH")).counted, 1);
    const CountProgress f1 = read(context(QStringLiteral("F1"), true));
    EXPECT_EQ(f1.total().toCount, 2);
    EXPECT_EQ(f1.total().counted, 1);
    ASSERT_EQ(f1.counters.size(), 2);
    // The taken-over B3 was booked for F2.
    EXPECT_EQ(f1.counters[0].user, QStringLiteral("ANNA"));
    EXPECT_EQ(f1.counters[0].today, 1);
}

// With several stores a quantity article belongs to each branch that keeps
// a stock row of it, and is counted by the bookings of that branch.
TEST_P(CountProgressTest, QuantityArticlesPerBranch)
{
    exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK)"
                        " values ('SCHRAUBE', 'F1', 0, 0, 80)"));
    exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK)"
                        " values ('SCHRAUBE', 'F2', 0, 0, 10)"));
    exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK)"
                        " values ('LEER', 'F2', 0, 0, 0)"));
    const CountProgress progress = read(context(QString(), true));
    const ProgressFigures f1 = place(progress, QStringLiteral("F1"), QStringLiteral("HALLE"), QStringLiteral("KLEIN"));
    EXPECT_EQ(f1.toCount, 1);
    EXPECT_EQ(f1.counted, 1);
    EXPECT_DOUBLE_EQ(f1.differenceValue, 5); // 90 counted of 80 at 0,50
    const ProgressFigures f2 = place(progress, QStringLiteral("F2"), QStringLiteral("HALLE"), QStringLiteral("KLEIN"));
    EXPECT_EQ(f2.toCount, 1); // LEER has no stock there
    EXPECT_EQ(f2.counted, 0);
    OpenPositionsFilter filter;
    filter.branch = QStringLiteral("F2");
    filter.location = QStringLiteral("HALLE");
    EXPECT_EQ(openNumbers(context(QString(), true), filter), QStringList{QStringLiteral("SCHRAUBE/")});
    filter.branch = QStringLiteral("F1");
    EXPECT_EQ(openNumbers(context(QString(), true), filter), QStringList{QStringLiteral("BOHR/B2")});
}

// Counters of the period: bookings today, in the hour before now, and the
// latest; cancelled bookings and those before the period do not count.
TEST_P(CountProgressTest, CountersOfThePeriod)
{
    const CountProgress progress = read(context());
    ASSERT_EQ(progress.counters.size(), 2);
    const CounterActivity &anna = progress.counters[0];
    EXPECT_EQ(anna.user, QStringLiteral("ANNA"));
    EXPECT_EQ(anna.today, 1);
    EXPECT_EQ(anna.lastHour, 1);
    EXPECT_EQ(anna.lastBooking, QDateTime(kNow.date(), QTime(10, 0)));
    const CounterActivity &bert = progress.counters[1];
    EXPECT_EQ(bert.user, QStringLiteral("BERT"));
    EXPECT_EQ(bert.today, 1);
    EXPECT_EQ(bert.lastHour, 0);
    EXPECT_EQ(bert.lastBooking, QDateTime(kNow.date(), QTime(8, 0)));
}

// Recounts asked for from the difference list show at the article's place
// until a new count clears them; without any, the column stays unknown.
TEST_P(CountProgressTest, OpenRecountsAtTheirPlace)
{
    EXPECT_FALSE(read(context()).recountsKnown);
    RecountStore store(*db);
    store.ensureTable();
    ASSERT_EQ(store.request(period().name, QString(), {QStringLiteral("SCHRAUBE"), QStringLiteral("BOHR")},
                            QStringLiteral("CHEF"), kNow),
              2);
    const CountProgress progress = read(context());
    EXPECT_TRUE(progress.recountsKnown);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("KLEIN")).openRecounts, 1);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).openRecounts, 1);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HOF"), QStringLiteral("MASCH")).openRecounts, 0);
    EXPECT_EQ(progress.total().openRecounts, 2);

    // With several stores a mark made for all branches counts in the branch shown.
    const CountProgress f1 = read(context(QStringLiteral("F1"), true));
    EXPECT_EQ(place(f1, QStringLiteral("F1"), QStringLiteral("HALLE"), QStringLiteral("KLEIN")).openRecounts, 1);
}

// "The last hour" never reaches past now, also when it starts yesterday.
TEST_P(CountProgressTest, LastHourEndsNow)
{
    struct Case
    {
        QDateTime now;
        int annaLastHour; // ANNA booked at 10:00 on the fixture's day
    };
    const Case cases[] = {
        {QDateTime(kNow.date(), QTime(9, 30)), 0},
        {QDateTime(kNow.date(), QTime(10, 59)), 1},
        {QDateTime(kNow.date(), QTime(11, 1)), 0},
        {QDateTime(kNow.date(), QTime(0, 20)), 0}, // the hour begins yesterday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        ProgressContext ctx = context();
        ctx.now = c.now;
        const CountProgress progress = read(ctx);
        ASSERT_FALSE(progress.counters.isEmpty());
        EXPECT_EQ(progress.counters[0].user, QStringLiteral("ANNA"));
        EXPECT_EQ(progress.counters[0].lastHour, c.annaLastHour);
    }
}

// The open positions of a place shrink as it is counted.
TEST_P(CountProgressTest, OpenPositionsShrinkAfterABooking)
{
    OpenPositionsFilter halle;
    halle.location = QStringLiteral("HALLE");
    EXPECT_EQ(openNumbers(context(), halle), QStringList{QStringLiteral("BOHR/B2")});
    OpenPositionsFilter hof;
    hof.location = QStringLiteral("HOF");
    EXPECT_EQ(openNumbers(context(), hof), QStringList{QStringLiteral("KABEL/")});
    OpenPositionsFilter group;
    group.mainGroup = QStringLiteral("KLEIN");
    EXPECT_EQ(openNumbers(context(), group), QStringList{QStringLiteral("KABEL/")});

    addBooking(1, QStringLiteral("BOHR"), QStringLiteral("B2"), 0, kNow.date(), QStringLiteral("10:20"), QStringLiteral("BERT"));
    EXPECT_TRUE(openNumbers(context(), halle).isEmpty());
    const CountProgress progress = read(context());
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).counted, 2);
    // A second booking of the same piece counts it once.
    addBooking(2, QStringLiteral("BOHR"), QStringLiteral("B2"), 0, kNow.date(), QStringLiteral("10:25"), QStringLiteral("BERT"));
    EXPECT_EQ(place(read(context()), QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).counted, 2);
}

// With barcodes the open positions carry the number a counter scans: the
// piece's inventory number, the article number of a quantity article.
TEST_P(CountProgressTest, OpenPositionsWithBarcodes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ListContext list;
    list.listFolder = folder.path();
    list.period = period();
    list.now = kNow;
    OpenPositionsFilter filter;
    const auto document = [&] {
        QFile file(WriteOpenPositionsList(*db, prompter, list, filter));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_FALSE(document().contains(QStringLiteral("<img")));
    filter.barcodes = true;
    const QString withBarcodes = document();
    EXPECT_EQ(withBarcodes.count(QStringLiteral("<img")), 2);
    EXPECT_TRUE(withBarcodes.contains(barcodeImageHtml(QStringLiteral("B2"))));
    EXPECT_TRUE(withBarcodes.contains(barcodeImageHtml(QStringLiteral("KABEL"))));
    EXPECT_FALSE(withBarcodes.contains(barcodeImageHtml(QStringLiteral("BOHR"))));
}

// A piece without number is not counted by a booking made without one
// (the counted quantity article above has such a booking).
TEST_P(CountProgressTest, PieceWithoutNumberIsNotCountedByBookingsWithout)
{
    exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, KENNZMIETEVERKAUF, STATUSNR, INVENTARNR, LAGERORT, FILIALE)"
                        " values ('BOHR', 5, 2, 0, '', 'HOF', 'F2')"));
    const ProgressFigures hof = place(read(context()), QString(), QStringLiteral("HOF"), QStringLiteral("MASCH"));
    EXPECT_EQ(hof.toCount, 2);
    EXPECT_EQ(hof.counted, 1);
    OpenPositionsFilter filter;
    filter.location = QStringLiteral("HOF");
    filter.mainGroup = QStringLiteral("MASCH");
    EXPECT_EQ(openNumbers(context(), filter), QStringList{QStringLiteral("BOHR/")});
}

// The filter of a tree node: a branch node leaves location and group open.
TEST_P(CountProgressTest, FilterOfATreeNode)
{
    const QList<ProgressNode> tree = read(context(QString(), true)).tree(true);
    ASSERT_EQ(tree.size(), 2);
    const OpenPositionsFilter f2 = OpenPositionsFilter::forNode(tree[1]);
    EXPECT_EQ(f2.branch, QStringLiteral("F2"));
    EXPECT_FALSE(f2.location.has_value());
    EXPECT_EQ(openNumbers(context(QString(), true), f2), QStringList{});
    const OpenPositionsFilter f1 = OpenPositionsFilter::forNode(tree[0].children[0].children[0]);
    EXPECT_EQ(f1.location, QStringLiteral("HALLE"));
    EXPECT_EQ(f1.mainGroup, QStringLiteral("MASCH"));
    EXPECT_EQ(openNumbers(context(QString(), true), f1), QStringList{QStringLiteral("BOHR/B2")});
}

// The tracker reads again only what changed: bookings added, a booking
// cancelled or replaced, one committed late under a lower key. A take-over
// writes book stocks, which only a full read brings.
TEST_P(CountProgressTest, TrackerReadsOnlyWhatChanged)
{
    using Read = ProgressTracker::Read;
    const ProgressContext ctx = context();
    read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Full);

    read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Changes);
    EXPECT_EQ(tracker.lastChangedBlocks(), 0);

    // A new count of B2 and a second of the quantity article.
    addBooking(1, QStringLiteral("BOHR"), QStringLiteral("B2"), 0, kNow.date(), QStringLiteral("10:20"), QStringLiteral("BERT"));
    addBooking(1, QStringLiteral("SCHRAUBE"), QString(), 20, kNow.date(), QStringLiteral("10:21"), QStringLiteral("BERT"));
    CountProgress progress = read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Changes);
    EXPECT_EQ(tracker.lastChangedBlocks(), 0);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).counted, 2);
    EXPECT_DOUBLE_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("KLEIN")).differenceValue, 5);

    // The earlier count of B1 cancelled: B1 is open again.
    exec(QStringLiteral("update ~INVENTUR set BUCHART=4 where INVENTARNR='B1'"));
    progress = read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Changes);
    EXPECT_EQ(tracker.lastChangedBlocks(), 1);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).counted, 1);

    // A booking that another workstation commits after a later one: its key
    // lies below the highest the tracker has seen.
    exec(QStringLiteral("insert into ~INVENTUR (PROTNR, INVENTURNAME, BUCHART, MENGE_MIETE, BUCHDATUM, BUCHZEIT, BUCHUSER,"
                        " ARTNR, INVENTARNR) values (5000, %1, 1, 1, %2, '10:22', 'CARL', 'BOHR', 'B4')")
             .arg(db->format().QuoteSqlString(period().name), db->format().SqlDate(kNow.date())));
    read(ctx);
    exec(QStringLiteral("insert into ~INVENTUR (PROTNR, INVENTURNAME, BUCHART, MENGE_MIETE, BUCHDATUM, BUCHZEIT, BUCHUSER,"
                        " ARTNR, INVENTARNR) values (4000, %1, 1, 1, %2, '10:23', 'CARL', 'BOHR', 'B1')")
             .arg(db->format().QuoteSqlString(period().name), db->format().SqlDate(kNow.date())));
    progress = read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Changes);
    EXPECT_EQ(tracker.lastChangedBlocks(), 1);
    EXPECT_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("MASCH")).counted, 2);

    // The take-over marks the bookings taken over and writes the book stock.
    exec(QStringLiteral("update ~MART set BESTANDAKTVERK=110 where ARTNR='SCHRAUBE'"));
    exec(QStringLiteral("update ~INVENTUR set BUCHART=2 where BUCHART=1"));
    progress = read(ctx);
    EXPECT_EQ(tracker.lastRead(), Read::Full);
    EXPECT_DOUBLE_EQ(place(progress, QString(), QStringLiteral("HALLE"), QStringLiteral("KLEIN")).differenceValue, 0);

    // Another branch, asked for, or a clock past the interval read all.
    read(context(QStringLiteral("F1"), true));
    EXPECT_EQ(tracker.lastRead(), Read::Full);
    tracker.refresh(*db, ctx, Read::Full);
    EXPECT_EQ(tracker.lastRead(), Read::Full);
    ProgressContext later = ctx;
    later.now = kNow.addSecs(ProgressTracker::kFullReadSeconds);
    tracker.refresh(*db, later);
    EXPECT_EQ(tracker.lastRead(), Read::Full);
}

INSTANTIATE_TEST_SUITE_P(Engines, CountProgressTest, ::testing::ValuesIn(testEngines()), engineName);
