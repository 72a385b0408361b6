/*
 * Drives the inventory import dialog through its two steps once for each storage engine from
 * testEngines(), checking the visible panels, counts, grid colouring and the bookings written.
 * Each test opens a fresh dialog with the customer variant set in SetUp. It clicks
 * btnImpProtSchritt1 to list the differences, and only then btnImpProtStarten to book them.
 * Answers are queued on the shared prompter before the click that asks the question, and
 * prompter.shown records every message in order, so tests check both the texts and how many
 * prompts appeared.
 */
#include "printers.h"
#include "scanner/ui/dlgimport.h"
#include "scannerfixture.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class ImportDialogTest : public ScannerGuiTest
{
protected:
    // Returns early when the base fixture skipped or failed, so ctx is never touched then;
    // customerVariant is set here because tests change it only before openDialog.
    void SetUp() override
    {
        ScannerGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctx->customerVariant = true;
    }
    // Shows the dialog and waits until it is exposed, so visibility checks and simulated clicks
    // reach a mapped window; a failed wait is recorded, yet the dialog is still returned.
    std::unique_ptr<TDlgImport> openDialog()
    {
        auto dialog = std::make_unique<TDlgImport>(*ctx);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Finds the button by object name below root through child<> and sends it a left click.
    void click(const QWidget *root, const QString &name)
    {
        QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
    }
    static QString text(const QWidget *root, const QString &name) { return child<QLabel>(root, name)->text(); }
};

// Step one alone: six rows are listed, four of them counted as errors, and the bookings table
// stays empty until step two.
TEST_P(ImportDialogTest, StepOneShowsTheDifferencesAndBooksNothing)
{
    const auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Import von Inventur-Daten");
    EXPECT_EQ(text(dialog.get(), QStringLiteral("labImpInventur")), kInventory);
    EXPECT_FALSE(child<QWidget>(dialog.get(), QStringLiteral("panImpDaten"))->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog.get(), QStringLiteral("panImpSchritt2"))->isVisible());

    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    EXPECT_TRUE(child<QWidget>(dialog.get(), QStringLiteral("panImpDaten"))->isVisible());
    EXPECT_TRUE(child<QWidget>(dialog.get(), QStringLiteral("panImpSchritt2"))->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog.get(), QStringLiteral("btnImpProtSchritt1"))->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog.get(), QStringLiteral("labImpSchritt1"))->font().bold());
    EXPECT_EQ(text(dialog.get(), QStringLiteral("labAnzahlImpBest")).toStdString(), "6");
    EXPECT_EQ(text(dialog.get(), QStringLiteral("labFehlerImpBest")).toStdString(), "4");

    const QAbstractItemModel *model = child<QTableView>(dialog.get(), QStringLiteral("grdINVENTURWERT"))->model();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Art.Nr.\nlt. Artikel-\nStammdaten");
    const QColor yellow(255, 255, 119);
    // missing article and negative sale stock are yellow, the rest is not.
    EXPECT_EQ(model->index(4, 0).data().toString().toStdString(), "X-998");
    // Row 4 is article X-998: columns 1 and 10 carry the highlight, while column 8 and row 0 have
    // no background role at all, so isValid() is false rather than some neutral colour.
    EXPECT_EQ(model->index(4, 1).data(Qt::BackgroundRole).value<QColor>(), yellow);
    EXPECT_EQ(model->index(4, 10).data(Qt::BackgroundRole).value<QColor>(), yellow);
    EXPECT_FALSE(model->index(4, 8).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(bookings().isEmpty());
}

// The first confirmation is answered No, which keeps the dialog open and books nothing; after the
// queue and log are cleared, Yes leads to exactly two prompts, the question and an information
// message with the count, and then the dialog closes.
TEST_P(ImportDialogTest, StepTwoBooksAfterTheConfirmation)
{
    const auto dialog = openDialog();
    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    prompter.answer(MsgResult::No);
    click(dialog.get(), QStringLiteral("btnImpProtStarten"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(bookings().isEmpty());

    prompter.clear();
    prompter.answer(MsgResult::Yes);
    click(dialog.get(), QStringLiteral("btnImpProtStarten"));
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.at(0).text.toStdString(), "Wollen Sie nun wirklich die Inventureinträge erstellen lassen?");
    EXPECT_EQ(prompter.shown.at(1).icon, MsgIcon::Information);
    EXPECT_EQ(prompter.shown.at(1).text.toStdString(), "Es wurden 6 Daten eingetragen.");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(currentBookings().size(), 6);
    // Every written booking carries the context user TEST and today's date.
    for (const StoredBooking &b : bookings()) {
        EXPECT_EQ(b.user.toStdString(), "TEST");
        EXPECT_EQ(b.date, QDate::currentDate());
    }
}

// Three bookings exist beforehand: two added without an inventory argument and one tagged INV2023.
// With the deletion box ticked, two Yes answers are queued, and the deletion question naming
// INV2024 is the second prompt. Result 7 = 1 kept INV2023 row + 6 new ones; the two other old rows
// are gone, and the kept row is returned first.
TEST_P(ImportDialogTest, TickedDeletionRemovesTheProtocolOfTheInventoryFirst)
{
    addBooking(2, QStringLiteral("ALT-2"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(4, QStringLiteral("ALT-4"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    addBooking(1, QStringLiteral("ANDERE"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"), QStringLiteral("INV2023"));
    const auto dialog = openDialog();
    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    child<QCheckBox>(dialog.get(), QStringLiteral("chkImpProtLoeschen"))->setChecked(true);
    prompter.answer(MsgResult::Yes);
    prompter.answer(MsgResult::Yes);
    click(dialog.get(), QStringLiteral("btnImpProtStarten"));
    EXPECT_EQ(prompter.shown.at(1).text.toStdString(),
              "Wollen Sie jetzt wirklich das Inventurprotokoll für \"INV2024\" löschen?");
    const QList<StoredBooking> rows = bookings();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.first().number.toStdString(), "ANDERE");
}

// Refusing the deletion keeps the old row, 1 + 6 = 7 bookings, and the count message still
// follows, so a No here does not cancel the import.
TEST_P(ImportDialogTest, DeletionAnsweredNoKeepsTheProtocol)
{
    addBooking(2, QStringLiteral("ALT-2"), QStringLiteral("M-100"), 1, 0, QStringLiteral("F1"));
    const auto dialog = openDialog();
    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    child<QCheckBox>(dialog.get(), QStringLiteral("chkImpProtLoeschen"))->setChecked(true);
    prompter.answer(MsgResult::Yes);
    prompter.answer(MsgResult::No);
    click(dialog.get(), QStringLiteral("btnImpProtStarten"));
    EXPECT_EQ(bookings().size(), 7);
    EXPECT_EQ(prompter.lastText().toStdString(), "Es wurden 6 Daten eingetragen.");
}

// Return in the grid after step one accepts and closes; Escape on a fresh dialog gives the
// dialog's own Abort result rather than QDialog::Rejected, and neither path books anything.
TEST_P(ImportDialogTest, KeysCloseWithoutBooking)
{
    const auto dialog = openDialog();
    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    QTest::keyClick(child<QTableView>(dialog.get(), QStringLiteral("grdINVENTURWERT")), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    const auto second = openDialog();
    QTest::keyClick(second.get(), Qt::Key_Escape);
    EXPECT_EQ(second->result(), TDlgImport::Abort);
    EXPECT_TRUE(bookings().isEmpty());
}

// With the customer variant off, tab 0 is hidden and the spreadsheet page tsImpExcel is current.
TEST_P(ImportDialogTest, WithoutCustomerVariantOnlyTheSpreadsheetPageShows)
{
    ctx->customerVariant = false;
    const auto dialog = openDialog();
    auto *pages = child<QTabWidget>(dialog.get(), QStringLiteral("pcImport"));
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "tsImpExcel");
}

// The period renamed to LEER yields no differences: step one shows 0, and confirming still reports
// 0 entries and writes nothing.
TEST_P(ImportDialogTest, InventoryWithoutDifferencesBooksNothing)
{
    InventoryPeriod period = ctx->period();
    period.name = QStringLiteral("LEER");
    ctx->setPeriod(period);
    const auto dialog = openDialog();
    click(dialog.get(), QStringLiteral("btnImpProtSchritt1"));
    EXPECT_EQ(text(dialog.get(), QStringLiteral("labAnzahlImpBest")).toStdString(), "0");
    prompter.answer(MsgResult::Yes);
    click(dialog.get(), QStringLiteral("btnImpProtStarten"));
    EXPECT_EQ(prompter.lastText().toStdString(), "Es wurden 0 Daten eingetragen.");
    EXPECT_TRUE(bookings().isEmpty());
}

// Runs each test once per engine from testEngines(), naming every instance with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ImportDialogTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
