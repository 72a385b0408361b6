#pragma once

#include "session/appcontext.h"
#include "support/testdatabases.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <stdexcept>

namespace vk::test {

// One row of INVENTUR as the tests compare it.
struct StoredBooking
{
    int kind = 0;
    QString inventoryName;
    double rental = 0;
    double rentalAvailable = 0;
    double rentalNotAvailable = 0;
    double sale = 0;
    QDate date;
    QString time;
    QString user;
    QString artnr;
    int lfdnr = 0;
    QString number;
    QString serial;
    QString type;
    QString description;
    QString location;
    QString manufacturer;
    QString remark;
    int mark = 0;
    QString batch;
    QString branch;
};

inline const QString kInventory = QStringLiteral("INV2024");

// The host tables on a fresh database of each engine with a small store:
//   M-100 rental, individual pieces 100024 and 100029 (Hilti)
//   M-300 rental by quantity, piece 300001
//   V-200 sale, piece 017324
//   V-210, V-220 sale without pieces; only in the stock tables
// and the book values of inventory INV2024 (see scannerfixture.cpp).
class ScannerDbTest : public EngineTest
{
protected:
    void SetUp() override;

    void exec(const QString &sql);
    int count(const QString &countSql);
    void addBooking(int kind, const QString &number, const QString &artnr, double rental, double sale,
                    const QString &branch, const QString &inventoryName = kInventory);
    // Every booking, ordered by PROTNR.
    QList<StoredBooking> bookings();
    QList<StoredBooking> currentBookings();
};

// The fixture with a run-wide context on its own connection, a settings
// file in the test folder and a logged-in user.
class ScannerGuiTest : public ScannerDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    template<typename W>
    static W *child(const QWidget *root, const QString &name)
    {
        W *w = root->findChild<W *>(name);
        if (!w)
            throw std::runtime_error("no widget " + name.toStdString());
        return w;
    }

    void writeSettings(const QByteArray &content);
    QByteArray settingsContent() const;

    std::unique_ptr<AppContext> ctx;
};

} // namespace vk::test
