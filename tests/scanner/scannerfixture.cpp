/*
 * Seeds a fresh host schema with a fixed set of articles, individual pieces, branch stock and
 * inventory book values, and offers helpers to run SQL, count rows, insert bookings into ~INVENTUR
 * and read them back as StoredBooking values. ScannerDbTest::SetUp builds on EngineTest::SetUp and
 * stops early when that skipped or failed; the insert loops then fill the four tables in turn.
 * ScannerGuiTest adds an AppContext on its own connection, with settings files in the test's
 * temporary folder and an inventory period around today. Its TearDown drops that context before
 * the database fixture tears down.
 */
#include "scannerfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace vk::test {

namespace {

// One ~MART row; kind goes to ARTIKELART and individual, as 0 or 1, to EINZELARTIKEL.
struct Article
{
    const char *artnr;
    int kind;
    int individual;
    const char *type;
    const char *description;
    const char *manufacturer;
};

// V-210 and V-220 get no pieces, and D-400 gets neither pieces nor stock rows.
const Article kArticles[] = {
    {"M-100", 1, 1, "Bohrhammer", "Bohrhammer TE 30", "Hilti"},
    {"M-300", 1, 0, "Gerüst", "Gerüstrahmen", "Layher"},
    {"V-200", 2, 0, "Dübel", "Dübel 8 mm", "Fischer"},
    {"V-210", 2, 0, "Schraube", "Schraube 6x60", ""},
    {"V-220", 2, 0, "Mutter", "Mutter M8", ""},
    {"D-400", 3, 0, "Service", "Transport", ""},
};

// One ~MARTEINZ row; lfdnr counts the pieces within one article, so M-100 has pieces 1 and 2.
struct Piece
{
    const char *artnr;
    int lfdnr;
    const char *number;
    const char *serial;
    const char *location;
};

// The numbers are inserted as quoted text, so the leading zero of 017324 is kept.
const Piece kPieces[] = {
    {"M-100", 1, "100024", "SN-24", "R1"},
    {"M-100", 2, "100029", "SN-29", "R2"},
    {"M-300", 1, "300001", "", "R3"},
    {"V-200", 1, "017324", "", "R4"},
};

// One ~MARTFILBESTAND row per article and branch: available to BESTANDSOLL, notAvailable to
// BESTANDNICHTDISP, sale to BESTANDAKTVERK.
struct Stock
{
    const char *artnr;
    const char *branch;
    double available;
    double notAvailable;
    double sale;
};

// X-998 and X-999 have stock but no ~MART row, and some sale stocks are negative.
const Stock kStock[] = {
    {"M-100", "F1", 2, 1, 0},  {"V-200", "F1", 0, 0, 25}, {"V-210", "F1", 0, 0, -3}, {"V-220", "F1", 0, 0, 7},
    {"X-998", "F1", 0, 0, -2}, {"X-999", "F1", 0, 0, 4},  {"M-300", "F2", 5, 0, 0},
};

// One ~INVENTURWERT row: rental goes to BESTAND_SOLL_M and sale to BESTAND_SOLL_V, keyed by
// inventory name, article and branch.
struct BookValue
{
    const char *name;
    const char *artnr;
    const char *branch;
    double rental;
    double sale;
};

// Differences in F1 for M-100 (rental), V-200, V-210, V-220, X-998, X-999
// (sale); none for M-300 in F2 (equal), the company row and M-100 in F2
// (no stock row), nor for the other inventory.
const BookValue kBookValues[] = {
    {"INV2024", "M-100", "F1", 2, 0},   {"INV2024", "V-200", "F1", 0, 20}, {"INV2024", "V-210", "F1", 0, 0},
    {"INV2024", "V-220", "F1", 0, 5},   {"INV2024", "X-998", "F1", 0, 0},  {"INV2024", "X-999", "F1", 0, 1},
    {"INV2024", "M-300", "F2", 5, 0},   {"INV2024", "M-300", "KONZR", 99, 99},
    {"INV2024", "M-100", "F2", 1, 1},   {"INV2023", "V-200", "F1", 0, 0},
};

} // namespace

void ScannerDbTest::SetUp()
{
    EngineTest::SetUp();
    // Stops when the base fixture skipped this engine or failed, so no schema is built on it.
    if (IsSkipped() || HasFatalFailure())
        return;
    createHostSchema(*db);
    const SqlFormat &f = db->format();
    // Converts the UTF-8 literals, umlauts included, and quotes them the way the current engine
    // expects.
    const auto text = [&f](const char *value) { return f.QuoteSqlString(QString::fromUtf8(value)); };
    for (const Article &a : kArticles) {
        // The values are joined by commas in the same order as the column list.
        exec(QStringLiteral("insert into ~MART (ARTNR, ARTIKELART, EINZELARTIKEL, TYP, BEZEICHNUNG, HERSTELLER) values (")
             + QStringList{text(a.artnr), f.SqlInt(a.kind), f.SqlInt(a.individual), text(a.type),
                           text(a.description), text(a.manufacturer)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
    for (const Piece &p : kPieces) {
        exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, LAGERORT) values (")
             + QStringList{text(p.artnr), f.SqlInt(p.lfdnr), text(p.number), text(p.serial), text(p.location)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
    for (const Stock &s : kStock) {
        exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK)"
                            " values (")
             + QStringList{text(s.artnr), text(s.branch), f.SqlFloat(s.available), f.SqlFloat(s.notAvailable),
                           f.SqlFloat(s.sale)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
    for (const BookValue &v : kBookValues) {
        exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_SOLL_V)"
                            " values (")
             + QStringList{text(v.name), text(v.artnr), text(v.branch), f.SqlFloat(v.rental), f.SqlFloat(v.sale)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
}

// Each statement runs on a fresh Query, so no cursor state carries over between calls.
void ScannerDbTest::exec(const QString &sql)
{
    Query q(*db, QStringLiteral("fixture"));
    ExecSql(q, {sql});
}

// Returns the first column of the first row as an integer, so countSql must select a single count.
int ScannerDbTest::count(const QString &countSql)
{
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {countSql});
    return q.field(0).asInteger();
}

// Fixes the date, time, user and LFDNR 0; the columns not listed are left to the table's defaults.
void ScannerDbTest::addBooking(int kind, const QString &number, const QString &artnr, double rental, double sale,
                               const QString &branch, const QString &inventoryName)
{
    const SqlFormat &f = db->format();
    exec(QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT,"
                        " BUCHUSER, ARTNR, LFDNR, INVENTARNR, FILIALE) values (")
         + QStringList{f.QuoteSqlString(inventoryName), f.SqlInt(kind), f.SqlFloat(rental), f.SqlFloat(sale),
                       f.SqlDate(QDate(2024, 3, 1)), f.QuoteSqlString(QStringLiteral("09:00")),
                       f.QuoteSqlString(QStringLiteral("ANNA")), f.QuoteSqlString(artnr), f.SqlInt(0),
                       f.QuoteSqlString(number), f.QuoteSqlString(branch)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

QList<StoredBooking> ScannerDbTest::bookings()
{
    QList<StoredBooking> rows;
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {QStringLiteral("select * from ~INVENTUR order by PROTNR")});
    for (; !q.eof(); q.next()) {
        // s, d and i read a named column of the current row as string, float or integer.
        const auto s = [&q](const char *name) { return q.field(QString::fromLatin1(name)).asString(); };
        const auto d = [&q](const char *name) { return q.field(QString::fromLatin1(name)).asFloat(); };
        const auto i = [&q](const char *name) { return q.field(QString::fromLatin1(name)).asInteger(); };
        // The values follow StoredBooking's member order, since the aggregate is filled by
        // position.
        rows.append({i("BUCHART"), s("INVENTURNAME"), d("MENGE_MIETE"), d("MENGE_MIETE_BESTANDSOLL"),
                     d("MENGE_MIETE_BESTANDNICHTDISP"), d("MENGE_VERKAUF"),
                     q.field(QStringLiteral("BUCHDATUM")).asDate(), s("BUCHZEIT"), s("BUCHUSER"), s("ARTNR"),
                     i("LFDNR"), s("INVENTARNR"), s("IDENTNR"), s("TYP"), s("BEZEICHNUNG"), s("LAGERORT"),
                     s("HERSTELLER"), s("BEMERKUNG"), i("INVENTURKENNZEICHEN"), s("CHARGENNR"), s("FILIALE")});
    }
    return rows;
}

QList<StoredBooking> ScannerDbTest::currentBookings()
{
    QList<StoredBooking> current;
    // Keeps only the bookings whose kind is 1.
    for (const StoredBooking &b : bookings()) {
        if (b.kind == 1)
            current.append(b);
    }
    return current;
}

void ScannerGuiTest::SetUp()
{
    ScannerDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // A random suffix, Id128 giving hex digits without braces, keeps the context's name apart from
    // other runs.
    ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
    // On failure the assertion leaves SetUp and prints the connection's last error.
    ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
    ctx->user.shortName = QStringLiteral("TEST");
    // Both settings files lie in the test's own folder, so writeSettings and settingsContent touch
    // nothing shared.
    ctx->settingsFile = QDir(tempDir.path()).filePath(QStringLiteral("VARNIK.INI"));
    ctx->userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
    InventoryPeriod period;
    // The period runs from ten days before to ten days after today, so today is always inside it,
    // and it carries the name of the seeded book values.
    period.from = QDate::currentDate().addDays(-10);
    period.to = QDate::currentDate().addDays(10);
    period.name = kInventory;
    ctx->setPeriod(period);
}

void ScannerGuiTest::TearDown()
{
    // The context and its connection are released before the base fixture tears the database down.
    ctx.reset();
    ScannerDbTest::TearDown();
}

void ScannerGuiTest::writeSettings(const QByteArray &content)
{
    QFile file(ctx->settingsFile);
    // A failed assertion here only leaves this helper; the calling test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ScannerGuiTest::settingsContent() const
{
    QFile file(ctx->settingsFile);
    // A missing file gives an empty result, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vk::test
