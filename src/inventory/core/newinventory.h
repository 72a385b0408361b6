#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vk {

class Prompter;
class Query;

// What happens to the existing capture protocol when a new inventory
// opens; the values are the indices of the option group on the page.
enum class ProtocolTreatment {
    MarkBooked = 0, // current bookings become booked (kind 2)
    Archive = 1,    // every row is copied into INVENTUR_ARCHIV, then deleted
    Delete = 2,     // every row is deleted, after a second question
    Keep = 3,       // nothing; old and new bookings mix
};

// Everything the new-inventory page hands over on "OK".
struct NewInventory
{
    QDate from;
    QDate to;
    QString name;
    QString reportFolder;
    QString scriptFolder;
    ProtocolTreatment protocol = ProtocolTreatment::MarkBooked;
    bool writeSnapshot = true; // book stock into INVENTURWERT
    bool multiStore = false;   // also one snapshot per active branch
};

enum class OpenResult {
    Cancelled,        // a question was answered No before anything changed
    SnapshotDeclined, // protocol and period rows are done, the old snapshot of the name stays
    Opened,
};

// Bookings of kind 1 in the protocol.
int CountCurrentBookings(Query &query);

// Counts the current bookings and, when there are any, asks whether to go
// on all the same. The count, or nullopt when the user stops.
std::optional<int> PrepareNewInventory(Query &query, Prompter &prompter);

// Opens the new inventory: asks its questions first, then treats the
// protocol, replaces the period and script-folder rows and writes the
// book-stock snapshot in one transaction. A database error ends the action
// by SilentAbort with nothing changed. `now` stamps the snapshot rows.
OpenResult OpenNewInventory(Query &query, Prompter &prompter, const NewInventory &inventory,
                            const QDateTime &now);

} // namespace vk
