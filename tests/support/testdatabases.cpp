/*
 * Gives each engine-parameterised test its own database on SQLite, MariaDB or Firebird. SetUp
 * names it after the running test and creates it empty on the server or as a file. For file
 * engines with a template it instead copies a template file that prepareTemplate builds once per
 * process. It then opens a Database on it with the scripted prompter. Server settings come from
 * environment variables, and an unreachable server skips the test unless CI is "true", where it
 * fails. rowsOf turns query results into pipe-joined strings for comparison.
 */
#include "testdatabases.h"

#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace vk::test {

namespace {

// An unset variable gives an empty string.
QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

} // namespace

ConnectionConfig mariaDbServer(const QString &databaseName)
{
    ConnectionConfig config;
    config.type = DatabaseType::MySql;
    config.host = env("VK_TEST_MYSQL_HOST");
    // An empty or unset port gives 0.
    config.port = env("VK_TEST_MYSQL_PORT").toInt();
    config.user = env("VK_TEST_MYSQL_USER");
    config.password = env("VK_TEST_MYSQL_PASSWORD");
    config.databaseName = databaseName;
    return config;
}

namespace {

// VK_TEST_DB_TAG keeps apart the databases of several checkouts that share the
// test servers (a server's database names are at most 64 characters).
QString serverDatabaseName(const QString &name)
{
    // Only letters and digits, at most eight: "feature/x-1" becomes "featurex".
    const QString tag = env("VK_TEST_DB_TAG").remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))).left(8);
    // Template files carry the test program's process id already, and are
    // copied from the path they were named by.
    if (tag.isEmpty() || name.startsWith(QLatin1String("vk_template_")))
        return name;
    // A 53-character name with an 8-character tag just fits at 62.
    if (name.size() + 1 + tag.size() <= 62)
        return name + QLatin1Char('_') + tag.toLower();
    // Long names keep a hash of the whole name, so that two names with the same beginning stay apart.
    const QString hash = QString::number(qHash(name) & 0xffffffffu, 16).rightJustified(8, QLatin1Char('0'));
    // At most 44 + 1 + 8 + 1 + 8 = 62 characters.
    return name.left(44) + QLatin1Char('_') + hash + QLatin1Char('_') + tag.toLower();
}

std::optional<ConnectionConfig> freshMariaDb(const QString &testName, QString *why)
{
    const QString name = serverDatabaseName(testName);
    if (env("VK_TEST_MYSQL_PORT").isEmpty()) {
        *why = QStringLiteral("MariaDB-Testserver nicht gestartet (VK_TEST_MYSQL_PORT fehlt)");
        return std::nullopt;
    }
    ConnectionConfig config = mariaDbServer();
    // A unique connection name keeps concurrent admin connections apart in QSqlDatabase's
    // registry.
    const QString connection = QStringLiteral("vk_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
        admin.setHostName(config.host);
        admin.setPort(config.port);
        admin.setUserName(config.user);
        admin.setPassword(config.password);
        if (!admin.open()) {
            *why = admin.lastError().text();
        } else {
            QSqlQuery q(admin);
            // Dropping first makes every run start from an empty database.
            ok = q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name)
                 && q.exec(QStringLiteral("CREATE DATABASE ") + name
                           + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
            if (!ok)
                *why = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return std::nullopt;
    config.databaseName = name;
    return config;
}

// With create false only the old file is removed and the settings returned; the caller supplies
// the file.
std::optional<ConnectionConfig> freshFirebird(const QString &testName, QString *why, bool create = true)
{
    const QString name = serverDatabaseName(testName);
    const QString folder = env("VK_TEST_FB_DIR");
    const QString isql = env("VK_TEST_FB_ISQL").isEmpty() ? QStringLiteral("isql-fb") : env("VK_TEST_FB_ISQL");
    if (folder.isEmpty() || env("VK_TEST_FB_PORT").isEmpty()) {
        *why = QStringLiteral("Firebird-Testserver nicht gestartet (VK_TEST_FB_DIR fehlt)");
        return std::nullopt;
    }
    ConnectionConfig config;
    config.type = DatabaseType::Interbase;
    config.host = env("VK_TEST_FB_HOST");
    config.port = env("VK_TEST_FB_PORT").toInt();
    config.user = env("VK_TEST_FB_USER");
    config.password = env("VK_TEST_FB_PASSWORD");
    config.databaseName = QDir(folder).filePath(name + QStringLiteral(".fdb"));
    QFile::remove(config.databaseName);
    if (!create)
        return config;
    QProcess process;
    process.start(isql, {QStringLiteral("-q")});
    // isql reads the statement from standard input; the path is given as host/port:file.
    process.write(QStringLiteral("CREATE DATABASE '%1/%2:%3' USER '%4' PASSWORD '%5' PAGE_SIZE 8192 "
                                 "DEFAULT CHARACTER SET UTF8;\n")
                      .arg(config.host)
                      .arg(config.port)
                      .arg(config.databaseName, config.user, config.password)
                      .toUtf8());
    process.closeWriteChannel();
    // Waits up to a minute; a timeout or non-zero exit reports isql's error output and the process
    // error.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *why = QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(process.readAllStandardError())
               + process.errorString();
        return std::nullopt;
    }
    return config;
}

bool isFileDatabase(DatabaseType type)
{
    return type == DatabaseType::Sqlite || type == DatabaseType::Interbase;
}

// The template files of this test program, one per template name and engine.
QString templateFile(DatabaseType type, const QString &name)
{
    // Static, so SQLite templates last for the whole process and go with it; Firebird templates go
    // to VK_TEST_FB_DIR instead.
    static const QTemporaryDir sqliteTemplates;
    const QString file = QStringLiteral("vk_template_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(databaseTypeName(type).toLower(), name);
    if (type == DatabaseType::Interbase)
        return QDir(env("VK_TEST_FB_DIR")).filePath(file + QStringLiteral(".fdb"));
    return QDir(sqliteTemplates.path()).filePath(file + QStringLiteral(".db"));
}

bool copyTemplate(const QString &from, const QString &to)
{
    // Removed first, as QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    // The Firebird server runs as its own user and must write the copy.
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

} // namespace

// This order is the order of the test parameters.
std::vector<DatabaseType> testEngines()
{
    return {DatabaseType::Sqlite, DatabaseType::MySql, DatabaseType::Interbase};
}

std::string engineName(const ::testing::TestParamInfo<DatabaseType> &info)
{
    return databaseTypeName(info.param).toStdString();
}

bool serversRequired()
{
    // Only the exact value "true" counts.
    return qgetenv("CI") == "true";
}

std::optional<ConnectionConfig> createFreshDatabase(DatabaseType type, const QString &name,
                                                    const QString &sqliteFolder, QString *why)
{
    switch (type) {
    case DatabaseType::MySql:
        return freshMariaDb(name, why);
    case DatabaseType::Interbase:
        return freshFirebird(name, why);
    // SQLite needs no server: only a path in sqliteFolder, with any file left from an earlier run
    // removed.
    default: {
        ConnectionConfig config;
        config.type = DatabaseType::Sqlite;
        config.databaseName = QDir(sqliteFolder).filePath(name + QStringLiteral(".db"));
        QFile::remove(config.databaseName);
        return config;
    }
    }
}

// Suite "All/StockTest" and test "Count/MySql" give vk_all_stocktest_count_mysql, cut to 60
// characters.
QString EngineTest::databaseNameForTest() const
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("vk_") + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('_')
                   + QString::fromLatin1(info->name());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return name.toLower().left(60);
}

void EngineTest::SetUp()
{
    ASSERT_TRUE(tempDir.isValid());
    QString why;
    const QString templ = templateName();
    // A test that gets a copy of a template file needs no database of its own first.
    const bool copyOfTemplate = !templ.isEmpty() && isFileDatabase(GetParam());
    // For Firebird only the old file is removed; for SQLite createFreshDatabase does no more than
    // that either.
    const auto fresh = copyOfTemplate && GetParam() == DatabaseType::Interbase
                           ? freshFirebird(databaseNameForTest(), &why, false)
                           : createFreshDatabase(GetParam(), databaseNameForTest(), tempDir.path(), &why);
    if (!fresh) {
        if (serversRequired())
            FAIL() << "database server not reachable: " << why.toStdString();
        GTEST_SKIP() << "database server not reachable: " << why.toStdString();
    }
    config = *fresh;
    // Each Database gets a unique connection name.
    db = std::make_unique<Database>(QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128));
    db->setPrompter(&prompter);
    if (copyOfTemplate) {
        const QString file = templateFile(GetParam(), templ);
        // The first test needing this template builds it into a fresh database at the template's
        // path through a separate Database that goes out of scope before any copy.
        if (!QFile::exists(file)) {
            const auto made = createFreshDatabase(GetParam(), QFileInfo(file).completeBaseName(),
                                                  QFileInfo(file).absolutePath(), &why);
            ASSERT_TRUE(made) << why.toStdString();
            ConnectionConfig templateConfig = *made;
            templateConfig.databaseName = file;
            {
                Database maker(QStringLiteral("template_") + QUuid::createUuid().toString(QUuid::Id128));
                maker.setPrompter(&prompter);
                ASSERT_TRUE(maker.open(templateConfig)) << maker.lastError().toStdString();
                prepareTemplate(maker);
            }
            // A failed ASSERT inside prepareTemplate returns only from it, so SetUp stops here.
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(copyTemplate(file, config.databaseName)) << config.databaseName.toStdString();
        ASSERT_TRUE(db->open(config)) << db->lastError().toStdString();
        return;
    }
    ASSERT_TRUE(db->open(config)) << db->lastError().toStdString();
    // On a server engine the template is built into each test's own database.
    if (!templ.isEmpty())
        prepareTemplate(*db);
}

void EngineTest::TearDown()
{
    // Releases the Database after each test, before the next SetUp opens another.
    db.reset();
}

// Each row's fields become text joined by '|', such as "R001|2|"; a NULL field gives an empty
// text.
QStringList rowsOf(Database &db, const QString &sql)
{
    Query q(db, QStringLiteral("qryRows"));
    OpenSql(q, {sql});
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).value().toString();
        rows << values.join(QLatin1Char('|'));
    }
    ResetQuery(q);
    return rows;
}

} // namespace vk::test
