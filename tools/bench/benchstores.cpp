/*
 * Builds, caches and resets the stores the benchmark cases run on, one set per engine, and gives
 * out the connection settings for each. prepare checks each store's signature row and rebuilds
 * only what is missing or of another scale, in a fixed order: the demo store first, then the
 * take-over master and work store cut from it, then the million store filled up from it. SQLite
 * and Firebird stores are handled as files and copied whole; MariaDB stores are databases on the
 * server whose tables are copied between them. restoreTakeOverStore resets the work store from its
 * master before a take-over; for Firebird it also picks the new file name that storeFile then
 * returns.
 */
#include "benchstores.h"

#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <cstdio>

namespace vk::bench {

namespace {

// Holds one row with the scale signature; storeCurrent compares that row to decide whether a store
// can be reused.
const QString kInfoTable = QStringLiteral("VKBENCHINFO");

// Progress and failure text go to standard error with a fixed prefix.
void progress(const QString &text)
{
    std::fprintf(stderr, "vkbench: %s\n", text.toLocal8Bit().constData());
}

// Runs one statement that returns no rows, each time through a new Query object of the same name.
void exec(Database &db, const QString &sql)
{
    Query q(db, QStringLiteral("qryBench"));
    ExecSql(q, {sql});
}

// Reads the first column of the first row as an integer; an empty result gives 0, as does a NULL
// such as max() over no rows. The query is reset before its value is returned.
qint64 scalar(Database &db, const QString &sql)
{
    Query q(db, QStringLiteral("qryBench"));
    OpenSql(q, {sql});
    const qint64 value = q.isEmpty() ? 0 : q.field(0).value().toLongLong();
    ResetQuery(q);
    return value;
}

// An open connection to one store; a failed connect ends the run.
class StoreConnection
{
public:
    // Each connection has a name of its own: two may be open at once.
    StoreConnection(const ConnectionConfig &config, Prompter &prompter)
        : m_db(QStringLiteral("vkbench_store%1").arg(++s_serial))
    {
        // The prompter is set before open, so the database has it when the connection is
        // attempted.
        m_db.setPrompter(&prompter);
        // A failed connect shows the error and throws SilentAbort; main catches it around prepare
        // and skips that engine.
        if (!m_db.open(config)) {
            prompter.message(MsgIcon::Error, QStringLiteral("Keine Verbindung zu \"%1\": %2")
                                                 .arg(config.databaseName, m_db.lastError()));
            throw SilentAbort();
        }
    }
    Database &db() { return m_db; }

private:
    // Counts every connection this process makes, so each gets a name ("vkbench_store1",
    // "vkbench_store2", ...) that is never reused.
    static inline int s_serial = 0;
    Database m_db;
};

// Afterwards the info table holds exactly the one given signature: it is created if absent,
// emptied, then written. The table check ignores case because engines report table names in
// different cases.
void writeSignature(Database &db, const QString &signature)
{
    if (!db.handle().tables().contains(kInfoTable, Qt::CaseInsensitive))
        exec(db, QStringLiteral("create table ~%1 (INFO VARCHAR(200))").arg(kInfoTable));
    exec(db, QStringLiteral("delete from ~%1").arg(kInfoTable));
    exec(db, QStringLiteral("insert into ~%1 (INFO) values (%2)").arg(kInfoTable, db.format().QuoteSqlString(signature)));
}

// Removes the store file and the SQLite side files next to it; a file that does not exist is just
// skipped.
void removeStoreFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

// Copies a closed file store (SQLite, or Firebird with no connection open);
// the copy's journal files are left from an earlier copy at most, so they
// go first. The copy is on the disk before it returns: written back later,
// it would slow down the measurement that follows. A Firebird server runs
// as a user of its own and must be able to write the copy.
void copyStoreFile(const QString &from, const QString &to, bool serverWrites)
{
    // QFile::copy refuses to overwrite an existing file, so the target and its side files are
    // removed first.
    removeStoreFile(to);
    QFile copy(to);
    // A failed copy, a failed open of the copy or failed permissions all end the run. The copy is
    // opened so that its handle can be synced below.
    if (!QFile::copy(from, to) || !copy.open(QIODevice::ReadWrite)
        || (serverWrites
            && !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))) {
        progress(QStringLiteral("\"%1\" kann nicht nach \"%2\" kopiert werden.").arg(from, to));
        throw SilentAbort();
    }
    platform::syncToDisk(copy);
}

// Runs a script in the Firebird server's isql (VK_TEST_FB_ISQL); false
// with its output when it fails.
bool runFirebirdIsql(const QString &script, QString *why)
{
    // Uses "isql-fb" unless VK_TEST_FB_ISQL names another program.
    const QString isql = qEnvironmentVariableIsEmpty("VK_TEST_FB_ISQL") ? QStringLiteral("isql-fb")
                                                                        : qEnvironmentVariable("VK_TEST_FB_ISQL");
    QProcess process;
    // Both output channels are merged so the failure text carries whatever isql wrote.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-b")});
    // The script goes in on standard input; closing the write channel marks its end so isql can
    // finish.
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // Fails when isql is not done within 120 s, crashes or ends with a status other than 0; a
    // program that cannot start also fails here, and errorString then tells why.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QStringLiteral("%1: %2 %3").arg(isql, QString::fromLocal8Bit(process.readAll()).trimmed(),
                                                process.errorString());
        return false;
    }
    return true;
}

// The CREATE DATABASE of a Firebird store, as the host's databases are made.
QString createFirebirdSql(const ConnectionConfig &config)
{
    // The path is "host/port:file": for host "localhost", port 3050 and file "/srv/fb/x.fdb" it
    // reads 'localhost/3050:/srv/fb/x.fdb'. The port goes in with its own arg because it is an
    // integer.
    return QStringLiteral("CREATE DATABASE '%1/%2:%3' USER '%4' PASSWORD '%5' PAGE_SIZE 8192 "
                          "DEFAULT CHARACTER SET UTF8;\n")
        .arg(config.host)
        .arg(config.port)
        .arg(config.databaseName, config.user, config.password);
}

void createFirebirdFile(const ConnectionConfig &config)
{
    // Any earlier file and its side files at that path are removed first, so CREATE DATABASE
    // starts with nothing there.
    removeStoreFile(config.databaseName);
    QString why;
    if (!runFirebirdIsql(createFirebirdSql(config), &why)) {
        progress(QStringLiteral("\"%1\" kann nicht angelegt werden: %2").arg(config.databaseName, why));
        throw SilentAbort();
    }
}

// The columns of INVENTUR that a copied booking takes: all but the database-assigned key.
QString bookingColumns()
{
    QStringList names;
    // Identity columns are left out so the inserted copies get new keys from the database.
    for (const HostColumn &column : findHostTable(QStringLiteral("INVENTUR"))->columns) {
        if (column.kind != ColumnKind::Identity)
            names << column.name;
    }
    return names.join(QStringLiteral(", "));
}

// Keeps the first `count` bookings (by protocol number) and deletes the rest.
void cutBookings(Database &db, int count)
{
    // Nothing is cut when the table already holds no more than `count` rows.
    const qint64 total = scalar(db, QStringLiteral("select count(*) from ~INVENTUR"));
    if (total <= count)
        return;
    // The inner query keeps the `count` lowest protocol numbers; their maximum is the last one
    // kept. With count 3 and PROTNR 1, 2, 5, 7 that is 5, and only 7 is deleted. Rows that share
    // the value 5 all stay.
    const qint64 last = scalar(db, QStringLiteral("select max(PROTNR) from (select PROTNR from ~INVENTUR order by PROTNR %1) FIRSTROWS")
                                       .arg(db.dialect().rowLimitClause(count)));
    exec(db, QStringLiteral("delete from ~INVENTUR where PROTNR > %1").arg(last));
}

// Copies the bookings onto themselves until INVENTUR holds `rows` rows.
void fillBookings(Database &db, int rows)
{
    const QString columns = bookingColumns();
    for (;;) {
        // Each round counts again and copies at most as many rows as are present, so the table
        // about doubles per round. An empty table stops the loop, since copying nothing would
        // never reach `rows`.
        const qint64 present = scalar(db, QStringLiteral("select count(*) from ~INVENTUR"));
        if (present >= rows || present == 0)
            return;
        // Never overshoots: with rows 1,000,000 the count goes 200,000, 400,000, 800,000, and the
        // last round adds 200,000 to reach exactly 1,000,000.
        const qint64 added = std::min<qint64>(present, rows - present);
        // Each round commits on its own, so a round's rows are counted by the next select.
        Transaction transaction(db);
        exec(db, QStringLiteral("insert into ~INVENTUR (%1) select %1 from ~INVENTUR order by PROTNR %2")
                     .arg(columns, db.dialect().rowLimitClause(int(added))));
        transaction.commit();
    }
}

} // namespace

// The order in which a run measures the engines.
const QList<Engine> &allEngines()
{
    static const QList<Engine> engines{Engine::Sqlite, Engine::MariaDb, Engine::Firebird};
    return engines;
}

// Firebird, and any value not listed, falls through to "Firebird".
QString engineTitle(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return QStringLiteral("SQLite");
    case Engine::MariaDb:
        return QStringLiteral("MariaDB");
    case Engine::Firebird:
        break;
    }
    return QStringLiteral("Firebird");
}

QString engineKey(Engine engine)
{
    return engineTitle(engine).toLower();
}

// Matches the key without regard to case; *engine is written only on a match.
bool engineFromKey(const QString &key, Engine *engine)
{
    for (Engine e : allEngines()) {
        if (key.compare(engineKey(e), Qt::CaseInsensitive) == 0) {
            *engine = e;
            return true;
        }
    }
    return false;
}

QString Scale::signature() const
{
    // Raise the layout number whenever the stores are built differently.
    return QStringLiteral("vkbench 1; articles %1; pieces 10; every piece booked; take-over %2; protocol %3")
        .arg(articles)
        .arg(takeOverBookings)
        .arg(protocolRows);
}

// The data folder is made absolute at once, so store paths and the server prefix hashed from it do
// not change if the working folder does.
BenchStores::BenchStores(Engine engine, const QString &dataFolder, const Scale &scale)
    : m_engine(engine)
    , m_folder(QDir(dataFolder).absolutePath())
    , m_scale(scale)
{
}

// The five tables restoreTakeOverStore copies back on MariaDB and the master takes from the work
// store.
const QStringList &BenchStores::takeOverTables()
{
    static const QStringList tables{QStringLiteral("MART"), QStringLiteral("MARTFILBESTAND"),
                                    QStringLiteral("MARTEINZ"), QStringLiteral("MARTCHARGEN"),
                                    QStringLiteral("INVENTUR")};
    return tables;
}

bool BenchStores::reachable(QString *why) const
{
    // SQLite needs no server, so it is always reachable.
    if (m_engine == Engine::Sqlite)
        return true;
    if (m_engine == Engine::Firebird) {
        if (qEnvironmentVariableIsEmpty("VK_TEST_FB_PORT") || qEnvironmentVariableIsEmpty("VK_TEST_FB_DIR")) {
            *why = QStringLiteral("VK_TEST_FB_PORT oder VK_TEST_FB_DIR ist nicht gesetzt (scripts/test-servers.sh start).");
            return false;
        }
        // A database made and dropped again: the server answers and may write its folder.
        ConnectionConfig probe = config(Store::Demo);
        // The probe file carries the folder's prefix, so runs with other data folders probe under
        // other names.
        probe.databaseName = QDir(qEnvironmentVariable("VK_TEST_FB_DIR")).filePath(serverPrefix() + QStringLiteral("probe.fdb"));
        // A probe left by an earlier run would make CREATE DATABASE fail, so it goes first.
        QFile::remove(probe.databaseName);
        return runFirebirdIsql(createFirebirdSql(probe) + QStringLiteral("DROP DATABASE;\n"), why);
    }
    if (qEnvironmentVariableIsEmpty("VK_TEST_MYSQL_HOST")) {
        *why = QStringLiteral("VK_TEST_MYSQL_HOST ist nicht gesetzt (scripts/test-servers.sh start).");
        return false;
    }
    // Connects with no database name, which tests only that the server answers and accepts the
    // login.
    Database probe(QStringLiteral("vkbench_probe"));
    ConnectionConfig server = config(Store::Demo);
    server.databaseName.clear();
    if (!probe.open(server)) {
        *why = probe.lastError();
        return false;
    }
    return true;
}

QString BenchStores::storeFile(Store store) const
{
    if (m_engine == Engine::Firebird) {
        // Once restoreTakeOverStore has named this process's copy, that copy is the work store.
        if (store == Store::TakeOverWork && !m_firebirdWorkFile.isEmpty())
            return m_firebirdWorkFile;
        return QDir(qEnvironmentVariable("VK_TEST_FB_DIR")).filePath(serverDatabase(store) + QStringLiteral(".fdb"));
    }
    // Indexed by the Store value, so the names follow its order Demo, TakeOverWork, Million.
    static const char *const names[] = {"demo.db", "takeover.db", "million.db"};
    return QDir(m_folder).filePath(QString::fromLatin1(names[int(store)]));
}

void BenchStores::warmFileCache(Store store) const
{
    // Only SQLite stores are local files this process can read into the cache.
    if (m_engine != Engine::Sqlite)
        return;
    const QString path = storeFile(store);
    for (const QString &name : {path, path + QStringLiteral("-wal")}) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Reads in 1 MiB pieces and discards them; only the reading matters. A file that cannot be
        // opened, such as a missing -wal, is skipped.
        while (!file.read(1 << 20).isEmpty()) {
        }
    }
}

QString BenchStores::masterFile() const
{
    if (m_engine == Engine::Firebird)
        return QDir(qEnvironmentVariable("VK_TEST_FB_DIR")).filePath(serverMasterDatabase() + QStringLiteral(".fdb"));
    // The copy the SQLite work store is restored from.
    return QDir(m_folder).filePath(QStringLiteral("takeover-master.db"));
}

// The stores on the servers belong to a data folder: two runs with folders
// of their own (a CI run and one by hand) build and measure each its own.
QString BenchStores::serverPrefix() const
{
    // Takes the first 8 hex digits of the SHA-1 of the absolute folder path, so the same folder
    // always gives the same prefix "vkbench_<8 digits>_", and serverDatabase(Store::Demo) appends
    // "demo".
    const QByteArray folder = QDir(m_folder).absolutePath().toUtf8();
    return QStringLiteral("vkbench_%1_")
        .arg(QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8)));
}

QString BenchStores::serverDatabase(Store store) const
{
    static const char *const names[] = {"demo", "takeover", "million"};
    return serverPrefix() + QString::fromLatin1(names[int(store)]);
}

QString BenchStores::serverMasterDatabase() const
{
    return serverPrefix() + QStringLiteral("takeover_master");
}

// SQLite needs only the file; Firebird takes server and login from VK_TEST_FB_* and a file path in
// the server's folder; MariaDB takes VK_TEST_MYSQL_* and a database name. An unset port variable
// gives 0.
ConnectionConfig BenchStores::config(Store store) const
{
    ConnectionConfig config;
    if (m_engine == Engine::Sqlite) {
        config.type = DatabaseType::Sqlite;
        config.databaseName = storeFile(store);
        return config;
    }
    if (m_engine == Engine::Firebird) {
        config.type = DatabaseType::Interbase;
        config.host = qEnvironmentVariable("VK_TEST_FB_HOST");
        config.port = qEnvironmentVariableIntValue("VK_TEST_FB_PORT");
        config.user = qEnvironmentVariable("VK_TEST_FB_USER");
        config.password = qEnvironmentVariable("VK_TEST_FB_PASSWORD");
        config.databaseName = storeFile(store);
        return config;
    }
    config.type = DatabaseType::MySql;
    config.host = qEnvironmentVariable("VK_TEST_MYSQL_HOST");
    config.port = qEnvironmentVariableIntValue("VK_TEST_MYSQL_PORT");
    config.user = qEnvironmentVariable("VK_TEST_MYSQL_USER");
    config.password = qEnvironmentVariable("VK_TEST_MYSQL_PASSWORD");
    config.databaseName = serverDatabase(store);
    return config;
}

bool BenchStores::storeCurrent(const ConnectionConfig &config) const
{
    // A missing file counts as out of date without any connection being attempted.
    if (fileStores() && !QFile::exists(config.databaseName))
        return false;
    Database db(QStringLiteral("vkbench_check"));
    if (!db.open(config) || !db.handle().tables().contains(kInfoTable, Qt::CaseInsensitive))
        return false;
    // A query that fails with SilentAbort makes the store count as out of date instead of ending
    // the run.
    try {
        Query q(db, QStringLiteral("qryBench"));
        OpenSql(q, {QStringLiteral("select INFO from ~%1").arg(kInfoTable)});
        // An empty info table or another signature both count as out of date.
        return !q.isEmpty() && q.field(0).asString() == m_scale.signature();
    } catch (const SilentAbort &) {
        return false;
    }
}

void BenchStores::prepare(Prompter &prompter)
{
    // The folder is needed for SQLite files and the master file.
    QDir().mkpath(m_folder);
    // The demo store is checked and built first because the master and the million store are made
    // from it.
    if (!storeCurrent(config(Store::Demo))) {
        buildDemo(prompter);
        // Both others are copies of the demo store.
        if (fileStores()) {
            // Removing the file copies makes their checks below fail, so they are built again from
            // the new demo store.
            removeStoreFile(masterFile());
            removeStoreFile(storeFile(Store::Million));
        }
    }
    // The master is the work store's settings with the master's file or database name.
    ConnectionConfig master = config(Store::TakeOverWork);
    if (fileStores())
        master.databaseName = masterFile();
    else
        master.databaseName = serverMasterDatabase();
    // Firebird's work store is copied anew under a name of its own for every take-over.
    if (!storeCurrent(master) || (m_engine != Engine::Firebird && !storeCurrent(config(Store::TakeOverWork))))
        buildTakeOverStores(prompter);
    // Checked last, after the demo store it is copied from.
    if (!storeCurrent(config(Store::Million)))
        buildMillionStore(prompter);
}

namespace {

void createServerDatabase(const ConnectionConfig &config, Prompter &prompter, bool empty)
{
    ConnectionConfig server = config;
    // With no database name the connection is to the server alone, which can drop and create
    // databases.
    server.databaseName.clear();
    StoreConnection admin(server, prompter);
    // With `empty` set any earlier database of that name is dropped first, so the new one starts
    // with no tables.
    if (empty)
        exec(admin.db(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(config.databaseName));
    exec(admin.db(), QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                         .arg(config.databaseName));
}

// Copies tables of another database on the same server into the connected one.
void copyServerTables(Database &db, const QString &fromDatabase, const QStringList &tables)
{
    for (const QString &table : tables) {
        // Each table is dropped, recreated with the source table's definition (CREATE TABLE ...
        // LIKE), then filled with every row, so earlier content is always replaced.
        exec(db, QStringLiteral("DROP TABLE IF EXISTS ~%1").arg(table));
        exec(db, QStringLiteral("CREATE TABLE ~%1 LIKE %2.%1").arg(table, fromDatabase));
        exec(db, QStringLiteral("INSERT INTO ~%1 SELECT * FROM %2.%1").arg(table, fromDatabase));
    }
}

} // namespace

void BenchStores::buildDemo(Prompter &prompter)
{
    QElapsedTimer timer;
    timer.start();
    progress(QStringLiteral("%1: Demo-Datenbank mit %2 Artikeln wird erzeugt ...")
                 .arg(engineTitle(m_engine))
                 .arg(m_scale.articles));
    const ConnectionConfig demo = config(Store::Demo);
    // Each engine starts from nothing: SQLite's old files are removed, Firebird's file is created
    // anew through isql so a connection can attach to it, MariaDB's database is dropped and made
    // again.
    if (m_engine == Engine::Sqlite)
        removeStoreFile(demo.databaseName);
    else if (m_engine == Engine::Firebird)
        createFirebirdFile(demo);
    else
        createServerDatabase(demo, prompter, true);
    StoreConnection connection(demo, prompter);
    Database &db = connection.db();
    createHostSchema(db);
    DemoOptions options;
    options.articles = m_scale.articles;
    options.piecesPerSingleArticle = 10;
    // Four sample bookings per article: 50,000 articles give 200,000.
    options.sampleBookings = 4 * m_scale.articles;
    options.bookEveryPiece = true;
    const DemoRowCounts counts = fillDemoData(db, options);
    writeSignature(db, m_scale.signature());
    // The checkpoint moves the write-ahead log into the main file and truncates it, so a later
    // file copy, which takes the main file alone, holds all the data.
    if (m_engine == Engine::Sqlite)
        exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    progress(QStringLiteral("%1: %2 Artikel, %3 Einzelartikel, %4 Erfassungen in %5 s")
                 .arg(engineTitle(m_engine))
                 .arg(counts.value(QStringLiteral("MART")))
                 .arg(counts.value(QStringLiteral("MARTEINZ")))
                 .arg(counts.value(QStringLiteral("INVENTUR")))
                 .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

void BenchStores::buildTakeOverStores(Prompter &prompter)
{
    progress(QStringLiteral("%1: Übernahme-Datenbank mit %2 Erfassungen wird erzeugt ...")
                 .arg(engineTitle(m_engine))
                 .arg(m_scale.takeOverBookings));
    if (fileStores()) {
        // The master starts as a file copy of the demo store and carries its signature row along.
        copyStoreFile(storeFile(Store::Demo), masterFile(), m_engine == Engine::Firebird);
        {
            // Connection and scope are closed before restoreTakeOverStore copies the master, as
            // copyStoreFile needs a closed store.
            ConnectionConfig master = config(Store::Demo);
            master.databaseName = masterFile();
            StoreConnection connection(master, prompter);
            cutBookings(connection.db(), m_scale.takeOverBookings);
            if (m_engine == Engine::Sqlite)
                exec(connection.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        restoreTakeOverStore(prompter);
        return;
    }
    const ConnectionConfig work = config(Store::TakeOverWork);
    createServerDatabase(work, prompter, true);
    {
        StoreConnection connection(work, prompter);
        QStringList tables = existingHostTables(connection.db());
        // A new work database has no tables, so the table list comes from the demo store.
        if (tables.isEmpty()) {
            StoreConnection demo(config(Store::Demo), prompter);
            tables = existingHostTables(demo.db());
        }
        copyServerTables(connection.db(), serverDatabase(Store::Demo), tables);
        cutBookings(connection.db(), m_scale.takeOverBookings);
        writeSignature(connection.db(), m_scale.signature());
    }
    // The master database takes only the take-over tables from the cut work store, which is all
    // restoreTakeOverStore copies back.
    ConnectionConfig master = work;
    master.databaseName = serverMasterDatabase();
    createServerDatabase(master, prompter, true);
    StoreConnection connection(master, prompter);
    copyServerTables(connection.db(), work.databaseName, takeOverTables());
    writeSignature(connection.db(), m_scale.signature());
}

void BenchStores::restoreTakeOverStore(Prompter &prompter)
{
    if (m_engine == Engine::Firebird) {
        // The server may still be closing the copy the last take-over wrote
        // when the next one starts; an attachment to the same path would
        // meet that closing database ("connection shutdown"). So each copy
        // gets a path of its own, and the earlier ones go.
        const QDir folder(qEnvironmentVariable("VK_TEST_FB_DIR"));
        // Removes every earlier work copy of this data folder, from this process or another.
        for (const QString &old : folder.entryList({serverPrefix() + QStringLiteral("takeoverwork_*.fdb")}, QDir::Files))
            QFile::remove(folder.filePath(old));
        // Removes the copy this process used last, or the default name when none was made yet.
        QFile::remove(storeFile(Store::TakeOverWork));
        // Process id and milliseconds make the name new at each call: pid 4242 gives the prefix,
        // then "takeoverwork_4242_" and the current time, then ".fdb".
        m_firebirdWorkFile = folder.filePath(serverPrefix() + QStringLiteral("takeoverwork_%1_%2.fdb")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(QDateTime::currentMSecsSinceEpoch()));
    }
    // SQLite and Firebird restore by copying the master file over the work store.
    if (fileStores()) {
        copyStoreFile(masterFile(), storeFile(Store::TakeOverWork), m_engine == Engine::Firebird);
        return;
    }
    StoreConnection connection(config(Store::TakeOverWork), prompter);
    Database &db = connection.db();
    for (const QString &table : takeOverTables()) {
        // MariaDB empties each take-over table and fills it again from the master database.
        exec(db, QStringLiteral("TRUNCATE TABLE ~%1").arg(table));
        exec(db, QStringLiteral("INSERT INTO ~%1 SELECT * FROM %2.%1").arg(table, serverMasterDatabase()));
    }
}

void BenchStores::buildMillionStore(Prompter &prompter)
{
    QElapsedTimer timer;
    timer.start();
    progress(QStringLiteral("%1: Datenbank mit %2 Zeilen in INVENTUR wird erzeugt ...")
                 .arg(engineTitle(m_engine))
                 .arg(m_scale.protocolRows));
    const ConnectionConfig million = config(Store::Million);
    if (fileStores()) {
        // File engines copy the demo store file; the copy carries its signature, which is written
        // again after the fill below.
        copyStoreFile(storeFile(Store::Demo), million.databaseName, m_engine == Engine::Firebird);
    } else {
        createServerDatabase(million, prompter, true);
        // The demo connection is opened only to list the tables to copy; both connections close at
        // the end of this block.
        StoreConnection demo(config(Store::Demo), prompter);
        const QStringList tables = existingHostTables(demo.db());
        StoreConnection connection(million, prompter);
        copyServerTables(connection.db(), serverDatabase(Store::Demo), tables);
    }
    // One connection for the fill on every engine, opened after any file copy is in place.
    StoreConnection connection(million, prompter);
    fillBookings(connection.db(), m_scale.protocolRows);
    writeSignature(connection.db(), m_scale.signature());
    if (m_engine == Engine::Sqlite)
        exec(connection.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    progress(QStringLiteral("%1: fertig in %2 s").arg(engineTitle(m_engine)).arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

} // namespace vk::bench
