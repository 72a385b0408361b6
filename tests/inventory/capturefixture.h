#pragma once

#include "support/testdatabases.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vk::test {

// A small store for the capture: a rental quantity article with one piece
// row ("INV-100" of "M-100", branch stock in "F1" only), an individual
// rental article with a rental and a sale piece ("INV-201", "INV-202" of
// "E-200"), a sale article with batch obligation, two batches and
// production orders ("INV-300" of "V-300"), a service ("INV-400" of
// "D-400") and an article without pieces ("N-500").
class CaptureFixture : public EngineTest
{
protected:
    void SetUp() override;

    void exec(const QString &sql);
    int count(const QString &countSql);

    // A booking row written directly, for the cases that need an earlier one.
    void addBooking(int kind, const QString &inventoryNumber, double rental, double sale,
                    const QString &branch = QString(), const QString &batch = QString(),
                    const QString &articleNumber = QStringLiteral("X"), int runningNumber = 0);
    // The kinds of the article's bookings made without inventory number, by PROTNR.
    QList<int> articleBookingKinds(const QString &articleNumber);

    // The bookings of the number ordered by PROTNR, each as column -> value.
    QList<QVariantMap> bookings(const QString &inventoryNumber);
    QList<int> bookingKinds(const QString &inventoryNumber);
    // FERAGKOP and FERAGPOS status of the order.
    QPair<int, QList<int>> orderStatus(int orderNumber);

    static inline const QString kBranch = QStringLiteral("F1");
    static inline const QString kOtherBranch = QStringLiteral("F2");
    static inline const QString kPeriodName = QStringLiteral("INV2024");
};

} // namespace vk::test
