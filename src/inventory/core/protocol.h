#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

class Database;
class Query;

// What the protocol lists: the filters, the search and the sort order the
// page's controls hold at the moment of a refresh.
struct ProtocolFilter
{
    bool archive = false;      // INVENTUR_ARCHIV instead of INVENTUR
    bool currentOnly = true;   // only bookings of kind 1
    bool customerVariant = false;
    QString inventoryName;     // of the current period: INVENTURWERT rows of the variant
    QString branch;            // the branch of the main window; empty: all
    QString storageLocation;   // empty: all
    QString mainGroup;         // empty: all
    QString group;             // empty: all
    QString searchColumn = QStringLiteral("INVENTARNR");
    QString searchText;        // "*" stands for any characters
    QString sortOrder;         // the text of the sort drop-down; empty: database order
};

// The sort items the drop-down starts with.
QStringList ProtocolSortItems();

// The column the search looks in when none was chosen.
inline const QString kDefaultSearchColumn = QStringLiteral("INVENTARNR");

// BESTAND_SOLL_M and BESTAND_SOLL_V are computed, NACHZAEHLUNG comes from
// the recount table: they can be neither sorted nor searched.
bool IsComputedProtocolColumn(const QString &fieldName);

// " ORDER BY ..." for the sort text, completed by the booking date and time
// (newest first) unless the text names them; empty without a sort text.
QString ProtocolOrderBy(const QString &sortOrder);

// The statement of the protocol grid, line by line.
QStringList ProtocolStatement(const ProtocolFilter &filter, const Database &db);

// The statement cut to a window of rows, for engines whose driver reads a
// whole result before handing out the first row (empty clause: unchanged).
// The protocol number completes the order, so that consecutive windows
// neither overlap nor leave a gap.
QStringList ProtocolStatementWindow(QStringList statement, const QString &windowClause);

// Cancels the booking (kind 4), whatever its kind was.
void CancelBooking(Query &query, int protNr);

} // namespace vk
