/*
 * Supplies the lists with article, piece, stock and booking data through two ListData
 * implementations, chosen by makeListData. PerArticleListData answers each question with one or
 * more small statements on three reused queries. PrefetchedListData answers the same questions
 * from tables it loads once per kind over the whole article selection, plus a stream of piece
 * groups ordered like the article query. It falls back to PerArticleListData for articles or
 * numbers that keyKept or articleKept reject, and for articles counted by batch. RowReader maps
 * column names to indexes once per query and builds the rows. Each prefetched table is loaded on
 * its first use and dropped by articlesDone, and a later question loads it again.
 */
#include "listdata.h"

#include "db/database.h"
#include "db/queryops.h"
#include "db/sqlformat.h"
#include "inventory/core/capturebooking.h"
#include "piecegroups.h"

#include <QSet>
#include <algorithm>
#include <limits>


namespace vk {

namespace {

// The SQL form of the expected pieces: rental pieces (KENNZMIETEVERKAUF=2), and sale pieces (1)
// whose STATUSNR is not 1. serialCounts counts these two kinds separately as the expected rental
// and sale pieces.
const QString kExpectedCondition = QStringLiteral(" and (KENNZMIETEVERKAUF=2 or (KENNZMIETEVERKAUF=1 and STATUSNR <> 1) )");

// A null field gives no value instead of 0, so callers can tell "not set" apart from zero.
std::optional<int> optionalInt(const Field &field)
{
    return field.isNull() ? std::nullopt : std::optional<int>(field.asInteger());
}

void progress(const ListContext &ctx)
{
    if (ctx.progress)
        ctx.progress();
}

} // namespace

// --- rows

bool PieceRow::expected() const
{
    return rentalPiece() || salePieceInStock();
}

RowReader::RowReader(const Query &query)
    : m_query(query)
{
    // Names are stored in upper case, so column() only finds upper-case names. Every lookup in
    // these files passes upper-case literals.
    for (int i = 0; i < query.fieldCount(); ++i)
        m_columns.insert(query.fieldName(i).toUpper(), i);
}

int RowReader::column(const char *name) const
{
    // A name the query does not have gives -1.
    return m_columns.value(QString::fromLatin1(name), -1);
}

Field RowReader::field(int column) const
{
    // An index of -1 gives a null field. A row without some column reads that value as null
    // instead of failing.
    if (column < 0)
        return Field(QVariant(), m_query.database().regional());
    return m_query.field(column);
}

namespace {

// The columns of an ArticleRow, in the order of RowReader::ArticleColumns.
constexpr const char *kArticleColumns[] = {"ARTNR", "TYP", "BEZEICHNUNG", "HERSTELLER", "LAGERORT",
                                           "OBERGRUPPE", "GRUPPE", "BESTANDSOLL", "BESTANDNICHTDISP",
                                           "BESTANDAKT", "BESTANDAKTVERK", "LEKPREIS", "EINZELARTIKEL"};

} // namespace

// The article columns as a comma-separated list for a select, in the order that article() expects
// them.
QString articleRowColumns()
{
    QStringList names;
    for (const char *name : kArticleColumns)
        names << QString::fromLatin1(name);
    return names.join(QStringLiteral(", "));
}

ArticleRow RowReader::article() const
{
    // The indexes are looked up on the first call and kept for every later row of this reader's
    // query.
    if (!m_article) {
        const auto at = [this](int i) { return column(kArticleColumns[i]); };
        m_article = ArticleColumns{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11), at(12)};
    }
    const ArticleColumns &c = *m_article;
    ArticleRow a;
    const Field artnr = field(c.artnr);
    a.artnr = artnr.asString();
    a.artnrNull = artnr.isNull();
    a.typ = field(c.typ).asString();
    a.bezeichnung = field(c.bezeichnung).asString();
    a.hersteller = field(c.hersteller).asString();
    a.lagerort = field(c.lagerort).asString();
    a.obergruppe = field(c.obergruppe).asString();
    a.gruppe = field(c.gruppe).asString();
    a.stock.available = field(c.available).asFloat();
    a.stock.notAvailable = field(c.notAvailable).asFloat();
    a.stock.current = field(c.current).asFloat();
    a.stock.sale = field(c.sale).asFloat();
    a.lastPrice = field(c.lastPrice).asFloat();
    // Only an EINZELARTIKEL of exactly 1 makes an article serialised. Null and any other value
    // count as counted by quantity, the same as kNotSerialised.
    a.serialised = field(c.serialised).asInteger() == 1;
    return a;
}

PieceRow RowReader::piece() const
{
    if (!m_piece) {
        m_piece = PieceColumns{column("LFDNR"), column("INVENTARNR"), column("IDENTNR"), column("STATUS"),
                               column("STATUSNR"), column("KENNZMIETEVERKAUF"), column("LAGERORT"),
                               column("AKTSTANDORT"), column("FILIALE"), column("DATVON"), column("DATBIS")};
    }
    const PieceColumns &c = *m_piece;
    PieceRow p;
    const Field lfdnr = field(c.lfdnr);
    p.lfdnr = lfdnr.asString();
    // The running number's value is set only when the field is not null. firstPiece and
    // articleBooking depend on telling a missing number apart from 0.
    if (!lfdnr.isNull())
        p.lfdnrValue = lfdnr.asInteger();
    const Field inventarnr = field(c.inventarnr);
    p.inventarnr = inventarnr.asString();
    p.inventarnrNull = inventarnr.isNull();
    p.identnr = field(c.identnr).asString();
    p.status = field(c.status).asString();
    p.statusnr = optionalInt(field(c.statusnr));
    p.rentalOrSale = optionalInt(field(c.rentalOrSale));
    p.lagerort = field(c.lagerort).asString();
    p.aktstandort = field(c.aktstandort).asString();
    p.filiale = field(c.filiale).asString();
    p.datvon = field(c.datvon).asDateTime();
    p.datbis = field(c.datbis).asDateTime();
    return p;
}

// --- one article at a time

PerArticleListData::PerArticleListData(Database &db, const ListContext &ctx)
    : m_db(db)
    , m_format(db.format())
    , m_ctx(ctx)
    , m_pieces(db, QStringLiteral("qryMArtEinz"))
    , m_check(db, QStringLiteral("qryInventurCheck"))
    , m_count(db, QStringLiteral("qryAnzahl"))
{
}

// Because a null key becomes the empty text, lookups for a null article number or inventory number
// match the rows whose column holds the empty text, not the null rows.
QString PerArticleListData::literal(const QString &text, bool isNull) const
{
    // As a column value's literal: null gives the empty text.
    return isNull ? QStringLiteral("''") : m_format.QuoteSqlString(text);
}

QString PerArticleListData::articleLiteral(const ArticleRow &article) const
{
    return literal(article.artnr, article.artnrNull);
}

QString PerArticleListData::branchCondition() const
{
    // An empty branch adds no filter. The condition starts with " and", so callers can append it
    // to any where clause.
    return m_ctx.branch.isEmpty() ? QString() : QStringLiteral(" and FILIALE=") + literal(m_ctx.branch);
}

int PerArticleListData::count(const QString &sql)
{
    return count(QStringList{sql});
}

// Every count statement must name its result ANZAHL.
int PerArticleListData::count(const QStringList &lines)
{
    OpenSql(m_count, lines);
    return m_count.field(QStringLiteral("ANZAHL")).asInteger();
}

// Reads every row into the list and then closes the shared piece query, so the next statement can
// reuse it.
QList<PieceRow> PerArticleListData::readPieces(const QStringList &lines)
{
    OpenSql(m_pieces, lines);
    QList<PieceRow> pieces;
    const RowReader reader(m_pieces);
    for (; !m_pieces.eof(); m_pieces.next())
        pieces.append(reader.piece());
    m_pieces.close();
    return pieces;
}

QList<PieceRow> PerArticleListData::pieces(const ArticleRow &article)
{
    // Ordered by number and then running number, the same order as the prefetched piece groups.
    return readPieces({QStringLiteral("select * from ~MARTEINZ where ARTNR = ") + articleLiteral(article)
                           + branchCondition(),
                       QStringLiteral("order BY INVENTARNR, LFDNR")});
}

// The first branch stock row by ID counts. Without such a row, the stock stays
// default-constructed.
StockValues PerArticleListData::branchStock(const ArticleRow &article)
{
    OpenSql(m_check, {QStringLiteral("select * FROM ~MARTFILBESTAND"), QStringLiteral("WHERE ARTNR=") + articleLiteral(article),
                      QStringLiteral("AND FILIALE=") + literal(m_ctx.branch), QStringLiteral("ORDER BY ID")});
    StockValues stock;
    if (!m_check.isEmpty()) {
        stock.available = m_check.field(QStringLiteral("BESTANDSOLL")).asFloat();
        stock.notAvailable = m_check.field(QStringLiteral("BESTANDNICHTDISP")).asFloat();
        stock.current = m_check.field(QStringLiteral("BESTANDAKT")).asFloat();
        stock.sale = m_check.field(QStringLiteral("BESTANDAKTVERK")).asFloat();
    }
    m_check.close();
    return stock;
}

QList<PieceRow> PerArticleListData::expectedPieces(const ArticleRow &article)
{
    return readPieces({QStringLiteral("select * from ~MARTEINZ where ARTNR = ") + articleLiteral(article)
                           + branchCondition() + kExpectedCondition,
                       QStringLiteral("order BY INVENTARNR, LFDNR")});
}

// Six count statements give the numbers that evaluate compares. The booking counts cover kinds 1
// and 2 at any date. The expected counts follow kExpectedCondition, split into rental and sale.
SerialCounts PerArticleListData::serialCounts(const ArticleRow &article)
{
    const QString artnr = articleLiteral(article);
    const QString branch = branchCondition();
    SerialCounts c;
    c.bookings = count(QStringLiteral("select count(*) AS ANZAHL from ~INVENTUR where ARTNR = ") + artnr
                       + QStringLiteral(" and BUCHART in(1,2)") + branch);
    // kExpectedCondition starts with " and", so it can follow as the statement's next line.
    c.expected = count({QStringLiteral("select count(*) AS ANZAHL from ~MARTEINZ where ARTNR = ") + artnr + branch,
                        kExpectedCondition});
    c.rentalCounted = count(QStringLiteral("select count(*) AS ANZAHL from ~INVENTUR where ARTNR = ") + artnr
                            + QStringLiteral(" and BUCHART in (1,2) and MENGE_MIETE > 0") + branch);
    c.rentalExpected = count(QStringLiteral("select count(*) AS ANZAHL from ~MARTEINZ where ARTNR = ") + artnr
                             + QStringLiteral(" and KENNZMIETEVERKAUF=2") + branch);
    c.saleCounted = count(QStringLiteral("select count(*) AS ANZAHL from ~INVENTUR where ARTNR = ") + artnr
                          + QStringLiteral(" and BUCHART in(1,2) and MENGE_VERKAUF > 0") + branch);
    c.saleExpected = count(QStringLiteral("select count(*) AS ANZAHL from ~MARTEINZ where ARTNR = ") + artnr
                           + QStringLiteral(" and KENNZMIETEVERKAUF=1 and STATUSNR <> 1 ") + branch);
    // The count date of a serialised article: its latest counting booking
    // in the period.
    OpenSql(m_check, {QStringLiteral("select max(BUCHDATUM) AS BUCHDATUM from ~INVENTUR where ARTNR = ") + artnr
                          + QStringLiteral(" and BUCHART in (1,2) and BUCHDATUM >=")
                          + m_format.SqlDate(m_ctx.period.from) + QStringLiteral(" and BUCHDATUM <=")
                          + m_format.SqlDate(m_ctx.period.to) + branch});
    c.countDate = m_check.field(QStringLiteral("BUCHDATUM")).asDateTime();
    m_check.close();
    return c;
}

std::optional<PieceRow> PerArticleListData::firstPiece(const ArticleRow &article)
{
    // The first row by running number is the first piece. With a branch, only that branch's pieces
    // take part.
    QStringList lines{QStringLiteral("select * from ~MARTEINZ where ARTNR=") + articleLiteral(article)};
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral("and FILIALE=") + literal(m_ctx.branch);
    lines << QStringLiteral("ORDER BY LFDNR");
    OpenSql(m_pieces, lines);
    std::optional<PieceRow> first;
    if (!m_pieces.isEmpty())
        first = RowReader(m_pieces).piece();
    m_pieces.close();
    return first;
}

QString PerArticleListData::batchProbe(const ArticleRow &article)
{
    // The batch number of the earliest booking by protocol number among bookings of kinds 1 and 2
    // (or of no kind) that are dated in the period (or undated). Evaluate treats an empty result
    // as an article without batch.
    OpenSql(m_check, {QStringLiteral("select CHARGENNR from ~INVENTUR INVENTUR where ARTNR=") + articleLiteral(article),
                      QStringLiteral("AND (INVENTUR.BUCHART in (1,2) or INVENTUR.BUCHART is null)"),
                      QStringLiteral("AND (INVENTUR.BUCHDATUM >=") + m_format.SqlDate(m_ctx.period.from)
                          + QStringLiteral(" or INVENTUR.BUCHDATUM is null)"),
                      QStringLiteral("AND (INVENTUR.BUCHDATUM <=") + m_format.SqlDate(m_ctx.period.to)
                          + QStringLiteral(" or INVENTUR.BUCHDATUM is null)"),
                      QStringLiteral("ORDER BY INVENTUR.PROTNR")});
    const QString batch = m_check.field(QStringLiteral("CHARGENNR")).asString();
    m_check.close();
    return batch;
}

// Matches on the piece's inventory number alone, so a booking counts whatever article it was made
// under. The first booking by protocol number in the period and branch counts. With a batch, its
// batch number must match too.
std::optional<PeriodBooking> PerArticleListData::periodBooking(const ArticleRow &, const PieceRow &piece,
                                                               const QString &batch)
{
    const QString period = QStringLiteral(" AND BUCHDATUM >=") + m_format.SqlDate(m_ctx.period.from)
                           + QStringLiteral(" AND BUCHDATUM <=") + m_format.SqlDate(m_ctx.period.to)
                           + QStringLiteral(" and BUCHART in (1,2)") + branchCondition()
                           + QStringLiteral(" ORDER BY PROTNR");
    const QString number = literal(piece.inventarnr, piece.inventarnrNull);
    if (batch.isEmpty())
        OpenSql(m_check, {QStringLiteral("select * from ~INVENTUR INVENTUR where INVENTARNR=") + number + period});
    else
        OpenSql(m_check, {QStringLiteral("select * from ~INVENTUR where INVENTARNR=") + number
                          + QStringLiteral(" and CHARGENNR = ") + literal(batch) + period});
    std::optional<PeriodBooking> booking;
    if (!m_check.isEmpty()) {
        booking.emplace();
        booking->rental = m_check.field(QStringLiteral("MENGE_MIETE")).asFloat();
        booking->sale = m_check.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
        booking->date = m_check.field(QStringLiteral("BUCHDATUM")).asDateTime();
        const Field batchField = m_check.field(QStringLiteral("CHARGENNR"));
        booking->batch = batchField.asString();
        booking->batchNull = batchField.isNull();
    }
    m_check.close();
    return booking;
}

namespace {

// Bookings made without an inventory number.
QString withoutNumber(const SqlFormat &format, const QString &alias = QString())
{
    // With an alias, each column is prefixed with it, so "INVENTUR" gives
    // "(INVENTUR.INVENTARNR=... or INVENTUR.INVENTARNR is null)".
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%1INVENTARNR=%2 or %1INVENTARNR is null)").arg(a, format.QuoteSqlString(QString()));
}

PeriodBooking readPeriodBooking(const Query &q)
{
    PeriodBooking booking;
    booking.rental = q.field(QStringLiteral("MENGE_MIETE")).asFloat();
    booking.sale = q.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
    booking.date = q.field(QStringLiteral("BUCHDATUM")).asDateTime();
    const Field batchField = q.field(QStringLiteral("CHARGENNR"));
    booking.batch = batchField.asString();
    booking.batchNull = batchField.isNull();
    return booking;
}

bool blankText(const QString &text)
{
    // Only whitespace counts as blank here, so a number of spaces is treated as having no number.
    return text.trimmed().isEmpty();
}

} // namespace

// A booking's null running number counts as 0. That matches the 0 that evaluateQuantities passes
// for an article without pieces or a piece without a running number.
std::optional<PeriodBooking> PerArticleListData::articleBooking(const ArticleRow &article, qint64 runningNumber,
                                                                const QString &batch)
{
    QString sql = QStringLiteral("select * from ~INVENTUR where ") + withoutNumber(m_format)
                  + QStringLiteral(" and ARTNR=") + articleLiteral(article) + QStringLiteral(" and coalesce(LFDNR, 0)=")
                  + m_format.SqlInt(runningNumber);
    // With a batch, only bookings of that batch number count.
    if (!batch.isEmpty())
        sql += QStringLiteral(" and CHARGENNR = ") + literal(batch);
    sql += QStringLiteral(" AND BUCHDATUM >=") + m_format.SqlDate(m_ctx.period.from) + QStringLiteral(" AND BUCHDATUM <=")
           + m_format.SqlDate(m_ctx.period.to) + QStringLiteral(" and BUCHART in (1,2)") + branchCondition()
           + QStringLiteral(" ORDER BY PROTNR");
    OpenSql(m_check, {sql});
    std::optional<PeriodBooking> booking;
    if (!m_check.isEmpty())
        booking = readPeriodBooking(m_check);
    m_check.close();
    return booking;
}

bool PerArticleListData::articleExists(const QString &artnr, bool isNull)
{
    OpenSql(m_pieces, {QStringLiteral("select ARTNR from ~MART where ARTNR=") + literal(artnr, isNull)});
    const bool found = !m_pieces.isEmpty();
    m_pieces.close();
    return found;
}

// A batch stock already carried by the booking is used as it is. Otherwise the first batch row by
// ID for the booking's batch is read, using the empty text when there is no booking.
double PerArticleListData::batchStock(const ArticleRow &article, const std::optional<PeriodBooking> &booking)
{
    if (booking && booking->batchStock)
        return *booking->batchStock;
    OpenSql(m_check, {QStringLiteral("select AKTBESTAND from ~MARTCHARGEN"),
                      QStringLiteral(" where ARTNR=") + articleLiteral(article),
                      QStringLiteral(" and CHARGENNR=") + (booking ? literal(booking->batch, booking->batchNull)
                                                                   : QStringLiteral("''")),
                      QStringLiteral(" order by ID")});
    const double stock = m_check.field(QStringLiteral("AKTBESTAND")).asFloat();
    m_check.close();
    return stock;
}

// A counted flag already set on the piece, for example by the prefetched piece groups, saves the
// statement. Otherwise the piece counts as counted when a current booking (kind 1) in the branch
// has its number.
bool PerArticleListData::pieceCounted(const PieceRow &piece)
{
    if (piece.counted)
        return *piece.counted;
    return count(QStringLiteral("select count(*) AS ANZAHL from ~INVENTUR where INVENTARNR=")
                 + literal(piece.inventarnr, piece.inventarnrNull) + QStringLiteral(" and BUCHART=1")
                 + branchCondition())
           > 0;
}

// Any piece with the number counts, whatever its article. With a branch, it must be a piece of
// that branch.
bool PerArticleListData::pieceWithNumber(const QString &number, bool isNull)
{
    QStringList lines{QStringLiteral("select * from ~MARTEINZ where INVENTARNR=") + literal(number, isNull)};
    if (!m_ctx.branch.isEmpty())
        lines << branchCondition();
    OpenSql(m_pieces, lines);
    const bool found = !m_pieces.isEmpty();
    m_pieces.close();
    return found;
}

namespace {

// The columns of the current bookings that the section of bookings without
// article reads, looked up once per query.
struct CurrentBookingColumns
{
    // Indexes are looked up once per query and then reused for every booking row.
    explicit CurrentBookingColumns(const RowReader &r)
        : artnr(r.column("ARTNR"))
        , typ(r.column("TYP"))
        , bezeichnung(r.column("BEZEICHNUNG"))
        , hersteller(r.column("HERSTELLER"))
        , inventarnr(r.column("INVENTARNR"))
        , identnr(r.column("IDENTNR"))
        , rental(r.column("MENGE_MIETE"))
        , sale(r.column("MENGE_VERKAUF"))
    {
    }
    int artnr, typ, bezeichnung, hersteller, inventarnr, identnr, rental, sale;
};

CurrentBooking readCurrentBooking(const RowReader &r, const CurrentBookingColumns &c)
{
    CurrentBooking b;
    b.artnr = r.field(c.artnr).asString();
    b.typ = r.field(c.typ).asString();
    b.bezeichnung = r.field(c.bezeichnung).asString();
    b.hersteller = r.field(c.hersteller).asString();
    b.inventarnr = r.field(c.inventarnr).asString();
    b.identnr = r.field(c.identnr).asString();
    b.rental = r.field(c.rental).asFloat();
    b.sale = r.field(c.sale).asFloat();
    return b;
}

} // namespace

void PerArticleListData::forEachCurrentBooking(const std::function<void(const CurrentBooking &)> &visit)
{
    // A query of its own: the lookups in the loop run on m_pieces while these bookings are being
    // read.
    Query bookings(m_db, QStringLiteral("qryInventurCheck"));
    QStringList lines{QStringLiteral("select * from ~INVENTUR where BUCHART=1")};
    if (!m_ctx.branch.isEmpty())
        lines << branchCondition();
    lines << QStringLiteral("ORDER BY INVENTARNR, PROTNR");
    OpenSql(bookings, lines);
    const RowReader reader(bookings);
    const CurrentBookingColumns columns(reader);
    const int number = columns.inventarnr;
    const int artnr = columns.artnr;
    for (; !bookings.eof(); bookings.next()) {
        progress(m_ctx);
        CurrentBooking booking = readCurrentBooking(reader, columns);
        // Made without a number, a booking belongs to its article.
        booking.hasPiece = blankText(booking.inventarnr)
                               ? articleExists(booking.artnr, reader.field(artnr).isNull())
                               : pieceWithNumber(booking.inventarnr, reader.field(number).isNull());
        visit(booking);
    }
}

// --- all articles at once

namespace {

// Period bookings by a text key, the first one added under a key counting.
// A whole store's list keeps hundreds of thousands of them: the keys are
// pooled, the batch numbers kept once each, and a booking takes a few
// dozen bytes.
class BookingTable
{
public:
    // Lookups pass views. Stored keys are views into m_keys, so they stay valid for as long as the
    // table exists.
    bool contains(QStringView key) const { return m_entries.contains(key); }
    // False when the key has a booking already.
    bool add(QStringView key, const PeriodBooking &booking)
    {
        // The first booking added under a key stays. The loaders read in protocol number order, so
        // that is the earliest booking.
        if (m_entries.contains(key))
            return false;
        Entry entry;
        entry.rental = booking.rental;
        entry.sale = booking.sale;
        entry.date = booking.date;
        // Each distinct batch number is stored once, and a null batch is stored as -1.
        entry.batch = booking.batchNull ? -1 : batchIndex(booking.batch);
        m_entries.insert(m_keys.intern(key), entry);
        return true;
    }
    // The rebuilt booking carries no batch stock, so batchStock reads that from the database.
    std::optional<PeriodBooking> find(QStringView key) const
    {
        const auto found = m_entries.constFind(key);
        if (found == m_entries.constEnd())
            return std::nullopt;
        PeriodBooking booking;
        booking.rental = found->rental;
        booking.sale = found->sale;
        booking.date = found->date;
        booking.batchNull = found->batch < 0;
        if (!booking.batchNull)
            booking.batch = m_batches.at(found->batch);
        return booking;
    }

private:
    struct Entry
    {
        double rental = 0;
        double sale = 0;
        QDateTime date;
        qint32 batch = -1; // index into m_batches; -1 for null
    };

    // Example: adding "B1", "B2" and then "B1" again gives the indexes 0, 1 and 0.
    qint32 batchIndex(const QString &batch)
    {
        const auto found = m_batchIndex.constFind(batch);
        if (found != m_batchIndex.constEnd())
            return *found;
        const auto index = qint32(m_batches.size());
        m_batches << batch;
        m_batchIndex.insert(batch, index);
        return index;
    }

    TextPool m_keys;
    QHash<QStringView, Entry> m_entries;
    QStringList m_batches;
    QHash<QString, qint32> m_batchIndex;
};

} // namespace

// The two tables are loaded separately, each on the first question of its kind.
struct PrefetchedListData::Bookings
{
    // The first booking in the period by the number of the piece it matches.
    std::optional<BookingTable> byNumber;
    // The first booking in the period without number, by article and running number.
    std::optional<BookingTable> byArticle;
};

// The pieces of the articles as the list asks for them: read group by
// group, on a connection of its own where that pays off.
struct PrefetchedListData::PieceStream
{
    // Uses a feed on a second connection when the database allows one. Otherwise the groups are
    // read on the program's own connection.
    PieceStream(Database &db, PieceGroupQuery query)
        : pieces(std::move(query))
    {
        if (PieceGroupFeed::usableFor(db))
            feed = std::make_unique<PieceGroupFeed>(db, pieces);
        else
            readHere(db);
    }

    void readHere(Database &db)
    {
        reader = std::make_unique<PieceGroupReader>(db, pieces);
        reader->open();
    }

    // The next article's group; false at the end.
    bool readGroup(Database &db)
    {
        if (feed) {
            switch (feed->next(group)) {
            case PieceGroupFeed::Result::Group:
                return true;
            case PieceGroupFeed::Result::End:
                return false;
            case PieceGroupFeed::Result::NoConnection:
                // No second connection to be had: the program's own reads them.
                feed.reset();
                readHere(db);
                break;
            }
        }
        // This is reached only without a feed, or right after the reader has replaced one, so the
        // reader exists here.
        return reader->next(group);
    }

    PieceGroupQuery pieces;
    std::unique_ptr<PieceGroupFeed> feed;
    std::unique_ptr<PieceGroupReader> reader;
    // The group just read.
    PieceGroup group;
    // The pieces of the article asked last.
    QString currentArticle;
    // Tells the state before the first article apart from an asked article whose number is empty.
    bool hasCurrent = false;
    QList<PieceRow> currentPieces;
    // Groups read past while looking for another article.
    QHash<QString, QList<PieceRow>> readAhead;
};

PrefetchedListData::PrefetchedListData(Database &db, const ListContext &ctx, const QStringList &articleSelection,
                                       const QStringList &articleOrder, PieceReading reading)
    : m_db(db)
    , m_ctx(ctx)
    , m_selection(articleSelection)
    , m_perArticle(db, ctx)
    , m_reading(reading)
    , m_order(articleOrder)
    , m_query(db, QStringLiteral("qryListe"))
{
    // Every loader runs its statement on this one query and closes it before the next one, reading
    // each result forward only once.
    m_query.setUnidirectional(true);
}

PrefetchedListData::~PrefetchedListData() = default;

bool PrefetchedListData::keyKept(const QString &text, bool isNull) const
{
    // Only a key that reaches a statement unchanged may be matched by a join
    // instead of its literal.
    return keyKeptByJoin(text, isNull);
}

QStringList PrefetchedListData::joinSelection(const QString &column) const
{
    // Wraps the article selection as derived table ART, joined on the column given. Each loaded
    // table then covers only the selected articles, keyed by ART.ARTNR. Example column:
    // INVENTUR.ARTNR.
    QStringList lines{QStringLiteral("join (")};
    lines += m_selection;
    lines << QStringLiteral(") ART on ART.ARTNR = ") + column;
    return lines;
}

QString PrefetchedListData::branchLiteral() const
{
    return m_db.format().QuoteSqlString(m_ctx.branch);
}

QString PrefetchedListData::periodStart() const
{
    return m_db.format().SqlDate(m_ctx.period.from);
}

QString PrefetchedListData::periodEnd() const
{
    return m_db.format().SqlDate(m_ctx.period.to);
}

void PrefetchedListData::openPieces()
{
    PieceGroupQuery pieces;
    // Only the compared reading, the one the difference list uses, needs to know which pieces are
    // counted. Their numbers are collected once into a shared pool and handed on with the piece
    // query.
    pieces.testCounted = m_reading == PieceReading::Compared;
    if (pieces.testCounted) {
        // The numbers of pieces that a current booking has, matched by the
        // database as a lookup of the number would match them.
        QStringList counted{QStringLiteral("select MARTEINZ.INVENTARNR from ~MARTEINZ MARTEINZ"),
                            QStringLiteral("join ~INVENTUR GEZAEHLT on GEZAEHLT.INVENTARNR = MARTEINZ.INVENTARNR"),
                            QStringLiteral("where GEZAEHLT.BUCHART=1")};
        if (!m_ctx.branch.isEmpty())
            counted << QStringLiteral("and GEZAEHLT.FILIALE=") + branchLiteral();
        OpenSql(m_query, counted);
        auto numbers = std::make_shared<TextPool>();
        for (; !m_query.eof(); m_query.next())
            numbers->intern(m_query.field(0).asString());
        m_query.close();
        pieces.countedNumbers = std::move(numbers);
    }
    // Every article of the selection comes with a row, one without pieces
    // with a row without a piece. Only the columns the list uses: on a large
    // store each one read costs.
    QStringList lines{QStringLiteral("select ART.ARTNR AS VK_ARTNR, MARTEINZ.ARTNR AS VK_STUECK, MARTEINZ.LFDNR,"),
                      QStringLiteral(" MARTEINZ.INVENTARNR, MARTEINZ.IDENTNR, MARTEINZ.STATUS, MARTEINZ.LAGERORT,"),
                      QStringLiteral(" MARTEINZ.AKTSTANDORT, MARTEINZ.DATVON, MARTEINZ.DATBIS")};
    // Status number and the rental or sale flag are read only for PieceRow::expected in the
    // compared reading. The branch is read for that reading or for several stores.
    if (m_reading == PieceReading::Compared)
        lines << QStringLiteral(", MARTEINZ.STATUSNR, MARTEINZ.KENNZMIETEVERKAUF");
    if (m_reading == PieceReading::Compared || m_ctx.multiStore)
        lines << QStringLiteral(", MARTEINZ.FILIALE");
    // The branch as a column: a condition in the join would let some
    // engines look the pieces up by branch instead of by article.
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral(", case when MARTEINZ.FILIALE=") + branchLiteral()
                     + QStringLiteral(" then 1 else 0 end AS VK_FILIALE");
    // The rows are ordered by the article query's columns first. For example, sorting by LAGERORT
    // gives "order by ART.LAGERORT, ART.ARTNR, MARTEINZ.INVENTARNR, MARTEINZ.LFDNR".
    lines << QStringLiteral("from (");
    lines += m_selection;
    // The pieces as a derived table: the table marker needs a "from" before it.
    lines << QStringLiteral(") ART left outer join (")
          << QStringLiteral("select ARTNR, LFDNR, INVENTARNR, IDENTNR, STATUS, STATUSNR, KENNZMIETEVERKAUF, LAGERORT,")
          << QStringLiteral(" AKTSTANDORT, FILIALE, DATVON, DATBIS from ~MARTEINZ")
          << QStringLiteral(") MARTEINZ on MARTEINZ.ARTNR = ART.ARTNR");
    // In the order of the article query, so that the groups come as the
    // articles are asked; the article number keeps each group together.
    QStringList order;
    for (const QString &column : m_order)
        order << QStringLiteral("ART.") + column;
    if (!m_order.contains(QStringLiteral("ARTNR"), Qt::CaseInsensitive))
        order << QStringLiteral("ART.ARTNR");
    order << QStringLiteral("MARTEINZ.INVENTARNR") << QStringLiteral("MARTEINZ.LFDNR");
    lines << QStringLiteral("order by ") + order.join(QStringLiteral(", "));
    pieces.sql = lines;
    m_pieceStream = std::make_unique<PieceStream>(m_db, std::move(pieces));
}

// The returned reference stays valid only until the next call for another article, or until
// articlesDone. Callers must finish with the list before they ask for a different article.
const QList<PieceRow> &PrefetchedListData::cachedPieces(const ArticleRow &article)
{
    if (!m_pieceStream)
        openPieces();
    PieceStream &stream = *m_pieceStream;
    if (stream.hasCurrent && stream.currentArticle == article.artnr)
        return stream.currentPieces;
    stream.hasCurrent = true;
    stream.currentArticle = article.artnr;
    stream.currentPieces.clear();
    // An article that was read past earlier is taken from the read-ahead store, which hands over
    // and drops its pieces.
    const auto ahead = stream.readAhead.find(article.artnr);
    if (ahead != stream.readAhead.end()) {
        stream.currentPieces = std::move(*ahead);
        stream.readAhead.erase(ahead);
        return stream.currentPieces;
    }
    while (stream.readGroup(m_db)) {
        PieceGroup &group = stream.group;
        // A group with a null article number never matches an asked article.
        if (!group.artnrNull && group.artnr == article.artnr) {
            stream.currentPieces = std::move(group.pieces);
            return stream.currentPieces;
        }
        // Articles with odd keys are asked one at a time; the others come later.
        if (keyKept(group.artnr, group.artnrNull))
            stream.readAhead.insert(group.artnr, std::move(group.pieces));
    }
    // Not among the groups: an article asked again after others.
    stream.currentPieces = m_perArticle.pieces(article);
    return stream.currentPieces;
}

void PrefetchedListData::startPieces()
{
    // On the program's own connection they would only wait behind it.
    if (!m_pieceStream && PieceGroupFeed::usableFor(m_db))
        openPieces();
}

QList<PieceRow> PrefetchedListData::pieces(const ArticleRow &article)
{
    // Articles rejected by articleKept always go to the per-article statements.
    if (!articleKept(article))
        return m_perArticle.pieces(article);
    return cachedPieces(article);
}

void PrefetchedListData::loadStock()
{
    QStringList lines{QStringLiteral("select ART.ARTNR AS VK_ARTNR, MARTFILBESTAND.BESTANDSOLL, MARTFILBESTAND.BESTANDNICHTDISP,"),
                      QStringLiteral(" MARTFILBESTAND.BESTANDAKT, MARTFILBESTAND.BESTANDAKTVERK"),
                      QStringLiteral("from ~MARTFILBESTAND MARTFILBESTAND")};
    lines += joinSelection(QStringLiteral("MARTFILBESTAND.ARTNR"));
    lines << QStringLiteral("where MARTFILBESTAND.FILIALE=") + branchLiteral()
          << QStringLiteral("order by MARTFILBESTAND.ID");
    OpenSql(m_query, lines);
    m_stock.emplace();
    const RowReader reader(m_query);
    const int key = reader.column("VK_ARTNR");
    for (; !m_query.eof(); m_query.next()) {
        const QString artnr = reader.field(key).asString();
        // A first row already taken for an article wins over later ones, following the ID order.
        if (m_stock->contains(artnr))
            continue; // the first row counts
        // article() fills the stock values from the four stock columns. The other article columns
        // are absent, so they read as null.
        const ArticleRow row = reader.article();
        m_stock->insert(m_articleKeys.intern(artnr), row.stock);
    }
    m_query.close();
}

StockValues PrefetchedListData::branchStock(const ArticleRow &article)
{
    if (!articleKept(article))
        return m_perArticle.branchStock(article);
    if (!m_stock)
        loadStock();
    // An article without a branch stock row gets default stock values.
    return m_stock->value(article.artnr);
}

QList<PieceRow> PrefetchedListData::expectedPieces(const ArticleRow &article)
{
    if (!articleKept(article))
        return m_perArticle.expectedPieces(article);
    QList<PieceRow> expected;
    // Filters the cached pieces the way kExpectedCondition filters the statement in the
    // per-article data.
    for (const PieceRow &piece : cachedPieces(article)) {
        if (piece.expected())
            expected.append(piece);
    }
    return expected;
}

void PrefetchedListData::loadSerialCounts()
{
    QStringList lines{
        QStringLiteral("select ART.ARTNR AS VK_ARTNR, count(*) AS VK_BUCHUNGEN,"),
        QStringLiteral(" sum(case when INVENTUR.MENGE_MIETE > 0 then 1 else 0 end) AS VK_MIETE,"),
        QStringLiteral(" sum(case when INVENTUR.MENGE_VERKAUF > 0 then 1 else 0 end) AS VK_VERKAUF,"),
        QStringLiteral(" max(case when INVENTUR.BUCHDATUM >=") + periodStart() + QStringLiteral(" and INVENTUR.BUCHDATUM <=")
            + periodEnd() + QStringLiteral(" then INVENTUR.BUCHDATUM end) AS VK_ZAEHLDATUM"),
        QStringLiteral("from ~INVENTUR INVENTUR")};
    lines += joinSelection(QStringLiteral("INVENTUR.ARTNR"));
    // The ListData selection always includes EINZELARTIKEL, so only serialised articles are
    // counted here. The booking counts cover every date.
    lines << QStringLiteral("where INVENTUR.BUCHART in (1,2) and ART.EINZELARTIKEL = 1");
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral("and INVENTUR.FILIALE=") + branchLiteral();
    lines << QStringLiteral("group by ART.ARTNR");
    OpenSql(m_query, lines);
    m_serial.emplace();
    const RowReader reader(m_query);
    const int key = reader.column("VK_ARTNR");
    const int bookings = reader.column("VK_BUCHUNGEN");
    const int rental = reader.column("VK_MIETE");
    const int sale = reader.column("VK_VERKAUF");
    const int date = reader.column("VK_ZAEHLDATUM");
    for (; !m_query.eof(); m_query.next()) {
        SerialRow row;
        row.bookings = reader.field(bookings).asInteger();
        row.rentalCounted = reader.field(rental).asInteger();
        row.saleCounted = reader.field(sale).asInteger();
        row.countDate = reader.field(date).asDateTime();
        m_serial->insert(m_articleKeys.intern(reader.field(key).asString()), row);
    }
    m_query.close();
}

SerialCounts PrefetchedListData::serialCounts(const ArticleRow &article)
{
    if (!articleKept(article))
        return m_perArticle.serialCounts(article);
    if (!m_serial)
        loadSerialCounts();
    // An article without bookings gets a default row of zeros. The expected counts still come from
    // its pieces.
    const SerialRow row = m_serial->value(article.artnr);
    SerialCounts c;
    c.bookings = row.bookings;
    c.rentalCounted = row.rentalCounted;
    c.saleCounted = row.saleCounted;
    c.countDate = row.countDate;
    for (const PieceRow &piece : cachedPieces(article)) {
        c.expected += piece.expected() ? 1 : 0;
        c.rentalExpected += piece.rentalPiece() ? 1 : 0;
        c.saleExpected += piece.salePieceInStock() ? 1 : 0;
    }
    return c;
}

std::optional<PieceRow> PrefetchedListData::firstPiece(const ArticleRow &article)
{
    if (!articleKept(article))
        return m_perArticle.firstPiece(article);
    const QList<PieceRow> &pieces = cachedPieces(article);
    // By running number; a missing one sorts first, as in the databases.
    const auto first = std::min_element(pieces.cbegin(), pieces.cend(), [](const PieceRow &a, const PieceRow &b) {
        return a.lfdnrValue.value_or(std::numeric_limits<qint64>::min())
               < b.lfdnrValue.value_or(std::numeric_limits<qint64>::min());
    });
    if (first == pieces.cend())
        return std::nullopt;
    // A list without pieces gives no piece, so evaluateQuantities then looks up the booking under
    // running number 0.
    return *first;
}

namespace {

// The conditions of the batch probe: bookings of kinds 1 and 2 (or none)
// dated in the period (or undated), for the alias given.
QStringList probeConditions(const QString &alias, const QString &start, const QString &end)
{
    // The same conditions as the per-article batch probe, for the alias given.
    return {QStringLiteral("AND (%1.BUCHART in (1,2) or %1.BUCHART is null)").arg(alias),
            QStringLiteral("AND (%1.BUCHDATUM >=%2 or %1.BUCHDATUM is null)").arg(alias, start),
            QStringLiteral("AND (%1.BUCHDATUM <=%2 or %1.BUCHDATUM is null)").arg(alias, end)};
}

// Null and any value other than 1 count as not serialised, matching RowReader::article.
const QString kNotSerialised = QStringLiteral("and (ART.EINZELARTIKEL <> 1 or ART.EINZELARTIKEL is null)");

} // namespace

void PrefetchedListData::loadBatchProbes()
{
    QStringList lines{QStringLiteral("select ART.ARTNR AS VK_ARTNR, INVENTUR.CHARGENNR, INVENTUR.PROTNR"),
                      QStringLiteral("from ~INVENTUR INVENTUR")};
    lines += joinSelection(QStringLiteral("INVENTUR.ARTNR"));
    lines << QStringLiteral("where 1=1");
    lines += probeConditions(QStringLiteral("INVENTUR"), periodStart(), periodEnd());
    lines << kNotSerialised << QStringLiteral("order by INVENTUR.PROTNR");
    OpenSql(m_query, lines);
    m_probes.emplace();
    const RowReader reader(m_query);
    const int key = reader.column("VK_ARTNR");
    const int batch = reader.column("CHARGENNR");
    const int protnr = reader.column("PROTNR");
    for (; !m_query.eof(); m_query.next()) {
        const QString artnr = reader.field(key).asString();
        // Rows come in protocol number order, so the earliest probe per article stays. A missing
        // article later reads as an empty batch.
        if (!m_probes->contains(artnr))
            m_probes->insert(m_articleKeys.intern(artnr),
                             {reader.field(batch).asString(), reader.field(protnr).value().toLongLong()});
    }
    m_query.close();
}

QString PrefetchedListData::batchProbe(const ArticleRow &article)
{
    if (!articleKept(article))
        return m_perArticle.batchProbe(article);
    if (!m_probes)
        loadBatchProbes();
    return m_probes->value(article.artnr).batch;
}

void PrefetchedListData::loadPeriodBookings()
{
    // Each booking in the period with the number of its piece, as the
    // database matches the numbers. Only the pieces of articles counted by
    // quantity are asked about, each under its own number.
    QStringList lines{
        QStringLiteral("select MARTEINZ.INVENTARNR AS VK_INVENTARNR,"),
        QStringLiteral(" INVENTUR.MENGE_MIETE, INVENTUR.MENGE_VERKAUF, INVENTUR.BUCHDATUM, INVENTUR.CHARGENNR"),
        QStringLiteral("from ~INVENTUR INVENTUR"),
        QStringLiteral("join ~MARTEINZ MARTEINZ on MARTEINZ.INVENTARNR = INVENTUR.INVENTARNR"),
        QStringLiteral("join ~MART ART on ART.ARTNR = MARTEINZ.ARTNR")};
    lines << QStringLiteral("where INVENTUR.BUCHDATUM >=") + periodStart() + QStringLiteral(" AND INVENTUR.BUCHDATUM <=")
                 + periodEnd() + QStringLiteral(" and INVENTUR.BUCHART in (1,2)")
          << kNotSerialised;
    // With a branch, both the booking and the piece must belong to it.
    if (!m_ctx.branch.isEmpty()) {
        lines << QStringLiteral("and INVENTUR.FILIALE=") + branchLiteral()
              << QStringLiteral("and MARTEINZ.FILIALE=") + branchLiteral();
    }
    lines << QStringLiteral("order by INVENTUR.PROTNR");
    OpenSql(m_query, lines);
    if (!m_bookings)
        m_bookings = std::make_unique<Bookings>();
    m_bookings->byNumber.emplace();
    const RowReader reader(m_query);
    const int number = reader.column("VK_INVENTARNR");
    const int rental = reader.column("MENGE_MIETE");
    const int sale = reader.column("MENGE_VERKAUF");
    const int date = reader.column("BUCHDATUM");
    const int batch = reader.column("CHARGENNR");
    for (; !m_query.eof(); m_query.next()) {
        const QString key = reader.field(number).asString();
        // A number held by several pieces gives a row for each of them; only the first row is
        // kept.
        if (m_bookings->byNumber->contains(key))
            continue; // the first booking counts
        PeriodBooking b;
        b.rental = reader.field(rental).asFloat();
        b.sale = reader.field(sale).asFloat();
        b.date = reader.field(date).asDateTime();
        const Field batchField = reader.field(batch);
        b.batch = batchField.asString();
        b.batchNull = batchField.isNull();
        m_bookings->byNumber->add(key, b);
    }
    m_query.close();
}

std::optional<PeriodBooking> PrefetchedListData::periodBooking(const ArticleRow &article, const PieceRow &piece,
                                                               const QString &batch)
{
    // Articles counted by batch compare batch numbers as the database does:
    // one statement each, as few articles are counted so.
    if (!batch.isEmpty() || !articleKept(article) || !keyKept(piece.inventarnr, piece.inventarnrNull))
        return m_perArticle.periodBooking(article, piece, batch);
    if (!m_bookings || !m_bookings->byNumber)
        loadPeriodBookings();
    // No entry for the number means no booking in the period.
    return m_bookings->byNumber->find(piece.inventarnr);
}

void PrefetchedListData::loadArticleBookings()
{
    const SqlFormat &f = m_db.format();
    QStringList lines{QStringLiteral("select ART.ARTNR AS VK_ARTNR, coalesce(INVENTUR.LFDNR, 0) AS VK_LFDNR,"),
                      QStringLiteral(" INVENTUR.MENGE_MIETE, INVENTUR.MENGE_VERKAUF, INVENTUR.BUCHDATUM, INVENTUR.CHARGENNR"),
                      QStringLiteral("from ~INVENTUR INVENTUR")};
    lines += joinSelection(QStringLiteral("INVENTUR.ARTNR"));
    lines << QStringLiteral("where ") + withoutNumber(f, QStringLiteral("INVENTUR"))
          << QStringLiteral("and INVENTUR.BUCHDATUM >=") + periodStart() + QStringLiteral(" AND INVENTUR.BUCHDATUM <=")
                 + periodEnd() + QStringLiteral(" and INVENTUR.BUCHART in (1,2)")
          << kNotSerialised;
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral("and INVENTUR.FILIALE=") + branchLiteral();
    lines << QStringLiteral("order by INVENTUR.PROTNR");
    OpenSql(m_query, lines);
    if (!m_bookings)
        m_bookings = std::make_unique<Bookings>();
    m_bookings->byArticle.emplace();
    const RowReader reader(m_query);
    const int key = reader.column("VK_ARTNR");
    const int lfdnr = reader.column("VK_LFDNR");
    for (; !m_query.eof(); m_query.next()) {
        // The key is the article number and the running number, joined by a line break. For
        // example, article A1 with no running number gives "A1\n0".
        const QString id = reader.field(key).asString() + QLatin1Char('\n') + reader.field(lfdnr).asString();
        if (!m_bookings->byArticle->contains(id))
            m_bookings->byArticle->add(id, readPeriodBooking(m_query)); // the first booking counts
    }
    m_query.close();
}

std::optional<PeriodBooking> PrefetchedListData::articleBooking(const ArticleRow &article, qint64 runningNumber,
                                                                const QString &batch)
{
    if (!batch.isEmpty() || !articleKept(article))
        return m_perArticle.articleBooking(article, runningNumber, batch);
    if (!m_bookings || !m_bookings->byArticle)
        loadArticleBookings();
    // The key is built as in loadArticleBookings, so the running number has to render the same
    // from the column and from QString::number.
    return m_bookings->byArticle->find(article.artnr + QLatin1Char('\n') + QString::number(runningNumber));
}

double PrefetchedListData::batchStock(const ArticleRow &article, const std::optional<PeriodBooking> &booking)
{
    // Always one statement, unless the booking already carries a batch stock.
    return m_perArticle.batchStock(article, booking);
}

bool PrefetchedListData::pieceCounted(const PieceRow &piece)
{
    // Uses the counted flag the piece groups set, and otherwise one statement.
    return m_perArticle.pieceCounted(piece);
}

void PrefetchedListData::articlesDone()
{
    // A whole store's tables: the next pass (and the server's sort for it)
    // can have their room.
    m_pieceStream.reset();
    m_stock.reset();
    m_serial.reset();
    m_probes.reset();
    m_bookings.reset();
    m_articleKeys = TextPool();
}

void PrefetchedListData::forEachCurrentBooking(const std::function<void(const CurrentBooking &)> &visit)
{
    // Each with its article, if that exists: one made without a number
    // belongs to its article; and whether a piece of the branch has its
    // number, asked in the same pass over the bookings. Current bookings
    // are nearly all rows: off the kind's index, SQLite reads them in the
    // order of the number's index instead of sorting the whole table.
    QString pieceOfBranch;
    if (!m_ctx.branch.isEmpty())
        pieceOfBranch = QStringLiteral(" and STUECK.FILIALE=") + branchLiteral();
    QStringList lines{QStringLiteral("select INVENTUR.PROTNR, INVENTUR.ARTNR, INVENTUR.TYP, INVENTUR.BEZEICHNUNG,"
                                     " INVENTUR.HERSTELLER, INVENTUR.INVENTARNR, INVENTUR.IDENTNR,"),
                      QStringLiteral(" INVENTUR.MENGE_MIETE, INVENTUR.MENGE_VERKAUF, ARTIKEL.ARTNR AS VK_ARTIKEL,"),
                      QStringLiteral(" case when exists (select 1 from ~MARTEINZ STUECK where STUECK.INVENTARNR = INVENTUR.INVENTARNR")
                          + pieceOfBranch + QStringLiteral(") then 1 else 0 end AS VK_STUECK"),
                      QStringLiteral(" from ~INVENTUR INVENTUR left outer join ~MART ARTIKEL on ARTIKEL.ARTNR = INVENTUR.ARTNR"),
                      QStringLiteral(" where ") + currentBookingCondition(m_db.format(), QStringLiteral("INVENTUR"))};
    if (!m_ctx.branch.isEmpty())
        lines << QStringLiteral(" and INVENTUR.FILIALE=") + branchLiteral();
    lines << QStringLiteral("ORDER BY INVENTUR.INVENTARNR, INVENTUR.PROTNR");
    // Read first: the lookups of odd numbers use the same connection.
    Query bookings(m_db, QStringLiteral("qryInventurCheck"));
    bookings.setUnidirectional(true);
    OpenSql(bookings, lines);
    const RowReader reader(bookings);
    const CurrentBookingColumns columns(reader);
    const int number = columns.inventarnr;
    const int artnr = columns.artnr;
    const int article = reader.column("VK_ARTIKEL");
    const int withPiece = reader.column("VK_STUECK");
    for (; !bookings.eof(); bookings.next()) {
        progress(m_ctx);
        CurrentBooking booking = readCurrentBooking(reader, columns);
        const bool numberNull = reader.field(number).isNull();
        if (blankText(booking.inventarnr)) {
            const bool artnrNull = reader.field(artnr).isNull();
            // For a kept key, the outer join's article number shows whether the article exists. An
            // odd key is asked about by a statement.
            booking.hasPiece = keyKept(booking.artnr, artnrNull) ? !reader.field(article).isNull()
                                                                 : m_perArticle.articleExists(booking.artnr, artnrNull);
        } else {
            // For a kept number, the exists column gives the answer. An odd number is looked up by
            // statement.
            booking.hasPiece = keyKept(booking.inventarnr, numberNull) ? reader.field(withPiece).asInteger() == 1
                                                                       : m_perArticle.pieceWithNumber(booking.inventarnr, numberNull);
        }
        visit(booking);
    }
}

std::unique_ptr<ListData> makeListData(ListDataMode mode, Database &db, const ListContext &ctx,
                                       const QStringList &articleSelection, const QStringList &articleOrder,
                                       PieceReading reading)
{
    // The per-article mode ignores the selection, the order and the reading. Those are used only
    // by the prefetched tables.
    if (mode == ListDataMode::PerArticle)
        return std::make_unique<PerArticleListData>(db, ctx);
    return std::make_unique<PrefetchedListData>(db, ctx, articleSelection, articleOrder, reading);
}

QStringList orderColumns(const QString &sortText)
{
    QStringList columns;
    // Splits at commas and trims each part, dropping empty parts. For example, " LAGERORT ,
    // ,ARTNR" gives LAGERORT and ARTNR.
    for (const QString &column : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!column.trimmed().isEmpty())
            columns << column.trimmed();
    }
    return columns;
}

QString selectionColumns(const QStringList &order, const QString &prefix)
{
    // The article number and the serialised flag always lead: the joins key on the first, and the
    // serial counts and kNotSerialised test the second. Each sort column is added once, compared
    // without regard to case. For example, the order LAGERORT, artnr with prefix "MART." gives
    // "MART.ARTNR, MART.EINZELARTIKEL, MART.LAGERORT".
    QStringList columns{QStringLiteral("ARTNR"), QStringLiteral("EINZELARTIKEL")};
    for (const QString &column : order) {
        if (!columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    }
    for (QString &column : columns)
        column.prepend(prefix);
    return columns.join(QStringLiteral(", "));
}

} // namespace vk
