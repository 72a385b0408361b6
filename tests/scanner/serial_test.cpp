/*
 * Tests TSerial, a serial port component, against a pseudo terminal whose slave side is reached
 * through a symbolic link in a temporary directory. Most tests open the component through that
 * link and then remove it. Any later re-open then fails with ENOENT, which shows through IsOpen
 * and ErrorCode, and the setter suite uses this to tell which property changes re-open the port.
 * Parameterised suites cover setters, accepted baud rates, line settings as the pty's termios
 * reports them, and the termios adapter on its own. Further tests cover error reporting, open
 * failures, receive-thread events and message framing. ScriptedPrompter records the dialogs the
 * component would show, so tests check them without a user.
 */
#include "printers.h"
#include "ptypair.h"
#include "platform/termiosextras.h"
#include "scanner/core/serial.h"
#include "support/scriptedprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace vk;
using vk::test::PtyPair;
using vk::test::ScriptedPrompter;

namespace {

// Each test gets a fresh pty pair, temporary directory and prompter. SetUp ends the test with a
// fatal failure if the pty or the directory is unusable or the link cannot be made.
class SerialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        ASSERT_TRUE(dir.isValid());
        // Tests pass this link path, never the slave path itself, to SetDeviceName. Removing the
        // link therefore makes the device name unresolvable while an already open descriptor keeps
        // working.
        link = QDir(dir.path()).filePath(QStringLiteral("com"));
        ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    }

    // Opens through a link the test can take away, so that a re-open
    // shows as a failed open.
    void openThroughLink(TSerial &serial)
    {
        serial.SetDeviceName(link);
        serial.SetActive(true);
        // ErrorCode is streamed into the failure message so a failed open shows its errno.
        ASSERT_TRUE(serial.IsOpen()) << serial.ErrorCode();
        ASSERT_EQ(serial.ErrorCode(), 0);
    }
    void breakLink() { ASSERT_TRUE(QFile::remove(link)); }
    // With the link removed, only a re-open attempt yields ENOENT here. A port that stays open, or
    // one that closes with another error code, does not count as reopened.
    static bool reopened(const TSerial &serial) { return !serial.IsOpen() && serial.ErrorCode() == ENOENT; }

    static bool waitFor(const std::function<bool()> &condition, int ms = 3000)
    {
        // qWaitFor keeps processing events while it polls, so queued signals from the receive
        // thread reach their handlers during the wait. It returns false if the condition is still
        // false after ms milliseconds.
        return QTest::qWaitFor(condition, ms);
    }

    PtyPair pty;
    QTemporaryDir dir;
    QString link;
    // Records each dialog the component asks for; tests inspect shown and lastText instead of a
    // user answering.
    ScriptedPrompter prompter;
};

TEST_F(SerialTest, StartsClosedWithItsDefaults)
{
    TSerial serial(&prompter);
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(serial.Port(), 1);
    EXPECT_EQ(serial.Baudrate(), 9600);
    EXPECT_EQ(serial.Parity(), paNone);
    EXPECT_EQ(serial.DataBits(), d7bit);
    EXPECT_EQ(serial.StopBits(), st1bit);
    EXPECT_EQ(serial.RxQueueSize(), 1024);
    EXPECT_EQ(serial.TxQueueSize(), 1024);
    EXPECT_EQ(serial.FlowMode(), fcNone);
    EXPECT_TRUE(serial.CheckParity());
    EXPECT_EQ(serial.RxEventMode(), rxNormal);
    EXPECT_EQ(serial.MessageStartChar(), 2);
    EXPECT_EQ(serial.MessageEndChar(), 3);
    EXPECT_EQ(serial.MessageAppendCount(), 0);
    EXPECT_EQ(serial.NotifyErrors(), neDialog);
    EXPECT_EQ(serial.ErrorCode(), 0);
    EXPECT_EQ(serial.RxWaiting(), 0);
    EXPECT_EQ(serial.TxWaiting(), 0);
    EXPECT_EQ(serial.DeviceBaudrate(), 0);
    // Port 1 yields /dev/ttyS0 as long as no device name has been set.
    EXPECT_EQ(serial.EffectiveDeviceName().toStdString(), "/dev/ttyS0");
}

TEST_F(SerialTest, PortNumbersOutsideOneToNineAreRefused)
{
    TSerial serial(&prompter);
    // A refused value returns false and leaves Port at its default of 1.
    EXPECT_FALSE(serial.SetPort(0));
    EXPECT_FALSE(serial.SetPort(10));
    EXPECT_EQ(serial.Port(), 1);
    EXPECT_TRUE(serial.SetPort(9));
    EXPECT_EQ(serial.Port(), 9);
    EXPECT_TRUE(serial.SetPort(3));
    // Port 3 gives ttyS2, so the device index is Port minus one.
    EXPECT_EQ(serial.EffectiveDeviceName().toStdString(), "/dev/ttyS2");
}

// --- Setters ----------------------------------------------------------------

struct SetterCase
{
    const char *name;
    // Writes the value the property already holds after construction, so the call repeats the
    // current value.
    std::function<void(TSerial &)> setSame;
    // Writes a value that differs from the default.
    std::function<void(TSerial &)> setNew;
    // True only for the two queue sizes, where even an unchanged value re-opens the port.
    bool sameValueReopens;
};

class SerialSetterTest : public SerialTest, public ::testing::WithParamInterface<SetterCase>
{
};

// The link is broken before the setter runs, so an unwanted re-open would show as ENOENT.
// NotifyErrors is neNone, so a failed re-open must not add a dialog either.
TEST_P(SerialSetterTest, SameValueKeepsAnOpenPort)
{
    TSerial serial(&prompter);
    serial.SetNotifyErrors(neNone);
    openThroughLink(serial);
    breakLink();
    GetParam().setSame(serial);
    EXPECT_EQ(reopened(serial), GetParam().sameValueReopens);
    if (!GetParam().sameValueReopens) {
        EXPECT_TRUE(serial.IsOpen());
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SerialSetterTest, NewValueReopensAnOpenPort)
{
    TSerial serial(&prompter);
    serial.SetNotifyErrors(neNone);
    openThroughLink(serial);
    breakLink();
    // Any changed value re-opens the port; with the link gone, that re-open fails with ENOENT,
    // which is what reopened checks.
    GetParam().setNew(serial);
    EXPECT_TRUE(reopened(serial));
}

// The link is intact here, so an open attempt would succeed; IsOpen staying false shows the setter
// only stores the value on a closed port.
TEST_P(SerialSetterTest, NewValueLeavesAClosedPortClosed)
{
    TSerial serial(&prompter);
    serial.SetNotifyErrors(neNone);
    serial.SetDeviceName(link);
    GetParam().setNew(serial);
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(serial.ErrorCode(), 0);
}

// Each same-value lambda writes a constructor default checked in StartsClosedWithItsDefaults, for
// example 9600 baud, 7 data bits and port 1. The new DeviceName is the link path with 2 appended.
// Test names come from the case name.
INSTANTIATE_TEST_SUITE_P(
    Setters, SerialSetterTest,
    ::testing::Values(
        SetterCase{"Port", [](TSerial &s) { s.SetPort(1); }, [](TSerial &s) { s.SetPort(4); }, false},
        SetterCase{"Baudrate", [](TSerial &s) { s.SetBaudrate(9600); }, [](TSerial &s) { s.SetBaudrate(19200); },
                   false},
        SetterCase{"Parity", [](TSerial &s) { s.SetParity(paNone); }, [](TSerial &s) { s.SetParity(paEven); }, false},
        SetterCase{"DataBits", [](TSerial &s) { s.SetDataBits(d7bit); }, [](TSerial &s) { s.SetDataBits(d8bit); },
                   false},
        SetterCase{"StopBits", [](TSerial &s) { s.SetStopBits(st1bit); }, [](TSerial &s) { s.SetStopBits(st2bit); },
                   false},
        SetterCase{"FlowMode", [](TSerial &s) { s.SetFlowMode(fcNone); }, [](TSerial &s) { s.SetFlowMode(fcRTS_CTS); },
                   false},
        SetterCase{"CheckParity", [](TSerial &s) { s.SetCheckParity(true); },
                   [](TSerial &s) { s.SetCheckParity(false); }, false},
        SetterCase{"DeviceName", [](TSerial &s) { s.SetDeviceName(s.DeviceName()); },
                   [](TSerial &s) { s.SetDeviceName(s.DeviceName() + QStringLiteral("2")); }, false},
        SetterCase{"RxQueueSize", [](TSerial &s) { s.SetRxQueueSize(1024); },
                   [](TSerial &s) { s.SetRxQueueSize(4096); }, true},
        SetterCase{"TxQueueSize", [](TSerial &s) { s.SetTxQueueSize(1024); },
                   [](TSerial &s) { s.SetTxQueueSize(4096); }, true}),
    [](const ::testing::TestParamInfo<SetterCase> &info) { return std::string(info.param.name); });

struct RateCase
{
    qint32 rate;
    // Whether SetBaudrate must return true for rate.
    bool accepted;
};

class SerialRateTest : public SerialTest, public ::testing::WithParamInterface<RateCase>
{
};

// The port is opened at the default 9600 first, so a refused rate must leave both the stored and
// the device rate at 9600. The invalid-rate error dialog appears even though NotifyErrors is
// neNone.
TEST_P(SerialRateTest, OnlyTheRatesOfTheTableAreAccepted)
{
    TSerial serial(&prompter);
    serial.SetNotifyErrors(neNone);
    openThroughLink(serial);
    const RateCase &c = GetParam();
    EXPECT_EQ(serial.SetBaudrate(c.rate), c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(prompter.shown.isEmpty());
        EXPECT_EQ(serial.Baudrate(), c.rate);
        // The driver runs the line at the new rate.
        EXPECT_EQ(serial.DeviceBaudrate(), c.rate);
    } else {
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
        EXPECT_EQ(prompter.lastText().toStdString(), "Baudrate is not valid");
        EXPECT_EQ(serial.Baudrate(), 9600);
        EXPECT_EQ(serial.DeviceBaudrate(), 9600);
    }
    EXPECT_TRUE(serial.IsOpen());
}

// 28800 and 56000 lie between accepted rates yet are refused, so acceptance goes by a list of
// rates, not by a range; 0 and a negative rate are refused too.
INSTANTIATE_TEST_SUITE_P(Rates, SerialRateTest,
                         ::testing::Values(RateCase{300, true}, RateCase{14400, true}, RateCase{115200, true},
                                           RateCase{28800, false}, RateCase{56000, false}, RateCase{0, false},
                                           RateCase{-9600, false}),
                         [](const ::testing::TestParamInfo<RateCase> &info) {
                             // gtest parameter names may not contain a minus sign, so -9600
                             // becomes minus9600.
                             return (info.param.rate < 0 ? "minus" : "") + std::to_string(std::abs(info.param.rate));
                         });

// --- Line settings ------------------------------------------------------------

struct LineCase
{
    const char *name;
    eFlowControl flow;
    bool checkParity;
    eDataBits dataBits;
    eParity parity;
    eStopBits stopBits;
    // Expected flag word of the control block for this combination.
    quint32 flags;
    // Bits that must all be set in the pty's c_cflag; cflagClear lists bits that must all be
    // clear, and the iflag pair does the same for c_iflag.
    tcflag_t cflagSet;
    tcflag_t cflagClear;
    tcflag_t iflagSet;
    tcflag_t iflagClear;
};

class SerialLineTest : public SerialTest, public ::testing::WithParamInterface<LineCase>
{
};

// Every property is set while the port is closed and applied by the one open. The test then reads
// back both the control block the component built and the termios the pty reports.
TEST_P(SerialLineTest, PropertiesReachTheDevice)
{
    const LineCase &c = GetParam();
    TSerial serial(&prompter);
    serial.SetFlowMode(c.flow);
    serial.SetCheckParity(c.checkParity);
    serial.SetDataBits(c.dataBits);
    serial.SetParity(c.parity);
    serial.SetStopBits(c.stopBits);
    serial.SetBaudrate(19200);
    openThroughLink(serial);

    const SerialControlBlock &block = serial.ControlBlock();
    EXPECT_EQ(block.length, 28u);
    EXPECT_EQ(block.baudRate, 19200);
    EXPECT_EQ(block.flags, c.flags);
    EXPECT_EQ(block.byteSize, c.dataBits == d7bit ? 7 : 8);
    EXPECT_EQ(block.parity, quint8(c.parity));
    // stopBits holds 0 for one stop bit and 2 for two, so it is a code, not a count.
    EXPECT_EQ(block.stopBits, c.stopBits == st1bit ? 0 : 2);
    EXPECT_EQ(block.xonChar, 17);
    EXPECT_EQ(block.xoffChar, 19);
    EXPECT_EQ(block.errorChar, 63);

    // A pseudo terminal always runs 8 bits without parity bit (its driver
    // resets CSIZE and PARENB); everything else stays as the block says.
    const termios tio = pty.lineSettings();
    // Masking with cflagSet and comparing to it requires every listed bit set; masking with
    // cflagClear and comparing to zero requires each listed bit clear. For XonXoff, PARODD and
    // CSTOPB must be set while CMSPAR and CRTSCTS are clear.
    EXPECT_EQ(tio.c_cflag & c.cflagSet, c.cflagSet);
    EXPECT_EQ(tio.c_cflag & c.cflagClear, 0u);
    EXPECT_EQ(tio.c_iflag & c.iflagSet, c.iflagSet);
    EXPECT_EQ(tio.c_iflag & c.iflagClear, 0u);
    // Raw bytes, and reads that return at once.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    // The 19200 set before opening must have reached the line as its output speed.
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
    // A handshake the platform cannot run is reported, not dropped silently.
    EXPECT_EQ(serial.HandshakeUnavailable(), c.flow == fcDTR_DSR && !SerialDevice::supportsFlowControl(fcDTR_DSR));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SerialLineTest,
    ::testing::Values(
        LineCase{"NoHandshake", fcNone, true, d8bit, paNone, st1bit, 0x3, 0, PARODD | CMSPAR | CRTSCTS | CSTOPB,
                 INPCK, IXON | IXOFF},
        LineCase{"RtsCts", fcRTS_CTS, false, d8bit, paNone, st1bit, 0x2005, CRTSCTS, 0, 0, IXON | IXOFF | INPCK},
        LineCase{"DtrDsr", fcDTR_DSR, false, d8bit, paEven, st1bit, 0x0029, 0, PARODD | CMSPAR | CRTSCTS, 0,
                 IXON | IXOFF},
        LineCase{"XonXoff", fcXON_XOF, true, d8bit, PaOdd, st2bit, 0x0303, PARODD | CSTOPB, CMSPAR | CRTSCTS,
                 IXON | IXOFF | INPCK, 0},
        LineCase{"SevenBitsMark", fcNone, false, d7bit, paMark, st1bit, 0x1, PARODD | CMSPAR, CRTSCTS, 0, INPCK},
        LineCase{"Space", fcNone, false, d8bit, paSpace, st2bit, 0x1, CMSPAR | CSTOPB, PARODD, 0, INPCK}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

struct TermiosCase
{
    const char *name;
    // Copied into SerialExtras.checkParity, which should decide INPCK.
    bool checkParity;
    tcflag_t iflag; // of INPCK | IXON | IXOFF
};

// Tests the pure termios conversion, so no pty or fixture is needed.
class ControlBlockTermiosTest : public ::testing::TestWithParam<TermiosCase>
{
};

// The adapter adds only what Qt SerialPort leaves alone: framing and the
// handshakes it sets itself stay untouched.
TEST_P(ControlBlockTermiosTest, AddsWhatQtSerialPortLeavesOut)
{
    const TermiosCase &c = GetParam();
    platform::SerialExtras extras;
    extras.checkParity = c.checkParity;
    termios tio{};
    // CRTSCTS sits in the framing bits to show the adapter leaves Qt's hardware handshake alone,
    // along with size, parity and stop bits.
    const tcflag_t framing = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    tio.c_cflag = framing;
    // IXON and IXOFF start as the case expects, since the adapter must keep them, while INPCK
    // starts as the opposite of the expectation. For Checked, INPCK starts clear and must end set,
    // so the test passes only if checkParity drives INPCK. The remaining input bits are set so the
    // adapter has to clear them.
    tio.c_iflag = (c.iflag & (IXON | IXOFF)) | IXANY | ICRNL | ISTRIP | PARMRK | IGNPAR | (c.iflag & INPCK ? 0 : INPCK);
    tio.c_lflag = ICANON | ECHO | ISIG;
    tio.c_oflag = OPOST;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 5;
    platform::serialExtrasToTermios(extras, tio);
    EXPECT_EQ(tio.c_cflag, framing);
    EXPECT_EQ(tio.c_iflag & (INPCK | IXON | IXOFF), c.iflag);
    EXPECT_EQ(tio.c_iflag & (IXANY | ICRNL | ISTRIP | PARMRK | IGNPAR), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // XON 17 and XOFF 19 match the xonChar and xoffChar the control block carries.
    EXPECT_EQ(tio.c_cc[VSTART], 17);
    EXPECT_EQ(tio.c_cc[VSTOP], 19);
    // VMIN and VTIME go from 1 and 5 to 0 and 0, so a read returns at once with whatever is
    // available.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ControlBlockTermiosTest,
    ::testing::Values(TermiosCase{"Unchecked", false, 0}, TermiosCase{"Checked", true, INPCK},
                      TermiosCase{"XonXoffKept", false, IXON | IXOFF},
                      TermiosCase{"XonXoffCheckedKept", true, IXON | IXOFF | INPCK}),
    [](const ::testing::TestParamInfo<TermiosCase> &info) { return std::string(info.param.name); });

// --- Errors -------------------------------------------------------------------

TEST_F(SerialTest, ErrorsAreReportedAsNotifyErrorsSays)
{
    // A name in the temporary directory that is never created, so opening it fails with ENOENT.
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("fehlt"));
    {
        TSerial serial(&prompter);
        serial.SetNotifyErrors(neNone);
        serial.SetDeviceName(missing);
        serial.SetActive(true);
        EXPECT_FALSE(serial.IsOpen());
        EXPECT_EQ(serial.ErrorCode(), ENOENT);
        EXPECT_TRUE(prompter.shown.isEmpty());
    }
    {
        // The default NotifyErrors is neDialog, so the failure shows one error dialog whose text
        // is Qt's message for ENOENT.
        TSerial serial(&prompter);
        serial.SetDeviceName(missing);
        serial.SetActive(true);
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
        EXPECT_EQ(prompter.lastText(), qt_error_string(ENOENT));
    }
    // Cleared so that the next block's empty-prompter check only sees its own dialogs.
    prompter.clear();
    {
        TSerial serial(&prompter);
        serial.SetNotifyErrors(neEvent);
        int errors = 0;
        // With neEvent, the failure is signalled once through OnError and no dialog appears.
        QObject::connect(&serial, &TSerial::OnError, [&errors] { ++errors; });
        serial.SetDeviceName(missing);
        serial.SetActive(true);
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(prompter.shown.isEmpty());
    }
}

TEST_F(SerialTest, FailedOpensNameTheirCause)
{
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("fehlt"));
    // The first component holds the linked pty open for the whole loop, which makes the second
    // open of the link fail with EBUSY.
    TSerial first(&prompter);
    first.SetNotifyErrors(neNone);
    openThroughLink(first);
    struct Case
    {
        QString device;
        SerialOpenFailure failure;
        int code;
    };
    for (const Case &c : {Case{missing, SerialOpenFailure::Missing, ENOENT},
                          Case{link, SerialOpenFailure::Busy, EBUSY},
                          Case{QStringLiteral("/dev/null"), SerialOpenFailure::NotASerialPort, ENOTTY}}) {
        TSerial serial(&prompter);
        serial.SetNotifyErrors(neNone);
        serial.SetDeviceName(c.device);
        serial.SetActive(true);
        EXPECT_FALSE(serial.IsOpen()) << c.device.toStdString();
        EXPECT_EQ(serial.OpenFailure(), c.failure) << c.device.toStdString();
        EXPECT_EQ(serial.ErrorCode(), c.code) << c.device.toStdString();
        EXPECT_FALSE(serial.OpenErrorText().isEmpty());
    }
    // The port is free again once the first user closed it.
    first.SetActive(false);
    TSerial second(&prompter);
    second.SetNotifyErrors(neNone);
    second.SetDeviceName(link);
    second.SetActive(true);
    // On failure, the open error text is printed to show why.
    EXPECT_TRUE(second.IsOpen()) << second.OpenErrorText().toStdString();
}

TEST_F(SerialTest, OnlyTerminalsAreOpened)
{
    // An empty regular file, created and closed at once, is rejected like /dev/null with ENOTTY.
    const QString plain = QDir(dir.path()).filePath(QStringLiteral("datei"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &name : {plain, QStringLiteral("/dev/null")}) {
        TSerial serial(&prompter);
        serial.SetNotifyErrors(neNone);
        serial.SetDeviceName(name);
        serial.SetActive(true);
        EXPECT_FALSE(serial.IsOpen()) << name.toStdString();
        EXPECT_EQ(serial.ErrorCode(), ENOTTY) << name.toStdString();
    }
}

// --- Receiving ------------------------------------------------------------------

TEST_F(SerialTest, ReadByteGivesUpAfterAHundredMilliseconds)
{
    TSerial serial(&prompter);
    openThroughLink(serial);
    quint8 byte = 0;
    QElapsedTimer timer;
    timer.start();
    // Nothing has been written yet, so ReadByte returns 0 after waiting about 100 ms without
    // setting an error. The bounds of 90 and 1000 ms allow for timer granularity and a loaded
    // machine.
    EXPECT_EQ(serial.ReadByte(byte), 0u);
    EXPECT_GE(timer.elapsed(), 90);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(serial.ErrorCode(), 0);
    pty.write("Z");
    timer.restart();
    EXPECT_EQ(serial.ReadByte(byte), 1u);
    EXPECT_EQ(byte, 'Z');
}

// The handler must run on the component's thread and drain all bytes on each call. On its first
// call it writes a second batch and sleeps 200 ms, so that batch arrives during the handler. It
// must come as a separate, later call, never nested, which keeps deepest at 1.
TEST_F(SerialTest, HandlerRunsInTheComponentThreadOncePerBatch)
{
    TSerial serial(&prompter);
    serial.SetDataBits(d8bit);
    QList<QByteArray> batches;
    bool inComponentThread = true;
    int depth = 0;
    int deepest = 0;
    QObject::connect(&serial, &TSerial::OnRxData, [&] {
        deepest = std::max(deepest, ++depth);
        inComponentThread = inComponentThread && QThread::currentThread() == serial.thread();
        QByteArray batch;
        quint8 byte = 0;
        // Reads until ReadByte returns something other than 1, which per the test above happens
        // about 100 ms after the last byte.
        while (serial.ReadByte(byte) == 1)
            batch.append(char(byte));
        batches.append(batch);
        if (batches.size() == 1) {
            // Bytes that arrive while the handler runs raise it again afterwards.
            pty.write("/2\\zwei");
            QThread::msleep(200);
        }
        --depth;
    });
    openThroughLink(serial);
    pty.write("/1\\eins");
    ASSERT_TRUE(waitFor([&] { return batches.size() == 2; }));
    // The extra wait gives a third, unwanted call time to show up before the batches are compared.
    QTest::qWait(400);
    EXPECT_EQ(batches, (QList<QByteArray>{"/1\\eins", "/2\\zwei"}));
    EXPECT_TRUE(inComponentThread);
    EXPECT_EQ(deepest, 1);
}

// The handler reads nothing, so the three bytes stay queued and the 300 ms wait checks that they
// raise no repeated event. Only the new byte d raises a second event, after which four bytes wait.
TEST_F(SerialTest, BytesLeftUnreadRaiseNoFurtherEvents)
{
    TSerial serial(&prompter);
    int calls = 0;
    QObject::connect(&serial, &TSerial::OnRxData, [&calls] { ++calls; });
    openThroughLink(serial);
    pty.write("abc");
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    QTest::qWait(300);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(serial.RxWaiting(), 3);
    pty.write("d");
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    EXPECT_EQ(serial.RxWaiting(), 4);
}

// SetActive(false) called from inside OnRxData must return within 500 ms, and the port must reopen
// and raise events again afterwards.
TEST_F(SerialTest, ClosingInsideTheHandlerDoesNotWaitForTheThread)
{
    TSerial serial(&prompter);
    qint64 closeTook = -1;
    QObject::connect(&serial, &TSerial::OnRxData, [&] {
        QElapsedTimer timer;
        timer.start();
        serial.SetActive(false);
        closeTook = timer.elapsed();
    });
    openThroughLink(serial);
    pty.write("x");
    ASSERT_TRUE(waitFor([&] { return closeTook >= 0; }));
    EXPECT_LT(closeTook, 500);
    EXPECT_FALSE(serial.IsOpen());
    // The component opens again and receives as before.
    closeTook = -1;
    serial.SetActive(true);
    ASSERT_TRUE(serial.IsOpen());
    pty.write("y");
    EXPECT_TRUE(waitFor([&] { return closeTook >= 0; }));
}

// The writer feeds 64-byte blocks about every millisecond, while the handler reads at most 20
// bytes per call, so data is always pending. Destroying the component must still finish within 2
// s.
TEST_F(SerialTest, DestroyingWhileDataFlowsEndsPromptly)
{
    std::atomic<bool> writing{true};
    auto serial = std::make_unique<TSerial>(&prompter);
    int calls = 0;
    QObject::connect(serial.get(), &TSerial::OnRxData, [&] {
        ++calls;
        quint8 byte = 0;
        for (int i = 0; i < 20 && serial->ReadByte(byte) == 1; ++i) {
        }
    });
    openThroughLink(*serial);
    std::thread writer([this, &writing] {
        while (writing.load()) {
            pty.feed(QByteArray(64, 'x'));
            QThread::msleep(1);
        }
    });
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    QElapsedTimer timer;
    timer.start();
    serial.reset();
    EXPECT_LT(timer.elapsed(), 2000);
    // The writer stops only after destruction has been timed, and it is joined before the
    // fixture's pty is destroyed.
    writing.store(false);
    writer.join();
}

// --- Message framing --------------------------------------------------------------

struct MessageCase
{
    const char *name;
    QByteArray input;
    // Number of bytes after the end character that still belong to the message.
    quint16 appendCount;
    // Messages expected in order; an empty list means no OnMessage at all.
    QStringList messages;
};

class SerialMessageTest : public SerialTest, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(SerialMessageTest, AssemblesFramedMessages)
{
    const MessageCase &c = GetParam();
    TSerial serial(&prompter);
    serial.SetDataBits(d8bit);
    serial.SetRxEventMode(rxMessage);
    serial.SetMessageAppendCount(c.appendCount);
    QStringList messages;
    bool inComponentThread = true;
    QObject::connect(&serial, &TSerial::OnMessage, [&](const QString &message) {
        messages.append(message);
        inComponentThread = inComponentThread && QThread::currentThread() == serial.thread();
    });
    openThroughLink(serial);
    pty.write(c.input);
    // The thread reads until the line is silent for 100 ms.
    waitFor([&] { return messages.size() >= c.messages.size(); });
    // The further wait lets any surplus message arrive before the comparison, so extra messages
    // fail the test.
    QTest::qWait(300);
    EXPECT_EQ(messages, c.messages);
    EXPECT_TRUE(inComponentThread);
}

// Start and end are the defaults 2 and 3. With append count 2, x\x02ab\x03cdy yields \x02ab\x03cd:
// x before the start is dropped, the two bytes after the end are appended, and the final y is
// discarded. A second start discards the unfinished message, and an end with no open message is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Framing, SerialMessageTest,
    ::testing::Values(
        MessageCase{"TrailerBelongsToTheMessage", "x\x02" "ab\x03" "cdy", 2,
                    {QStringLiteral("\x02" "ab\x03" "cd")}},
        MessageCase{"StartRestartsAnUnfinishedMessage", "\x02" "ab\x02" "cd\x03", 0,
                    {QStringLiteral("\x02" "cd\x03")}},
        MessageCase{"EndOutsideAMessageIsIgnored", "\x03" "ab\x02" "c\x03" "\x03", 0,
                    {QStringLiteral("\x02" "c\x03")}},
        MessageCase{"TwoMessages", "\x02" "a\x03" "zz\x02" "b\x03", 0,
                    {QStringLiteral("\x02" "a\x03"), QStringLiteral("\x02" "b\x03")}},
        MessageCase{"NoStartNoMessage", "abc\x03", 0, {}}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

// The first handler writes a second message and sleeps 300 ms. RxWaiting of 3 afterwards shows
// those three bytes sat unread in the queue while the handler ran; they then arrive as the second
// message.
TEST_F(SerialTest, ThreadWaitsWhileAMessageHandlerRuns)
{
    TSerial serial(&prompter);
    serial.SetDataBits(d8bit);
    serial.SetRxEventMode(rxMessage);
    QStringList messages;
    qint32 waitingDuringHandler = -1;
    QObject::connect(&serial, &TSerial::OnMessage, [&](const QString &message) {
        messages.append(message);
        if (messages.size() == 1) {
            pty.write("\x02" "b\x03");
            QThread::msleep(300);
            // The receive thread has not read on while this handler runs.
            waitingDuringHandler = serial.RxWaiting();
        }
    });
    openThroughLink(serial);
    pty.write("\x02" "a\x03");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(waitingDuringHandler, 3);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("\x02" "a\x03"), QStringLiteral("\x02" "b\x03")}));
}

// In message mode with nothing connected to OnMessage, the four bytes stay queued and OnRxData is
// never emitted, so message mode does not fall back to data events.
TEST_F(SerialTest, MessageModeWithoutHandlerLeavesTheBytesQueued)
{
    TSerial serial(&prompter);
    serial.SetRxEventMode(rxMessage);
    int rxData = 0;
    QObject::connect(&serial, &TSerial::OnRxData, [&rxData] { ++rxData; });
    openThroughLink(serial);
    pty.write("\x02" "ab\x03");
    ASSERT_TRUE(waitFor([&] { return serial.RxWaiting() == 4; }));
    QTest::qWait(300);
    EXPECT_EQ(serial.RxWaiting(), 4);
    EXPECT_EQ(rxData, 0);
}

} // namespace
