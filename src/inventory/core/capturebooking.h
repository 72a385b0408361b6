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

// Sets every current booking of the inventory number to cancelled (kind 4),
// in all branches and with any batch.
void cancelCurrentBookings(Query &query, const QString &inventoryNumber);

// Whether the number has a current booking in the branch.
bool hasCurrentBooking(Query &query, const QString &inventoryNumber, const QString &branch);

// The capture page's replacement of an earlier current booking before a new
// one is written: with a batch, the current bookings of the number and that
// batch are cancelled; without one, all current bookings of the number are
// cancelled when the branch has one of them.
void replaceEarlierCapture(Query &query, const QString &inventoryNumber, const std::optional<QString> &batch,
                           const QString &branch);

// What the save of the capture page did.
enum class CaptureSaveResult {
    NothingToSave, // no article number: nothing happens, no message
    BranchMissing, // multi-store mode without a chosen branch
    BatchMissing,  // batch obligation, but no batch number
    Saved,
};

// The capture page's save: refuses as stated above, replaces the earlier
// booking and inserts the row. `batchRequired` says the batch group is shown.
CaptureSaveResult saveCapturedBooking(Query &query, const BookingRow &row, bool multiStore, bool batchRequired);

// The warnings of the refusals; empty for the others.
QString captureSaveMessage(CaptureSaveResult result);

} // namespace vk
