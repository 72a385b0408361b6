#pragma once

#include "inventory/core/newinventory.h"
#include "support/testdatabases.h"

#include <QMap>
#include <QStringList>

namespace vk::test {

// One article of the fixture's small article master.
struct FixtureArticle
{
    QString artnr;
    int kind;
    QString mainGroup;
    QString group;
    QString subGroup;
    double rentalAvailable; // BESTANDSOLL
    double rentalBlocked;   // BESTANDNICHTDISP
    double sale;            // BESTANDAKTVERK
    double averagePrice;    // DEKPREIS
    QString location;
    int workshop;
};

// A stock row of MARTFILBESTAND.
struct FixtureBranchStock
{
    QString artnr;
    QString branch;
    double rentalAvailable;
    double rentalBlocked;
    double sale;
    double averagePrice; // differs from MART's, which the snapshot must take
};

// Articles of every kind; only kinds 1 and 2 take part in an inventory.
const QList<FixtureArticle> &fixtureArticles();
// Branch "F1" is active and "F2" closed (STATUSNR 1); "V-200" has no stock row in "F1".
const QList<FixtureBranchStock> &fixtureBranchStock();
inline const QString kActiveBranch = QStringLiteral("F1");
inline const QString kClosedBranch = QStringLiteral("F2");

// One row of INVENTURWERT as the snapshot writes it.
struct SnapshotRow
{
    bool stockNull = true; // BESTAND_SOLL_M is null: no stock row
    double sollM = 0, istM = 0, sollV = 0, istV = 0;
    QString mainGroup, group, subGroup, typ, description, location;
    int kind = 0;
    int workshop = 0;
    double price = 0, priceActual = 0;
    bool priceOriginalNull = true;
    double priceOriginal = 0;
    QDate date;
    QString time;
};

struct ParamRow
{
    QString text1, text2, text3, description;
};

// The host tables on a fresh database of each engine, with a few articles,
// two branches and their stock rows.
class PeriodFixture : public EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("period"); }
    void prepareTemplate(Database &target) override;

    void exec(const QString &sql);
    int count(const QString &countSql);
    // Removes bookings, archive, snapshot and parameter rows.
    void clearInventoryTables();

    // A booking with every column the archive copies.
    void addBooking(int kind, const QString &artnr, const QString &inventoryName, const QString &inventoryNumber);
    // Three bookings of kinds 1, 2 and 4 under the name.
    void addBookingsOfEveryKind(const QString &inventoryName);
    void addPeriodRow(const QString &variant, const QString &from, const QString &to, const QString &name,
                      const QString &description);
    void addSnapshotRow(const QString &name, const QString &artnr, const QString &branch, double sollM);

    QList<int> bookingKinds();
    // The columns the archive copies, one text per row, ordered.
    QStringList protocolRows(const QString &table);
    QStringList bookingNames();
    QList<ParamRow> paramRows(const QString &variant);
    QMap<QString, SnapshotRow> snapshot(const QString &name, const QString &branch);

    // The setup the tests open, stamped at a fixed moment.
    static NewInventory setup(ProtocolTreatment treatment);
    static QDateTime stamp();
};

} // namespace vk::test
