#pragma once

#include "db/connectionconfig.h"
#include "db/database.h"
#include "scriptedprompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace vk::test {

// The engines every database test runs on: the embedded SQLite and the
// MariaDB and Firebird servers the test script starts on loopback.
std::vector<DatabaseType> testEngines();
std::string engineName(const ::testing::TestParamInfo<DatabaseType> &info);

// Under CI a server test that cannot reach its server fails; elsewhere it is skipped.
bool serversRequired();

// The MariaDB test server the test script started (VK_TEST_MYSQL_*).
ConnectionConfig mariaDbServer(const QString &databaseName = QString());

// All rows of a statement as text, one line per row with the values
// joined by "|", for comparing database states.
QStringList rowsOf(Database &db, const QString &sql);

// Creates a fresh, empty database on the engine; nullopt with the reason
// when the engine is not reachable.
std::optional<ConnectionConfig> createFreshDatabase(DatabaseType type, const QString &name,
                                                    const QString &sqliteFolder, QString *why);

// A test on a fresh database of the engine given as parameter, opened with
// a scripted prompter.
class EngineTest : public ::testing::TestWithParam<DatabaseType>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Fixtures that set up the same tables for every test name a template:
    // it is prepared once per test program and engine and copied for each
    // test where the engine keeps its database in a file (SQLite, Firebird).
    virtual QString templateName() const { return QString(); }
    virtual void prepareTemplate(Database &) {}
    // A fresh database for a name unique to the running test.
    QString databaseNameForTest() const;

    QTemporaryDir tempDir;
    ScriptedPrompter prompter;
    std::unique_ptr<Database> db;
    ConnectionConfig config;
};

} // namespace vk::test
