/*
 * Tests cutting an SQL script into statements and running it on each database engine.
 * SplitSqlScript gets the script as lines and returns one line list per statement; the
 * table-driven cases show which lines end a statement and which are dropped. SqlScriptRunner runs
 * each statement and collects text output: a success banner with the affected row count,
 * tab-separated columns under a dash line with rows below, or "Fehler:", the message and an empty
 * line. Beeps and message boxes are counted by the prompter.
 */
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"
#include "lists/core/sqlscript.h"
#include "support/testdatabases.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A trailing newline in the text yields a final empty line.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

struct SplitCase
{
    // Also serves as the generated test name.
    const char *name;
    const char *script;
    QList<QStringList> statements;
};

class SqlScriptSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SqlScriptSplit, CutsAtTerminatorLines)
{
    EXPECT_EQ(SplitSqlScript(lines(GetParam().script)), GetParam().statements);
}

// The cases show that a line starting with GO in any case, GOTO and gone included, or with a slash
// in column one ends a statement. The rest of that line is dropped, text after the last terminator
// is never run, leading comment and empty lines are left out, and indented terminators stay as
// statement text.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SqlScriptSplit,
    ::testing::Values(
        SplitCase{"NoTerminatorRunsNothing", "select * from MART", {}},
        SplitCase{"GoAndSlash", "select 1\nfrom A\nGO\nupdate B set X=1\n/\nselect 2",
                  {{QStringLiteral("select 1"), QStringLiteral("from A")}, {QStringLiteral("update B set X=1")}}},
        SplitCase{"TwoTerminatorsGiveAnEmptyStatement", "select 1\ngo\ngo", {{QStringLiteral("select 1")}, {}}},
        SplitCase{"CommentsAndEmptyLinesAtTheStartAreLeftOut",
                  "-- Kopf\n/* Block\n   zweite Zeile */\n\nselect 1\n  -- eingerückt\nGO",
                  {{QStringLiteral("   zweite Zeile */"), QStringLiteral("select 1"), QStringLiteral("  -- eingerückt")}}},
        SplitCase{"SemicolonsAndSlashesInsideLinesStay",
                  "update A set T = 'a;b / c';\n  /\nGO",
                  {{QStringLiteral("update A set T = 'a;b / c';"), QStringLiteral("  /")}}},
        SplitCase{"AnyLineStartingWithGoTerminates", "select 1\nGOTO x\nselect 2\ngone\n",
                  {{QStringLiteral("select 1")}, {QStringLiteral("select 2")}}},
        SplitCase{"RestOfATerminatorLineIsNotUsed", "select 1\n/ select 2", {{QStringLiteral("select 1")}}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

// --- running scripts on each engine

class SqlScriptRun : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three storage locations are inserted: L01 and L02 in ZENTR, N01 in NORD.
        createHostSchema(*db);
        Query q(*db, QStringLiteral("qryTest"));
        for (const char *row : {"('L01', 'Halle 1', 'ZENTR')", "('L02', 'Halle 2', 'ZENTR')", "('N01', 'Nord', 'NORD')"})
            ExecSql(q, {QStringLiteral("insert into ~LAGORT (LAGERORT, BEZEICHNUNG, FILIALE) values ") + QString::fromLatin1(row)});
    }

    // Scripts go to the database as written: table names in lower case
    // reach the tables on every engine.
    QStringList run(const char *script)
    {
        // The runner is built anew for every script, so its output holds only that script's
        // statements.
        SqlScriptRunner runner(*db, prompter);
        return runner.run(lines(script));
    }

};

TEST_P(SqlScriptRun, CollectsTheOutcomeOfEveryStatement)
{
    const QStringList result = run("-- Lagerorte umbenennen\n"
                                   "update lagort set BEZEICHNUNG = 'Halle; neu'\n"
                                   "where FILIALE = 'ZENTR'\n"
                                   "GO\n"
                                   "select LAGERORT, BEZEICHNUNG from lagort\n"
                                   "where FILIALE = 'ZENTR' order by LAGERORT\n"
                                   "/\n");
    // The update affects L01 and L02. Each column name is underlined with as many dashes as it has
    // characters (8 for LAGERORT, 11 for BEZEICHNUNG), and every field ends with a tab.
    EXPECT_EQ(result, (QStringList{QStringLiteral("--- Erfolgreich, 2 Datensätze betroffen --------------"),
                                   QStringLiteral("LAGERORT\tBEZEICHNUNG\t"), QStringLiteral("--------\t-----------\t"),
                                   QStringLiteral("L01\tHalle; neu\t"), QStringLiteral("L02\tHalle; neu\t")}));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SqlScriptRun, AnErrorInTheMiddleIsWrittenAndTheScriptGoesOn)
{
    const QStringList result = run("update lagort set BEZEICHNUNG = 'A' where LAGERORT = 'L01'\nGO\n"
                                   "update gibtesnicht set X = 1\nGO\n"
                                   "update lagort set BEZEICHNUNG = 'B' where LAGERORT = 'N01'\nGO\n");
    // The failed statement gives three lines: "Fehler:", the engine's message (only checked to be
    // non-empty) and an empty line; the runner then goes on with the next statement.
    ASSERT_EQ(result.size(), 5);
    EXPECT_EQ(result[0], QStringLiteral("--- Erfolgreich, 1 Datensätze betroffen --------------"));
    EXPECT_EQ(result[1], QStringLiteral("Fehler:"));
    EXPECT_FALSE(result[2].isEmpty());
    EXPECT_EQ(result[3], QString());
    EXPECT_EQ(result[4], QStringLiteral("--- Erfolgreich, 1 Datensätze betroffen --------------"));
    // An error beeps once and shows no message box.
    EXPECT_EQ(prompter.beeps, 1);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SqlScriptRun, DeleteInTheFirstLineIsRefused)
{
    const QStringList result = run("delete from lagort\nGO\n"
                                   "select LAGERORT AS DELETED from lagort where LAGERORT = 'L01'\nGO\n"
                                   "update lagort set BEZEICHNUNG = 'x' where LAGERORT in\n"
                                   "(select FILIALE from filialen where 1 = 0)\nGO\n");
    const QString refused = QStringLiteral("Das DELETE-Kommando (löschen) wird nicht unterstützt!");
    // DELETE anywhere in the first line is refused, even as a column alias, and each refusal also
    // opens an error box. The update whose subquery yields no rows succeeds with 0 rows.
    EXPECT_EQ(result, (QStringList{QStringLiteral("Fehler:"), refused, QString(), QStringLiteral("Fehler:"), refused,
                                   QString(), QStringLiteral("--- Erfolgreich, 0 Datensätze betroffen --------------")}));
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(prompter.shown[0].text, refused);

    // A DELETE that starts on the second line is sent.
    prompter.clear();
    // Here the comment and the blank line come first, so DELETE is on the third line and the
    // statement runs, removing N01.
    EXPECT_EQ(run("-- nur Nord\n  \ndelete\nfrom lagort where FILIALE = 'NORD'\nGO"),
              QStringList{QStringLiteral("--- Erfolgreich, 1 Datensätze betroffen --------------")});
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SqlScriptRun, EmptyStatementsAndStatementsWithoutRowsAreErrors)
{
    // A leading GO gives an empty statement, which is reported as an error with its own text.
    const QStringList result = run("GO\nupdate lagort set BEZEICHNUNG = (SELECT FILIALE FROM filialen where 1 = 0)\nGO\n");
    ASSERT_EQ(result.size(), 6);
    EXPECT_EQ(result.mid(0, 3), (QStringList{QStringLiteral("Fehler:"), QStringLiteral("Die SQL-Anweisung ist leer."), QString()}));
    // "SELECT" in the first line opens it as a query; it has run, but gives no rows.
    EXPECT_EQ(result[3], QStringLiteral("Fehler:"));
    // Both errors beep.
    EXPECT_EQ(prompter.beeps, 2);
}

TEST_P(SqlScriptRun, LongFieldNamesAreUnderlinedWith34Dashes)
{
    if (GetParam() == DatabaseType::Interbase)
        GTEST_SKIP() << "Firebird 3 names have at most 31 characters";
    const QStringList result =
        run("select LAGERORT AS EIN_SEHR_LANGER_SPALTENNAME_MIT_40_ZEICHEN from lagort where LAGERORT = 'N01'\nGO");
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], QStringLiteral("EIN_SEHR_LANGER_SPALTENNAME_MIT_40_ZEICHEN\t"));
    // The 42-character name is underlined with only 34 dashes.
    EXPECT_EQ(result[1], QString(34, QLatin1Char('-')) + QLatin1Char('\t'));
    EXPECT_EQ(result[2], QStringLiteral("N01\t"));
}

TEST_P(SqlScriptRun, OwnerMarkersAreNotReplaced)
{
    // The ~ prefix reaches the database unchanged, so the table is not found and the first output
    // line is an error.
    const QStringList result = run("select LAGERORT from ~lagort\nGO");
    ASSERT_EQ(result.value(0), QStringLiteral("Fehler:"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlScriptRun, ::testing::ValuesIn(vk::test::testEngines()), vk::test::engineName);

} // namespace
