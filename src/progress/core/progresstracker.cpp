/*
 * Keeps the figures of a count in memory and, on most refreshes, updates them only from the
 * bookings that changed. refresh chooses between readAll, which loads the pieces, the quantity
 * articles and all counting bookings, and readChanges. readChanges compares per-block row counts
 * and key and kind sums with the database, then rereads the blocks that differ and the keys above
 * the last one known. Every text met becomes a small integer through textId, and the per-number
 * and per-article counters are vectors indexed by those ids. count applies or withdraws one
 * booking; figures and counters turn the kept state into a CountProgress.
 */
#include "progresstracker.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "db/sqlformat.h"

#include <QMap>

#include <algorithm>

namespace vk {

namespace {

// The columns of a kept booking, in this order.
const QString kBookingColumns = QStringLiteral(
    "select INVENTUR.PROTNR, INVENTUR.BUCHART, INVENTUR.INVENTARNR, INVENTUR.ARTNR, INVENTUR.FILIALE,"
    " coalesce(INVENTUR.MENGE_MIETE,0)+coalesce(INVENTUR.MENGE_VERKAUF,0) AS VK_MENGE,"
    " INVENTUR.BUCHUSER, INVENTUR.BUCHDATUM, INVENTUR.BUCHZEIT");

// Whether a booking falls into the hour before now, as the statement of a
// single read sees it: BUCHZEIT compared as text with "HH:MM".
bool inLastHour(const QDate &day, const QString &time, const QDateTime &now)
{
    // Example: with now at 00:20 the hour starts at 23:20 of the day before, so a booking of that
    // day at 23:45 falls in, and so does one of today at 00:10.
    const QDateTime hourAgo = now.addSecs(-3600);
    const QString since = hourAgo.time().toString(QStringLiteral("HH:mm"));
    const QString until = now.time().toString(QStringLiteral("HH:mm"));
    if (hourAgo.date() == now.date())
        return day == now.date() && time >= since && time <= until;
    return (day == hourAgo.date() && time >= since) || (day == now.date() && time <= until);
}

// The value worked out for the last text: consecutive rows often repeat it.
template <typename T>
class LastSeen
{
public:
    // make runs only on the first call or when the text differs from the previous one; otherwise
    // the stored value is returned.
    template <typename Make>
    T get(const QString &text, Make make)
    {
        if (!m_known || text != m_text) {
            m_value = make(text);
            m_text = text;
            m_known = true;
        }
        return m_value;
    }

private:
    QString m_text;
    T m_value{};
    bool m_known = false;
};

// Who booked when: a user's bookings summed per day and time.
struct BookingMoment
{
    // user and time are ids from textId; day is a Julian day, with 0 for no valid date.
    int user;
    qint64 day;
    int time;
    friend bool operator==(const BookingMoment &, const BookingMoment &) = default;
};

size_t qHash(const BookingMoment &m, size_t seed = 0)
{
    return qHashMulti(seed, m.user, m.day, m.time);
}

} // namespace

// Interns a text: on first sight it gets the next index into m_texts, and later calls return that
// same index. Piece numbers, article keys, users and times all share this one range of ids.
int ProgressTracker::textId(const QString &text)
{
    const auto found = m_textIds.constFind(text);
    if (found != m_textIds.constEnd())
        return found.value();
    const int id = int(m_texts.size());
    m_texts.append(text);
    m_textIds.insert(text, id);
    return id;
}

// Interns a place like textId. A new place also gets a zero in m_toCount and m_piecesCounted, so
// one place id indexes all three.
int ProgressTracker::placeId(const ProgressKey &key)
{
    const auto found = m_placeIds.constFind(key);
    if (found != m_placeIds.constEnd())
        return found.value();
    const int id = int(m_places.size());
    m_places.append(key);
    m_placeIds.insert(key, id);
    m_toCount.push_back(0);
    m_piecesCounted.push_back(0);
    return id;
}

// The moment now is left out, so a later clock alone keeps the kept state usable.
bool ProgressTracker::sameContext(const ProgressContext &ctx) const
{
    return m_ctx.period.name == ctx.period.name && m_ctx.period.from == ctx.period.from
           && m_ctx.period.to == ctx.period.to && m_ctx.branch == ctx.branch && m_ctx.multiStore == ctx.multiStore;
}

CountProgress ProgressTracker::refresh(Database &db, const ProgressContext &ctx, Read read)
{
    const QDateTime now = ctx.moment();
    // A full read is due when asked for, when nothing is loaded, or when the period, branch or
    // store kind changed. It is also due when the last full read is kFullReadSeconds or more old,
    // or when the clock went back behind it.
    bool full = read == Read::Full || !m_loaded || !sameContext(ctx) || !m_fullReadAt.isValid()
                || m_fullReadAt.secsTo(now) >= kFullReadSeconds || m_fullReadAt > now;
    m_lastChangedBlocks = 0;
    // A failed statement leaves the kept state half changed: read all next time.
    m_loaded = false;
    // Only now can differ here, since sameContext held; a false from readChanges turns this into a
    // full read.
    if (!full) {
        m_ctx.now = ctx.now;
        full = !readChanges(db);
    }
    if (full) {
        readAll(db, ctx);
        // Set after readAll, because readAll resets every member, this one included.
        m_fullReadAt = now;
    }
    // Reached only when no statement threw, so an abort leaves m_loaded false and the next refresh
    // reads everything.
    m_loaded = true;
    m_lastRead = full ? Read::Full : Read::Changes;
    return figures(db);
}

void ProgressTracker::readAll(Database &db, const ProgressContext &ctx)
{
    *this = ProgressTracker();
    m_ctx = ctx;
    // Pieces and quantity articles are read before the bookings, because count credits places
    // through m_piecesOfNumber, which must already be filled.
    readPieces(db);
    readQuantityArticles(db);
    m_bookings = readBookings(db, QString());
    for (const Booking &booking : m_bookings)
        count(booking, +1);
    // The bookings come ordered by PROTNR, so the last one holds the highest key; readChanges
    // treats keys above it as new.
    if (!m_bookings.empty())
        m_lastKey = m_bookings.back().protnr;
}

void ProgressTracker::readPieces(Database &db)
{
    const SqlFormat &f = db.format();
    const SqlDialect &dialect = db.dialect();
    QStringList lines{QStringLiteral("select MARTEINZ.FILIALE, MARTEINZ.LAGERORT, MART.OBERGRUPPE, MARTEINZ.INVENTARNR"),
                      QStringLiteral("from ~MARTEINZ MARTEINZ"),
                      QStringLiteral("join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"),
                      QStringLiteral("where MART.EINZELARTIKEL=1 and ") + inventoryArticlesCondition(),
                      QStringLiteral("and ") + expectedPiecesCondition()};
    // The run's branch filters even without stock per branch. The key's branch stays empty then,
    // so all places of a single store fall under one branch.
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral("and MARTEINZ.FILIALE=") + f.QuoteSqlString(m_ctx.branch);
    Query q(db, QStringLiteral("qryFortschrittStuecke"));
    q.setUnidirectional(true);
    OpenSql(q, lines);
    ProgressKey last;
    int place = -1;
    for (; !q.eof(); q.next()) {
        // Plain values: these columns hold no dates, and the rows are many;
        // the pieces of an article mostly share their place.
        ProgressKey key{m_ctx.multiStore ? q.value(0).toString() : QString(), q.value(1).toString(),
                        q.value(2).toString()};
        // Consecutive rows with the same key reuse the place id without a hash lookup.
        if (place < 0 || !(key == last)) {
            place = placeId(key);
            last = std::move(key);
        }
        ++m_toCount[size_t(place)];
        // A piece without number is never counted: bookings without one count none.
        if (q.isNull(3))
            continue;
        // Numbers pass through comparedText, as in readBookings, so a booking and a piece match
        // exactly when their texts compare equal under the dialect. Each piece adds its place to
        // its number's list, so two pieces with one number in one place add that place twice, and
        // a booking then counts both.
        const QString number = dialect.comparedText(q.value(3).toString());
        if (!number.isEmpty())
            slot(m_piecesOfNumber, textId(number)).append(place);
    }
}

void ProgressTracker::readQuantityArticles(Database &db)
{
    const SqlFormat &f = db.format();
    const SqlDialect &dialect = db.dialect();
    const bool multiStore = m_ctx.multiStore;
    const QString stock = multiStore ? QStringLiteral("FILB") : QStringLiteral("MART");
    const QString book = quantityBookStock(stock);
    // Columns 0 to 5 are branch (an empty literal without stock per branch), article number,
    // location, main group, book stock and DEKPREIS, with NULL read as 0.
    QStringList lines{QStringLiteral("select ") + (multiStore ? QStringLiteral("FILB.FILIALE") : QStringLiteral("''"))
                          + QStringLiteral(" AS VK_FILIALE, MART.ARTNR, MART.LAGERORT, MART.OBERGRUPPE, ") + book
                          + QStringLiteral(" AS VK_BESTAND, coalesce(MART.DEKPREIS,0) AS VK_DEK"),
                      QStringLiteral("from ~MART MART")};
    if (multiStore)
        lines << QStringLiteral("join ~MARTFILBESTAND FILB on FILB.ARTNR=MART.ARTNR");
    lines << QStringLiteral("where (MART.EINZELARTIKEL <> 1 or MART.EINZELARTIKEL is null) and ") + inventoryArticlesCondition()
          << QStringLiteral("and (MART.LAGERARTIKEL=1 or ") + book + QStringLiteral(" <> 0)");
    if (multiStore && !m_ctx.branch.isEmpty())
        lines << QStringLiteral("and FILB.FILIALE=") + f.QuoteSqlString(m_ctx.branch);
    Query q(db, QStringLiteral("qryFortschrittMengen"));
    q.setUnidirectional(true);
    OpenSql(q, lines);
    for (; !q.eof(); q.next()) {
        const QString branch = multiStore ? q.field(0).asString() : QString();
        const int place = placeId(ProgressKey{branch, q.field(2).asString(), q.field(3).asString()});
        ++m_toCount[size_t(place)];
        // A booking counts for the article of its branch when stock is kept per branch.
        QString article = dialect.comparedText(q.field(1).asString());
        // With stock per branch the key is the compared article number, QChar(0x1f) and the
        // compared branch, built as in readBookings, so one article in two branches gets two ids.
        if (multiStore)
            article += QChar(0x1f) + dialect.comparedText(branch);
        m_quantityArticles.insert(textId(article), QuantityArticle{place, q.field(4).asFloat(), q.field(5).asFloat()});
    }
}

// Reads the counting bookings in PROTNR order, with extraCondition appended to the where clause.
// count applies bookings outside the run's branch too; inBranch only limits the counter list.
std::vector<ProgressTracker::Booking> ProgressTracker::readBookings(Database &db, const QString &extraCondition)
{
    const SqlFormat &f = db.format();
    const SqlDialect &dialect = db.dialect();
    const QString branch = m_ctx.branch.isEmpty() ? QString() : dialect.comparedText(m_ctx.branch);
    Query q(db, QStringLiteral("qryFortschrittErfassungen"));
    q.setUnidirectional(true);
    OpenSql(q, {kBookingColumns, QStringLiteral("from ~INVENTUR INVENTUR"),
                QStringLiteral("where ") + countedBookingsCondition(f, m_ctx, QStringLiteral("INVENTUR")) + extraCondition,
                QStringLiteral("order by INVENTUR.PROTNR")});
    std::vector<Booking> bookings;
    // The rows are many and their texts repeat: each distinct text is
    // compared, and each distinct day read, once; consecutive rows mostly
    // share the counter, the day and the minute.
    QHash<QString, int> articles;
    LastSeen<int> lastUser;
    LastSeen<int> lastTime;
    LastSeen<qint64> lastDay;
    for (; !q.eof(); q.next()) {
        Booking b;
        b.protnr = q.value(0).toLongLong();
        b.kind = qint8(q.value(1).toInt());
        // A NULL or empty number leaves b.number unset, so count credits no piece for it.
        if (!q.isNull(2)) {
            const QString number = dialect.comparedText(q.value(2).toString());
            if (!number.isEmpty())
                b.number = textId(number);
        }
        // A local cache keyed by the raw article text, with the raw branch when stock is per
        // branch, runs comparedText once per distinct text. The id stored is that of the compared
        // key, matching readQuantityArticles.
        const QString bookingBranch = q.value(4).toString();
        const QString articleText = m_ctx.multiStore ? q.value(3).toString() + QChar(0x1f) + bookingBranch
                                                     : q.value(3).toString();
        auto article = articles.constFind(articleText);
        if (article == articles.constEnd()) {
            QString compared = dialect.comparedText(q.value(3).toString());
            if (m_ctx.multiStore)
                compared += QChar(0x1f) + dialect.comparedText(bookingBranch);
            article = articles.insert(articleText, textId(compared));
        }
        b.article = *article;
        b.quantity = q.value(5).toDouble();
        // Spellings that compare the same share one user id, and m_userNames keeps the first
        // spelling met for display.
        b.user = lastUser.get(q.value(6).toString(), [&](const QString &user) {
            const auto known = m_rawUserIds.constFind(user);
            if (known != m_rawUserIds.constEnd())
                return *known;
            const int id = textId(dialect.comparedText(user));
            m_rawUserIds.insert(user, id);
            if (!m_userNames.contains(id))
                m_userNames.insert(id, user);
            return id;
        });
        const auto julian = [&q](const QString &) {
            const QDate date = q.field(7).asDate();
            return date.isValid() ? date.toJulianDay() : qint64(0);
        };
        // When the driver returns the date as text, lastDay converts each distinct text once.
        // julian ignores its argument and reads the current row.
        const QVariant day = q.value(7);
        // Dates kept as text (SQLite) are read once per text.
        b.day = day.typeId() == QMetaType::QString ? lastDay.get(day.toString(), julian) : julian(QString());
        // The time's id is that of its raw text, which counters parses back from m_texts.
        if (!q.isNull(8))
            b.time = lastTime.get(q.value(8).toString(), [this](const QString &time) { return textId(time); });
        b.inBranch = branch.isEmpty() || dialect.comparedText(bookingBranch) == branch;
        bookings.push_back(b);
    }
    return bookings;
}

// Applies a booking with sign +1, or withdraws it with -1. A number's places change only when its
// booking count crosses zero. Example: with two bookings on one number, the first credits each
// place, the second changes nothing, and withdrawing one leaves the pieces counted.
void ProgressTracker::count(const Booking &booking, int sign)
{
    if (booking.number >= 0) {
        int &bookings = slot(m_bookingsOfNumber, booking.number);
        const bool wasCounted = bookings > 0;
        bookings += sign;
        if (wasCounted != (bookings > 0)) {
            for (int place : slot(m_piecesOfNumber, booking.number))
                m_piecesCounted[size_t(place)] += sign;
        }
    }
    // Every booking also adds to the sum of its article id, pieces included; figures reads only
    // the ids of quantity articles.
    QuantitySum &sum = slot(m_quantities, booking.article);
    sum.bookings += sign;
    // Without bookings the sum starts again from nothing, not from what
    // adding and taking away left of rounding.
    sum.quantity = sum.bookings > 0 ? sum.quantity + sign * booking.quantity : 0;
}

// Fingerprints the kept key range in the database: for each block of kBlockSize keys up to
// m_lastKey it reads the row count, the sum of keys and the sum of kinds. A new or removed booking
// changes its block's sums, and so does a changed kind or one that stops counting. An edit that
// keeps all three sums shows only at the next full read.
QHash<qint64, ProgressTracker::BlockSum> ProgressTracker::blockSumsInDatabase(Database &db)
{
    const SqlFormat &f = db.format();
    const QString block = db.dialect().integerQuotient(QStringLiteral("INVENTUR.PROTNR"), int(kBlockSize));
    Query q(db, QStringLiteral("qryFortschrittBloecke"));
    q.setUnidirectional(true);
    OpenSql(q, {QStringLiteral("select ") + block
                    + QStringLiteral(" AS VK_BLOCK, count(*) AS VK_ANZAHL, sum(INVENTUR.PROTNR) AS VK_SCHLUESSEL,"
                                     " sum(INVENTUR.BUCHART) AS VK_ARTEN"),
                QStringLiteral("from ~INVENTUR INVENTUR"),
                QStringLiteral("where ") + countedBookingsCondition(f, m_ctx, QStringLiteral("INVENTUR"))
                    + QStringLiteral(" and INVENTUR.PROTNR <= ") + QString::number(m_lastKey),
                QStringLiteral("group by ") + block});
    QHash<qint64, BlockSum> sums;
    for (; !q.eof(); q.next())
        sums.insert(q.value(0).toLongLong(),
                    BlockSum{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()});
    return sums;
}

// Computes the same three sums from the kept bookings, using C++ integer division for the block
// number.
QHash<qint64, ProgressTracker::BlockSum> ProgressTracker::blockSumsKept() const
{
    QHash<qint64, BlockSum> sums;
    for (const Booking &b : m_bookings) {
        BlockSum &sum = sums[b.protnr / kBlockSize];
        ++sum.rows;
        sum.keys += b.protnr;
        sum.kinds += b.kind;
    }
    return sums;
}

bool ProgressTracker::readChanges(Database &db)
{
    const QHash<qint64, BlockSum> inDatabase = blockSumsInDatabase(db);
    const QHash<qint64, BlockSum> kept = blockSumsKept();
    QList<qint64> changed;
    // A block is reread when it is new or its sums differ, or, in the second loop, when it is kept
    // but its rows are all gone from the database.
    for (auto it = inDatabase.begin(); it != inDatabase.end(); ++it) {
        if (kept.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!inDatabase.contains(it.key()))
            changed << it.key();
    }
    // A take-over or a new count changes most blocks: reading all is cheaper then.
    if (changed.size() > std::max<qsizetype>(8, kept.size() / 4))
        return false;
    // The limit is max(8, kept blocks / 4): with 100 kept blocks, more than 25 changed ones force
    // the full read; with 20 kept blocks, more than 8 do.
    std::sort(changed.begin(), changed.end());
    m_lastChangedBlocks = int(changed.size());
    for (qint64 block : changed) {
        const qint64 first = block * kBlockSize;
        // The block's range is cut at m_lastKey, because keys above it are read below as added
        // bookings.
        const qint64 last = std::min(first + kBlockSize - 1, m_lastKey);
        const std::vector<Booking> now =
            readBookings(db, QStringLiteral(" and INVENTUR.PROTNR between %1 and %2").arg(first).arg(last));
        const auto from = std::lower_bound(m_bookings.begin(), m_bookings.end(), first,
                                           [](const Booking &b, qint64 key) { return b.protnr < key; });
        const auto to = std::upper_bound(from, m_bookings.end(), last,
                                         [](qint64 key, const Booking &b) { return key < b.protnr; });
        QHash<qint64, qint8> kindBefore;
        for (auto it = from; it != to; ++it)
            kindBefore.insert(it->protnr, it->kind);
        // A booking that became "taken over" means the book stocks were
        // written: they must be read again.
        for (const Booking &b : now) {
            // A booking now taken over that was not before, or a new one in the block that is
            // taken over, means the book stocks were rewritten. Returning false here leaves the
            // state half changed, and refresh then replaces it through readAll.
            if (b.kind == 2 && kindBefore.value(b.protnr) != 2)
                return false;
        }
        // The block's old bookings are withdrawn before the new ones are applied, and then its
        // slice of m_bookings is replaced, which keeps the PROTNR order.
        for (auto it = from; it != to; ++it)
            count(*it, -1);
        for (const Booking &b : now)
            count(b, +1);
        const auto at = m_bookings.erase(from, to);
        m_bookings.insert(at, now.begin(), now.end());
    }
    const std::vector<Booking> added =
        readBookings(db, QStringLiteral(" and INVENTUR.PROTNR > ") + QString::number(m_lastKey));
    // A new taken-over booking also forces the full read; any other new booking is applied and
    // appended.
    for (const Booking &b : added) {
        if (b.kind == 2)
            return false;
        count(b, +1);
    }
    m_bookings.insert(m_bookings.end(), added.begin(), added.end());
    if (!added.empty())
        m_lastKey = added.back().protnr;
    return true;
}

QList<CounterActivity> ProgressTracker::counters() const
{
    // The bookings are first summed per user, day and time: those are few,
    // and times and days are worked out once for each.
    QHash<BookingMoment, qint64> bookings;
    for (const Booking &b : m_bookings) {
        if (b.inBranch)
            ++bookings[BookingMoment{b.user, b.day, b.time}];
    }
    const QDateTime now = m_ctx.moment();
    const qint64 today = now.date().toJulianDay();
    QMap<QString, CounterActivity> byUser;
    for (auto it = bookings.begin(); it != bookings.end(); ++it) {
        const BookingMoment &m = it.key();
        const QString name = m_userNames.value(m.user);
        // byUser is keyed by display name, so the list comes out ordered by it. A user whose
        // bookings all lack a date still appears, with zeros and no last booking.
        CounterActivity &counter = byUser[name];
        counter.user = name;
        if (m.day == 0)
            continue;
        const QDate day = QDate::fromJulianDay(m.day);
        const QString time = m.time >= 0 ? m_texts.at(m.time) : QString();
        if (m.day == today)
            counter.today += it.value();
        if (m.time >= 0 && inLastHour(day, time, now))
            counter.lastHour += it.value();
        // Only the first five characters of the time are used, so 14:07:33 gives 14:07; a missing
        // time, or one that does not parse, counts as midnight.
        const QTime at = QTime::fromString(time.left(5), QStringLiteral("HH:mm"));
        const QDateTime moment(day, at.isValid() ? at : QTime(0, 0));
        if (!counter.lastBooking.isValid() || moment > counter.lastBooking)
            counter.lastBooking = moment;
    }
    return byUser.values();
}

// Each place gets its pieces to count and its counted pieces. Each quantity article with at least
// one booking adds one counted and its difference value.
CountProgress ProgressTracker::figures(Database &db) const
{
    CountProgress progress;
    for (size_t place = 0; place < m_toCount.size(); ++place) {
        ProgressFigures &figures = progress.places[m_places.at(qsizetype(place))];
        figures.toCount = m_toCount[place];
        figures.counted = m_piecesCounted[place];
    }
    for (auto it = m_quantityArticles.begin(); it != m_quantityArticles.end(); ++it) {
        // An article id beyond the end of m_quantities has no sum, so it is skipped like one with
        // no bookings.
        if (size_t(it.key()) >= m_quantities.size())
            continue;
        const QuantitySum *sum = &m_quantities[size_t(it.key())];
        if (sum->bookings <= 0)
            continue;
        ProgressFigures &figures = progress.places[m_places.at(it->place)];
        ++figures.counted;
        // The difference is (counted quantity - book stock) x price: book 10, counted 7 and price
        // 2.50 give -7.50.
        figures.differenceValue += (sum->quantity - it->book) * it->price;
    }
    // Open recounts come from a separate statement on each call; a key not among the places gets
    // an entry holding only its recounts.
    if (const auto recounts = openRecounts(db, m_ctx)) {
        progress.recountsKnown = true;
        for (auto it = recounts->begin(); it != recounts->end(); ++it)
            progress.places[it.key()].openRecounts += it.value();
    }
    progress.counters = counters();
    progress.readAt = m_ctx.moment();
    return progress;
}

} // namespace vk
