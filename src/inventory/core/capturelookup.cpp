#include "capturelookup.h"

#include "recountstore.h"

#include "capturebooking.h"
#include "codes.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QtMath>
#include <algorithm>

namespace vk {

namespace {

// The length of the number as the servers compare it, without the blanks at its end.
qsizetype comparedLength(const QString &number)
{
    qsizetype length = number.size();
    while (length > 0 && number.at(length - 1) == QLatin1Char(' '))
        --length;
    return length;
}

// The piece row of the number, looked up as inventory number, else as
// article number (its first piece by running number); false when neither
// found one. The query stays open on the row.
bool findPiece(Query &query, const QString &number)
{
    const SqlFormat &format = query.database().format();
    OpenSql(query, {QStringLiteral("select * from ~MARTEINZ where INVENTARNR=") + format.QuoteSqlString(number)});
    if (!query.isEmpty())
        return true;
    OpenSql(query, {QStringLiteral("select * from ~MARTEINZ where ARTNR=") + format.QuoteSqlString(number)
                    + QStringLiteral(" order by LFDNR")});
    return !query.isEmpty();
}

void takePiece(const Query &query, CaptureLookup &result)
{
    result.pieceFound = true;
    result.number = query.field(QStringLiteral("INVENTARNR")).asString();
    result.runningNumber = query.field(QStringLiteral("LFDNR")).asInteger();
    result.serialNumber = query.field(QStringLiteral("IDENTNR")).asString();
    result.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
    const bool rentalPiece = query.field(QStringLiteral("KENNZMIETEVERKAUF")).asInteger() == PieceStock::Rental;
    result.quantities.total = 1;
    result.quantities.rental = rentalPiece ? 1 : 0;
    result.quantities.sale = rentalPiece ? 0 : 1;
}

// The book stock of the branch; zero when the branch has no stock row.
CaptureQuantities branchStock(Query &query, const QString &articleNumber, const QString &branch)
{
    const SqlFormat &format = query.database().format();
    OpenSql(query, {QStringLiteral("select * FROM ~MARTFILBESTAND"),
                    QStringLiteral("WHERE ARTNR=") + format.QuoteSqlString(articleNumber),
                    QStringLiteral("AND FILIALE=") + format.QuoteSqlString(branch)});
    CaptureQuantities stock;
    if (!query.isEmpty()) {
        stock.available = query.field(QStringLiteral("BESTANDSOLL")).asFloat();
        stock.notAvailable = query.field(QStringLiteral("BESTANDNICHTDISP")).asFloat();
        stock.rental = stock.available + stock.notAvailable;
        stock.sale = query.field(QStringLiteral("BESTANDAKTVERK")).asFloat();
        stock.total = stock.rental + stock.sale;
    }
    query.close();
    return stock;
}

// The book stock from the article's own columns (the query is on its row).
CaptureQuantities articleStock(const Query &query)
{
    CaptureQuantities stock;
    stock.rental = query.field(QStringLiteral("BESTANDAKT")).asFloat();
    stock.available = query.field(QStringLiteral("BESTANDSOLL")).asFloat();
    stock.notAvailable = query.field(QStringLiteral("BESTANDNICHTDISP")).asFloat();
    stock.sale = query.field(QStringLiteral("BESTANDAKTVERK")).asFloat();
    stock.total = stock.rental + stock.sale;
    return stock;
}

CaptureQuantities clamped(CaptureQuantities q)
{
    for (double *value : {&q.total, &q.rental, &q.available, &q.notAvailable, &q.sale})
        *value = clampCaptureQuantity(*value);
    return q;
}

qint64 hundredths(double value)
{
    return qRound64(value * 100.0);
}

} // namespace

double clampCaptureQuantity(double value)
{
    return std::clamp(value, 0.0, kMaxCaptureQuantity);
}

QString captureQuantityText(const RegionalSettings &regional, double value)
{
    return regional.formatNumber(value, 2, false);
}

bool CaptureLookup::countable() const
{
    return articleKind == ArticleKind::Rental || articleKind == ArticleKind::Sale;
}

namespace {

// The earlier bookings, the article and the proposal, once the piece (or
// the article without pieces) is known.
void completeLookup(Query &query, CaptureLookup &result, const CaptureOptions &options)
{
    const SqlFormat &format = query.database().format();
    const QString branchScope = duplicateBranchScope(options.multiStore, options.branch);
    if (!result.found()) {
        // A number without piece nor article may have been booked before as typed.
        result.previousTotal = previousCurrentTotal(query, BookingKey{result.number, QString(), 0}, branchScope);
        return;
    }
    result.previousTotal = previousCurrentTotal(
        query, BookingKey{result.number, result.articleNumber, result.runningNumber}, branchScope);

    OpenSql(query, {QStringLiteral("select * from ~MART where ARTNR=") + format.QuoteSqlString(result.articleNumber)});
    // An article row that has gone leaves kind 0: nothing to count.
    result.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
    result.type = query.field(QStringLiteral("TYP")).asString();
    result.description = query.field(QStringLiteral("BEZEICHNUNG")).asString();
    result.manufacturer = query.field(QStringLiteral("HERSTELLER")).asString();
    result.articleKind = query.field(QStringLiteral("ARTIKELART")).asInteger();
    result.batchObligation = query.field(QStringLiteral("CHARGENZWANG")).asInteger() != 0;
    // Without a piece row there is no single piece: the article is counted by quantity.
    const bool singlePiece = result.pieceFound && query.field(QStringLiteral("EINZELARTIKEL")).asInteger() == 1;
    result.singlePieceBooking = singlePiece && !options.customerVariant;
    if (options.blindCount && !result.singlePieceBooking) {
        // Counting blind: a piece stays one piece, a quantity is typed.
        if (!singlePiece) {
            result.quantities = {};
            result.quantitiesToType = true;
        }
    } else if (!result.singlePieceBooking) {
        result.quantities = options.multiStore ? branchStock(query, result.articleNumber, options.branch)
                                               : articleStock(query);
        result.quantities = clamped(result.quantities);
    }
    query.close();
    if (!options.inventoryName.isEmpty())
        result.recountRequested = RecountStore(query.database())
                                      .isRequested(options.inventoryName, duplicateBranchScope(options.multiStore, options.branch),
                                                   result.articleNumber);
}

// The reads of one look-up in one transaction where the engine would
// otherwise begin and commit one for each statement (Firebird, whose
// commits write synchronously with forced writes): one instead of one per
// read.
// Nothing is written, so a refused or failed begin or commit is no error
// here: the reads then run as before. Ends the transaction (rolled back)
// when a read throws.
class LookupTransaction
{
public:
    explicit LookupTransaction(Database &db, const CaptureOptions &options)
        : m_db(db)
    {
        if (!db.dialect().statementsOutsideTransactionsCommit() || !db.transactionsRefused().isEmpty())
            return;
        // The recount table may be created first: DDL ends a transaction on
        // some servers.
        if (!options.inventoryName.isEmpty())
            RecountStore(db).ensureTable();
        m_open = db.beginTransaction();
    }
    ~LookupTransaction()
    {
        if (m_open)
            m_db.rollbackTransaction();
    }
    LookupTransaction(const LookupTransaction &) = delete;
    LookupTransaction &operator=(const LookupTransaction &) = delete;

    void end()
    {
        if (m_open)
            m_db.commitTransaction();
        m_open = false;
    }

private:
    Database &m_db;
    bool m_open = false;
};

// The article of the number, counted without a piece row; false when there is none.
bool findArticle(Query &query, const QString &number, CaptureLookup &result)
{
    if (comparedLength(number) > kArticleNumberLength)
        return false;
    OpenSql(query, {QStringLiteral("select ARTNR from ~MART where ARTNR=")
                    + query.database().format().QuoteSqlString(number)});
    const bool found = !query.isEmpty();
    if (found) {
        result.articleFound = true;
        result.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
        result.number = QString();
    }
    query.close();
    return found;
}

} // namespace

CaptureLookup lookUpCaptureNumber(Query &query, const QString &number, const CaptureOptions &options)
{
    CaptureLookup result;
    result.number = number;
    if (number.isEmpty())
        return result;
    // No piece or booking carries a number wider than the column, and
    // Firebird refuses to look such a literal up in the column's index.
    if (comparedLength(number) > kPieceNumberLength)
        return result;

    LookupTransaction transaction(query.database(), options);
    if (findPiece(query, number))
        takePiece(query, result);
    query.close();
    if (!result.pieceFound)
        findArticle(query, number, result);
    completeLookup(query, result, options);
    transaction.end();
    return result;
}

CaptureLookup lookUpCaptureArticle(Query &query, const QString &articleNumber, std::optional<int> runningNumber,
                                   const CaptureOptions &options)
{
    CaptureLookup result;
    result.number = articleNumber;
    if (articleNumber.isEmpty() || comparedLength(articleNumber) > kPieceNumberLength)
        return result;
    const SqlFormat &format = query.database().format();
    QString sql = QStringLiteral("select * from ~MARTEINZ where ARTNR=") + format.QuoteSqlString(articleNumber);
    if (runningNumber)
        sql += QStringLiteral(" and LFDNR=") + format.SqlInt(*runningNumber);
    LookupTransaction transaction(query.database(), options);
    OpenSql(query, {sql + QStringLiteral(" order by LFDNR")});
    if (!query.isEmpty())
        takePiece(query, result);
    query.close();
    if (!result.pieceFound)
        findArticle(query, articleNumber, result);
    completeLookup(query, result, options);
    transaction.end();
    return result;
}

void splitCaptureTotal(CaptureQuantities &quantities, const QString &letter)
{
    if (letter == QLatin1String("M")) {
        quantities.rental = quantities.total;
        quantities.sale = 0;
    } else if (letter == QLatin1String("V")) {
        quantities.sale = quantities.total;
        quantities.rental = 0;
    }
}

void proposeCaptureSale(CaptureQuantities &quantities)
{
    quantities.sale = clampCaptureQuantity(quantities.total - quantities.rental);
}

void splitCaptureRental(CaptureQuantities &quantities)
{
    quantities.notAvailable = clampCaptureQuantity(quantities.rental - quantities.available);
}

void addToPreviousCapture(CaptureQuantities &quantities, double previousTotal, double additional,
                          const QString &letter)
{
    quantities.total = clampCaptureQuantity(previousTotal + additional);
    splitCaptureTotal(quantities, letter);
    // The rental split follows, so that the three rental figures agree: the
    // part not available stays as far as the rental part holds it.
    quantities.notAvailable = std::min(quantities.notAvailable, quantities.rental);
    quantities.available = quantities.rental - quantities.notAvailable;
}

void addCaptureSale(CaptureQuantities &quantities, double amount)
{
    quantities.sale = clampCaptureQuantity(quantities.sale + amount);
    quantities.total = clampCaptureQuantity(quantities.total + amount);
}

void takeCaptureBatch(CaptureQuantities &quantities, double batchStock)
{
    quantities.sale = clampCaptureQuantity(batchStock);
    quantities.total = clampCaptureQuantity(batchStock);
}

QuantityCheck checkCaptureQuantities(const CaptureQuantities &q)
{
    if (hundredths(q.rental) != hundredths(q.available) + hundredths(q.notAvailable))
        return QuantityCheck::RentalSplitMismatch;
    if (hundredths(q.total) != hundredths(q.rental) + hundredths(q.sale))
        return QuantityCheck::TotalMismatch;
    return QuantityCheck::Consistent;
}

QString quantityCheckMessage(QuantityCheck check)
{
    switch (check) {
    case QuantityCheck::RentalSplitMismatch:
        return QStringLiteral("Die eingegebene Miet-Gesamt-Menge stimmt nicht mit Disponierbar/Nicht-disponierbar überein!");
    case QuantityCheck::TotalMismatch:
        return QStringLiteral("Die eingegebene Gesamt-Menge stimmt nicht mit der Miet-/Verkaufsmenge überein!");
    case QuantityCheck::Consistent:
        break;
    }
    return QString();
}

QString captureHistoryLine(const BookingRow &row, const RegionalSettings &regional, const QString &letter,
                           bool batchShown, bool quantitiesShown)
{
    QString line = row.inventoryNumber + QStringLiteral(" (") + row.articleNumber + QStringLiteral(") ")
                   + QStringLiteral(" Ser.Nr.: ") + row.serialNumber + row.type;
    if (batchShown)
        line += QStringLiteral(" CH-Nr.: ") + row.batch.value_or(QString()) + QLatin1Char(' ');
    if (quantitiesShown) {
        if (letter == QLatin1String("V")) {
            line += QStringLiteral(", Verkauf: ") + captureQuantityText(regional, row.sale);
        } else {
            line += QStringLiteral(", Miete: ") + captureQuantityText(regional, row.rental);
            if (hundredths(row.sale) > 0)
                line += QStringLiteral(", Verkauf: ") + captureQuantityText(regional, row.sale);
        }
    }
    return line;
}

} // namespace vk
