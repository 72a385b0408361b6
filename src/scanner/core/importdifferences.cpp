/*
 * Finds the rows of an inventory's value table whose frozen book stock no longer matches the
 * branch's current stock, counts their faults, and books one "IMPORT" booking per row carrying the
 * current stock. Reading and booking share one Query, and every helper resets it after its
 * statement so the next one starts clean. Each row is booked in its own transaction under an
 * article lock, retried on lock conflicts. A row whose article is gone from the master is booked
 * under the "!!!" number with zero available quantities after it takes the place of the article's
 * current booking in the branch.
 */
#include "importdifferences.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/codes.h"

namespace vk {

namespace {

const QString kImportRemark = QStringLiteral("IMPORT");
const QString kMissingNumber = QStringLiteral("!!!");

// The first piece of an article by running number; all empty when it has none.
struct FirstPiece
{
    QString inventoryNumber;
    int runningNumber = 0;
    QString serialNumber;
    QString storageLocation;
};

// Gives an empty manufacturer when the article is not in the master.
QString manufacturerOf(Query &query, const QString &artnr)
{
    OpenSql(query, {QStringLiteral("select * from ~MART where ARTNR=") + query.database().format().QuoteSqlString(artnr)});
    const QString manufacturer = query.eof() ? QString() : query.field(QStringLiteral("HERSTELLER")).asString();
    ResetQuery(query);
    return manufacturer;
}

// Ordering by LFDNR makes the first row read the piece with the lowest running number.
FirstPiece firstPieceOf(Query &query, const QString &artnr)
{
    OpenSql(query, {QStringLiteral("select * from ~MARTEINZ where ARTNR=")
                    + query.database().format().QuoteSqlString(artnr) + QStringLiteral(" order by LFDNR")});
    FirstPiece piece;
    if (!query.eof()) {
        piece.inventoryNumber = query.field(QStringLiteral("INVENTARNR")).asString();
        piece.runningNumber = query.field(QStringLiteral("LFDNR")).asInteger();
        piece.serialNumber = query.field(QStringLiteral("IDENTNR")).asString();
        piece.storageLocation = query.field(QStringLiteral("LAGERORT")).asString();
    }
    ResetQuery(query);
    return piece;
}

// A missing article replaces the first current booking of its number.
void replaceMissingArticleBooking(Query &query, const ImportDifference &row, const QString &inventoryName)
{
    const SqlFormat &f = query.database().format();
    OpenSql(query, {QStringLiteral("select PROTNR from ~INVENTUR where ARTNR=") + f.QuoteSqlString(row.artnr)
                    + QStringLiteral(" and BUCHART+0=1 and FILIALE=") + f.QuoteSqlString(row.branch)
                    + QStringLiteral(" and INVENTURNAME=") + f.QuoteSqlString(inventoryName)});
    // Only the first matching booking is read, so any further current bookings of the article in
    // that branch stay as they are.
    const int protnr = query.eof() ? 0 : query.field(QStringLiteral("PROTNR")).asInteger();
    ResetQuery(query);
    // The kind is checked again in the update, so a booking changed since the select is left
    // alone.
    if (protnr > 0)
        ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where PROTNR=") + f.SqlInt(protnr)
                        + QStringLiteral(" and BUCHART=1")});
}

BookingRow importBooking(const ImportDifference &row, const ImportBookingTarget &target)
{
    BookingRow booking;
    booking.inventoryName = target.inventoryName;
    booking.date = target.date;
    // The time is cut to hours and minutes, e.g. "14:32:10" becomes "14:32".
    booking.time = target.time.left(5);
    booking.user = target.user;
    booking.articleNumber = row.artnr;
    booking.type = row.type;
    booking.description = row.description;
    booking.remark = kImportRemark;
    booking.mark = InventoryMark::None;
    booking.batch = QString();
    booking.branch = row.branch;
    return booking;
}

void bookExistingArticle(Query &query, const ImportDifference &row, const ImportBookingTarget &target)
{
    const QString manufacturer = manufacturerOf(query, row.artnr);
    // An article without pieces yields an empty number and running number 0 here, so the key falls
    // back to the article itself.
    const FirstPiece piece = firstPieceOf(query, row.artnr);
    // Without a piece number the article's bookings without number are
    // replaced, never those of other articles that share the empty number.
    replaceEarlierCapture(query, BookingKey{piece.inventoryNumber, row.artnr, piece.runningNumber}, std::nullopt,
                          row.branch);
    BookingRow booking = importBooking(row, target);
    booking.rental = row.rentalTotal;
    booking.rentalAvailable = row.available;
    booking.rentalNotAvailable = row.notAvailable;
    booking.sale = row.sale;
    booking.runningNumber = piece.runningNumber;
    booking.inventoryNumber = piece.inventoryNumber;
    booking.serialNumber = piece.serialNumber;
    booking.storageLocation = piece.storageLocation;
    booking.manufacturer = manufacturer;
    insertBooking(query.database(), booking);
}

void bookMissingArticle(Query &query, const ImportDifference &row, const ImportBookingTarget &target)
{
    replaceMissingArticleBooking(query, row, target.inventoryName);
    BookingRow booking = importBooking(row, target);
    booking.rentalAvailable = 0.0;
    booking.rentalNotAvailable = 0.0;
    booking.inventoryNumber = kMissingNumber;
    booking.serialNumber = kMissingNumber;
    insertBooking(query.database(), booking);
}

} // namespace

QStringList ImportDifferencesSql(const SqlFormat &format, const QString &inventoryName)
{
    // The company's own branch is excluded both in the stock join and in the filter.
    const QString company = format.QuoteSqlString(kCompanyBranch);
    // Rows without a branch stock row compare against NULL in the where clause and so are not
    // returned.
    return {
        QStringLiteral("select INVENTURWERT.ARTNR, MART.ARTNR, MART.TYP, MART.BEZEICHNUNG,"),
        QStringLiteral("INVENTURWERT.FILIALE, INVENTURWERT.BESTAND_SOLL_M, INVENTURWERT.BESTAND_SOLL_V ,"),
        QStringLiteral("MARTFILBESTAND.BESTANDSOLL as MARTFILBESTAND_BESTANDSOLL , MARTFILBESTAND.BESTANDNICHTDISP as MARTFILBESTAND_BESTANDNICHTDISP,"),
        QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP as MARTFILBESTAND_GESBESTAND,"),
        QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK"),
        QStringLiteral("from ~INVENTURWERT INVENTURWERT"),
        QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTURWERT.ARTNR"),
        QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=INVENTURWERT.ARTNR and  MARTFILBESTAND.FILIALE=INVENTURWERT.FILIALE"),
        QStringLiteral("and MARTFILBESTAND.FILIALE <> ") + company,
        QStringLiteral("where ( INVENTURWERT.BESTAND_SOLL_M <> (MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP)"),
        QStringLiteral("or ( INVENTURWERT.BESTAND_SOLL_V <> MARTFILBESTAND.BESTANDAKTVERK)"),
        QStringLiteral("and INVENTURWERT.FILIALE <> ") + company,
        QStringLiteral(")"),
        QStringLiteral("and INVENTURWERT.INVENTURNAME=") + format.QuoteSqlString(inventoryName),
        QStringLiteral("order by INVENTURWERT.ARTNR,INVENTURWERT.FILIALE"),
    };
}

QList<ImportDifference> ReadImportDifferences(Query &query, const QString &inventoryName)
{
    // Reset first, since the shared query may still hold an earlier statement.
    ResetQuery(query);
    query.setSql(ImportDifferencesSql(query.database().format(), inventoryName));
    OpenQuery(query);
    QList<ImportDifference> rows;
    for (; !query.eof(); query.next()) {
        ImportDifference row;
        // Both article numbers are called ARTNR: the table's first, the master's second.
        row.artnr = query.field(0).asString();
        row.masterArtnr = query.field(1).asString();
        row.type = query.field(QStringLiteral("TYP")).asString();
        row.description = query.field(QStringLiteral("BEZEICHNUNG")).asString();
        row.branch = query.field(QStringLiteral("FILIALE")).asString();
        row.bookRental = query.field(QStringLiteral("BESTAND_SOLL_M")).asFloat();
        row.bookSale = query.field(QStringLiteral("BESTAND_SOLL_V")).asFloat();
        row.available = query.field(QStringLiteral("MARTFILBESTAND_BESTANDSOLL")).asFloat();
        row.notAvailable = query.field(QStringLiteral("MARTFILBESTAND_BESTANDNICHTDISP")).asFloat();
        row.rentalTotal = query.field(QStringLiteral("MARTFILBESTAND_GESBESTAND")).asFloat();
        row.sale = query.field(QStringLiteral("BESTANDAKTVERK")).asFloat();
        rows.append(row);
    }
    ResetQuery(query);
    return rows;
}

int ImportFaultCount(const QList<ImportDifference> &rows)
{
    int faults = 0;
    // Each row adds 0, 1 or 2; a missing article with negative stock adds 2.
    for (const ImportDifference &row : rows)
        faults += row.faults();
    return faults;
}

void DeleteInventoryProtocol(Query &query, const QString &inventoryName)
{
    ExecSql(query, {QStringLiteral("delete from ~INVENTUR where INVENTURNAME=")
                    + query.database().format().QuoteSqlString(inventoryName)});
}

int BookImportDifferences(Query &query, const QList<ImportDifference> &rows, const ImportBookingTarget &target)
{
    int booked = 0;
    for (const ImportDifference &row : rows) {
        // The row's cancellation of the earlier booking and its new booking
        // stand or fall together (a lost connection between them would lose
        // the count); a lock conflict with another station books it again.
        RetryOnLockConflict(query.database(), [&] {
            Transaction transaction(query.database());
            // A missing article is locked under an empty article number instead of its own.
            lockBookingArticle(query, row.articleMissing() ? QString() : row.artnr);
            if (row.articleMissing())
                bookMissingArticle(query, row, target);
            else
                bookExistingArticle(query, row, target);
            transaction.commit();
        });
        // No row is skipped, so every row that gets through its transaction is counted once.
        ++booked;
    }
    return booked;
}

} // namespace vk
