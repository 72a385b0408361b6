#include "capturebooking.h"

#include "db/database.h"
#include "db/sqldialect.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QList>
#include <utility>

namespace vk {

namespace {

// The number (and batch) condition of the replacement, values as literals.
QString numberCondition(const SqlFormat &format, const QString &inventoryNumber)
{
    return QStringLiteral("INVENTARNR=") + format.QuoteSqlString(inventoryNumber);
}

int countOf(Query &query, const QString &condition)
{
    OpenSql(query, {QStringLiteral("select count( * ) AS ANZAHL from ~INVENTUR where ") + condition});
    const int count = query.field(QStringLiteral("ANZAHL")).asInteger();
    query.close();
    return count;
}

} // namespace

QString bookingTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QStringList bookingInsertStatement(const SqlFormat &format, const BookingRow &row)
{
    QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("INVENTURNAME"), format.QuoteSqlString(row.inventoryName)},
        {QStringLiteral("BUCHART"), format.SqlInt(BookingKind::Current)},
        {QStringLiteral("MENGE_MIETE"), format.SqlFloat(row.rental)},
    };
    if (row.rentalAvailable)
        columns.append({QStringLiteral("MENGE_MIETE_BESTANDSOLL"), format.SqlFloat(*row.rentalAvailable)});
    if (row.rentalNotAvailable)
        columns.append({QStringLiteral("MENGE_MIETE_BESTANDNICHTDISP"), format.SqlFloat(*row.rentalNotAvailable)});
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
    for (const auto &[name, value] : std::as_const(columns)) {
        names.append(name);
        values.append(value);
    }
    return {QStringLiteral("insert into ~INVENTUR ("), names.join(QStringLiteral(", ")),
            QStringLiteral(") values ("), values.join(QLatin1Char(',')), QStringLiteral(")")};
}

void insertBooking(Database &db, const BookingRow &row)
{
    Query query(db, QStringLiteral("qryInventur"));
    query.setSql(bookingInsertStatement(db.format(), row));
    ExecQuery(query);
}

void lockBookingArticle(Query &query, const QString &articleNumber)
{
    const Database &db = query.database();
    const SqlFormat &f = db.format();
    if (!articleNumber.trimmed().isEmpty()) {
        OpenSql(query, {db.dialect().lockRowsSelect(QStringLiteral("~MART"), QStringLiteral("ARTNR"),
                                                    QStringLiteral("ARTNR=") + f.QuoteSqlString(articleNumber))});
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

void cancelCurrentBookings(Query &query, const QString &inventoryNumber)
{
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where ")
                    + numberCondition(query.database().format(), inventoryNumber) + QStringLiteral(" and BUCHART=1")});
}

bool hasCurrentBooking(Query &query, const QString &inventoryNumber, const QString &branch)
{
    const SqlFormat &format = query.database().format();
    return countOf(query, numberCondition(format, inventoryNumber) + QStringLiteral(" and BUCHART=1 and FILIALE=")
                              + format.QuoteSqlString(branch))
           > 0;
}

void replaceEarlierCapture(Query &query, const QString &inventoryNumber, const std::optional<QString> &batch,
                           const QString &branch)
{
    const SqlFormat &format = query.database().format();
    if (batch) {
        const QString condition = numberCondition(format, inventoryNumber) + QStringLiteral(" and CHARGENNR=")
                                  + format.QuoteSqlString(*batch) + QStringLiteral(" and BUCHART=1");
        if (countOf(query, condition) > 0)
            ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where ") + condition});
        return;
    }
    // The count looks at the chosen branch only, the cancellation at every branch.
    if (hasCurrentBooking(query, inventoryNumber, branch))
        cancelCurrentBookings(query, inventoryNumber);
}

CaptureSaveResult saveCapturedBooking(Query &query, const BookingRow &row, bool multiStore, bool batchRequired)
{
    if (row.articleNumber.trimmed().isEmpty())
        return CaptureSaveResult::NothingToSave;
    if (multiStore && row.branch.isEmpty())
        return CaptureSaveResult::BranchMissing;
    if (batchRequired && row.batch.value_or(QString()).trimmed().isEmpty())
        return CaptureSaveResult::BatchMissing;
    BookingRow booking = row;
    if (!batchRequired)
        booking.batch = QString();
    // Cancelling the earlier booking and writing the new one stand or fall
    // together, and are done again after a lock conflict with another station.
    RetryOnLockConflict(query.database(), [&] {
        Transaction transaction(query.database());
        lockBookingArticle(query, row.articleNumber);
        replaceEarlierCapture(query, row.inventoryNumber, batchRequired ? row.batch : std::nullopt, row.branch);
        insertBooking(query.database(), booking);
        transaction.commit();
    });
    return CaptureSaveResult::Saved;
}

QString captureSaveMessage(CaptureSaveResult result)
{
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
