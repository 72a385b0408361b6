#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"
#include "scanner/core/scanbooking.h"
#include "support/testdatabases.h"
#include "takeover/core/takeover.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QUuid>
#include <functional>
#include <cstdio>
#include <memory>

// Four workstations capture overlapping numbers on one MariaDB or Firebird
// server for a few seconds while a fifth takes the counts over again and
// again; stations make the first counts of the same numbers at the same
// moment; two stations take over at once. The test program starts its
// workers as child processes of itself: the worker test below is disabled
// for a normal run and chosen by the parent.

namespace vk::test {

namespace {

const QDate kToday(2024, 3, 15);
const int kCaptureWorkers = 4;
const int kSeconds = 6;

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Figures a worker writes as the last line of its log: "#name=value ...".
QMap<QString, int> figuresOf(const QStringList &lines)
{
    QMap<QString, int> figures;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        for (const QString &pair : line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            figures[pair.section(QLatin1Char('='), 0, 0)] += pair.section(QLatin1Char('='), 1).toInt();
    }
    return figures;
}

DemoOptions demoOptions()
{
    DemoOptions options;
    options.articles = 40;
    options.piecesPerSingleArticle = 3;
    options.today = kToday;
    return options;
}

// The stock a take-over writes, for comparing two databases.
QStringList stockOf(Database &db)
{
    QStringList rows;
    const auto add = [&](const char *table, const QString &sql) {
        for (const QString &row : rowsOf(db, sql))
            rows << QLatin1String(table) + QLatin1Char(' ') + row;
    };
    add("MART", QStringLiteral("select ARTNR, BESTANDSOLL, BESTANDAKT, BESTANDNICHTDISP, BESTANDAKTVERK,"
                               " INVENTURKENNZEICHEN from ~MART order by ARTNR"));
    add("MARTEINZ", QStringLiteral("select ARTNR, LFDNR, INVENTURDAT, INVENTURDURCH, KENNZEICHEN from ~MARTEINZ"
                                   " order by ARTNR, LFDNR"));
    add("MARTCHARGEN", QStringLiteral("select ARTNR, CHARGENNR, ZUGANGSMENGE, AKTBESTAND from ~MARTCHARGEN"
                                      " order by ARTNR, CHARGENNR, ID"));
    add("MARTFILBESTAND", QStringLiteral("select ARTNR, FILIALE, BESTANDSOLL, BESTANDAKT, BESTANDAKTVERK"
                                         " from ~MARTFILBESTAND order by ARTNR, FILIALE"));
    return rows;
}

TakeOverRun takeOverRun()
{
    TakeOverRun run;
    run.userShortName = QStringLiteral("ADMIN");
    run.inventoryName = QStringLiteral("INV2024");
    return run;
}

// How a workstation's saves went.
struct SaveCounts
{
    int saves = 0;
    int errors = 0;
};

// Runs a save: a confirmed one logs the line it returns, a failure its
// message after "!". Lock conflicts with the other stations are the
// program's to settle: the workstation does not save again.
void logSave(ScriptedPrompter &prompter, QTextStream &log, SaveCounts &counts, const std::function<QString()> &save)
{
    prompter.clear();
    try {
        log << save() << "\n";
        log.flush();
        ++counts.saves;
    } catch (const SilentAbort &) {
        ++counts.errors;
        log << "!" << prompter.lastText().simplified() << "\n";
    }
}

// One workstation at the capture page: looks a number up, adds to an
// earlier count as the duplicate hint offers or counts anew, and saves.
void captureUntil(Database &db, ScriptedPrompter &prompter, int index, const QStringList &numbers,
                  const QElapsedTimer &clock, qint64 ms, QTextStream &log)
{
    QRandomGenerator random(quint32(index) * 7919u + 17u);
    Query query(db, QStringLiteral("qryInvErf"));
    SaveCounts counts;
    int duplicates = 0;
    while (clock.elapsed() < ms) {
        const QString number = numbers.at(random.bounded(int(numbers.size())));
        CaptureLookup found;
        try {
            found = lookUpCaptureNumber(query, number, CaptureOptions());
        } catch (const SilentAbort &) {
            ++counts.errors;
            log << "!" << prompter.lastText().simplified() << "\n";
            continue;
        }
        if (found.previousTotal)
            ++duplicates;
        CaptureQuantities quantities = found.quantities;
        if (!found.singlePieceBooking) {
            const QString letter = found.articleKind == 1 ? QStringLiteral("M") : QStringLiteral("V");
            const double additional = 1 + random.bounded(5);
            if (found.previousTotal) {
                addToPreviousCapture(quantities, *found.previousTotal, additional, letter);
            } else {
                quantities = CaptureQuantities();
                quantities.total = additional;
                splitCaptureTotal(quantities, letter);
            }
            quantities.available = quantities.rental;
            quantities.notAvailable = 0;
        }
        BookingRow row;
        row.inventoryName = QStringLiteral("INV2024");
        row.rental = quantities.rental;
        row.rentalAvailable = quantities.available;
        row.rentalNotAvailable = quantities.notAvailable;
        row.sale = quantities.sale;
        row.date = kToday;
        row.time = bookingTime();
        row.user = QStringLiteral("PLATZ%1").arg(index);
        row.articleNumber = found.articleNumber;
        row.runningNumber = found.runningNumber;
        row.inventoryNumber = found.number;
        row.serialNumber = found.serialNumber;
        row.type = found.type;
        row.description = found.description;
        row.remark = QStringLiteral("W%1-%2").arg(index).arg(counts.saves + counts.errors);
        logSave(prompter, log, counts, [&] {
            saveCapturedBooking(query, row, false, false);
            return row.remark;
        });
    }
    log << "#saves=" << counts.saves << " duplicates=" << duplicates << " errors=" << counts.errors
        << " retried=" << db.lockConflictsRetried() << "\n";
}

// The server database a worker opens: the parent's engine and database.
ConnectionConfig workerConfig()
{
    const auto type = DatabaseType(env("VK_WORKSTATION_TYPE").toInt());
    if (type == DatabaseType::MySql)
        return mariaDbServer(env("VK_WORKSTATION_DB"));
    ConnectionConfig config;
    config.type = type;
    config.host = env("VK_TEST_FB_HOST");
    config.port = env("VK_TEST_FB_PORT").toInt();
    config.user = env("VK_TEST_FB_USER");
    config.password = env("VK_TEST_FB_PASSWORD");
    config.databaseName = env("VK_WORKSTATION_DB");
    return config;
}

// Waits for the moment of the slot: every station works on the slot's
// number at the same time, so that first counts meet.
const qint64 kSlotMs = 60;
void waitForSlot(const QElapsedTimer &clock, int slot)
{
    const qint64 due = qint64(slot) * kSlotMs;
    if (clock.elapsed() < due)
        QThread::msleep(quint64(due - clock.elapsed()));
}

// One workstation at the capture page making the first count of each
// number, each in its slot, as the other stations do at the same moment.
void firstCountsInSlots(Database &db, ScriptedPrompter &prompter, int index, const QStringList &numbers,
                        const QElapsedTimer &clock, QTextStream &log)
{
    Query query(db, QStringLiteral("qryInvErf"));
    SaveCounts counts;
    for (int slot = 0; slot < numbers.size(); ++slot) {
        waitForSlot(clock, slot);
        logSave(prompter, log, counts, [&] {
            const CaptureLookup found = lookUpCaptureNumber(query, numbers.at(slot), CaptureOptions());
            BookingRow row;
            row.inventoryName = QStringLiteral("INV2024");
            row.rental = found.singlePieceBooking ? found.quantities.rental : (found.articleKind == 1 ? 1 : 0);
            row.sale = found.singlePieceBooking ? found.quantities.sale : (found.articleKind == 1 ? 0 : 1);
            row.rentalAvailable = row.rental;
            row.rentalNotAvailable = 0.0;
            row.date = kToday;
            row.time = bookingTime();
            row.user = QStringLiteral("PLATZ%1").arg(index);
            row.articleNumber = found.articleNumber;
            row.runningNumber = found.runningNumber;
            row.inventoryNumber = found.number;
            row.remark = QStringLiteral("F%1-%2").arg(index).arg(slot);
            saveCapturedBooking(query, row, false, false);
            return row.remark;
        });
    }
    log << "#saves=" << counts.saves << " errors=" << counts.errors << " retried=" << db.lockConflictsRetried() << "\n";
}

// One station taking the counts over at the moment the other one does:
// into the value table, or into the stock.
void takeOverOnce(Database &db, ScriptedPrompter &prompter, QTextStream &log, bool valueTable)
{
    prompter.answer(MsgResult::Yes);
    TakeOverRun run = takeOverRun();
    run.articlesPerTransaction = 2;
    if (valueTable) {
        run.customerVariant = true;
        run.insertMissingArticles = false;
    }
    int takenOver = 0, errors = 0;
    try {
        takenOver = (valueTable ? TakeOverIntoValueTable(db, prompter, run) : TakeOverCountedStock(db, prompter, run))
                        .value_or(0);
    } catch (const SilentAbort &) {
        ++errors;
        log << "!" << prompter.lastText().simplified() << "\n";
    }
    log << "#takenover=" << takenOver << " errors=" << errors << " takeoverretried=" << db.lockConflictsRetried() << "\n";
}

// The workstation that takes the counts over, again and again.
void takeOverUntil(Database &db, ScriptedPrompter &prompter, const QElapsedTimer &clock, qint64 ms, QTextStream &log)
{
    int runs = 0, takenOver = 0, errors = 0;
    while (clock.elapsed() < ms) {
        prompter.clear();
        prompter.answer(MsgResult::Yes);
        try {
            takenOver += TakeOverCountedStock(db, prompter, takeOverRun()).value_or(0);
            ++runs;
        } catch (const SilentAbort &) {
            ++errors;
            log << "!" << prompter.lastText().simplified() << "\n";
        }
        QThread::msleep(50);
    }
    log << "#runs=" << runs << " takenover=" << takenOver << " errors=" << errors
        << " takeoverretried=" << db.lockConflictsRetried() << "\n";
}

// One workstation booking scanner transfers of one piece each on numbers
// other stations scan too. Every confirmed row is logged as "S<number>".
void scanUntil(Database &db, ScriptedPrompter &prompter, int index, const QStringList &numbers,
               const QElapsedTimer &clock, qint64 ms, QTextStream &log)
{
    QRandomGenerator random(quint32(index) * 104729u + 3u);
    Query query(db, QStringLiteral("qryMobDat"));
    const ScanBookingTarget target{QStringLiteral("INV2024"), QStringLiteral("PLATZ%1").arg(index), QStringLiteral("F1"),
                                   QString(), QString(), QString(), 0};
    SaveCounts counts;
    while (clock.elapsed() < ms) {
        ScanRow row;
        // The first round goes through the numbers in the same order on
        // every station, each in its slot: each number's first count is
        // made on all at once.
        const int done = counts.saves + counts.errors;
        if (done < numbers.size())
            waitForSlot(clock, done);
        row.inventoryNumber = done < numbers.size() ? numbers.at(done) : numbers.at(random.bounded(int(numbers.size())));
        row.quantity = 1;
        row.bookingDate = kToday;
        row.bookingTime = QStringLiteral("12:00:00");
        logSave(prompter, log, counts, [&] {
            EnrichScanRow(query, row, target.user);
            BookScannedRows(query, {row}, target);
            return QLatin1Char('S') + row.inventoryNumber;
        });
    }
    log << "#scans=" << counts.saves << " errors=" << counts.errors << " retried=" << db.lockConflictsRetried() << "\n";
}

} // namespace

// A worker process; the parent test below chooses it by the environment.
TEST(WorkstationRole, DISABLED_Run)
{
    const QString role = env("VK_WORKSTATION_ROLE");
    ASSERT_FALSE(role.isEmpty());
    const ConnectionConfig config = workerConfig();
    ScriptedPrompter prompter;
    Database db(QStringLiteral("worker"));
    db.setPrompter(&prompter);
    ASSERT_TRUE(db.open(config)) << db.lastError().toStdString();
    QFile file(env("VK_WORKSTATION_LOG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream log(&file);
    // All workers begin at the same moment, so that first counts meet.
    QThread::msleep(qMax<qint64>(0, env("VK_WORKSTATION_START").toLongLong() - QDateTime::currentMSecsSinceEpoch()));
    QElapsedTimer clock;
    clock.start();
    const qint64 ms = env("VK_WORKSTATION_MS").toLongLong();
    const QStringList numbers = env("VK_WORKSTATION_NUMBERS").split(QLatin1Char(','));
    const int index = env("VK_WORKSTATION_INDEX").toInt();
    if (role == QLatin1String("takeover"))
        takeOverUntil(db, prompter, clock, ms, log);
    else if (role == QLatin1String("firstcount"))
        firstCountsInSlots(db, prompter, index, numbers, clock, log);
    else if (role == QLatin1String("valuetable"))
        takeOverOnce(db, prompter, log, true);
    else if (role == QLatin1String("stocktakeover"))
        takeOverOnce(db, prompter, log, false);
    else if (role == QLatin1String("scanner"))
        scanUntil(db, prompter, index, numbers, clock, ms, log);
    else
        captureUntil(db, prompter, index, numbers, clock, ms, log);
}

namespace {

// What the workers of a run confirmed and reported.
struct WorkerLogs
{
    QStringList confirmed;
    QStringList errors;
    QMap<QString, int> figures;
};

class Workstations : public EngineTest
{
protected:
    // Starts one child process per role, each working on the numbers for kSeconds.
    QList<std::shared_ptr<QProcess>> startWorkers(const QStringList &roles, const QStringList &numbers)
    {
        QList<std::shared_ptr<QProcess>> workers;
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500;
        for (int i = 0; i < roles.size(); ++i) {
            auto process = std::make_shared<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VK_WORKSTATION_ROLE"), roles.at(i));
            environment.insert(QStringLiteral("VK_WORKSTATION_INDEX"), QString::number(i + 1));
            environment.insert(QStringLiteral("VK_WORKSTATION_TYPE"), QString::number(int(config.type)));
            environment.insert(QStringLiteral("VK_WORKSTATION_DB"), config.databaseName);
            environment.insert(QStringLiteral("VK_WORKSTATION_NUMBERS"), numbers.join(QLatin1Char(',')));
            environment.insert(QStringLiteral("VK_WORKSTATION_LOG"), logPath(i + 1));
            environment.insert(QStringLiteral("VK_WORKSTATION_MS"), QString::number(kSeconds * 1000));
            environment.insert(QStringLiteral("VK_WORKSTATION_START"), QString::number(start));
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_also_run_disabled_tests"),
                            QStringLiteral("--gtest_filter=WorkstationRole.DISABLED_Run")});
            workers << process;
        }
        return workers;
    }

    // Waits for the workers and reads their logs.
    WorkerLogs finish(const QList<std::shared_ptr<QProcess>> &workers)
    {
        WorkerLogs logs;
        for (int i = 0; i < workers.size(); ++i) {
            QProcess &process = *workers.at(i);
            EXPECT_TRUE(process.waitForFinished(120000)) << "worker " << i + 1 << " still runs";
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "worker " << i + 1;
            EXPECT_EQ(process.exitCode(), 0) << "worker " << i + 1 << ":\n" << process.readAll().toStdString();
        }
        for (int i = 1; i <= workers.size(); ++i) {
            QFile file(logPath(i));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "worker " << i << " wrote no log";
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1Char('!')))
                    logs.errors << QStringLiteral("worker %1: %2").arg(i).arg(line.mid(1));
                else if (!line.startsWith(QLatin1Char('#')))
                    logs.confirmed << line;
            }
            const QMap<QString, int> own = figuresOf(lines);
            for (auto it = own.begin(); it != own.end(); ++it)
                logs.figures[it.key()] += it.value();
        }
        EXPECT_TRUE(logs.errors.isEmpty()) << logs.errors.join(QLatin1Char('\n')).toStdString();
        return logs;
    }

    QString logPath(int worker) const { return tempDir.filePath(QStringLiteral("worker%1.log").arg(worker)); }

    // One number of each of several counted articles and pieces of individual articles.
    QStringList countedNumbers(int articles)
    {
        return numbersOf(QStringLiteral("min(MARTEINZ.INVENTARNR)"), QStringLiteral("=0 group by MARTEINZ.ARTNR"), articles);
    }
    QStringList individualPieces(int pieces)
    {
        return numbersOf(QStringLiteral("MARTEINZ.INVENTARNR"), QStringLiteral("<>0"), pieces);
    }

    void exec(const QString &sql)
    {
        Query q(*db, QStringLiteral("qryExec"));
        ExecSql(q, {sql});
    }

    // Logs every change of a booking to booked (2) with the kind it had:
    // a booking taken over twice shows as a change from 2.
    void logBookedChanges()
    {
        exec(QStringLiteral("CREATE TABLE ~VK_REBOOKED (PROTNR integer, OLDKIND integer)"));
        if (GetParam() == DatabaseType::Interbase)
            exec(QStringLiteral("CREATE TRIGGER VK_REBOOKED_T FOR INVENTUR BEFORE UPDATE AS BEGIN"
                                " IF (NEW.BUCHART = 2) THEN INSERT INTO VK_REBOOKED (PROTNR, OLDKIND)"
                                " VALUES (OLD.PROTNR, OLD.BUCHART); END"));
        else
            exec(QStringLiteral("CREATE TRIGGER VK_REBOOKED_T BEFORE UPDATE ON ~INVENTUR FOR EACH ROW"
                                " INSERT INTO ~VK_REBOOKED (PROTNR, OLDKIND) SELECT OLD.PROTNR, OLD.BUCHART FROM DUAL"
                                " WHERE NEW.BUCHART = 2"));
    }

    // INVENTARNR of pieces of counted (EINZELARTIKEL=0) or individual articles, the first few by number.
    QStringList numbersOf(const QString &column, const QString &individualAndGrouping, int count)
    {
        return rowsOf(*db, QStringLiteral("select ") + column + QStringLiteral(" from ~MARTEINZ MARTEINZ"
                                          " join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"
                                          " where MART.ARTIKELART in (1,2) and MART.CHARGENZWANG=0"
                                          " and MARTEINZ.INVENTARNR is not null and MART.EINZELARTIKEL")
                                + individualAndGrouping + QStringLiteral(" order by 1"))
            .mid(0, count);
    }

    // Copies the bookings taken over into the other database as current ones, in their order.
    void copyTakenOverBookings(Database &to)
    {
        Query from(*db, QStringLiteral("qryFrom"));
        OpenSql(from, {QStringLiteral("select * from ~INVENTUR where BUCHART=2 order by PROTNR")});
        for (; !from.eof(); from.next()) {
            const auto text = [&](const char *name) { return from.field(QLatin1String(name)).asString(); };
            BookingRow row;
            row.inventoryName = text("INVENTURNAME");
            row.rental = from.field(QStringLiteral("MENGE_MIETE")).asFloat();
            row.rentalAvailable = from.field(QStringLiteral("MENGE_MIETE_BESTANDSOLL")).asFloat();
            row.rentalNotAvailable = from.field(QStringLiteral("MENGE_MIETE_BESTANDNICHTDISP")).asFloat();
            row.sale = from.field(QStringLiteral("MENGE_VERKAUF")).asFloat();
            row.date = from.field(QStringLiteral("BUCHDATUM")).asDate();
            row.time = text("BUCHZEIT");
            row.user = text("BUCHUSER");
            row.articleNumber = text("ARTNR");
            row.runningNumber = from.field(QStringLiteral("LFDNR")).asInteger();
            row.inventoryNumber = text("INVENTARNR");
            row.serialNumber = text("IDENTNR");
            row.type = text("TYP");
            row.description = text("BEZEICHNUNG");
            row.storageLocation = text("LAGERORT");
            row.manufacturer = text("HERSTELLER");
            row.remark = text("BEMERKUNG");
            row.mark = from.field(QStringLiteral("INVENTURKENNZEICHEN")).asInteger();
            row.batch = text("CHARGENNR");
            row.branch = text("FILIALE");
            insertBooking(to, row);
        }
    }
};

} // namespace

TEST_P(Workstations, CaptureWhileTakingOverLosesAndDoublesNothing)
{
    createHostSchema(*db);
    fillDemoData(*db, demoOptions());
    // Every booking that turns booked when it was not current any more.
    logBookedChanges();

    // Overlapping numbers: one piece of each of several counted articles
    // (one number per article, so the last count of a number is the
    // article's stock) and pieces of individual articles.
    const QStringList counted = countedNumbers(8);
    const QStringList pieces = individualPieces(4);
    ASSERT_GE(counted.size(), 4);
    ASSERT_GE(pieces.size(), 2);
    const QStringList numbers = counted + pieces;

    QElapsedTimer clock;
    clock.start();
    QStringList roles(kCaptureWorkers, QStringLiteral("capture"));
    roles << QStringLiteral("takeover");
    const WorkerLogs logs = finish(startWorkers(roles, numbers));
    const qint64 concurrentMs = clock.elapsed();
    const QStringList &confirmed = logs.confirmed;
    const QMap<QString, int> &figures = logs.figures;
    EXPECT_GT(figures.value(QStringLiteral("saves")), 0);
    EXPECT_GT(figures.value(QStringLiteral("runs")), 0);

    // The counts still current when the workers stopped go over now.
    prompter.answer(MsgResult::Yes);
    const std::optional<int> lastRun = TakeOverCountedStock(*db, prompter, takeOverRun());
    ASSERT_TRUE(lastRun.has_value());

    // Every confirmed save is there once: booked, or replaced by a later count of its number.
    QMap<QString, QString> saved; // remark -> kind
    for (const QString &row : rowsOf(*db, QStringLiteral("select BEMERKUNG, BUCHART from ~INVENTUR where BEMERKUNG like 'W%'"))) {
        EXPECT_FALSE(saved.contains(row.section(QLatin1Char('|'), 0, 0))) << row.toStdString();
        saved.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
    }
    QStringList lost;
    for (const QString &remark : std::as_const(confirmed))
        if (!saved.contains(remark))
            lost << remark;
    EXPECT_TRUE(lost.isEmpty()) << "confirmed, but not in INVENTUR: " << lost.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(saved.size(), confirmed.size()) << "rows that no workstation confirmed";
    EXPECT_EQ(rowsOf(*db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1")), QStringList{QStringLiteral("0")});
    // The latest count of every number is the one taken over.
    for (const QString &number : numbers) {
        const QStringList kinds = rowsOf(*db, QStringLiteral("select BUCHART from ~INVENTUR where INVENTARNR=")
                                                  + db->format().QuoteSqlString(number) + QStringLiteral(" order by PROTNR desc"));
        if (!kinds.isEmpty()) {
            EXPECT_EQ(kinds.first(), QStringLiteral("2")) << number.toStdString();
        }
    }

    // No booking taken over twice, none taken over after a later count replaced it.
    const QStringList rebooked = rowsOf(*db, QStringLiteral("select PROTNR, OLDKIND from ~VK_REBOOKED order by PROTNR"));
    const qsizetype twice = rebooked.filter(QRegularExpression(QStringLiteral("\\|2$"))).size();
    const qsizetype afterReplaced = rebooked.filter(QRegularExpression(QStringLiteral("\\|4$"))).size();
    EXPECT_EQ(twice, 0) << rebooked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(afterReplaced, 0) << "replaced counts taken over: " << rebooked.join(QLatin1Char(' ')).toStdString();

    // The stock equals one serial take-over of the same bookings.
    QString why;
    const auto serialConfig = createFreshDatabase(GetParam(), databaseNameForTest().left(56) + QStringLiteral("_ser"),
                                                  tempDir.path(), &why);
    ASSERT_TRUE(serialConfig) << why.toStdString();
    Database serial(QStringLiteral("serial_") + QUuid::createUuid().toString(QUuid::Id128));
    serial.setPrompter(&prompter);
    ASSERT_TRUE(serial.open(*serialConfig)) << serial.lastError().toStdString();
    createHostSchema(serial);
    fillDemoData(serial, demoOptions());
    copyTakenOverBookings(serial);
    prompter.answer(MsgResult::Yes);
    ASSERT_TRUE(TakeOverCountedStock(serial, prompter, takeOverRun()).has_value());
    const QStringList concurrentStock = stockOf(*db);
    const QStringList serialStock = stockOf(serial);
    QStringList differences;
    for (qsizetype i = 0; i < qMax(concurrentStock.size(), serialStock.size()); ++i)
        if (concurrentStock.value(i) != serialStock.value(i))
            differences << QStringLiteral("  %1\n  %2").arg(concurrentStock.value(i), serialStock.value(i));
    EXPECT_TRUE(differences.isEmpty()) << "concurrent / serial:\n" << differences.join(QLatin1Char('\n')).toStdString();

    std::printf("workstations: %d capture workers and one take-over on %lld numbers for %d s (%lld ms in all)\n"
                "  saves confirmed: %d, rows in INVENTUR: %lld, earlier counts found by the capture check: %d\n"
                "  saves run again after a lock conflict: %d, take-over runs: %d (transactions run again: %d),"
                " bookings taken over during the run: %d, after it: %d\n"
                "  bookings booked twice: %lld, replaced counts booked: %lld, stock lines compared: %lld\n",
                kCaptureWorkers, static_cast<long long>(numbers.size()), kSeconds, static_cast<long long>(concurrentMs),
                figures.value(QStringLiteral("saves")), static_cast<long long>(saved.size()),
                figures.value(QStringLiteral("duplicates")), figures.value(QStringLiteral("retried")),
                figures.value(QStringLiteral("runs")), figures.value(QStringLiteral("takeoverretried")),
                figures.value(QStringLiteral("takenover")), *lastRun, static_cast<long long>(twice),
                static_cast<long long>(afterReplaced), static_cast<long long>(concurrentStock.size()));
}

// Several stations book scanner transfers of one piece each on the same
// counted numbers: one current booking of each number carries every count.
TEST_P(Workstations, ScanningOneNumberOnSeveralStationsCarriesEveryCount)
{
    createHostSchema(*db);
    fillDemoData(*db, demoOptions());
    const QStringList numbers = countedNumbers(12);
    ASSERT_GE(numbers.size(), 6);

    const WorkerLogs logs = finish(startWorkers(QStringList(kCaptureWorkers, QStringLiteral("scanner")), numbers));
    EXPECT_GT(logs.figures.value(QStringLiteral("scans")), 0);
    for (const QString &number : numbers) {
        const qsizetype scans = logs.confirmed.count(QLatin1Char('S') + number);
        const QStringList current = rowsOf(*db, QStringLiteral("select count(*), sum(MENGE_MIETE + MENGE_VERKAUF) from ~INVENTUR"
                                                               " where BUCHART=1 and FILIALE='F1' and INVENTARNR=")
                                                    + db->format().QuoteSqlString(number));
        ASSERT_EQ(current.size(), 1);
        EXPECT_EQ(current.first().section(QLatin1Char('|'), 0, 0), QStringLiteral("1")) << number.toStdString();
        EXPECT_EQ(current.first().section(QLatin1Char('|'), 1).toDouble(), double(scans)) << number.toStdString();
    }
    std::printf("workstations: %d scanner stations on %lld numbers for %d s: rows booked: %d,"
                " rows booked again after a lock conflict: %d\n",
                kCaptureWorkers, static_cast<long long>(numbers.size()), kSeconds,
                logs.figures.value(QStringLiteral("scans")), logs.figures.value(QStringLiteral("retried")));
}

// Several stations make the first count of the same numbers at the same
// moment: the first count takes a lock the others wait for, so each number
// ends with one current booking, the others' counts replaced by it.
TEST_P(Workstations, FirstCountsOfOneNumberOnSeveralStationsLeaveOneCurrentBooking)
{
    createHostSchema(*db);
    fillDemoData(*db, demoOptions());
    const QStringList numbers = countedNumbers(10) + individualPieces(6);
    ASSERT_GE(numbers.size(), 10);

    const WorkerLogs logs = finish(startWorkers(QStringList(kCaptureWorkers, QStringLiteral("firstcount")), numbers));
    EXPECT_EQ(logs.confirmed.size(), kCaptureWorkers * numbers.size());
    QStringList doubled;
    for (const QString &number : numbers) {
        const QString key = db->format().QuoteSqlString(number);
        const QStringList current = rowsOf(*db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1 and INVENTARNR=") + key);
        if (current != QStringList{QStringLiteral("1")})
            doubled << number + QLatin1Char('=') + current.value(0);
        EXPECT_EQ(rowsOf(*db, QStringLiteral("select count(*) from ~INVENTUR where INVENTARNR=") + key),
                  QStringList{QString::number(kCaptureWorkers)})
            << number.toStdString();
    }
    EXPECT_TRUE(doubled.isEmpty()) << "numbers with more than one current booking: "
                                   << doubled.join(QLatin1Char(' ')).toStdString();
    std::printf("workstations: %d stations counting %lld numbers first at the same moments:"
                " saves run again after a lock conflict: %d\n",
                kCaptureWorkers, static_cast<long long>(numbers.size()), logs.figures.value(QStringLiteral("retried")));
}

// Two stations start the take-over at the same moment, into the stock and
// into the value table: each booking is taken over exactly once.
TEST_P(Workstations, TwoTakeOversAtOnceTakeEachBookingOnce)
{
    createHostSchema(*db);
    DemoOptions options = demoOptions();
    options.sampleBookings = 60;
    fillDemoData(*db, options);
    logBookedChanges();
    // The book stock the value-table take-over writes the counts into.
    Query q(*db, QStringLiteral("qrySoll"));
    ExecSql(q, {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M,"
                               " BESTAND_SOLL_V, BESTAND_IST_V) select 'INV2024', INVENTUR.ARTNR, INVENTUR.FILIALE, 0, 0, 0, 0"
                               " from ~INVENTUR INVENTUR where INVENTUR.BUCHART=1 group by INVENTUR.ARTNR, INVENTUR.FILIALE")});

    for (const char *role : {"valuetable", "stocktakeover"}) {
        SCOPED_TRACE(role);
        exec(QStringLiteral("delete from ~VK_REBOOKED"));
        const QString current = rowsOf(*db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1")).value(0);
        ASSERT_GT(current.toInt(), 10);
        const WorkerLogs logs = finish(startWorkers(QStringList(2, QString::fromLatin1(role)), QStringList()));
        const QStringList booked = rowsOf(*db, QStringLiteral("select PROTNR, OLDKIND from ~VK_REBOOKED order by PROTNR"));
        QSet<QString> protnrs;
        QStringList twice;
        for (const QString &row : booked) {
            const QString protnr = row.section(QLatin1Char('|'), 0, 0);
            if (row.section(QLatin1Char('|'), 1) == QLatin1String("2") || protnrs.contains(protnr))
                twice << row;
            protnrs.insert(protnr);
        }
        EXPECT_TRUE(twice.isEmpty()) << "taken over twice: " << twice.join(QLatin1Char(' ')).toStdString();
        // Both stations together report each booking once, and only those left current.
        EXPECT_GT(protnrs.size(), 10);
        EXPECT_EQ(logs.figures.value(QStringLiteral("takenover")), protnrs.size());
        const int left = rowsOf(*db, QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1")).value(0).toInt();
        EXPECT_EQ(protnrs.size(), current.toInt() - left);
        // The next round has bookings again.
        exec(QStringLiteral("update ~INVENTUR set BUCHART=1 where BUCHART=2"));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, Workstations, ::testing::Values(DatabaseType::MySql, DatabaseType::Interbase),
                         engineName);

} // namespace vk::test
