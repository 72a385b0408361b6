/*
 * Tests the mobile scanner capture dialog TDlgMobDat3 with the serial port opened on the slave
 * side of a pseudo-terminal pair, once for each storage engine. Each test writes a [Scanner]
 * settings section first: COMn keys map a port label to a device path, Geraet names a device
 * directly, and Port, Baudrate, FlowMode and Verzoegerung choose the port and its parameters. The
 * dialog opens the port by the time openDialog returns, so tests check serial() and the prompter's
 * message log right afterwards. Later tests cover key handling, writing the settings back on
 * close, sample rows and sorting, importing a booking file, changing the port through the modal
 * port dialog, and booking rows through RunMobileScanner.
 */
#include "printers.h"
#include "common/profilefile.h"
#include "ptypair.h"
#include "scanner/core/serialdevice.h"
#include "scanner/core/serial.h"
#include "scanner/ui/dlgmobdat3.h"
#include "scanner/ui/dlgportwahl.h"
#include "scanner/ui/mobilescannerbooking.h"
#include "scanner/ui/radiogroup.h"
#include "scannerfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class ScannerDialogTest : public ScannerGuiTest
{
protected:
    // Every test needs a working pty; the fatal assertion stops a test before any dialog tries to
    // open an invalid slave path.
    void SetUp() override
    {
        ScannerGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pty.valid());
    }

    // The port is opened, and any failure is reported, before this returns, which is why tests
    // inspect serial() and prompter straight after it.
    std::unique_ptr<TDlgMobDat3> openDialog()
    {
        auto dialog = std::make_unique<TDlgMobDat3>(*ctx);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    void click(const QWidget *root, const QString &name)
    {
        QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
    }
    // Page shown in the pcMobDat tab widget; used to check which page a fresh dialog starts on.
    static QWidget *currentPage(const TDlgMobDat3 &dialog)
    {
        return child<QTabWidget>(&dialog, QStringLiteral("pcMobDat"))->currentWidget();
    }
    // Inventory numbers of scannedRows() in their current order, so sort and import results can be
    // compared as one list.
    static QStringList numbers(const TDlgMobDat3 &dialog)
    {
        QStringList list;
        for (const ScanRow &row : dialog.scannedRows())
            list.append(row.inventoryNumber);
        return list;
    }
    // Writes content under name in the fixture's temp directory and returns the full path; the
    // file closes at the end of scope, so the data is flushed before the dialog reads it. A failed
    // open is recorded but not fatal.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(tempDir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Its slavePath() is the device path the settings map COM labels or Geraet to.
    PtyPair pty;
};

// Only COM3 is mapped and no Port key is given, so COM3 is used. The defaults are 9600 baud, no
// flow control, 8 data bits without parity, no error notification, queues of 65535 and 2048 bytes
// and a delay of 20, and opening must show no message.
TEST_P(ScannerDialogTest, DefaultSettingsOpenCom3At9600WithoutHandshake)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const auto dialog = openDialog();
    const TSerial &serial = dialog->serial();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_TRUE(serial.IsOpen());
    EXPECT_EQ(serial.Port(), 3);
    EXPECT_EQ(serial.EffectiveDeviceName(), pty.slavePath());
    EXPECT_EQ(serial.Baudrate(), 9600);
    EXPECT_EQ(serial.DeviceBaudrate(), 9600);
    EXPECT_EQ(serial.FlowMode(), fcNone);
    EXPECT_EQ(serial.DataBits(), d8bit);
    EXPECT_EQ(serial.Parity(), paNone);
    EXPECT_FALSE(serial.CheckParity());
    EXPECT_EQ(serial.NotifyErrors(), neNone);
    EXPECT_EQ(serial.RxQueueSize(), 65535);
    EXPECT_EQ(serial.TxQueueSize(), 2048);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Mobile Daten erfassen");
    EXPECT_EQ(child<QPushButton>(dialog.get(), QStringLiteral("fcShapeBtnCOM"))->text().toStdString(), "«««« COM3");
    EXPECT_EQ(currentPage(*dialog)->objectName().toStdString(), "tsAnweisung");
    EXPECT_EQ(child<QSpinBox>(dialog.get(), QStringLiteral("editVerzoegerung"))->value(), 20);
}

// Port is a zero-based index: Port=0 selects COM1 and its mapping; FlowMode=2 gives fcRTS_CTS, and
// Verzoegerung sets the delay spin box.
TEST_P(ScannerDialogTest, StoredRateAndHandshakeApply)
{
    writeSettings("[Scanner]\r\nPort=0\r\nCOM1=" + pty.slavePath().toLocal8Bit()
                  + "\r\nBaudrate=38400\r\nFlowMode=2\r\nVerzoegerung=3\r\n");
    const auto dialog = openDialog();
    EXPECT_TRUE(dialog->serial().IsOpen());
    EXPECT_EQ(dialog->serial().DeviceBaudrate(), 38400);
    EXPECT_EQ(dialog->serial().FlowMode(), fcRTS_CTS);
    EXPECT_EQ(child<QSpinBox>(dialog.get(), QStringLiteral("editVerzoegerung"))->value(), 3);
    EXPECT_EQ(child<QPushButton>(dialog.get(), QStringLiteral("fcShapeBtnCOM"))->text().toStdString(), "«««« COM1");
}

// One message that names the port and the cause; the dialog stays usable.
TEST_P(ScannerDialogTest, PortThatCannotBeOpenedIsReportedOnceAndTheDialogStaysUsable)
{
    // Two causes are covered: a COM3 mapping to a path that does not exist, whose text names both
    // label and path and points to changing the port, and Geraet=/dev/null, which exists but is
    // not a serial interface and is named by path only.
    const QString missing = QDir(tempDir.path()).filePath(QStringLiteral("fehlt"));
    struct Case
    {
        QByteArray settings;
        std::string text;
    };
    const QList<Case> cases = {
        {"[Scanner]\r\nCOM3=" + missing.toLocal8Bit() + "\r\n",
         "Der Scanner-Port COM3 (" + missing.toStdString()
             + ") kann nicht geöffnet werden.\r\n\r\nDas Gerät ist nicht vorhanden. Bitte prüfen Sie, ob die "
               "Übertragungseinheit angeschlossen ist, oder wählen Sie mit \"COM-Port ändern\" den richtigen Port."},
        {"[Scanner]\r\nGeraet=/dev/null\r\n",
         "Der Scanner-Port /dev/null kann nicht geöffnet werden.\r\n\r\n"
         "Das Gerät ist keine serielle Schnittstelle."},
    };
    // The log is cleared for each case; each dialog must show one warning and beep once, and the
    // Test button must still produce three sample rows while the port is closed.
    for (const Case &c : cases) {
        prompter.clear();
        writeSettings(c.settings);
        const auto dialog = openDialog();
        EXPECT_FALSE(dialog->serial().IsOpen());
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown.at(0).icon, MsgIcon::Warning);
        EXPECT_EQ(prompter.shown.at(0).text.toStdString(), c.text);
        EXPECT_EQ(prompter.beeps, 1);
        click(dialog.get(), QStringLiteral("btnTest"));
        EXPECT_EQ(dialog->scannedRows().size(), 3);
    }
}

// A second user of the port (another program) is named as such.
// Each cause of a failed open has its own text; the group hint only where a
// group is named.
TEST(ScannerPortMessage, NamesThePortAndTheCause)
{
    // Calls the static text builder directly, with no device involved: the label, failure kind,
    // owning group and system error go in, and the result is a fixed first line plus one cause.
    // The group hint appears only for NoPermission with a non-empty group, Busy ignores the group,
    // and Other quotes the system text.
    struct Case
    {
        SerialOpenFailure failure;
        QString group;
        std::string cause;
    };
    const QList<Case> cases = {
        {SerialOpenFailure::NoPermission, QStringLiteral("dialout"),
         "Sie haben keine Berechtigung, das Gerät zu öffnen.\r\nDer Benutzer muss Mitglied der Gruppe \"dialout\" "
         "sein, der das Gerät gehört (danach neu anmelden)."},
        {SerialOpenFailure::NoPermission, QString(), "Sie haben keine Berechtigung, das Gerät zu öffnen."},
        {SerialOpenFailure::Busy, QStringLiteral("dialout"),
         "Der Port wird bereits von einem anderen Programm benutzt. Bitte beenden Sie dieses Programm und öffnen "
         "Sie den Dialog erneut."},
        {SerialOpenFailure::Other, QString(), "Meldung des Systems: Input/output error"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TDlgMobDat3::openFailureText(QStringLiteral("ttyUSB0"), c.failure, c.group,
                                               QStringLiteral("Input/output error"))
                      .toStdString(),
                  "Der Scanner-Port ttyUSB0 kann nicht geöffnet werden.\r\n\r\n" + c.cause);
    }
}

// The first dialog holds the device, so the second fails with the Busy text naming the path; one
// message in total means the first open showed none.
TEST_P(ScannerDialogTest, PortInUseIsNamedAsSuch)
{
    writeSettings("[Scanner]\r\nGeraet=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const auto first = openDialog();
    ASSERT_TRUE(first->serial().IsOpen());
    const auto second = openDialog();
    EXPECT_FALSE(second->serial().IsOpen());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText().toStdString(),
              "Der Scanner-Port " + pty.slavePath().toStdString()
                  + " kann nicht geöffnet werden.\r\n\r\nDer Port wird bereits von einem anderen Programm benutzt. "
                    "Bitte beenden Sie dieses Programm und öffnen Sie den Dialog erneut.");
}

// A handshake the platform cannot run is named when the port opens without it.
TEST_P(ScannerDialogTest, UnavailableHandshakeIsReportedWhenOpening)
{
    // FlowMode=0 requests DTR/DSR. FlowMode() reports it either way; since platform support
    // varies, both outcomes are accepted, and only when SerialDevice cannot run it is
    // HandshakeUnavailable set and one message shown.
    writeSettings("[Scanner]\r\nGeraet=" + pty.slavePath().toLocal8Bit() + "\r\nFlowMode=0\r\n");
    const auto dialog = openDialog();
    EXPECT_TRUE(dialog->serial().IsOpen());
    EXPECT_EQ(dialog->serial().FlowMode(), fcDTR_DSR);
    if (SerialDevice::supportsFlowControl(fcDTR_DSR)) {
        EXPECT_TRUE(prompter.shown.isEmpty());
        return;
    }
    EXPECT_TRUE(dialog->serial().HandshakeUnavailable());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText().toStdString(),
              "Die Flusskontrolle DTR/DSR ist an diesem Port nicht verfügbar; der Scanner-Port "
                  + pty.slavePath().toStdString() + " wurde ohne Handshake geöffnet.");
}

// A Baudrate that is no number gives one error with the conversion text and leaves the port
// closed, while ErrorCode() stays 0.
TEST_P(ScannerDialogTest, StoredRateThatIsNoNumberLeavesThePortClosed)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\nBaudrate=schnell\r\nFlowMode=2\r\n");
    const auto dialog = openDialog();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
    EXPECT_EQ(prompter.lastText().toStdString(), "'schnell' ist kein gültiger Integerwert");
    EXPECT_FALSE(dialog->serial().IsOpen());
    EXPECT_EQ(dialog->serial().FlowMode(), fcXON_XOF);
    EXPECT_EQ(dialog->serial().ErrorCode(), 0);
}

// 28800 parses as a number but is not an accepted rate: one message is shown, yet the port still
// opens at 9600.
TEST_P(ScannerDialogTest, UnlistedRateKeeps9600)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\nBaudrate=28800\r\n");
    const auto dialog = openDialog();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText().toStdString(), "Baudrate is not valid");
    EXPECT_TRUE(dialog->serial().IsOpen());
    EXPECT_EQ(dialog->serial().DeviceBaudrate(), 9600);
}

// Return on the first page does nothing; once pcMobDat shows index 1, Return in grdScan accepts
// and closes, and Escape on a fresh dialog rejects.
TEST_P(ScannerDialogTest, EnterConfirmsOnlyOnTheDataPage)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const auto dialog = openDialog();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    child<QTabWidget>(dialog.get(), QStringLiteral("pcMobDat"))->setCurrentIndex(1);
    QTest::keyClick(child<QTableView>(dialog.get(), QStringLiteral("grdScan")), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    const auto second = openDialog();
    QTest::keyClick(second.get(), Qt::Key_Escape);
    EXPECT_EQ(second->result(), QDialog::Rejected);
}

// Closing through btnAbort writes the Scanner section back. Existing keys keep their place and
// value, and the changed delay plus the missing Port and FlowMode keys are appended: Port=2 is the
// zero-based index of COM3, and FlowMode=1 is what the default no-handshake mode is stored as. The
// Path section is untouched, and the dialog width goes to the separate user settings file.
TEST_P(ScannerDialogTest, ClosingWritesTheScannerKeysBack)
{
    const QByteArray device = pty.slavePath().toLocal8Bit();
    writeSettings("[Path]\r\nUser=/home\r\n[Scanner]\r\nCOM3=" + device + "\r\nBaudrate=19200\r\n");
    {
        // Scoped so the dialog is destroyed before the settings file is read back.
        const auto dialog = openDialog();
        auto *delay = child<QSpinBox>(dialog.get(), QStringLiteral("editVerzoegerung"));
        delay->setValue(7);
        click(dialog.get(), QStringLiteral("btnAbort"));
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_EQ(settingsContent().toStdString(), "[Path]\r\nUser=/home\r\n[Scanner]\r\nCOM3=" + device.toStdString()
                                                   + "\r\nBaudrate=19200\r\nVerzoegerung=7\r\nPort=2\r\nFlowMode=1\r\n");
    ProfileFile user(ctx->userSettingsFile);
    user.load();
    EXPECT_TRUE(user.hasKey(QStringLiteral("DlgMobDat3"), QStringLiteral("Width")));
}

// btnTest adds three sample rows completed from article data, and column 10 shows the booking kind
// as Miete or Verkauf. QComboBox::setCurrentIndex does not emit activated, so the test emits it by
// hand to make the chosen sort take effect.
TEST_P(ScannerDialogTest, SampleRowsAreCompletedAndSortable)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const auto dialog = openDialog();
    child<QTabWidget>(dialog.get(), QStringLiteral("pcMobDat"))->setCurrentIndex(1);
    click(dialog.get(), QStringLiteral("btnTest"));
    ASSERT_EQ(dialog->scannedRows().size(), 3);
    EXPECT_EQ(child<QLabel>(dialog.get(), QStringLiteral("labAnzahl"))->text().toStdString(), "3");
    const ScanRow &first = dialog->scannedRows().first();
    EXPECT_EQ(first.articleNumber.toStdString(), "M-100");
    EXPECT_EQ(first.user.toStdString(), "TEST");
    const QAbstractItemModel *model = child<QTableView>(dialog.get(), QStringLiteral("grdScan"))->model();
    EXPECT_EQ(model->index(0, 10).data().toString().toStdString(), "Miete");
    EXPECT_EQ(model->index(2, 10).data().toString().toStdString(), "Verkauf");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Buch.-\nNr.");

    auto *sort = child<QComboBox>(dialog.get(), QStringLiteral("cboSort"));
    sort->setCurrentIndex(sort->findText(QStringLiteral("INVENTARNR")));
    Q_EMIT sort->activated(sort->currentIndex());
    EXPECT_EQ(numbers(*dialog), (QStringList{QStringLiteral("017324"), QStringLiteral("100024"),
                                             QStringLiteral("100029")}));
    sort->setCurrentIndex(sort->findText(QStringLiteral("BUCHDATUM;BUCHZEIT")));
    Q_EMIT sort->activated(sort->currentIndex());
    EXPECT_EQ(numbers(*dialog).last().toStdString(), "100029");
}

// The file holds pairs of lines, a number followed by a quantity. 100024/1 and 017324/2,5 are
// taken, with 2,5 stored as 2.0; the 21-character number gives one error message and its pair is
// skipped; 999999/0 is taken. The rows get today's date, an 8-character time and their article
// number (V-200 for 017324), and the dialog closes as accepted.
TEST_P(ScannerDialogTest, BookingFileAddsRowsAndConfirms)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const QString file = writeFile(QStringLiteral("buchungen.txt"),
                                   "100024\r\n1\r\n017324\r\n2,5\r\n123456789012345678901\r\n1\r\n999999\r\n0\r\n");
    const auto dialog = openDialog();
    prompter.answerFile(file);
    click(dialog.get(), QStringLiteral("btnImport"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(numbers(*dialog), (QStringList{QStringLiteral("100024"), QStringLiteral("017324"),
                                             QStringLiteral("999999")}));
    const QList<ScanRow> &rows = dialog->scannedRows();
    EXPECT_EQ(rows.at(1).bookingNumber, 1);
    EXPECT_EQ(rows.at(1).quantity, 2.0);
    EXPECT_EQ(rows.at(2).bookingNumber, 3);
    EXPECT_EQ(rows.at(2).quantity, 0.0);
    EXPECT_EQ(rows.at(0).bookingDate, QDate::currentDate());
    EXPECT_EQ(rows.at(0).bookingTime.size(), 8);
    EXPECT_EQ(rows.at(1).articleNumber.toStdString(), "V-200");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText().toStdString(),
              "Beim Import der Nummern ist ein Fehler aufgetreten.\r\n\r\n"
              "Die Nummer \"123456789012345678901\" ist länger als 20 Zeichen.");
}

// A path that does not exist gives one error naming the file, keeps the dialog open and adds no
// rows.
TEST_P(ScannerDialogTest, BookingFileThatCannotBeOpened)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const QString missing = QDir(tempDir.path()).filePath(QStringLiteral("fehlt.txt"));
    const auto dialog = openDialog();
    prompter.answerFile(missing);
    click(dialog.get(), QStringLiteral("btnImport"));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Die Datei \"") + missing
                                       + QStringLiteral("\" konnte nicht geöffnet werden!\r\n"
                                                        "Bitte überprüfen Verzeichnis/Namen und Zugriffsrechte darauf!"));
    EXPECT_TRUE(dialog->scannedRows().isEmpty());
}

// A second pty is mapped to COM1. After the change the serial object is open on that device, the
// stored portIndex is 0, and the arrow button names COM1.
TEST_P(ScannerDialogTest, PortChangeReopensOnTheNewPort)
{
    PtyPair other;
    ASSERT_TRUE(other.valid());
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\nCOM1=" + other.slavePath().toLocal8Bit()
                  + "\r\n");
    const auto dialog = openDialog();
    ASSERT_TRUE(dialog->serial().IsOpen());
    bool handled = false;
    // The port dialog is modal, so the click below blocks in its event loop; this zero-delay timer
    // runs inside that loop, picks radio button 0 (COM1), queues Yes for the question the change
    // raises and presses OK. handled proves the modal dialog was found.
    QTimer::singleShot(0, [&] {
        auto *portDialog = qobject_cast<TDlgPortWahl *>(QApplication::activeModalWidget());
        if (!portDialog)
            return;
        QTest::mouseClick(portDialog->findChild<RadioGroup *>(QStringLiteral("rgrpPort"))->button(0), Qt::LeftButton);
        prompter.answer(MsgResult::Yes);
        QTest::mouseClick(portDialog->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        handled = true;
    });
    click(dialog.get(), QStringLiteral("btnPortWahl"));
    ASSERT_TRUE(handled);
    EXPECT_TRUE(dialog->serial().IsOpen());
    EXPECT_EQ(dialog->serial().Port(), 1);
    EXPECT_EQ(dialog->serial().EffectiveDeviceName(), other.slavePath());
    EXPECT_EQ(dialog->scannerSettings().portIndex, 0);
    // The arrow names the port now open.
    EXPECT_EQ(child<QPushButton>(dialog.get(), QStringLiteral("fcShapeBtnCOM"))->text().toStdString(), "«««« COM1");
}

// The last callback receives the dialog and posts a click on btnImport through a zero-delay timer,
// so the click arrives once the dialog's event loop runs; the import of two pairs then accepts.
// With multiStore on and branch F1 selected, the return value, the per-row callback count and the
// stored rows all show two bookings: 100024 as rental 1 and 017324 as sale 4 in F1.
TEST_P(ScannerDialogTest, ConfirmedRowsAreBookedForTheCapturePage)
{
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    const QString file = writeFile(QStringLiteral("b.txt"), "100024\r\n1\r\n017324\r\n4\r\n");
    ctx->multiStore = true;
    ctx->setSelectedBranch(QStringLiteral("F1"));
    prompter.answerFile(file);
    int rowsBooked = 0;
    const int booked = RunMobileScanner(
        *ctx, {QStringLiteral("LAG1"), QStringLiteral("Hilti"), QStringLiteral("Bem"), 0}, nullptr,
        [&rowsBooked] { ++rowsBooked; },
        [this](TDlgMobDat3 &dialog) {
            QTimer::singleShot(0, &dialog, [this, &dialog] { click(&dialog, QStringLiteral("btnImport")); });
        });
    EXPECT_EQ(booked, 2);
    EXPECT_EQ(rowsBooked, 2);
    EXPECT_EQ(prompter.lastText().toStdString(), "Es wurden 2 Datensätze verbucht.");
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).number.toStdString(), "100024");
    EXPECT_DOUBLE_EQ(rows.at(0).rental, 1);
    EXPECT_EQ(rows.at(1).branch.toStdString(), "F1");
    EXPECT_DOUBLE_EQ(rows.at(1).sale, 4);
}

// With multiStore on but no branch selected, RunMobileScanner returns -1 after a message, never
// calls the dialog callback and books nothing.
TEST_P(ScannerDialogTest, MultiStoreWithoutBranchDoesNotOpenTheDialog)
{
    ctx->multiStore = true;
    bool shown = false;
    EXPECT_EQ(RunMobileScanner(*ctx, {}, nullptr, {}, [&shown](TDlgMobDat3 &) { shown = true; }), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompter.lastText().toStdString(),
              "Bitte zuerst eine Filiale wählen! Ohne Filiale kann nicht gespeichert werden!");
    EXPECT_TRUE(bookings().isEmpty());
}

// Runs each test once per engine from testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ScannerDialogTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
