/*
 * Owns one named Qt SQL connection and the transaction state laid over it. open builds the
 * connection from a ConnectionConfig through the dialect and checks whether the INVENTUR table's
 * engine supports transactions. beginTransaction, commitTransaction and rollbackTransaction nest
 * by a depth counter: only the outermost pair reaches the database, and an inner rollback turns
 * the outer commit into a rollback. A connection error marks the connection lost, and the next
 * outermost begin reopens it. Transaction wraps these calls for use in a scope, reports failures
 * through the error log and the prompter, and ends the action with SilentAbort.
 */
#include "database.h"

#include "ownerresolver.h"
#include "sqldialect.h"

#include "common/errorlog.h"
#include "common/prompter.h"
#include "common/silentabort.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QThread>

namespace vk {

Database::Database(const QString &connectionName)
    : m_connectionName(connectionName)
{
}

Database::~Database()
{
    close();
}

const SqlDialect &Database::dialect() const
{
    return SqlDialect::forType(m_config.type);
}

QSqlDatabase Database::handle() const
{
    // The handle is fetched with open set to false, so asking for it never opens a closed
    // connection.
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::open(const ConnectionConfig &config)
{
    // Any earlier connection under this name is removed first, so addDatabase below does not meet
    // a name already in use.
    close();
    m_config = config;
    // The format follows the new database type but keeps the regional settings already set.
    m_format = SqlFormat(config.type, m_format.regional());
    const SqlDialect &d = dialect();
    const QString driver = config.driver.isEmpty() ? d.defaultDriver() : config.driver;
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_lastError = QStringLiteral("Der Datenbanktreiber %1 für den Datenbanktyp %2 ist nicht installiert.")
                          .arg(driver, databaseTypeName(config.type));
        return false;
    }
    {
        // This QSqlDatabase copy lives only inside the block, so the close() below can remove the
        // connection with no handle left in scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
        db.setHostName(config.host);
        if (config.port > 0)
            db.setPort(config.port);
        db.setDatabaseName(config.databaseName);
        db.setUserName(config.user);
        db.setPassword(config.password);
        d.prepareConnection(db, config);
        if (!db.open()) {
            m_lastError = db.lastError().text();
        } else if (!d.setUpSession(db, &m_lastError)) {
            db.close();
        } else {
            m_lastError.clear();
            checkTransactionalTables();
            return true;
        }
    }
    // Every failure path ends here, so no half-set-up connection stays registered.
    close();
    return false;
}

// A booking table without transactions would keep what a failed or
// concurrent action claimed or half wrote: such actions are refused.
void Database::checkTransactionalTables()
{
    m_transactionsRefused.clear();
    // The table's name as statements reach it, owner and case included.
    const QString statement = ResolveTableOwners(QStringLiteral("select * from ~INVENTUR"), m_tablePrefix, m_config.type);
    // Everything after the first " from " is the resolved name. For example, a statement ending in
    // " from app.INVENTUR" gives owner "app" and table "INVENTUR". Without a dot the owner is
    // empty, and mid(0) keeps the whole name as the table.
    const QString resolved = statement.mid(statement.indexOf(QStringLiteral(" from ")) + 6).trimmed();
    const qsizetype dot = resolved.lastIndexOf(QLatin1Char('.'));
    const QString sql = dialect().engineWithoutTransactionsSql(dot < 0 ? QString() : resolved.left(dot),
                                                               resolved.mid(dot + 1));
    // An empty statement means the dialect has no such check. A statement that fails or returns no
    // row leaves transactions allowed.
    if (sql.isEmpty())
        return;
    QSqlQuery query(handle());
    if (!query.exec(sql) || !query.next())
        return;
    // The first column of the row is the engine name, which is put into the message.
    m_transactionsRefused =
        QStringLiteral("Die Tabelle INVENTUR der Datenbank hat die Speicher-Engine %1, die keine Transaktionen kennt.\r\n"
                       "Erfassen, Buchen von Scanner- und Importdaten, neue Inventur und Übernahme sind deshalb gesperrt: "
                       "ohne Transaktionen können Zählungen verloren gehen oder doppelt zählen.\r\n"
                       "Bitte die Tabelle auf eine Speicher-Engine mit Transaktionen (z.B. InnoDB) umstellen lassen.")
            .arg(query.value(0).toString());
}

bool Database::reconnect()
{
    const ConnectionConfig config = m_config;
    const QString prefix = m_tablePrefix;
    if (!open(config))
        return false;
    m_tablePrefix = prefix;
    // After a successful reopen, the transaction state starts fresh, because nothing begun on the
    // lost connection carries over to the new one.
    m_connectionLost = false;
    m_transactionDepth = 0;
    m_rollbackOnly = false;
    return true;
}

bool Database::isConnectionError(const QSqlError &error)
{
    // Qt's SQLite driver reports a busy file as a connection error.
    if (isLockConflict(error))
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    const QString text = error.text().toLower();
    // MariaDB: server gone away, lost connection, cannot connect;
    // Firebird: network errors and a shut-down database.
    static const QStringList codes = {QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
                                      QStringLiteral("2013"), QStringLiteral("1927"), QStringLiteral("4031"),
                                      QStringLiteral("335544721"), QStringLiteral("335544726"),
                                      QStringLiteral("335544741"), QStringLiteral("335544528")};
    // Either the native code or one of the phrases is enough; the text was lowercased so that the
    // phrases match in any case.
    return codes.contains(code) || text.contains(QLatin1String("connection lost"))
           || text.contains(QLatin1String("server has gone away")) || text.contains(QLatin1String("lost connection"))
           || text.contains(QLatin1String("connection shutdown")) || text.contains(QLatin1String("error writing data to the connection"))
           || text.contains(QLatin1String("error reading data from the connection"));
}

bool Database::isLockConflict(const QSqlError &error)
{
    // MariaDB: deadlock, lock wait timeout; Firebird (SQL code): deadlock
    // or update conflict; SQLite: busy, locked, and a read snapshot that
    // another connection's write has overtaken.
    static const QStringList codes = {QStringLiteral("1213"), QStringLiteral("1205"), QStringLiteral("-913"),
                                      QStringLiteral("5"),    QStringLiteral("6"),    QStringLiteral("517")};
    // Only the native code decides; the message text is not consulted.
    return codes.contains(error.nativeErrorCode());
}

void RetryOnLockConflict(Database &db, const std::function<void()> &action)
{
    // Inside a transaction the action runs once, and a LockConflict passes to the caller that
    // holds the transaction.
    if (db.inTransaction()) {
        action();
        return;
    }
    // While it stands, a lock conflict ends the action silently.
    struct RetryScope
    {
        explicit RetryScope(Database &db)
            : db(db)
        {
            ++db.m_lockRetries;
        }
        ~RetryScope() { --db.m_lockRetries; }
        Database &db;
    };
    QElapsedTimer clock;
    clock.start();
    // The loop continues while fewer than kLockConflictAttempts attempts were made or
    // kLockConflictPatienceMs has not yet passed. The final call below runs only when both limits
    // are used up.
    for (int attempt = 1; attempt < kLockConflictAttempts || clock.elapsed() < kLockConflictPatienceMs; ++attempt) {
        try {
            RetryScope scope(db);
            action();
            return;
        } catch (const LockConflict &) {
            ++db.m_lockConflictsRetried;
        }
        // The other workstation finishes first. Pauses that grow and vary
        // keep stations that met from meeting again at once.
        const int pause = qMin(10 << qMin(attempt - 1, 4), 160);
        QThread::msleep(pause + QRandomGenerator::global()->bounded(pause));
    }
    // The final attempt runs outside any RetryScope and outside the try, so whatever it throws
    // reaches the caller.
    action();
}

QString Database::connectionLostNote()
{
    return QStringLiteral(
        "\n\nDie Verbindung zur Datenbank ist unterbrochen. Sie wird bei der nächsten Aktion neu aufgebaut.");
}

bool Database::beginTransaction()
{
    // A refusal found at open() holds for the whole connection, and its text becomes the last
    // error.
    if (!m_transactionsRefused.isEmpty()) {
        m_lastError = m_transactionsRefused;
        return false;
    }
    // A nested begin only raises the depth, since the database transaction is already open.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return true;
    }
    // A connection lost since the last action is opened again first.
    if (m_connectionLost && !reconnect()) {
        m_connectionLost = true;
        return false;
    }
    // A new outermost transaction forgets an inner rollback from an earlier action.
    m_rollbackOnly = false;
    if (!handle().transaction()) {
        m_lastError = handle().lastError().text();
        if (isConnectionError(handle().lastError())) {
            m_connectionLost = true;
            m_lastError += connectionLostNote();
        }
        return false;
    }
    m_transactionDepth = 1;
    return true;
}

bool Database::commitTransaction()
{
    if (m_transactionDepth == 0)
        return false;
    // Only the outermost commit reaches the database; inner commits just lower the depth.
    if (--m_transactionDepth > 0)
        return true;
    if (m_rollbackOnly) {
        handle().rollback();
        return false;
    }
    if (!handle().commit()) {
        m_lastError = handle().lastError().text();
        if (isConnectionError(handle().lastError())) {
            m_connectionLost = true;
            m_lastError += connectionLostNote();
        }
        // A failed commit is rolled back so that no transaction stays open on the connection.
        handle().rollback();
        return false;
    }
    return true;
}

void Database::rollbackTransaction()
{
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth > 0) {
        // The depth still drops, so the outer commit finds m_rollbackOnly and rolls back.
        m_rollbackOnly = true; // an inner failure spoils the whole action
        return;
    }
    // No rollback is sent over a connection known to be lost; reconnect() resets the state
    // instead.
    if (!m_connectionLost)
        handle().rollback();
}

namespace {

void reportTransactionError(const Database &db, const QString &heading, const QString &statement)
{
    // The error always goes to the log, and it reaches the user only when a prompter is set.
    ErrorLog::append(heading, db.lastError(), statement);
    if (Prompter *prompter = db.prompter())
        prompter->message(MsgIcon::Warning, heading + QStringLiteral("\n\nMeldung der Datenbank:\n") + db.lastError());
}

} // namespace

Transaction::Transaction(Database &db)
    : m_db(db)
{
    if (!m_db.beginTransaction()) {
        // The program's own reason (a table without transactions) is German
        // already and no message of the database.
        if (!m_db.transactionsRefused().isEmpty()) {
            ErrorLog::append(QStringLiteral("Transaktion abgelehnt"), m_db.transactionsRefused(),
                             QStringLiteral("BEGIN TRANSACTION"));
            if (Prompter *prompter = m_db.prompter())
                prompter->message(MsgIcon::Warning, m_db.transactionsRefused());
            throw SilentAbort();
        }
        reportTransactionError(m_db, QStringLiteral("Die Änderungen konnten nicht begonnen werden: "
                                                    "die Datenbank hat die Transaktion abgelehnt."),
                               QStringLiteral("BEGIN TRANSACTION"));
        throw SilentAbort();
    }
}

Transaction::~Transaction()
{
    // A Transaction left without commit(), by an exception or an early return, is rolled back
    // here.
    if (!m_done)
        m_db.rollbackTransaction();
}

void Transaction::commit()
{
    // m_done is set before the call because commitTransaction lowers the depth even when it fails,
    // so the destructor must not lower it again.
    m_done = true;
    if (!m_db.commitTransaction()) {
        reportTransactionError(m_db, QStringLiteral("Die Änderungen konnten nicht gespeichert werden "
                                                    "und wurden zurückgenommen."),
                               QStringLiteral("COMMIT"));
        throw SilentAbort();
    }
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle is closed and dropped inside the block before removeDatabase, which expects
        // no copy of the connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::isOpen() const
{
    // contains() is checked first, so no handle is requested for a name that was never added.
    return QSqlDatabase::contains(m_connectionName) && handle().isOpen();
}

void Database::setRegionalSettings(const RegionalSettings &regional)
{
    // The settings outlive open(), which rebuilds the format from them and the new type.
    m_format = SqlFormat(m_config.type, regional);
}

void Database::setBusy(bool busy) const
{
    // Without a hook set, busy changes are ignored.
    if (m_busyHook)
        m_busyHook(busy);
}

} // namespace vk
