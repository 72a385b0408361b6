/*
 * Shared helpers for the report tests: folder paths fixed at build time, a golden-file comparison,
 * a splitter for semicolon-separated export lines, and the ReportStoreTest fixture. SetUp builds
 * the host schema, fills demo data, opens a new inventory for the demo period and then marks two
 * protocol bookings as cancelled. exec and column run SQL on the fixture's database. run builds a
 * fresh engine through newEngine and hands a ReportRunRequest to RunReportForm with the fixture's
 * prompter.
 */
#include "reportfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "inventory/core/newinventory.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace vk::test {

QString demoReportFolder()
{
    // VK_DEMO_DIR has to be a string literal macro, because QStringLiteral only accepts a literal
    // that the compiler can join with "/REPORT".
    return QStringLiteral(VK_DEMO_DIR "/REPORT");
}

QString demoScriptFolder()
{
    return QStringLiteral(VK_DEMO_DIR "/SQL");
}

QString goldenReportFolder()
{
    return QStringLiteral(VK_GOLDEN_DIR);
}

void expectGolden(const QString &fileName, const QString &actual)
{
    const QString path = QDir(goldenReportFolder()).filePath(fileName);
    // Only the exact value "1" switches to writing. The file is overwritten and the function
    // returns without comparing, so in that run the test passes whatever the output is.
    if (qgetenv("VK_UPDATE_GOLDEN") == "1") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    QFile file(path);
    // The ASSERT returns from expectGolden only; the calling test goes on after it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "golden file missing: " << path.toStdString()
                                                << " (VK_UPDATE_GOLDEN=1 writes it)";
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected == actual)
        return;
    // The first differing line says more than two whole documents.
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i)) {
            ADD_FAILURE() << fileName.toStdString() << " differs in line " << i + 1 << "\n  golden: "
                          << want.value(i).toStdString() << "\n  actual: " << got.value(i).toStdString();
            return;
        }
    }
}

QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote character and skips the second one.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote outside quotes starts quoting even in the middle of a field. The quote
            // characters themselves never reach the field.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always pushed. An empty line gives one empty field, and a trailing ';'
    // gives a trailing empty field. Example: a;"b;""c"""; yields "a", b;"c" and "".
    fields << field;
    return fields;
}

void ReportStoreTest::SetUp()
{
    EngineTest::SetUp();
    // If the base setup skipped the test or failed fatally, there is no database to fill.
    if (IsSkipped() || HasFatalFailure())
        return;
    createHostSchema(*db);
    DemoOptions options;
    // The tests that read the demo store depend on these counts; changing them changes the demo
    // data.
    options.articles = 72;
    options.piecesPerSingleArticle = 3;
    options.today = today();
    options.reportFolder = demoReportFolder();
    options.scriptFolder = demoScriptFolder();
    options.sampleBookings = 30;
    fillDemoData(*db, options);

    NewInventory inventory;
    const DemoPeriod period = demoInventoryPeriod(today());
    inventory.from = period.from;
    inventory.to = period.to;
    inventory.name = inventoryName();
    inventory.reportFolder = options.reportFolder;
    inventory.scriptFolder = options.scriptFolder;
    inventory.protocol = ProtocolTreatment::Keep;
    // Queue Yes before OpenNewInventory, so it can ask its question; clear() afterwards leaves the
    // tests with an empty prompter.
    prompter.answer(MsgResult::Yes);
    Query q(*db, QStringLiteral("qry1"));
    // The inventory opens at 07:30 on the fixed test date; any result other than Opened ends
    // SetUp.
    ASSERT_EQ(OpenNewInventory(q, prompter, inventory, QDateTime(today(), QTime(7, 30))), OpenResult::Opened);

    // Two bookings cancelled after they were captured: the protocol's subreport lists them.
    exec(QStringLiteral("update ~INVENTUR set BUCHART=4 where PROTNR in (3, 7)"));
    prompter.clear();
}

void ReportStoreTest::exec(const QString &sql)
{
    // Each call opens its own query named "qryTest" on the fixture database.
    Query q(*db, QStringLiteral("qryTest"));
    ExecSql(q, {sql});
}

QStringList ReportStoreTest::column(const QString &sql)
{
    Query q(*db, QStringLiteral("qryTest"));
    OpenSql(q, {sql});
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

std::unique_ptr<report::ReportEngine> ReportStoreTest::newEngine() const
{
    // newEngine is const but the engine takes a non-const prompter pointer, hence the const_cast.
    // The engine gets the fixture's own prompter.
    return std::make_unique<report::ReportEngine>(config, QStringLiteral("VARNIK"), db->regional(),
                                                  const_cast<ScriptedPrompter *>(&prompter));
}

ReportFilters ReportStoreTest::defaultFilters()
{
    ReportFilters filters;
    // Only the inventory name is set; every other filter keeps the ReportFilters defaults.
    filters.inventoryName = inventoryName();
    return filters;
}

std::optional<report::ReportDocument> ReportStoreTest::run(const QString &fileName, const ReportFilters &filters,
                                                           const QString &branch)
{
    // A new engine per run, so no loaded form or formula carries over between runs. The engine is
    // destroyed when run returns.
    auto engine = newEngine();
    ReportRunRequest request;
    request.folder = demoReportFolder();
    request.fileName = fileName;
    request.filters = filters;
    request.branch = branch;
    // The fixed date keeps dates in the report output the same on every run.
    request.runDate = today();
    request.logon = ReportLogon(settings);
    request.serverName = settings.serverName;
    return RunReportForm(*engine, request, prompter);
}

} // namespace vk::test
