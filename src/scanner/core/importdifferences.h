#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

class Query;
class SqlFormat;

// One value row of the current inventory whose branch stock differs from
// the book stock frozen when the inventory began (query qryINVENTURWERT).
struct ImportDifference
{
    QString artnr;           // ARTNR: INVENTURWERT.ARTNR
    QString masterArtnr;     // ARTNR_1: MART.ARTNR, empty when the article is gone
    QString description;     // BEZEICHNUNG
    QString type;            // TYP
    QString branch;          // FILIALE
    double bookRental = 0;   // BESTAND_SOLL_M
    double available = 0;    // MARTFILBESTAND_BESTANDSOLL
    double notAvailable = 0; // MARTFILBESTAND_BESTANDNICHTDISP
    double rentalTotal = 0;  // MARTFILBESTAND_GESBESTAND
    double bookSale = 0;     // BESTAND_SOLL_V
    double sale = 0;         // BESTANDAKTVERK

    bool articleMissing() const { return masterArtnr.isEmpty(); }
    bool negativeStock() const { return rentalTotal < 0 || sale < 0; }
    // 1 for negative stock, 1 more for a missing article.
    int faults() const { return (negativeStock() ? 1 : 0) + (articleMissing() ? 1 : 0); }
};

// The lines of the difference query for the inventory.
QStringList ImportDifferencesSql(const SqlFormat &format, const QString &inventoryName);

// Step 1: the differences of the inventory, ordered by article and branch.
QList<ImportDifference> ReadImportDifferences(Query &query, const QString &inventoryName);

int ImportFaultCount(const QList<ImportDifference> &rows);

// Deletes every booking of the inventory, of any kind.
void DeleteInventoryProtocol(Query &query, const QString &inventoryName);

struct ImportBookingTarget
{
    QString inventoryName;
    QString user;
    QDate date; // BUCHDATUM: today
    QString time;
};

// Step 2: one current booking per row whose counted quantities are the
// branch's current stock, remark "IMPORT". A piece article replaces the
// current booking of its first piece's number, another article the current
// booking of the article in the branch; a missing article is booked with
// zero quantities and the number "!!!". Returns the number of bookings.
int BookImportDifferences(Query &query, const QList<ImportDifference> &rows, const ImportBookingTarget &target);

} // namespace vk
