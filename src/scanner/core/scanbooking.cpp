#include "scanbooking.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"
#include "inventory/core/codes.h"
#include "inventory/core/recountstore.h"

namespace vk {

namespace {

struct Quantities
{
    double rental = 0;
    double sale = 0;
};

bool isIndividualArticle(Query &query, const QString &articleNumber)
{
    OpenSql(query, {QStringLiteral("select EINZELARTIKEL from ~MART where ARTNR=")
                    + query.database().format().QuoteSqlString(articleNumber)});
    const bool individual = !query.eof() && query.field(QStringLiteral("EINZELARTIKEL")).asInteger() != 0;
    ResetQuery(query);
    return individual;
}

// Cancels the current bookings of a counted (not individual) number in the
// branch and returns what they held, so the new booking carries the sum.
// The bookings are claimed before they are summed: the claiming update
// waits for another workstation booking the same number and then sees its
// latest state, so two stations never both carry the same earlier count.
// Two first counts of one number meet at the article's lock taken before.
Quantities takeOverEarlierCounts(Query &query, const BookingKey &key, const QString &branchScope)
{
    const SqlFormat &f = query.database().format();
    QString ofNumber = bookingKeyCondition(f, key);
    if (!branchScope.isEmpty())
        ofNumber += QStringLiteral(" and FILIALE=") + f.QuoteSqlString(branchScope);
    // "+0" keeps the server on the number's index: with the booking kind's
    // index merged in, MariaDB locks every current booking of the store.
    ofNumber += QStringLiteral(" and BUCHART+0=");
    const QString current = ofNumber + f.SqlInt(BookingKind::Current);
    const QString claimed = ofNumber + f.SqlInt(BookingKind::BeingTakenOver);
    Quantities earlier;
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=") + f.SqlInt(BookingKind::BeingTakenOver)
                    + QStringLiteral(" where ") + current});
    if (query.rowsAffected() == 0)
        return earlier;
    OpenSql(query, {QStringLiteral("select MENGE_MIETE, MENGE_VERKAUF from ~INVENTUR where ") + claimed});
    for (; !query.eof(); query.next()) {
        earlier.rental += query.field(QStringLiteral("MENGE_MIETE")).asFloat();
        earlier.sale += query.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
    }
    ResetQuery(query);
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=") + f.SqlInt(BookingKind::Cancelled)
                    + QStringLiteral(" where ") + claimed});
    return earlier;
}

// A row completed from its article, not from a piece.
bool foundByArticle(const ScanRow &row)
{
    return !row.runningNumber && !row.articleNumber.isEmpty();
}

BookingKey keyOf(const ScanRow &row)
{
    if (foundByArticle(row))
        return {QString(), row.articleNumber, 0};
    return {row.inventoryNumber, row.articleNumber, row.runningNumber.value_or(0)};
}

BookingRow bookingOf(const ScanRow &row, const ScanBookingTarget &target, const Quantities &earlier)
{
    const double quantity = row.quantity.value_or(0.0);
    BookingRow booking;
    booking.inventoryName = target.inventoryName;
    if (row.articleKind == ArticleKind::Rental)
        booking.rental = quantity + earlier.rental;
    else
        booking.sale = quantity + earlier.sale;
    booking.date = row.bookingDate;
    booking.time = row.bookingTime.left(5);
    booking.user = target.user;
    booking.articleNumber = row.articleNumber;
    booking.runningNumber = row.runningNumber.value_or(0);
    booking.inventoryNumber = keyOf(row).inventoryNumber;
    booking.type = row.type;
    booking.description = row.description;
    booking.storageLocation = target.storageLocation;
    booking.manufacturer = target.manufacturer;
    booking.remark = target.remark;
    booking.mark = target.inventoryMark;
    booking.branch = target.branch;
    return booking;
}

} // namespace

void EnrichScanRow(Query &query, ScanRow &row, const QString &userShortName)
{
    const SqlFormat &f = query.database().format();
    row.user = userShortName;
    OpenSql(query, {QStringLiteral("select ARTNR,LFDNR from ~MARTEINZ where INVENTARNR=")
                    + f.QuoteSqlString(row.inventoryNumber)});
    if (!query.eof()) {
        row.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
        row.runningNumber = query.field(QStringLiteral("LFDNR")).asInteger();
        ResetQuery(query);
    } else {
        ResetQuery(query);
        // The number of an article without piece rows, counted by quantity.
        if (row.inventoryNumber.trimmed().isEmpty() || row.inventoryNumber.size() > kArticleNumberLength)
            return;
        OpenSql(query, {QStringLiteral("select ARTNR from ~MART where ARTNR=") + f.QuoteSqlString(row.inventoryNumber)});
        const bool article = !query.eof();
        if (article)
            row.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
        ResetQuery(query);
        if (!article)
            return;
    }
    OpenSql(query, {QStringLiteral("select ARTIKELART,TYP,BEZEICHNUNG,HERSTELLER from ~MART where ARTNR=")
                    + f.QuoteSqlString(row.articleNumber)});
    if (!query.eof()) {
        row.type = query.field(QStringLiteral("TYP")).asString();
        row.description = query.field(QStringLiteral("BEZEICHNUNG")).asString();
        row.manufacturer = query.field(QStringLiteral("HERSTELLER")).asString();
        row.articleKind = query.field(QStringLiteral("ARTIKELART")).asInteger();
    }
    ResetQuery(query);
}

int BookScannedRows(Query &query, const QList<ScanRow> &rows, ScanBookingTarget target,
                    const std::function<void()> &rowBooked)
{
    int booked = 0;
    // A scanned count answers a recount as one of the capture page does. The
    // table is made sure of outside any transaction (creating it ends one).
    const bool recounts = !query.database().inTransaction();
    if (recounts)
        RecountStore(query.database()).ensureTable();
    for (const ScanRow &row : rows) {
        // An error line of the transfer or file: its number was not read.
        if (!row.fault.isEmpty() || !scanNumberFault(row.inventoryNumber).isEmpty())
            continue;
        // Cancelling the earlier counts and writing the row's booking stand
        // or fall together: a lost connection must not leave the count
        // cancelled. A station booking the same number at the same moment
        // can end the row by a lock conflict; it is booked again.
        RetryOnLockConflict(query.database(), [&] {
            Transaction transaction(query.database());
            lockBookingArticle(query, row.articleNumber);
            Quantities earlier;
            const BookingKey key = keyOf(row);
            const QString branchScope = duplicateBranchScope(target.multiStore, target.branch);
            // An empty number without article would match unrelated bookings without a number.
            if (!key.byArticle() || !key.articleNumber.isEmpty()) {
                if (!foundByArticle(row) && isIndividualArticle(query, row.articleNumber))
                    replaceEarlierCapture(query, key, std::nullopt, branchScope);
                else
                    earlier = takeOverEarlierCounts(query, key, branchScope);
            }
            const BookingRow booking = bookingOf(row, target, earlier);
            insertBooking(query.database(), booking);
            if (recounts)
                RecountStore::clearForBooking(query, booking, target.multiStore);
            transaction.commit();
        });
        // The capture page clears its manufacturer and remark after a booking.
        target.manufacturer.clear();
        target.remark.clear();
        ++booked;
        if (rowBooked)
            rowBooked();
    }
    return booked;
}

} // namespace vk
