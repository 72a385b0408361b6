/*
 * Checks that parseReportDefinition turns the sectioned key = value text of a report form into a
 * ReportDefinition, and that loadReportFile does the same from disk. One test feeds a text that
 * touches every section and inspects the parsed fields. A parameterised suite feeds malformed
 * texts and expects a ReportError that names the report, the line and the fault. The last two
 * tests read the demo folder's forms and a file stored in a single-byte code page.
 */
#include "lists/reportengine/reportdefinition.h"
#include "lists/reportengine/reporterror.h"
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::report;

namespace {

const QString kMinimal = QStringLiteral("[Tabelle A]\nName = V.MART\n[Spalte]\nWert = {A.ARTNR}\n");

// The text opens with a byte-order mark and a ; comment line and uses CRLF line ends, so the
// parser has to strip all three before it reaches the first section.
TEST(ReportDefinition, ReadsEverySection)
{
    // The second argument is the report's name, which the fault messages quote.
    const ReportDefinition r = parseReportDefinition(QStringLiteral(
        "\xFEFF; Kommentar\r\n"
        "[Bericht]\r\nTitel = Liste {@Titel}\r\nKopfzeile = Eins\r\nKopfzeile = Zwei\r\nFusszeile = Ende\r\n"
        "Ausrichtung = Querformat\r\nExportdatei = liste.csv\r\nLeertext = Nichts da.\r\n"
        "[Tabelle W]\r\nName = VARNIK.INVENTURWERT\r\n"
        "[Tabelle M]\r\nName = VARNIK.MART\r\nVerknüpfung = links\r\nBedingung = M.ARTNR = W.ARTNR\r\n"
        "Bedingung = W.FILIALE = M.FILIALE\r\n"
        "[Formel Titel]\r\n\"\"\r\n"
        "[Formel Wert]\r\n{W.BESTAND_IST_M}\r\n  * {W.DEKPREIS}\r\n\r\n"
        "[Auswahl]\r\n; nur Miete\r\n{W.ARTIKELART} = 1\r\n"
        "[Sortierung]\r\nAufsteigend = {W.ARTNR}\r\nAbsteigend = {@Wert}\r\n"
        "[Gruppe]\r\nWert = {W.OBERGRUPPE}\r\nÜberschrift = Obergruppe\r\nKopf = OG {Gruppe}\r\nFuß = Summe {Anzahl}\r\n"
        "[Spalte]\r\nÜberschrift = Wert\r\nWert = {@Wert}\r\nFormat = Betrag\r\nSumme = ja\r\nBreite = 12\r\n"
        "[Spalte]\r\nUeberschrift = Datum\r\nWert = {W.DATUM}\r\nFormat = Datum\r\nAusrichtung = rechts\r\n"
        "[Unterbericht Rest]\r\nTitel = Rest\r\n[Tabelle S]\r\nName = S\r\n[Spalte]\r\nWert = {S.X}\r\n"),
        QStringLiteral("Liste"));
    // The title keeps its {@Titel} placeholder as written; it is not evaluated while parsing.
    EXPECT_EQ(r.title, QStringLiteral("Liste {@Titel}"));
    // A repeated Kopfzeile key appends a line instead of replacing the earlier one.
    EXPECT_EQ(r.headerLines, (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    EXPECT_EQ(r.footerLines, QStringList{QStringLiteral("Ende")});
    EXPECT_EQ(r.orientation, PageOrientation::Landscape);
    EXPECT_EQ(r.exportFileName, QStringLiteral("liste.csv"));
    EXPECT_EQ(r.emptyText, QStringLiteral("Nichts da."));
    // Table S follows [Unterbericht Rest] and belongs to the subreport, so the main report has
    // only W and M.
    ASSERT_EQ(r.tables.size(), 2);
    EXPECT_EQ(r.tables[1].join, JoinKind::Left);
    ASSERT_EQ(r.tables[1].conditions.size(), 2);
    // Written either way round, a condition joins the earlier table to this one.
    EXPECT_EQ(r.tables[1].conditions[0].leftTable, QStringLiteral("W"));
    EXPECT_EQ(r.tables[1].conditions[0].rightField, QStringLiteral("ARTNR"));
    // Formula lookup ignores case, since "wert" finds [Formel Wert]. The continuation line keeps
    // its break and indent, CRLF becomes LF, and the trailing blank line is dropped.
    EXPECT_EQ(r.formula(QStringLiteral("wert"))->text, QStringLiteral("{W.BESTAND_IST_M}\n  * {W.DEKPREIS}"));
    // The ; line inside [Auswahl] is a comment, so one condition remains.
    EXPECT_EQ(r.selection, QStringList{QStringLiteral("{W.ARTIKELART} = 1")});
    ASSERT_EQ(r.sortKeys.size(), 2);
    EXPECT_TRUE(r.sortKeys[1].descending);
    ASSERT_EQ(r.groups.size(), 1);
    EXPECT_EQ(r.groups[0].footer, QStringLiteral("Summe {Anzahl}"));
    ASSERT_EQ(r.columns.size(), 2);
    // Format = Betrag right-aligns the first column even though it has no Ausrichtung key.
    EXPECT_TRUE(r.columns[0].total && r.columns[0].alignRight);
    EXPECT_EQ(r.columns[0].widthPercent, 12);
    // This column spells its heading key Ueberschrift, and the parse accepts that spelling as well
    // as Überschrift.
    EXPECT_TRUE(r.columns[1].alignRight);
    // The sections after [Unterbericht Rest] fill the subreport, with its own tables and columns.
    ASSERT_EQ(r.subreports.size(), 1);
    EXPECT_EQ(r.subreports[0].name, QStringLiteral("Rest"));
    EXPECT_EQ(r.subreports[0].tables[0].name, QStringLiteral("S"));
}

// One malformed input: name becomes the test name, text is parsed, and reason must appear in the
// error message.
struct BadDefinition
{
    const char *name;
    QString text;
    const char *reason; // part of the message
};

class ReportDefinitionRejects : public ::testing::TestWithParam<BadDefinition>
{
};

// Parsing must throw ReportError. Its message starts with the report name and the opening of the
// line reference, so a reason such as "Zeile 5): ..." also pins the line number.
TEST_P(ReportDefinitionRejects, NamingTheFault)
{
    try {
        parseReportDefinition(GetParam().text, QStringLiteral("Test"));
        // Reached only when parsing returned without throwing.
        FAIL() << "accepted";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Der Report \"Test\" ist fehlerhaft (Zeile ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().reason))) << e.message().toStdString();
    }
}

// The last argument uses each case's name as its test name, so the names must be unique, valid
// identifiers. In BadSelection, counting from 1, position 9 of {A.X} = "offen is where the
// unclosed quote stands. In ColumnWithoutValue the reported line is 3, the [Spalte] header.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReportDefinitionRejects,
    ::testing::Values(
        BadDefinition{"Empty", QString(), "keine [Tabelle]"},
        BadDefinition{"NoColumn", QStringLiteral("[Tabelle A]\nName = MART\n"), "keine [Spalte]"},
        BadDefinition{"UnknownSection", kMinimal + QStringLiteral("[Makro]\n"), "Zeile 5): Unbekannter Abschnitt [Makro]"},
        BadDefinition{"UnknownKey", QStringLiteral("[Bericht]\nSQL = select 1\n") + kMinimal, "Zeile 2): Unbekannter Schlüssel \"SQL\""},
        BadDefinition{"TextBeforeSection", QStringLiteral("Titel = X\n") + kMinimal, "vor dem ersten Abschnitt"},
        BadDefinition{"NoKeyValue", QStringLiteral("[Bericht]\nTitel\n") + kMinimal, "Schlüssel = Wert"},
        BadDefinition{"SqlAsTableName", QStringLiteral("[Tabelle A]\nName = MART; DROP TABLE MART\n[Spalte]\nWert = {A.X}\n"),
                      "Ungültiger Tabellenname"},
        BadDefinition{"QuotedTableName", QStringLiteral("[Tabelle A]\nName = \"MART\"\n[Spalte]\nWert = {A.X}\n"),
                      "Ungültiger Tabellenname"},
        BadDefinition{"AliasWithBlank", QStringLiteral("[Tabelle A B]\nName = MART\n"), "Kurznamen"},
        BadDefinition{"DoubleTable", kMinimal + QStringLiteral("[Tabelle A]\nName = MART\n"), "doppelt"},
        BadDefinition{"NotJoined", kMinimal + QStringLiteral("[Tabelle B]\nName = LAGORT\n"),
                      "Zeile 5): Die Tabelle B ist mit keiner vorher genannten Tabelle verbunden"},
        BadDefinition{"JoinToLaterTable",
                      QStringLiteral("[Tabelle A]\nName = MART\nBedingung = A.X = B.Y\n[Tabelle B]\nName = L\n"),
                      "vorher genannten"},
        BadDefinition{"JoinWithSql",
                      kMinimal + QStringLiteral("[Tabelle B]\nName = L\nBedingung = A.X = B.Y OR 1=1\n"),
                      "TABELLE.FELD = TABELLE.FELD"},
        BadDefinition{"BadFormat", kMinimal + QStringLiteral("Format = Euro\n"), "\"Euro\" ist nicht erlaubt"},
        BadDefinition{"BadWidth", kMinimal + QStringLiteral("Breite = 0\n"), "Breite"},
        BadDefinition{"BadSelection", kMinimal + QStringLiteral("[Auswahl]\n{A.X} = \"offen\n"),
                      "Zeile 5): Auswahl: Fehler in der Formel an Position 9"},
        BadDefinition{"BadFormula", kMinimal + QStringLiteral("[Formel F]\n1 +\n"), "Formel @F"},
        BadDefinition{"ColumnWithoutValue", QStringLiteral("[Tabelle A]\nName = MART\n[Spalte]\nÜberschrift = X\n"),
                      "Zeile 3): Spalte \"X\": Wert fehlt"},
        BadDefinition{"ReportAfterSubreport", kMinimal + QStringLiteral("[Unterbericht U]\n[Bericht]\n"), "vor dem ersten"},
        BadDefinition{"SubreportWithoutColumns", kMinimal + QStringLiteral("[Unterbericht U]\n[Tabelle B]\nName = L\n"),
                      "Unterbericht \"U\" hat keine [Spalte]"}),
    [](const ::testing::TestParamInfo<BadDefinition> &info) { return std::string(info.param.name); });

// Every .RPT form in the demo folder must parse, have a column and define a formula named Titel.
// At least three forms are required, so an empty or wrong folder fails rather than passing with no
// files checked.
TEST(ReportDefinition, TheDemoFormsRead)
{
    const QStringList files = QDir(vk::test::demoReportFolder()).entryList({QStringLiteral("*.RPT")}, QDir::Files);
    ASSERT_GE(files.size(), 3);
    for (const QString &file : files) {
        const ReportDefinition r = loadReportFile(QDir(vk::test::demoReportFolder()).filePath(file));
        EXPECT_FALSE(r.columns.isEmpty()) << file.toStdString();
        EXPECT_NE(r.formula(QStringLiteral("Titel")), nullptr) << file.toStdString();
    }
}

TEST(ReportDefinition, FileInTheWindowsCodePageReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Alt.RPT"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte \xE4 on its own is not valid UTF-8, so the expected Zählliste only comes out if the
    // loader falls back to a single-byte code page for this file.
    file.write(QByteArray("[Bericht]\nTitel = Z\xE4hlliste\n") + kMinimal.toLatin1());
    file.close();
    EXPECT_EQ(loadReportFile(path).title, QStringLiteral("Zählliste"));
    // A missing file throws ReportError instead of yielding an empty definition.
    EXPECT_THROW(loadReportFile(dir.filePath(QStringLiteral("fehlt.RPT"))), ReportError);
}

} // namespace
