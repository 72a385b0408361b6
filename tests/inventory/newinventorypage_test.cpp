/*
 * Drives the new-inventory page through its widgets, with the suite run once for each engine from
 * testEngines. Each test seeds period rows and bookings through the fixture helpers, then calls
 * prepareToOpen to fill the page. It then acts by keyboard and mouse on child widgets found by
 * object name. The prompter answers questions and file dialogs from answers queued before the
 * action that asks, and its shown list keeps every message for counting and reading. Results are
 * checked on the widgets, on ctx->period() and on the tables.
 */
#include "common/profilefile.h"
#include "db/query.h"
#include "inventory/core/codes.h"
#include "inventory/ui/newinventorypage.h"
#include "periodgui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class NewInventoryPageTest : public PeriodGuiTest
{
protected:
    void SetUp() override
    {
        PeriodGuiTest::SetUp();
        // A skipped engine or a failed base setup leaves page null, and each test body then runs
        // against that.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The page is built on the context the base fixture owns. Resizing and showing it makes
        // isVisible() and clicks at widget coordinates meaningful.
        page = std::make_unique<NewInventoryPage>(*ctx);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page was built from *ctx, so it is released before the base fixture's teardown runs.
        page.reset();
        PeriodGuiTest::TearDown();
    }

    void addOldPeriod()
    {
        // The DATE row carries the last period, 01.01.2023 to 31.01.2023, named INV2023, with the
        // report folder in its description. The SQLPATH row carries only the script folder. The
        // first test reads both back from editInvRptPath and editSQLPath.
        addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.01.2023"), QStringLiteral("31.01.2023"),
                     QStringLiteral("INV2023"), QStringLiteral("/alt/reports"));
        addPeriodRow(QStringLiteral("SQLPATH"), QString(), QString(), QString(), QStringLiteral("/alt/sql"));
        // Rows written directly to the table reach the page only after the period is reloaded.
        reloadPeriod();
    }

    void click(const QString &name)
    {
        QWidget *w = child<QWidget>(page.get(), name);
        // Check boxes and radio buttons take clicks on their box and text only.
        const bool boxed = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
        // A null QPoint makes QTest click the widget's centre. Boxed widgets are clicked 6 pixels
        // from the left at half height instead.
        QTest::mouseClick(w, Qt::LeftButton, {}, boxed ? QPoint(6, w->height() / 2) : QPoint());
    }

    void replaceText(const QString &name, const QString &text)
    {
        auto *edit = child<QLineEdit>(page.get(), name);
        edit->setFocus();
        // Ctrl+A and Delete empty the edit first. The new text is then typed key by key, so it
        // goes through the edit's own input handling; OkOpensTheEnteredInventory relies on that to
        // cut a long name.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void typeDate(const QString &name, const QDate &date)
    {
        auto *edit = child<QDateEdit>(page.get(), name);
        edit->setFocus();
        // Typing starts in the day section and the edit moves on as each section fills. For
        // 30.04.2031 the keys are "30042031".
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, date.toString(QStringLiteral("ddMMyyyy")));
    }

    // Prepares the page; a question about current bookings is answered Yes.
    void prepare()
    {
        // The question only comes when bookings exist. Queuing Yes in any other case would leave a
        // stale answer for the next prompt.
        if (!bookingKinds().isEmpty())
            prompter.answer(MsgResult::Yes);
        ASSERT_TRUE(page->prepareToOpen());
        // Clears what preparation showed, so later checks on prompter.shown count only the test's
        // own messages.
        prompter.clear();
    }

    std::unique_ptr<NewInventoryPage> page;
};

// Current bookings raise the question; No keeps the menu, Yes fills the
// page from the current period and proposes a week from today.
TEST_P(NewInventoryPageTest, PreparationAsksAndFillsThePage)
{
    addOldPeriod();
    addBookingsOfEveryKind(QStringLiteral("INV2023"));
    prompter.answer(MsgResult::No);
    // No leaves prepareToOpen false after exactly one message. The message and labAnzProt both
    // report 1 current booking, although three rows of kinds 1, 2 and 4 exist.
    EXPECT_FALSE(page->prepareToOpen());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("Achtung, es gibt noch 1 aktuelle,")));

    prompter.answer(MsgResult::Yes);
    ASSERT_TRUE(page->prepareToOpen());
    EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("labAnzProt"))->text(), QStringLiteral("1"));
    // Last period from the DATE row; the new period from today to today plus 7 days. Each edit is
    // checked for its value, its visibility and its dd.MM.yyyy text.
    const struct
    {
        const char *name;
        QDate date;
    } dates[] = {{"deditLetzteInvVon", QDate(2023, 1, 1)},
                 {"deditLetzteInvBis", QDate(2023, 1, 31)},
                 {"deditAktInvVon", QDate::currentDate()},
                 {"deditAktInvBis", QDate::currentDate().addDays(7)}};
    for (const auto &d : dates) {
        auto *edit = child<QDateEdit>(page.get(), QString::fromLatin1(d.name));
        EXPECT_EQ(edit->date(), d.date) << d.name;
        EXPECT_TRUE(edit->isVisible()) << d.name;
        EXPECT_EQ(edit->text(), d.date.toString(QStringLiteral("dd.MM.yyyy"))) << d.name;
    }
    EXPECT_FALSE(child<QLabel>(page.get(), QStringLiteral("labLetzteInvVonUnbestimmt"))->isVisible());
    EXPECT_EQ(child<QLineEdit>(page.get(), QStringLiteral("editNeueInvSollIst"))->text(), QStringLiteral("INV2023"));
    EXPECT_EQ(child<QLineEdit>(page.get(), QStringLiteral("editInvRptPath"))->text(), QStringLiteral("/alt/reports"));
    EXPECT_EQ(child<QLineEdit>(page.get(), QStringLiteral("editSQLPath"))->text(), QStringLiteral("/alt/sql"));
    // rbNeueInvProt0 is the option selected after preparation.
    EXPECT_TRUE(child<QRadioButton>(page.get(), QStringLiteral("rbNeueInvProt0"))->isChecked());
}

// Without a period the last dates show "Unbestimmt!"; without current
// bookings nothing is asked.
TEST_P(NewInventoryPageTest, UndefinedLastPeriodShowsUnbestimmt)
{
    // With no period rows at all, preparation needs no answer and the last dates are undefined.
    reloadPeriod();
    ASSERT_TRUE(page->prepareToOpen());
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("labAnzProt"))->text(), QStringLiteral("0"));
    for (const char *side : {"Von", "Bis"}) {
        EXPECT_FALSE(child<QDateEdit>(page.get(), QStringLiteral("deditLetzteInv") + QLatin1String(side))->isVisible());
        EXPECT_TRUE(child<QLabel>(page.get(), QStringLiteral("labLetzteInv%1Unbestimmt").arg(QLatin1String(side)))->isVisible());
    }
    // With no DATE row to take a description from, the report folder falls back to the settings'
    // reportsFolder.
    EXPECT_EQ(child<QLineEdit>(page.get(), QStringLiteral("editInvRptPath"))->text(), ctx->settings.reportsFolder);
}

// Filling the page by keyboard and mouse and pressing OK opens the
// inventory in the database and in the context.
TEST_P(NewInventoryPageTest, OkOpensTheEnteredInventory)
{
    addOldPeriod();
    addBookingsOfEveryKind(QStringLiteral("INV2023"));
    prepare();
    const QDate end(2031, 4, 30);
    typeDate(QStringLiteral("deditAktInvBis"), end);
    // The typed name is longer than the edit keeps. The period ends up with only its first 20
    // characters, "INV 2031 mit zu lang".
    replaceText(QStringLiteral("editNeueInvSollIst"), QStringLiteral("INV 2031 mit zu langem Namen"));
    click(QStringLiteral("rbNeueInvProt1"));
    const QString reports = QDir(tempDir.path()).filePath(QStringLiteral("berichte"));
    const QString scripts = QDir(tempDir.path()).filePath(QStringLiteral("scripts"));
    // Each queued file answer is taken by the folder dialog opened by the next button click.
    prompter.answerFile(reports);
    click(QStringLiteral("btnInvRptPath"));
    prompter.answerFile(scripts);
    click(QStringLiteral("btnSQLPath"));
    QSignalSpy opened(page.get(), &NewInventoryPage::inventoryOpened);
    // One Yes for the single question that OK raises. The check on prompter.shown below confirms
    // no second message appears.
    prompter.answer(MsgResult::Yes);

    click(QStringLiteral("btnNeueInvOk"));

    EXPECT_EQ(opened.count(), 1);
    ASSERT_EQ(prompter.shown.size(), 1);
    const InventoryPeriod &period = ctx->period();
    EXPECT_EQ(period.from, QDate::currentDate());
    EXPECT_EQ(period.to, end);
    EXPECT_EQ(period.name, QStringLiteral("INV 2031 mit zu lang"));
    // Folders come back with native separators, so the expectation passes the dialog's path
    // through QDir::toNativeSeparators.
    EXPECT_EQ(period.reportFolder, QDir::toNativeSeparators(reports));
    EXPECT_EQ(period.scriptFolder, QDir::toNativeSeparators(scripts));
    // OK empties INVENTUR. With rbNeueInvProt1 chosen, all three bookings land in INVENTUR_ARCHIV,
    // and INVENTURWERT gets three rows for the new name.
    EXPECT_TRUE(bookingKinds().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR_ARCHIV")), 3);
    EXPECT_EQ(snapshot(period.name, kCompanyBranch).size(), 3);
}

// The snapshot option is remembered per user and decides whether OK
// writes INVENTURWERT.
TEST_P(NewInventoryPageTest, SnapshotOptionIsRememberedAndObeyed)
{
    auto *check = child<QCheckBox>(page.get(), QStringLiteral("chkNeueInvSollIst"));
    const QString file = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
    const struct
    {
        // nullptr leaves the key unwritten. This case must run first, because later cases write
        // the key into the same file.
        const char *stored; // nullptr: key missing
        bool checked;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}};
    for (const auto &c : cases) {
        ProfileFile settings(file);
        if (c.stored)
            settings.writeString(QStringLiteral("InvSettings"), QStringLiteral("chkNeueInvSollIst"), QLatin1String(c.stored));
        // Setting the opposite state first proves restoreSettings sets the box itself rather than
        // leaving it as it was.
        check->setChecked(!c.checked);
        page->restoreSettings(settings);
        EXPECT_EQ(check->isChecked(), c.checked) << (c.stored ? c.stored : "missing");
    }

    // The loop ends with the box checked, so this click unchecks it.
    click(QStringLiteral("chkNeueInvSollIst"));
    ASSERT_FALSE(check->isChecked());
    ProfileFile saved(file);
    page->saveSettings(saved);
    // The default true means a missing key would also fail, so this proves an explicit false was
    // saved.
    EXPECT_FALSE(saved.readBool(QStringLiteral("InvSettings"), QStringLiteral("chkNeueInvSollIst"), true));

    prepare();
    prompter.answer(MsgResult::Yes);
    click(QStringLiteral("btnNeueInvOk"));
    // With the option off, OK writes no INVENTURWERT rows but still writes one DATE row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTURWERT")), 0);
    EXPECT_EQ(paramRows(QStringLiteral("DATE")).size(), 1);
}

// No to the snapshot question: the page stays, but the context follows the
// period rows that were already replaced.
TEST_P(NewInventoryPageTest, DeclinedSnapshotKeepsThePageWithThePeriodOfTheDatabase)
{
    addOldPeriod();
    prepare();
    // Naming the new period INV2023 meets the INVENTURWERT row added next. Its value 555 shows
    // whether that row was overwritten.
    replaceText(QStringLiteral("editNeueInvSollIst"), QStringLiteral("INV2023"));
    addSnapshotRow(QStringLiteral("INV2023"), QStringLiteral("M-100"), kCompanyBranch, 555);
    QSignalSpy opened(page.get(), &NewInventoryPage::inventoryOpened);
    // First answer, Yes, is for the opening question; second, No, declines the snapshot question.
    prompter.answer(MsgResult::Yes);
    prompter.answer(MsgResult::No);

    click(QStringLiteral("btnNeueInvOk"));

    EXPECT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(opened.count(), 0);
    // The declined snapshot leaves the page open, yet the context already shows the new dates. The
    // DATE row was replaced before the second question.
    EXPECT_EQ(ctx->period().from, QDate::currentDate());
    EXPECT_EQ(ctx->period().to, QDate::currentDate().addDays(7));
    EXPECT_EQ(snapshot(QStringLiteral("INV2023"), kCompanyBranch).value(QStringLiteral("M-100")).sollM, 555);
}

TEST_P(NewInventoryPageTest, HintPanelShowsAndHides)
{
    auto *panel = child<QFrame>(page.get(), QStringLiteral("panHinweisProtokoll"));
    EXPECT_FALSE(panel->isVisible());
    click(QStringLiteral("btnHinweisProtokollShow"));
    EXPECT_TRUE(panel->isVisible());
    click(QStringLiteral("btnHinweisProtokollClose"));
    EXPECT_FALSE(panel->isVisible());
}

// "Abbruch!" and "Zurück" only ask to go back.
TEST_P(NewInventoryPageTest, CancelButtonsGoBackWithoutChanges)
{
    prepare();
    QSignalSpy back(page.get(), &PageWidget::backRequested);
    click(QStringLiteral("btnZurueckNeu2"));
    click(QStringLiteral("btnZurueckNeu"));
    EXPECT_EQ(back.count(), 2);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(paramRows(QStringLiteral("DATE")).isEmpty());
}

// Each test runs once per engine from testEngines, and engineName names the instances.
INSTANTIATE_TEST_SUITE_P(Engines, NewInventoryPageTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
