/*
 * Shows the scanner dialogs on screen and checks their layout, with SQLite as the only engine.
 * check() shows a dialog, lets layout settle, then tests each visible named child for lying inside
 * the dialog and being more than four pixels in both directions. Tests move a dialog to another
 * page or step between two checks. A PtyPair supplies a real device path where a port must exist.
 */
#include "printers.h"
#include "ptypair.h"
#include "scanner/ui/dlgimport.h"
#include "scanner/ui/dlgmobdat3.h"
#include "scanner/ui/dlgportwahl.h"
#include "scannerfixture.h"
#include "widgets/widgetprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The dialogs in their usual states: every visible control lies inside its
// dialog, nothing is squeezed to nothing. With VK_RENDER_DIR set the
// pictures are written there for a look.
class DialogLayoutTest : public ScannerGuiTest
{
protected:
    void check(QWidget &dialog, const char *pictureName)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A short wait lets layout events still queued after exposure run before geometry is read.
        QTest::qWait(50);
        const QRect inside = dialog.rect();
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            // Only named widgets are checked; hidden ones are skipped since their geometry does
            // not matter on screen.
            if (w->objectName().isEmpty() || !w->isVisible())
                continue;
            // The widget's origin is mapped into dialog coordinates so nested widgets compare
            // against the dialog's own rect.
            const QRect placed(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(placed)) << pictureName << ": " << w->objectName().toStdString();
            EXPECT_GT(w->width(), 4) << pictureName << ": " << w->objectName().toStdString();
            EXPECT_GT(w->height(), 4) << pictureName << ": " << w->objectName().toStdString();
        }
        const QString folder = qEnvironmentVariable("VK_RENDER_DIR");
        if (!folder.isEmpty())
            dialog.grab().save(QDir(folder).filePath(QString::fromLatin1(pictureName) + QStringLiteral(".png")));
    }
};

TEST_P(DialogLayoutTest, ScannerDialogPages)
{
    PtyPair pty;
    // COM3 names the slave side of the pseudo terminal, so the configured port is a device that
    // exists.
    writeSettings("[Scanner]\r\nCOM3=" + pty.slavePath().toLocal8Bit() + "\r\n");
    TDlgMobDat3 dialog(*ctx);
    check(dialog, "dlgmobdat3_anweisung");
    // The second tab is opened and the test button clicked before the data page is checked.
    dialog.findChild<QTabWidget *>(QStringLiteral("pcMobDat"))->setCurrentIndex(1);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnTest")), Qt::LeftButton);
    check(dialog, "dlgmobdat3_daten");
}

TEST_P(DialogLayoutTest, PortDialog)
{
    // A device the system does not report (a pseudo terminal) stays listed by its name.
    PtyPair pty;
    writeSettings("[Scanner]\r\nGeraet=" + pty.slavePath().toLocal8Bit() + "\r\n");
    TDlgPortWahl dialog(*ctx);
    check(dialog, "dlgportwahl");
    auto *devices = dialog.findChild<QComboBox *>(QStringLiteral("cboGeraet"));
    // A pseudo terminal is labelled with its path followed by a description rather than marked
    // absent.
    EXPECT_EQ(devices->currentText(), pty.slavePath() + QStringLiteral(" – Pseudo-Terminal"));
}

// The one message of a port that cannot be opened, as the program's prompter shows it.
TEST_P(DialogLayoutTest, MissingPortMessage)
{
    // COM3 names a file that does not exist in the temporary folder, so building the dialog shows
    // exactly one message.
    writeSettings("[Scanner]\r\nCOM3=" + QDir(tempDir.path()).filePath(QStringLiteral("ttyUSB9")).toLocal8Bit()
                  + "\r\n");
    TDlgMobDat3 dialog(*ctx);
    ASSERT_EQ(prompter.shown.size(), 1);
    WidgetPrompter boxes;
    bool grabbed = false;
    // warning() blocks in the box's modal loop; this timer fires inside that loop, checks the text
    // and accepts the box so the call returns.
    QTimer::singleShot(200, [&grabbed] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QString folder = qEnvironmentVariable("VK_RENDER_DIR");
        if (!folder.isEmpty())
            box->grab().save(QDir(folder).filePath(QStringLiteral("scannerport_fehlt.png")));
        grabbed = box->text().contains(QStringLiteral("kann nicht geöffnet werden"));
        box->accept();
    });
    boxes.warning(prompter.shown.first().text);
    EXPECT_TRUE(grabbed);
}

TEST_P(DialogLayoutTest, ImportDialogAfterStepOne)
{
    ctx->customerVariant = true;
    TDlgImport dialog(*ctx);
    check(dialog, "dlgimport_start");
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnImpProtSchritt1")), Qt::LeftButton);
    check(dialog, "dlgimport_schritt1");
}

INSTANTIATE_TEST_SUITE_P(Engines, DialogLayoutTest, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace
