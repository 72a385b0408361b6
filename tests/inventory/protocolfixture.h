#pragma once

#include "inventory/core/protocol.h"
#include "support/testdatabases.h"

#include <QDate>
#include <QStringList>

namespace vk::test {

// One booking of the fixture; the inventory number names it in the tests.
struct FixtureBooking
{
    QString inventarnr;
    int kind;
    QString artnr;
    QString typ;
    QString location;
    QString branch;
    QDate date;
    QString time;
    int mark = 0;
};

// Bookings of every kind, in several locations, branches and main groups,
// two archive rows and book values for the customer variant. PROTNR follows
// the order of the list.
class ProtocolFixture : public EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("protocol"); }
    void prepareTemplate(Database &target) override;

    static const QList<FixtureBooking> &bookings();
    static inline const QString kInventoryName = QStringLiteral("INV2024");

    void exec(const QString &sql);
    int count(const QString &countSql);
    void insertBooking(const QString &table, const FixtureBooking &booking) { insertBooking(*db, table, booking); }
    static void insertBooking(Database &target, const QString &table, const FixtureBooking &booking);
    static void exec(Database &target, const QString &sql);
    int bookingKind(const QString &inventarnr);
    int protNrOf(const QString &inventarnr);
    // The inventory numbers the protocol lists for the filter, in order.
    QStringList listed(const ProtocolFilter &filter);
};

} // namespace vk::test
