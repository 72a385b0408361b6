/*
 * Checks that losing the database server halfway through an action leaves no half-done unit, shows
 * one message, and lets the next action finish the job. For each server type and fault case, SetUp
 * fills a fresh database with host schema and demo data. The action then prepares its rows and
 * records each unit's state. A ConnectionKiller, hooked into the database's busy indicator, ends
 * the session from a second admin connection after the chosen number of statements. attempt runs
 * the action with a scripted prompter. The test then resumes on the same Database object and
 * requires every unit's interrupted state to equal either its state before or its state when done.
 */
#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/newinventory.h"
#include "lists/core/countlist.h"
#include "lists/core/differencelist.h"
#include "scanner/core/importdifferences.h"
#include "scanner/core/scanbooking.h"
#include "support/testdatabases.h"
#include "takeover/core/takeover.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QUuid>
#include <functional>
#include <memory>

// The database server lost in the middle of an action: the connection of
// the program is ended from a second connection right after the action's
// n-th statement, as a restarted or failing server ends it. SQLite has no
// server and no connection to lose, so it is not part of this table; the
// take-over's own tests break it with injected statement errors instead.

namespace vk::test {

namespace {

// Fixed day and moment, so dates written by the actions do not depend on the clock.
const QDate kToday(2024, 3, 15);
const QDateTime kMoment(kToday, QTime(9, 30, 5));
// Expected inside the single warning a faulted attempt shows.
const QString kLostNote = QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen");

// Ends the program's connection from the server's side after the n-th
// statement the program sent, counted by the database's busy indicator.
class ConnectionKiller
{
public:
    // The admin connection has its own UUID-suffixed name and its own prompter, so its errors
    // never reach the prompter under test. m_ready records whether it could open.
    ConnectionKiller(Database &db, const ConnectionConfig &config)
        : m_db(db)
        , m_admin(QStringLiteral("killer_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_admin.setPrompter(&m_adminPrompter);
        m_ready = m_admin.open(config);
    }
    // Clears the hook because it captures this. Leaving it set would let a later statement call
    // into a destroyed killer.
    ~ConnectionKiller() { m_db.setBusyHook({}); }

    bool ready() const { return m_ready; }
    // Both parts are joined, since an open failure may show up in either the connection's last
    // error or the prompter's text.
    QString adminError() const { return m_admin.lastError() + m_adminPrompter.lastText(); }

    // 0: the connection is gone before the action's first statement.
    void armAfter(int statements)
    {
        // The session id is read before the hook is set, so this query is not counted among the
        // action's statements.
        m_id = sessionId();
        m_done = 0;
        // With 0 the session ends at once, and the action starts on a connection that is already
        // gone.
        m_fired = statements == 0;
        if (m_fired) {
            kill();
            return;
        }
        m_db.setBusyHook([this, statements](bool busy) {
            // Only the change to not busy counts, so each statement counts once, when it ends.
            // m_fired stops the hook after the single kill. With statements 4, the kill follows
            // the end of the fourth statement.
            if (busy || m_fired)
                return;
            if (++m_done == statements) {
                m_fired = true;
                kill();
            }
        });
    }
    // Called right after the faulted attempt, so the resumed action's statements are neither
    // counted nor killed.
    void disarm() { m_db.setBusyHook({}); }
    bool fired() const { return m_fired; }
    int statementsDone() const { return m_done; }

private:
    // Only two server types are run. Anything not MySQL takes the Interbase statements.
    bool maria() const { return m_db.type() == DatabaseType::MySql; }

    QString sessionId()
    {
        Query q(m_db, QStringLiteral("qryId"));
        // Each server reports the id of the current session in its own way. It is read on the
        // connection that will be ended.
        OpenSql(q, {maria() ? QStringLiteral("SELECT CONNECTION_ID() AS ID")
                            : QStringLiteral("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE")});
        const QString id = q.field(QStringLiteral("ID")).asString();
        ResetQuery(q);
        return id;
    }

    void kill()
    {
        Query q(m_admin, QStringLiteral("qryKill"));
        try {
            // Runs on the admin connection: KILL on MySQL, and on Interbase deleting the session's
            // row from the monitoring table.
            ExecSql(q, {maria() ? QStringLiteral("KILL ") + m_id
                                : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + m_id});
        } catch (const SilentAbort &) {
            // The failure is recorded instead of thrown, since this runs inside the busy hook of
            // the connection under test.
            ADD_FAILURE() << "could not end the connection: " << m_adminPrompter.lastText().toStdString();
        }
    }

    Database &m_db;
    // Declared before m_admin, so it is built first and destroyed last, and stays valid for as
    // long as m_admin points to it.
    ScriptedPrompter m_adminPrompter;
    Database m_admin;
    bool m_ready = false;
    QString m_id;
    int m_done = 0;
    bool m_fired = false;
};

// One user action, the units that must each be done completely or not at
// all, and the next action that finishes the job after a fault.
class FaultedAction
{
public:
    // Each action class supplies run and checkDone. prepare, resume and units have defaults:
    // nothing to prepare, resume runs the whole action again, and there are no units to compare.
    virtual ~FaultedAction() = default;
    // Rows and reference results, before the connection is at risk.
    virtual void prepare(Database &) {}
    virtual void run(Database &db, Prompter &prompter) = 0;
    virtual void resume(Database &db, Prompter &prompter) { run(db, prompter); }
    // Each unit of the action and the text of its rows.
    virtual QMap<QString, QString> units(Database &) { return {}; }
    // What a completed job looks like.
    virtual void checkDone(Database &) = 0;
};

// Scanned rows booked as current bookings: each row's cancellation of the
// earlier bookings and its new booking stand or fall together.
class ScannerBooking : public FaultedAction
{
public:
    void prepare(Database &db) override
    {
        // Pieces of articles that are not single articles, of kind 1 or 2, with CHARGENZWANG 0.
        // These are the numbers that can be counted several times.
        const QStringList counted = rowsOf(db, QStringLiteral(
            "select MARTEINZ.INVENTARNR from ~MARTEINZ MARTEINZ join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"
            " where MART.EINZELARTIKEL=0 and MART.ARTIKELART in (1,2) and MART.CHARGENZWANG=0"
            " order by MARTEINZ.ARTNR, MARTEINZ.LFDNR"));
        const QStringList single = rowsOf(db, QStringLiteral(
            "select MARTEINZ.INVENTARNR from ~MARTEINZ MARTEINZ join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"
            " where MART.EINZELARTIKEL<>0 and MART.ARTIKELART in (1,2) order by MARTEINZ.ARTNR, MARTEINZ.LFDNR"));
        // Three counted numbers and one single piece are needed for the four scan rows below. Too
        // few demo rows end the preparation here.
        ASSERT_GE(counted.size(), 3);
        ASSERT_GE(single.size(), 1);
        // The single piece sits second, so the rows mix both kinds of number and a fault after row
        // one falls between them.
        m_numbers = {counted.at(0), single.at(0), counted.at(1), counted.at(2)};
        // Earlier counts the new bookings must carry on, and an earlier
        // booking of the piece that the new one replaces.
        earlierBooking(db, counted.at(0), 2);
        earlierBooking(db, counted.at(0), 3);
        earlierBooking(db, single.at(0), 1);
        earlierBooking(db, counted.at(2), 4);
        Query q(db, QStringLiteral("qryScan"));
        double quantity = 1;
        // Quantities run 1, 2, 3 and 4 in the order of m_numbers.
        for (const QString &number : std::as_const(m_numbers)) {
            ScanRow row;
            row.inventoryNumber = number;
            row.quantity = quantity++;
            row.bookingDate = kToday;
            row.bookingTime = QStringLiteral("10:15");
            // Rows are enriched now, while the connection is sure, so the faulted run and the
            // resume book the same prepared rows.
            EnrichScanRow(q, row, QStringLiteral("ZAEHL"));
            m_rows << row;
            // A counted number carries its earlier counts on; a piece counts once.
            double expected = *row.quantity;
            // For example, if the only kind-1 rows of counted.at(0) are the earlier 2 and 3, the
            // expected booking is 1|6. The single piece keeps just its own 2, giving 1|2.
            if (number != single.at(0))
                for (const QString &booking : bookingsOf(db, number))
                    if (booking.startsWith(QLatin1String("1|")))
                        expected += booking.section(QLatin1Char('|'), 1).toDouble();
            m_expected.insert(number, QStringLiteral("1|") + QString::number(expected));
        }
        // Inventory name and user the rows are booked under.
        m_target.inventoryName = QStringLiteral("INV2024");
        m_target.user = QStringLiteral("ZAEHL");
    }

    void run(Database &db, Prompter &) override { book(db, m_rows); }
    // Rows reported as booked through the callback are skipped, so the resume books only the rest.
    void resume(Database &db, Prompter &) override { book(db, m_rows.mid(m_booked)); }

    QMap<QString, QString> units(Database &db) override
    {
        QMap<QString, QString> units;
        for (const QString &number : std::as_const(m_numbers))
            units.insert(number, bookingsOf(db, number).join(QLatin1Char(';')));
        return units;
    }

    void checkDone(Database &db) override
    {
        const QMap<QString, QString> &expected = m_expected;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Exactly one kind-1 booking per number must remain, carrying the expected quantity.
            const QStringList current = bookingsOf(db, it.key()).filter(QRegularExpression(QStringLiteral("^1\\|")));
            EXPECT_EQ(current, QStringList{it.value()}) << it.key().toStdString();
        }
    }

private:
    void earlierBooking(Database &db, const QString &number, double quantity)
    {
        // The piece's article number, needed by the booking row. value(0) gives an empty string if
        // the number has no piece.
        const QStringList article = rowsOf(db, QStringLiteral("select ARTNR from ~MARTEINZ where INVENTARNR=")
                                                   + db.format().QuoteSqlString(number));
        BookingRow row;
        row.inventoryName = QStringLiteral("INV2024");
        row.sale = quantity;
        row.rental = quantity; // whichever the article's kind takes
        row.date = kToday;
        row.time = QStringLiteral("09:00");
        row.user = QStringLiteral("ZAEHL");
        row.articleNumber = article.value(0);
        row.inventoryNumber = number;
        insertBooking(db, row);
    }

    // Kind and counted quantity of the number's bookings, in their order.
    QStringList bookingsOf(Database &db, const QString &number)
    {
        const QStringList rows = rowsOf(db, QStringLiteral("select BUCHART, MENGE_MIETE, MENGE_VERKAUF, ARTNR from ~INVENTUR"
                                                           " where INVENTARNR=")
                                                + db.format().QuoteSqlString(number) + QStringLiteral(" order by PROTNR"));
        QStringList bookings;
        for (const QString &row : rows) {
            const QStringList v = row.split(QLatin1Char('|'));
            // The article's ARTIKELART picks the column: MENGE_MIETE for kind 1, otherwise
            // MENGE_VERKAUF. This is one extra query for each booking row.
            const bool rental = rowsOf(db, QStringLiteral("select ARTIKELART from ~MART where ARTNR=")
                                               + db.format().QuoteSqlString(v.at(3)))
                                    .value(0)
                                == QLatin1String("1");
            bookings << v.at(0) + QLatin1Char('|') + QString::number((rental ? v.at(1) : v.at(2)).toDouble());
        }
        return bookings;
    }

    void book(Database &db, const QList<ScanRow> &rows)
    {
        Query q(db, QStringLiteral("qryScan"));
        // The callback counts rows as they are reported booked. resume relies on that count after
        // a fault.
        BookScannedRows(q, rows, m_target, [this] { ++m_booked; });
    }

    QStringList m_numbers;
    QList<ScanRow> m_rows;
    QMap<QString, QString> m_expected; // number -> its one current booking when done
    ScanBookingTarget m_target;
    int m_booked = 0;
};

// The import of the branch stock that changed since the inventory began:
// each row's cancellation of the earlier booking of its article and branch
// and its new booking stand or fall together.
class ImportBooking : public FaultedAction
{
public:
    void prepare(Database &db) override
    {
        // Frozen book stock that differs from the stock of one branch, for
        // the first few articles.
        const QStringList articles = rowsOf(db, QStringLiteral(
            "select ARTNR from ~MART where ARTIKELART in (1,2) and CHARGENZWANG=0 order by ARTNR"));
        ASSERT_GE(articles.size(), 4);
        Query q(db, QStringLiteral("qryPrep"));
        for (const QString &artnr : articles.mid(0, 4)) {
            const QString key = db.format().QuoteSqlString(artnr);
            // The lowest branch holding stock of the article. An article without a branch row ends
            // the preparation here.
            const QString branch = rowsOf(db, QStringLiteral("select min(FILIALE) from ~MARTFILBESTAND where ARTNR=") + key).value(0);
            ASSERT_FALSE(branch.isEmpty()) << artnr.toStdString();
            // The frozen stock is the branch's stock plus 7 and its sale stock plus 3, so every
            // one of the four articles shows a difference to import.
            ExecSql(q, {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M,"
                                       " BESTAND_SOLL_V) select 'INV2024', ARTNR, FILIALE,"
                                       " BESTANDSOLL + BESTANDNICHTDISP + 7, BESTANDAKTVERK + 3 from ~MARTFILBESTAND"
                                       " where ARTNR=") + key + QStringLiteral(" and FILIALE=") + db.format().QuoteSqlString(branch)});
            // An earlier current booking of the article that the import replaces.
            {
                const QStringList piece = rowsOf(db, QStringLiteral("select INVENTARNR, LFDNR from ~MARTEINZ where ARTNR=")
                                                         + key + QStringLiteral(" order by LFDNR"));
                BookingRow row;
                row.inventoryName = QStringLiteral("INV2024");
                row.sale = 1;
                row.date = kToday;
                row.time = QStringLiteral("09:00");
                row.user = QStringLiteral("ZAEHL");
                row.articleNumber = artnr;
                // The first piece by LFDNR comes as "INVENTARNR|LFDNR" and is split into its two
                // parts. With no piece, both parts are empty and LFDNR becomes 0.
                row.inventoryNumber = piece.value(0).section(QLatin1Char('|'), 0, 0);
                row.runningNumber = piece.value(0).section(QLatin1Char('|'), 1).toInt();
                // Booked in the same branch the import row will cover, so the import must replace
                // it.
                row.branch = branch;
                insertBooking(db, row);
            }
        }
        // Read before the fault, so both the run and the resume work on the same rows.
        m_rows = differences(db);
        ASSERT_GE(m_rows.size(), 4);
    }

    void run(Database &db, Prompter &) override { book(db, m_rows); }
    // Books the rows the interrupted run did not book.
    void resume(Database &db, Prompter &) override
    {
        QList<ImportDifference> rest;
        for (const ImportDifference &row : std::as_const(m_rows))
            if (!bookingsOf(db, row).contains(QStringLiteral("IMPORT")))
                rest << row;
        book(db, rest);
    }

    QMap<QString, QString> units(Database &db) override
    {
        QMap<QString, QString> units;
        for (const ImportDifference &row : std::as_const(m_rows))
            units.insert(row.artnr, bookingsOf(db, row));
        return units;
    }

    void checkDone(Database &db) override
    {
        for (const ImportDifference &row : std::as_const(m_rows)) {
            const QStringList current =
                bookingsOf(db, row).split(QLatin1Char(';')).filter(QRegularExpression(QStringLiteral("^1\\|")));
            // The single remaining kind-1 booking must carry the row's rental total and sale
            // quantity, and the IMPORT remark.
            EXPECT_EQ(current, QStringList{QStringLiteral("1|%1|%2|IMPORT").arg(row.rentalTotal).arg(row.sale)})
                << row.artnr.toStdString() << "/" << row.branch.toStdString();
        }
    }

private:
    static QList<ImportDifference> differences(Database &db)
    {
        Query q(db, QStringLiteral("qryINVENTURWERT"));
        return ReadImportDifferences(q, QStringLiteral("INV2024"));
    }

    void book(Database &db, const QList<ImportDifference> &rows)
    {
        Query q(db, QStringLiteral("qryINVENTURWERT"));
        BookImportDifferences(q, rows, {QStringLiteral("INV2024"), QStringLiteral("ZAEHL"), kToday, QStringLiteral("10:20")});
    }

    // Kind, quantities and remark of the bookings of the row's article in
    // the row's branch (an import row replaces the count of its branch), in
    // their order.
    static QString bookingsOf(Database &db, const ImportDifference &row)
    {
        QStringList bookings;
        for (const QString &booking :
             rowsOf(db, QStringLiteral("select BUCHART, MENGE_MIETE, MENGE_VERKAUF, BEMERKUNG from ~INVENTUR where ARTNR=")
                            + db.format().QuoteSqlString(row.artnr) + QStringLiteral(" and FILIALE=")
                            + db.format().QuoteSqlString(row.branch) + QStringLiteral(" order by PROTNR"))) {
            const QStringList v = booking.split(QLatin1Char('|'));
            bookings << QStringLiteral("%1|%2|%3|%4").arg(v.value(0)).arg(v.value(1).toDouble()).arg(v.value(2).toDouble()).arg(v.value(3));
        }
        return bookings.join(QLatin1Char(';'));
    }

    QList<ImportDifference> m_rows;
};

// The take-over of the counted stock: each booking completely taken over
// with its article, or still current with its article untouched.
class TakeOver : public FaultedAction
{
public:
    void run(Database &db, Prompter &prompter) override
    {
        TakeOverRun run;
        run.userShortName = QStringLiteral("ADMIN");
        run.inventoryName = QStringLiteral("INV2024");
        run.now = kMoment;
        // Three articles to a transaction. A kill after 3 statements lands in the first group, and
        // one after 12 lands in a later group.
        run.articlesPerTransaction = 3;
        // The action must report a result. An empty optional fails the test here.
        ASSERT_TRUE(TakeOverCountedStock(db, prompter, run).has_value());
    }

    QMap<QString, QString> units(Database &db) override
    {
        QMap<QString, QString> units;
        // One unit per article that has bookings, built from everything the take-over may touch
        // for it: the article, its pieces, batches, branch stock and protocol rows.
        for (const QString &artnr : rowsOf(db, QStringLiteral("select distinct ARTNR from ~INVENTUR order by ARTNR"))) {
            const QString key = db.format().QuoteSqlString(artnr);
            QStringList rows;
            rows << rowsOf(db, QStringLiteral("select BESTANDSOLL, BESTANDAKT, BESTANDNICHTDISP, BESTANDAKTVERK,"
                                              " INVENTURKENNZEICHEN from ~MART where ARTNR=") + key)
                 << rowsOf(db, QStringLiteral("select LFDNR, INVENTURDAT, INVENTURDURCH, KENNZEICHEN from ~MARTEINZ"
                                              " where ARTNR=") + key + QStringLiteral(" order by LFDNR"))
                 << rowsOf(db, QStringLiteral("select CHARGENNR, ZUGANGSMENGE, AKTBESTAND from ~MARTCHARGEN where ARTNR=")
                                   + key + QStringLiteral(" order by CHARGENNR, ID"))
                 << rowsOf(db, QStringLiteral("select FILIALE, BESTANDSOLL, BESTANDAKT, BESTANDAKTVERK from ~MARTFILBESTAND"
                                              " where ARTNR=") + key + QStringLiteral(" order by FILIALE"))
                 << rowsOf(db, QStringLiteral("select PROTNR, BUCHART from ~INVENTUR where ARTNR=") + key
                                   + QStringLiteral(" order by PROTNR"));
            units.insert(artnr, rows.join(QLatin1Char(';')));
        }
        return units;
    }

    void checkDone(Database &db) override
    {
        // No kind-1 booking may remain for articles of kind 1 or 2, and kind-2 rows must exist.
        EXPECT_EQ(rowsOf(db, QStringLiteral("select count(*) from ~INVENTUR INVENTUR join ~MART MART"
                                            " on MART.ARTNR=INVENTUR.ARTNR where INVENTUR.BUCHART=1 and MART.ARTIKELART<=2")),
                  QStringList{QStringLiteral("0")});
        EXPECT_NE(rowsOf(db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=2")),
                  QStringList{QStringLiteral("0")});
    }
};

// A new inventory: the protocol treated, the period and folder rows
// replaced and the book stock written, all of it or none.
class OpeningNewInventory : public FaultedAction
{
public:
    void run(Database &db, Prompter &prompter) override
    {
        NewInventory inventory;
        // A December period with its own name, so the new inventory is told apart from INV2024 by
        // its rows.
        inventory.from = QDate(2024, 12, 1);
        inventory.to = QDate(2024, 12, 31);
        inventory.name = QStringLiteral("INV2024B");
        inventory.reportFolder = QStringLiteral("/daten/formulare");
        inventory.scriptFolder = QStringLiteral("/daten/sql");
        Query q(db, QStringLiteral("qryNeu"));
        EXPECT_EQ(OpenNewInventory(q, prompter, inventory, kMoment), OpenResult::Opened);
    }

    QMap<QString, QString> units(Database &db) override
    {
        QStringList rows;
        rows << rowsOf(db, QStringLiteral("select BUCHART, count(*) from ~INVENTUR group by BUCHART order by BUCHART"))
             << rowsOf(db, QStringLiteral("select PARAMVARIANTE, PARAMTEXT1, PARAMTEXT2, PARAMTEXT3, BESCHREIBUNG"
                                          " from ~TAVPARAM where PARAMNAME='INVENTUR' order by PARAMVARIANTE"))
             << rowsOf(db, QStringLiteral("select INVENTURNAME, count(*) from ~INVENTURWERT group by INVENTURNAME"
                                          " order by INVENTURNAME"));
        // Everything the opening writes forms one unit, since the whole opening must happen or not
        // at all.
        return {{QStringLiteral("neue Inventur"), rows.join(QLatin1Char(';'))}};
    }

    void checkDone(Database &db) override
    {
        // The DATE parameter row holds the new period as dd.MM.yyyy texts and the new name.
        EXPECT_EQ(rowsOf(db, QStringLiteral("select PARAMTEXT1, PARAMTEXT2, PARAMTEXT3 from ~TAVPARAM"
                                            " where PARAMNAME='INVENTUR' and PARAMVARIANTE='DATE'")),
                  QStringList{QStringLiteral("01.12.2024|31.12.2024|INV2024B")});
        EXPECT_EQ(rowsOf(db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1")), QStringList{QStringLiteral("0")});
        // One book-stock row for each article of kind 1 or 2.
        EXPECT_EQ(rowsOf(db, QStringLiteral("select count(*) from ~INVENTURWERT where INVENTURNAME='INV2024B'")),
                  rowsOf(db, QStringLiteral("select count(*) from ~MART where ARTIKELART <= 2")));
    }
};

// A list run only reads: after the fault the next run writes the same list
// as a run that was never disturbed.
class ListRun : public FaultedAction
{
public:
    explicit ListRun(bool differences)
        : m_differences(differences)
    {
    }

    void prepare(Database &db) override
    {
        ScriptedPrompter quiet;
        // The reference list is written on an undisturbed connection before the fault. A quiet
        // prompter keeps its messages out of the attempt's count.
        m_reference = write(db, quiet);
        ASSERT_FALSE(m_reference.isEmpty()) << quiet.lastText().toStdString();
    }
    // The list classes keep no units, so the half-done check in the test finds nothing to compare.
    // Only checkDone's text comparison counts.
    void run(Database &db, Prompter &prompter) override { m_written = write(db, prompter); }
    void checkDone(Database &) override { EXPECT_EQ(m_written, m_reference); }

private:
    QString write(Database &db, Prompter &prompter)
    {
        // A fixed period and moment, so two runs over the same data write the same text.
        ListContext ctx;
        ctx.listFolder = m_folder.path();
        ctx.period.from = QDate(2024, 3, 1);
        ctx.period.to = QDate(2024, 4, 30);
        ctx.period.name = QStringLiteral("INV2024");
        ctx.now = kMoment;
        const QString path = m_differences ? WriteDifferenceList(db, prompter, ctx, DifferenceListOptions())
                                           : WriteCountList(db, prompter, ctx, CountListOptions());
        QFile file(path);
        // A path that cannot be read gives an empty text. The reference is required to be
        // non-empty, so a failed list cannot match it.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    bool m_differences;
    QTemporaryDir m_folder;
    QString m_reference;
    QString m_written;
};

enum class ActionKind { ScannerBooking, ImportBooking, TakeOver, NewInventory, CountList, DifferenceList };

struct FaultCase
{
    const char *name;
    ActionKind action;
    // Counted by ConnectionKiller on the end of each statement.
    int killAfter; // the connection ends after this many statements of the action (0: before it)
};

std::unique_ptr<FaultedAction> makeAction(ActionKind kind)
{
    switch (kind) {
    case ActionKind::ScannerBooking:
        return std::make_unique<ScannerBooking>();
    case ActionKind::ImportBooking:
        return std::make_unique<ImportBooking>();
    case ActionKind::TakeOver:
        return std::make_unique<TakeOver>();
    case ActionKind::NewInventory:
        return std::make_unique<OpeningNewInventory>();
    case ActionKind::CountList:
        return std::make_unique<ListRun>(false);
    case ActionKind::DifferenceList:
        return std::make_unique<ListRun>(true);
    }
    // Reached only for a value outside the enum. The test would then fail on a null action.
    return nullptr;
}

// Where each action loses its connection: at its start, between two
// statements that belong together, and late in the run.
const FaultCase kFaultCases[] = {
    {"scanner_first_statement", ActionKind::ScannerBooking, 1},
    {"scanner_after_cancelling_earlier_counts", ActionKind::ScannerBooking, 4},
    {"scanner_second_row", ActionKind::ScannerBooking, 6},
    {"scanner_last_row", ActionKind::ScannerBooking, 12},
    {"import_after_cancelling_earlier_booking", ActionKind::ImportBooking, 5},
    {"import_second_row", ActionKind::ImportBooking, 10},
    {"takeover_after_reading_bookings", ActionKind::TakeOver, 1},
    {"takeover_inside_first_articles", ActionKind::TakeOver, 3},
    {"takeover_later_articles", ActionKind::TakeOver, 12},
    {"newinventory_after_protocol", ActionKind::NewInventory, 1},
    {"newinventory_between_period_rows", ActionKind::NewInventory, 2},
    {"newinventory_before_book_stock", ActionKind::NewInventory, 6},
    // The count list needs the connection for its first statement only:
    // a server's pieces come on a connection of their own.
    {"countlist_lost_before_start", ActionKind::CountList, 0},
    {"differencelist_first_read", ActionKind::DifferenceList, 1},
    {"differencelist_middle", ActionKind::DifferenceList, 4},
    {"differencelist_last_read", ActionKind::DifferenceList, 7},
};

using FaultParam = std::tuple<DatabaseType, FaultCase>;

class ServerLostMidAction : public ::testing::TestWithParam<FaultParam>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tempDir.isValid());
        const DatabaseType type = std::get<0>(GetParam());
        QString why;
        // The case name goes into the database name, cut to 40 characters.
        const QString name = QStringLiteral("vk_fault_") + QString::fromLatin1(std::get<1>(GetParam()).name).left(40);
        const auto fresh = createFreshDatabase(type, name, m_tempDir.path(), &why);
        if (!fresh) {
            // Without a reachable server the case is skipped, unless serversRequired() demands the
            // servers, in which case it fails.
            if (serversRequired())
                FAIL() << "database server not reachable: " << why.toStdString();
            GTEST_SKIP() << "database server not reachable: " << why.toStdString();
        }
        config = *fresh;
        // The program's own connection under a unique name. This is the connection the killer
        // ends.
        db = std::make_unique<Database>(QStringLiteral("fault_") + QUuid::createUuid().toString(QUuid::Id128));
        db->setPrompter(&setupPrompter);
        ASSERT_TRUE(db->open(config)) << db->lastError().toStdString();
        createHostSchema(*db);
        DemoOptions options;
        // The demo data sizes the actions' work: 30 articles, 3 pieces per single article, and 20
        // sample bookings dated around kToday.
        options.articles = 30;
        options.piecesPerSingleArticle = 3;
        options.today = kToday;
        options.sampleBookings = 20;
        fillDemoData(*db, options);
    }

    void TearDown() override { db.reset(); }

    QTemporaryDir m_tempDir;
    ScriptedPrompter setupPrompter;
    ConnectionConfig config;
    std::unique_ptr<Database> db;
};

// One attempt of the action as the user starts it: the questions answered
// Yes, the warnings it showed and whether it ended by the silent abort.
struct Attempt
{
    bool aborted = false;
    QStringList warnings;
};

Attempt attempt(Database &db, const std::function<void(Prompter &)> &action)
{
    ScriptedPrompter prompter;
    // Three Yes answers are queued for the questions an action may ask.
    for (int i = 0; i < 3; ++i)
        prompter.answer(MsgResult::Yes);
    // The prompter is attached only for this attempt and removed afterwards, so its answers and
    // messages belong to this one action.
    db.setPrompter(&prompter);
    Attempt result;
    try {
        action(prompter);
    } catch (const SilentAbort &) {
        result.aborted = true;
    }
    db.setPrompter(nullptr);
    // Only warnings and errors are collected. Information messages do not count.
    for (const ScriptedPrompter::Shown &shown : std::as_const(prompter.shown))
        if (shown.icon == MsgIcon::Warning || shown.icon == MsgIcon::Error)
            result.warnings << shown.text;
    return result;
}

} // namespace

TEST_P(ServerLostMidAction, ShowsOneMessageLeavesNothingHalfDoneAndTheNextActionWorks)
{
    const FaultCase &fault = std::get<1>(GetParam());
    const std::unique_ptr<FaultedAction> action = makeAction(fault.action);
    // Preparation runs before the killer exists, so it cannot be disturbed. An ASSERT inside
    // prepare only leaves prepare, hence the check below.
    action->prepare(*db);
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QString> before = action->units(*db);

    // Made only after prepare, so the session id it reads is that of the connection the action
    // will use.
    ConnectionKiller killer(*db, config);
    ASSERT_TRUE(killer.ready()) << killer.adminError().toStdString();
    killer.armAfter(fault.killAfter);
    const Attempt faulted = attempt(*db, [&](Prompter &p) { action->run(*db, p); });
    killer.disarm();
    // If the action sent fewer statements than the case names, there was no fault and the case
    // tests nothing.
    ASSERT_TRUE(killer.fired()) << "the action ended after " << killer.statementsDone() << " statements";
    EXPECT_TRUE(faulted.aborted) << "a lost connection must end the action";
    // The lost connection must produce exactly one warning, however many statements were left to
    // run.
    ASSERT_EQ(faulted.warnings.size(), 1) << faulted.warnings.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(faulted.warnings.first().contains(kLostNote)) << faulted.warnings.first().toStdString();
    EXPECT_TRUE(db->connectionLost());

    // The next action connects again, without a new start, and finishes the job.
    const QMap<QString, QString> interrupted = action->units(*db);
    // Runs on the same Database object: the connection comes back without opening anything new.
    const Attempt next = attempt(*db, [&](Prompter &p) { action->resume(*db, p); });
    EXPECT_FALSE(next.aborted) << next.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(next.warnings.isEmpty()) << next.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(db->connectionLost());
    action->checkDone(*db);

    const QMap<QString, QString> done = action->units(*db);
    // Every unit must be either untouched or complete. A state between the two means the unit was
    // split by the fault.
    for (auto it = interrupted.begin(); it != interrupted.end(); ++it) {
        EXPECT_TRUE(it.value() == before.value(it.key()) || it.value() == done.value(it.key()))
            << "half done: " << it.key().toStdString() << "\n before:      " << before.value(it.key()).toStdString()
            << "\n interrupted: " << it.value().toStdString() << "\n done:        " << done.value(it.key()).toStdString();
    }
}

// Every fault case runs on MySQL and on Interbase, named "<type>_<case>".
INSTANTIATE_TEST_SUITE_P(Servers, ServerLostMidAction,
                         ::testing::Combine(::testing::Values(DatabaseType::MySql, DatabaseType::Interbase),
                                            ::testing::ValuesIn(kFaultCases)),
                         [](const ::testing::TestParamInfo<FaultParam> &info) {
                             return databaseTypeName(std::get<0>(info.param)).toStdString() + "_"
                                    + std::get<1>(info.param).name;
                         });

} // namespace vk::test
