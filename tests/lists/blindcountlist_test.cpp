/*
 * Checks that a blind count list leaves out the book stock columns, for two ranges, one with
 * pieces listed and one without. With both showStock and blindCount set, the list must lack every
 * stock caption and differ from the list that shows stock. It must also equal the list written
 * with neither option and match its golden file.
 */
#include "listsfixture.h"

#include "lists/core/countlist.h"

#include <gtest/gtest.h>

namespace vk::test {
namespace {

class BlindCountList : public ListsFixture
{
protected:
    // Writes a count list for branch NORD, with the second listContext flag set, and returns the
    // file's text.
    QString countList(const CountListOptions &o)
    {
        return readFile(WriteCountList(*db, prompter, listContext(QStringLiteral("NORD"), true), o));
    }
};

// Counting blind, the stock columns stay out even where the user ticked
// "Bestände aufführen"; every other column and row stays as it was.
TEST_P(BlindCountList, LeavesOutTheBookStockWhateverTheStockOptionSays)
{
    fillDemoStore(40, 15, true);
    struct Case
    {
        const char *name;
        int range;
        bool listPieces;
    };
    // Range 3 with pieces and range 2 without; each name is also its golden file name.
    const Case cases[] = {{"zaehl_blind_alle", 3, true}, {"zaehl_blind_werkstatt", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountListOptions o;
        o.range = c.range;
        o.listPieces = c.listPieces;
        o.showStock = true;
        const QString withStock = countList(o);
        o.blindCount = true;
        const QString blind = countList(o);
        ASSERT_FALSE(blind.isEmpty());
        EXPECT_NE(blind, withStock);
        for (const char *caption : {">M.Best. Ges.", ">M.Best. aktuell", ">V.Best. Ges.", ">Best. Ges."})
            EXPECT_FALSE(blind.contains(QString::fromUtf8(caption))) << caption;
        o.showStock = false;
        o.blindCount = false;
        // Blind must equal the plain list without stock, so blindCount may only override showStock
        // and change nothing else.
        EXPECT_EQ(blind, countList(o));
        // Compares with the golden file on every engine, except the servers while
        // VK_UPDATE_GOLDEN=1 has SQLite rewrite the files.
        if (GetParam() == DatabaseType::Sqlite || qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") != 1) {
            EXPECT_TRUE(matchesGolden(QString::fromLatin1(c.name), blind));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BlindCountList, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
