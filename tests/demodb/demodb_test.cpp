/*
 * Tests the demo-store generator and its command-line tool. The parameterised DemoDb fixture
 * creates the host schema on each test engine and fills it with fillDemoData. It then checks the
 * result with queries: content equal to a SQLite reference, every kind of data the program
 * distinguishes, the program's widest statements, user logins, parameter rows, database-assigned
 * keys and German text. Store content is compared by hashing sorted row text with identity columns
 * left out. The DemoDbTool tests start the built tool as a separate process and judge it by exit
 * code, standard-error text and the files it leaves.
 */
#include "common/passwordscrambler.h"
#include "common/profilefile.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/startupsettings.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"
#include "support/testdatabases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Turns Qt text into std::string so gtest can print it in failure messages.
std::string str(const QString &text)
{
    return text.toStdString();
}

// A small store with a fixed today, so every date the fill writes is the same in each run. The two
// folders are stored as text, and the parameter test reads them back unchanged.
DemoOptions smallStore()
{
    DemoOptions options;
    options.articles = 60;
    options.piecesPerSingleArticle = 3;
    options.multiStore = true;
    options.today = QDate(2024, 2, 15);
    options.reportFolder = QStringLiteral("C:\\VARNIK\\Auswertungen\\Inventur");
    options.scriptFolder = QStringLiteral("/srv/varnik/sql");
    return options;
}

// One cell as text that reads the same on every engine.
QString cellText(const Field &field, ColumnKind kind)
{
    // Null gets its own marker, so it is told apart from empty text. Dates, floats and integers go
    // through their typed getters rather than asString. Floats keep 15 significant digits.
    if (field.isNull())
        return QStringLiteral("<null>");
    switch (kind) {
    case ColumnKind::DateTime:
        return field.asDate().toString(Qt::ISODate);
    case ColumnKind::Float:
        return QString::number(field.asFloat(), 'g', 15);
    case ColumnKind::SmallInt:
    case ColumnKind::Integer:
        return QString::number(field.asInteger());
    default:
        return field.asString();
    }
}

// Row count plus the hex SHA-1 of a table's sorted row text; two stores match when both values
// agree for every table.
struct TableContents
{
    int rows = 0;
    std::string hash;
};

// Every table's rows, sorted, without the database-assigned keys (their
// numbering is the engine's business).
QMap<QString, TableContents> contentsOf(Database &db)
{
    QMap<QString, TableContents> contents;
    Query q(db, QStringLiteral("qryCheck"));
    for (const HostTable &table : hostTables()) {
        // select * returns every column, and cells are then picked by name in the schema's column
        // order, so the engine's column order does not matter.
        OpenSql(q, {QStringLiteral("select * from ~%1").arg(table.name)});
        QStringList rows;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (const HostColumn &column : table.columns) {
                if (column.kind != ColumnKind::Identity)
                    cells << cellText(q.field(column.name), column.kind);
            }
            // One row becomes one line of text, with its cells joined by '|'.
            rows << cells.join(QLatin1Char('|'));
        }
        // The select has no order by, so rows are sorted before hashing; without this, the same
        // content could hash differently on different engines.
        rows.sort();
        const QByteArray hash = QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1);
        // The row count and the hash are kept apart, so a failure shows whether rows are missing
        // or only differ in content.
        contents[table.name] = {int(rows.size()), hash.toHex().toStdString()};
    }
    return contents;
}

// Parameterised over the engines from testEngines. The db, prompter and tempDir members it uses
// come from EngineTest.
class DemoDb : public test::EngineTest
{
protected:
    // Returns early when the base fixture skipped the engine or failed fatally, because
    // createHostSchema needs a usable db. Every test body therefore starts on a created host
    // schema.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createHostSchema(*db);
    }

    // Opens one query and returns the first column of its first row as an integer; used for
    // count(*) and max() queries.
    int number(const QString &sql)
    {
        Query q(*db, QStringLiteral("qry1"));
        OpenSql(q, {sql});
        return q.field(0).asInteger();
    }

    // Quotes with the engine's own SqlFormat, so literals follow the rules of the engine under
    // test.
    QString quote(const QString &text) const { return db->format().QuoteSqlString(text); }
};

// The same options give the same rows on every engine and in every run:
// each engine's store equals one made on a separate SQLite file.
TEST_P(DemoDb, FillIsDeterministicOnEveryEngine)
{
    // The counts the fill returns are checked below against the rows actually stored and against
    // the reference's counts.
    const DemoRowCounts counts = fillDemoData(*db, smallStore());

    // The reference store reports through the same prompter, so a message from either store fails
    // the final check.
    Database reference(QStringLiteral("reference"));
    reference.setPrompter(&prompter);
    ConnectionConfig file;
    file.databaseName = tempDir.filePath(QStringLiteral("reference.db"));
    ASSERT_TRUE(reference.open(file)) << str(reference.lastError());
    // Both stores get the same schema and the same options.
    createHostSchema(reference);
    const DemoRowCounts referenceCounts = fillDemoData(reference, smallStore());

    const auto actual = contentsOf(*db);
    const auto expected = contentsOf(reference);
    // Each table is checked under a trace with its name, and all four comparisons run even when
    // one fails.
    for (const HostTable &table : hostTables()) {
        SCOPED_TRACE(str(table.name));
        EXPECT_EQ(actual[table.name].rows, expected[table.name].rows);
        EXPECT_EQ(actual[table.name].hash, expected[table.name].hash);
        EXPECT_EQ(counts.value(table.name), actual[table.name].rows);
        EXPECT_EQ(referenceCounts.value(table.name), counts.value(table.name));
    }
    // Articles with single pieces give three piece rows each here, so MARTEINZ must have more rows
    // than MART.
    EXPECT_GT(counts.value(QStringLiteral("MARTEINZ")), counts.value(QStringLiteral("MART")));
    // An empty prompter log means neither fill showed the user a message.
    EXPECT_TRUE(prompter.shown.isEmpty()) << str(prompter.lastText());
}

// What the program tells apart, each as one query: present (some rows) or
// absent (no rows).
struct Fact
{
    const char *fact;
    const char *sql;
    bool present;
};

// Each entry is a count(*) query: present expects a count above zero, absent expects exactly zero.
// The absent entries are rules the fill keeps, such as unique inventory numbers and article stock
// equal to the sum of its branches. The present entries make sure each kind of row appears even in
// the small store.
const Fact kFacts[] = {
    {"a closed branch", "select count(*) from ~FILIALEN where STATUSNR=1", true},
    {"a branch without storage locations",
     "select count(*) from ~FILIALEN where FILIALE not in (select FILIALE from ~LAGORT)", false},
    {"main groups with a sort key", "select count(*) from ~ARTGRUPP where SORTKENNZ > 0", true},
    {"an article outside the group tree",
     "select count(*) from ~MART M where not exists (select 1 from ~AGRUPP2 G where G.OBERGRUPPE=M.OBERGRUPPE"
     " and G.GRUPPE=M.GRUPPE and G.UNTGRUPPE=M.UNTGRUPPE)"
     " or not exists (select 1 from ~AGRUPPEN G where G.OBERGRUPPE=M.OBERGRUPPE and G.GRUPPE=M.GRUPPE)"
     " or not exists (select 1 from ~ARTGRUPP G where G.GRUPPENBEZ=M.OBERGRUPPE)",
     false},
    {"a sub-group row without sub-group", "select count(*) from ~AGRUPP2 where UNTGRUPPE=''", true},
    {"rental articles", "select count(*) from ~MART where ARTIKELART=1", true},
    {"sale articles", "select count(*) from ~MART where ARTIKELART=2", true},
    {"services", "select count(*) from ~MART where ARTIKELART=3", true},
    {"working time", "select count(*) from ~MART where ARTIKELART=4", true},
    {"rental pieces of individual-piece articles",
     "select count(*) from ~MARTEINZ E join ~MART M on M.ARTNR=E.ARTNR"
     " where M.EINZELARTIKEL=1 and M.ARTIKELART=1 and E.KENNZMIETEVERKAUF=2",
     true},
    {"sale pieces in stock", "select count(*) from ~MARTEINZ where KENNZMIETEVERKAUF=1 and STATUSNR <> 1", true},
    {"sold sale pieces", "select count(*) from ~MARTEINZ where KENNZMIETEVERKAUF=1 and STATUSNR=1", true},
    {"a used rental-article piece for sale",
     "select count(*) from ~MARTEINZ E join ~MART M on M.ARTNR=E.ARTNR where M.ARTIKELART=1 and E.KENNZMIETEVERKAUF=1",
     true},
    {"pieces out on rental",
     "select count(*) from ~MARTEINZ where STATUSNR=2 and DATBIS is not null and AUFTRNR is not null", true},
    {"defective pieces", "select count(*) from ~MARTEINZ where DEFEKT=1 and DISPONIERBAR=0", true},
    {"an inventory number used twice",
     "select count(*) from (select INVENTARNR from ~MARTEINZ group by INVENTARNR having count(*) > 1) D", false},
    {"a piece of an individual-piece article without serial, location or branch",
     "select count(*) from ~MARTEINZ E join ~MART M on M.ARTNR=E.ARTNR where M.EINZELARTIKEL=1"
     " and (E.IDENTNR is null or E.IDENTNR='' or E.LAGERORT is null or E.FILIALE is null)",
     false},
    {"a piece location that its branch does not have",
     "select count(*) from ~MARTEINZ E where not exists"
     " (select 1 from ~LAGORT L where L.FILIALE=E.FILIALE and L.LAGERORT=E.LAGERORT)",
     false},
    {"quantity articles with a collective piece row",
     "select count(*) from ~MART M where EINZELARTIKEL=0 and ARTIKELART <= 2"
     " and exists (select 1 from ~MARTEINZ E where E.ARTNR=M.ARTNR)",
     true},
    {"quantity articles without piece rows",
     "select count(*) from ~MART M where EINZELARTIKEL=0 and ARTIKELART <= 2"
     " and not exists (select 1 from ~MARTEINZ E where E.ARTNR=M.ARTNR)",
     true},
    {"an individual rental article whose book stock is not its number of rental pieces",
     "select count(*) from ~MART M where EINZELARTIKEL=1 and ARTIKELART=1 and BESTANDSOLL + BESTANDNICHTDISP <>"
     " (select count(*) from ~MARTEINZ E where E.ARTNR=M.ARTNR and E.KENNZMIETEVERKAUF=2)",
     false},
    {"articles with batch obligation and batches",
     "select count(*) from ~MART M where CHARGENZWANG=1 and exists (select 1 from ~MARTCHARGEN C where C.ARTNR=M.ARTNR)",
     true},
    {"a batch article whose sale stock is not its batch total",
     "select count(*) from ~MART M where CHARGENZWANG=1"
     " and BESTANDAKTVERK <> (select sum(AKTBESTAND) from ~MARTCHARGEN C where C.ARTNR=M.ARTNR)",
     false},
    {"an older batch with the higher key",
     "select count(*) from ~MARTCHARGEN A, ~MARTCHARGEN B where A.ID < B.ID and A.ERFDAT > B.ERFDAT", false},
    {"open production positions that reserve their component",
     "select count(*) from ~FERAGPOS where GESSOLLMENGE > GESISTMENGE and SETKENNZCH < 3 and STATUSNR < 100", true},
    {"an open position left out of the capture list (status 5)",
     "select count(*) from ~FERAGPOS where GESSOLLMENGE > GESISTMENGE and STATUSNR=5", true},
    {"an open set position left out of the reserved sum",
     "select count(*) from ~FERAGPOS where GESSOLLMENGE > GESISTMENGE and SETKENNZCH >= 3 and STATUSNR < 100", true},
    {"finished production orders", "select count(*) from ~FERAGKOP where STATUSNR >= 100", true},
    {"order positions out on rental that the take-over subtracts",
     "select count(*) from ~MAUFPO where STATUSNR=1 and KENNZMIETEVERKAUF=1 and AKTAUSGMENGE-BISHRUECKMENGE > 0", true},
    {"order positions the take-over ignores",
     "select count(*) from ~MAUFPO where STATUSNR <> 1 or KENNZMIETEVERKAUF <> 1", true},
    {"articles marked for write-off check", "select count(*) from ~MART where INVENTURKENNZEICHEN=1", true},
    {"articles excluded from the inventory", "select count(*) from ~MART where INVENTURKENNZEICHEN=3", true},
    {"inactive articles", "select count(*) from ~MART where INAKTIV=1", true},
    {"articles without inactive flag", "select count(*) from ~MART where INAKTIV is null", true},
    {"workshop articles", "select count(*) from ~MART where WERKSTATTARTIKEL=1", true},
    {"asset articles", "select count(*) from ~MART where INVENTARARTIKEL=1", true},
    {"articles not kept in stock", "select count(*) from ~MART where LAGERARTIKEL < 0", true},
    {"rental stock partly out on rental",
     "select count(*) from ~MART where ARTIKELART=1 and BESTANDAKT < BESTANDSOLL + BESTANDNICHTDISP", true},
    {"negative branch stock", "select count(*) from ~MARTFILBESTAND where BESTANDAKTVERK < 0", true},
    {"a countable article without prices",
     "select count(*) from ~MART where ARTIKELART <= 2"
     " and not (DEKPREIS > 0 and LEKPREIS > 0 and EKPREIS > 0 and VKPREIS1 > 0)",
     false},
    {"a countable article missing a row in an open branch",
     "select count(*) from ~MART M, ~FILIALEN F where M.ARTIKELART <= 2 and F.STATUSNR <> 1"
     " and not exists (select 1 from ~MARTFILBESTAND B where B.ARTNR=M.ARTNR and B.FILIALE=F.FILIALE)",
     false},
    {"stock rows of the closed branch",
     "select count(*) from ~MARTFILBESTAND B join ~FILIALEN F on F.FILIALE=B.FILIALE where F.STATUSNR=1", false},
    {"article stock that is not the sum of its branches",
     "select count(*) from ~MART M where ARTIKELART <= 2 and ("
     " BESTANDSOLL <> (select sum(BESTANDSOLL) from ~MARTFILBESTAND B where B.ARTNR=M.ARTNR)"
     " or BESTANDNICHTDISP <> (select sum(BESTANDNICHTDISP) from ~MARTFILBESTAND B where B.ARTNR=M.ARTNR)"
     " or BESTANDAKT <> (select sum(BESTANDAKT) from ~MARTFILBESTAND B where B.ARTNR=M.ARTNR)"
     " or BESTANDAKTVERK <> (select sum(BESTANDAKTVERK) from ~MARTFILBESTAND B where B.ARTNR=M.ARTNR))",
     false},
    {"multi-store mode", "select count(*) from ~TAVPARAM where UPPER(PARAMNAME)='MULTILAGER' and PARAMVARIANTE='1'",
     true},
    {"bookings", "select count(*) from ~INVENTUR", false},
};

TEST_P(DemoDb, EveryKindTheProgramDistinguishesIsPresent)
{
    fillDemoData(*db, smallStore());
    // SCOPED_TRACE adds the fact's description to any failing expectation in this iteration.
    for (const Fact &f : kFacts) {
        SCOPED_TRACE(f.fact);
        const int rows = number(QString::fromUtf8(f.sql));
        if (f.present)
            EXPECT_GT(rows, 0);
        else
            EXPECT_EQ(rows, 0);
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << str(prompter.lastText());
}

// The widest statements of the program run on the schema: every column
// they name exists, and the texts they write fit.
TEST_P(DemoDb, ProgramStatementsRunOnTheSchema)
{
    // Five sample bookings give INVENTUR rows, so the archive copy has something to copy.
    DemoOptions options = smallStore();
    options.sampleBookings = 5;
    fillDemoData(*db, options);
    const SqlFormat &f = db->format();
    // Date literals come from the engine's SqlFormat, so they compare equal with the dates the
    // fill wrote for options.today.
    const QString today = f.SqlDate(options.today);
    const QString name = quote(QStringLiteral("INV2024"));
    const QString article = quote(QStringLiteral("RP-00001"));
    const QString branch = quote(QStringLiteral("NORD"));
    const QString konzern = quote(QStringLiteral("KONZR"));
    // A long template text of 100 quoted location names. The field width pads 5 to Z05, and 100
    // stays three digits, so 99 entries of 7 characters and one of 8 give 701 characters, which
    // must fit the text column.
    QString locations;
    for (int i = 1; i <= 100; ++i)
        locations += QStringLiteral(" \"Z%1\",").arg(i, 2, 10, QLatin1Char('0'));

    // Runs only requires that the statement goes through without a message; Rows also requires a
    // non-empty result or at least one affected row.
    enum Expect { Runs, Rows };
    struct Statement
    {
        const char *what;
        QStringList lines;
        Expect expect;
    };
    // The statements run in this order on one store, so later ones see the rows that earlier
    // inserts left. The company totals and the price correction work on the INVENTURWERT rows that
    // the first two inserts wrote.
    const Statement statements[] = {
        {"company-wide book values",
         {QStringLiteral("insert into ~INVENTURWERT "),
          QStringLiteral("(INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, BESTAND_SOLL_V, BESTAND_IST_V,"),
          QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
          QStringLiteral("DEKPREIS, DEKPREIS_IST,DEKPREIS_KORR_ORIGINAL,"), QStringLiteral(" DATUM, ZEIT )"),
          QStringLiteral("select ") + name + QLatin1Char(','), QStringLiteral("ARTNR,"), konzern + QLatin1Char(','),
          QStringLiteral("BESTANDSOLL + BESTANDNICHTDISP,"), QStringLiteral("BESTANDSOLL + BESTANDNICHTDISP,"),
          QStringLiteral("BESTANDAKTVERK,"), QStringLiteral("BESTANDAKTVERK,"),
          QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, MART.LAGERORT,"),
          QStringLiteral("DEKPREIS,"), QStringLiteral("DEKPREIS,"), QStringLiteral("DEKPREIS,"), today + QLatin1Char(','),
          quote(QStringLiteral("10:15")), QStringLiteral("from ~MART MART"),
          QStringLiteral("where ARTIKELART <= 2 order by OBERGRUPPE,GRUPPE,UNTGRUPPE,ARTNR")},
         Rows},
        {"branch book values",
         {QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_IST_M, "
                         "BESTAND_SOLL_V, BESTAND_IST_V,"),
          QStringLiteral("OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART, WERKSTATTARTIKEL, LAGERORT,"),
          QStringLiteral("DEKPREIS, DEKPREIS_IST, DATUM, ZEIT )"), QStringLiteral("select ") + name + QLatin1Char(','),
          QStringLiteral("MART.ARTNR,"), branch + QLatin1Char(','),
          QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP,"),
          QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP,"),
          QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK,"), QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK,"),
          QStringLiteral("MART.OBERGRUPPE, MART.GRUPPE, MART.UNTGRUPPE, MART.TYP, MART.BEZEICHNUNG, MART.ARTIKELART, "
                         "MART.WERKSTATTARTIKEL, MART.LAGERORT,"),
          QStringLiteral("MART.DEKPREIS,"), QStringLiteral("MART.DEKPREIS,"), today + QLatin1Char(','),
          quote(QStringLiteral("10:15")), QStringLiteral("from ~MART MART"),
          QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=MART.ARTNR and "
                         "MARTFILBESTAND.FILIALE=")
              + branch,
          QStringLiteral("where MART.ARTIKELART <= 2 order by MART.OBERGRUPPE,MART.GRUPPE,MART.UNTGRUPPE,MART.ARTNR")},
         Rows},
        {"archive copy",
         {QStringLiteral("insert into ~INVENTUR_ARCHIV ("),
          QStringLiteral("BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
          QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER,"),
          QStringLiteral("BEMERKUNG, FILIALE, CHARGENNR, INVENTURNAME)"),
          QStringLiteral("select BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
          QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER,"),
          QStringLiteral("BEMERKUNG, FILIALE, CHARGENNR,INVENTURNAME from ~INVENTUR")},
         Rows},
        {"capture with a full remark",
         {QStringLiteral("insert into ~INVENTUR ("),
          QStringLiteral("INVENTURNAME,BUCHART, MENGE_MIETE,MENGE_MIETE_BESTANDSOLL,MENGE_MIETE_BESTANDNICHTDISP,"),
          QStringLiteral("MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
          QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG,"),
          QStringLiteral("LAGERORT, HERSTELLER, BEMERKUNG, INVENTURKENNZEICHEN, CHARGENNR, FILIALE) values (")
              + QStringList{name, QStringLiteral("1"), f.SqlDecimalText(QStringLiteral("12,5")),
                            f.SqlDecimalText(QStringLiteral("10")), f.SqlDecimalText(QStringLiteral("2,5")),
                            f.SqlDecimalText(QStringLiteral("0")), today, quote(QStringLiteral("14:07")),
                            quote(QStringLiteral("ZAEHL")), article, f.SqlIntText(QStringLiteral("1")),
                            quote(QStringLiteral("100001")), quote(QStringLiteral("WA1234567")),
                            quote(QStringLiteral("DPU 2550H")), quote(QStringLiteral("Rüttelplatte")),
                            quote(QStringLiteral("Z01")), quote(QStringLiteral("Wacker Neuson")),
                            quote(QStringLiteral("Gezählt im Freilager, Reihe 3")), f.SqlInt(1), quote(QString()),
                            branch}
                    .join(QLatin1Char(','))
              + QLatin1Char(')')},
         Rows},
        {"new batch of the take-over",
         {QStringLiteral("insert into ~MARTCHARGEN (ARTNR,CHARGENNR,ZUGANGSMENGE,AKTBESTAND,BEMERKUNG,ID_STRING,ERFDAT,"
                         "ERFUSER) values ("),
          article + QLatin1Char(','), quote(QStringLiteral("CH-2024-0815-ABCDEFGHIJKLMNOP")) + QLatin1Char(','),
          f.SqlFloat(7) + QLatin1Char(','), f.SqlFloat(7) + QLatin1Char(','),
          quote(QStringLiteral("Inventur ") + today) + QLatin1Char(','),
          quote(QStringLiteral("ABXXX150224123456789000000042")) + QLatin1Char(','), today + QLatin1Char(','),
          quote(QStringLiteral("ADMIN")) + QLatin1Char(')')},
         Rows},
        {"article stock from its branches",
         {QStringLiteral("update ~MART set BESTANDSOLL=(select sum(BESTANDSOLL) from ~martfilbestand where "
                         "martfilbestand.ARTNR=mart.ARTNR)"),
          QStringLiteral(" where ARTNR=") + article},
         Rows},
        {"stamp of a counted piece",
         {QStringLiteral("update ~MARTEINZ set INVENTURDAT=") + today + QStringLiteral(", INVENTURDURCH=")
          + quote(QStringLiteral("ADMIN")) + QStringLiteral(", KENNZEICHEN=") + quote(QStringLiteral("IV"))
          + QStringLiteral(" where INVENTARNR=") + quote(QStringLiteral("100001"))},
         Rows},
        {"quantity out on rental",
         {QStringLiteral("SELECT sum( AKTAUSGMENGE) - sum( BISHRUECKMENGE ) as ANZAHL from ~MAUFPO WHERE ARTNR = ")
              + article + QStringLiteral("AND STATUSNR = 1 AND KENNZMIETEVERKAUF = 1 "),
          QStringLiteral("AND FILIALE = ") + branch},
         Rows},
        {"company totals of counted values",
         {QStringLiteral("update ~INVENTURWERT set BESTAND_IST_M="),
          QStringLiteral("( select SUM(BESTAND_IST_M) from ~INVENTURWERT INVENTURWERT2"),
          QStringLiteral("\twhere INVENTURWERT.ARTNR=INVENTURWERT2.ARTNR"),
          QStringLiteral("\tand INVENTURWERT2.INVENTURNAME=") + name,
          QStringLiteral("\tand INVENTURWERT2.FILIALE <> ") + konzern, QStringLiteral("\t)"),
          QStringLiteral("where INVENTURWERT.INVENTURNAME=") + name,
          QStringLiteral("and INVENTURWERT.FILIALE= ") + konzern},
         Rows},
        {"price correction",
         {QStringLiteral("update ~INVENTURWERT set DEKPREIS_KORR_ORIGINAL=") + f.SqlFloat(3753.9) + QLatin1Char(','),
          QStringLiteral("DEKPREIS_KORR_AM=") + today + QLatin1Char(','),
          QStringLiteral("DEKPREIS_KORR_VON=") + quote(QStringLiteral("ADMIN")) + QLatin1Char(','),
          QStringLiteral("DEKPREIS_KORR_BEM=") + quote(QStringLiteral("Preis laut Lieferantenrechnung März korrigiert")),
          QStringLiteral("where ID=1")},
         Rows},
        {"price differences",
         {QStringLiteral("select MART.ARTNR, MART.TYP, MART.BEZEICHNUNG, MART.DEKPREIS as MART_DEKPREIS,"),
          QStringLiteral("INVENTURWERT.ID as INVENTURWERT_ID,INVENTURWERT.DEKPREIS as INVENTURWERT_DEKPREIS, "
                         "INVENTURWERT.DEKPREIS_KORR_ORIGINAL, INVENTURWERT.DEKPREIS_KORR_AM, "
                         "INVENTURWERT.DEKPREIS_KORR_VON, INVENTURWERT.DEKPREIS_KORR_BEM"),
          QStringLiteral("from ~MART MART"),
          QStringLiteral("left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=MART.ARTNR and "
                         "INVENTURWERT.INVENTURNAME=")
              + name,
          QStringLiteral("and INVENTURWERT.FILIALE=") + branch,
          QStringLiteral("where MART.DEKPREIS <> INVENTURWERT.DEKPREIS"), QStringLiteral("order by MART.ARTNR")},
         Runs},
        {"import differences",
         {QStringLiteral("select INVENTURWERT.ARTNR, MART.ARTNR, MART.TYP, MART.BEZEICHNUNG,"),
          QStringLiteral("INVENTURWERT.FILIALE, INVENTURWERT.BESTAND_SOLL_M, INVENTURWERT.BESTAND_SOLL_V ,"),
          QStringLiteral("MARTFILBESTAND.BESTANDSOLL as MARTFILBESTAND_BESTANDSOLL , MARTFILBESTAND.BESTANDNICHTDISP as "
                         "MARTFILBESTAND_BESTANDNICHTDISP,"),
          QStringLiteral("MARTFILBESTAND.BESTANDSOLL + MARTFILBESTAND.BESTANDNICHTDISP as MARTFILBESTAND_GESBESTAND,"),
          QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK"), QStringLiteral("from ~INVENTURWERT INVENTURWERT"),
          QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTURWERT.ARTNR"),
          QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=INVENTURWERT.ARTNR "
                         "and  MARTFILBESTAND.FILIALE=INVENTURWERT.FILIALE"),
          QStringLiteral("and MARTFILBESTAND.FILIALE <> ") + konzern,
          QStringLiteral("where ( INVENTURWERT.BESTAND_SOLL_M <> (MARTFILBESTAND.BESTANDSOLL + "
                         "MARTFILBESTAND.BESTANDNICHTDISP)"),
          QStringLiteral("or ( INVENTURWERT.BESTAND_SOLL_V <> MARTFILBESTAND.BESTANDAKTVERK)"),
          QStringLiteral("and INVENTURWERT.FILIALE <> ") + konzern, QStringLiteral(")"),
          QStringLiteral("and INVENTURWERT.INVENTURNAME=") + name,
          QStringLiteral("order by INVENTURWERT.ARTNR,INVENTURWERT.FILIALE")},
         Runs},
        {"production positions",
         {QStringLiteral("SELECT  FERAGPOS.AUFTRNR, FERAGPOS.POSNR, FERAGPOS.STATUSNR, "
                         "FERAGPOS.GESSOLLMENGE,FERAGPOS.GESISTMENGE ,"),
          QStringLiteral("FERAGKOP.AUFTRBEZ , FERAGKOP.FERTIGARTNR ,"),
          QStringLiteral("FERAGKOP.MENGESOLL , FERAGKOP.MENGEFERTIG ,GESSOLLMENGE-GESISTMENGE AS RESTMENGE,"),
          QStringLiteral("FERAGKOP.BEGINNSOLLDAT , FERAGKOP.FERTIGSOLLDAT"), QStringLiteral("FROM ~FERAGPOS FERAGPOS"),
          QStringLiteral("left outer join ~FERAGKOP FERAGKOP on FERAGKOP.AUFTRNR=FERAGPOS.AUFTRNR"),
          QStringLiteral("WHERE ARTNR=") + article,
          QStringLiteral("AND GESSOLLMENGE > GESISTMENGE AND FERAGPOS.STATUSNR <> 5 and FERAGPOS.STATUSNR < 100"),
          QStringLiteral("ORDER BY FERAGPOS.AUFTRNR")},
         Runs},
        {"article search with branch stock",
         {QStringLiteral("SELECT MART.*,"), QStringLiteral("MARTFILBESTAND.BESTANDSOLL as FILBESTGES,"),
          QStringLiteral("MARTFILBESTAND.BESTANDNICHTDISP as FILBESTNICHTDISP,"),
          QStringLiteral("MARTFILBESTAND.BESTANDAKT as FILBESTGESAKTMIETE,"),
          QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK as FILBESTGESAKTVERK"), QStringLiteral("FROM ~MART MART"),
          QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND"),
          QStringLiteral("on MARTFILBESTAND.ARTNR=MART.ARTNR and MARTFILBESTAND.FILIALE=") + branch,
          QStringLiteral("WHERE  ( (WERKSTATTARTIKEL=0 OR WERKSTATTARTIKEL IS NULL) AND (INVENTARARTIKEL=0 OR "
                         "INVENTARARTIKEL IS NULL) )"),
          QStringLiteral(" AND  UPPER(MART.KUNDARTNR) LIKE 'RP%'"), QStringLiteral(" AND  INAKTIV <> 1"),
          QStringLiteral("ORDER BY MART.ARTNR")},
         Rows},
        {"pieces of the article search",
         {QStringLiteral("select ARTNR,LFDNR,IDENTNR,INVENTARNR,ANLAGENNR,ALTEINVNR,"),
          QStringLiteral("KENNZEICHEN,HERSTELLER,HERSTELLERBEZ,LIEFERDATUM,LIEFERANT,ANSCHDATUM,"),
          QStringLiteral("EKPREIS,ZEITWERT,UMBAUDATUM,UMBAUALTERTYP,KISTE,DISPONIERBAR,STATUS,DEFEKT,"),
          QStringLiteral("ERSATZ,LAGERORT,RAUM,FILIALE,HANDLAGER,AKTSTANDORT,ADRNUMMER,AUFTRNR,EIGENTUEMER,"),
          QStringLiteral("ZUSINFO1,ZUSINFO2,DATVON,ZEITVON,DATBIS,ZEITBIS,FREMDLIEFERANT,FREMDTYP,STATUSNR,"
                         "KENNZMIETEVERKAUF"),
          QStringLiteral("FROM ~MARTEINZ WHERE ARTNR = ") + article, QStringLiteral("ORDER BY LFDNR")},
         Rows},
        {"storage-location template",
         {QStringLiteral("insert into ~TAVPARAMTEXT (PROGRAMMTEIL_ID,PARAMNAME,PARAMTEXT) values (") + f.SqlInt(99999)
          + QLatin1Char(',') + quote(QStringLiteral("Alle Hallen der Zentrale")) + QLatin1Char(',') + quote(locations)
          + QLatin1Char(')')},
         Rows},
        {"access level",
         {QStringLiteral("SELECT USERNAME,KEYCODE,CODE,CODE2 FROM ~TAVUSE2"),
          QStringLiteral("WHERE USERNAME=") + quote(QStringLiteral("ADMIN")),
          QStringLiteral("AND KEYCODE=") + quote(QStringLiteral("INVENTUR"))},
         Rows},
        {"difference list articles",
         {QStringLiteral("select MART.ARTNR, MART.LAGERARTIKEL,"),
          QStringLiteral("MART.TYP, MART.BEZEICHNUNG, MART.HERSTELLER, MART.LAGERORT,"),
          QStringLiteral("MART.BESTANDSOLL, MART.BESTANDNICHTDISP, MART.BESTANDAKT, MART.BESTANDAKTVERK, "
                         "MART.EINZELARTIKEL"),
          QStringLiteral("from ~MART MART"), QStringLiteral("where MART.ARTNR > ") + quote(QString()),
          QStringLiteral("and MART.INVENTURKENNZEICHEN <> 3"), QStringLiteral("and MART.ARTIKELART in (1,2)"),
          QStringLiteral("ORDER BY ARTNR, LAGERORT")},
         Rows},
    };

    // One query object is reused for every statement.
    Query q(*db, QStringLiteral("qry1"));
    for (const Statement &s : statements) {
        SCOPED_TRACE(s.what);
        // Cleared for each statement, so the check below and lastText refer only to this
        // statement.
        prompter.clear();
        bool hasRows = false;
        try {
            // Select statements are opened and judged by whether a row came back; all others are
            // executed and judged by their affected-row count.
            if (s.lines.first().startsWith(QStringLiteral("select"), Qt::CaseInsensitive)) {
                OpenSql(q, s.lines);
                hasRows = !q.isEmpty();
            } else {
                ExecSql(q, s.lines);
                hasRows = q.rowsAffected() > 0;
            }
        } catch (const SilentAbort &) {
        }
        EXPECT_TRUE(prompter.shown.isEmpty()) << str(prompter.lastText());
        if (s.expect == Rows) {
            EXPECT_TRUE(hasRows);
        }
    }
}

TEST_P(DemoDb, UsersLogInWithTheirScrambledPasswords)
{
    // Each demo user, with the password it types, its expected access code, and whether its access
    // text allows changing branch.
    struct User
    {
        const char *shortName;
        const char *password;
        int level; // -1: no row for the inventory
        bool mayChangeBranch;
    };
    const User users[] = {{"ADMIN", "admin", 9, true}, {"ZAEHL", "zaehl", 5, false}, {"GAST", "gast", -1, false}};
    // The default key scrambles the D of ADMIN into a backslash, 224 its A
    // into an apostrophe: both must be stored as they are.
    for (const int key : {kDefaultPasswordKey, 224}) {
        SCOPED_TRACE(key);
        // The schema from SetUp or from the previous key must be complete before the drop, and
        // gone after it.
        ASSERT_EQ(existingHostTables(*db).size(), hostTables().size());
        dropHostSchema(*db);
        ASSERT_TRUE(existingHostTables(*db).isEmpty());
        createHostSchema(*db);
        DemoOptions options = smallStore();
        // The login checks need no articles, which keeps each refill small.
        options.articles = 0;
        options.passwordKey = key;
        fillDemoData(*db, options);

        Query q(*db, QStringLiteral("qry1"));
        for (const User &u : users) {
            SCOPED_TRACE(u.shortName);
            const QString shortName = QString::fromLatin1(u.shortName);
            // The short names are upper case, so comparing with UPPER finds the row whatever the
            // case of KURZNAME.
            OpenSql(q, {QStringLiteral("SELECT * FROM ~TAVUSER"), QStringLiteral("WHERE UPPER(KURZNAME)='%1'").arg(shortName)});
            ASSERT_FALSE(q.isEmpty());
            // The stored text must equal the scrambled password exactly, including any backslash
            // or apostrophe the key produces.
            EXPECT_EQ(str(q.field(QStringLiteral("Passwort")).asString()),
                      str(ScramblePassword(QString::fromLatin1(u.password), key)));
            EXPECT_EQ(q.field(QStringLiteral("Zugriff")).asString().contains(QStringLiteral("LagerWechseln")),
                      u.mayChangeBranch);
            EXPECT_FALSE(q.field(QStringLiteral("Vorname")).asString().isEmpty());
            EXPECT_FALSE(q.field(QStringLiteral("Nachname")).asString().isEmpty());
            // The user's branch must name exactly one FILIALEN row.
            EXPECT_EQ(number(QStringLiteral("select count(*) from ~FILIALEN where FILIALE=")
                             + quote(q.field(QStringLiteral("FILIALE")).asString())),
                      1);
            OpenSql(q, {QStringLiteral("SELECT USERNAME,KEYCODE,CODE,CODE2 FROM ~TAVUSE2"),
                        QStringLiteral("WHERE USERNAME=") + quote(shortName),
                        QStringLiteral("AND KEYCODE=") + quote(QStringLiteral("INVENTUR"))});
            // A missing access row reads as -1, so GAST expects no row and the others expect their
            // Code level.
            EXPECT_EQ(q.isEmpty() ? -1 : q.field(QStringLiteral("Code")).asInteger(), u.level);
        }
    }
    // Neither fill nor any of the login queries may have shown a message.
    EXPECT_TRUE(prompter.shown.isEmpty()) << str(prompter.lastText());
}

TEST_P(DemoDb, ParameterRowsHoldPeriodFoldersAndGroupOrder)
{
    // With multiStore off, no MULTILAGER parameter may be written; the last check of this test
    // confirms it.
    DemoOptions options = smallStore();
    options.articles = 0;
    options.multiStore = false;
    // 10 December 2024 gives a period from 1 December 2024 to 31 January 2025, named INV2024 and
    // stored as dd.MM.yyyy text.
    options.today = QDate(2024, 12, 10);
    fillDemoData(*db, options);
    struct Row
    {
        const char *name;
        const char *variant;
        const char *column;
        QString value;
    };
    const Row rows[] = {
        {"INVENTUR", "DATE", "PARAMTEXT1", QStringLiteral("01.12.2024")},
        {"INVENTUR", "DATE", "PARAMTEXT2", QStringLiteral("31.01.2025")},
        {"INVENTUR", "DATE", "PARAMTEXT3", QStringLiteral("INV2024")},
        {"INVENTUR", "DATE", "BESCHREIBUNG", options.reportFolder},
        {"INVENTUR", "SQLPATH", "BESCHREIBUNG", options.scriptFolder},
        {"ARTOBERGRUPPEN", "SORT", "PARAMTEXT1", QStringLiteral("SORTKENNZ")},
    };
    Query q(*db, QStringLiteral("qry1"));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + "/" + r.variant + " " + r.column);
        // Name and variant are compared upper-cased.
        OpenSql(q, {QStringLiteral("SELECT * FROM ~TAVPARAM where UPPER(PARAMNAME)=") + quote(QLatin1String(r.name)),
                    QStringLiteral(" and UPPER(PARAMVARIANTE)=") + quote(QLatin1String(r.variant))});
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(str(q.field(QLatin1String(r.column)).asString()), str(r.value));
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) from ~TAVPARAM where UPPER(PARAMNAME)='MULTILAGER'")), 0);
}

TEST(DemoInventoryPeriod, RunsFromTheFirstOfThisMonthToTheEndOfTheNext)
{
    struct Case
    {
        QDate today;
        QDate from;
        QDate to;
        const char *name;
    };
    // The period ends on the last day of the month after today. From 31 January 2024 that is 29
    // February, a leap year, and from 1 January 2023 it is 28 February. The name takes the year of
    // the start, so a December period ending in 2025 is still INV2024.
    const Case cases[] = {
        {QDate(2024, 12, 10), QDate(2024, 12, 1), QDate(2025, 1, 31), "INV2024"},
        {QDate(2024, 1, 31), QDate(2024, 1, 1), QDate(2024, 2, 29), "INV2024"},
        {QDate(2023, 1, 1), QDate(2023, 1, 1), QDate(2023, 2, 28), "INV2023"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.today.toString(Qt::ISODate)));
        const DemoPeriod period = demoInventoryPeriod(c.today);
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, c.to);
        EXPECT_EQ(str(period.name), c.name);
    }
}

TEST_P(DemoDb, DatabaseAssignedKeysArePositiveAndGrow)
{
    fillDemoData(*db, smallStore());
    struct KeyTable
    {
        const char *table;
        const char *key;
    };
    // Each table paired with the key column the engine fills.
    const KeyTable tables[] = {{"INVENTUR", "PROTNR"},
                               {"INVENTUR_ARCHIV", "PROTNR"},
                               {"INVENTURWERT", "ID"},
                               {"MARTCHARGEN", "ID"},
                               {"MARTFILBESTAND", "ID"}};
    Query q(*db, QStringLiteral("qry1"));
    for (const KeyTable &t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QLatin1String(t.table);
        const QString key = QLatin1String(t.key);
        // The highest key the fill left; both new keys must lie above it.
        const int before = number(QStringLiteral("select max(%1) from ~%2").arg(key, table));
        // Only ARTNR is given, so the key is whatever the engine assigns. KEY-1 is inserted before
        // KEY-2.
        for (const char *tag : {"'KEY-1'", "'KEY-2'"})
            ExecSql(q, {QStringLiteral("insert into ~%1 (ARTNR) values (%2)").arg(table, QLatin1String(tag))});
        // Ordering by ARTNR puts the first insert first, so second > first means keys grow in
        // insert order.
        OpenSql(q, {QStringLiteral("select %1 as K from ~%2 where ARTNR like 'KEY-%' order by ARTNR").arg(key, table)});
        const int first = q.field(QStringLiteral("K")).asInteger();
        q.next();
        const int second = q.field(QStringLiteral("K")).asInteger();
        EXPECT_GT(first, 0);
        EXPECT_GT(first, before);
        EXPECT_GT(second, first);
    }
}

TEST_P(DemoDb, GermanTextsAndDatesRoundTrip)
{
    DemoOptions options = smallStore();
    options.sampleBookings = 4;
    fillDemoData(*db, options);
    Query q(*db, QStringLiteral("qry1"));
    // Each text is found by an equality match on its quoted literal. It must come back unchanged
    // and must upper-case on the engine as QString::toUpper does, for example Rüttelplatte to
    // RÜTTELPLATTE.
    for (const QString &text : {QStringLiteral("Rüttelplatte"), QStringLiteral("Hubarbeitsbühne 8 m"),
                               QStringLiteral("Kabeltrommel 50 m"), QStringLiteral("Ölheizgerät 30 kW")}) {
        SCOPED_TRACE(str(text));
        OpenSql(q, {QStringLiteral("select BEZEICHNUNG, UPPER(BEZEICHNUNG) as GROSS from ~MART where BEZEICHNUNG=")
                    + quote(text)});
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(str(q.field(QStringLiteral("BEZEICHNUNG")).asString()), str(text));
        EXPECT_EQ(str(q.field(QStringLiteral("GROSS")).asString()), str(text.toUpper()));
    }

    // The sample bookings: today's date, the copied article texts, the pieces' numbers.
    EXPECT_EQ(number(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=1 and BUCHDATUM=")
                     + db->format().SqlDate(options.today)),
              4);
    // Each booking must join its article, and its piece on inventory number, article, running
    // number and branch. It must also carry the article's BEZEICHNUNG and TYP; all four bookings
    // must match under INV2024.
    EXPECT_EQ(number(QStringLiteral("select count(*) from ~INVENTUR I join ~MART M on M.ARTNR=I.ARTNR"
                                    " join ~MARTEINZ E on E.INVENTARNR=I.INVENTARNR and E.ARTNR=I.ARTNR"
                                    " and E.LFDNR=I.LFDNR and E.FILIALE=I.FILIALE"
                                    " where I.BEZEICHNUNG=M.BEZEICHNUNG and I.TYP=M.TYP and I.INVENTURNAME='INV2024'")),
              4);
    // BUCHZEIT is zero-padded text, so ordering it as text puts the earliest time first; the first
    // booking is at 08:00.
    OpenSql(q, {QStringLiteral("select BUCHDATUM, BUCHZEIT from ~INVENTUR order by BUCHZEIT")});
    EXPECT_EQ(q.field(QStringLiteral("BUCHDATUM")).asDate(), options.today);
    EXPECT_EQ(str(q.field(QStringLiteral("BUCHZEIT")).asString()), "08:00");
    EXPECT_TRUE(prompter.shown.isEmpty()) << str(prompter.lastText());
}

// Runs each DemoDb test once for every engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, DemoDb, ::testing::ValuesIn(test::testEngines()), test::engineName);

// The tool writes a new SQLite file and replaces an existing one only when told.
TEST(DemoDbTool, WritesNewFilesAndReplacesOnlyWithForce)
{
    // The temporary directory and everything written into it are removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    struct Run
    {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // The runs depend on their order. The fourth creates the file with 40 articles, the fifth
    // finds the file and fails without --force, and the sixth replaces it with 36 articles. The
    // first three fail their argument checks: no target, a --mysql value with too few parts, and a
    // non-numeric article count. An empty message is contained in any output.
    const Run runs[] = {
        {{QStringLiteral("--articles"), QStringLiteral("40")}, 1, "genau eines"},
        {{QStringLiteral("--mysql"), QStringLiteral("localhost:3306")}, 1, "host:port:datenbank:benutzer:kennwort"},
        {{QStringLiteral("--sqlite"), file, QStringLiteral("--articles"), QStringLiteral("viele")}, 1, "--articles"},
        {{QStringLiteral("--sqlite"), file, QStringLiteral("--articles"), QStringLiteral("40")}, 0, ""},
        {{QStringLiteral("--sqlite"), file}, 1, "--force"},
        {{QStringLiteral("--sqlite"), file, QStringLiteral("--articles"), QStringLiteral("36"), QStringLiteral("--force")},
         0, ""},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(str(run.arguments.join(QLatin1Char(' '))));
        QProcess tool;
        // The tool's path comes from the VKDEMODB_PATH macro.
        tool.start(QStringLiteral(VKDEMODB_PATH), run.arguments);
        // Two minutes per run; a run that hangs fails the test instead of blocking it.
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), run.exitCode) << str(errors);
        // Each failing run must name its cause on standard error.
        EXPECT_TRUE(errors.contains(QLatin1String(run.message))) << str(errors);
    }

    Database written(QStringLiteral("written"));
    ConnectionConfig config;
    config.databaseName = file;
    ASSERT_TRUE(written.open(config));
    Query q(written, QStringLiteral("qry1"));
    OpenSql(q, {QStringLiteral("select count(*) as N from ~MART")});
    // 36 rather than 40 shows that the forced run replaced the store.
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 36);
}

// The settings file written beside a new store leads the program to that
// store, its forms and help; a file that exists is the user's and stays.
TEST(DemoDbTool, WritesTheSettingsFileOfTheDemoOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("demo.db"));
    const QString settings = dir.filePath(QStringLiteral("VARNIK.INI"));
    const QString help = dir.filePath(QStringLiteral("Hilfe"));
    const QString reports = dir.filePath(QStringLiteral("REPORT"));
    // Returns the tool's exit code, or -1 if it does not finish within two minutes; errors then
    // keeps its previous text.
    const auto runTool = [](const QStringList &arguments, QString *errors) {
        QProcess tool;
        tool.start(QStringLiteral(VKDEMODB_PATH), arguments);
        if (!tool.waitForFinished(120000))
            return -1;
        *errors = QString::fromLocal8Bit(tool.readAllStandardError());
        return tool.exitCode();
    };

    QString errors;
    // --settings is accepted only together with --sqlite, and the rejected run must not leave a
    // settings file behind.
    EXPECT_EQ(runTool({QStringLiteral("--mysql"), QStringLiteral("h:1:d:u:p"), QStringLiteral("--settings"), settings},
                      &errors),
              1);
    EXPECT_TRUE(errors.contains(QLatin1String("nur zusammen mit --sqlite"))) << str(errors);
    EXPECT_FALSE(QFile::exists(settings));

    // Store, reports folder, settings file and help folder all lie in the temporary directory.
    ASSERT_EQ(runTool({QStringLiteral("--sqlite"), store, QStringLiteral("--articles"), QStringLiteral("20"),
                       QStringLiteral("--reports"), reports, QStringLiteral("--settings"), settings,
                       QStringLiteral("--help-folder"), help},
                      &errors),
              0)
        << str(errors);
    ProfileFile ini(settings);
    ASSERT_TRUE(ini.load());
    QString badDriver;
    // The directory with a trailing slash is passed as the base folder; badDriver is printed if
    // reading fails.
    const auto read = readStartupSettings(ini, dir.path() + QLatin1Char('/'), &badDriver);
    ASSERT_TRUE(read.has_value()) << str(badDriver);
    EXPECT_EQ(read->databaseType, DatabaseType::Sqlite);
    // cleanPath removes differences in separators and dot segments, so equal folders compare equal
    // however the tool wrote them.
    EXPECT_EQ(QDir::cleanPath(read->helpFolder), QDir::cleanPath(help));
    EXPECT_EQ(QDir::cleanPath(read->reportsFolder), QDir::cleanPath(reports));
    const ConnectionConfig config = connectionConfigFor(ini, *read, dir.path());
    // canonicalFilePath resolves relative parts and links, so the path in the settings file must
    // lead to the store file just created.
    EXPECT_EQ(QFileInfo(config.databaseName).canonicalFilePath(), QFileInfo(store).canonicalFilePath());

    // A second store with --force leaves the user's settings file as it is.
    ASSERT_TRUE(ProfileFile::writeKeyToFile(settings, QStringLiteral("Options"), QStringLiteral("DatabaseUser"),
                                            QStringLiteral("EIGENER")));
    QFile before(settings);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    ASSERT_EQ(runTool({QStringLiteral("--sqlite"), store, QStringLiteral("--articles"), QStringLiteral("20"),
                       QStringLiteral("--force"), QStringLiteral("--settings"), settings},
                      &errors),
              0)
        << str(errors);
    QFile after(settings);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Byte equality shows that the forced rerun left the existing settings file untouched.
    EXPECT_EQ(after.readAll(), kept);
}

} // namespace
