#pragma once

#include "common/regionalsettings.h"
#include "common/silentabort.h"
#include "connectionconfig.h"
#include "sqlformat.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace vk {

class Prompter;
class SqlDialect;

// The program's one named connection and what every statement needs to know
// about it: database type, table prefix, literal formatters, and where the
// query operations report errors and show that the database is working.
class Database
{
public:
    explicit Database(const QString &connectionName = QStringLiteral("dbVARNIK"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects; false with lastError() holding the engine's text.
    bool open(const ConnectionConfig &config);
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    QString connectionName() const { return m_connectionName; }
    QSqlDatabase handle() const;
    const ConnectionConfig &config() const { return m_config; }
    DatabaseType type() const { return m_config.type; }
    const SqlDialect &dialect() const;

    QString tablePrefix() const { return m_tablePrefix; }
    void setTablePrefix(const QString &prefix) { m_tablePrefix = prefix; }

    void setRegionalSettings(const RegionalSettings &regional);
    const RegionalSettings &regional() const { return m_format.regional(); }
    const SqlFormat &format() const { return m_format; }

    // Where database errors are shown; without one they only end the action.
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    Prompter *prompter() const { return m_prompter; }

    // Called with true while the database works (hourglass cursor) and false after.
    void setBusyHook(std::function<void(bool)> hook) { m_busyHook = std::move(hook); }
    void setBusy(bool busy) const;

    // After a lost connection the next statement first connects again.
    void markConnectionLost() { m_connectionLost = true; }
    bool connectionLost() const { return m_connectionLost; }
    // Reopens the connection with the same settings; false with lastError().
    bool reconnect();
    // Whether the engine's error means the connection is gone.
    static bool isConnectionError(const class QSqlError &error);
    // Added to the engine's text when the connection is gone.
    static QString connectionLostNote();
    // Whether the engine ended the statement for rows another connection
    // holds: a deadlock, a lock wait run out, a concurrent update.
    static bool isLockConflict(const class QSqlError &error);
    // While positive, a lock conflict ends the action without a message
    // (LockConflict), because RetryOnLockConflict runs it again.
    bool retriesLockConflicts() const { return m_lockRetries > 0; }
    // How many actions RetryOnLockConflict has run again on this connection.
    int lockConflictsRetried() const { return m_lockConflictsRetried; }

    // Why actions that need transactions are refused on this database (its
    // INVENTUR table keeps no transactions); empty when they may run. Read
    // when the connection opens.
    QString transactionsRefused() const { return m_transactionsRefused; }

    // Transactions nest: only the outermost one reaches the database. A
    // refused database begins none (lastError says why).
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    QString m_connectionName;
    ConnectionConfig m_config;
    QString m_tablePrefix;
    SqlFormat m_format;
    QString m_lastError;
    Prompter *m_prompter = nullptr;
    std::function<void(bool)> m_busyHook;
    bool m_connectionLost = false;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    int m_lockRetries = 0;
    int m_lockConflictsRetried = 0;
    QString m_transactionsRefused;

    void checkTransactionalTables();

    friend void RetryOnLockConflict(Database &db, const std::function<void()> &action);
};

// A lock conflict inside RetryOnLockConflict: the action ends silently and runs again.
class LockConflict : public SilentAbort
{
public:
    const char *what() const noexcept override { return "lock conflict"; }
};

// RetryOnLockConflict runs an action at least this often, and for at least
// this long, before it gives up.
inline constexpr int kLockConflictAttempts = 10;
inline constexpr int kLockConflictPatienceMs = 6000;

// Runs an action that is one transaction of its own. When the server ends
// it for a lock conflict with another workstation, it runs again after a
// short pause, until it has run kLockConflictAttempts times and
// kLockConflictPatienceMs have passed; the last attempt reports its error
// as usual. The time matters where conflicts come quickly and one after
// another: Firebird reports one as soon as the other station commits, so
// a long take-over can end ten short attempts of a capture in a second.
// Inside a transaction that began before, the action runs once: the
// conflict has undone more than the action.
void RetryOnLockConflict(Database &db, const std::function<void()> &action);

// Makes the statements of one user action all-or-nothing: rolled back when
// the action ends by an error (SilentAbort or any exception), committed by
// commit(). A failing commit throws like a failing statement.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace vk
