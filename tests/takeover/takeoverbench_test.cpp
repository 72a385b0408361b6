#include "takeoverfixture.h"

#include "db/query.h"
#include "db/queryops.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

using namespace vk;
using namespace vk::test;

namespace {

// How long a take-over of many bookings takes, and how many statements it
// sends. Runs only when VK_TAKEOVER_BENCH_BOOKINGS gives the number of
// bookings (e.g. 5000).
class TakeOverBench : public TakeOverFixture
{
protected:
    void SetUp() override
    {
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

    void measure(int articlesPerTransaction)
    {
        exec(QStringLiteral("update ~INVENTUR set BUCHART=1"));
        int statements = 0;
        db->setBusyHook([&statements](bool busy) { statements += busy ? 1 : 0; });
        TakeOverRun r = run();
        r.articlesPerTransaction = articlesPerTransaction;
        prompter.answer(MsgResult::Yes);
        QElapsedTimer timer;
        timer.start();
        const std::optional<int> done = TakeOverCountedStock(*db, prompter, r);
        const qint64 ms = timer.elapsed();
        db->setBusyHook({});
        ASSERT_EQ(done, std::optional<int>(bookings));
        std::cout << "[ BENCH    ] " << engineName({GetParam(), 0}) << ": " << bookings << " bookings, "
                  << articlesPerTransaction << " article(s) per transaction: " << ms << " ms, " << statements
                  << " statements" << std::endl;
    }

    int bookings = 0;
};

TEST_P(TakeOverBench, ThousandsOfBookings)
{
    fill();
    for (int perTransaction : {1, 50, 1000000})
        measure(perTransaction);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=2")), bookings);
}

INSTANTIATE_TEST_SUITE_P(Engines, TakeOverBench, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
