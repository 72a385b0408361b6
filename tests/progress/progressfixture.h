#pragma once

#include "progress/core/countprogress.h"
#include "support/testdatabases.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vk::test {

// A small store: a rental article with four pieces in two locations (one
// sold), a quantity article with book stock, a stock article without, and
// articles that take no part (a service, one excluded, one without stock).
// Bookings: a current and a taken-over piece, a cancelled piece and
// quantity, a counted quantity and one before the period, by two users.
class ProgressFixture : public EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("progress"); }
    void prepareTemplate(Database &target) override;

    static void exec(Database &target, const QString &sql);
    void exec(const QString &sql) { exec(*db, sql); }
    static void addBooking(Database &target, int kind, const QString &artnr, const QString &inventarnr, double sale,
                           const QDate &date, const QString &time, const QString &user,
                           const QString &branch = QString());
    void addBooking(int kind, const QString &artnr, const QString &inventarnr, double sale, const QDate &date,
                    const QString &time, const QString &user, const QString &branch = QString())
    {
        addBooking(*db, kind, artnr, inventarnr, sale, date, time, user, branch);
    }

    static ProgressContext context(const QString &branch = QString(), bool multiStore = false);
    static InventoryPeriod period();
    static inline const QDateTime kNow{QDate(2024, 3, 15), QTime(10, 30)};
};

} // namespace vk::test
