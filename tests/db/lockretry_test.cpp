#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "support/testdatabases.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace vk;

namespace {

// Another workstation that holds a row of PROBE in an open transaction
// until it is told to let go (or for a fixed time).
class RowHolder
{
public:
    RowHolder(const ConnectionConfig &config, std::chrono::milliseconds holdFor)
    {
        std::promise<QString> locked;
        m_locked = locked.get_future();
        m_thread = std::thread([this, config, holdFor, locked = std::move(locked)]() mutable {
            // A connection belongs to the thread that opens it.
            Database other(QStringLiteral("holder_") + QUuid::createUuid().toString(QUuid::Id128));
            if (!other.open(config)) {
                locked.set_value(other.lastError());
                return;
            }
            bool held = false;
            try {
                Transaction transaction(other);
                Query q(other, QStringLiteral("qryHold"));
                ExecSql(q, {QStringLiteral("update ~PROBE set NAME='gehalten' where ID=1")});
                held = true;
                locked.set_value(QString());
                m_release.get_future().wait_for(holdFor);
                transaction.commit();
            } catch (const SilentAbort &) {
                if (!held)
                    locked.set_value(QStringLiteral("Die Zeile wurde nicht gesperrt."));
            }
        });
    }
    ~RowHolder() { finish(); }
    // Empty once the row is held, else why not.
    QString waitUntilHeld() { return m_locked.get(); }
    // Lets the row go (committing the holder's change) and waits for it.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    std::future<QString> m_locked;
    std::promise<void> m_release;
    std::thread m_thread;
};

class LockRetry : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const SqlDialect &d = db->dialect();
        Query q(*db, QStringLiteral("qry1"));
        ExecSql(q, {QStringLiteral("CREATE TABLE ~PROBE (ID ") + d.columnType(ColumnKind::Integer, 0)
                        + QStringLiteral(" NOT NULL PRIMARY KEY, NAME ") + d.columnType(ColumnKind::Text, 20)
                        + QStringLiteral(")")});
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (ID, NAME) VALUES (1, 'eins')")});
    }

    // How long this connection waits for a held row before the engine
    // reports a lock conflict. Firebird waits until the holder ends and
    // then reports the concurrent update.
    void waitForLocksAtMost(int ms)
    {
        Query q(*db, QStringLiteral("qrySet"));
        if (GetParam() == DatabaseType::MySql)
            ExecSql(q, {QStringLiteral("SET SESSION innodb_lock_wait_timeout=%1").arg(qMax(1, ms / 1000))});
        else if (GetParam() == DatabaseType::Sqlite)
            ExecSql(q, {QStringLiteral("PRAGMA busy_timeout=%1").arg(ms)});
    }

    // The action under test: one transaction writing the held row.
    void renameRow(int &attempts)
    {
        ++attempts;
        Transaction transaction(*db);
        Query q(*db, QStringLiteral("qryWrite"));
        ExecSql(q, {QStringLiteral("update ~PROBE set NAME='zwei' where ID=1")});
        transaction.commit();
    }

    QString rowName()
    {
        Query q(*db, QStringLiteral("qryRead"));
        OpenSql(q, {QStringLiteral("select NAME from ~PROBE where ID=1")});
        return q.field(QStringLiteral("NAME")).asString();
    }
};

} // namespace

// The row is held for 1.5 s; the action's first attempts end by a lock
// conflict without a word, and a later one writes the row.
TEST_P(LockRetry, ActionEndedByALockConflictRunsAgainSilently)
{
    const bool maria = GetParam() == DatabaseType::MySql;
    waitForLocksAtMost(maria ? 1000 : 600);
    RowHolder holder(config, std::chrono::milliseconds(1500));
    ASSERT_EQ(holder.waitUntilHeld(), QString());

    int attempts = 0;
    RetryOnLockConflict(*db, [&] { renameRow(attempts); });
    EXPECT_GE(attempts, 2);
    EXPECT_EQ(db->lockConflictsRetried(), attempts - 1);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(db->inTransaction());
    holder.finish();
    EXPECT_EQ(rowName(), QStringLiteral("zwei"));
}

namespace {

// Firebird waits for a held row as long as it is held: a conflict that
// outlasts the attempts needs an engine with a lock timeout.
class LockTimeout : public LockRetry
{
};

std::vector<DatabaseType> enginesWithLockTimeout()
{
    std::vector<DatabaseType> engines;
    for (DatabaseType type : test::testEngines())
        if (type != DatabaseType::Interbase)
            engines.push_back(type);
    return engines;
}

} // namespace

// A row held longer than all attempts and the patience: the last one
// reports the engine's error once and ends the action; nothing was written.
TEST_P(LockTimeout, LastAttemptReportsTheConflict)
{
    waitForLocksAtMost(GetParam() == DatabaseType::MySql ? 1000 : 200);
    RowHolder holder(config, std::chrono::seconds(60));
    ASSERT_EQ(holder.waitUntilHeld(), QString());

    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(RetryOnLockConflict(*db, [&] { renameRow(attempts); }), SilentAbort);
    EXPECT_GE(clock.elapsed(), kLockConflictPatienceMs);
    EXPECT_GE(attempts, kLockConflictAttempts);
    EXPECT_EQ(db->lockConflictsRetried(), attempts - 1);
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_FALSE(db->inTransaction());
    holder.finish();
    EXPECT_EQ(rowName(), QStringLiteral("gehalten"));
}

// Inside a transaction begun before, a conflict has undone more than the
// action: it is reported at once, not run again.
TEST_P(LockTimeout, InsideAnOuterTransactionTheActionRunsOnce)
{
    waitForLocksAtMost(GetParam() == DatabaseType::MySql ? 1000 : 200);
    RowHolder holder(config, std::chrono::seconds(60));
    ASSERT_EQ(holder.waitUntilHeld(), QString());

    int attempts = 0;
    EXPECT_THROW(
        {
            Transaction outer(*db);
            RetryOnLockConflict(*db, [&] { renameRow(attempts); });
            outer.commit();
        },
        SilentAbort);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(db->lockConflictsRetried(), 0);
    EXPECT_EQ(prompter.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, LockRetry, ::testing::ValuesIn(test::testEngines()), test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, LockTimeout, ::testing::ValuesIn(enginesWithLockTimeout()), test::engineName);
