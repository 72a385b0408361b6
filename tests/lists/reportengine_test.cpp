/*
 * Runs the demo report forms through the report engine against each test database and compares
 * what they list with plain SQL over the same tables. ReportRun reduces a report's CSV to one
 * sorted column, and valuationArticles builds the matching query, so each test can state its
 * expectation as SQL. Other tests cover golden HTML and CSV output, conditions the engine
 * evaluates itself, and how faults and failed logons reach the prompter. The last suite covers
 * storage-location templates and the picker and inventory lists. Both suites are instantiated once
 * per engine from testEngines.
 */
#include "common/silentabort.h"
#include "lists/core/reporttemplates.h"
#include "lists/reportengine/reportengine.h"
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// File names of demo forms handed to run; their base names also name the golden files.
const QString kValuation = QStringLiteral("Inventurbewertung.RPT");
const QString kDifferences = QStringLiteral("Differenzen nach Gruppen.RPT");
const QString kProtocol = QStringLiteral("Zählprotokoll.RPT");

// The detail rows of a document's CSV, without the caption line.
QList<QStringList> csvRows(const report::ReportDocument &document)
{
    QStringList lines = document.csv.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << csvFields(lines.at(i));
    return rows;
}

// Takes the list by value and sorts the copy, so the row order of the report and of the SQL does
// not matter.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class ReportRun : public ReportStoreTest
{
protected:
    // Column `index` of every row of the report's CSV, sorted.
    QStringList reportColumn(const QString &file, const ReportFilters &filters, int index, const QString &branch = {})
    {
        // When run yields nothing, the prompter's last text is printed to explain the failure.
        const auto document = run(file, filters, branch);
        EXPECT_TRUE(document.has_value()) << prompter.lastText().toStdString();
        QStringList values;
        // A failed run gives an empty list, so the comparison that follows fails instead of
        // dereferencing an empty result.
        if (document) {
            for (const QStringList &row : csvRows(*document))
                values << row.value(index);
        }
        return sorted(values);
    }

    // The valuation report's articles as plain SQL finds them.
    QStringList valuationArticles(const QString &where)
    {
        // The query ends in "and ", so the caller's where fragment completes it. "1 = 1" keeps
        // every article of INV2024 and "1 = 0" keeps none.
        return sorted(column(QStringLiteral("select W.ARTNR from ~INVENTURWERT W left outer join ~MART M on M.ARTNR = W.ARTNR"
                                            " where W.INVENTURNAME = 'INV2024' and ")
                             + where));
    }
};

TEST_P(ReportRun, EveryFilterOfThePageNarrowsTheValuation)
{
    // One filter setting. change edits the default filters, where is the SQL condition that should
    // select the same articles, and empty states whether that condition finds none.
    struct Case
    {
        const char *name;
        void (*change)(ReportFilters &);
        const char *where;
        bool empty;
    };
    // Lagerortauswahl shows the selection format: quoted names, each followed by a comma, become
    // an IN list. The two Feindlich cases put quotes and "or" into the typed text. The group then
    // finds no article, and of the selection only Z01 is kept.
    const Case cases[] = {
        {"Standard", [](ReportFilters &) {}, "M.LAGERARTIKEL = 1", false},
        {"Miete", [](ReportFilters &f) { f.range = ReportRange::Rental; }, "M.LAGERARTIKEL = 1 and W.ARTIKELART = 1", false},
        {"Verkauf", [](ReportFilters &f) { f.range = ReportRange::Sale; }, "M.LAGERARTIKEL = 1 and W.ARTIKELART = 2", false},
        {"Werkstatt", [](ReportFilters &f) { f.range = ReportRange::Workshop; },
         "M.LAGERARTIKEL = 1 and W.WERKSTATTARTIKEL = 1", false},
        {"AuchOhneLager", [](ReportFilters &f) { f.stockArticlesOnly = false; }, "1 = 1", false},
        {"Obergruppe", [](ReportFilters &f) { f.mainGroup = QStringLiteral("ERDBAU"); },
         "M.LAGERARTIKEL = 1 and W.OBERGRUPPE = 'ERDBAU'", false},
        {"Gruppe",
         [](ReportFilters &f) {
             f.mainGroup = QStringLiteral("ERDBAU");
             f.group = QStringLiteral("VERDICHT");
         },
         "M.LAGERARTIKEL = 1 and W.OBERGRUPPE = 'ERDBAU' and W.GRUPPE = 'VERDICHT'", false},
        {"Lagerort", [](ReportFilters &f) { f.location = QStringLiteral("Z02"); },
         "M.LAGERARTIKEL = 1 and W.LAGERORT = 'Z02'", false},
        {"Lagerortauswahl", [](ReportFilters &f) { f.locationSelection = QStringLiteral(" \"Z01\", \"Z03\","); },
         "M.LAGERARTIKEL = 1 and W.LAGERORT in ('Z01', 'Z03')", false},
        {"AndereInventur", [](ReportFilters &f) { f.inventoryName = QStringLiteral("INV1999"); }, "1 = 0", true},
        // Typed text is a value, never a part of the statement.
        {"FeindlicheGruppe", [](ReportFilters &f) { f.group = QStringLiteral("VERDICHT' or '1'='1"); }, "1 = 0", true},
        {"FeindlicheAuswahl",
         [](ReportFilters &f) { f.locationSelection = QStringLiteral("\"Z01\"] or [\"1\"=\"1"); },
         "M.LAGERARTIKEL = 1 and W.LAGERORT = 'Z01'", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh default filters, so the changes made by earlier cases do not
        // carry over.
        ReportFilters filters = defaultFilters();
        c.change(filters);
        const QStringList expected = valuationArticles(QString::fromLatin1(c.where));
        // Checks the expectation itself, so a case meant to find articles cannot pass just because
        // both sides are empty.
        EXPECT_EQ(expected.isEmpty(), c.empty);
        // Report column 1 is compared with W.ARTNR.
        EXPECT_EQ(reportColumn(kValuation, filters, 1), expected);
        // A run that works must not show any message.
        EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    }
    EXPECT_GT(column(QStringLiteral("select count(*) from ~MART")).value(0).toInt(), 0);
}

TEST_P(ReportRun, BranchConditionLimitsTheBookings)
{
    // Moves the bookings with even protocol numbers 2 to 14 to branch NORD. Run with NORD, the
    // protocol must list exactly those that the SQL below keeps, and a branch without bookings
    // must list nothing.
    exec(QStringLiteral("update ~INVENTUR set FILIALE='NORD' where PROTNR in (2, 4, 6, 8, 10, 12, 14)"));
    const QStringList expected = sorted(column(QStringLiteral(
        "select I.INVENTARNR from ~INVENTUR I inner join ~MART M on M.ARTNR = I.ARTNR"
        " where I.FILIALE = 'NORD' and I.BUCHART in (1, 2) and I.INVENTURNAME = 'INV2024' and M.LAGERARTIKEL = 1")));
    ASSERT_FALSE(expected.isEmpty());
    // Column 5 of the protocol's CSV is compared with I.INVENTARNR.
    EXPECT_EQ(reportColumn(kProtocol, defaultFilters(), 5, QStringLiteral("NORD")), expected);
    EXPECT_TRUE(reportColumn(kProtocol, defaultFilters(), 5, QStringLiteral("SUED")).isEmpty());
}

TEST_P(ReportRun, DifferenceReportShowsOnlyDeviatingBookings)
{
    // One booking that matches the book stock exactly must drop out.
    const QString article = column(QStringLiteral("select ARTNR from ~INVENTUR where PROTNR = 1")).value(0);
    // Book stock for rental and for sale of the article booked under protocol 1; the size check
    // below requires one value from each query.
    const QStringList book = column(QStringLiteral("select BESTAND_SOLL_M from ~INVENTURWERT where INVENTURNAME = 'INV2024'"
                                                   " and ARTNR = '%1'").arg(article))
                             + column(QStringLiteral("select BESTAND_SOLL_V from ~INVENTURWERT where INVENTURNAME = 'INV2024'"
                                                     " and ARTNR = '%1'").arg(article));
    ASSERT_EQ(book.size(), 2);
    // Setting the counted quantities equal to the book stock means protocol 1 shows no difference.
    // SqlDecimalText renders each number as decimal text for this database's statements.
    exec(QStringLiteral("update ~INVENTUR set MENGE_MIETE = %1, MENGE_VERKAUF = %2 where PROTNR = 1")
             .arg(db->format().SqlDecimalText(book[0]), db->format().SqlDecimalText(book[1])));
    const QStringList expected = sorted(column(QStringLiteral(
        "select I.INVENTARNR from ~INVENTURWERT W inner join ~INVENTUR I on I.ARTNR = W.ARTNR and I.INVENTURNAME = W.INVENTURNAME"
        " left outer join ~MART M on M.ARTNR = W.ARTNR where W.INVENTURNAME = 'INV2024' and I.BUCHART in (1, 2)"
        " and M.LAGERARTIKEL = 1 and (I.MENGE_MIETE <> W.BESTAND_SOLL_M or I.MENGE_VERKAUF <> W.BESTAND_SOLL_V)")));
    ASSERT_FALSE(expected.isEmpty());
    // Column 4 of the difference report is compared with I.INVENTARNR.
    const QStringList shown = reportColumn(kDifferences, defaultFilters(), 4);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(shown.contains(column(QStringLiteral("select INVENTARNR from ~INVENTUR where PROTNR = 1")).value(0)));
}

TEST_P(ReportRun, DemoReportsMatchTheirGoldenFiles)
{
    for (const QString &file : {kValuation, kDifferences, kProtocol}) {
        SCOPED_TRACE(file.toStdString());
        const auto document = run(file, defaultFilters());
        ASSERT_TRUE(document.has_value()) << prompter.lastText().toStdString();
        const QString base = QFileInfo(file).completeBaseName();
        expectGolden(base + QStringLiteral(".html"), document->html);
        // Only the valuation report's CSV has a golden file; the other two forms are checked by
        // their HTML alone.
        if (file == kValuation)
            expectGolden(base + QStringLiteral(".csv"), document->csv);
    }
}

// The [Auswahl] mixes a field, a formula reference and string joining with &. The expected rows
// come from the same filter written in SQL, so the result must match whichever parts the engine
// does not hand to the database.
TEST_P(ReportRun, ConditionsTheDatabaseCannotTakeAreEvaluatedInMemory)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Frei.RPT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Tabelle M]\nName = VARNIK.MART\n"
                              "[Formel Frei]\n{M.BESTANDSOLL} - {M.BESTANDNICHTDISP}\n"
                              "[Auswahl]\n{M.ARTIKELART} = 1 and {@Frei} > 2 and {M.ARTNR} & \"\" <> \"RP-00001\"\n"
                              "[Spalte]\nWert = {M.ARTNR}\n")
                   .toUtf8());
    file.close();
    auto engine = newEngine();
    engine->setReportName(file.fileName());
    RedirectReportTables(*engine, QString());
    // execute returns the document directly, with no optional to check.
    const auto document = engine->execute(today());
    QStringList shown;
    for (const QStringList &row : csvRows(document))
        shown << row.value(0);
    const QStringList expected = column(QStringLiteral(
        "select ARTNR from ~MART where ARTIKELART = 1 and BESTANDSOLL - BESTANDNICHTDISP > 2 and ARTNR <> 'RP-00001'"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(sorted(shown), sorted(expected));
}

TEST_P(ReportRun, FaultsOfAReportAreShown)
{
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so each file is complete before a run reads it.
    const auto write = [&](const QString &name, const QString &text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    // The page's condition reads MART, so every report names it.
    write(QStringLiteral("Rechnen.RPT"), QStringLiteral("[Tabelle MART]\nName = V.MART\n[Auswahl]\n{MART.ARTNR} * 2 = 4\n"
                                                        "[Spalte]\nWert = {MART.ARTNR}\n"));
    // Names a table the database lacks, so this fault only shows when the statement runs.
    write(QStringLiteral("Tabelle.RPT"), QStringLiteral("[Tabelle MART]\nName = V.GIBTESNICHT\n[Spalte]\nWert = {MART.ARTNR}\n"));
    // The column uses alias X, which no [Tabelle] section declares.
    write(QStringLiteral("Feld.RPT"), QStringLiteral("[Tabelle MART]\nName = V.MART\n[Spalte]\nWert = {X.ARTNR}\n"));
    auto engine = newEngine();
    ReportRunRequest request;
    request.folder = dir.path();
    request.filters = defaultFilters();
    request.filters.stockArticlesOnly = false;
    request.logon = ReportLogon(settings);

    request.fileName = QStringLiteral("Rechnen.RPT");
    // A definition fault returns false and leaves its text with the prompter, which the German
    // message checked next confirms.
    EXPECT_FALSE(RunReportForm(*engine, request, prompter));
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Rechnen ist nur mit Zahlen möglich."))) << prompter.lastText().toStdString();

    request.fileName = QStringLiteral("Feld.RPT");
    EXPECT_FALSE(RunReportForm(*engine, request, prompter));
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("Die Tabelle X kommt im Report"))) << prompter.lastText().toStdString();

    // A database error is shown once and ends the action.
    prompter.clear();
    request.fileName = QStringLiteral("Tabelle.RPT");
    // The two definition faults above return false, but this run throws SilentAbort, and its
    // single message is a warning.
    EXPECT_THROW(RunReportForm(*engine, request, prompter), SilentAbort);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Warning);
}

TEST_P(ReportRun, FailedLogonIsShownAndNothingRuns)
{
    // Asks for a server by an alias the program does not know, so the logon fails before any
    // report runs.
    settings.useSqlServerName = true;
    settings.alias = QStringLiteral("ANDERSWO");
    settings.serverName = QStringLiteral("SRV01");
    EXPECT_FALSE(run(kValuation, defaultFilters()));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].icon, MsgIcon::Error);
    // The whole text is fixed and joined by CRLF: server name, empty user and database lines, the
    // reason naming the alias, and the closing advice.
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Der Kontakt zu dem Datenbank-Server \"SRV01\" konnte nicht hergestellt werden!\r\n"
                             "Benutzer: \r\nDatenbank: \r\nFehler: Der Datenbank-Server \"ANDERSWO\" ist nicht bekannt.\r\n\r\n"
                             "Wenden Sie sich an Ihren Systembetreuer!"));

    // The program's own alias and its user are accepted.
    prompter.clear();
    settings.alias = QStringLiteral("VARNIK");
    settings.useSqlUser = true;
    settings.databaseUser = config.user;
    EXPECT_TRUE(run(kValuation, defaultFilters())) << prompter.lastText().toStdString();
}

TEST_P(ReportRun, ServersRefuseAWrongPassword)
{
    if (GetParam() == DatabaseType::Sqlite)
        GTEST_SKIP() << "SQLite has no logon";
    settings.useSqlUser = true;
    settings.databaseUser = config.user;
    // A wrong password for the configured user must fail, with the server's reason after "Fehler:
    // ".
    settings.databasePassword = QStringLiteral("falsch");
    EXPECT_FALSE(run(kValuation, defaultFilters()));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("\r\nFehler: "))) << prompter.shown[0].text.toStdString();
}

// Runs the suite once per engine from testEngines, with test names from engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportRun, ::testing::ValuesIn(vk::test::testEngines()), vk::test::engineName);

// --- storage-location templates and the page's lists

class LocationTemplates : public ReportStoreTest
{
};

// Expected stored form of a saved text: trimmed, with each apostrophe replaced by the character
// 0x00B4. Both loaded selections and template names come back in this form.
QString storedForm(const QString &text)
{
    QString stored = text.trimmed();
    stored.replace(QLatin1Char('\''), QChar(0x00B4));
    return stored;
}

// Names containing quotes, statement text, blanks, umlauts, wildcard characters and a backslash
// must each save, load and list in their stored form.
TEST_P(LocationTemplates, SaveLoadAndReplaceWhateverTheName)
{
    const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("a\"b"),
                               QStringLiteral("'; DROP TABLE TAVPARAMTEXT; --"), QStringLiteral("  Blanks  "),
                               QStringLiteral("Ümlaute ß"), QStringLiteral("%_*"), QStringLiteral("back\\slash")};
    // Each selection contains its own template's name, so no two stored texts are alike.
    for (const QString &name : names)
        SaveLocationTemplate(*db, name, QStringLiteral(" \"Z01\", \"") + name + QStringLiteral("\","));
    for (const QString &name : names)
        EXPECT_EQ(LoadLocationTemplate(*db, name), storedForm(QStringLiteral(" \"Z01\", \"") + name + QStringLiteral("\",")))
            << name.toStdString();

    // Zentrale Hallen is already present before the saves, which is also the + 1 in the count
    // below.
    QStringList expectedNames{QStringLiteral("Zentrale Hallen")};
    for (const QString &name : names)
        expectedNames << storedForm(name);
    EXPECT_EQ(sorted(LocationTemplateNames(*db)), sorted(expectedNames));

    // Saving under an existing name replaces that template's text, so the count stays at
    // names.size() + 1.
    SaveLocationTemplate(*db, QStringLiteral("O'Brien"), QStringLiteral(" \"N01\","));
    EXPECT_EQ(LoadLocationTemplate(*db, QStringLiteral("O'Brien")), QStringLiteral("\"N01\","));
    EXPECT_EQ(column(QStringLiteral("select count(*) from ~TAVPARAMTEXT where PROGRAMMTEIL_ID = 99999")).value(0).toInt(),
              names.size() + 1);
    // An unknown name loads as an empty string.
    EXPECT_EQ(LoadLocationTemplate(*db, QStringLiteral("Gibt es nicht")), QString());
}

TEST_P(LocationTemplates, PickerAndInventoryNames)
{
    // The picker leaves out locations already in the selection and lists no location twice.
    const QStringList offered = PickerLocations(*db, QStringLiteral(" \"Z01\", \"N02\","));
    EXPECT_FALSE(offered.contains(QStringLiteral("Z01")));
    EXPECT_FALSE(offered.contains(QStringLiteral("N02")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Z02")));
    EXPECT_EQ(offered.size(), QSet<QString>(offered.begin(), offered.end()).size());

    // Adds a second inventory name; InventoryNames must list each name once, here INV2023 before
    // INV2024.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE) values ('INV2023', 'X', 'KONZR')"));
    EXPECT_EQ(InventoryNames(*db), (QStringList{QStringLiteral("INV2023"), QStringLiteral("INV2024")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LocationTemplates, ::testing::ValuesIn(vk::test::testEngines()), vk::test::engineName);

} // namespace
