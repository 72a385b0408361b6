/*
 * Shared helpers for the list tests: writeLongList builds a synthetic count list file through
 * ListWriter and the listframe functions, and ListsFixture adds the host tables to each fresh
 * EngineTest database. The fixture runs SQL through a Query named "qryTest", fills the demo store
 * and records the inventory period it opens, and inserts booking rows into ~INVENTUR for that
 * period. matchesGolden compares a document with its stored file line by line and, when
 * VK_UPDATE_GOLDEN=1, rewrites the file instead.
 */
#include "listsfixture.h"

#include "db/query.h"
#include "lists/core/listframe.h"
#include "lists/core/listwriter.h"
#include "support/scriptedprompter.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"

#include <QDir>
#include <QFile>

namespace vk::test {

// A list of the given number of rows, written as the lists write them.
QString writeLongList(const QString &folder, int rows)
{
    ScriptedPrompter prompter;
    // The writer has its own prompter and an empty second argument, so the file can be written
    // outside any fixture.
    ListWriter writer(prompter, QString());
    // The file name is fixed, so writing again into the same folder replaces the file and returns
    // the same path.
    const QString path = QDir(folder).filePath(QStringLiteral("invtemp.htm"));
    writer.WriteListHead(path);
    listframe::writeBeginning(writer, QStringLiteral("Inventur-Zählliste"), QStringLiteral("Alle"),
                              QStringLiteral("15.03.2024 09:30:05"), QStringLiteral("ARTNR,LAGERORT"), {});
    listframe::beginSection(writer);
    for (const char *caption : {"ArtNr.", "Typ", "Bez.", "Gezählt M"})
        listframe::headerCell(writer, QString::fromUtf8(caption), QStringLiteral("10%"));
    // Closes the header row and the table head after the four header cells.
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    for (int i = 1; i <= rows; ++i) {
        writer.WriteLine(QStringLiteral("<tr>"));
        // Rows whose number is a multiple of 3 (3, 6, 9, ...) get "kleinhigr"; all others get
        // "kleinnormal".
        const QString cls = i % 3 ? QStringLiteral("kleinnormal") : QStringLiteral("kleinhigr");
        // Zero-padded to five digits: row 42 becomes "RP-00042" and row 20000 "RP-20000".
        listframe::dataCell(writer, QStringLiteral("RP-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("left"), cls);
        listframe::dataCell(writer, QStringLiteral("DPU 2550H"), QStringLiteral("left"), cls);
        // The size number is not padded and is followed by &nbsp;, so "Größe 1999" also occurs
        // inside "Größe 19991".
        listframe::dataCell(writer, QStringLiteral("Rüttelplatte Größe %1&nbsp;").arg(i), QStringLiteral("left"), cls);
        listframe::dataCell(writer, QStringLiteral("&nbsp;"), QStringLiteral("center"), cls);
        writer.WriteLine(QStringLiteral("</tr>"));
    }
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return path;
}


void ListsFixture::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Runs only when the base setup neither skipped nor failed fatally, so the schema is never
    // created on a missing database.
    createHostSchema(*db);
}

void ListsFixture::TearDown()
{
    // After a failed test each message the prompter showed is added as a failure of its own, so
    // database errors shown as messages appear in the output.
    if (HasFailure()) {
        for (const ScriptedPrompter::Shown &shown : prompter.shown)
            ADD_FAILURE() << "message: " << shown.text.toStdString();
    }
    EngineTest::TearDown();
}

void ListsFixture::exec(const QString &sql)
{
    Query q(*db, QStringLiteral("qryTest"));
    ExecSql(q, {sql});
}

void ListsFixture::insertRows(const QString &tableAndColumns, const QStringList &rows)
{
    // Each row becomes its own insert, with the text pasted in unquoted, so each entry must
    // already be a valid SQL value list.
    for (const QString &row : rows)
        exec(QStringLiteral("insert into ") + tableAndColumns + QStringLiteral(" values (") + row + QLatin1Char(')'));
}

QString ListsFixture::text(const QString &sql)
{
    Query q(*db, QStringLiteral("qryTest"));
    OpenSql(q, {sql});
    // Only the first column of the first result row is returned, as a string.
    return q.field(0).asString();
}

void ListsFixture::fillDemoStore(int articles, int sampleBookings, bool multiStore)
{
    DemoOptions options;
    options.articles = articles;
    options.piecesPerSingleArticle = 3;
    options.today = kDemoToday;
    options.sampleBookings = sampleBookings;
    options.multiStore = multiStore;
    fillDemoData(*db, options);
    // The period covers kDemoToday, and its bounds and name are kept in `period` for addBooking
    // and listContext.
    const DemoPeriod demo = demoInventoryPeriod(kDemoToday);
    period.from = demo.from;
    period.to = demo.to;
    period.name = demo.name;
}

void ListsFixture::addBooking(int kind, const QString &artnr, const QString &inventarnr, double rental, double sale,
                              const QString &date, const QString &batch, const QString &branch)
{
    const SqlFormat &f = db->format();
    // An empty date is stored as NULL; any other date is parsed as ISO yyyy-MM-dd and formatted by
    // the engine's SqlFormat.
    const QString day = date.isEmpty() ? QStringLiteral("NULL") : f.SqlDate(QDate::fromString(date, Qt::ISODate));
    // The booking always belongs to `period`, is booked at 10:00 by user TEST, has running number
    // 0 and has fixed type, description and maker texts; kind 0 is stored as NULL.
    exec(QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM,"
                        " BUCHZEIT, BUCHUSER, ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, HERSTELLER,"
                        " LAGERORT, INVENTURKENNZEICHEN, CHARGENNR, FILIALE) values (%1, %2, %3, %4, %5, '10:00',"
                        " 'TEST', %6, 0, %7, '', 'Typ', 'Bez.', 'Herst.', '', 0, %8, %9)")
             .arg(f.QuoteSqlString(period.name), kind ? f.SqlInt(kind) : QStringLiteral("NULL"), f.SqlFloat(rental),
                  f.SqlFloat(sale), day, f.QuoteSqlString(artnr), f.QuoteSqlString(inventarnr),
                  f.QuoteSqlString(batch), f.QuoteSqlString(branch)));
}

void ListsFixture::addDifferenceCases()
{
    // RP-00001: its first piece taken over, its second cancelled.
    const QString rp = QStringLiteral("RP-00001");
    const QString firstPiece = text(QStringLiteral("select INVENTARNR from ~MARTEINZ where ARTNR='RP-00001' and LFDNR=1"));
    addBooking(2, rp, firstPiece, 1, 0, QStringLiteral("2024-03-02"));
    const QString secondPiece = text(QStringLiteral("select INVENTARNR from ~MARTEINZ where ARTNR='RP-00001' and LFDNR=2"));
    addBooking(4, rp, secondPiece, 1, 0, QStringLiteral("2024-03-03"));
    // Counted under numbers that belong to no piece.
    addBooking(1, QStringLiteral("NEU-1"), QStringLiteral("X-900001"), 2, 0, QStringLiteral("2024-03-04"));
    addBooking(1, QString(), QStringLiteral("X-900002"), 0, 5, QStringLiteral("2024-03-05"));
    // Kettenöl KO-00022: a batch booking of its collective piece.
    const QString ko = QStringLiteral("KO-00022");
    const QString koPiece = text(QStringLiteral("select INVENTARNR from ~MARTEINZ where ARTNR='KO-00022'"));
    // text() returns only the first row, so ordering by ID picks the article's first batch.
    const QString koBatch = text(QStringLiteral("select CHARGENNR from ~MARTCHARGEN where ARTNR='KO-00022' order by ID"));
    addBooking(1, ko, koPiece, 0, 7, QStringLiteral("2024-03-06"), koBatch);
    // Mörtel MO-00024: the first booking (no kind, no date) names a batch no
    // counted booking carries.
    const QString mo = QStringLiteral("MO-00024");
    const QString moPiece = text(QStringLiteral("select INVENTARNR from ~MARTEINZ where ARTNR='MO-00024'"));
    addBooking(0, mo, moPiece, 0, 3, QString(), QStringLiteral("CH-OHNE"));
    addBooking(1, mo, moPiece, 0, 4, QStringLiteral("2024-03-07"), QStringLiteral("CH-ANDERS"));
    // A booking of a quantity article before the period.
    const QString bzPiece = text(QStringLiteral("select INVENTARNR from ~MARTEINZ where ARTNR='BZ-00013'"));
    // Dated 2023-12-20, before the demo period that contains kDemoToday.
    addBooking(1, QStringLiteral("BZ-00013"), bzPiece, 9, 0, QStringLiteral("2023-12-20"));
}

ListContext ListsFixture::listContext(const QString &branch, bool multiStore) const
{
    ListContext ctx;
    ctx.listFolder = tempDir.path();
    ctx.branch = branch;
    ctx.multiStore = multiStore;
    ctx.period = period;
    // A fixed "Stand" moment keeps the documents the same on every run, so they can match golden
    // files.
    ctx.now = kStandMoment;
    return ctx;
}

QString ListsFixture::readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, the same result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString goldenPath(const QString &name)
{
    return QDir(QStringLiteral(VK_LISTS_GOLDEN_DIR)).filePath(name + QStringLiteral(".htm"));
}

::testing::AssertionResult matchesGolden(const QString &name, const QString &actual)
{
    const QString path = goldenPath(name);
    // In update mode the file is written and the check passes without any comparison.
    if (qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        file.write(actual.toUtf8());
        return ::testing::AssertionSuccess();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString()
                                             << " (VK_UPDATE_GOLDEN=1 writes it)";
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    const QStringList got = actual.split(QStringLiteral("\r\n"));
    // Runs to the longer of the two line lists; value() gives an empty string past the end, so an
    // extra line shows up as differing from an empty one.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return ::testing::AssertionFailure() << name.toStdString() << ": line " << i + 1 << " differs\n  expected: "
                                                 << want.value(i).toStdString() << "\n  actual:   "
                                                 << got.value(i).toStdString();
    }
    // Reached when every line matches but the texts differ, for example "a" against "a\r\n": they
    // split into ["a"] and ["a", ""], and the missing line compares as empty.
    return ::testing::AssertionFailure() << name.toStdString() << " differs";
}

} // namespace vk::test
