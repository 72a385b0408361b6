/*
 * Keeps recount marks in a table shared by every workstation. request inserts open marks per
 * inventory, article and branch. isRequested, openArticles and openRecounts read the open marks.
 * clearForBooking closes the marks a booking answers and stores that booking's protocol number.
 * The reading and marking methods call ensureTable first, which probes or creates the table once
 * per connection key and caches the key in a process-wide set behind a mutex. A mark stays open
 * while ERLEDIGT_DATUM is null, and an empty or null FILIALE stands for all branches.
 */
#include "recountstore.h"

#include "capturebooking.h"
#include "codes.h"
#include "db/database.h"
#include "db/ownerresolver.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QMutex>
#include <QSet>
#include <QSqlQuery>

namespace vk {

namespace {

// Appended to every query on open marks; a cleared mark always has a clearing date, so this alone
// separates open from cleared.
const QString kOpen = QStringLiteral("ERLEDIGT_DATUM is null");

// Connections (by server, database and prefix) known to have the table:
// the check runs once per run and database, not once per booking.
QMutex knownMutex;
// A function-local static, built on first use and read or changed only while knownMutex is held.
QSet<QString> &knownTables()
{
    static QSet<QString> known;
    return known;
}

// Connection name, host, database name and table prefix together, so two prefixes in one database
// are probed separately, and so is the same database reached over two connections.
QString knownKey(const Database &db)
{
    const QSqlDatabase handle = db.handle();
    return db.connectionName() + QLatin1Char('|') + handle.hostName() + QLatin1Char('|') + handle.databaseName()
           + QLatin1Char('|') + db.tablePrefix();
}

// The column widths bound what the writers may store: 8 characters fit an "HH:mm:ss" time and 10
// the user, which is why request and clearForBooking cut their values to those lengths. The last
// column carries no comma before the closing line.
QStringList createStatement(const SqlDialect &d)
{
    const auto text = [&d](int width) { return d.columnType(ColumnKind::Text, width); };
    const QString date = d.columnType(ColumnKind::DateTime, 0);
    return {QStringLiteral("CREATE TABLE ~") + RecountStore::kTable + QStringLiteral(" ("),
            QStringLiteral("INVENTURNAME ") + text(20) + QLatin1Char(','),
            QStringLiteral("ARTNR ") + text(20) + QLatin1Char(','),
            QStringLiteral("FILIALE ") + text(5) + QLatin1Char(','),
            QStringLiteral("ANGEFORDERT_DATUM ") + date + QLatin1Char(','),
            QStringLiteral("ANGEFORDERT_ZEIT ") + text(8) + QLatin1Char(','),
            QStringLiteral("ANGEFORDERT_VON ") + text(10) + QLatin1Char(','),
            QStringLiteral("ERLEDIGT_DATUM ") + date + QLatin1Char(','),
            QStringLiteral("ERLEDIGT_ZEIT ") + text(8) + QLatin1Char(','),
            QStringLiteral("ERLEDIGT_VON ") + text(10) + QLatin1Char(','),
            QStringLiteral("ERLEDIGT_PROTNR ") + d.columnType(ColumnKind::Integer, 0),
            QStringLiteral(")")};
}

// The marks of the branch and of all branches; every mark for an empty branch.
QString branchCondition(const SqlFormat &f, const QString &branch, const QString &alias = QString())
{
    // No condition at all, so every mark of the inventory matches whatever its FILIALE holds.
    if (branch.isEmpty())
        return QString();
    // The alias lets the same condition run inside a join; openRecounts passes "R".
    const QString column = alias.isEmpty() ? QStringLiteral("FILIALE") : alias + QStringLiteral(".FILIALE");
    // Three alternatives: the branch's own marks, the marks stored with an empty branch for all
    // branches, and rows whose branch is null.
    return QStringLiteral(" and (%1=%2 or %1=%3 or %1 is null)")
        .arg(column, f.QuoteSqlString(branch), f.QuoteSqlString(QString()));
}

// Written without a table alias, so it only fits statements on the recount table alone.
QString markCondition(const SqlFormat &f, const QString &inventoryName, const QString &branch,
                      const QString &articleNumber)
{
    return QStringLiteral("INVENTURNAME=") + f.QuoteSqlString(inventoryName) + QStringLiteral(" and ARTNR=")
           + f.QuoteSqlString(articleNumber) + QStringLiteral(" and ") + kOpen + branchCondition(f, branch);
}

} // namespace

RecountStore::RecountStore(Database &db)
    : m_db(db)
{
}

// "where 1=0" returns no rows, so exec succeeds exactly when the engine can resolve the table;
// finish releases the statement afterwards.
bool RecountStore::tableExists()
{
    // A plain probe outside the query layer: a missing table is no error
    // to show. Engines name their catalogues differently, a probe is alike.
    QSqlQuery probe(m_db.handle());
    const QString sql = ResolveTableOwners(QStringLiteral("select count(*) from ~") + kTable + QStringLiteral(" where 1=0"),
                                           m_db.tablePrefix(), m_db.type());
    const bool exists = probe.exec(sql);
    probe.finish();
    return exists;
}

void RecountStore::ensureTable()
{
    const QString key = knownKey(m_db);
    {
        // The lock covers only the set. Probing and creating run unlocked, so two threads may both
        // probe, which the tolerant CREATE below allows.
        QMutexLocker lock(&knownMutex);
        if (knownTables().contains(key))
            return;
    }
    if (!tableExists()) {
        // Two workstations may create it at the same moment: the second
        // one's CREATE fails while the table is there, which is no error.
        QSqlQuery create(m_db.handle());
        const QString sql =
            ResolveTableOwners(createStatement(m_db.dialect()).join(QStringLiteral("\r\n")), m_db.tablePrefix(), m_db.type());
        // Only when CREATE failed and the table is still missing is it a real error; a CREATE that
        // succeeded, or a table another workstation created meanwhile, goes straight on.
        if (!create.exec(sql) && !tableExists()) {
            // Once more through the query layer, which shows the engine's message.
            Query query(m_db, QStringLiteral("qryNachzaehl"));
            ExecSql(query, createStatement(m_db.dialect()));
        }
    }
    // The key is stored after the table was found or created, so later calls on this connection
    // skip the probe.
    QMutexLocker lock(&knownMutex);
    knownTables().insert(key);
}

int RecountStore::request(const QString &inventoryName, const QString &branch, const QStringList &articleNumbers,
                          const QString &user, const QDateTime &now)
{
    // Runs before RetryOnLockConflict opens the transaction.
    ensureTable();
    const SqlFormat &f = m_db.format();
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    int marked = 0;
    RetryOnLockConflict(m_db, [&] {
        // Reset inside the lambda because a retry runs it again from the start: two inserts, a
        // lock conflict, then two inserts again gives 2, not 4.
        marked = 0;
        Transaction transaction(m_db);
        for (const QString &article : articleNumbers) {
            // Blank numbers are skipped and not counted.
            if (article.trimmed().isEmpty())
                continue;
            // The same branch exactly: a mark for all branches does not stand
            // for one of a branch's list, nor the other way round.
            OpenSql(query, {QStringLiteral("select count(*) AS ANZAHL from ~") + kTable,
                            QStringLiteral("where INVENTURNAME=") + f.QuoteSqlString(inventoryName)
                                + QStringLiteral(" and ARTNR=") + f.QuoteSqlString(article)
                                + QStringLiteral(" and FILIALE=") + f.QuoteSqlString(branch) + QStringLiteral(" and ")
                                + kOpen});
            const bool open = query.field(QStringLiteral("ANZAHL")).asInteger() > 0;
            query.close();
            if (open)
                continue;
            // Only the request columns are filled; the ERLEDIGT_ columns stay null, so the new
            // mark is open.
            ExecSql(query, {QStringLiteral("insert into ~") + kTable
                                + QStringLiteral(" (INVENTURNAME, ARTNR, FILIALE, ANGEFORDERT_DATUM, ANGEFORDERT_ZEIT,"
                                                 " ANGEFORDERT_VON) values ("),
                            f.QuoteSqlString(inventoryName) + QLatin1Char(',') + f.QuoteSqlString(article)
                                + QLatin1Char(',') + f.QuoteSqlString(branch) + QLatin1Char(',')
                                + f.SqlDate(now.date()) + QLatin1Char(',')
                                + f.QuoteSqlString(now.time().toString(QStringLiteral("HH:mm:ss")))
                                + QLatin1Char(',') + f.QuoteSqlString(user.left(10)) + QLatin1Char(')')});
            ++marked;
        }
        // All marks of one call are committed together in a single transaction.
        transaction.commit();
    });
    return marked;
}

bool RecountStore::isRequested(const QString &inventoryName, const QString &branch, const QString &articleNumber)
{
    // A blank article number answers false without touching the database or the table.
    if (articleNumber.trimmed().isEmpty())
        return false;
    ensureTable();
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    OpenSql(query, {QStringLiteral("select count(*) AS ANZAHL from ~") + kTable,
                    QStringLiteral("where ") + markCondition(m_db.format(), inventoryName, branch, articleNumber)});
    return query.field(QStringLiteral("ANZAHL")).asInteger() > 0;
}

QStringList RecountStore::openArticles(const QString &inventoryName, const QString &branch)
{
    ensureTable();
    const SqlFormat &f = m_db.format();
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    // distinct, because one article can hold a mark of its branch and a mark for all branches at
    // the same time.
    OpenSql(query, {QStringLiteral("select distinct ARTNR from ~") + kTable,
                    QStringLiteral("where INVENTURNAME=") + f.QuoteSqlString(inventoryName) + QStringLiteral(" and ")
                        + kOpen + branchCondition(f, branch),
                    QStringLiteral("order by ARTNR")});
    QStringList articles;
    for (; !query.eof(); query.next())
        articles << query.field(QStringLiteral("ARTNR")).asString();
    return articles;
}

QList<RecountStore::OpenCount> RecountStore::openRecounts(const QString &inventoryName, const QString &branch)
{
    ensureTable();
    const SqlFormat &f = m_db.format();
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    // The left outer join keeps marks whose article is missing from MART; they are still counted,
    // grouped under null location and main group.
    OpenSql(query, {QStringLiteral("select R.FILIALE, MART.LAGERORT, MART.OBERGRUPPE, count(*) AS ANZAHL"),
                    QStringLiteral("from ~") + kTable + QStringLiteral(" R"),
                    QStringLiteral("left outer join ~MART MART on MART.ARTNR=R.ARTNR"),
                    QStringLiteral("where R.INVENTURNAME=") + f.QuoteSqlString(inventoryName)
                        + QStringLiteral(" and R.") + kOpen + branchCondition(f, branch, QStringLiteral("R")),
                    QStringLiteral("group by R.FILIALE, MART.LAGERORT, MART.OBERGRUPPE"),
                    QStringLiteral("order by R.FILIALE, MART.LAGERORT, MART.OBERGRUPPE")});
    QList<OpenCount> counts;
    for (; !query.eof(); query.next()) {
        counts.append({query.field(QStringLiteral("FILIALE")).asString(),
                       query.field(QStringLiteral("LAGERORT")).asString(),
                       query.field(QStringLiteral("OBERGRUPPE")).asString(),
                       query.field(QStringLiteral("ANZAHL")).asInteger()});
    }
    return counts;
}

QSet<int> RecountStore::recountBookings()
{
    ensureTable();
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    // The comparison leaves out open marks, whose number is null, and any mark stored with 0.
    OpenSql(query, {QStringLiteral("select ERLEDIGT_PROTNR from ~") + kTable
                    + QStringLiteral(" where ERLEDIGT_PROTNR > 0")});
    QSet<int> bookings;
    for (; !query.eof(); query.next())
        bookings.insert(query.field(QStringLiteral("ERLEDIGT_PROTNR")).asInteger());
    return bookings;
}

// Reads MART only, so no ensureTable. One query runs per number, and blank numbers are looked up
// like any other.
QStringList RecountStore::unknownArticles(const QStringList &articleNumbers)
{
    Query query(m_db, QStringLiteral("qryNachzaehl"));
    QStringList unknown;
    for (const QString &article : articleNumbers) {
        OpenSql(query, {QStringLiteral("select ARTNR from ~MART where ARTNR=") + m_db.format().QuoteSqlString(article)});
        if (query.isEmpty())
            unknown << article;
        query.close();
    }
    return unknown;
}

bool RecountStore::clearForBooking(Query &query, const BookingRow &row, bool multiStore)
{
    // No article, no mark to clear; the database is not read.
    if (row.articleNumber.trimmed().isEmpty())
        return false;
    // Static: everything runs on the caller's query and its database, inside the booking's
    // transaction, and no ensureTable is called.
    const SqlFormat &f = query.database().format();
    const QString condition =
        markCondition(f, row.inventoryName, duplicateBranchScope(multiStore, row.branch), row.articleNumber);
    OpenSql(query, {QStringLiteral("select count(*) AS ANZAHL from ~") + kTable, QStringLiteral("where ") + condition});
    const bool open = query.field(QStringLiteral("ANZAHL")).asInteger() > 0;
    query.close();
    if (!open)
        return false;
    // The booking just written: the article is locked for this transaction
    // and the replacement left it the only current one of its key.
    QString bookingCondition = bookingKeyCondition(f, BookingKey::of(row)) + QStringLiteral(" and ")
                               + currentBookingCondition(f) + QStringLiteral(" and FILIALE=")
                               + f.QuoteSqlString(row.branch);
    // The key, the current bookings and the exact branch of the row narrow this to the booking
    // just written; max picks the newest one.
    OpenSql(query, {QStringLiteral("select max(PROTNR) AS PROTNR from ~INVENTUR where ") + bookingCondition});
    const int protocolNumber = query.field(QStringLiteral("PROTNR")).asInteger();
    query.close();
    // The update uses the same condition as the count, so every open mark that was counted is
    // closed with one booking number and with the booking's date, time and user cut to the column
    // widths.
    ExecSql(query, {QStringLiteral("update ~") + kTable + QStringLiteral(" set ERLEDIGT_DATUM=") + f.SqlDate(row.date)
                        + QStringLiteral(", ERLEDIGT_ZEIT=") + f.QuoteSqlString(row.time.left(8))
                        + QStringLiteral(", ERLEDIGT_VON=") + f.QuoteSqlString(row.user.left(10))
                        + QStringLiteral(", ERLEDIGT_PROTNR=") + f.SqlInt(protocolNumber),
                    QStringLiteral("where ") + condition});
    return true;
}

} // namespace vk
