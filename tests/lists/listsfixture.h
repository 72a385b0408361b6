#pragma once

#include "session/appcontext.h"
#include "lists/core/listoptions.h"
#include "support/testdatabases.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

namespace vk::test {

// The day the demo store is made for, and the "Stand" moment of the lists.
inline const QDate kDemoToday(2024, 3, 15);
inline const QDateTime kStandMoment(QDate(2024, 3, 15), QTime(9, 30, 5));

// A count list file of the given number of rows (articles "RP-00001" on),
// written as the lists write them; gives its path.
QString writeLongList(const QString &folder, int rows);

// A fresh database of the engine with the host tables.
class ListsFixture : public EngineTest
{
protected:
    void SetUp() override;
    // Shows the messages of a failed test (database errors among them).
    void TearDown() override;

    void exec(const QString &sql);
    // One insert per row: "~TABLE (columns)" and the value lists.
    void insertRows(const QString &tableAndColumns, const QStringList &rows);
    QString text(const QString &sql);
    // The demo store of kDemoToday with current bookings, and the period it opens.
    void fillDemoStore(int articles, int sampleBookings, bool multiStore = false);
    // What the demo store lacks for the difference list: a taken-over and a
    // cancelled booking, bookings without article, batch bookings.
    void addDifferenceCases();
    // A booking row; date as yyyy-MM-dd or empty for none, kind 0 for none.
    void addBooking(int kind, const QString &artnr, const QString &inventarnr, double rental, double sale,
                    const QString &date, const QString &batch = QString(), const QString &branch = QString());

    ListContext listContext(const QString &branch = QString(), bool multiStore = false) const;
    static QString readFile(const QString &path);

    InventoryPeriod period;
};

// The expected documents in tests/lists/golden.
QString goldenPath(const QString &name);
// Compares the text with the golden file; with VK_UPDATE_GOLDEN=1 writes it.
::testing::AssertionResult matchesGolden(const QString &name, const QString &actual);

} // namespace vk::test
