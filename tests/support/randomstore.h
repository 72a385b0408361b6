#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace vk {
class Database;
}

namespace vk::test {

// What a random store holds, for the runs on it.
struct RandomStore
{
    QString inventoryName; // the current inventory
    QDate from;            // its period
    QDate to;
    QStringList branches;
    QStringList mainGroups;
    QStringList storageLocations;
};

// Fills the host tables (created before) with a small store made from the
// seed: the same seed gives the same rows. The rows are hostile to any
// shortcut: articles of every kind, serialised or not, bookings without
// article rows, several current and booked bookings of one article, marks,
// existing and new batches, batch articles booked without batch number,
// branch stock of some branches, pieces out on rental, keys with blanks at
// the end or differing in case or accent only, null numbers, bookings of
// other inventories.
RandomStore fillRandomStore(Database &db, quint32 seed, int articles = 30);

} // namespace vk::test
