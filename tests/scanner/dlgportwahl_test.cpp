/*
 * Drives the port selection dialog through its widgets against a settings file in a fresh
 * temporary folder, and checks what it shows, what it asks and what it writes. Before each test
 * the fixture writes kStoredSettings and builds an AppContext on that file with a scripted
 * prompter. The prompter records every message and answers with the result set through answer().
 * Controls are found by object name and clicked with QTest. The file's bytes are compared exactly,
 * so any rewrite of untouched keys, comments or line endings shows up, and tests that pass a
 * ScannerSettings also check what the dialog wrote back into it.
 */
#include "printers.h"
#include "session/appcontext.h"
#include "scanner/core/serialdevice.h"
#include "scanner/ui/dlgportwahl.h"
#include "scanner/ui/radiogroup.h"
#include "support/scriptedprompter.h"

#include "common/profilefile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vk;
using vk::test::ScriptedPrompter;

namespace {

// Holds a comment line, keys the dialog does not edit and an Options section, so the byte
// comparisons show that saving keeps them; Port=2 is the third entry, which the replace question
// names as port 3.
const QByteArray kStoredSettings = "; Arbeitsplatz 7\r\n[Scanner]\r\nVerzoegerung=15\r\nPort=2\r\nBaudrate=9600\r\n"
                                   "FlowMode=1\r\nCOM1=/dev/ttyUSB0\r\n[Options]\r\nKundenVariante=1\r\n";

class PortDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so an invalid temporary folder fails the
        // test before any file is written.
        ASSERT_TRUE(dir.isValid());
        // The fixed file name sits inside the per-test folder, so each test starts from its own
        // copy.
        ctx.settingsFile = QDir(dir.path()).filePath(QStringLiteral("VARNIK.INI"));
        writeSettings(kStoredSettings);
    }

    void writeSettings(const QByteArray &content)
    {
        // Opening write-only truncates, so the content replaces the whole file; a failed open ends
        // only this helper but marks the test failed.
        QFile file(ctx.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray settings() const
    {
        QFile file(ctx.settingsFile);
        // An unreadable file yields an empty array, which differs from every expected content
        // below.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void show(TDlgPortWahl &dialog)
    {
        dialog.show();
        // Waiting until the window is exposed makes sure the following mouse clicks reach mapped
        // widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    static RadioGroup *group(TDlgPortWahl &dialog, const char *name)
    {
        // The callers use the result without a null check, so the group names passed in must match
        // the dialog's object names.
        return dialog.findChild<RadioGroup *>(QString::fromLatin1(name));
    }
    static void choose(TDlgPortWahl &dialog, const char *groupName, int position)
    {
        // Positions are zero-based; a real mouse click goes through the same signals a user's
        // click would.
        QTest::mouseClick(group(dialog, groupName)->button(position), Qt::LeftButton);
    }
    static void typeRate(TDlgPortWahl &dialog, const QString &rate)
    {
        // The combo is editable; selecting its whole text first makes the typed rate replace the
        // shown one instead of being appended.
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("cboBaud"));
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), rate);
    }
    static void clickOk(TDlgPortWahl &dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // A new UUID per test gives every fixture its own context name.
    AppContext ctx{prompter, QStringLiteral("port_") + QUuid::createUuid().toString(QUuid::Id128)};
};

TEST_F(PortDialogTest, ShowsTheStoredChoice)
{
    // Port=5 must show as the sixth button labelled COM6, and FlowMode=2 as the third flow button.
    writeSettings("[Scanner]\r\nPort=5\r\nBaudrate=19200\r\nFlowMode=2\r\n");
    TDlgPortWahl dialog(ctx);
    show(dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "COM-Port wählen:");
    EXPECT_EQ(group(dialog, "rgrpPort")->itemIndex(), 5);
    EXPECT_EQ(group(dialog, "rgrpPort")->button(5)->text().toStdString(), "COM6");
    EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("cboBaud"))->currentText().toStdString(), "19200");
    EXPECT_EQ(group(dialog, "rgrpFlowMode")->itemIndex(), 2);
    EXPECT_EQ(group(dialog, "rgrpFlowMode")->button(2)->text().toStdString(), "RTS/CTS");
}

TEST_F(PortDialogTest, RateOrHandshakeAloneIsNotKept)
{
    // Values read from an empty ProfileFile start with an empty rate and flow mode 1, which the
    // checks at the end expect unchanged.
    ScannerSettings values = ScannerSettings::read(ProfileFile());
    TDlgPortWahl dialog(ctx, values);
    show(dialog);
    typeRate(dialog, QStringLiteral("38400"));
    choose(dialog, "rgrpFlowMode", 3);
    // With the port left as stored, OK closes the dialog without any message, and neither the file
    // nor the passed values take the new rate or handshake.
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(settings(), kStoredSettings);
    EXPECT_TRUE(values.baudrate.isEmpty());
    EXPECT_EQ(values.flowMode, 1);
}

TEST_F(PortDialogTest, NewPortIsStoredForTheWorkstationAfterYes)
{
    ScannerSettings values = ScannerSettings::read(ProfileFile());
    TDlgPortWahl dialog(ctx, values);
    show(dialog);
    // Position 0 differs from the stored Port=2, which brings up the replace question that the Yes
    // set below answers.
    choose(dialog, "rgrpPort", 0);
    typeRate(dialog, QStringLiteral("19200"));
    choose(dialog, "rgrpFlowMode", 2);
    prompter.answer(MsgResult::Yes);
    clickOk(dialog);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Two messages: the yes/no question showing old and new port counted from 1, then the
    // information that the change was stored; the single beep comes with the successful save.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.at(0).text.toStdString(), "Wollen Sie den aktuellen Port 3\r\ndurch 1 ersetzen?");
    EXPECT_EQ(prompter.shown.at(0).buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.shown.at(1).icon, MsgIcon::Information);
    EXPECT_EQ(prompter.shown.at(1).text.toStdString(),
              "Der COM-Port wurde geändert, die Änderung wurde für diesen Arbeitsplatz gespeichert.");
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_EQ(values.portIndex, 0);
    EXPECT_EQ(values.baudrate.toStdString(), "19200");
    EXPECT_EQ(values.flowMode, 2);
    // Only Port, Baudrate and FlowMode change, in place; the comment line, Verzoegerung, COM1 and
    // the Options section stay byte for byte.
    EXPECT_EQ(settings().toStdString(),
              "; Arbeitsplatz 7\r\n[Scanner]\r\nVerzoegerung=15\r\nPort=0\r\nBaudrate=19200\r\nFlowMode=2\r\n"
              "COM1=/dev/ttyUSB0\r\n[Options]\r\nKundenVariante=1\r\n");

    // The next dialog shows what was stored.
    TDlgPortWahl next(ctx);
    show(next);
    EXPECT_EQ(group(next, "rgrpPort")->itemIndex(), 0);
    EXPECT_EQ(next.findChild<QComboBox *>(QStringLiteral("cboBaud"))->currentText().toStdString(), "19200");
}

TEST_F(PortDialogTest, NewPortAnsweredNoChangesNothing)
{
    TDlgPortWahl dialog(ctx);
    show(dialog);
    // Position 6 is named as port 7; answering No keeps the held index at 2 and the file
    // untouched, yet the dialog still closes as accepted.
    choose(dialog, "rgrpPort", 6);
    prompter.answer(MsgResult::No);
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText().toStdString(), "Wollen Sie den aktuellen Port 3\r\ndurch 7 ersetzen?");
    EXPECT_EQ(dialog.values().portIndex, 2);
    EXPECT_EQ(settings(), kStoredSettings);
}

TEST_F(PortDialogTest, EscapeCancels)
{
    TDlgPortWahl dialog(ctx);
    show(dialog);
    choose(dialog, "rgrpPort", 4);
    // Escape rejects without asking, even though a different port was chosen.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(PortDialogTest, SettingsFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    // The folder does not exist, so the file cannot be created and the save fails.
    ctx.settingsFile = QDir(dir.path()).filePath(QStringLiteral("fehlt/VARNIK.INI"));
    ScannerSettings values;
    TDlgPortWahl dialog(ctx, values);
    show(dialog);
    choose(dialog, "rgrpPort", 1);
    prompter.answer(MsgResult::Yes);
    clickOk(dialog);
    // After a failed save the dialog stays open, the second message is an error instead of the
    // information, and there is no beep.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.at(1).icon, MsgIcon::Error);
    EXPECT_EQ(prompter.beeps, 0);
    // The values held for the run have changed already.
    EXPECT_EQ(values.portIndex, 1);
}

// The ports the system reports are listed by name, description and maker;
// a stored device it does not report stays listed, and a chosen one is
// stored by its name.
TEST_F(PortDialogTest, ListsTheSystemsPortsAndStoresTheChoiceByName)
{
    // The stored device is one the system is not expected to report, so it is listed last and
    // marked as absent.
    writeSettings("[Scanner]\r\nPort=2\r\nGeraet=/dev/ttyUSB7\r\n");
    // The lambda loads the file before reading, so values start from what is stored rather than
    // from defaults.
    ScannerSettings values = ScannerSettings::read([this] {
        ProfileFile ini(ctx.settingsFile);
        ini.load();
        return ini;
    }());
    ASSERT_EQ(values.device.toStdString(), "/dev/ttyUSB7");
    TDlgPortWahl dialog(ctx, values);
    show(dialog);
    auto *devices = dialog.findChild<QComboBox *>(QStringLiteral("cboGeraet"));
    // Expected order: the fixed first entry for choosing from the port list, each system port's
    // label, then the absent stored device.
    QStringList expected{QStringLiteral("COM-Port der Liste")};
    for (const SerialPortEntry &port : SerialDevice::availablePorts())
        expected << port.label();
    expected << QStringLiteral("/dev/ttyUSB7 – nicht vorhanden");
    QStringList listed;
    for (int i = 0; i < devices->count(); ++i)
        listed << devices->itemText(i);
    EXPECT_EQ(listed, expected);
    // The stored device is selected even though the system does not report it.
    EXPECT_EQ(devices->currentIndex(), devices->count() - 1);

    // A system port, when there is one, is chosen and stored by its name.
    const QList<SerialPortEntry> ports = SerialDevice::availablePorts();
    const QString chosen = ports.isEmpty() ? QString() : ports.first().name;
    // Without system ports index 0 is the list entry, so the question names port 3 from Port=2 and
    // an empty device name is stored.
    devices->setCurrentIndex(ports.isEmpty() ? 0 : 1);
    prompter.answer(MsgResult::Yes);
    clickOk(dialog);
    // At least one message must have been shown before the first one is read.
    ASSERT_GE(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().text,
              QStringLiteral("Wollen Sie den aktuellen Port /dev/ttyUSB7\r\ndurch ")
                  + (chosen.isEmpty() ? QStringLiteral("3") : chosen) + QStringLiteral(" ersetzen?"));
    EXPECT_EQ(values.device, chosen);
    EXPECT_TRUE(settings().contains("Geraet=" + chosen.toLocal8Bit() + "\r\n"));
}

// A handshake the system cannot run is shown as such and cannot be chosen.
TEST_F(PortDialogTest, UnavailableHandshakeIsShownAsSuch)
{
    TDlgPortWahl dialog(ctx);
    show(dialog);
    // The result depends on the running system, so each branch checks the label and enabled state
    // that the support query predicts.
    QRadioButton *dtrDsr = group(dialog, "rgrpFlowMode")->button(0);
    if (SerialDevice::supportsFlowControl(fcDTR_DSR)) {
        EXPECT_EQ(dtrDsr->text().toStdString(), "DTR/DSR");
        EXPECT_TRUE(dtrDsr->isEnabled());
    } else {
        EXPECT_EQ(dtrDsr->text().toStdString(), "DTR/DSR (hier nicht verfügbar)");
        EXPECT_FALSE(dtrDsr->isEnabled());
    }
}

} // namespace
