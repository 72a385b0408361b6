/*
 * Checks the export of a written list document into CSV or a workbook. writeFixtureList uses
 * ListWriter and the listframe helpers to write a small list into a temporary folder. The first
 * two tests pass that document to ListExport::write with kCountListName, then compare the CSV
 * bytes or read the first sheet back with readFirstSheet. The failure test checks errorText and
 * that an existing target keeps its content. The last test covers proposedFileName and formatFor,
 * which need no document.
 */
#include "lists/core/listexport.h"
#include "lists/core/listframe.h"
#include "lists/core/listwriter.h"
#include "support/scriptedprompter.h"
#include "support/workbookreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk::test {

namespace {

// A small list document with what the lists hold: filter line, a group
// heading, figures with and without grouping, dates with and without time,
// texts a spreadsheet would take for formulas, a second section with its
// own title and header.
QString writeFixtureList(const QString &folder)
{
    ScriptedPrompter prompter;
    ListWriter writer(prompter, QString());
    const QString file = QDir(folder).filePath(QStringLiteral("liste.htm"));
    // An empty path tells the callers that the head could not be written; the export tests assert
    // on it before exporting.
    if (!writer.WriteListHead(file))
        return {};
    // The two title parts become the single first line "Inventur-Zählliste Miete". The time
    // becomes "Stand: …", the sort key becomes "Sortiert nach ARTNR", and the filter label and
    // value are joined by a space. The two percentages are not in either expected export.
    listframe::writeBeginning(writer, QStringLiteral("Inventur-Zählliste "), QStringLiteral("Miete"),
                              QStringLiteral("15.03.2024 09:30:05"), QStringLiteral("ARTNR"),
                              {{QStringLiteral("Art.Obergruppe:"), QStringLiteral("GERÜST"), QStringLiteral("30%"),
                                QStringLiteral("70%")}});
    // Used for both sections, so the export must repeat the five-column header line: in the CSV,
    // and as sheet rows 5 and 11.
    auto header = [&] {
        listframe::beginSection(writer);
        for (const char *caption : {"ArtNr.", "Bez.", "Zähl-Datum", "M.Best.", "Lfd.Nr."})
            listframe::headerCell(writer, QString::fromUtf8(caption), QStringLiteral("5%"));
        writer.WriteLine(QStringLiteral("</tr>"));
        writer.WriteLine(QStringLiteral("</thead>"));
    };
    // Cells from the fourth on are right-aligned like figures. A row with fewer cells than the
    // header, such as the two-cell group heading, is padded in the CSV to five fields
    // ("GERÜST;Bohlen;;;").
    auto row = [&](const QStringList &cells, const QString &cssClass = QStringLiteral("kleinnormal")) {
        writer.WriteLine(QStringLiteral("<tr>"));
        for (int i = 0; i < cells.size(); ++i)
            listframe::dataCell(writer, cells.at(i), i >= 3 ? kRight : kLeft, cssClass);
        writer.WriteLine(QStringLiteral("</tr>"));
    };
    header();
    row({QStringLiteral("GERÜST"), QStringLiteral("Bohlen")}, QStringLiteral("ZwiSumme"));
    // Covers several export rules in one row. The trailing &nbsp; is dropped, so the date reads
    // 15.03.2024. The text with a semicolon and quotes is quoted, with its quotes doubled.
    // "1.234,5" loses its grouping dot: it becomes 1234,5 in the CSV and 1234.5 with format
    // "#,##0.0" in the workbook.
    row({QStringLiteral("100042"), QStringLiteral("Bohle 3,0 m; \"lang\"&nbsp;"), QStringLiteral("15.03.2024&nbsp;"),
         QStringLiteral("1.234,5"), QStringLiteral("1")});
    // "=1+2" and "-Sonderposten" begin like formulas and get a leading apostrophe in the CSV,
    // while the figure "-2,0" stays unprefixed. A lone &nbsp; becomes an empty field.
    row({QStringLiteral("=1+2"), QStringLiteral("-Sonderposten"), QStringLiteral("14.03.2024 10:22:05"),
         QStringLiteral("-2,0"), QStringLiteral("&nbsp;")});
    // The bare "-" in the second cell stays unprefixed in the expected CSV; only "@SUMME(A1)" gets
    // the apostrophe.
    row({QStringLiteral("@SUMME(A1)"), QStringLiteral("-"), QStringLiteral("&nbsp;"), QStringLiteral("0,0"),
         QStringLiteral("12")});
    listframe::endSection(writer);
    writer.WriteLine(QStringLiteral("<tr>"));
    // A caption row between the two sections; it is expected as a one-field line without tags or
    // line breaks.
    writer.WriteCell(QStringLiteral("<br><b>Inventur-Erfassung ohne Artikel</b><br>"), kLeft, QString(),
                     QStringLiteral("fett"), QStringLiteral("top"));
    writer.WriteLine(QStringLiteral("</tr>"));
    header();
    row({QStringLiteral("XY-1"), QStringLiteral("Zeile\u00A0mit Text")});
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return file;
}

// Gives an empty array when the file cannot be opened, so a missing export fails the byte
// comparison instead of crashing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What German spreadsheet programs read without an import dialog: BOM,
// semicolons, decimal comma; quotes only where a field needs them; texts
// that would become formulas behind an apostrophe; every table line as
// wide as its header.
TEST(ListExport, CsvHasTheDocumentsRowsInTheGermanForm)
{
    QTemporaryDir dir;
    const QString list = writeFixtureList(dir.path());
    ASSERT_FALSE(list.isEmpty());
    const QString csv = QDir(dir.path()).filePath(QStringLiteral("liste.csv"));
    ListExport exporter;
    ASSERT_TRUE(exporter.write(list, kCountListName, csv, ListExportFormat::Csv)) << exporter.errorText().toStdString();
    // The expected bytes start with the UTF-8 BOM and end every line with CRLF. An empty line
    // separates the filter line from the header.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
                                + QStringLiteral("Inventur-Zählliste Miete\r\n"
                                                 "Stand: 15.03.2024 09:30:05\r\n"
                                                 "Sortiert nach ARTNR\r\n"
                                                 "Art.Obergruppe: GERÜST\r\n"
                                                 "\r\n"
                                                 "ArtNr.;Bez.;Zähl-Datum;M.Best.;Lfd.Nr.\r\n"
                                                 "GERÜST;Bohlen;;;\r\n"
                                                 "100042;\"Bohle 3,0 m; \"\"lang\"\"\";15.03.2024;1234,5;1\r\n"
                                                 "'=1+2;'-Sonderposten;14.03.2024 10:22:05;-2,0;\r\n"
                                                 "'@SUMME(A1);-;;0,0;12\r\n"
                                                 "Inventur-Erfassung ohne Artikel\r\n"
                                                 "ArtNr.;Bez.;Zähl-Datum;M.Best.;Lfd.Nr.\r\n"
                                                 "XY-1;Zeile\u00A0mit Text;;;\r\n")
                                      .toUtf8();
    EXPECT_EQ(readAll(csv), expected);
}

// Numbers and dates are values with German-looking formats, texts stay
// texts (never formulas), one sheet row per document row, the first header
// frozen and filtered.
TEST(ListExport, WorkbookHoldsValuesInTheDocumentsRows)
{
    QTemporaryDir dir;
    const QString list = writeFixtureList(dir.path());
    ASSERT_FALSE(list.isEmpty());
    const QString xlsx = QDir(dir.path()).filePath(QStringLiteral("Zählliste Inventur 2024.xlsx"));
    ListExport exporter;
    ASSERT_TRUE(exporter.write(list, kCountListName, xlsx, ListExportFormat::Workbook))
        << exporter.errorText().toStdString();
    const WorkbookSheet sheet = readFirstSheet(xlsx);
    ASSERT_TRUE(sheet.read);
    // 13 rows in all: four head lines, one blank, the header, four data rows, the caption, the
    // second header and the last row.
    ASSERT_EQ(sheet.rows.size(), 13);
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("Inventur-Zählliste Miete"));
    EXPECT_EQ(sheet.text(3, 0), QStringLiteral("Art.Obergruppe: GERÜST"));
    EXPECT_TRUE(sheet.rows.at(4).isEmpty());
    EXPECT_EQ(sheet.text(5, 4), QStringLiteral("Lfd.Nr."));
    EXPECT_EQ(sheet.text(6, 1), QStringLiteral("Bohlen"));
    // A7 freezes everything up to and including the first header (sheet row 6). The filter range
    // A6:E13 runs from that header to the last row across the five columns.
    EXPECT_EQ(sheet.frozenTopLeft, QStringLiteral("A7"));
    EXPECT_EQ(sheet.autoFilter, QStringLiteral("A6:E13"));

    struct NumberCase
    {
        int row, column;
        double value;
        const char *format;
    };
    // Each figure keeps its written shape as a format: grouped 1.234,5 gets "#,##0.0", ungrouped
    // -2,0 gets "0.0", and the whole numbers 1 and 12 get "0".
    for (const NumberCase &c : {NumberCase{7, 3, 1234.5, "#,##0.0"}, NumberCase{7, 4, 1, "0"},
                                NumberCase{8, 3, -2, "0.0"}, NumberCase{9, 4, 12, "0"}}) {
        EXPECT_TRUE(sheet.isNumber(c.row, c.column)) << c.row << "/" << c.column;
        EXPECT_DOUBLE_EQ(sheet.text(c.row, c.column).toDouble(), c.value) << c.row << "/" << c.column;
        EXPECT_EQ(sheet.rows.at(c.row).value(c.column).numberFormat, QString::fromLatin1(c.format));
    }
    // 15.03.2024 is day 45366 of Excel's calendar.
    EXPECT_TRUE(sheet.isNumber(7, 2));
    EXPECT_DOUBLE_EQ(sheet.text(7, 2).toDouble(), 45366.0);
    EXPECT_EQ(sheet.rows.at(7).value(2).numberFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_TRUE(sheet.isNumber(8, 2));
    // 14.03.2024 is one day before 45366, so 45365. The time 10:22:05 adds 37325 of the 86400
    // seconds in a day, about 0.432.
    EXPECT_NEAR(sheet.text(8, 2).toDouble(), 45365.0 + (10 * 3600 + 22 * 60 + 5) / 86400.0, 1e-6);
    EXPECT_EQ(sheet.rows.at(8).value(2).numberFormat, QStringLiteral("dd.mm.yyyy hh:mm:ss"));

    // Article numbers stay texts; formula-like texts are texts as written.
    for (const auto &[row, column, text] : {std::tuple{7, 0, "100042"}, std::tuple{8, 0, "=1+2"},
                                            std::tuple{8, 1, "-Sonderposten"}, std::tuple{9, 0, "@SUMME(A1)"}}) {
        const WorkbookCell cell = sheet.rows.at(row).value(column);
        // 100042 would parse as a number, and "=1+2" as a formula, yet both must arrive as plain
        // text exactly as written, without the CSV apostrophe.
        EXPECT_FALSE(cell.formula) << row << "/" << column;
        EXPECT_FALSE(sheet.isNumber(row, column)) << row << "/" << column;
        EXPECT_EQ(cell.value, QString::fromUtf8(text));
    }
    // The cell written as a lone &nbsp; arrives empty.
    EXPECT_TRUE(sheet.rows.at(8).value(4).value.isEmpty());
    EXPECT_EQ(sheet.text(10, 0), QStringLiteral("Inventur-Erfassung ohne Artikel"));
    EXPECT_EQ(sheet.text(11, 0), QStringLiteral("ArtNr."));
    EXPECT_EQ(sheet.text(12, 0), QStringLiteral("XY-1"));
    // Nothing is left beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The sheet is named after the list.
    EXPECT_TRUE(unzipEntry(xlsx, QStringLiteral("xl/workbook.xml")).contains("name=\"Z\xC3\xA4hlliste\""));
}

// A file that cannot be replaced keeps its content and the reason is told;
// a document that is no list is refused.
TEST(ListExport, FailuresLeaveTheTargetAndSayWhy)
{
    QTemporaryDir dir;
    const QString list = writeFixtureList(dir.path());
    ListExport exporter;
    const QString missingFolder = QDir(dir.path()).filePath(QStringLiteral("fehlt/liste.xlsx"));
    for (const ListExportFormat format : {ListExportFormat::Workbook, ListExportFormat::Csv}) {
        // The folder "fehlt" does not exist, so writing fails for both formats, and errorText must
        // name the write failure each time.
        EXPECT_FALSE(exporter.write(list, kCountListName, missingFolder, format));
        EXPECT_TRUE(exporter.errorText().contains(QStringLiteral("konnte nicht geschrieben werden")));
    }
    const QString notAList = QDir(dir.path()).filePath(QStringLiteral("x.htm"));
    QFile other(notAList);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<html><body><p>nichts</p></body></html>");
    other.close();
    const QString target = QDir(dir.path()).filePath(QStringLiteral("alt.csv"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // The HTML has no list structure, so reading fails before anything is written. The "alt"
    // content checked below shows the target was never replaced.
    EXPECT_FALSE(exporter.write(notAList, kCountListName, target, ListExportFormat::Csv));
    EXPECT_TRUE(exporter.errorText().contains(QStringLiteral("konnte nicht gelesen werden")));
    EXPECT_EQ(readAll(target), QByteArray("alt"));
}

TEST(ListExport, ProposedNamesAreValidFileNamesEverywhere)
{
    // A fixed day keeps the expected names stable; the date ends each name in the year-month-day
    // form.
    const QDate day(2026, 12, 13);
    struct Case
    {
        const char *list, *inventory;
        ListExportFormat format;
        const char *expected;
    };
    // The characters : / * ? in the inventory name each become an underscore. An empty inventory
    // name is left out with no double space.
    for (const Case &c : {Case{"Zählliste", "Inventur 2026", ListExportFormat::Workbook, "Zählliste Inventur 2026 2026-12-13.xlsx"},
                          Case{"Differenzliste", "Lager: A/B *neu*?", ListExportFormat::Csv,
                               "Differenzliste Lager_ A_B _neu__ 2026-12-13.csv"},
                          Case{"Übernahme-Protokoll", "", ListExportFormat::Csv, "Übernahme-Protokoll 2026-12-13.csv"}}) {
        EXPECT_EQ(ListExport::proposedFileName(QString::fromUtf8(c.list), QString::fromUtf8(c.inventory), day, c.format),
                  QString::fromUtf8(c.expected));
    }
    // The format is chosen by the extension; "a.CSV" shows that case does not matter.
    EXPECT_EQ(ListExport::formatFor(QStringLiteral("a.CSV")), ListExportFormat::Csv);
    EXPECT_EQ(ListExport::formatFor(QStringLiteral("a.xlsx")), ListExportFormat::Workbook);
}

} // namespace vk::test
