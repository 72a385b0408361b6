/*
 * Runs the query layer against each engine from test::testEngines. Tables are created per test
 * from dialect column types, rows are written with the format's literal helpers and read back
 * through Query fields, and each failure must show exactly one dialog on the recording prompter
 * and then throw SilentAbort. Further suites end the test's own server connection to check
 * reporting and reconnecting, check that Transaction undoes a failed action, and check that a
 * MariaDB booking table without transactions makes a connection refuse them.
 */
#include "common/silentabort.h"
#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "support/testdatabases.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

class QueryLayer : public test::EngineTest
{
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // The base may have skipped this engine or failed to connect; creating tables then would
        // act on a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        const SqlDialect &d = db->dialect();
        Query q(*db, QStringLiteral("qry1"));
        // The identity column gives each row its own ID, which the tests use for ordering and
        // check as positive.
        ExecSql(q, {QStringLiteral("CREATE TABLE ~PROBE (ID ") + d.columnType(ColumnKind::Identity, 0)
                        + QStringLiteral(", NAME ") + d.columnType(ColumnKind::Text, 40)
                        + QStringLiteral(", MENGE ") + d.columnType(ColumnKind::Float, 0)
                        + QStringLiteral(", ANZ ") + d.columnType(ColumnKind::SmallInt, 0)
                        + QStringLiteral(", DATUM ") + d.columnType(ColumnKind::DateTime, 0) + QStringLiteral(")")});
        // Shaped like the parameter table that ReadParamText2 reads: name, variant and two texts.
        ExecSql(q, {QStringLiteral("CREATE TABLE ~TAVPARAM (PARAMNAME ") + d.columnType(ColumnKind::Text, 30)
                        + QStringLiteral(", PARAMVARIANTE ") + d.columnType(ColumnKind::Text, 30)
                        + QStringLiteral(", PARAMTEXT1 ") + d.columnType(ColumnKind::Text, 255)
                        + QStringLiteral(", PARAMTEXT2 ") + d.columnType(ColumnKind::Text, 255) + QStringLiteral(")")});
    }

    void insert(const QString &name, const QString &quantity, const QDate &date)
    {
        const SqlFormat &f = db->format();
        Query q(*db, QStringLiteral("qry2"));
        // The quantity arrives in German form, e.g. "1.234,5", and SqlDecimalText turns it into
        // the engine's literal; ANZ is always 1.
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME, MENGE, ANZ, DATUM)"),
                    QStringLiteral("VALUES (") + f.QuoteSqlString(name) + QLatin1Char(',')
                        + f.SqlDecimalText(quantity) + QStringLiteral(", 1, ") + f.SqlDate(date)
                        + QLatin1Char(')')});
    }
};

} // namespace

// Values written with the literal forms read back as written.
TEST_P(QueryLayer, LiteralsRoundTrip)
{
    // Umlauts, an apostrophe, backslashes and SQL quote and comment characters probe the literal
    // quoting.
    const QString texts[] = {QStringLiteral("Rüttelplatte Größe"), QStringLiteral("O'Brien"),
                             QStringLiteral("C:\\Pfad\\Datei"), QStringLiteral("50% \"Zoll\"; -- x")};
    for (const QString &text : texts)
        insert(text, QStringLiteral("1.234,5"), QDate(2023, 12, 31));
    Query q(*db, QStringLiteral("qry1"));
    OpenSql(q, {QStringLiteral("select NAME, MENGE, ANZ, DATUM from ~PROBE order by ID")});
    ASSERT_FALSE(q.isEmpty());
    // The apostrophe comes back as an acute accent, so QuoteSqlString replaces it rather than
    // keeping it.
    const QString expected[] = {QStringLiteral("Rüttelplatte Größe"), QStringLiteral("O´Brien"),
                                QStringLiteral("C:\\Pfad\\Datei"), QStringLiteral("50% \"Zoll\"; -- x")};
    for (const QString &want : expected) {
        ASSERT_FALSE(q.eof());
        // Field names match without regard to case.
        EXPECT_EQ(q.field(QStringLiteral("name")).asString(), want);
        EXPECT_DOUBLE_EQ(q.field(QStringLiteral("Menge")).asFloat(), 1234.5);
        // As text, a float reads with a decimal comma and no thousands dot.
        EXPECT_EQ(q.field(QStringLiteral("MENGE")).asString(), QStringLiteral("1234,5"));
        EXPECT_EQ(q.field(QStringLiteral("ANZ")).asInteger(), 1);
        EXPECT_EQ(q.field(QStringLiteral("DATUM")).asDate(), QDate(2023, 12, 31));
        // A date reads as the workstation shows it on every engine.
        EXPECT_EQ(q.field(QStringLiteral("DATUM")).asString(), QStringLiteral("31.12.2023"));
        q.next();
    }
    EXPECT_TRUE(q.eof());
    // None of the statements showed a dialog.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(QueryLayer, NullsReadAsEmptyZeroAndNoDate)
{
    Query q(*db, QStringLiteral("qry1"));
    // Only NAME is set; MENGE, ANZ and DATUM stay NULL.
    ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES (NULL)")});
    OpenSql(q, {QStringLiteral("select * from ~PROBE")});
    EXPECT_TRUE(q.field(QStringLiteral("NAME")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QString());
    EXPECT_EQ(q.field(QStringLiteral("ANZ")).asInteger(), 0);
    EXPECT_EQ(q.field(QStringLiteral("MENGE")).asFloat(), 0.0);
    EXPECT_FALSE(q.field(QStringLiteral("DATUM")).asDate().isValid());
    EXPECT_EQ(db->format().SqlDateField(q.field(QStringLiteral("DATUM"))),
              GetParam() == DatabaseType::MySql ? QStringLiteral("'1899/12/30/'") : QStringLiteral("NULL"));
    // A null text quotes as the empty string, and a null integer as 0.
    EXPECT_EQ(db->format().QuoteSqlField(q.field(QStringLiteral("NAME"))), QStringLiteral("''"));
    EXPECT_EQ(db->format().SqlIntField(q.field(QStringLiteral("ANZ"))), QStringLiteral("0"));
    EXPECT_GT(q.field(QStringLiteral("ID")).asInteger(), 0);
}

// A text column holds what was written, even a text that has the shape of
// a date; a date column and a computed date read as dates.
TEST_P(QueryLayer, TextShapedLikeADateStaysText)
{
    insert(QStringLiteral("2024-03-14"), QStringLiteral("1"), QDate(2024, 2, 29));
    Query q(*db, QStringLiteral("qry1"));
    // Grouping by both columns keeps the one row, and max(DATUM) is a computed column that must
    // still read as a date.
    OpenSql(q, {QStringLiteral("select NAME, DATUM, max(DATUM) as LETZTES from ~PROBE group by NAME, DATUM")});
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("2024-03-14"));
    // The text column is not turned into a date on reading, so it quotes back unchanged.
    EXPECT_EQ(db->format().QuoteSqlField(q.field(QStringLiteral("NAME"))), QStringLiteral("'2024-03-14'"));
    EXPECT_EQ(q.field(QStringLiteral("DATUM")).asString(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(q.field(QStringLiteral("LETZTES")).asDate(), QDate(2024, 2, 29));
}

TEST_P(QueryLayer, NavigationAndEmptyResults)
{
    for (int i = 0; i < 3; ++i)
        insert(QStringLiteral("N%1").arg(i), QString::number(i), QDate(2024, 1, 1 + i));
    Query q(*db, QStringLiteral("qry1"));
    // No row has a negative ID, so the result is empty while the query still counts as open.
    OpenSql(q, {QStringLiteral("select NAME from ~PROBE where ID < 0")});
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    // Reopening an open query closes it first.
    OpenSql(q, {QStringLiteral("select NAME from ~PROBE order by NAME")});
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("N0"));
    // From the first row, two steps forward reach the last row, N2.
    q.moveBy(2);
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("N2"));
    q.next();
    EXPECT_TRUE(q.eof());
    // Past the end, the fields still show the last row.
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("N2"));
    q.first();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("N0"));
    // Resetting closes the query and clears its statement text.
    ResetQuery(q);
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(q.sql().isEmpty());
}

// Rows affected counts the rows a statement matched, also where nothing changed.
TEST_P(QueryLayer, RowsAffectedCountsMatchedRows)
{
    for (int i = 0; i < 3; ++i)
        insert(QStringLiteral("X"), QStringLiteral("1"), QDate(2024, 1, 1));
    Query q(*db, QStringLiteral("qry1"));
    // All three rows already have ANZ=1 from insert, so the update changes no value but must still
    // report 3.
    ExecSql(q, {QStringLiteral("update ~PROBE set ANZ=1 where NAME='X'")});
    EXPECT_EQ(q.rowsAffected(), 3);
    ExecSql(q, {QStringLiteral("delete from ~PROBE where NAME='nicht da'")});
    EXPECT_EQ(q.rowsAffected(), 0);
}

TEST_P(QueryLayer, ErrorsShowOneDialogAndCancelSilently)
{
    Query q(*db, QStringLiteral("qry1"));
    db->setTablePrefix(QString());
    // The second of three statements fails: the first stays done, the third never runs.
    auto action = [&] {
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('eins')")});
        // ~NICHTDA does not exist, so this statement fails.
        ExecSql(q, {QStringLiteral("INSERT INTO ~NICHTDA (NAME) VALUES ('zwei')")});
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('drei')")});
    };
    // The failure shows its dialog and then throws SilentAbort, which leaves the lambda before the
    // third insert.
    EXPECT_THROW(action(), SilentAbort);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Warning);
    // The ExecSql message carries no component name; the OpenQuery message below does.
    EXPECT_FALSE(prompter.lastText().contains(QStringLiteral("Tabelle:")));
    OpenSql(q, {QStringLiteral("select NAME from ~PROBE")});
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("eins"));
    q.next();
    EXPECT_TRUE(q.eof());

    // OpenQuery adds the component name and the statement as sent.
    prompter.clear();
    ResetQuery(q);
    // Lines given with add make up the statement and appear in the message joined by CRLF.
    q.add(QStringLiteral("select bogus syntax from ~inventur"));
    q.add(QStringLiteral("where 1=1"));
    EXPECT_THROW(OpenQuery(q), SilentAbort);
    ASSERT_EQ(prompter.shown.size(), 1);
    const QString text = prompter.lastText();
    const QString table = db->dialect().tableNameCase(QStringLiteral("INVENTUR"));
    // The expected text shows "~inventur" sent as the dialect's casing of INVENTUR, with the
    // prefix emptied at the start of this test.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nTabelle: qry1\n\nselect bogus syntax from ") + table
                              + QStringLiteral("\r\nwhere 1=1\r\n\r\r")))
        << text.toStdString();
    // The next action works.
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE")});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
}

TEST_P(QueryLayer, ReadParamText2)
{
    Query q(*db, QStringLiteral("qry1"));
    ExecSql(q, {QStringLiteral("insert into ~TAVPARAM (PARAMNAME,PARAMVARIANTE,PARAMTEXT2) values ('inventur','Date','31.12.2024')")});
    ExecSql(q, {QStringLiteral("insert into ~TAVPARAM (PARAMNAME,PARAMVARIANTE,PARAMTEXT2) values ('LEER','1',NULL)")});
    // Name and variant match without regard to case: 'inventur' and 'Date' are found with INVENTUR
    // and DATE.
    EXPECT_EQ(ReadParamText2(q, QStringLiteral("INVENTUR"), QStringLiteral("DATE"), QStringLiteral("x")),
              QStringLiteral("31.12.2024"));
    // A stored NULL gives empty text, not the default.
    EXPECT_EQ(ReadParamText2(q, QStringLiteral("leer"), QStringLiteral("1"), QStringLiteral("x")), QString());
    EXPECT_EQ(ReadParamText2(q, QStringLiteral("FEHLT"), QStringLiteral("1"), QStringLiteral("vorgabe")),
              QStringLiteral("vorgabe"));
    // An apostrophe in the name is just a name that is not there.
    EXPECT_EQ(ReadParamText2(q, QStringLiteral("O'X"), QStringLiteral("1"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The reader leaves the query closed.
    EXPECT_FALSE(q.isActive());

    // A database error: the query layer's dialog, then the reader's message, then the empty text.
    ExecSql(q, {QStringLiteral("drop table ~TAVPARAM")});
    // After the drop the read fails and returns empty text rather than the default "x".
    EXPECT_EQ(ReadParamText2(q, QStringLiteral("INVENTUR"), QStringLiteral("DATE"), QStringLiteral("x")), QString());
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_TRUE(prompter.shown.at(1).text.startsWith(
        QStringLiteral("Beim Lesen des Text2-Parameters + \"INVENTUR/DATE\" ist ein Fehler aufgetreten!\r\n")));
    // The two dialogs come with one beep in all.
    EXPECT_EQ(prompter.beeps, 1);
}

// Upper-casing and LIKE compare German text as the servers do.
TEST_P(QueryLayer, UnicodeUpperAndLike)
{
    insert(QStringLiteral("müller"), QStringLiteral("1"), QDate(2024, 1, 1));
    Query q(*db, QStringLiteral("qry1"));
    // The row is found only where UPPER turns ü into Ü; the result column checks the same
    // upper-cased text.
    OpenSql(q, {QStringLiteral("select UPPER(NAME) as U from ~PROBE where UPPER(NAME) like 'MÜL%'")});
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("U")).asString(), QStringLiteral("MÜLLER"));
}

// The host's MySQL date form with its extra "/" stores the right date.
TEST_P(QueryLayer, DateLiteralComparesWithStoredDates)
{
    insert(QStringLiteral("A"), QStringLiteral("1"), QDate(2024, 2, 29));
    Query q(*db, QStringLiteral("qry1"));
    // SqlDate yields a literal the engine compares with its stored date: equal to the same day,
    // and not at or after the next one.
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE where DATUM = ") + db->format().SqlDate(QDate(2024, 2, 29))});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE where DATUM >= ") + db->format().SqlDate(QDate(2024, 3, 1))});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryLayer, ::testing::ValuesIn(test::testEngines()), test::engineName);

TEST(Database, MissingDriverOrServerGivesEngineText)
{
    Database db(QStringLiteral("missing_driver"));
    ConnectionConfig config;
    config.type = DatabaseType::Oracle;
    // Without the Oracle client driver, open fails and lastError names the Qt driver QOCI.
    EXPECT_FALSE(db.open(config));
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("QOCI"))) << db.lastError().toStdString();

    config.type = DatabaseType::MySql;
    config.host = QStringLiteral("127.0.0.1");
    config.port = 1; // nothing listens there
    config.databaseName = QStringLiteral("x");
    EXPECT_FALSE(db.open(config));
    EXPECT_FALSE(db.lastError().isEmpty());
    // A failed open leaves no open connection.
    EXPECT_FALSE(db.isOpen());
}

// Statements of one action in a Transaction are all or nothing.
TEST_P(QueryLayer, TransactionRollsBackTheWholeActionOnError)
{
    Query q(*db, QStringLiteral("qry1"));
    auto action = [&](bool failSecond) {
        // Leaving this scope through the exception without commit undoes 'eins', as the count of 0
        // below shows.
        Transaction transaction(*db);
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('eins')")});
        ExecSql(q, {failSecond ? QStringLiteral("INSERT INTO ~FEHLT (NAME) VALUES ('zwei')")
                               : QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('zwei')")});
        transaction.commit();
    };
    EXPECT_THROW(action(true), SilentAbort);
    // After the rollback no transaction stays open on the connection.
    EXPECT_FALSE(db->inTransaction());
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE")});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 0);
    action(false);
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE")});
    // After the commit both inserts count.
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 2);
}

namespace {

class ServerConnection : public test::EngineTest
{
protected:
    // Ends this connection from the server's side, as a restarted or failing server does.
    void killOwnConnection()
    {
        Query q(*db, QStringLiteral("qryId"));
        const bool maria = GetParam() == DatabaseType::MySql;
        OpenSql(q, {maria ? QStringLiteral("SELECT CONNECTION_ID() AS ID")
                          : QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE")});
        // The server's id for this connection is read before the kill so the second connection can
        // name it.
        const QString id = q.field(QStringLiteral("ID")).asString();
        // Closes the id query before the second connection acts.
        ResetQuery(q);
        // A second connection, named uniquely for this fixture object and opened with the same
        // config, ends the first one; it goes out of scope when the function returns.
        Database admin(QStringLiteral("admin_") + QString::number(quintptr(this)));
        admin.setPrompter(&prompter);
        ASSERT_TRUE(admin.open(config)) << admin.lastError().toStdString();
        Query kill(admin, QStringLiteral("qryKill"));
        // MariaDB ends a connection with KILL; the other engine by deleting its row from
        // MON$ATTACHMENTS.
        ExecSql(kill, {maria ? QStringLiteral("KILL ") + id
                             : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id});
    }
};

} // namespace

TEST_P(ServerConnection, LostConnectionIsReportedAndTheNextActionReconnects)
{
    Query q(*db, QStringLiteral("qry1"));
    ExecSql(q, {QStringLiteral("CREATE TABLE ~PROBE (NAME ") + db->dialect().columnType(ColumnKind::Text, 20)
                    + QStringLiteral(")")});
    ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('vorher')")});
    killOwnConnection();
    prompter.clear();
    // The first statement after the kill is where the loss shows: one dialog, then SilentAbort,
    // and 'verloren' is not stored.
    EXPECT_THROW(ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('verloren')")}), SilentAbort);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen")))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(db->connectionLost());
    // The next action works without a new start of the program.
    ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('danach')")});
    OpenSql(q, {QStringLiteral("select NAME from ~PROBE order by NAME")});
    // Ordered by name, 'danach' sorts before 'vorher', and 'verloren' is absent.
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("danach"));
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), QStringLiteral("vorher"));
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_P(ServerConnection, ConnectionLostInsideATransactionLeavesNothingHalfDone)
{
    Query q(*db, QStringLiteral("qry1"));
    ExecSql(q, {QStringLiteral("CREATE TABLE ~PROBE (NAME ") + db->dialect().columnType(ColumnKind::Text, 20)
                    + QStringLiteral(")")});
    auto action = [&] {
        Transaction transaction(*db);
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('halb')")});
        // The kill falls between the two inserts, so 'halb' was sent but never committed.
        killOwnConnection();
        ExecSql(q, {QStringLiteral("INSERT INTO ~PROBE (NAME) VALUES ('fertig')")});
        transaction.commit();
    };
    EXPECT_THROW(action(), SilentAbort);
    OpenSql(q, {QStringLiteral("select count(*) as N from ~PROBE")});
    // The count of 0 shows the uncommitted 'halb' is gone.
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 0);
}

TEST_P(ServerConnection, RowsLostWithTheConnectionAreReportedNotTakenForTheEnd)
{
    // Many rows, more than the client takes in with the first fetch.
    const bool maria = GetParam() == DatabaseType::MySql;
    // Crossing a system table with itself gives the many rows; the assert below checks there are
    // more than 10000.
    const QString rows = maria ? QStringLiteral("from information_schema.COLLATIONS a cross join information_schema.COLLATIONS b")
                               : QStringLiteral("from RDB$TYPES a cross join RDB$TYPES b");
    Query q(*db, QStringLiteral("qryRows"));
    OpenSql(q, {QStringLiteral("select count(*) as N ") + rows});
    const int total = q.field(QStringLiteral("N")).asInteger();
    ASSERT_GT(total, 10000);
    // Set before opening, so the query reads forward only.
    q.setUnidirectional(true);
    OpenSql(q, {QStringLiteral("select a.") + (maria ? QStringLiteral("COLLATION_NAME") : QStringLiteral("RDB$TYPE_NAME"))
                + QStringLiteral(" as NAME ") + rows});
    // The kill comes after the open, while rows may still wait on the server.
    killOwnConnection();
    prompter.clear();
    int read = 0;
    bool cancelled = false;
    try {
        // Each next fetches on; a lost connection must throw rather than end the loop as if at
        // eof.
        for (; !q.eof(); q.next())
            ++read;
    } catch (const SilentAbort &) {
        cancelled = true;
    }
    if (maria) {
        // The server sent the whole result with the statement.
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(read, total);
        return;
    }
    // For the other engine the loop must stop with SilentAbort before the last row.
    EXPECT_TRUE(cancelled) << read << " of " << total << " rows read, and the loss taken for the end";
    EXPECT_LT(read, total);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen")))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(db->connectionLost());
    // After the abort the query reads as being at its end.
    EXPECT_TRUE(q.eof());
    // The next action connects again.
    OpenSql(q, {QStringLiteral("select count(*) as N ") + rows});
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), total);
}

// killOwnConnection has statements for these two engines only.
INSTANTIATE_TEST_SUITE_P(Servers, ServerConnection, ::testing::Values(DatabaseType::MySql, DatabaseType::Interbase),
                         test::engineName);

namespace {

// Empty: the engine fixture's setup and members are all this suite needs.
class TableEngines : public test::EngineTest
{
};

} // namespace

// A booking table whose engine keeps no transactions (MyISAM) cannot undo
// what a failed action claimed or half wrote: the connection says so when it
// opens, and every action that needs a transaction is refused with that text.
TEST_P(TableEngines, BookingTableWithoutTransactionsRefusesTransactions)
{
    Query q(*db, QStringLiteral("qry1"));
    // The table exists before the stations below open, since a connection makes its check when it
    // opens.
    ExecSql(q, {QStringLiteral("CREATE TABLE ~INVENTUR (PROTNR integer, BUCHART smallint) ENGINE=MyISAM")});
    // Returns whether a transaction with one insert commits, or false when it ends in SilentAbort;
    // the prompter is cleared first so each call's dialogs can be counted.
    const auto transactionRuns = [&](Database &station) {
        Query insert(station, QStringLiteral("qryIns"));
        prompter.clear();
        try {
            Transaction transaction(station);
            ExecSql(insert, {QStringLiteral("INSERT INTO ~INVENTUR (PROTNR, BUCHART) VALUES (1, 1)")});
            transaction.commit();
            return true;
        } catch (const SilentAbort &) {
            return false;
        }
    };
    {
        Database station(QStringLiteral("myisam_station"));
        station.setPrompter(&prompter);
        ASSERT_TRUE(station.open(config)) << station.lastError().toStdString();
        // The refusal text is ready as soon as the connection is open, and it names the MyISAM
        // engine.
        EXPECT_TRUE(station.transactionsRefused().contains(QStringLiteral("Speicher-Engine MyISAM")))
            << station.transactionsRefused().toStdString();
        EXPECT_FALSE(transactionRuns(station));
        ASSERT_EQ(prompter.shown.size(), 1);
        // The one dialog shows exactly that refusal text.
        EXPECT_EQ(prompter.lastText(), station.transactionsRefused());
        // The insert never ran: the table is still empty.
        EXPECT_EQ(test::rowsOf(station, QStringLiteral("select count(*) from ~INVENTUR")), QStringList{QStringLiteral("0")});
        // Reading needs no transaction.
        EXPECT_TRUE(station.isOpen());
    }
    // After the change to InnoDB, a newly opened connection has no refusal.
    ExecSql(q, {QStringLiteral("ALTER TABLE ~INVENTUR ENGINE=InnoDB")});
    Database station(QStringLiteral("innodb_station"));
    station.setPrompter(&prompter);
    ASSERT_TRUE(station.open(config)) << station.lastError().toStdString();
    EXPECT_TRUE(station.transactionsRefused().isEmpty()) << station.transactionsRefused().toStdString();
    EXPECT_TRUE(transactionRuns(station)) << prompter.lastText().toStdString();
}

// ENGINE clauses are MariaDB/MySQL syntax, so this suite runs on that engine only.
INSTANTIATE_TEST_SUITE_P(MariaDb, TableEngines, ::testing::Values(DatabaseType::MySql), test::engineName);
