#pragma once

#include "db/query.h"
#include "listoptions.h"
#include "textpool.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vk {

class Database;
class SqlFormat;

// The four stock values of an article or of its branch row.
struct StockValues
{
    double available = 0;    // BESTANDSOLL
    double notAvailable = 0; // BESTANDNICHTDISP
    double current = 0;      // BESTANDAKT
    double sale = 0;         // BESTANDAKTVERK

    double rentalTotal() const { return available + notAvailable; }
};

// One article of a list's article query.
struct ArticleRow
{
    QString artnr;
    bool artnrNull = false;
    QString typ, bezeichnung, hersteller, lagerort, obergruppe, gruppe;
    StockValues stock;
    double lastPrice = 0; // LEKPREIS
    bool serialised = false; // EINZELARTIKEL = 1
};

// One individual piece (MARTEINZ).
struct PieceRow
{
    QString lfdnr;                   // as the column reads
    std::optional<qint64> lfdnrValue;
    QString inventarnr;
    bool inventarnrNull = false;
    QString identnr, status, lagerort, aktstandort, filiale;
    std::optional<int> statusnr;
    std::optional<int> rentalOrSale; // KENNZMIETEVERKAUF
    QDateTime datvon, datbis;
    // Whether a current booking (kind 1) has the piece's number; known when
    // the piece was read with that test.
    std::optional<bool> counted;

    // Expected in stock: a rental piece, or a sale piece not sold
    // (KENNZMIETEVERKAUF=2 or (KENNZMIETEVERKAUF=1 and STATUSNR <> 1)).
    bool expected() const;
    bool rentalPiece() const { return rentalOrSale == 2; }
    bool salePieceInStock() const { return rentalOrSale == 1 && statusnr && *statusnr != 1; }
};

// The columns RowReader::article() reads, as a select list.
QString articleRowColumns();

// Reads rows of a query into the list rows; the columns are looked up once
// per query. Columns the query does not have read as null.
class RowReader
{
public:
    explicit RowReader(const Query &query);
    Field field(int column) const;
    int column(const char *name) const;

    ArticleRow article() const;
    PieceRow piece() const;

private:
    const Query &m_query;
    QHash<QString, int> m_columns;
    struct ArticleColumns
    {
        int artnr, typ, bezeichnung, hersteller, lagerort, obergruppe, gruppe, available, notAvailable, current,
            sale, lastPrice, serialised;
    };
    struct PieceColumns
    {
        int lfdnr, inventarnr, identnr, status, statusnr, rentalOrSale, lagerort, aktstandort, filiale, datvon,
            datbis;
    };
    mutable std::optional<ArticleColumns> m_article;
    mutable std::optional<PieceColumns> m_piece;
};

// The counting of a serialised article: numbers of bookings and pieces.
struct SerialCounts
{
    int bookings = 0;       // kinds 1 and 2
    int expected = 0;       // pieces expected in stock
    int rentalCounted = 0;  // bookings with a rental quantity
    int rentalExpected = 0; // rental pieces
    int saleCounted = 0;    // bookings with a sale quantity
    int saleExpected = 0;   // sale pieces not sold
    QDateTime countDate;    // latest counting booking in the period
};

// The booking of a non-serialised article in the inventory period.
struct PeriodBooking
{
    double rental = 0; // MENGE_MIETE
    double sale = 0;   // MENGE_VERKAUF
    QDateTime date;    // BUCHDATUM
    QString batch;     // CHARGENNR
    bool batchNull = true;
    // The stock of the booking's batch, where it was read with the booking.
    std::optional<double> batchStock;
};

// A current booking (kind 1) as the section of bookings without article reads it.
struct CurrentBooking
{
    QString artnr, typ, bezeichnung, hersteller, inventarnr, identnr;
    double rental = 0;
    double sale = 0;
    // It has its article: a piece of the chosen branch has its number, or,
    // made without a number, its article exists.
    bool hasPiece = false;
};

// What the lists ask about each article beyond the article query. The
// answers are those of the statements the lists are defined by, one
// article at a time; a source may gather them in advance.
class ListData
{
public:
    virtual ~ListData() = default;

    // The list will ask for pieces: where a server can work on them beside
    // the article query, it starts now.
    virtual void startPieces() {}
    // The article's pieces in the chosen branch, ordered by inventory number.
    virtual QList<PieceRow> pieces(const ArticleRow &article) = 0;
    // The article's stock row of the chosen branch (only asked with a
    // branch); zero when the branch has none.
    virtual StockValues branchStock(const ArticleRow &article) = 0;

    // Difference list: the pieces expected in stock, in inventory-number order.
    virtual QList<PieceRow> expectedPieces(const ArticleRow &article) = 0;
    virtual SerialCounts serialCounts(const ArticleRow &article) = 0;
    // The piece under whose number the article's bookings are made: the
    // first by running number.
    virtual std::optional<PieceRow> firstPiece(const ArticleRow &article) = 0;
    // The batch number of the article's first booking in the period.
    virtual QString batchProbe(const ArticleRow &article) = 0;
    // The first booking in the period of the piece's number (of the batch
    // when one is given).
    virtual std::optional<PeriodBooking> periodBooking(const ArticleRow &article, const PieceRow &piece,
                                                       const QString &batch) = 0;
    // The first booking in the period made without an inventory number for
    // the article (an article without piece rows, or a piece without
    // number of its own: runningNumber 0 or the piece's), of the batch when
    // one is given.
    virtual std::optional<PeriodBooking> articleBooking(const ArticleRow &article, qint64 runningNumber,
                                                        const QString &batch) = 0;
    // The stock of the booking's batch (no booking: the batch of the empty number).
    virtual double batchStock(const ArticleRow &article, const std::optional<PeriodBooking> &booking) = 0;
    // A current booking has the piece's number.
    virtual bool pieceCounted(const PieceRow &piece) = 0;
    // The current bookings ordered by inventory number, each with whether a
    // piece has its number.
    virtual void forEachCurrentBooking(const std::function<void(const CurrentBooking &)> &visit) = 0;
    // The list has asked for its articles: what was read for them may go
    // (it is read again if asked for once more).
    virtual void articlesDone() {}
};

// What a list reads of the pieces.
enum class PieceReading {
    Shown,      // the columns of the count list (the branch with several stores)
    Compared,   // all, with whether each is expected in stock and counted (difference list)
};

// How a list reads its data.
enum class ListDataMode {
    Prefetched, // a few statements over all articles, grouped in memory
    PerArticle, // the statements for each article, one after the other
};

// Asks the database one article at a time.
class PerArticleListData : public ListData
{
public:
    PerArticleListData(Database &db, const ListContext &ctx);

    QList<PieceRow> pieces(const ArticleRow &article) override;
    StockValues branchStock(const ArticleRow &article) override;
    QList<PieceRow> expectedPieces(const ArticleRow &article) override;
    SerialCounts serialCounts(const ArticleRow &article) override;
    std::optional<PieceRow> firstPiece(const ArticleRow &article) override;
    QString batchProbe(const ArticleRow &article) override;
    std::optional<PeriodBooking> periodBooking(const ArticleRow &article, const PieceRow &piece,
                                               const QString &batch) override;
    std::optional<PeriodBooking> articleBooking(const ArticleRow &article, qint64 runningNumber,
                                                const QString &batch) override;
    double batchStock(const ArticleRow &article, const std::optional<PeriodBooking> &booking) override;
    bool pieceCounted(const PieceRow &piece) override;
    void forEachCurrentBooking(const std::function<void(const CurrentBooking &)> &visit) override;

    // A piece of the chosen branch has the number.
    bool pieceWithNumber(const QString &number, bool isNull);
    // The article exists.
    bool articleExists(const QString &artnr, bool isNull);

private:
    QString literal(const QString &text, bool isNull = false) const;
    QString articleLiteral(const ArticleRow &article) const;
    QString branchCondition() const;
    int count(const QString &sql);
    int count(const QStringList &lines);
    QList<PieceRow> readPieces(const QStringList &lines);

    Database &m_db;
    const SqlFormat &m_format;
    ListContext m_ctx;
    Query m_pieces;
    Query m_check;
    Query m_count;
};

// Reads the data of all chosen articles with a few statements and answers
// from memory. Keys that a literal would change on the way into a
// statement (blanks at the ends, apostrophes, null) are asked one article
// at a time, so the answers are always those of the per-article statements.
// The pieces are read alongside the article query, in its order, and only
// the current article's are held; the articles are asked in that order. On
// a database server they come on a second connection (PieceGroupFeed).
class PrefetchedListData : public ListData
{
public:
    // articleSelection: a select of ARTNR and EINZELARTIKEL of the list's
    // articles (without ORDER BY), used as a derived table; it also
    // selects the columns of articleOrder, the ORDER BY of the article
    // query. reading: Compared reads the pieces with the test for a current
    // booking.
    PrefetchedListData(Database &db, const ListContext &ctx, const QStringList &articleSelection,
                       const QStringList &articleOrder, PieceReading reading);
    ~PrefetchedListData() override;

    void startPieces() override;
    QList<PieceRow> pieces(const ArticleRow &article) override;
    StockValues branchStock(const ArticleRow &article) override;
    QList<PieceRow> expectedPieces(const ArticleRow &article) override;
    SerialCounts serialCounts(const ArticleRow &article) override;
    std::optional<PieceRow> firstPiece(const ArticleRow &article) override;
    QString batchProbe(const ArticleRow &article) override;
    std::optional<PeriodBooking> periodBooking(const ArticleRow &article, const PieceRow &piece,
                                               const QString &batch) override;
    std::optional<PeriodBooking> articleBooking(const ArticleRow &article, qint64 runningNumber,
                                                const QString &batch) override;
    double batchStock(const ArticleRow &article, const std::optional<PeriodBooking> &booking) override;
    bool pieceCounted(const PieceRow &piece) override;
    void forEachCurrentBooking(const std::function<void(const CurrentBooking &)> &visit) override;
    void articlesDone() override;

private:
    struct Bookings;
    void loadArticleBookings();
    struct SerialRow
    {
        int bookings = 0;
        int rentalCounted = 0;
        int saleCounted = 0;
        QDateTime countDate;
    };

    bool keyKept(const QString &text, bool isNull) const;
    bool articleKept(const ArticleRow &article) const { return keyKept(article.artnr, article.artnrNull); }
    QStringList joinSelection(const QString &column) const;
    QString branchLiteral() const;
    QString periodStart() const;
    QString periodEnd() const;
    const QList<PieceRow> &cachedPieces(const ArticleRow &article);
    void openPieces();
    void loadStock();
    void loadSerialCounts();
    void loadBatchProbes();
    void loadPeriodBookings();

    Database &m_db;
    ListContext m_ctx;
    QStringList m_selection;
    PerArticleListData m_perArticle;
    PieceReading m_reading;
    QStringList m_order;
    Query m_query;
    struct PieceStream;
    std::unique_ptr<PieceStream> m_pieceStream;
    // The article numbers of the tables below, each kept once.
    TextPool m_articleKeys;
    std::optional<QHash<QStringView, StockValues>> m_stock;
    std::optional<QHash<QStringView, SerialRow>> m_serial;
    struct Probe
    {
        QString batch;     // batch number of the article's first booking
        qint64 protnr = 0; // and that booking
    };

    std::optional<QHash<QStringView, Probe>> m_probes;
    std::unique_ptr<Bookings> m_bookings;
};

std::unique_ptr<ListData> makeListData(ListDataMode mode, Database &db, const ListContext &ctx,
                                       const QStringList &articleSelection, const QStringList &articleOrder,
                                       PieceReading reading);

// The columns of an ORDER BY text such as "OBERGRUPPE, ARTNR".
QStringList orderColumns(const QString &sortText);
// The column list of an article selection: ARTNR, EINZELARTIKEL and the
// order columns, each after the prefix (such as "MART.").
QString selectionColumns(const QStringList &order, const QString &prefix = QString());

} // namespace vk
