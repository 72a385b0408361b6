#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vk {

class Database;
class Query;
struct BookingRow;

// Recounts asked for from the difference list, kept per inventory in the
// program's own table <prefix>INVNACHZAEHL so that every workstation sees
// them. A mark is open until a new count of the article clears it.
//
// INVNACHZAEHL: INVENTURNAME, ARTNR, FILIALE (the branch the list was made
// for; empty: all), ANGEFORDERT_DATUM/_ZEIT/_VON (requested), ERLEDIGT_DATUM/
// _ZEIT/_VON (cleared; NULL while open) and ERLEDIGT_PROTNR, the booking
// that cleared it.
class RecountStore
{
public:
    static inline const QString kTable = QStringLiteral("INVNACHZAEHL");

    explicit RecountStore(Database &db);

    // Creates the table when it is missing. DDL ends a transaction on some
    // servers: call it outside of one. Remembered per connection.
    void ensureTable();

    // Marks the articles for a recount; an article that already has an open
    // mark of the inventory and branch keeps it. Returns how many were marked.
    int request(const QString &inventoryName, const QString &branch, const QStringList &articleNumbers,
                const QString &user, const QDateTime &now);

    // Whether a booking of the article in the branch would be a recount:
    // an open mark of that branch or of all branches.
    bool isRequested(const QString &inventoryName, const QString &branch, const QString &articleNumber);

    // The articles with open marks of the inventory, of the branch and of
    // all branches (branch empty: of every branch), ordered.
    QStringList openArticles(const QString &inventoryName, const QString &branch = QString());

    // Open recounts of the inventory counted per branch of the mark,
    // storage location and main group of the article (MART.LAGERORT,
    // MART.OBERGRUPPE), ordered by the three. branch empty: every branch;
    // else that branch and the marks made for all branches.
    struct OpenCount
    {
        QString branch;
        QString storageLocation;
        QString mainGroup;
        int count = 0;
    };
    QList<OpenCount> openRecounts(const QString &inventoryName, const QString &branch = QString());

    // Inside a booking's transaction, after the booking was written: clears
    // the open marks the booking answers (its article, its branch or all
    // branches; every branch in single-store mode) and records the booking.
    // Returns whether one was cleared. The table must exist.
    static bool clearForBooking(Query &query, const BookingRow &row, bool multiStore);

    // The bookings (PROTNR of INVENTUR) that cleared a recount.
    QSet<int> recountBookings();

    // The numbers of the list that are no article of MART.
    QStringList unknownArticles(const QStringList &articleNumbers);

    // Whether the table is there; reads nothing else.
    bool tableExists();

private:
    Database &m_db;
};

} // namespace vk
