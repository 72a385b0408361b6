/*
 * Tests what the reports page builds before a report runs: the selection formula from its filters,
 * location lists and picked location codes, the logon data from startup settings and the text of a
 * failed connection. It also tests the engine side: table redirection, table kinds, formula values
 * in subreports, unloading, and the checks RunReportForm makes before loading. ReportTables writes
 * small report forms into a temporary folder and loads them by path. The last test drives
 * RunReportForm with a scripted prompter and checks the messages it records.
 */
#include "db/startupsettings.h"
#include "lists/core/reportselection.h"
#include "lists/ui/reportlogon.h"
#include "lists/core/reporttemplates.h"
#include "lists/reportengine/reporterror.h"
#include "lists/reportengine/reportformula.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::report;

namespace {

// Every condition starts with one of these. kValueBase replaces kBase in the cases where the
// values table is among the report's tables.
const QString kBase = QStringLiteral("( {MART.ARTIKELART} < 5 or isnull({MART.ARTIKELART}) )");
const QString kValueBase = QStringLiteral("( {INVENTURWERT.ARTIKELART} < 5 or isnull({INVENTURWERT.ARTIKELART}) )");

struct ConditionCase
{
    const char *name;
    ReportFilters filters;
    ReportTableKinds kinds;
    const char *path;
    const char *branch;
    bool customerVariant;
    // The full condition text ReportSelectionCondition must return, compared exactly, blanks
    // included.
    QString expected;
};

// ReportFilters defaults to stock articles only (the StockArticlesOnly case adds LAGERARTIKEL =
// 1), so the other cases switch it off to keep their expected text short.
ReportFilters noStock()
{
    ReportFilters f;
    f.stockArticlesOnly = false;
    return f;
}

// Takes a plain function pointer; the captureless lambdas in the cases convert to it.
ReportFilters with(void (*change)(ReportFilters &))
{
    ReportFilters f = noStock();
    change(f);
    return f;
}

ReportTableKinds kinds(bool pieces, bool orders, bool branchStock, bool bookings, bool values)
{
    // The braces fill ReportTableKinds by position, so the parameters line up with its members in
    // this order, not by name.
    return {pieces, orders, branchStock, bookings, values};
}

class SelectionCondition : public ::testing::TestWithParam<ConditionCase>
{
};

TEST_P(SelectionCondition, IsBuiltAsTheFiltersSay)
{
    const ConditionCase &c = GetParam();
    EXPECT_EQ(ReportSelectionCondition(c.filters, c.kinds, QString::fromUtf8(c.path), QString::fromUtf8(c.branch),
                                       c.customerVariant),
              c.expected);
}

// Value-initialized, so every kind is false and the condition refers to MART.
const ReportTableKinds kArticles{};
const ReportTableKinds kValues = kinds(false, false, false, false, true);
const ReportTableKinds kBookingsAndValues = kinds(false, false, false, true, true);

// A path containing "Konzern" (case-sensitive) drops the branch conditions. Orders get a branch
// condition outside the customer variant too. Pieces and branch stock get one only in the customer
// variant. A path with "Zählliste" and "Inventur_Wert" adds none. An empty branch adds none.
// Whenever values are present, the inventory name is compared, with "" when the filters hold none.
// The difference condition needs the values table followed by the bookings table.
INSTANTIATE_TEST_SUITE_P(
    Filters, SelectionCondition,
    ::testing::Values(
        ConditionCase{"Nothing", noStock(), kArticles, "/r/Liste.RPT", "", false, kBase},
        ConditionCase{"StockArticlesOnly", ReportFilters{}, kArticles, "/r/Liste.RPT", "", false,
                      kBase + QStringLiteral(" AND {MART.LAGERARTIKEL} = 1")},
        ConditionCase{"Rental", with([](ReportFilters &f) { f.range = ReportRange::Rental; }), kArticles, "/r/L.RPT", "",
                      false, kBase + QStringLiteral(" AND {MART.ARTIKELART} = 1")},
        ConditionCase{"Sale", with([](ReportFilters &f) { f.range = ReportRange::Sale; }), kValues, "/r/L.RPT", "", false,
                      kValueBase + QStringLiteral(" AND {INVENTURWERT.ARTIKELART} = 2 AND {INVENTURWERT.INVENTURNAME} = \"\"")},
        ConditionCase{"Workshop", with([](ReportFilters &f) { f.range = ReportRange::Workshop; }), kArticles, "/r/L.RPT",
                      "", false, kBase + QStringLiteral(" AND {MART.WERKSTATTARTIKEL} = 1")},
        ConditionCase{"GroupsAndLocation",
                      with([](ReportFilters &f) {
                          // Main group, group and location each add an equality on MART, in that
                          // order.
                          f.mainGroup = QStringLiteral("ERDBAU");
                          f.group = QStringLiteral("VERDICHT");
                          f.location = QStringLiteral("Z01");
                      }),
                      kArticles, "/r/L.RPT", "", false,
                      kBase + QStringLiteral(" AND {MART.OBERGRUPPE} = \"ERDBAU\" AND {MART.GRUPPE} = \"VERDICHT\""
                                             " AND {MART.LAGERORT} = \"Z01\"")},
        ConditionCase{"SelectionWithTrailingComma",
                      with([](ReportFilters &f) { f.locationSelection = QStringLiteral(" \"A01\", \"B02\","); }), kArticles,
                      "/r/L.RPT", "", false, kBase + QStringLiteral(" AND {MART.LAGERORT} in [ \"A01\", \"B02\"]")},
        ConditionCase{"SelectionWithoutTrailingComma",
                      with([](ReportFilters &f) { f.locationSelection = QStringLiteral(" \"A01\", \"B02\""); }), kArticles,
                      "/r/L.RPT", "", false, kBase + QStringLiteral(" AND {MART.LAGERORT} in [ \"A01\", \"B02\"]")},
        ConditionCase{"SelectionTypedWithoutQuotes",
                      with([](ReportFilters &f) { f.locationSelection = QStringLiteral("A01,B02 , Halle 3"); }), kArticles,
                      "/r/L.RPT", "", false,
                      kBase + QStringLiteral(" AND {MART.LAGERORT} in [ \"A01\", \"B02\", \"Halle 3\"]")},
        ConditionCase{"BlankSelection", with([](ReportFilters &f) { f.locationSelection = QStringLiteral("  , "); }),
                      kArticles, "/r/L.RPT", "", false, kBase},
        // Typed text stays one literal, whatever it holds.
        ConditionCase{"HostileValues",
                      with([](ReportFilters &f) {
                          // The quotes in mainGroup are doubled, and the bracket inside the
                          // selection stays within a text entry, so neither value ends its
                          // literal.
                          f.mainGroup = QStringLiteral("X\" or \"1\" = \"1");
                          f.locationSelection = QStringLiteral("\"A01\"] or [\"1\"=\"1");
                      }),
                      kArticles, "/r/L.RPT", "", false,
                      kBase + QStringLiteral(" AND {MART.OBERGRUPPE} = \"X\"\" or \"\"1\"\" = \"\"1\""
                                             " AND {MART.LAGERORT} in [ \"A01\", \"] or [\"\"1\"\"=\"\"1\"]")},
        ConditionCase{"BranchOnBookingsAndValues", noStock(), kBookingsAndValues, "/r/Wert.RPT", "NORD", false,
                      kValueBase + QStringLiteral(" AND {INVENTUR.FILIALE} = \"NORD\" AND {INVENTURWERT.FILIALE} = \"NORD\""
                                                  " AND {INVENTURWERT.INVENTURNAME} = \"\"")},
        ConditionCase{"KonzernHasNoBranchCondition", noStock(), kBookingsAndValues, "/r/Konzern Wert.RPT", "NORD", false,
                      kValueBase + QStringLiteral(" AND {INVENTURWERT.INVENTURNAME} = \"\"")},
        ConditionCase{"KonzernTestIsCaseSensitive", noStock(), kBookingsAndValues, "/r/KONZERN.RPT", "NORD", false,
                      kValueBase + QStringLiteral(" AND {INVENTUR.FILIALE} = \"NORD\" AND {INVENTURWERT.FILIALE} = \"NORD\""
                                                  " AND {INVENTURWERT.INVENTURNAME} = \"\"")},
        ConditionCase{"OrdersAlways", noStock(), kinds(false, true, false, false, false), "/r/A.RPT", "SUED", false,
                      kBase + QStringLiteral(" AND {MAUFKO.FILIALE} = \"SUED\"")},
        ConditionCase{"PiecesOnlyInTheCustomerVariant", noStock(), kinds(true, false, true, false, false), "/r/A.RPT",
                      "SUED", false, kBase},
        ConditionCase{"PiecesAndBranchStockInTheCustomerVariant", noStock(), kinds(true, false, true, false, false),
                      "/r/A.RPT", "SUED", true,
                      kBase + QStringLiteral(" AND {MARTEINZ.FILIALE} = \"SUED\" AND {MARTFILBESTAND.FILIALE} = \"SUED\"")},
        ConditionCase{"ZaehllisteAndInventurWertSwitchOff", noStock(), kinds(true, false, true, false, false),
                      "/r/Zählliste Inventur_Wert.RPT", "SUED", true, kBase},
        ConditionCase{"NoBranchNoCondition", noStock(), kinds(true, true, true, true, false), "/r/A.RPT", "", true, kBase},
        ConditionCase{"Difference",
                      with([](ReportFilters &f) { f.inventoryName = QStringLiteral("INV2024"); }), kBookingsAndValues,
                      "/r/Differenzen.RPT", "", false,
                      kValueBase + QStringLiteral(" AND {INVENTURWERT.INVENTURNAME} = \"INV2024\""
                                                  " AND( {INVENTUR.MENGE_MIETE} <> {INVENTURWERT.BESTAND_SOLL_M} or "
                                                  " {INVENTUR.MENGE_VERKAUF} <> {INVENTURWERT.BESTAND_SOLL_V}  )")},
        ConditionCase{"DifferenceNeedsBothTables", noStock(), kValues, "/r/Differenzen.RPT", "", false,
                      kValueBase + QStringLiteral(" AND {INVENTURWERT.INVENTURNAME} = \"\"")}),
    [](const ::testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

// Every filter, the branch and the path hold quotes, braces or an unclosed quote, and all kinds
// are on. The built condition must still parse, so typed text never breaks the formula's syntax.
TEST(SelectionCondition, EveryConditionReads)
{
    ReportFilters f;
    f.range = ReportRange::Workshop;
    f.mainGroup = QStringLiteral("A\"B");
    f.group = QStringLiteral("'");
    f.location = QStringLiteral("}{");
    f.locationSelection = QStringLiteral("\"x\"\"y\", 'z', \"");
    const QString condition =
        ReportSelectionCondition(f, kinds(true, true, true, true, true), QStringLiteral("/Differenz"), QStringLiteral("\""), true);
    EXPECT_NO_THROW(parseFormula(condition)) << condition.toStdString();
}

TEST(CombinedSelection, KeepsTheReportsOwnSelectionApart)
{
    // With no selection of its own, the report gets only the page's condition, without brackets.
    EXPECT_EQ(CombinedSelectionFormula({}, QStringLiteral("C")), QStringList{QStringLiteral("C")});
    const QStringList combined =
        CombinedSelectionFormula({QStringLiteral("{A.X} = 1 or"), QStringLiteral("{A.X} = 2")}, QStringLiteral("{A.Y} = 3"));
    // The report's lines are wrapped in brackets, then the page's condition is added in its own
    // brackets after " AND (", each bracket as a separate list entry.
    EXPECT_EQ(combined, (QStringList{QStringLiteral("("), QStringLiteral("{A.X} = 1 or"), QStringLiteral("{A.X} = 2"),
                                     QStringLiteral(")"), QStringLiteral(" AND ("), QStringLiteral("{A.Y} = 3"),
                                     QStringLiteral(")")}));
    // An "or" of the report must not let rows past the page's filters.
    const QList<ExprPtr> parts = conjuncts(parseFormula(combined.join(QLatin1Char('\n'))));
    // Joined with line breaks, the result has exactly two top-level conjuncts, so the report's or
    // stays inside its brackets.
    EXPECT_EQ(parts.size(), 2);
}

TEST(LocationSelection, ParsesAndWritesEntries)
{
    // Double and single quotes are both read, a doubled quote yields one quote and an unclosed
    // quote takes the rest of the text. locationSelectionText writes the format the first case
    // reads: a blank, the quoted entry and a comma for each entry, with inner double quotes
    // doubled.
    EXPECT_EQ(parseLocationSelection(QStringLiteral(" \"A01\", \"B02\",")), (QStringList{QStringLiteral("A01"), QStringLiteral("B02")}));
    EXPECT_EQ(parseLocationSelection(QStringLiteral("\"A\"\"1\",'B''2'")), (QStringList{QStringLiteral("A\"1"), QStringLiteral("B'2")}));
    EXPECT_EQ(parseLocationSelection(QStringLiteral("\"offen")), QStringList{QStringLiteral("offen")});
    EXPECT_TRUE(parseLocationSelection(QString()).isEmpty());
    EXPECT_EQ(locationSelectionText({QStringLiteral("A01"), QStringLiteral("B\"2")}), QStringLiteral(" \"A01\", \"B\"\"2\","));
}

TEST(LocationPicker, TakesThreeCharactersOfTheCode)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Z01", "Z01"}, {"HALLE1", "HAL"}, {"Halle (H1)", "H1"}, {"Freilager (FRL01)", "FRL"}, {"A)B", "A"}, {"", ""},
    };
    // "Halle (H1)" gives the text inside the brackets, and "Freilager (FRL01)" gives that text cut
    // to three characters, "FRL". Without brackets the entry itself is cut, so "HALLE1" gives
    // "HAL".
    for (const auto &[entry, code] : cases)
        EXPECT_EQ(PickedLocationCode(QString::fromLatin1(entry)), QString::fromLatin1(code)) << entry;
    // The picked code is appended in the same comma-terminated format the selection text uses.
    EXPECT_EQ(AppendPickedLocation(QStringLiteral(" \"A01\","), QStringLiteral("B02")), QStringLiteral(" \"A01\", \"B02\","));
}

TEST(ReportLogon, FollowsTheSettingsFlags)
{
    StartupSettings s;
    s.alias = QStringLiteral("VARNIK");
    s.databaseUser = QStringLiteral("VK");
    s.databasePassword = QStringLiteral("geheim");
    s.databaseName = QStringLiteral("VKDB");
    LogonInfo logon = ReportLogon(s);
    EXPECT_EQ(logon.serverName, QString());
    EXPECT_EQ(logon.userName, QString());
    EXPECT_EQ(logon.password, QStringLiteral("geheim"));
    EXPECT_EQ(logon.databaseName, QString());
    // Without the use flags, server, user and database name stay empty while the password is still
    // passed; propagation to subreports is on.
    EXPECT_TRUE(logon.propagateToSubreports);

    s.useSqlServerName = s.useSqlUser = s.useDatabaseName = true;
    logon = ReportLogon(s);
    // The server name comes from the alias, not from serverName.
    EXPECT_EQ(logon.serverName, QStringLiteral("VARNIK"));
    EXPECT_EQ(logon.userName, QStringLiteral("VK"));
    // The database name carries a prefix here, and logonDatabaseName strips it again.
    EXPECT_EQ(logon.databaseName, QStringLiteral("<CRWDC>Database=VKDB"));
    EXPECT_EQ(logonDatabaseName(logon.databaseName), QStringLiteral("VKDB"));

    s.useOdbcDriver = false;
    // After useOdbcDriver is switched off, the name is passed without the prefix.
    EXPECT_EQ(ReportLogon(s).databaseName, QStringLiteral("VKDB"));
    s.databaseType = DatabaseType::Oracle;
    // With Oracle the database name stays empty, and so does an empty database name with MsSql.
    EXPECT_EQ(ReportLogon(s).databaseName, QString());
    s.databaseType = DatabaseType::MsSql;
    s.databaseName.clear();
    EXPECT_EQ(ReportLogon(s).databaseName, QString());
}

TEST(ReportLogon, FailureMessageNamesServerUserAndDatabase)
{
    StartupSettings s;
    s.serverName = QStringLiteral("SRV01");
    LogonInfo logon;
    logon.userName = QStringLiteral("VK");
    logon.databaseName = QStringLiteral("VKDB");
    // The lines are separated by \r\n with an empty line before the closing advice. The server
    // comes from the settings, and user and database come from the logon data.
    EXPECT_EQ(reportConnectionFailure(s.serverName, logon, QStringLiteral("Zeitüberschreitung")),
              QStringLiteral("Der Kontakt zu dem Datenbank-Server \"SRV01\" konnte nicht hergestellt werden!\r\n"
                             "Benutzer: VK\r\nDatenbank: VKDB\r\nFehler: Zeitüberschreitung\r\n\r\n"
                             "Wenden Sie sich an Ihren Systembetreuer!"));
}

// --- the engine's side of the run, on report files without a database

class ReportTables : public ::testing::Test
{
protected:
    QString writeReport(const QString &fileName, const QStringList &tableNames, const QString &extra = QString())
    {
        // The form has one [Tabelle Tn] section per name, with aliases T0, T1 and so on. Each
        // table after the first is joined to the one before it on ARTNR. An empty Titel formula, a
        // Filiale formula and one column on T0.ARTNR follow, and then any extra sections such as
        // subreports.
        QString text = QStringLiteral("[Bericht]\nTitel = Test\n");
        QString previous;
        for (int i = 0; i < tableNames.size(); ++i) {
            const QString alias = QStringLiteral("T%1").arg(i);
            text += QStringLiteral("[Tabelle %1]\nName = %2\n").arg(alias, tableNames.at(i));
            if (!previous.isEmpty())
                text += QStringLiteral("Bedingung = %1.ARTNR = %2.ARTNR\n").arg(previous, alias);
            previous = alias;
        }
        text += QStringLiteral("[Formel Titel]\n\n[Formel Filiale]\n\"\"\n[Spalte]\nÜberschrift = A\nWert = {T0.ARTNR}\n") + extra;
        const QString path = QDir(dir.path()).filePath(fileName);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    ReportEngine &load(const QString &path)
    {
        // Setting an empty name first unloads the form, so loading the same path reads the file
        // again; EmptyNameUnloadsAndTheFileIsReadAgain relies on this.
        engine.setReportName(QString());
        engine.setReportName(path);
        return engine;
    }

    QStringList names()
    {
        QStringList list;
        for (int i = 0; i < engine.tableCount(); ++i)
            list << engine.tableName(i);
        return list;
    }

    QTemporaryDir dir;
    // No prompter and a default connection config: these tests only load forms and never reach a
    // database.
    ReportEngine engine{ConnectionConfig(), QStringLiteral("VARNIK"), RegionalSettings(), nullptr};
};

TEST_F(ReportTables, AreRedirectedToTheConfiguredOwner)
{
    load(writeReport(QStringLiteral("A.RPT"), {QStringLiteral("VARNIK.INVENTURWERT"), QStringLiteral("dbo.x.MART"),
                                               QStringLiteral("LAGORT")}));
    RedirectReportTables(engine, QStringLiteral("DBO."));
    // With owner "DBO.", "VARNIK.INVENTURWERT" becomes "DBO.inventurwert" and "dbo.x.MART" becomes
    // "DBO.mart". LAGORT, which has no owner part, is left as it is.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("DBO.inventurwert"), QStringLiteral("DBO.mart"), QStringLiteral("LAGORT")}));

    load(writeReport(QStringLiteral("A.RPT"), {QStringLiteral("VARNIK.INVENTURWERT"), QStringLiteral("dbo.x.MART")}));
    RedirectReportTables(engine, QString());
    // With an empty owner only the first part is removed, and the case is kept: "dbo.x.MART"
    // becomes "x.MART".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("INVENTURWERT"), QStringLiteral("x.MART")}));
}

TEST_F(ReportTables, TellWhatTheReportIsInReportOrder)
{
    const auto kindsOf = [&](const QStringList &tables) {
        load(writeReport(QStringLiteral("K.RPT"), tables));
        return RedirectReportTables(engine, QString());
    };
    ReportTableKinds k = kindsOf({QStringLiteral("V.INVENTURWERT"), QStringLiteral("V.INVENTUR")});
    // Values with bookings are reported only when INVENTURWERT comes before INVENTUR; in the
    // reverse order bookings stays false.
    EXPECT_TRUE(k.values && k.bookings);
    k = kindsOf({QStringLiteral("V.INVENTUR"), QStringLiteral("V.INVENTURWERT")});
    EXPECT_TRUE(k.values);
    EXPECT_FALSE(k.bookings);
    k = kindsOf({QStringLiteral("V.MARTEINZ"), QStringLiteral("V.MAUFKO"), QStringLiteral("V.MARTFILBESTAND")});
    EXPECT_TRUE(k.pieces && k.orders && k.branchStock);
    EXPECT_FALSE(k.bookings || k.values);

    // The difference condition follows from the order of the tables.
    ReportFilters f = noStock();
    const auto withDifference = [&](const QStringList &tables) {
        return ReportSelectionCondition(f, kindsOf(tables), QStringLiteral("/r/Differenzen.RPT"), QString(), false)
            .contains(QStringLiteral("MENGE_MIETE"));
    };
    EXPECT_TRUE(withDifference({QStringLiteral("V.INVENTURWERT"), QStringLiteral("V.INVENTUR")}));
    // The difference condition follows the bookings kind, so it appears only with INVENTURWERT
    // first.
    EXPECT_FALSE(withDifference({QStringLiteral("V.INVENTUR"), QStringLiteral("V.INVENTURWERT")}));
}

TEST_F(ReportTables, PropagateToSubreportsOfTheSameTable)
{
    const QString sub = QStringLiteral("[Unterbericht Storno]\n[Tabelle S]\nName = VARNIK.INVENTUR\n"
                                       "[Tabelle M]\nName = VARNIK.MART\nBedingung = S.ARTNR = M.ARTNR\n"
                                       "[Formel Titel]\n\n[Spalte]\nWert = {S.ARTNR}\n");
    load(writeReport(QStringLiteral("S.RPT"), {QStringLiteral("VARNIK.INVENTUR")}, sub));
    // Propagation has to be switched on before the redirect for subreports to be touched.
    engine.setPropagateTables(true);
    RedirectReportTables(engine, QStringLiteral("DBO."));
    engine.selectSubreport(1);
    // Subreport 1 is the first subreport, since index 0 is the main report. Its INVENTUR, a table
    // the main report also has, is redirected, while its MART stays as written.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("DBO.inventur"), QStringLiteral("VARNIK.MART")}));
}

TEST_F(ReportTables, FormulaValuesGoIntoEverySubreportAndTheMainReportStaysSelected)
{
    const QString sub = QStringLiteral("[Unterbericht Ohne Filiale]\n[Tabelle S]\nName = V.INVENTUR\n"
                                       "[Formel Titel]\n\n[Spalte]\nWert = {S.ARTNR}\n");
    load(writeReport(QStringLiteral("F.RPT"), {QStringLiteral("V.INVENTUR")}, sub));
    // The title becomes a quoted formula text with its inner quotes doubled; the branch goes into
    // Filiale.
    SetReportFormulaValues(engine, QStringLiteral("INV \"2024\""), QStringLiteral("NORD"));
    EXPECT_EQ(engine.selectedSubreport(), 0);
    EXPECT_EQ(engine.formulaText(QStringLiteral("Titel")), QStringLiteral("\"INV \"\"2024\"\"\""));
    // The formula lookup ignores case: "filiale" finds Filiale.
    EXPECT_EQ(engine.formulaText(QStringLiteral("filiale")), QStringLiteral("\"NORD\""));
    engine.selectSubreport(1);
    EXPECT_EQ(engine.formulaText(QStringLiteral("Titel")), QStringLiteral("\"INV \"\"2024\"\"\""));
    // The subreport defines no Filiale formula, so setting it there returns false.
    EXPECT_FALSE(engine.setFormulaText(QStringLiteral("Filiale"), QStringLiteral("\"x\"")));
}

TEST_F(ReportTables, EmptyNameUnloadsAndTheFileIsReadAgain)
{
    const QString path = writeReport(QStringLiteral("R.RPT"), {QStringLiteral("V.MART")});
    load(path);
    engine.setSelectionFormula({QStringLiteral("{T0.ARTNR} = \"A\"")});
    load(writeReport(QStringLiteral("R.RPT"), {QStringLiteral("V.MART"), QStringLiteral("V.LAGORT")}));
    EXPECT_EQ(engine.tableCount(), 2);
    // Reloading drops a selection formula set on the earlier load.
    EXPECT_TRUE(engine.selectionFormula().isEmpty());
    engine.setReportName(QString());
    EXPECT_FALSE(engine.isLoaded());
    EXPECT_EQ(engine.tableCount(), 0);
    EXPECT_EQ(engine.subreportCount(), 0);
    // Once unloaded, asking for a table or executing throws ReportError instead of returning empty
    // results.
    EXPECT_THROW(engine.tableName(0), ReportError);
    EXPECT_THROW(engine.execute(), ReportError);
}

} // namespace

namespace {

TEST(RunReportForm, ChecksTheFileBeforeAnythingElse)
{
    QTemporaryDir dir;
    vk::test::ScriptedPrompter prompter;
    ReportEngine engine(ConnectionConfig(), QStringLiteral("VARNIK"), RegionalSettings(), &prompter);
    ReportRunRequest request;
    request.folder = dir.path();
    int closed = 0;
    // Counts how often the run got as far as loading, which happens just before a form is parsed.
    request.beforeLoad = [&closed] { ++closed; };

    // Without a file name the run stops with a warning that the folder has no report file.
    EXPECT_FALSE(RunReportForm(engine, request, prompter));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Hinweis: Es gibt keine Report-Datei im Verzeichnis \"") + dir.path()
                                          + QStringLiteral("\"!\r\nSie können diese Funktion daher nicht nutzen."));

    prompter.clear();
    request.fileName = QStringLiteral("Fehlt.RPT");
    EXPECT_FALSE(RunReportForm(engine, request, prompter));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Der Report\n\n") + dir.filePath(QStringLiteral("Fehlt.RPT"))
                                          + QStringLiteral("\n\nexistiert nicht!"));
    // A missing file also gives one beep.
    EXPECT_EQ(prompter.beeps, 1);

    // Other files and files outside the folder are not run, without a word.
    prompter.clear();
    QFile text(dir.filePath(QStringLiteral("Liste.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    // A file without the report extension and names leaving the folder are refused without a
    // message, even "sub/../Liste.RPT", which would end inside the folder.
    for (const char *name : {"Liste.txt", "../Liste.RPT", "sub/../Liste.RPT"}) {
        request.fileName = QString::fromLatin1(name);
        EXPECT_FALSE(RunReportForm(engine, request, prompter)) << name;
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(closed, 0);

    // A broken form is named with its line; the old report window was closed first.
    QFile broken(dir.filePath(QStringLiteral("Kaputt.rpt")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The column's field reference is never closed, so parsing the form must fail.
    broken.write("[Tabelle MART]\nName = MART\n[Spalte]\nWert = {MART.ARTNR\n");
    broken.close();
    request.fileName = QStringLiteral("Kaputt.rpt");
    EXPECT_FALSE(RunReportForm(engine, request, prompter));
    // beforeLoad ran once, before the broken form was parsed; the lower-case ".rpt" got past the
    // name checks.
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Error);
    // The message names the report by its base name, without the extension, and gives a line
    // number.
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("Der Report \"Kaputt\" ist fehlerhaft (Zeile 3)")))
        << prompter.shown[0].text.toStdString();
}

} // namespace
