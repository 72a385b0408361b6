#include "takeoverfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "support/randomstore.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The rows a take-over may change, as texts: every row of the compared
// columns, sorted. The booking numbers count from the first one, as the
// engines keep counting after rows are deleted.
QStringList tableRows(Database &db, const QString &select)
{
    Query q(db, QStringLiteral("qryTest"));
    OpenSql(q, {select});
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field f = q.field(i);
            values << (f.isNull() ? QStringLiteral("NULL") : QLatin1Char('[') + f.asString() + QLatin1Char(']'));
        }
        rows << values.join(QLatin1Char(' '));
    }
    rows.sort();
    return rows;
}

struct StoreState
{
    QStringList articles;
    QStringList branchStock;
    QStringList pieces;
    QStringList batches;
    QStringList bookings;
};

struct Variant
{
    const char *name;
    const char *branch;
    const char *mainGroup;
};

// The normal take-over, in transactions of many articles with statements
// for whole column groups, leaves the database exactly as the plain one
// that runs every booking's statements one by one.
class TakeOverEquivalence : public TakeOverFixture
{
protected:
    StoreState state()
    {
        const qint64 first = value(QStringLiteral("select min(PROTNR) from ~INVENTUR")).toLongLong();
        return {tableRows(*db, QStringLiteral("select ARTNR, BESTANDSOLL, BESTANDAKT, BESTANDNICHTDISP, BESTANDAKTVERK,"
                                              " INVENTURKENNZEICHEN from ~MART")),
                tableRows(*db, QStringLiteral("select ARTNR, FILIALE, BESTANDSOLL, BESTANDAKT, BESTANDNICHTDISP,"
                                              " BESTANDAKTVERK from ~MARTFILBESTAND")),
                tableRows(*db, QStringLiteral("select ARTNR, LFDNR, INVENTARNR, FILIALE, KENNZEICHEN, INVENTURDAT,"
                                              " INVENTURDURCH from ~MARTEINZ")),
                // ID_STRING holds a random number.
                tableRows(*db, QStringLiteral("select ARTNR, CHARGENNR, ZUGANGSMENGE, AKTBESTAND, BEMERKUNG, ERFDAT,"
                                              " ERFUSER from ~MARTCHARGEN")),
                tableRows(*db, QStringLiteral("select PROTNR - ") + QString::number(first)
                                   + QStringLiteral(", ARTNR, BUCHART, INVENTARNR from ~INVENTUR"))};
    }

    void clearStore()
    {
        for (const char *table : {"INVENTUR", "MART", "MARTEINZ", "MARTFILBESTAND", "MARTCHARGEN", "MAUFPO", "FILIALEN"})
            exec(QStringLiteral("delete from ~") + QLatin1String(table));
    }

    // The store of the seed taken over one way; its state and the count.
    // articlesPerTransaction 0: small transactions that vary with the seed.
    std::pair<StoreState, std::optional<int>> takeOver(quint32 seed, const Variant &v, bool statementByStatement,
                                                       int articles = 30, int articlesPerTransaction = 0)
    {
        clearStore();
        fillRandomStore(*db, seed, articles);
        TakeOverRun r = run(QString::fromLatin1(v.branch));
        r.mainGroup = QString::fromLatin1(v.mainGroup);
        r.statementByStatement = statementByStatement;
        // Small transactions, so that articles meet at their borders too.
        r.articlesPerTransaction = articlesPerTransaction > 0 ? articlesPerTransaction : 1 + int(seed % 7);
        prompter.answer(MsgResult::Yes);
        const std::optional<int> counted = TakeOverCountedStock(*db, prompter, r);
        return {state(), counted};
    }
};

TEST_P(TakeOverEquivalence, NormalTakeOverLeavesWhatTheOneByOneTakeOverLeaves)
{
    const Variant variants[] = {{"all", "", ""}, {"branch F1", "F1", ""}, {"main group BAU", "", "BAU"}};
    for (const quint32 seed : {1u, 2u, 3u}) {
        for (const Variant &v : variants) {
            SCOPED_TRACE(std::string(v.name) + ", seed " + std::to_string(seed));
            const auto [expected, expectedCount] = takeOver(seed, v, true);
            const auto [actual, actualCount] = takeOver(seed, v, false);
            ASSERT_TRUE(expectedCount.has_value());
            EXPECT_GT(*expectedCount, 0);
            EXPECT_EQ(actualCount, expectedCount);
            EXPECT_EQ(actual.articles, expected.articles);
            EXPECT_EQ(actual.branchStock, expected.branchStock);
            EXPECT_EQ(actual.pieces, expected.pieces);
            EXPECT_EQ(actual.batches, expected.batches);
            EXPECT_EQ(actual.bookings, expected.bookings);
        }
    }
    EXPECT_EQ(prompter.shown.size(), 2 * 3 * 3) << prompter.lastText().toStdString();
}

// One transaction over a store whose key lists need several statements
// (Firebird takes a few hundred keys per list).
TEST_P(TakeOverEquivalence, OneTransactionWithLongKeyListsLeavesWhatTheOneByOneTakeOverLeaves)
{
    const Variant all{"all", "", ""};
    const auto [expected, expectedCount] = takeOver(4, all, true, 400, 100000);
    const auto [actual, actualCount] = takeOver(4, all, false, 400, 100000);
    ASSERT_TRUE(expectedCount.has_value());
    ASSERT_GT(*expectedCount, 500); // more than two lists of booking numbers on Firebird
    EXPECT_EQ(actualCount, expectedCount);
    EXPECT_EQ(actual.articles, expected.articles);
    EXPECT_EQ(actual.branchStock, expected.branchStock);
    EXPECT_EQ(actual.pieces, expected.pieces);
    EXPECT_EQ(actual.batches, expected.batches);
    EXPECT_EQ(actual.bookings, expected.bookings);
}

INSTANTIATE_TEST_SUITE_P(Engines, TakeOverEquivalence, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
