#pragma once

#include "stockbooking.h"
#include "takeover.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqlformat.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace vk {

// What a stock take-over writes into a piece it stamps as counted.
inline const QString kInventoryMark = QStringLiteral("IV");

// Takes the current bookings of one branch (or of all in single-store mode)
// over into the article stock, in transactions of whole articles. Its two
// ways of writing are ImmediateWrites and GatheredWrites.
class StockTakeOver
{
public:
    StockTakeOver(Database &db, const TakeOverRun &run)
        : m_db(db)
        , m_f(db.format())
        , m_run(run)
        , m_today(run.moment().date())
        , m_exec(db, QStringLiteral("qryUebernahme"))
        , m_read(db, QStringLiteral("qryMArt"))
    {
    }

    int run();

    // What the committed work changed.
    int articlesChanged() const { return int(m_articles.size()); }
    int piecesChanged() const { return m_pieces; }

private:
    // Where the writes of a booking go: into the database at once, each by
    // its own statement, or gathered for the whole transaction.
    class Writes
    {
    public:
        virtual ~Writes() = default;
        virtual void setMark(const StockBooking &b) = 0;
        // The rental stock of the article, or of its branch row and the
        // article's sums over all branches.
        virtual void setRentalStock(const StockBooking &b, double out) = 0;
        // The sale stock of the article's branch row, or of the article;
        // sumOverBranches: then the article's as the sum of its branch rows.
        virtual void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) = 0;
        // The batch row of the booking (its count, or a new row), then the
        // article's sale stock as the sum of its batches.
        virtual void bookBatch(const StockBooking &b) = 0;
        virtual void stampPiece(const StockBooking &b) = 0;
        virtual void stampBranchPieces(const StockBooking &b) = 0;
        virtual void markBooked(const StockBooking &b) = 0;
    };

    class ImmediateWrites;
    class GatheredWrites;

    // Takes over the bookings of a transaction with gathered writes. The
    // bookings are held as claimed (BeingTakenOver) or, unclaimed, as
    // Current: then nullopt when one of them is no longer current.
    std::optional<int> takeOverGathered(std::span<const StockBooking> chunk, int heldAs);
    // Takes over each booking of a chunk by takeOver; the numbers of those
    // that stay current (articles of kind 3 or 4) go into keptCurrent.
    int takeOverKeeping(std::span<const StockBooking> chunk, Writes &writes, QList<qint64> &keptCurrent);

    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }
    static QString artnr(const StockBooking &b) { return b.literal; }
    QString branch() const { return m_f.QuoteSqlString(m_run.branch); }
    bool branchChosen() const { return !m_run.branch.isEmpty(); }
    Field field(const QVariant &value) const { return Field(value, m_db.regional()); }
    QString stampDate(const StockBooking &b) const { return m_f.SqlDateField(field(b.date)); }
    QString stampUser(const StockBooking &b) const { return m_f.QuoteSqlField(field(b.user)); }
    QString branchPiecesArtnr(const StockBooking &b) const { return m_f.QuoteSqlField(field(b.artnr)); }

    void exec(const QStringList &lines) { ExecSql(m_exec, lines); }
    // A statement that stamps pieces: its rows count as changed pieces.
    void execStamp(const QStringList &lines)
    {
        ExecSql(m_exec, lines);
        m_chunkPieces += m_exec.rowsAffected();
    }
    void articleChanged(const StockBooking &b, const BookedArticle &article)
    {
        // A missing article changes no row.
        if (article.kind > 0)
            m_chunkArticles.insert(b.comparable);
    }
    void beginChunk()
    {
        m_chunkArticles.clear();
        m_chunkPieces = 0;
    }
    void commitChunk()
    {
        m_articles.unite(m_chunkArticles);
        m_pieces += m_chunkPieces;
        beginChunk();
    }
    // The piece of a booking without inventory number, as a condition.
    QString pieceOfArticle(const StockBooking &b) const
    {
        return QStringLiteral("ARTNR=") + artnr(b) + QStringLiteral(" and LFDNR=") + m_f.SqlInt(b.lfdnr);
    }

    // The booking numbers as "1,2,3" lists short enough for one statement.
    QStringList protnrTexts(std::span<const qint64> numbers) const;

    static QList<qint64> protnrsOf(std::span<const StockBooking> bookings)
    {
        QList<qint64> numbers;
        numbers.reserve(bookings.size());
        for (const StockBooking &b : bookings)
            numbers << b.protnr;
        return numbers;
    }

    // Sets the kind of the bookings that still have kind `from`; returns
    // how many had it.
    qsizetype setKind(std::span<const qint64> protnrs, int from, int to);

    // Since the bookings were read, another workstation may have replaced
    // (cancelled) one or taken it over. Claiming them first thing in the
    // transaction settles that: the update waits for and sees the latest
    // state of each row, and only what this transaction claimed is taken
    // over; the rest is left as the other workstation left it.
    QList<StockBooking> claimStillCurrent(std::span<const StockBooking> read);

    // Where the joined article's columns are in the bookings' result.
    struct ArticleColumns
    {
        int kind, batchObligation, singleArticle, rentalAvailable, rentalBlocked, outOnRental;
    };
    static void readJoinedArticle(const Query &q, const ArticleColumns &columns, StockBooking &b)
    {
        b.article.kind = q.field(columns.kind).asInteger();
        b.article.batchObligation = q.field(columns.batchObligation).asInteger();
        b.article.singlePiece.singleArticle = q.field(columns.singleArticle).asInteger();
        b.article.singlePiece.rentalAvailable = q.field(columns.rentalAvailable).asFloat();
        b.article.singlePiece.rentalBlocked = q.field(columns.rentalBlocked).asFloat();
        b.outOnRental = q.field(columns.outOnRental).asFloat();
    }

    // The bookings in the order of the take-over. The normal way reads each
    // with its article and its quantity out on rental: one statement
    // instead of two per booking. Statement by statement reads the bookings
    // alone, and each article by the literal later.
    QList<StockBooking> readBookings();

    // The article of a booking whose key the join cannot match, by its literal.
    BookedArticle readArticle(const StockBooking &b);

    double readOutOnRental(const StockBooking &b);

    bool batchExists(const StockBooking &b);

    // Whether the bookings of a transaction may be gathered into one
    // statement per column group. Not when a statement's outcome could
    // depend on the order: the customer variant reads each booking's
    // pieces, a key is looked up by its literal, or two keys may be the
    // same article for the database (case, accents).
    bool mayGather(std::span<const StockBooking> chunk) const;

    // Returns whether the booking was marked as booked.
    bool takeOver(const StockBooking &b, Writes &writes);

    void takeOverRental(const StockBooking &b, const BookedArticle &article, Writes &writes);

    void takeOverSale(const StockBooking &b, const BookedArticle &article, Writes &writes);

    // The rental and the sale part of one booking stamp the same piece:
    // once is enough, and the summary counts it once.
    void stampPieceOnce(const StockBooking &b, Writes &writes)
    {
        if (!m_pieceStamped)
            writes.stampPiece(b);
        m_pieceStamped = true;
    }
    static bool isBatchBooking(const StockBooking &b, const BookedArticle &article)
    {
        return article.batchObligation == 1 && !b.batch.isEmpty();
    }
    QString batchCondition(const StockBooking &b) const
    {
        return QStringLiteral("ARTNR=") + artnr(b) + QStringLiteral(" and CHARGENNR=") + text(b.batch);
    }
    QString batchRemark() const { return text(QStringLiteral("Inventur ") + m_f.SqlDate(m_today)); }

    void insertBatch(const StockBooking &b);

    QStringList rentalStock(const StockBooking &b, double out) const
    {
        return {m_f.SqlFloat(b.rental), m_f.SqlFloat(b.rental - out), m_f.SqlFloat(b.rentalBlocked)};
    }
    static QStringList rentalColumns()
    {
        return {QStringLiteral("BESTANDSOLL"), QStringLiteral("BESTANDAKT"), QStringLiteral("BESTANDNICHTDISP")};
    }
    QString branchCondition() const { return QStringLiteral(" and FILIALE=") + branch(); }
    QString stampSet(const QString &date, const QString &user) const
    {
        return QStringLiteral("update ~MARTEINZ set INVENTURDAT=") + date + QStringLiteral(", INVENTURDURCH=") + user
               + QStringLiteral(", KENNZEICHEN=") + text(kInventoryMark);
    }
    static QString sumOverBranches(const char *column)
    {
        const QString name = QLatin1String(column);
        return name + QStringLiteral("=(select sum(") + name
               + QStringLiteral(") from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)");
    }
    // "update ... where ARTNR" for the keys that follow; an article
    // without branch rows keeps its own sale stock.
    static QString saleSumOverBranches()
    {
        return QStringLiteral("update ~MART set ") + sumOverBranches("BESTANDAKTVERK")
               + QStringLiteral(" where exists (select ARTNR from ~martfilbestand where martfilbestand.ARTNR=mart.ARTNR)"
                                " and ARTNR");
    }
    static QString sumOfBatches()
    {
        return QStringLiteral("update ~MART set BESTANDAKTVERK= (select sum( AKTBESTAND ) from ~MARTCHARGEN where MARTCHARGEN.ARTNR=MART.ARTNR) where ARTNR");
    }

    Database &m_db;
    const SqlFormat &m_f;
    const TakeOverRun &m_run;
    QDate m_today;
    Query m_exec;
    Query m_read;
    QSet<QString> m_chunkArticles;
    int m_chunkPieces = 0;
    bool m_pieceStamped = false; // of the booking being taken over
    QSet<QString> m_articles;
    int m_pieces = 0;
};

} // namespace vk
