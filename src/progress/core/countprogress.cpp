/*
 * Reads how far the counting of an inventory period has got, from the database. Pieces (single
 * articles with inventory numbers) and quantity articles are aggregated per branch, storage
 * location and main group into CountProgress::places. Open recount marks are added under the same
 * keys, and booking activity per user is read separately. ReadCountProgress runs these readers in
 * that order. tree() then nests places into branch, location and main-group nodes, each node's
 * figures being the sum of its children. The shared SQL fragments keep one set of conditions
 * across all the queries.
 */
#include "countprogress.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqlformat.h"
#include "inventory/core/recountstore.h"

#include <QMap>

namespace vk {

// Combines all three key parts, so that QHash can hold ProgressKey.
size_t qHash(const ProgressKey &key, size_t seed)
{
    return qHashMulti(seed, key.branch, key.location, key.mainGroup);
}

// Adds field by field; the readers use it to merge rows that fall on the same key.
void ProgressFigures::add(const ProgressFigures &other)
{
    toCount += other.toCount;
    counted += other.counted;
    differenceValue += other.differenceValue;
    openRecounts += other.openRecounts;
}

QString countedBookingsCondition(const SqlFormat &f, const ProgressContext &ctx, const QString &alias)
{
    // A period without start takes every booking up to its end. The booking
    // type selects nearly every row: "+0" keeps it off its index, which
    // Firebird would otherwise combine with the article's or number's index
    // for every row looked up (seconds instead of a tenth at 5,000 articles).
    QString where = alias + QStringLiteral(".BUCHART+0 in (1,2)");
    // A missing bound drops its condition; with neither bound, every booking of type 1 or 2
    // counts.
    if (ctx.period.from.isValid())
        where += QStringLiteral(" and ") + alias + QStringLiteral(".BUCHDATUM >= ") + f.SqlDate(ctx.period.from);
    if (ctx.period.to.isValid())
        where += QStringLiteral(" and ") + alias + QStringLiteral(".BUCHDATUM <= ") + f.SqlDate(ctx.period.to);
    return where;
}

// A derived table aliased GEZ, holding the distinct inventory numbers booked in the period, with
// empty numbers left out.
QString countedNumbersTable(const SqlFormat &f, const ProgressContext &ctx)
{
    return QStringLiteral("(select distinct INVENTUR.INVENTARNR from ~INVENTUR INVENTUR where ")
           + countedBookingsCondition(f, ctx, QStringLiteral("INVENTUR")) + QStringLiteral(" and INVENTUR.INVENTARNR <> ")
           + f.QuoteSqlString(QString()) + QStringLiteral(") GEZ");
}

QString inventoryArticlesCondition()
{
    return QStringLiteral("MART.ARTIKELART in (1,2) and MART.INVENTURKENNZEICHEN <> 3");
}

QString expectedPiecesCondition()
{
    return QStringLiteral(
        "(MARTEINZ.KENNZMIETEVERKAUF=2 or (MARTEINZ.KENNZMIETEVERKAUF=1 and MARTEINZ.STATUSNR <> 1))");
}

// The book stock is the sum of three stock columns, with NULL taken as 0; stockAlias is MART or
// FILB.
QString quantityBookStock(const QString &stockAlias)
{
    return QStringLiteral("(coalesce(%1.BESTANDSOLL,0)+coalesce(%1.BESTANDNICHTDISP,0)+coalesce(%1.BESTANDAKTVERK,0))")
        .arg(stockAlias);
}

namespace {

void readPieces(Database &db, const ProgressContext &ctx, CountProgress &progress)
{
    const SqlFormat &f = db.format();
    // With several stores the branch is column 0, which shifts the other columns by one.
    const QString branchColumn = ctx.multiStore ? QStringLiteral("MARTEINZ.FILIALE, ") : QString();
    // A piece is counted when a booking carries its number; the numbers are
    // made distinct first so that two bookings do not count a piece twice.
    QStringList lines{
        QStringLiteral("select ") + branchColumn
            + QStringLiteral("MARTEINZ.LAGERORT, MART.OBERGRUPPE, count(*) AS VK_SOLL, count(GEZ.INVENTARNR) AS VK_GEZAEHLT"),
        QStringLiteral("from ~MARTEINZ MARTEINZ"),
        QStringLiteral("join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"),
        QStringLiteral("left outer join ") + countedNumbersTable(f, ctx),
        QStringLiteral("  on GEZ.INVENTARNR=MARTEINZ.INVENTARNR"),
        QStringLiteral("where MART.EINZELARTIKEL=1 and ") + inventoryArticlesCondition(),
        QStringLiteral("and ") + expectedPiecesCondition()};
    if (!ctx.branch.isEmpty())
        lines << QStringLiteral("and MARTEINZ.FILIALE=") + f.QuoteSqlString(ctx.branch);
    lines << QStringLiteral("group by ") + branchColumn + QStringLiteral("MARTEINZ.LAGERORT, MART.OBERGRUPPE");
    Query q(db, QStringLiteral("qryFortschrittStuecke"));
    OpenSql(q, lines);
    const int first = ctx.multiStore ? 1 : 0;
    for (; !q.eof(); q.next()) {
        // Without several stores the key's branch is empty, so every branch falls on one key.
        ProgressKey key{ctx.multiStore ? q.field(0).asString() : QString(), q.field(first).asString(),
                        q.field(first + 1).asString()};
        ProgressFigures figures;
        figures.toCount = q.value(first + 2).toLongLong();
        figures.counted = q.value(first + 3).toLongLong();
        // operator[] creates an empty entry on first use; add lets the quantity reader add to the
        // same key.
        progress.places[key].add(figures);
    }
}

// Quantity articles: those with a book stock or the stock-article flag.
// Their bookings are summed per article (per branch with several stores),
// and the difference to the book stock is valued at the average price.
// The sum is asked per article through the index on INVENTUR.ARTNR: the
// quantity articles are fewer than the bookings of the period.
void readQuantityArticles(Database &db, const ProgressContext &ctx, CountProgress &progress)
{
    const SqlFormat &f = db.format();
    // With several stores, stock comes per branch from MARTFILBESTAND, so each article yields one
    // row per branch.
    const QString stock = ctx.multiStore ? QStringLiteral("FILB") : QStringLiteral("MART");
    const QString book = quantityBookStock(stock);
    const QString branch = ctx.multiStore ? QStringLiteral("VK_FILIALE, ") : QString();
    QStringList lines{
        QStringLiteral("select ") + branch
            + QStringLiteral("VK_LAGERORT, VK_OBERGRUPPE, count(*) AS VK_SOLL, count(VK_MENGE) AS VK_GEZAEHLT,"),
        QStringLiteral("sum(case when VK_MENGE is null then 0 else (VK_MENGE - VK_BESTAND) * VK_DEK end) AS VK_DIFFWERT"),
        QStringLiteral("from (select ") + (ctx.multiStore ? QStringLiteral("FILB.FILIALE AS VK_FILIALE, ") : QString())
            + QStringLiteral("MART.LAGERORT AS VK_LAGERORT, MART.OBERGRUPPE AS VK_OBERGRUPPE, ") + book
            + QStringLiteral(" AS VK_BESTAND, coalesce(MART.DEKPREIS,0) AS VK_DEK,"),
        QStringLiteral("  (select sum(coalesce(INVENTUR.MENGE_MIETE,0)+coalesce(INVENTUR.MENGE_VERKAUF,0))"
                       " from ~INVENTUR INVENTUR where INVENTUR.ARTNR=MART.ARTNR and ")
            + countedBookingsCondition(f, ctx, QStringLiteral("INVENTUR"))
            + (ctx.multiStore ? QStringLiteral(" and INVENTUR.FILIALE=FILB.FILIALE") : QString())
            + QStringLiteral(") AS VK_MENGE"),
        QStringLiteral("  from ~MART MART")};
    if (ctx.multiStore)
        lines << QStringLiteral("  join ~MARTFILBESTAND FILB on FILB.ARTNR=MART.ARTNR");
    lines << QStringLiteral("  where (MART.EINZELARTIKEL <> 1 or MART.EINZELARTIKEL is null) and ") + inventoryArticlesCondition()
          << QStringLiteral("  and (MART.LAGERARTIKEL=1 or ") + book + QStringLiteral(" <> 0)");
    if (ctx.multiStore && !ctx.branch.isEmpty())
        lines << QStringLiteral("  and FILB.FILIALE=") + f.QuoteSqlString(ctx.branch);
    lines << QStringLiteral(") MENGEN") << QStringLiteral("group by ") + branch + QStringLiteral("VK_LAGERORT, VK_OBERGRUPPE");
    Query q(db, QStringLiteral("qryFortschrittMengen"));
    OpenSql(q, lines);
    const int first = ctx.multiStore ? 1 : 0;
    for (; !q.eof(); q.next()) {
        ProgressKey key{ctx.multiStore ? q.field(0).asString() : QString(), q.field(first).asString(),
                        q.field(first + 1).asString()};
        ProgressFigures figures;
        figures.toCount = q.value(first + 2).toLongLong();
        figures.counted = q.value(first + 3).toLongLong();
        // Only quantity articles set a difference value; pieces leave it at 0.
        figures.differenceValue = q.field(first + 4).asFloat();
        progress.places[key].add(figures);
    }
}

// The counters of the period: per user and day the bookings and the latest
// time, and those of the last hour. BUCHZEIT is "HH:MM", so texts compare
// as times.
void readCounters(Database &db, const ProgressContext &ctx, CountProgress &progress)
{
    const SqlFormat &f = db.format();
    const QDateTime now = ctx.moment();
    const QDateTime hourAgo = now.addSecs(-3600);
    const QString since = hourAgo.time().toString(QStringLiteral("HH:mm"));
    // Example: at 14:30 on day D the condition is (D, time >= '13:30' and <= '14:30'). At 00:20 it
    // becomes (D-1, time >= '23:20') or (D, time <= '00:20').
    QString lastHour = QStringLiteral("(INVENTUR.BUCHDATUM=") + f.SqlDate(hourAgo.date())
                       + QStringLiteral(" and INVENTUR.BUCHZEIT >= ") + f.QuoteSqlString(since);
    // Across midnight the hour is the end of yesterday and the start of today;
    // either way nothing after now counts.
    if (hourAgo.date() != now.date())
        lastHour += QStringLiteral(") or (INVENTUR.BUCHDATUM=") + f.SqlDate(now.date());
    lastHour += QStringLiteral(" and INVENTUR.BUCHZEIT <= ") + f.QuoteSqlString(now.time().toString(QStringLiteral("HH:mm")));
    lastHour += QLatin1Char(')');
    const QStringList lines{
        QStringLiteral("select INVENTUR.BUCHUSER, INVENTUR.BUCHDATUM, count(*) AS VK_ANZAHL, max(INVENTUR.BUCHZEIT) AS VK_ZEIT,"),
        QStringLiteral("sum(case when ") + lastHour + QStringLiteral(" then 1 else 0 end) AS VK_STUNDE"),
        QStringLiteral("from ~INVENTUR INVENTUR"),
        QStringLiteral("where ") + countedBookingsCondition(f, ctx, QStringLiteral("INVENTUR"))
            + (ctx.branch.isEmpty() ? QString() : QStringLiteral(" and INVENTUR.FILIALE=") + f.QuoteSqlString(ctx.branch)),
        QStringLiteral("group by INVENTUR.BUCHUSER, INVENTUR.BUCHDATUM")};
    Query q(db, QStringLiteral("qryFortschrittZaehler"));
    OpenSql(q, lines);
    // The map orders the counters by user name and merges one user's rows for several days.
    QMap<QString, CounterActivity> byUser;
    for (; !q.eof(); q.next()) {
        const QString user = q.field(0).asString();
        CounterActivity &counter = byUser[user];
        counter.user = user;
        const QDate day = q.field(1).asDate();
        const qint64 bookings = q.value(2).toLongLong();
        // Only the row for the current date counts toward today.
        if (day == now.date())
            counter.today += bookings;
        counter.lastHour += q.value(4).toLongLong();
        // The first five characters are parsed, so a time with seconds still reads; a time that
        // cannot be parsed is taken as midnight.
        const QTime time = QTime::fromString(q.field(3).asString().left(5), QStringLiteral("HH:mm"));
        const QDateTime moment(day, time.isValid() ? time : QTime(0, 0));
        // Keeps the latest booking moment across all days; rows without a valid date are ignored.
        if (day.isValid() && (!counter.lastBooking.isValid() || moment > counter.lastBooking))
            counter.lastBooking = moment;
    }
    progress.counters = byUser.values();
}

} // namespace

QString progressLabel(ProgressNode::Level level, const QString &text)
{
    // An empty text gets the placeholder of its level.
    if (!text.isEmpty())
        return text;
    switch (level) {
    case ProgressNode::Level::Branch:
        return QStringLiteral("(ohne Filiale)");
    case ProgressNode::Level::Location:
        return QStringLiteral("(ohne Lagerort)");
    case ProgressNode::Level::MainGroup:
        break;
    }
    return QStringLiteral("(ohne Obergruppe)");
}

// std::nullopt tells the caller that recounts are unknown, which differs from an empty result
// meaning no open marks.
std::optional<QHash<ProgressKey, qint64>> openRecounts(Database &db, const ProgressContext &ctx)
{
    RecountStore store(db);
    // No table yet: nobody has asked for a recount, and the column stays hidden.
    if (!store.tableExists())
        return std::nullopt;
    QHash<ProgressKey, qint64> counts;
    for (const RecountStore::OpenCount &open : store.openRecounts(ctx.period.name, ctx.branch)) {
        // A mark made for all branches belongs to the branch shown, if one is.
        QString branch;
        // Without several stores the branch stays empty, to match the keys of places.
        if (ctx.multiStore)
            branch = open.branch.isEmpty() ? ctx.branch : open.branch;
        // Several marks on one key are summed.
        counts[ProgressKey{branch, open.storageLocation, open.mainGroup}] += open.count;
    }
    return counts;
}

CountProgress ReadCountProgress(Database &db, const ProgressContext &ctx)
{
    CountProgress progress;
    readPieces(db, ctx, progress);
    readQuantityArticles(db, ctx, progress);
    if (const auto recounts = openRecounts(db, ctx)) {
        // Set only when the table exists.
        progress.recountsKnown = true;
        for (auto it = recounts->begin(); it != recounts->end(); ++it)
            progress.places[it.key()].openRecounts += it.value();
    }
    readCounters(db, ctx, progress);
    progress.readAt = ctx.moment();
    return progress;
}

ProgressFigures CountProgress::total() const
{
    ProgressFigures sum;
    for (const ProgressFigures &figures : places)
        sum.add(figures);
    return sum;
}

QList<ProgressNode> CountProgress::tree(bool multiStore) const
{
    // Ordered maps give each level in the order of its texts.
    QMap<QString, QMap<QString, QMap<QString, ProgressFigures>>> nested;
    // Without several stores, all branches merge under one empty key.
    for (auto it = places.begin(); it != places.end(); ++it)
        nested[multiStore ? it.key().branch : QString()][it.key().location][it.key().mainGroup].add(it.value());
    QList<ProgressNode> branches;
    for (auto b = nested.begin(); b != nested.end(); ++b) {
        ProgressNode branch;
        branch.level = ProgressNode::Level::Branch;
        branch.key.branch = b.key();
        branch.label = multiStore ? progressLabel(branch.level, b.key()) : QStringLiteral("Alle Filialen");
        for (auto l = b->begin(); l != b->end(); ++l) {
            ProgressNode location;
            location.level = ProgressNode::Level::Location;
            location.key = {b.key(), l.key(), {}};
            location.label = progressLabel(location.level, l.key());
            for (auto g = l->begin(); g != l->end(); ++g) {
                ProgressNode group;
                group.level = ProgressNode::Level::MainGroup;
                group.key = {b.key(), l.key(), g.key()};
                group.label = progressLabel(group.level, g.key());
                group.figures = g.value();
                // A location's figures are the sum of its groups, and a branch's figures the sum
                // of its locations.
                location.figures.add(group.figures);
                location.children << group;
            }
            branch.figures.add(location.figures);
            branch.children << location;
        }
        branches << branch;
    }
    return branches;
}

} // namespace vk
