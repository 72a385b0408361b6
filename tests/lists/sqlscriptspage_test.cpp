/*
 * GUI tests for SqlScriptsPage, run once for each test database engine. The fixture builds the
 * host schema and demo data, using the demo SQL folder as the script folder, and flags the
 * articles of bookings 1 and 2. It then opens an AppContext with its own connection and period,
 * and shows the page. Tests find widgets by object name, click them with QTest and read the result
 * memo. They check rows through the fixture's own db handle. prepareToOpen must succeed before the
 * script list is filled.
 */
#include "session/appcontext.h"
#include "common/profilefile.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "inventory/core/inventoryperiod.h"
#include "lists/ui/filelistbox.h"
#include "lists/ui/sqlscriptspage.h"
#include "support/testdatabases.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vk;
using namespace vk::test;

namespace {

QString demoScriptFolder()
{
    return QStringLiteral(VK_DEMO_DIR "/SQL");
}

const QString kMarkScript = QStringLiteral("Ausbuchen pruefen vermerken.SQL");

class SqlScriptsPageTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Stop here when the base fixture skipped this engine or already failed, so no schema is
        // built on a missing database.
        if (IsSkipped() || HasFatalFailure())
            return;
        createHostSchema(*db);
        DemoOptions options;
        options.articles = 40;
        options.piecesPerSingleArticle = 2;
        options.today = QDate(2024, 3, 15);
        options.sampleBookings = 12;
        options.scriptFolder = demoScriptFolder();
        fillDemoData(*db, options);
        // Two bookings whose articles are to be written off.
        Query q(*db, QStringLiteral("qryTest"));
        // Sets INVENTURKENNZEICHEN to 1 on every article booked under PROTNR 1 or 2; the mark test
        // relies on this and needs at least two marked rows.
        ExecSql(q, {QStringLiteral("update ~MART set INVENTURKENNZEICHEN = 1 where ARTNR in"
                                   " (select ARTNR from ~INVENTUR where PROTNR in (1, 2))")});

        // A fresh 128-bit UUID after the gui_ prefix makes each test's context name distinct.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        Query period(ctx->db(), QStringLiteral("qry1"));
        // A period must be set: the first test shows prepareToOpen returning false without one.
        ctx->setPeriod(ReadInventoryPeriod(period, QString()));
        page = std::make_unique<SqlScriptsPage>(*ctx);
        page->resize(1200, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    void TearDown() override
    {
        // The page is released before the context that was passed to its constructor.
        page.reset();
        ctx.reset();
        EngineTest::TearDown();
    }

    // Throws instead of asserting because gtest's ASSERT macros cannot be used in a function
    // returning a value; gtest reports the exception as a failure.
    template<typename W>
    W *child(const QString &name) const
    {
        W *w = page->findChild<W *>(name);
        if (!w)
            throw std::runtime_error("no widget " + name.toStdString());
        return w;
    }

    void click(const QString &name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }

    void clickScript(const QString &fileName)
    {
        auto *list = child<QListWidget>(QStringLiteral("FileListBoxSQL"));
        const QList<QListWidgetItem *> items = list->findItems(fileName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // Clicks the centre of the item's rectangle on the viewport, which receives the list's
        // mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }

    QStringList resultLines() const
    {
        // Splitting on newline gives one entry per memo line; a trailing newline would add an
        // empty last entry.
        return child<QPlainTextEdit>(QStringLiteral("MemoSQLMeld"))->toPlainText().split(QLatin1Char('\n'));
    }

    // Reads the first column of the first row as an integer, through the fixture's db rather than
    // the page's connection.
    int count(const QString &sql)
    {
        Query q(*db, QStringLiteral("qryTest"));
        OpenSql(q, {sql});
        return q.field(0).asInteger();
    }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<SqlScriptsPage> page;
};

TEST_P(SqlScriptsPageTest, OpensWithAPeriodAndLoadsAScriptWhenClicked)
{
    const InventoryPeriod period = ctx->period();
    ctx->setPeriod(InventoryPeriod());
    EXPECT_FALSE(page->prepareToOpen());
    ctx->setPeriod(period);
    ASSERT_TRUE(page->prepareToOpen());

    auto *list = child<FileListBox>(QStringLiteral("FileListBoxSQL"));
    // The demo folder holds three scripts. The first one is selected but not loaded until clicked.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), kMarkScript);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->toolTip(), QStringLiteral("SQL-Scripts in ") + demoScriptFolder());
    // Not loaded before the user chooses.
    auto *script = child<QPlainTextEdit>(QStringLiteral("MemoSQL"));
    EXPECT_TRUE(script->toPlainText().isEmpty());

    clickScript(QStringLiteral("Bestand je Obergruppe.SQL"));
    QFile file(QDir(demoScriptFolder()).filePath(QStringLiteral("Bestand je Obergruppe.SQL")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(script->toPlainText(), QString::fromUtf8(file.readAll()));
}

TEST_P(SqlScriptsPageTest, RunsTheScriptAndTheResultCanBeCopied)
{
    ASSERT_TRUE(page->prepareToOpen());
    clickScript(kMarkScript);
    click(QStringLiteral("btnSQLAusfuehren"));
    const int marked = count(QStringLiteral("select count(*) from ~INVENTUR where BEMERKUNG = 'Ausbuchen prüfen; bitte klären'"));
    ASSERT_GE(marked, 2);
    const QStringList lines = resultLines();
    // Three header lines come first (status, column names, dashes), then one line per marked row.
    // For example, marked = 2 gives 5 lines.
    ASSERT_EQ(lines.size(), 3 + marked);
    EXPECT_EQ(lines[0], QStringLiteral("--- Erfolgreich, %1 Datensätze betroffen --------------").arg(marked));
    EXPECT_EQ(lines[1], QStringLiteral("PROTNR\tARTNR\tINVENTARNR\tBEMERKUNG\t"));
    EXPECT_EQ(lines[2], QStringLiteral("------\t-----\t----------\t---------\t"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1\t"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("\tAusbuchen prüfen; bitte klären\t"))) << lines[3].toStdString();
    EXPECT_TRUE(child<QWidget>(QStringLiteral("panSQLAbfrage"))->isVisible());

    click(QStringLiteral("btnSQLErgebnisCopy"));
    EXPECT_EQ(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')));

    // Only the Sqlite run saves a screenshot, so the engines do not overwrite each other's file.
    if (GetParam() == DatabaseType::Sqlite)
        page->grab().save(QStringLiteral("/tmp/vk-sqlscripts-page.png"));

    // A new run starts with an empty result area; typed text runs as well.
    auto *script = child<QPlainTextEdit>(QStringLiteral("MemoSQL"));
    script->selectAll();
    script->setFocus();
    QTest::keyClick(script, Qt::Key_Delete);
    // GO separates the statements. The rejected DELETE shows an error block and a blank line, yet
    // the following select still runs and prints its N column, dashes and value. One prompt is
    // expected across the run.
    for (const char *line : {"delete from lagort", "GO", "select count(*) as N from lagort where LAGERORT = 'Z01'", "GO"}) {
        QTest::keyClicks(script, QString::fromLatin1(line));
        QTest::keyClick(script, Qt::Key_Return);
    }
    click(QStringLiteral("btnSQLAusfuehren"));
    EXPECT_EQ(resultLines(), (QStringList{QStringLiteral("Fehler:"),
                                          QStringLiteral("Das DELETE-Kommando (löschen) wird nicht unterstützt!"), QString(),
                                          QStringLiteral("N\t"), QStringLiteral("-\t"), QStringLiteral("1\t")}));
    EXPECT_EQ(prompter.shown.size(), 1);

    click(QStringLiteral("btnSQLErgebnisClear"));
    EXPECT_TRUE(child<QPlainTextEdit>(QStringLiteral("MemoSQLMeld"))->toPlainText().isEmpty());
}

TEST_P(SqlScriptsPageTest, WarnsWhenTheFolderHasNoScript)
{
    InventoryPeriod period = ctx->period();
    // The folder under tempDir does not exist yet; prepareToOpen must create it, as the next check
    // shows.
    period.scriptFolder = tempDir.filePath(QStringLiteral("SQL"));
    ctx->setPeriod(period);
    ASSERT_TRUE(page->prepareToOpen());
    EXPECT_TRUE(QFileInfo(period.scriptFolder).isDir());
    // Clicking the empty list is what raises the warning and the single beep.
    QTest::mouseClick(child<QListWidget>(QStringLiteral("FileListBoxSQL"))->viewport(), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Hinweis: Es gibt keine SQl-Scripts im Verzeichnis \"") + period.scriptFolder
                                          + QStringLiteral("\"!\r\nSie können diese Funktion daher nicht nutzen."));
    EXPECT_EQ(prompter.beeps, 1);
}

TEST_P(SqlScriptsPageTest, ResultAreaKeepsItsHeight)
{
    ProfileFile file(tempDir.filePath(QStringLiteral("TEST.CFG")));
    page->saveSettings(file);
    // An unchanged page saves a height of 200. Restoring 150 and saving again must write 150 back,
    // so the value survives a round trip.
    EXPECT_EQ(file.readInteger(QStringLiteral("InvSettings"), QStringLiteral("MemoSQLMeldHeight"), -1), 200);
    file.writeInteger(QStringLiteral("InvSettings"), QStringLiteral("MemoSQLMeldHeight"), 150);
    page->restoreSettings(file);
    EXPECT_EQ(child<QPlainTextEdit>(QStringLiteral("MemoSQLMeld"))->height(), 150);
    ProfileFile saved(tempDir.filePath(QStringLiteral("SAVED.CFG")));
    page->saveSettings(saved);
    EXPECT_EQ(saved.readInteger(QStringLiteral("InvSettings"), QStringLiteral("MemoSQLMeldHeight"), -1), 150);
}

// Instantiates every test once per engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, SqlScriptsPageTest, ::testing::ValuesIn(vk::test::testEngines()), vk::test::engineName);

} // namespace
