#pragma once

#include "support/testdatabases.h"
#include "takeover/core/takeover.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

namespace vk::test {

// The day the fixture rows are booked on and the take-over runs.
inline const QDate kBookingDay(2024, 3, 14);
inline const QDateTime kTakeOverMoment(QDate(2024, 3, 15), QTime(9, 30, 5, 123));
inline const QString kInventoryName = QStringLiteral("INV2024");

// An article row (MART) of a fixture.
struct ArticleRow
{
    QString artnr;
    int kind = 2;        // ARTIKELART
    int single = 0;      // EINZELARTIKEL
    int batchObligation = 0;
    double available = 0; // BESTANDSOLL
    double blocked = 0;   // BESTANDNICHTDISP
    double current = 0;   // BESTANDAKT
    double sale = 0;      // BESTANDAKTVERK
    int mark = 0;         // INVENTURKENNZEICHEN
    QString mainGroup = QStringLiteral("BAU");
    QString group = QStringLiteral("GERUEST");
    QString location;
    QString description;
    double price = 0;     // DEKPREIS
    QDate created = QDate(2023, 1, 2);
};

// A booking row (INVENTUR) of a fixture.
struct BookingRow
{
    QString artnr;
    QString inventarnr;
    double rental = 0;
    double rentalAvailable = 0;
    double rentalBlocked = 0;
    double sale = 0;
    QString batch;
    QString branch;
    int mark = 0;
    int kind = 1;
    int lfdnr = 0;
    QString user = QStringLiteral("ZAEHL");
    QDate date = kBookingDay;
    QString name = kInventoryName;
    QString description = QStringLiteral("Gezählt");
};

// A fresh database with the host tables and helpers for exact rows.
class TakeOverFixture : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString &sql);
    QVariant value(const QString &sql);
    double number(const QString &sql) { return value(sql).toDouble(); }
    QString text(const QString &sql) { return value(sql).toString(); }
    int count(const QString &sql) { return value(sql).toInt(); }

    void addArticle(const ArticleRow &article);
    // Returns the booking's PROTNR.
    qint64 addBooking(const BookingRow &booking);
    void addPiece(const QString &artnr, int lfdnr, const QString &inventarnr, const QString &branch = QString());
    void addBranchStock(const QString &artnr, const QString &branch, double available, double blocked,
                        double current, double sale);
    void addBatch(const QString &artnr, const QString &batch, double stock);
    // A rental order position: issued and returned quantity.
    void addRentalPosition(const QString &artnr, double issued, double returned, int status = 1,
                           int rentalOrSale = 1, const QString &branch = QString());
    void addBranch(const QString &branch, int status = 0);

    int bookingKind(qint64 protnr);
    double articleValue(const QString &artnr, const char *column);

    // Every update of the table's rows with this article number fails, as a
    // database error in the middle of a take-over would.
    void failUpdatesOf(const QString &table, const QString &artnr);
    void removeFault();

    TakeOverRun run(const QString &branch = QString()) const;

    // Another workstation cancels the booking (kind 4) as soon as this
    // connection's next statement, the one that reads the bookings, has
    // run. The returned flag tells whether it has; stopCancelling() ends it.
    std::shared_ptr<bool> cancelAfterTheRead(qint64 protnr);
    void stopCancelling();

private:
    int m_lfdnr = 0;
    QString m_faultTable;
    std::unique_ptr<Database> m_otherStation;
};

} // namespace vk::test
