/*
 * Runs the scanner transfer dialog against a real serial device. SetUp starts socat with two
 * linked pseudo-terminals in the test's temporary directory; the dialog is configured to open one
 * end, and the test writes scanner records into the other end through a raw file descriptor. The
 * test then waits for the dialog's parsed rows and checks their order and fields, the error lines
 * and the status messages. It also checks that every receive notification ran in the application's
 * main thread. TearDown closes the descriptor and stops socat before the base fixture is torn
 * down.
 */
#include "printers.h"
#include "scanner/core/serial.h"
#include "scanner/ui/dlgmobdat3.h"
#include "scannerfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vk;
using namespace vk::test;

namespace {

// A pair of virtual serial ports made by socat: the dialog opens one end,
// the test sends the scanner's records into the other.
class VirtualPortTest : public ScannerGuiTest
{
protected:
    void SetUp() override
    {
        ScannerGuiTest::SetUp();
        // Returns before starting socat when the base fixture skipped or failed, so TearDown then
        // finds no open descriptor and no running process.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            // When serversRequired() holds, FAIL() ends SetUp with a failure, so the skip below is
            // reached only when the tool is optional.
            if (serversRequired())
                FAIL() << "socat is missing (scripts/setup.sh installs it)";
            GTEST_SKIP() << "socat is missing";
        }
        portA = QDir(tempDir.path()).filePath(QStringLiteral("vkA"));
        portB = QDir(tempDir.path()).filePath(QStringLiteral("vkB"));
        // "-d -d" raises socat's logging level; each pty address creates a raw pseudo-terminal
        // without echo and a symlink at the given path, and these symlinks are what the dialog and
        // the test open.
        socatProcess.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                                   QStringLiteral("pty,raw,echo=0,link=") + portA,
                                   QStringLiteral("pty,raw,echo=0,link=") + portB});
        ASSERT_TRUE(socatProcess.waitForStarted(5000));
        // socat creates the links only after the process has started, so the test polls for both
        // paths instead of opening them at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(portA) && QFileInfo::exists(portB); }, 5000));
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal.
        scannerEnd = ::open(portB.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(scannerEnd, 0);
    }
    void TearDown() override
    {
        if (scannerEnd >= 0)
            ::close(scannerEnd);
        // terminate() asks socat to stop; only if it still runs after three seconds is it killed,
        // with a second wait for it to end.
        if (socatProcess.state() != QProcess::NotRunning) {
            socatProcess.terminate();
            if (!socatProcess.waitForFinished(3000)) {
                socatProcess.kill();
                socatProcess.waitForFinished(3000);
            }
        }
        ScannerGuiTest::TearDown();
    }
    void send(const QByteArray &bytes)
    {
        // The whole buffer must go out in one write call; a partial write fails the assertion.
        ASSERT_EQ(::write(scannerEnd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }

    QString portA;
    QString portB;
    QProcess socatProcess;
    // Stays -1 unless SetUp opened the write end, so TearDown closes only a descriptor that was
    // really opened.
    int scannerEnd = -1;
};

TEST_P(VirtualPortTest, TransferArrivesInOrderThroughTheUserInterfaceThread)
{
    // Points COM1 at the socat end portA with 19200 baud; the checks below confirm that the dialog
    // opened it with that rate and that FlowMode=1 gives fcNone.
    writeSettings("[Scanner]\r\nPort=0\r\nCOM1=" + portA.toLocal8Bit()
                  + "\r\nBaudrate=19200\r\nFlowMode=1\r\nVerzoegerung=1\r\n");
    // Watches the handler protocol next to the dialog's own handler; declared
    // first, as the dialog still reports its status when it is destroyed.
    int notifications = 0;
    // Starts true and is only ever ANDed, so a single notification outside the main thread keeps
    // it false for the rest of the test.
    bool inUserInterfaceThread = true;
    QStringList status;
    TDlgMobDat3 dialog(*ctx);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TSerial &serial = dialog.serial();
    ASSERT_TRUE(serial.IsOpen()) << prompter.lastText().toStdString();
    EXPECT_EQ(serial.DeviceBaudrate(), 19200);
    EXPECT_EQ(serial.FlowMode(), fcNone);

    QObject::connect(&serial, &TSerial::OnRxData, [&] {
        ++notifications;
        inUserInterfaceThread = inUserInterfaceThread && QThread::currentThread() == qApp->thread();
    });
    QObject::connect(&dialog, &TDlgMobDat3::statusBarChanged,
                     [&status](const QString &text, bool) { status.append(text); });

    // Four records terminated by CR LF, sent in one write. The fourth has "4x" as its first field,
    // so its row keeps no booking number and sorts first as row 0 with inventory 100029; the other
    // three become rows 1 to 3 in the order sent.
    send("/1\\1\\1\\100024\\150324\\10:01\r\n/2\\1\\3\\017324\\150324\\10:02\r\n"
         "/3\\1\\\\unbekannt\\150324\\10:03\r\n/4x\\1\\1\\100029\\310299\\10:04\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.scannedRows().size() == 4; }, 10000));
    // Gives pending events a moment to run, so the final status text has arrived before the checks
    // read it.
    QTest::qWait(300);

    const QList<ScanRow> &rows = dialog.scannedRows();
    ASSERT_EQ(rows.size(), 4);
    // Sorted by booking number; the unreadable one has none.
    EXPECT_EQ(rows.at(0).inventoryNumber.toStdString(), "100029");
    EXPECT_FALSE(rows.at(0).bookingNumber);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rows.at(i).bookingNumber, i);
    EXPECT_EQ(rows.at(1).inventoryNumber.toStdString(), "100024");
    EXPECT_EQ(rows.at(1).articleNumber.toStdString(), "M-100");
    EXPECT_EQ(rows.at(1).bookingDate, QDate(2024, 3, 15));
    EXPECT_EQ(rows.at(1).bookingTime.toStdString(), "10:01");
    EXPECT_EQ(rows.at(2).quantity, 3.0);
    EXPECT_EQ(rows.at(2).articleKind, 2);
    EXPECT_EQ(rows.at(3).quantity, 1.0);
    EXPECT_FALSE(rows.at(3).articleKind);
    // Both faults of the fourth record are reported in field order, while its row is still kept.
    EXPECT_EQ(dialog.errorLines(), (QStringList{QStringLiteral("Fehler in Lfd.Nr:4x!"),
                                                QStringLiteral("Fehler in Buch.datum:31.02.99!")}));
    EXPECT_EQ(dialog.findChild<QTabWidget *>(QStringLiteral("pcMobDat"))->currentWidget()->objectName().toStdString(),
              "tsDaten");
    EXPECT_TRUE(inUserInterfaceThread);
    EXPECT_EQ(status.first().toStdString(), "Bitte warten, die Daten werden eingelesen...");
    EXPECT_EQ(status.last().toStdString(), "Datensätze wurden eingelesen!");

    // A second transfer adds to the rows.
    const int before = notifications;
    // Sent without a line terminator; the wait below still expects it to become the fifth row.
    send("/5\\1\\2\\300001\\150324\\10:05");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.scannedRows().size() == 5; }, 10000));
    // Proves that the receive signal fired again for the second transfer.
    EXPECT_GT(notifications, before);
    EXPECT_EQ(dialog.scannedRows().last().inventoryNumber.toStdString(), "300001");
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

// The transfer needs the piece tables only; one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, VirtualPortTest, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace
