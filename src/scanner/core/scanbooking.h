#pragma once

#include "scanrecord.h"

#include <QList>
#include <QString>
#include <functional>

namespace vk {

class Query;

// Completes a scanned row from the piece and article tables: the user, and
// when the number is an inventory number of MARTEINZ, article number,
// running number, type, description, manufacturer and article kind. A
// number that is no inventory number but the number of an article is
// completed from the article, without running number: such an article is
// counted by quantity and booked without inventory number.
void EnrichScanRow(Query &query, ScanRow &row, const QString &userShortName);

// What the capture page adds to every scanned booking.
struct ScanBookingTarget
{
    QString inventoryName;   // INVENTURNAME: the current inventory
    QString user;            // BUCHUSER: the user logged in now
    QString branch;          // FILIALE: the branch of the top bar
    QString storageLocation; // LAGERORT: the capture page's storage location
    QString manufacturer;    // HERSTELLER and BEMERKUNG: the capture page's fields,
    QString remark;          //   which it clears after the first booked row
    int inventoryMark = 0;   // INVENTURKENNZEICHEN: 1 "Ausbuchen prüfen"
    // With several stores an earlier booking is replaced in the branch
    // only; in single-store mode in every branch.
    bool multiStore = false;
};

// Books the rows in their order as current bookings. An individual piece
// replaces an earlier current booking of its number (as the capture page
// does); any other number replaces the earlier current bookings of the
// number by one that carries their sum. An article found by its article
// number is booked with an empty inventory number and matched by article. Rental articles
// are booked as rental quantities, everything else as sale quantities.
// Rows whose number could not be read (a fault, control characters, too
// long) are error lines and are not booked.
// rowBooked runs after every booked row. Returns the number of booked rows; a
// database error has been shown when this throws SilentAbort, and the rows
// booked before it stay.
int BookScannedRows(Query &query, const QList<ScanRow> &rows, ScanBookingTarget target,
                    const std::function<void()> &rowBooked = {});

} // namespace vk
