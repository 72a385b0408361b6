/*
 * Times the stock take-over of a large generated store on each test engine, first statement by
 * statement and then the normal way, and prints milliseconds, statement counts and their ratios.
 * fill writes the store once, and measure resets every booking before each run so that both runs
 * take over the same bookings.
 */
#include "takeoverfixture.h"

#include "db/query.h"
#include "db/queryops.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

using namespace vk;
using namespace vk::test;

namespace {

// How long a take-over of many bookings takes, statement by statement and
// the normal way, and how many statements each sends. Runs only when
// VK_TAKEOVER_BENCH_BOOKINGS gives the number of bookings (e.g. 5000).
class TakeOverBench : public TakeOverFixture
{
protected:
    void SetUp() override
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so both
        // cases skip, and the fixture itself is set up only after this check.
        bookings = qEnvironmentVariableIntValue("VK_TAKEOVER_BENCH_BOOKINGS");
        if (bookings <= 0)
            GTEST_SKIP() << "VK_TAKEOVER_BENCH_BOOKINGS not set";
        TakeOverFixture::SetUp();
    }

    // One booking per article: every tenth an individual piece, every
    // fifth a rental article with positions out, every 25th a batch
    // article, the rest sale articles.
    void fill()
    {
        Transaction transaction(*db);
        for (int i = 0; i < bookings; ++i) {
            const QString artnr = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
            // The order of the tests matters: multiples of 10 are caught first, so i % 5 only sees
            // 5, 15, 25 and so on, and i % 25 == 1 (1, 26, 51) never hits a multiple of 5. For i =
            // 42 the article number is B000042.
            if (i % 10 == 0) {
                addArticle({artnr, 1, 1, 0, 1, 0, 1, 0});
                addPiece(artnr, 1, artnr + QStringLiteral("-1"));
                addBooking({artnr, artnr + QStringLiteral("-1"), 1, 1, 0, 0});
            } else if (i % 5 == 0) {
                addArticle({artnr, 1, 0, 0, 20, 0, 18, 0});
                addRentalPosition(artnr, 3, 1);
                addBooking({artnr, artnr, 19, 19, 0, 0});
            } else if (i % 25 == 1) {
                addArticle({artnr, 2, 0, 1, 0, 0, 0, 10});
                addBatch(artnr, QStringLiteral("C1"), 10);
                addBooking({artnr, artnr, 0, 0, 0, 9, QStringLiteral("C1")});
            } else {
                addArticle({artnr, 2, 0, 0, 0, 0, 0, 10});
                addBooking({artnr, artnr, 0, 0, 0, 11});
            }
        }
        transaction.commit();
    }

    struct Measured
    {
        qint64 ms = 0;
        int statements = 0;
    };

    Measured measure(bool statementByStatement)
    {
        // Puts every booking back to BUCHART 1, so the second measurement finds open the same
        // bookings that the first one took over.
        exec(QStringLiteral("update ~INVENTUR set BUCHART=1"));
        Measured m;
        // Each call with busy true counts as one statement; the hook is cleared again before m is
        // returned.
        db->setBusyHook([&m](bool busy) { m.statements += busy ? 1 : 0; });
        TakeOverRun r = run();
        r.statementByStatement = statementByStatement;
        prompter.answer(MsgResult::Yes);
        QElapsedTimer timer;
        timer.start();
        const std::optional<int> done = TakeOverCountedStock(*db, prompter, r);
        m.ms = timer.elapsed();
        db->setBusyHook({});
        // Every generated booking must be counted as taken over.
        EXPECT_EQ(done, std::optional<int>(bookings));
        std::cout << "[ BENCH    ] " << engineName({GetParam(), 0}) << ": " << bookings << " bookings, "
                  << (statementByStatement ? "statement by statement" : "normal") << ": " << m.ms << " ms, "
                  << m.statements << " statements" << std::endl;
        return m;
    }

    int bookings = 0;
};

TEST_P(TakeOverBench, ThousandsOfBookings)
{
    fill();
    const Measured reference = measure(true);
    const Measured normal = measure(false);
    // qMax keeps each divisor at least 1, so a normal run under one millisecond or with no counted
    // statements does not divide by zero.
    std::cout << "[ BENCH    ] " << engineName({GetParam(), 0}) << ": normal "
              << double(reference.ms) / qMax<qint64>(1, normal.ms) << " times faster, "
              << double(reference.statements) / qMax(1, normal.statements) << " times fewer statements" << std::endl;
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=2")), bookings);
}

INSTANTIATE_TEST_SUITE_P(Engines, TakeOverBench, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
