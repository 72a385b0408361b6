/*
 * Writes inventory counts into the INVENTUR table, replacing a key's earlier current bookings.
 * saveCapturedBooking checks the row, then, in one transaction that is run again on a lock
 * conflict, locks the article, sets the earlier current bookings to kind 4, inserts the new row
 * and clears a pending recount. A key is either an inventory number or an article with running
 * number. bookingKeyCondition and currentBookingCondition build its WHERE text, narrowed to a
 * branch in multi-store mode, and the look-up, cancel and count helpers all share that condition.
 */
#include "capturebooking.h"

#include "recountstore.h"

#include "db/database.h"
#include "db/sqldialect.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QList>
#include <utility>

namespace vk {

namespace {

int countOf(Query &query, const QString &condition)
{
    // Reads the one row that count(*) always returns.
    OpenSql(query, {QStringLiteral("select count( * ) AS ANZAHL from ~INVENTUR where ") + condition});
    const int count = query.field(QStringLiteral("ANZAHL")).asInteger();
    query.close();
    return count;
}

QString scopedCondition(const SqlFormat &format, const BookingKey &key, const QString &branchScope)
{
    // The branch filter is added only for a non-empty scope, which duplicateBranchScope gives only
    // in multi-store mode.
    QString condition = bookingKeyCondition(format, key) + QStringLiteral(" and ") + currentBookingCondition(format);
    if (!branchScope.isEmpty())
        condition += QStringLiteral(" and FILIALE=") + format.QuoteSqlString(branchScope);
    return condition;
}

} // namespace

QString bookingTime(const QTime &time)
{
    // Seconds are dropped, so 14:05:59 becomes 14:05.
    return time.toString(QStringLiteral("HH:mm"));
}

QStringList bookingInsertStatement(const SqlFormat &format, const BookingRow &row)
{
    // BUCHART is always the current kind here. The optional columns are appended only when their
    // value is set, so a row without them leaves those columns out of the statement entirely.
    QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("INVENTURNAME"), format.QuoteSqlString(row.inventoryName)},
        {QStringLiteral("BUCHART"), format.SqlInt(BookingKind::Current)},
        {QStringLiteral("MENGE_MIETE"), format.SqlFloat(row.rental)},
    };
    if (row.rentalAvailable)
        columns.append({QStringLiteral("MENGE_MIETE_BESTANDSOLL"), format.SqlFloat(*row.rentalAvailable)});
    if (row.rentalNotAvailable)
        columns.append({QStringLiteral("MENGE_MIETE_BESTANDNICHTDISP"), format.SqlFloat(*row.rentalNotAvailable)});
    // BUCHZEIT is cut to five characters, the HH:mm form that bookingTime gives.
    columns.append({
        {QStringLiteral("MENGE_VERKAUF"), format.SqlFloat(row.sale)},
        {QStringLiteral("BUCHDATUM"), format.SqlDate(row.date)},
        {QStringLiteral("BUCHZEIT"), format.QuoteSqlString(row.time.left(5))},
        {QStringLiteral("BUCHUSER"), format.QuoteSqlString(row.user)},
        {QStringLiteral("ARTNR"), format.QuoteSqlString(row.articleNumber)},
        {QStringLiteral("LFDNR"), format.SqlInt(row.runningNumber)},
        {QStringLiteral("INVENTARNR"), format.QuoteSqlString(row.inventoryNumber)},
        {QStringLiteral("IDENTNR"), format.QuoteSqlString(row.serialNumber)},
        {QStringLiteral("TYP"), format.QuoteSqlString(row.type)},
        {QStringLiteral("BEZEICHNUNG"), format.QuoteSqlString(row.description)},
        {QStringLiteral("LAGERORT"), format.QuoteSqlString(row.storageLocation)},
        {QStringLiteral("HERSTELLER"), format.QuoteSqlString(row.manufacturer)},
        {QStringLiteral("BEMERKUNG"), format.QuoteSqlString(row.remark)},
        {QStringLiteral("INVENTURKENNZEICHEN"), format.SqlInt(row.mark)},
    });
    if (row.batch)
        columns.append({QStringLiteral("CHARGENNR"), format.QuoteSqlString(*row.batch)});
    columns.append({QStringLiteral("FILIALE"), format.QuoteSqlString(row.branch)});

    QStringList names;
    QStringList values;
    // Names and values are collected in the same order, so the nth value lands in the nth column.
    for (const auto &[name, value] : std::as_const(columns)) {
        names.append(name);
        values.append(value);
    }
    return {QStringLiteral("insert into ~INVENTUR ("), names.join(QStringLiteral(", ")),
            QStringLiteral(") values ("), values.join(QLatin1Char(',')), QStringLiteral(")")};
}

void insertBooking(Database &db, const BookingRow &row)
{
    // Opens its own Query on the database, so the caller's query and its state are left alone.
    Query query(db, QStringLiteral("qryInventur"));
    query.setSql(bookingInsertStatement(db.format(), row));
    ExecQuery(query);
}

void lockBookingArticle(Query &query, const QString &articleNumber)
{
    const Database &db = query.database();
    const SqlFormat &f = db.format();
    // A blank article number skips the article lock and goes straight to the parameter row.
    if (!articleNumber.trimmed().isEmpty()) {
        OpenSql(query, {db.dialect().lockRowsSelect(QStringLiteral("~MART"), QStringLiteral("ARTNR"),
                                                    QStringLiteral("ARTNR=") + f.QuoteSqlString(articleNumber))});
        // A returned row means the article row now holds the lock. With no row, the INVENTUR/DATE
        // parameter row is locked instead, so bookings without an article row still share one
        // lock.
        const bool locked = !query.eof();
        ResetQuery(query);
        if (locked)
            return;
    }
    OpenSql(query, {db.dialect().lockRowsSelect(QStringLiteral("~TAVPARAM"), QStringLiteral("PARAMNAME"),
                                                QStringLiteral("UPPER(PARAMNAME)=") + f.QuoteSqlString(QStringLiteral("INVENTUR"))
                                                    + QStringLiteral(" and UPPER(PARAMVARIANTE)=")
                                                    + f.QuoteSqlString(QStringLiteral("DATE")))});
    ResetQuery(query);
}

QString bookingKeyCondition(const SqlFormat &format, const BookingKey &key, const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // An inventory-number key matches on the number alone. An article key matches article and
    // running number among rows without a number, a missing LFDNR counting as 0: key A1 with
    // running number 0 matches a row with ARTNR A1 and LFDNR null.
    if (!key.byArticle())
        return a + QStringLiteral("INVENTARNR=") + format.QuoteSqlString(key.inventoryNumber);
    // The empty number as an expression: every booking of a quantity article
    // carries it, so the number's index would add nearly all of those rows
    // to the article's few.
    return QStringLiteral("coalesce(%1INVENTARNR, %2)=%2 and %1ARTNR=%3 and coalesce(%1LFDNR, 0)=%4")
        .arg(a, format.QuoteSqlString(QString()), format.QuoteSqlString(key.articleNumber),
             format.SqlInt(key.runningNumber));
}

QString currentBookingCondition(const SqlFormat &format, const QString &alias)
{
    // Most bookings are current ones: "+0" keeps the kind off its index.
    // Otherwise Firebird combines it with the number's or article's index
    // (it did with index statistics not yet computed), and MariaDB chose it
    // on a store without statistics: each look-up and replacement then read
    // the index entries of every current booking of the store.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return a + QStringLiteral("BUCHART+0=") + format.SqlInt(BookingKind::Current);
}

QString duplicateBranchScope(bool multiStore, const QString &branch)
{
    // Single-store mode gives an empty scope, so earlier bookings are looked for across all
    // branches.
    return multiStore ? branch : QString();
}

std::optional<double> previousCurrentTotal(Query &query, const BookingKey &key, const QString &branchScope)
{
    // Nothing without a number or an article: there is nothing to match.
    if (key.byArticle() && key.articleNumber.isEmpty())
        return std::nullopt;
    OpenSql(query, {QStringLiteral("select MENGE_MIETE, MENGE_VERKAUF from ~INVENTUR where ")
                    + scopedCondition(query.database().format(), key, branchScope)});
    // Stays nullopt when no row matches, so no earlier count is told apart from a count of 0; rows
    // with 2+0 and 1+3 give 6.
    std::optional<double> total;
    // All of them: the replacement cancels all of them.
    for (; !query.eof(); query.next())
        total = total.value_or(0) + query.field(QStringLiteral("MENGE_MIETE")).asFloat()
                + query.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
    query.close();
    return total;
}

void cancelCurrentBookings(Query &query, const BookingKey &key, const QString &branchScope)
{
    // Kind 4 takes the rows out of currentBookingCondition, so later look-ups no longer see them.
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where ")
                    + scopedCondition(query.database().format(), key, branchScope)});
}

bool hasCurrentBooking(Query &query, const BookingKey &key, const QString &branchScope)
{
    return countOf(query, scopedCondition(query.database().format(), key, branchScope)) > 0;
}

void replaceEarlierCapture(Query &query, const BookingKey &key, const std::optional<QString> &batch,
                           const QString &branchScope)
{
    const SqlFormat &format = query.database().format();
    QString condition = scopedCondition(format, key, branchScope);
    // With a batch, only bookings of the same batch are replaced; bookings of the article's other
    // batches stay current.
    if (batch)
        condition += QStringLiteral(" and CHARGENNR=") + format.QuoteSqlString(*batch);
    // The update runs only when the count finds rows.
    if (countOf(query, condition) > 0)
        ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where ") + condition});
}

CaptureSaveResult saveCapturedBooking(Query &query, const BookingRow &row, bool multiStore, bool batchRequired)
{
    // Checks run in this order: article, then branch in multi-store mode, then batch; the first
    // failure is returned and nothing is written.
    if (row.articleNumber.trimmed().isEmpty())
        return CaptureSaveResult::NothingToSave;
    if (multiStore && row.branch.isEmpty())
        return CaptureSaveResult::BranchMissing;
    if (batchRequired && row.batch.value_or(QString()).trimmed().isEmpty())
        return CaptureSaveResult::BatchMissing;
    BookingRow booking = row;
    // Without batch duty the batch is set to an empty QString rather than nullopt, so CHARGENNR is
    // still part of the insert.
    if (!batchRequired)
        booking.batch = QString();
    // Cancelling the earlier booking and writing the new one stand or fall
    // together, and are done again after a lock conflict with another station.
    // Outside the transaction: creating a table ends one on some servers.
    RecountStore(query.database()).ensureTable();
    RetryOnLockConflict(query.database(), [&] {
        Transaction transaction(query.database());
        // The lock is taken before the look-up so that stations saving the same article go one
        // after the other; after a lock conflict the whole lambda, lock included, runs again.
        lockBookingArticle(query, row.articleNumber);
        // The earlier booking is matched by batch only when batches are required, and by branch
        // only in multi-store mode.
        replaceEarlierCapture(query, BookingKey::of(row), batchRequired ? row.batch : std::nullopt,
                              duplicateBranchScope(multiStore, row.branch));
        insertBooking(query.database(), booking);
        // A new count answers a recount asked for.
        RecountStore::clearForBooking(query, booking, multiStore);
        transaction.commit();
    });
    return CaptureSaveResult::Saved;
}

QString captureSaveMessage(CaptureSaveResult result)
{
    // Only the two missing-input results have a message; NothingToSave and Saved both give an
    // empty string.
    switch (result) {
    case CaptureSaveResult::BranchMissing:
        return QStringLiteral("Bitte zuerst eine Filiale wählen! Ohne Filiale kann nicht gespeichert werden!");
    case CaptureSaveResult::BatchMissing:
        return QStringLiteral("Bitte Chargen-Nummer eingeben!");
    case CaptureSaveResult::NothingToSave:
    case CaptureSaveResult::Saved:
        break;
    }
    return QString();
}

} // namespace vk
