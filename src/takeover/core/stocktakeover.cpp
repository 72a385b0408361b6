/*
 * Takes the current stock-taking bookings over into article, branch and batch stock, and stamps
 * the counted pieces. run reads all current bookings first. It then either takes them over one by
 * one with immediate writes, or hands them to takeOverByArticles in chunks. Each chunk is written
 * gathered when mayGather allows it, and statement by statement otherwise. Booking kinds track
 * progress: bookings are claimed from current to being taken over, end as booked, and those that
 * booked nothing go back to current. The read query m_read is shared by every lookup and reset
 * after each; the row counts that setKind sums come from m_exec.
 */
#include "stocktakeover.h"

#include "articletransactions.h"
#include "comparablekey.h"
#include "gatheredwrites.h"
#include "immediatewrites.h"
#include "literalkeys.h"

#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/codes.h"
#include "inventory/core/singlepiece.h"

#include <QHash>
#include <QRandomGenerator>

namespace vk {

QStringList StockTakeOver::protnrTexts(std::span<const qint64> numbers) const
{
    // Example: 3200 numbers with 1500 per list give lists of 1500, 1500 and 200 numbers. No
    // numbers give no lists, so callers then run no statement at all.
    const qsizetype perList = m_db.dialect().indexedInListItems(); // Firebird takes at most 1500
    QStringList texts;
    for (qsizetype from = 0; from < qsizetype(numbers.size()); from += perList) {
        QStringList list;
        for (const qint64 protnr : numbers.subspan(from, qMin<qsizetype>(perList, numbers.size() - from)))
            list << m_f.SqlInt(protnr);
        texts << list.join(QLatin1Char(','));
    }
    return texts;
}

qsizetype StockTakeOver::setKind(std::span<const qint64> protnrs, int from, int to)
{
    // Only rows that still had kind from are counted. The sum tells the caller how many of the
    // bookings nobody changed in between.
    qsizetype matched = 0;
    for (const QString &numbers : protnrTexts(protnrs)) {
        exec({QStringLiteral("update ~INVENTUR set BUCHART=") + m_f.SqlInt(to) + QStringLiteral(" where BUCHART=")
              + m_f.SqlInt(from) + QStringLiteral(" and PROTNR in (") + numbers + QLatin1Char(')')});
        matched += m_exec.rowsAffected();
    }
    return matched;
}

QList<StockBooking> StockTakeOver::claimStillCurrent(std::span<const StockBooking> read)
{
    const QList<qint64> protnrs = protnrsOf(read);
    // Every booking was claimed, so the chunk stays as read.
    if (setKind(protnrs, BookingKind::Current, BookingKind::BeingTakenOver) == protnrs.size())
        return QList<StockBooking>(read.begin(), read.end()); // all of them, as nearly always
    // Otherwise only the bookings now found in the being-taken-over kind are kept, in the order
    // they were read.
    QSet<qint64> stillCurrent;
    for (const QString &numbers : protnrTexts(protnrs)) {
        OpenSql(m_read, {QStringLiteral("select PROTNR from ~INVENTUR where BUCHART=")
                         + m_f.SqlInt(BookingKind::BeingTakenOver) + QStringLiteral(" and PROTNR in (") + numbers
                         + QLatin1Char(')')});
        for (; !m_read.eof(); m_read.next())
            stillCurrent.insert(m_read.field(QStringLiteral("PROTNR")).value().toLongLong());
        ResetQuery(m_read);
    }
    QList<StockBooking> current;
    for (const StockBooking &b : read)
        if (stillCurrent.contains(b.protnr))
            current << b;
    return current;
}

QList<StockBooking> StockTakeOver::readBookings()
{
    // Statement by statement, only the bookings are read, and each article is read per booking
    // later. Otherwise each booking's article and out-on-rental quantity come in the same
    // statement.
    const bool withArticles = !m_run.statementByStatement;
    const bool groupChosen = !m_run.mainGroup.isEmpty() || !m_run.group.isEmpty();
    Query &q = m_read;
    ResetQuery(q);
    if (withArticles) {
        q.add(QStringLiteral("select INVENTUR.PROTNR, INVENTUR.ARTNR, INVENTUR.INVENTARNR, INVENTUR.LFDNR, INVENTUR.BUCHDATUM,"
                             " INVENTUR.BUCHUSER, INVENTUR.MENGE_MIETE, INVENTUR.MENGE_MIETE_BESTANDNICHTDISP,"
                             " INVENTUR.MENGE_VERKAUF, INVENTUR.INVENTURKENNZEICHEN, INVENTUR.CHARGENNR,"));
        q.add(QStringLiteral("MART.ARTIKELART, MART.EINZELARTIKEL, MART.CHARGENZWANG,"
                             " MART.BESTANDSOLL, MART.BESTANDNICHTDISP,"));
        // Only the stock of a rental article that is no individual
        // article takes the quantity out on rental (IsSinglePieceBooking
        // is true for every individual article).
        q.add(QStringLiteral("case when MART.ARTIKELART = 1 and coalesce(MART.EINZELARTIKEL, 0) <> 1 then"
                             " (select sum(AKTAUSGMENGE) - sum(BISHRUECKMENGE) from ~MAUFPO MAUFPO"
                             " where MAUFPO.ARTNR=INVENTUR.ARTNR and MAUFPO.STATUSNR = 1 and MAUFPO.KENNZMIETEVERKAUF = 1")
              + (branchChosen() ? QStringLiteral(" and MAUFPO.FILIALE = ") + branch() : QString())
              + QStringLiteral(") end as AUSGEGEBEN"));
        q.add(QStringLiteral("from ~INVENTUR INVENTUR"));
    } else {
        q.add(QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR INVENTUR"));
    }
    // The statement-by-statement way still joins MART when a main group or group filters on its
    // columns.
    if (withArticles || groupChosen)
        q.add(QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR"));
    q.add(QStringLiteral("where INVENTUR.BUCHART=1"));
    if (branchChosen())
        q.add(QStringLiteral(" and INVENTUR.FILIALE=") + branch());
    if (!m_run.mainGroup.isEmpty())
        q.add(QStringLiteral(" and MART.OBERGRUPPE=") + text(m_run.mainGroup));
    if (!m_run.group.isEmpty())
        q.add(QStringLiteral(" and MART.GRUPPE=") + text(m_run.group));
    // PROTNR last: of two bookings of one piece the later one wins.
    q.add(QStringLiteral(" ORDER BY INVENTUR.ARTNR,INVENTUR.LFDNR,INVENTUR.PROTNR"));
    // One forward pass is enough here. Before returning, the query is set back to its normal mode,
    // because m_read serves the other lookups afterwards.
    q.setUnidirectional(true);
    OpenQuery(q);

    // Columns by position, resolved once; the bookings come sorted by
    // article, so an article's key texts are made once, not per booking.
    const auto index = [&q](const char *name) { return q.fieldIndex(QString::fromLatin1(name)); };
    // Resolved by name once, then read by position in every row.
    const int protnr = index("PROTNR"), artnr = index("ARTNR"), date = index("BUCHDATUM"), user = index("BUCHUSER"),
              inventarnr = index("INVENTARNR"), lfdnr = index("LFDNR"), batch = index("CHARGENNR"), mark = index("INVENTURKENNZEICHEN"),
              rental = index("MENGE_MIETE"), rentalBlocked = index("MENGE_MIETE_BESTANDNICHTDISP"),
              sale = index("MENGE_VERKAUF");
    std::optional<ArticleColumns> articleColumns;
    if (withArticles)
        articleColumns = ArticleColumns{index("ARTIKELART"), index("CHARGENZWANG"), index("EINZELARTIKEL"),
                                        index("BESTANDSOLL"), index("BESTANDNICHTDISP"), index("AUSGEGEBEN")};
    QList<StockBooking> bookings;
    for (; !q.eof(); q.next()) {
        StockBooking b;
        b.protnr = q.value(protnr).toLongLong();
        b.artnr = q.value(artnr);
        b.date = q.value(date);
        b.user = q.value(user);
        // Texts and numbers as they come: nothing to format here.
        b.inventarnr = q.value(inventarnr).toString();
        b.lfdnr = q.value(lfdnr).toInt();
        b.batch = q.value(batch).toString();
        b.mark = q.value(mark).toInt();
        b.rental = q.value(rental).toDouble();
        b.rentalBlocked = q.value(rentalBlocked).toDouble();
        b.sale = q.value(sale).toDouble();
        // The article's columns are the same in each of its rows. An
        // empty number and a missing one compare equal as values but not
        // as keys.
        if (!bookings.isEmpty() && bookings.last().artnr == b.artnr
            && bookings.last().artnr.isNull() == b.artnr.isNull()) {
            const StockBooking &previous = bookings.last();
            b.literal = previous.literal;
            b.comparable = previous.comparable;
            b.joined = previous.joined;
            b.article = previous.article;
            b.outOnRental = previous.outOnRental;
        } else {
            // Example: an article number with a trailing blank changes in its literal, so joined
            // is false. Its joined row is then not used: takeOver reads the article, and
            // takeOverRental the rental quantity, by the literal the statements use.
            b.literal = m_f.QuoteSqlString(b.artnrText());
            b.comparable = comparableKey(b.artnrText());
            b.joined = withArticles && literalKeepsKey(b.artnrText(), b.artnr.isNull());
            if (b.joined)
                readJoinedArticle(q, *articleColumns, b);
        }
        bookings.append(std::move(b));
    }
    ResetQuery(q);
    q.setUnidirectional(false);
    return bookings;
}

BookedArticle StockTakeOver::readArticle(const StockBooking &b)
{
    // Reset first because m_read may still hold an earlier lookup's result.
    ResetQuery(m_read);
    m_read.add(QStringLiteral("select * FROM ~MART WHERE ARTNR=") + artnr(b));
    OpenQuery(m_read);
    BookedArticle article;
    article.kind = m_read.field(QStringLiteral("ARTIKELART")).asInteger();
    article.batchObligation = m_read.field(QStringLiteral("CHARGENZWANG")).asInteger();
    article.singlePiece = SinglePieceArticle::fromQuery(m_read);
    ResetQuery(m_read);
    return article;
}

double StockTakeOver::readOutOnRental(const StockBooking &b)
{
    // Sum of handed-out minus returned quantity over open rental positions of the article, limited
    // to the chosen branch.
    QStringList lines{QStringLiteral("SELECT sum( AKTAUSGMENGE) - sum( BISHRUECKMENGE ) as ANZAHL from ~MAUFPO WHERE ARTNR = ")
                      + artnr(b) + QStringLiteral("AND STATUSNR = 1 ") + QStringLiteral("AND KENNZMIETEVERKAUF = 1 ")};
    if (branchChosen())
        lines << QStringLiteral("AND FILIALE = ") + branch();
    OpenSql(m_read, lines);
    const double out = m_read.field(QStringLiteral("ANZAHL")).asFloat();
    ResetQuery(m_read);
    return out;
}

bool StockTakeOver::batchExists(const StockBooking &b)
{
    // "count(*)" without blanks: MariaDB takes "count (" for a function of its own.
    OpenSql(m_read, {QStringLiteral("select count(*) as ANZAHL from ~MARTCHARGEN"),
                     QStringLiteral(" where ARTNR=") + artnr(b), QStringLiteral(" and CHARGENNR=") + text(b.batch)});
    const bool exists = m_read.field(QStringLiteral("ANZAHL")).asInteger() > 0;
    ResetQuery(m_read);
    return exists;
}

bool StockTakeOver::mayGather(std::span<const StockBooking> chunk) const
{
    // The customer variant is never gathered.
    if (m_run.customerVariant)
        return false;
    QHash<QString, QString> keys;
    QHash<QString, QString> batches;
    const StockBooking *previous = nullptr;
    for (const StockBooking &b : chunk) {
        // A booking whose article was not joined needs per-booking reads, so the chunk is not
        // gathered.
        if (!b.joined)
            return false;
        // The bookings of one article follow each other: its key is checked once.
        if (!previous || previous->literal != b.literal) {
            const QString key = b.artnrText();
            if (!isAscii(key))
                return false;
            // Example: if the comparable form ignores case, "ab" and "AB" share one comparable key
            // but differ as text. The database may treat them as one article, so a gathered
            // statement could reach the same rows by two keys; the chunk is then taken over one by
            // one.
            const auto found = keys.constFind(b.comparable);
            if (found != keys.cend() && *found != key)
                return false;
            keys.insert(b.comparable, key);
        }
        previous = &b;
        // Batch numbers alike for the database are one batch for it;
        // a booking without batch number books no batch.
        if (b.batch.isEmpty())
            continue;
        const QString batch = text(b.batch);
        if (!isAscii(batch))
            return false;
        // The newline keeps article and batch apart, so article "A" with batch "BC" does not meet
        // article "AB" with batch "C".
        const QString comparableBatch = b.comparable + QLatin1Char('\n') + comparableKey(batch);
        const auto sameBatch = batches.constFind(comparableBatch);
        if (sameBatch != batches.cend() && *sameBatch != batch)
            return false;
        batches.insert(comparableBatch, batch);
    }
    return true;
}

bool StockTakeOver::takeOver(const StockBooking &b, Writes &writes)
{
    // Joined bookings carry their article. The others read it now by the literal.
    const BookedArticle article = b.joined ? b.article : readArticle(b);
    // Cleared for each booking, since its rental and its sale part can both reach stampPieceOnce.
    m_pieceStamped = false;
    if (b.mark > 0) {
        writes.setMark(b);
        articleChanged(b, article);
    }
    bool booked = false;
    // Example: kind 1 takes both the rental and the sale part, kind 2 and kind 0 only the sale
    // part. Kind 3 and above take nothing, return false and are kept current.
    if (article.kind == 1) {
        takeOverRental(b, article, writes);
        booked = true;
    }
    // Rental articles get the sale part too; a missing article (kind 0) only that.
    if (article.kind <= 2) {
        takeOverSale(b, article, writes);
        booked = true;
    }
    return booked;
}

void StockTakeOver::takeOverRental(const StockBooking &b, const BookedArticle &article, Writes &writes)
{
    if (IsSinglePieceBooking(m_db, m_run.customerVariant, b.artnrText(), article.singlePiece)) {
        // A single-piece booking only stamps its piece; no stock is set.
        stampPieceOnce(b, writes);
    } else {
        writes.setRentalStock(b, b.joined ? b.outOnRental : readOutOnRental(b));
        articleChanged(b, article);
        // With a branch, every piece of the article in that branch is stamped; without one, the
        // booked piece only.
        if (branchChosen())
            writes.stampBranchPieces(b);
        else
            stampPieceOnce(b, writes);
    }
    writes.markBooked(b);
}

void StockTakeOver::takeOverSale(const StockBooking &b, const BookedArticle &article, Writes &writes)
{
    if (article.singlePiece.singleArticle != 0) {
        // For an individual article only the piece is stamped; its sale stock is not written.
        stampPieceOnce(b, writes);
    } else {
        // The sale stock of a batch article is the sum of its batches, a
        // new batch included.
        if (isBatchBooking(b, article)) {
            writes.bookBatch(b);
            articleChanged(b, article);
        }
        // Example: with a branch, the branch row is written, and its sum over branches only
        // without batch obligation. With no branch, a batch article writes no sale stock here
        // because bookBatch sums its batches; a plain article writes its article row.
        if (branchChosen() || article.batchObligation == 0) {
            // With several stores the article's sale stock is the sum of
            // its branch rows, as its rental stock; a batch article's
            // is the sum of its batches.
            writes.setSaleStock(b, branchChosen(), branchChosen() && article.batchObligation == 0);
            articleChanged(b, article);
        }
    }
    writes.markBooked(b);
}

void StockTakeOver::insertBatch(const StockBooking &b)
{
    // The counted quantity becomes both the incoming and the current quantity of the new batch.
    const QString counted = m_f.SqlFloat(b.sale);
    exec({QStringLiteral("insert into ~MARTCHARGEN (ARTNR,CHARGENNR,ZUGANGSMENGE,AKTBESTAND,BEMERKUNG,ID_STRING,ERFDAT,ERFUSER) values ("),
          artnr(b) + QLatin1Char(','), text(b.batch) + QLatin1Char(','), counted + QLatin1Char(','),
          counted + QLatin1Char(','), batchRemark() + QLatin1Char(','),
          text(MakeUniqueIdString(m_run.userShortName, m_run.moment(), QRandomGenerator::global()->bounded(1000000000u)))
              + QLatin1Char(','),
          m_f.SqlDate(m_today) + QLatin1Char(','), text(m_run.userShortName) + QLatin1Char(')')});
}

int StockTakeOver::run()
{
    const QList<StockBooking> bookings = readBookings();
    ImmediateWrites immediately(*this);
    beginChunk();
    // One by one, all bookings form one chunk, committed once at the end.
    if (m_run.statementByStatement) {
        const int counted = takeOverOneByOne(m_run, std::span<const StockBooking>(bookings),
                                             [&](const StockBooking &b) { return takeOver(b, immediately); });
        commitChunk();
        return counted;
    }
    return takeOverByArticles(
        m_db, m_run, bookings, [](const StockBooking &b) { return b.comparable; },
        [&](std::span<const StockBooking> read, ChunkWay way) -> std::optional<int> {
            // Each attempt counts afresh: a rolled back one changed nothing.
            beginChunk();
            // When marking is checked, a chunk that may be gathered is written without claiming it
            // first. Afterwards takeOverGathered checks that every booking was still current, and
            // returns no count if one was not.
            if (way == ChunkWay::CheckWhenMarking && mayGather(read))
                return takeOverGathered(read, BookingKind::Current);
            // Otherwise the chunk is claimed first, and only the bookings still current are taken
            // over.
            const QList<StockBooking> claimed = claimStillCurrent(read);
            const std::span<const StockBooking> chunk(claimed);
            if (mayGather(chunk))
                return takeOverGathered(chunk, BookingKind::BeingTakenOver);
            QList<qint64> keptCurrent;
            const int counted = takeOverKeeping(chunk, immediately, keptCurrent);
            // Bookings that booked nothing return from being taken over to current.
            setKind(keptCurrent, BookingKind::BeingTakenOver, BookingKind::Current);
            return counted;
        },
        [this] { commitChunk(); });
}

int StockTakeOver::takeOverKeeping(std::span<const StockBooking> chunk, Writes &writes, QList<qint64> &keptCurrent)
{
    return takeOverOneByOne(m_run, chunk, [&](const StockBooking &b) {
        // A booking that took nothing over is remembered so its kind can be set back.
        if (takeOver(b, writes))
            return true;
        keptCurrent << b.protnr;
        return false;
    });
}

std::optional<int> StockTakeOver::takeOverGathered(std::span<const StockBooking> chunk, int heldAs)
{
    GatheredWrites gathered(*this);
    // Must run before any bookBatch, which relies on the existing batches found here.
    gathered.readBatches(chunk);
    QList<qint64> keptCurrent;
    const int counted = takeOverKeeping(chunk, gathered, keptCurrent);
    // Written only after every booking was seen, so each list holds the whole chunk.
    gathered.write();
    // Bookings not claimed before are checked here, by the same statements:
    // each must still be current, or another workstation replaced it and
    // nothing written for it may stay.
    const qsizetype stillHeld = setKind(gathered.booked(), heldAs, BookingKind::Booked)
                                + setKind(keptCurrent, heldAs, BookingKind::Current);
    // Only an unclaimed chunk is checked this way, because claiming already dropped the bookings
    // that were no longer current. Returning no count rejects the attempt.
    if (heldAs == BookingKind::Current && stillHeld != qsizetype(chunk.size()))
        return std::nullopt;
    return counted;
}

} // namespace vk
