/*
 * Tests listing and correcting the frozen cost prices (DEKPREIS) of an inventory's value rows
 * against the current article price, on each test engine. The fixture writes articles D1 to D5 and
 * value rows for two inventories and three branches. listed() and row() read the differences
 * through LoadDekDifferences. correct() scripts the answers and calls CorrectFrozenDek, and
 * valueOf() reads the stored columns back, so a test can check what a correction wrote or left
 * alone, including when a trigger makes the update fail.
 */
#include "takeoverfixture.h"

#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "takeover/core/dekdifferences.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Passed to every correction as its day; the correction test reads it back from DEKPREIS_KORR_AM.
const QDate kCorrectionDay(2024, 3, 20);

// Frozen prices of INV2024: D1 rose since (2 -> 3.5), D2 fell (5 -> 4),
// D3 is unchanged, D4 has no value row, D5 a row of another branch.
class DekDifferences : public TakeOverFixture
{
protected:
    void SetUp() override
    {
        TakeOverFixture::SetUp();
        // When the engine was skipped or the base setup failed, there may be no usable database,
        // so the inserts below must not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These are the articles' current prices. Against the value rows below: D1 has 2 frozen vs
        // 3.5, D2 has 5 vs 4, D3 has 7 vs 7 (equal, so not listed), D4 has no row, and D5's row
        // belongs to F2 with 1 vs 9.
        const std::pair<const char *, double> prices[] = {{"D1", 3.5}, {"D2", 4}, {"D3", 7}, {"D4", 1}, {"D5", 9}};
        for (const auto &[artnr, price] : prices) {
            ArticleRow a{QString::fromLatin1(artnr), 2};
            a.price = price;
            addArticle(a);
        }
        addValueRow(QStringLiteral("D1"), QStringLiteral("F1"), 2);
        addValueRow(QStringLiteral("D2"), QStringLiteral("F1"), 5);
        addValueRow(QStringLiteral("D3"), QStringLiteral("F1"), 7);
        addValueRow(QStringLiteral("D5"), QStringLiteral("F2"), 1);
        // Same article in another branch and in another inventory, so the tests can show that
        // listing and correcting stay inside one inventory and branch.
        addValueRow(QStringLiteral("D1"), QStringLiteral("KONZR"), 2);
        addValueRow(QStringLiteral("D1"), QStringLiteral("F1"), 1, QStringLiteral("INV2023"));
    }

    void addValueRow(const QString &artnr, const QString &branch, double price, const QString &name = kInventoryName)
    {
        const SqlFormat &f = db->format();
        // Literals come from the engine's SqlFormat, so quoting and the decimal form match each
        // engine.
        exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values (")
             + f.QuoteSqlString(name) + QStringLiteral(", ") + f.QuoteSqlString(artnr) + QStringLiteral(", ")
             + f.QuoteSqlString(branch) + QStringLiteral(", ") + f.SqlFloat(price) + QLatin1Char(')'));
    }

    QStringList listed(const QString &name, const QString &branch)
    {
        // The tests compare ordered lists, so the order in which LoadDekDifferences returns the
        // rows is part of what they check.
        Query q(*db, QStringLiteral("qryDekDiff"));
        LoadDekDifferences(q, name, branch);
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.field(QStringLiteral("ARTNR")).asString();
        return rows;
    }

    // Collects the three values a correction needs for the article's F1 row of the fixture
    // inventory.
    DekDifferenceRow row(const QString &artnr)
    {
        Query q(*db, QStringLiteral("qryDekDiff"));
        LoadDekDifferences(q, kInventoryName, QStringLiteral("F1"));
        for (; !q.eof(); q.next()) {
            if (q.field(QStringLiteral("ARTNR")).asString() == artnr)
                return {q.field(QStringLiteral("INVENTURWERT_ID")).value(), q.field(QStringLiteral("INVENTURWERT_DEKPREIS")).value(),
                        q.field(QStringLiteral("MART_DEKPREIS")).value()};
        }
        // An article that is not listed (D3, D4) yields an empty row with a null id.
        return {};
    }

    QVariant valueOf(const QString &artnr, const char *column, const QString &branch = QStringLiteral("F1"))
    {
        // Reads only rows of INV2024. The raw QVariant is returned so tests can check for null
        // columns.
        return value(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ~INVENTURWERT where ARTNR='")
                     + artnr + QStringLiteral("' and FILIALE='") + branch + QStringLiteral("' and INVENTURNAME='INV2024'"));
    }

    // Scripts the confirmation first and the remark prompt second, the order in which the
    // correction asks; a nullopt remark stands for a cancelled input.
    bool correct(const DekDifferenceRow &r, const std::optional<QString> &remark)
    {
        prompter.answer(MsgResult::Yes);
        prompter.answerInput(remark);
        return CorrectFrozenDek(*db, prompter, r, QStringLiteral("ADMIN"), kCorrectionDay);
    }
};

TEST_P(DekDifferences, ListsArticlesWhosePriceDiffersForInventoryAndBranch)
{
    // D3 is left out because its prices are equal, and D4 because it has no value row.
    EXPECT_EQ(listed(kInventoryName, QStringLiteral("F1")), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
    EXPECT_EQ(listed(kInventoryName, QStringLiteral("F2")), QStringList{QStringLiteral("D5")});
    // Another inventory's frozen prices.
    EXPECT_EQ(listed(QStringLiteral("INV2023"), QStringLiteral("F1")), QStringList{QStringLiteral("D1")});
    // The branch text as it is: an empty branch finds no company rows.
    EXPECT_TRUE(listed(kInventoryName, QString()).isEmpty());
    // Each inventory name that has value rows, listed once and in order.
    EXPECT_EQ(valueTableInventoryNames(*db), (QStringList{QStringLiteral("INV2023"), QStringLiteral("INV2024")}));
}

TEST_P(DekDifferences, CorrectionKeepsTheOldPriceAndTheRowDisappears)
{
    // A null id would mean D1 was not listed, and every check below would be meaningless.
    const DekDifferenceRow d1 = row(QStringLiteral("D1"));
    ASSERT_FALSE(d1.valueRowId.isNull());
    EXPECT_TRUE(correct(d1, QStringLiteral("Preis nachgezogen")));
    ASSERT_GE(prompter.shown.size(), 1);
    // Both prices are shown with a decimal comma and two places (2 becomes "2,00", 3.5 becomes
    // "3,50"), and the lines are separated by CR LF.
    EXPECT_EQ(prompter.shown.first().text,
              QStringLiteral("Hiermit wird der festgeschrieben DEK 2,00\r\ndurch den aktuellen Artikel-DEK 3,50\r\n\r\n"
                             "überschrieben. Der festgeschriebene DEK wird in die Spalte \"Korr.Original\" kopiert!\r\n"
                             "Wollen Sie das jetzt ausführen?"));
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS").toDouble(), 3.5);
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_ORIGINAL").toDouble(), 2.0);
    EXPECT_EQ(Field(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_AM"), db->regional()).asDate(), kCorrectionDay);
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_VON").toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_BEM").toString(), QStringLiteral("Preis nachgezogen"));
    // Only that row: the company row of the article keeps its price.
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS", QStringLiteral("KONZR")).toDouble(), 2.0);
    // D1 drops out of the list because its frozen price now equals the article price.
    EXPECT_EQ(listed(kInventoryName, QStringLiteral("F1")), QStringList{QStringLiteral("D2")});

    // A second correction keeps the price the first one froze.
    exec(QStringLiteral("update ~MART set DEKPREIS=6 where ARTNR='D1'"));
    // Trace: the article price is now 6, the frozen price is 3.5, so DEKPREIS becomes 6 and
    // KORR_ORIGINAL is overwritten with 3.5, not the first original 2.
    EXPECT_TRUE(correct(row(QStringLiteral("D1")), QString()));
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS").toDouble(), 6.0);
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_ORIGINAL").toDouble(), 3.5);
}

// The remark is typed text: it reaches the statement only as a literal.
TEST_P(DekDifferences, HostileRemarkIsStoredAsText)
{
    // The remark combines blanks at the ends, a quote, a statement, a comment sign, a backslash, a
    // double quote and an umlaut, and the 40 trailing '#' make it longer than kDekRemarkLength
    // after trimming.
    const QString hostile = QStringLiteral("  x'); delete from INVENTURWERT; -- \\' \" ä ") + QString(40, QLatin1Char('#'));
    EXPECT_TRUE(correct(row(QStringLiteral("D2")), hostile));
    const QString stored = valueOf(QStringLiteral("D2"), "DEKPREIS_KORR_BEM").toString();
    // What is stored: the trimmed text, cut to kDekRemarkLength, with each single quote turned
    // into the acute accent U+00B4.
    QString expected = hostile.trimmed().left(kDekRemarkLength);
    expected.replace(QLatin1Char('\''), QChar(0x00B4));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.size(), kDekRemarkLength);
    // Six rows, as many as the fixture inserted, so the text ran no statement.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTURWERT")), 6);
    EXPECT_EQ(valueOf(QStringLiteral("D2"), "DEKPREIS").toDouble(), 4.0);
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS").toDouble(), 2.0);
}

TEST_P(DekDifferences, DeclinedOrCancelledChangesNothing)
{
    const DekDifferenceRow d1 = row(QStringLiteral("D1"));
    // With no scripted answer the question is declined, and only the question is shown.
    EXPECT_FALSE(CorrectFrozenDek(*db, prompter, d1, QStringLiteral("ADMIN"), kCorrectionDay)); // answered No
    prompter.answer(MsgResult::Yes);
    prompter.answerInput(std::nullopt);
    EXPECT_FALSE(CorrectFrozenDek(*db, prompter, d1, QStringLiteral("ADMIN"), kCorrectionDay));
    // The second call shows the question and then the remark prompt, whose cancel also ends the
    // correction.
    ASSERT_EQ(prompter.shown.size(), 3); // question, question, remark
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Bemerkung eingeben"));
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS").toDouble(), 2.0);
    EXPECT_TRUE(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_ORIGINAL").isNull());
}

TEST_P(DekDifferences, CorrectionWithoutRowAsksWithZerosAndChangesNothing)
{
    // An empty row still passes through both prompts and returns true, but it shows 0,00 for both
    // prices and writes no row.
    EXPECT_TRUE(correct({}, QStringLiteral("leer")));
    EXPECT_TRUE(prompter.shown.first().text.startsWith(
        QStringLiteral("Hiermit wird der festgeschrieben DEK 0,00\r\ndurch den aktuellen Artikel-DEK 0,00\r\n")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTURWERT where DEKPREIS_KORR_BEM is not null")), 0);
    EXPECT_EQ(listed(kInventoryName, QStringLiteral("F1")), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
}

// The correction columns never claim a correction whose price did not change.
TEST_P(DekDifferences, FailingPriceUpdateLeavesTheCorrectionColumnsUntouched)
{
    const DekDifferenceRow d1 = row(QStringLiteral("D1"));
    // Each engine gets its own trigger syntax. The trigger rejects only updates that change
    // DEKPREIS, so the checks below show that the correction columns are not kept when the price
    // update fails.
    switch (GetParam()) {
    case DatabaseType::MySql:
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT BEFORE UPDATE ON ~INVENTURWERT FOR EACH ROW BEGIN IF NEW.DEKPREIS <> "
                            "OLD.DEKPREIS THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Testfehler'; END IF; END"));
        break;
    case DatabaseType::Interbase:
        exec(QStringLiteral("CREATE EXCEPTION VK_FAULT_EX 'Testfehler'"));
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT FOR ~INVENTURWERT BEFORE UPDATE AS BEGIN IF (NEW.DEKPREIS <> "
                            "OLD.DEKPREIS) THEN EXCEPTION VK_FAULT_EX; END"));
        break;
    default:
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT BEFORE UPDATE ON ~INVENTURWERT WHEN NEW.DEKPREIS <> OLD.DEKPREIS "
                            "BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"));
        break;
    }
    // The correction shows the database error as a warning and then throws SilentAbort.
    EXPECT_THROW(correct(d1, QStringLiteral("geht nicht")), SilentAbort);
    EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Warning);
    EXPECT_EQ(valueOf(QStringLiteral("D1"), "DEKPREIS").toDouble(), 2.0);
    EXPECT_TRUE(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_BEM").isNull());
    EXPECT_TRUE(valueOf(QStringLiteral("D1"), "DEKPREIS_KORR_ORIGINAL").isNull());
}

// Runs every test once per engine returned by testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, DekDifferences, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
