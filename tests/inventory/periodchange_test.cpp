/*
 * Tests the period-changing functions directly against each engine: extending the end date,
 * proposing a new end and renaming an inventory. The fixture seeds TAVPARAM, INVENTUR and
 * INVENTURWERT with its helpers, and the tests read back the period with ReadInventoryPeriod and
 * the raw rows with the fixture's queries. Rename cases each start from cleared tables and a
 * cleared prompter, so answers and messages never carry over between them.
 */
#include "db/query.h"
#include "inventory/core/codes.h"
#include "inventory/core/inventoryperiod.h"
#include "periodfixture.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class PeriodChangeTest : public PeriodFixture
{
protected:
    // Reads the period afresh from TAVPARAM on each call, so every check sees what the database
    // holds now.
    InventoryPeriod read()
    {
        Query q(*db, QStringLiteral("qry1"));
        return ReadInventoryPeriod(q, QStringLiteral("/reports"));
    }
};

// Each extension proposes the day after the current end and stores it as
// the workstation shows dates; start and name stay.
TEST_P(PeriodChangeTest, ExtendingTwiceMovesTheEndEachTime)
{
    addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
                 QStringLiteral("INV2024"), QString());
    for (const QDate expected : {QDate(2024, 4, 1), QDate(2024, 4, 2)}) {
        // Today is set to 2030-01-01, far past the end, yet the proposal is still the day after
        // the stored end. That gives 2024-04-01, then 2024-04-02 after the first extension.
        const QDate proposal = proposedPeriodEnd(read(), QDate(2030, 1, 1));
        EXPECT_EQ(proposal, expected);
        Query q(*db, QStringLiteral("qry1"));
        ExtendInventoryPeriod(q, proposal);
        const InventoryPeriod period = read();
        EXPECT_EQ(period.to, expected);
        EXPECT_EQ(period.from, QDate(2024, 3, 1));
        EXPECT_EQ(period.name, QStringLiteral("INV2024"));
        // PARAMTEXT2 must match the engine's regional date format, not a fixed pattern.
        EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text2, db->regional().formatDate(expected));
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(PeriodProposal, WithoutEndTheDayAfterTodayIsProposed)
{
    InventoryPeriod period;
    // With no end the proposal is today plus one day: 2024-02-28 gives the leap day 2024-02-29.
    // With an end of 2024-12-31 it is 2025-01-01, even though today is earlier.
    EXPECT_EQ(proposedPeriodEnd(period, QDate(2024, 2, 28)), QDate(2024, 2, 29));
    period.to = QDate(2024, 12, 31);
    EXPECT_EQ(proposedPeriodEnd(period, QDate(2024, 2, 28)), QDate(2025, 1, 1));
}

// One rename scenario: the prompt answer, the expected result and the name TAVPARAM should hold
// afterwards.
struct RenameCase
{
    const char *label;
    QString newName;
    MsgResult answer;
    RenameResult result;
    QString storedName; // PARAMTEXT3 afterwards
};

// Renaming asks, refuses a name that bookings carry, and otherwise renames
// the period row and the bookings of the old name; INVENTURWERT keeps its names.
TEST_P(PeriodChangeTest, RenameFollowsTheAnswerAndTheBookings)
{
    const QString oldName = QStringLiteral("INV2024");
    // "ALT" is carried by booking INV-3, so it is refused. "NUR-WERT" appears only in
    // INVENTURWERT, so it is allowed. The apostrophe in "O'Brien 24" is stored as an acute accent.
    const RenameCase cases[] = {
        {"declined", QStringLiteral("NEU"), MsgResult::No, RenameResult::Declined, oldName},
        {"used by bookings", QStringLiteral("ALT"), MsgResult::Yes, RenameResult::NameInUse, oldName},
        {"used by snapshot only", QStringLiteral("NUR-WERT"), MsgResult::Yes, RenameResult::Renamed,
         QStringLiteral("NUR-WERT")},
        {"apostrophe", QStringLiteral("O'Brien 24"), MsgResult::Yes, RenameResult::Renamed, QStringLiteral("O´Brien 24")},
    };
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from empty tables and a cleared prompter, so rows, answers and messages
        // never leak between cases.
        clearInventoryTables();
        prompter.clear();
        addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), oldName, QString());
        addBooking(1, QStringLiteral("M-100"), oldName, QStringLiteral("INV-1"));
        addBooking(2, QStringLiteral("V-200"), oldName, QStringLiteral("INV-2"));
        addBooking(1, QStringLiteral("V-200"), QStringLiteral("ALT"), QStringLiteral("INV-3"));
        addSnapshotRow(oldName, QStringLiteral("M-100"), kCompanyBranch, 1);
        addSnapshotRow(QStringLiteral("NUR-WERT"), QStringLiteral("M-100"), kCompanyBranch, 2);
        prompter.answer(c.answer);

        Query q(*db, QStringLiteral("qry1"));
        EXPECT_EQ(RenameInventory(q, prompter, oldName, c.newName), c.result);

        ASSERT_FALSE(prompter.shown.isEmpty());
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Wollen Sie wirklich den Inventur-Namen von \"INV2024\"\r\nnach \"")
                                              + c.newName + QStringLiteral("\" ändern?\r\n"));
        const bool renamed = c.result == RenameResult::Renamed;
        EXPECT_EQ(read().name, c.storedName);
        // bookingNames orders by INVENTARNR. INV-1 and INV-2 follow the rename, and INV-3 keeps
        // "ALT" in every case.
        EXPECT_EQ(bookingNames(), (QStringList{renamed ? c.storedName : oldName, renamed ? c.storedName : oldName,
                                               QStringLiteral("ALT")}));
        // INVENTURWERT rows keep their names whatever the outcome.
        EXPECT_EQ(snapshot(oldName, kCompanyBranch).size(), 1);
        EXPECT_EQ(snapshot(QStringLiteral("NUR-WERT"), kCompanyBranch).size(), 1);
        if (c.result == RenameResult::NameInUse) {
            ASSERT_EQ(prompter.shown.size(), 2);
            EXPECT_EQ(prompter.shown[1].icon, MsgIcon::Warning);
            EXPECT_EQ(prompter.shown[1].buttons, MsgButtons::Ok);
            EXPECT_EQ(prompter.shown[1].text, QStringLiteral("Achtung, es gibt schon 1 Inventurerfassungen\r\nmit dem "
                                                             "Namen\"ALT\"!\r\n\r\nDieser Name kann nicht verwendet werden!"));
        } else {
            EXPECT_EQ(prompter.shown.size(), 1);
        }
    }
}

// The suite runs once per engine from testEngines.
INSTANTIATE_TEST_SUITE_P(Engines, PeriodChangeTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
