#pragma once

#include "codes.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace vk {

class Database;
class Query;
class SqlFormat;

// One row of INVENTUR as a new current booking (kind 1) writes it. The
// capture page supplies every column; the scanner and the import leave the
// rental split and the batch out (nullopt), so the database fills those
// columns as it does for columns that are not supplied.
struct BookingRow
{
    QString inventoryName;                    // INVENTURNAME
    double rental = 0;                        // MENGE_MIETE
    std::optional<double> rentalAvailable;    // MENGE_MIETE_BESTANDSOLL
    std::optional<double> rentalNotAvailable; // MENGE_MIETE_BESTANDNICHTDISP
    double sale = 0;                          // MENGE_VERKAUF
    QDate date;                               // BUCHDATUM
    QString time;                             // BUCHZEIT, only its first five characters are written
    QString user;                             // BUCHUSER
    QString articleNumber;                    // ARTNR
    int runningNumber = 0;                    // LFDNR, 0 without a piece row
    QString inventoryNumber;                  // INVENTARNR
    QString serialNumber;                     // IDENTNR
    QString type;                             // TYP
    QString description;                      // BEZEICHNUNG
    QString storageLocation;                  // LAGERORT
    QString manufacturer;                     // HERSTELLER
    QString remark;                           // BEMERKUNG
    int mark = InventoryMark::None;           // INVENTURKENNZEICHEN
    std::optional<QString> batch;             // CHARGENNR
    QString branch;                           // FILIALE
};

// BUCHZEIT of a booking made at that moment: "HH:MM".
QString bookingTime(const QTime &time = QTime::currentTime());

// The INSERT of the row into ~INVENTUR, every value through the literal
// formatters.
QStringList bookingInsertStatement(const SqlFormat &format, const BookingRow &row);

// Inserts the row as a current booking. A database error has been shown
// when this throws SilentAbort.
void insertBooking(Database &db, const BookingRow &row);

// Inside a booking's transaction, before it looks for earlier bookings:
// takes the lock on which another station's booking of the same article
// waits until this transaction ends (the article's row, or the period row
// for a booking without a known article). Without it two first counts of
// a number at the same moment find no earlier booking to claim, and both
// stay current.
void lockBookingArticle(Query &query, const QString &articleNumber);

// Which bookings count as the same count. A booking under an inventory
// number is matched by that number. One without (an article counted by
// quantity that has no piece rows, or a piece without a number of its own)
// is matched by its article and running number: all of those share the
// empty number, which alone would match other articles' bookings.
struct BookingKey
{
    QString inventoryNumber; // INVENTARNR
    QString articleNumber;   // ARTNR
    int runningNumber = 0;   // LFDNR, 0 for an article without piece rows

    static BookingKey of(const BookingRow &row) { return {row.inventoryNumber, row.articleNumber, row.runningNumber}; }
    bool byArticle() const { return inventoryNumber.trimmed().isEmpty(); }
};

// The condition that finds the bookings of the key; alias: the table's
// alias in the statement, or empty.
QString bookingKeyCondition(const SqlFormat &format, const BookingKey &key, const QString &alias = QString());

// The condition that takes only current bookings (kind 1), written so that
// the server looks rows up by the key's index, not by the kind's.
QString currentBookingCondition(const SqlFormat &format, const QString &alias = QString());

// The branch condition of the duplicate hint and the replacement: with
// several stores they look at the chosen branch, in single-store mode at
// every branch (the branch combo is hidden there). Empty for all branches.
QString duplicateBranchScope(bool multiStore, const QString &branch);

// The sum of rental and sale of the current bookings of the key in the
// branch (empty: every branch); nullopt without one.
std::optional<double> previousCurrentTotal(Query &query, const BookingKey &key, const QString &branchScope);

// Sets every current booking of the key in the branch (empty: every
// branch) to cancelled (kind 4), with any batch.
void cancelCurrentBookings(Query &query, const BookingKey &key, const QString &branchScope = QString());

// Whether the key has a current booking in the branch (empty: any).
bool hasCurrentBooking(Query &query, const BookingKey &key, const QString &branchScope);

// The replacement of an earlier current booking before a new one is
// written: the current bookings of the key (and of the batch, when one is
// given) in the branch (empty: every branch) are cancelled.
void replaceEarlierCapture(Query &query, const BookingKey &key, const std::optional<QString> &batch,
                           const QString &branchScope);

// What the save of the capture page did.
enum class CaptureSaveResult {
    NothingToSave, // no article number: nothing happens, no message
    BranchMissing, // multi-store mode without a chosen branch
    BatchMissing,  // batch obligation, but no batch number
    Saved,
};

// The capture page's save: refuses as stated above, replaces the earlier
// booking (of the row's branch with several stores, of every branch in
// single-store mode) and inserts the row. `batchRequired` says the batch
// group is shown.
CaptureSaveResult saveCapturedBooking(Query &query, const BookingRow &row, bool multiStore, bool batchRequired);

// The warnings of the refusals; empty for the others.
QString captureSaveMessage(CaptureSaveResult result);

} // namespace vk
