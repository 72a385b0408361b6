/*
 * Runs OpenNewInventory and PrepareNewInventory once per engine on the PeriodFixture data with a
 * scripted prompter, and checks every table they touch: INVENTUR bookings, INVENTUR_ARCHIV, the
 * DATE and SQLPATH parameter rows and the INVENTURWERT snapshots per branch. Answers are queued
 * before each call and consumed in order, and the messages shown are read back from the prompter.
 * The cases cover each protocol treatment, declined questions, multi-store snapshots, an existing
 * snapshot of the same name, a formatted name, a failing table and the preparation count.
 */
#include "common/silentabort.h"
#include "db/query.h"
#include "inventory/core/codes.h"
#include "inventory/core/newinventory.h"
#include "periodfixture.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class NewInventoryTest : public PeriodFixture
{
protected:
    OpenResult open(const NewInventory &inventory, const QList<MsgResult> &answers)
    {
        // Answers are queued before the call, in the order the questions will come. stamp() fixes
        // the date and time written into the snapshot.
        for (MsgResult answer : answers)
            prompter.answer(answer);
        Query q(*db, QStringLiteral("qry1"));
        return OpenNewInventory(q, prompter, inventory, stamp());
    }

    QStringList questions() const
    {
        QStringList texts;
        for (const auto &shown : prompter.shown) {
            // Every message shown during the opening must be a Yes/No question. The texts are
            // returned in the order they were shown.
            EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
            texts.append(shown.text);
        }
        return texts;
    }

    // Period and script-folder rows as the setup writes them, each once.
    void expectPeriodRows(const NewInventory &inventory)
    {
        const QList<ParamRow> period = paramRows(QStringLiteral("DATE"));
        // Exactly one DATE row must remain, so earlier rows under any spelling of the key are
        // replaced, not added to. The dates use the db's regional format.
        ASSERT_EQ(period.size(), 1);
        EXPECT_EQ(period[0].text1, db->regional().formatDate(inventory.from));
        EXPECT_EQ(period[0].text2, db->regional().formatDate(inventory.to));
        EXPECT_EQ(period[0].text3, inventory.name);
        EXPECT_EQ(period[0].description, inventory.reportFolder);
        const QList<ParamRow> scripts = paramRows(QStringLiteral("SQLPATH"));
        ASSERT_EQ(scripts.size(), 1);
        EXPECT_EQ(scripts[0].description, inventory.scriptFolder);
    }

    // The company rows: every article of kind 1 and 2 with the MART stock.
    void expectCompanySnapshot(const QString &name)
    {
        const QMap<QString, SnapshotRow> rows = snapshot(name, kCompanyBranch);
        QStringList expectedArticles;
        for (const FixtureArticle &a : fixtureArticles()) {
            // Only articles of kind Sale or lower are expected. For each one, target and actual
            // rental are available plus blocked, target and actual sale equal the MART sale stock,
            // and all three prices are the average price.
            if (a.kind > ArticleKind::Sale)
                continue;
            expectedArticles.append(a.artnr);
            SCOPED_TRACE(a.artnr.toStdString());
            const SnapshotRow r = rows.value(a.artnr);
            EXPECT_DOUBLE_EQ(r.sollM, a.rentalAvailable + a.rentalBlocked);
            EXPECT_DOUBLE_EQ(r.istM, a.rentalAvailable + a.rentalBlocked);
            EXPECT_DOUBLE_EQ(r.sollV, a.sale);
            EXPECT_DOUBLE_EQ(r.istV, a.sale);
            EXPECT_EQ(r.mainGroup, a.mainGroup);
            EXPECT_EQ(r.group, a.group);
            EXPECT_EQ(r.subGroup, a.subGroup);
            EXPECT_EQ(r.typ, QStringLiteral("Typ ") + a.artnr);
            EXPECT_EQ(r.description, QStringLiteral("Artikel ") + a.artnr);
            EXPECT_EQ(r.location, a.location);
            EXPECT_EQ(r.kind, a.kind);
            EXPECT_EQ(r.workshop, a.workshop);
            EXPECT_DOUBLE_EQ(r.price, a.averagePrice);
            EXPECT_DOUBLE_EQ(r.priceActual, a.averagePrice);
            EXPECT_FALSE(r.priceOriginalNull);
            EXPECT_DOUBLE_EQ(r.priceOriginal, a.averagePrice);
            EXPECT_EQ(r.date, stamp().date());
            EXPECT_EQ(r.time, stamp().time().toString(QStringLiteral("hh:mm")));
        }
        // QMap keys come out sorted, so this equality also requires fixtureArticles to list its
        // articles in ascending number order.
        EXPECT_EQ(rows.keys(), expectedArticles);
    }
};

// One case per protocol treatment: the answers in the order they are asked, the BUCHART values
// that are left, and whether the old rows were archived.
struct ProtocolCase
{
    ProtocolTreatment treatment;
    QList<MsgResult> answers;
    QList<int> kindsAfter; // INVENTUR.BUCHART, ordered
    bool archived;         // the former rows are in INVENTUR_ARCHIV
};

// Every option treats the protocol as the page describes it, then replaces
// the period rows (duplicates and other spellings included) and writes the
// company snapshot.
TEST_P(NewInventoryTest, ProtocolOptionsTreatTheProtocolAndOpenThePeriod)
{
    const QString deleteQuestion = QStringLiteral("Sind Sie sicher, dass die bisherigen Inventar-Protokolldaten\r\n"
                                                  "löschen wollen? Diese Daten sind dann unwiederbringlich weg!");
    // The seeded bookings have the kinds 1, 2 and 4, as the Keep case shows. MarkBooked turns the
    // 1 into a 2, Archive and Delete empty INVENTUR, and only Delete asks a second question.
    const ProtocolCase cases[] = {
        {ProtocolTreatment::MarkBooked, {MsgResult::Yes}, {2, 2, 4}, false},
        {ProtocolTreatment::Archive, {MsgResult::Yes}, {}, true},
        {ProtocolTreatment::Delete, {MsgResult::Yes, MsgResult::Yes}, {}, false},
        {ProtocolTreatment::Keep, {MsgResult::Yes}, {1, 2, 4}, false},
    };
    for (const ProtocolCase &c : cases) {
        SCOPED_TRACE(int(c.treatment));
        // Each case starts from empty inventory tables and a cleared prompter, so nothing carries
        // over from the case before.
        clearInventoryTables();
        prompter.clear();
        addBookingsOfEveryKind(QStringLiteral("INV2023"));
        // Two DATE rows in different spellings and a lower-case sqlpath row check that all of them
        // end up as exactly one row per key.
        addPeriodRow(QStringLiteral("Date"), QStringLiteral("01.01.2023"), QStringLiteral("31.01.2023"),
                     QStringLiteral("INV2023"), QStringLiteral("alt"));
        addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.02.2023"), QStringLiteral("28.02.2023"),
                     QStringLiteral("INV2023"), QStringLiteral("alt"));
        addPeriodRow(QStringLiteral("sqlpath"), QString(), QString(), QString(), QStringLiteral("alt"));
        // Captured before the opening, so the Archive case can compare the archived rows one by
        // one.
        const QStringList before = protocolRows(QStringLiteral("INVENTUR"));
        const NewInventory inventory = setup(c.treatment);

        EXPECT_EQ(open(inventory, c.answers), OpenResult::Opened);

        QStringList expectedQuestions = {QStringLiteral("Wollen Sie jetzt wirklich eine neue\r\nInventur mit diesen Daten beginnen?")};
        if (c.treatment == ProtocolTreatment::Delete)
            expectedQuestions.append(deleteQuestion);
        EXPECT_EQ(questions(), expectedQuestions);
        EXPECT_EQ(bookingKinds(), c.kindsAfter);
        EXPECT_EQ(protocolRows(QStringLiteral("INVENTUR_ARCHIV")), c.archived ? before : QStringList());
        expectPeriodRows(inventory);
        expectCompanySnapshot(inventory.name);
        // With setup's defaults, no branch snapshot is written.
        EXPECT_TRUE(snapshot(inventory.name, kActiveBranch).isEmpty());
    }
}

// A question answered No before anything changed leaves every table as it was.
TEST_P(NewInventoryTest, DeclinedQuestionsChangeNothing)
{
    const struct
    {
        ProtocolTreatment treatment;
        QList<MsgResult> answers;
    } cases[] = {
        {ProtocolTreatment::MarkBooked, {MsgResult::No}},
        {ProtocolTreatment::Delete, {MsgResult::Yes, MsgResult::No}},
        {ProtocolTreatment::Delete, {MsgResult::Yes, MsgResult::Cancel}},
    };
    // Seeded only once for all cases. This works only because every declined case must leave the
    // tables exactly as they were.
    addBookingsOfEveryKind(QStringLiteral("INV2023"));
    addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.01.2023"), QStringLiteral("31.01.2023"),
                 QStringLiteral("INV2023"), QStringLiteral("alt"));
    const QStringList bookings = protocolRows(QStringLiteral("INVENTUR"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers.size());
        // Cancel at the delete question counts as a decline, just like No.
        EXPECT_EQ(open(setup(c.treatment), c.answers), OpenResult::Cancelled);
        EXPECT_EQ(protocolRows(QStringLiteral("INVENTUR")), bookings);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR_ARCHIV")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTURWERT")), 0);
        const QList<ParamRow> period = paramRows(QStringLiteral("DATE"));
        ASSERT_EQ(period.size(), 1);
        EXPECT_EQ(period[0].text3, QStringLiteral("INV2023"));
        EXPECT_TRUE(paramRows(QStringLiteral("SQLPATH")).isEmpty());
    }
}

// Multi-store mode adds one snapshot per branch that is not closed, from its
// stock rows, with MART's average price and no original price.
TEST_P(NewInventoryTest, MultiStoreWritesActiveBranchesOnly)
{
    // Keep leaves the protocol alone, so only the branch snapshot differs from the single-store
    // runs.
    NewInventory inventory = setup(ProtocolTreatment::Keep);
    inventory.multiStore = true;
    ASSERT_EQ(open(inventory, {MsgResult::Yes}), OpenResult::Opened);

    expectCompanySnapshot(inventory.name);
    // The closed branch gets no rows at all.
    EXPECT_TRUE(snapshot(inventory.name, kClosedBranch).isEmpty());
    const QMap<QString, SnapshotRow> rows = snapshot(inventory.name, kActiveBranch);
    QStringList expectedArticles;
    for (const FixtureArticle &a : fixtureArticles()) {
        if (a.kind > ArticleKind::Sale)
            continue;
        expectedArticles.append(a.artnr);
        SCOPED_TRACE(a.artnr.toStdString());
        const SnapshotRow r = rows.value(a.artnr);
        const auto stock = std::find_if(fixtureBranchStock().begin(), fixtureBranchStock().end(),
                                        [&a](const FixtureBranchStock &s) { return s.artnr == a.artnr && s.branch == kActiveBranch; });
        // An article without a stock row in the branch still gets a snapshot row, with its stock
        // columns null.
        if (stock == fixtureBranchStock().end()) {
            EXPECT_TRUE(r.stockNull);
        } else {
            EXPECT_FALSE(r.stockNull);
            EXPECT_DOUBLE_EQ(r.sollM, stock->rentalAvailable + stock->rentalBlocked);
            EXPECT_DOUBLE_EQ(r.istM, stock->rentalAvailable + stock->rentalBlocked);
            EXPECT_DOUBLE_EQ(r.sollV, stock->sale);
            EXPECT_DOUBLE_EQ(r.istV, stock->sale);
        }
        EXPECT_EQ(r.mainGroup, a.mainGroup);
        EXPECT_EQ(r.kind, a.kind);
        EXPECT_EQ(r.location, a.location);
        EXPECT_DOUBLE_EQ(r.price, a.averagePrice);
        EXPECT_DOUBLE_EQ(r.priceActual, a.averagePrice);
        // Branch rows take MART's average price but leave the original price null, unlike the
        // company rows.
        EXPECT_TRUE(r.priceOriginalNull);
        EXPECT_EQ(r.date, stamp().date());
        // This literal has to equal stamp()'s time in hh:mm, which the company rows are checked
        // against.
        EXPECT_EQ(r.time, QStringLiteral("09:05"));
    }
    EXPECT_EQ(rows.keys(), expectedArticles);
}

// Snapshot rows of the name already exist: Yes replaces them (rows of other
// names stay); No keeps them, after protocol and period rows were done.
TEST_P(NewInventoryTest, ExistingSnapshotIsReplacedOnlyAfterYes)
{
    // The count in the question is 2: the INV2024 rows of the company and of the active branch.
    // The INV2023 row is not counted.
    const QString question = QStringLiteral("Achtung, es gibt schon 2 SOLL-/IST-Inventurwerte\r\nmit dem Namen\"INV2024\"!\r\n"
                                            "Diese werden gelöscht, wenn Sie weitermachen!!!\r\n\r\n"
                                            "Wollen Sie trotzdem weitermachen?");
    const struct
    {
        MsgResult answer;
        OpenResult result;
    } cases[] = {{MsgResult::Yes, OpenResult::Opened}, {MsgResult::No, OpenResult::SnapshotDeclined}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        clearInventoryTables();
        prompter.clear();
        addBookingsOfEveryKind(QStringLiteral("INV2024"));
        addSnapshotRow(QStringLiteral("INV2024"), QStringLiteral("M-100"), kCompanyBranch, 555);
        addSnapshotRow(QStringLiteral("INV2024"), QStringLiteral("M-100"), kActiveBranch, 555);
        addSnapshotRow(QStringLiteral("INV2023"), QStringLiteral("M-100"), kCompanyBranch, 444);
        NewInventory inventory = setup(ProtocolTreatment::MarkBooked);
        inventory.multiStore = true;

        // The first Yes confirms the opening; the second answer replies to the snapshot question.
        EXPECT_EQ(open(inventory, {MsgResult::Yes, c.answer}), c.result);

        EXPECT_EQ(questions().value(1), question);
        // The protocol is marked and the period rows are written before the snapshot question, so
        // both remain even after No.
        EXPECT_EQ(bookingKinds(), (QList<int>{2, 2, 4}));
        expectPeriodRows(inventory);
        // Rows of another name survive both answers.
        EXPECT_DOUBLE_EQ(snapshot(QStringLiteral("INV2023"), kCompanyBranch).value(QStringLiteral("M-100")).sollM, 444);
        if (c.result == OpenResult::Opened) {
            expectCompanySnapshot(inventory.name);
            // Yes deletes the old rows and writes a fresh snapshot, with three articles for the
            // active branch.
            EXPECT_EQ(snapshot(inventory.name, kActiveBranch).size(), 3);
        } else {
            // No returns SnapshotDeclined and leaves the two old rows holding 555.
            for (const QString &branch : {kCompanyBranch, kActiveBranch}) {
                const QMap<QString, SnapshotRow> kept = snapshot(inventory.name, branch);
                EXPECT_EQ(kept.keys(), QStringList{QStringLiteral("M-100")});
                EXPECT_DOUBLE_EQ(kept.value(QStringLiteral("M-100")).sollM, 555);
            }
        }
    }
}

// Without the snapshot option INVENTURWERT is neither asked about nor touched.
TEST_P(NewInventoryTest, WithoutSnapshotOptionInventurwertStaysUntouched)
{
    addSnapshotRow(QStringLiteral("INV2024"), QStringLiteral("M-100"), kCompanyBranch, 555);
    NewInventory inventory = setup(ProtocolTreatment::MarkBooked);
    inventory.writeSnapshot = false;
    // Only the opening question is asked, and the seeded INVENTURWERT row is left as the single
    // row.
    EXPECT_EQ(open(inventory, {MsgResult::Yes}), OpenResult::Opened);
    EXPECT_EQ(prompter.shown.size(), 1);
    expectPeriodRows(inventory);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTURWERT")), 1);
}

// Names are stored through the literal formatter: an apostrophe becomes the
// acute accent in the period row and in the snapshot.
TEST_P(NewInventoryTest, NameWithApostropheIsStoredFormatted)
{
    NewInventory inventory = setup(ProtocolTreatment::MarkBooked);
    inventory.name = QStringLiteral("O'Brien 2024");
    ASSERT_EQ(open(inventory, {MsgResult::Yes}), OpenResult::Opened);
    EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text3, QStringLiteral("O´Brien 2024"));
    // Three rows under the formatted name show that the snapshot uses the same formatting as the
    // period row.
    EXPECT_EQ(snapshot(QStringLiteral("O´Brien 2024"), kCompanyBranch).size(), 3);
}

// A database error ends the action by the silent cancellation after one
// warning; nothing of the new inventory is left half written.
TEST_P(NewInventoryTest, DatabaseErrorLeavesEverythingAsBefore)
{
    addBookingsOfEveryKind(QStringLiteral("INV2023"));
    // Without INVENTURWERT the snapshot step fails after the protocol and period steps have run.
    exec(QStringLiteral("drop table ~INVENTURWERT"));
    prompter.answer(MsgResult::Yes);
    Query q(*db, QStringLiteral("qry1"));
    EXPECT_THROW(OpenNewInventory(q, prompter, setup(ProtocolTreatment::MarkBooked), stamp()), SilentAbort);
    // The confirming question is shown first, then one warning, before SilentAbort is thrown.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[1].icon, MsgIcon::Warning);
    // The kinds are still 1, 2 and 4 and no period rows exist, so none of the earlier steps
    // outlived the failure.
    EXPECT_EQ(bookingKinds(), (QList<int>{1, 2, 4}));
    EXPECT_TRUE(paramRows(QStringLiteral("DATE")).isEmpty());
    EXPECT_TRUE(paramRows(QStringLiteral("SQLPATH")).isEmpty());
}

// The preparation counts current bookings only and asks when there are any.
TEST_P(NewInventoryTest, PreparationAsksAboutCurrentBookings)
{
    Query q(*db, QStringLiteral("qry1"));
    // With no bookings the count is 0 and no message is shown.
    EXPECT_EQ(PrepareNewInventory(q, prompter), std::optional<int>(0));
    EXPECT_TRUE(prompter.shown.isEmpty());

    addBookingsOfEveryKind(QStringLiteral("INV2023"));
    // With this extra booking, the question reports 2 current bookings.
    addBooking(1, QStringLiteral("V-200"), QStringLiteral("INV2023"), QStringLiteral("INV-4"));
    const QString question = QStringLiteral("Achtung, es gibt noch 2 aktuelle, nicht verbuchte Inventur-Erfassungen!\r\n"
                                            "Diese sollten zuerst verbucht werden, bevor eine neue Inventur-Erfassung\r\n"
                                            "begonnen wird!!!\r\n\r\nWollen Sie trotzdem weitermachen?");
    const struct
    {
        MsgResult answer;
        std::optional<int> result;
    } cases[] = {{MsgResult::No, std::nullopt}, {MsgResult::Yes, 2}};
    for (const auto &c : cases) {
        prompter.clear();
        prompter.answer(c.answer);
        // No yields nullopt and Yes yields the count of 2. Either way exactly one question is
        // shown, with the question icon.
        EXPECT_EQ(PrepareNewInventory(q, prompter), c.result);
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].text, question);
        EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Question);
    }
}

// Runs the opening tests once per engine returned by testEngines, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, NewInventoryTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
