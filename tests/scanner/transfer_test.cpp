#include "printers.h"
#include "ptypair.h"
#include "scanner/core/scanrecoveryfile.h"
#include "scanner/core/serial.h"
#include "scanner/ui/dlgmobdat3.h"
#include "scanner/ui/mobilescannerbooking.h"
#include "scannerfixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vk;
using namespace vk::test;

namespace {

// Transfers over a pseudo terminal the size a full hand terminal sends, and
// the recovery file that keeps their rows until they are booked.
class ScannerTransferTest : public ScannerGuiTest
{
protected:
    void SetUp() override
    {
        ScannerGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pty.valid());
        writeSettings("[Scanner]\r\nGeraet=" + pty.slavePath().toLocal8Bit() + "\r\nVerzoegerung=0\r\n");
    }
    void TearDown() override
    {
        if (writer.joinable())
            writer.join();
        ScannerGuiTest::TearDown();
    }

    // Record n of a transfer: the pieces and numbers of the store in turn,
    // so individual pieces come back several times.
    static QByteArray record(int n)
    {
        static const char *const numbers[] = {"100024", "017324", "100029", "300001", "V-210", "unbekannt"};
        return "/" + QByteArray::number(n) + "\\1\\" + QByteArray::number(1 + n % 3) + "\\" + numbers[n % 6]
               + "\\150324\\" + QByteArray::number(10 + n % 10) + ":" + QByteArray::number(10 + n % 50) + "\r\n";
    }
    static QByteArray records(int from, int to)
    {
        QByteArray bytes;
        for (int n = from; n < to; ++n)
            bytes += record(n);
        return bytes;
    }
    // Sends in the scanner's own pace from a thread of its own: blocks of
    // records with a short pause between them.
    void sendInBlocks(int from, int to, int perBlock = 100)
    {
        writer = std::thread([this, from, to, perBlock] {
            for (int n = from; n < to && !stopWriting.load(); n += perBlock) {
                if (!pty.sendAll(records(n, std::min(to, n + perBlock))))
                    return;
                QThread::msleep(2);
            }
            writerDone.store(true);
        });
    }
    void waitForWriter()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return writerDone.load(); }, 60000));
        writer.join();
    }
    static bool transferEnded(const TDlgMobDat3 &dialog, int rows)
    {
        return dialog.scannedRows().size() == rows && !dialog.transferRunning();
    }
    QString recoveryFileName() const { return ScanRecoveryFile::defaultFileName(ctx->userSettingsFile); }
    int pendingInRecovery() const
    {
        ScanRecoveryFile file(recoveryFileName());
        EXPECT_TRUE(file.load());
        return file.pendingCount();
    }
    // The protocol as the tests compare it: every booking, in order.
    QStringList protocol()
    {
        QStringList lines;
        for (const StoredBooking &b : bookings())
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                         .arg(b.kind)
                         .arg(b.number, b.artnr)
                         .arg(b.rental)
                         .arg(b.sale)
                         .arg(b.date.toString(Qt::ISODate), b.time, b.user, b.branch);
        return lines;
    }

    PtyPair pty;
    std::thread writer;
    std::atomic<bool> writerDone{false};
    std::atomic<bool> stopWriting{false};
};

TEST_P(ScannerTransferTest, FiveThousandRecordsArriveWhileTheWindowKeepsAnswering)
{
    TDlgMobDat3 dialog(*ctx);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.serial().IsOpen()) << prompter.lastText().toStdString();

    // A timer of the window's thread notes how far the transfer was at each tick.
    QSet<qsizetype> rowsSeenByTicks;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { rowsSeenByTicks.insert(dialog.scannedRows().size()); });
    ticker.start(5);
    bool progressShown = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        progressShown = progressShown || (dialog.transferRunning() && child<QWidget>(&dialog, QStringLiteral("pnlUebertragung"))->isVisible());
    });

    sendInBlocks(0, 5000);
    waitForWriter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transferEnded(dialog, 5000); }, 120000))
        << dialog.scannedRows().size();
    ticker.stop();

    // The window answered all along: its timer saw the rows grow in small
    // steps, never half of the transfer at once.
    QList<qsizetype> stages = rowsSeenByTicks.values();
    std::sort(stages.begin(), stages.end());
    qsizetype largestStep = 0;
    for (qsizetype i = 1; i < stages.size(); ++i)
        largestStep = std::max(largestStep, stages.at(i) - stages.at(i - 1));
    EXPECT_GE(stages.size(), 7) << "the window stood still during the transfer";
    EXPECT_LE(largestStep, 1000) << "the window stood still during the transfer";
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(child<QWidget>(&dialog, QStringLiteral("pnlUebertragung"))->isVisible());

    // Every record arrived once, in booking-number order, and waits on disk.
    const QList<ScanRow> &rows = dialog.scannedRows();
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(rows.at(i).bookingNumber, i);
    EXPECT_EQ(rows.at(1).inventoryNumber.toStdString(), "017324");
    EXPECT_EQ(rows.at(1).articleNumber.toStdString(), "V-200");
    EXPECT_EQ(rows.at(4999).bookingTime.toStdString(), "19:59");
    EXPECT_TRUE(dialog.errorLines().isEmpty()) << dialog.errorLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pendingInRecovery(), 5000);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(ScannerTransferTest, CancelInTheMiddleKeepsTheRowsSoFarAndDropsTheRest)
{
    TDlgMobDat3 dialog(*ctx);
    // The longest quiet time, and the stream in one write: on a loaded
    // machine a pause of the writer must not end the dropping of the rest.
    child<QSpinBox>(&dialog, QStringLiteral("editVerzoegerung"))->setValue(100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    sendInBlocks(0, 5000, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.scannedRows().size() >= 300; }, 60000));
    ASSERT_TRUE(dialog.transferRunning());
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("btnTransferAbbrechen")), Qt::LeftButton);
    EXPECT_FALSE(dialog.transferRunning());
    const qsizetype kept = dialog.scannedRows().size();
    EXPECT_LT(kept, 5000);
    EXPECT_TRUE(child<QPushButton>(&dialog, QStringLiteral("btnOK"))->isEnabled());

    // The rest of the stream is dropped, not listed as a new transfer.
    waitForWriter();
    QTest::qWait(400);
    EXPECT_EQ(dialog.scannedRows().size(), kept);
    EXPECT_FALSE(dialog.transferRunning());
    EXPECT_EQ(pendingInRecovery(), kept);

    // The next transfer starts clean: no half record of the cancelled one.
    const int errorsBefore = int(dialog.errorLines().size());
    ASSERT_TRUE(pty.sendAll(record(7000) + record(7001)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transferEnded(dialog, int(kept) + 2); }, 10000))
        << dialog.scannedRows().size();
    QTest::qWait(300);
    EXPECT_EQ(dialog.scannedRows().size(), kept + 2);
    EXPECT_EQ(dialog.errorLines().size(), errorsBefore);
    EXPECT_EQ(dialog.scannedRows().last().bookingNumber, 7001);
}

// A program killed in the middle of a transfer leaves the received rows on
// disk; the next opening offers them and booking them gives the protocol an
// uninterrupted transfer gives.
TEST_P(ScannerTransferTest, RecoveredRowsBookAsAnUninterruptedTransfer)
{
    const int total = 40;
    const auto receiveAndBook = [&](int from, int to, int expectedRows) {
        return RunMobileScanner(*ctx, {QStringLiteral("LAG1"), QString(), QString(), 0}, nullptr, {},
                                [&](TDlgMobDat3 &dialog) {
                                    QTimer::singleShot(0, &dialog, [&, from, to, expectedRows] {
                                        EXPECT_TRUE(pty.sendAll(records(from, to)));
                                        if (QTest::qWaitFor([&] { return transferEnded(dialog, expectedRows); }, 20000))
                                            QTest::keyClick(&dialog, Qt::Key_Return);
                                        else
                                            dialog.reject();
                                    });
                                });
    };

    // Uninterrupted.
    EXPECT_EQ(receiveAndBook(0, total, total), total);
    const QStringList uninterrupted = protocol();
    ASSERT_FALSE(uninterrupted.isEmpty());
    EXPECT_FALSE(QFile::exists(recoveryFileName()));
    exec(QStringLiteral("delete from ~INVENTUR"));
    prompter.clear();

    // Interrupted after half of the records: the dialog goes without a booking.
    {
        TDlgMobDat3 dialog(*ctx);
        dialog.show();
        ASSERT_TRUE(pty.sendAll(records(0, total / 2)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return transferEnded(dialog, total / 2); }, 20000));
    }
    EXPECT_EQ(pendingInRecovery(), total / 2);
    EXPECT_TRUE(bookings().isEmpty());

    // The next opening offers the rows; the second half follows.
    prompter.answer(MsgResult::Yes);
    EXPECT_EQ(receiveAndBook(total / 2, total, total), total);
    ASSERT_GE(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.first().text.toStdString(),
              "Aus einer früheren Übertragung liegen noch 20 nicht verbuchte Datensätze vor.\r\n\r\n"
              "Sollen sie in die Liste geladen werden?\r\n(Bei \"Nein\" wird die Datei beiseitegelegt.)");
    EXPECT_EQ(prompter.lastText().toStdString(), "Es wurden 40 Datensätze verbucht.");
    EXPECT_EQ(protocol(), uninterrupted);

    // Booked rows are never offered again.
    EXPECT_FALSE(QFile::exists(recoveryFileName()));
    prompter.clear();
    TDlgMobDat3 again(*ctx);
    EXPECT_TRUE(again.scannedRows().isEmpty());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

// Booking can stop between rows; what is left stays in the recovery file
// and only that is offered next time.
TEST_P(ScannerTransferTest, CancelledBookingLeavesTheRestForNextTime)
{
    int rowsBooked = 0;
    const int booked = RunMobileScanner(
        *ctx, {}, nullptr,
        [&rowsBooked] {
            // The user presses "Abbrechen" of the progress while the third row is booked.
            if (++rowsBooked == 3) {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *progress = qobject_cast<QProgressDialog *>(w))
                        progress->cancel();
                }
            }
        },
        [&](TDlgMobDat3 &dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                EXPECT_TRUE(pty.sendAll(records(0, 10)));
                EXPECT_TRUE(QTest::qWaitFor([&] { return transferEnded(dialog, 10); }, 20000));
                dialog.accept();
            });
        });
    EXPECT_EQ(booked, 3);
    EXPECT_EQ(prompter.lastText().toStdString(),
              "Es wurden 3 Datensätze verbucht.\r\n7 Datensätze sind noch nicht verbucht; sie bleiben in der "
              "Wiederherstellungsdatei und werden beim nächsten Öffnen des Scanner-Dialogs angeboten.");
    EXPECT_EQ(bookings().size(), 3);
    EXPECT_EQ(pendingInRecovery(), 7);

    // Loaded again, they are the rows not yet booked.
    prompter.clear();
    prompter.answer(MsgResult::Yes);
    TDlgMobDat3 dialog(*ctx);
    QList<int> numbers;
    for (const ScanRow &row : dialog.scannedRows())
        numbers << row.bookingNumber.value_or(-1);
    EXPECT_EQ(numbers, (QList<int>{3, 4, 5, 6, 7, 8, 9}));
}

// A faulty row can be taken out before OK; it is not offered again.
TEST_P(ScannerTransferTest, RemovedRowIsNeitherBookedNorOffered)
{
    TDlgMobDat3 dialog(*ctx);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(pty.sendAll(records(0, 3) + "/3x\\1\\1\\100029\\310299\\10:04\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transferEnded(dialog, 4); }, 10000));
    // The faulty row has no booking number and is listed first.
    ASSERT_FALSE(dialog.scannedRows().first().bookingNumber);
    EXPECT_EQ(dialog.errorLines().size(), 2);
    auto *grid = child<QWidget>(&dialog, QStringLiteral("grdScan"));
    grid->setFocus();
    prompter.answer(MsgResult::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    ASSERT_EQ(dialog.scannedRows().size(), 3);
    EXPECT_EQ(prompter.lastText().toStdString(), "Soll die Zeile mit der Nummer \"100029\" aus der Liste entfernt werden?");
    for (const ScanRow &row : dialog.scannedRows())
        EXPECT_TRUE(row.bookingNumber.has_value());
    EXPECT_EQ(pendingInRecovery(), 3);
    // "Nein" keeps the row.
    prompter.answer(MsgResult::No);
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("btnZeileEntfernen")), Qt::LeftButton);
    EXPECT_EQ(dialog.scannedRows().size(), 3);
}

// Answered "Nein", the offer sets the file aside instead of deleting counts.
TEST_P(ScannerTransferTest, DeclinedRecoveryIsSetAside)
{
    {
        ScanRecoveryFile file(recoveryFileName());
        ASSERT_TRUE(file.load());
        ASSERT_GE(file.append(QString::fromLatin1(record(1).trimmed())), 0);
    }
    prompter.answer(MsgResult::No);
    TDlgMobDat3 dialog(*ctx);
    EXPECT_TRUE(dialog.scannedRows().isEmpty());
    EXPECT_FALSE(QFile::exists(recoveryFileName()));
    const QStringList aside = QDir(tempDir.path()).entryList({QStringLiteral("Scanner-Wiederherstellung-*.txt")});
    EXPECT_EQ(aside.size(), 1);
}

// The pseudo terminal needs the piece tables only; one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, ScannerTransferTest, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace
