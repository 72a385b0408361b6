/*
 * Tests how list documents are read back and laid out for paper. writeCountList builds a count
 * list through ListWriter and the listframe helpers, and ListTableReader must return its rows,
 * head lines and cell styles. The PaperLayout tests print such lists and the golden list files to
 * PDF, then read the result with the external pdfinfo and pdftotext tools. They check that every
 * page carries title, page number, header and foot, that no row or value is split, that no word is
 * lost, and that column widths and orientation fit the paper. The page boundaries of the long list
 * are compared with a golden text file.
 */
#include "lists/core/listframe.h"
#include "lists/core/listtablereader.h"
#include "lists/core/listwriter.h"
#include "lists/ui/listpagination.h"
#include "lists/ui/pagedocument.h"
#include "listsfixture.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vk::test {

namespace {

// The fourteen header captions; their number is the 14 cells expected per header and data row and
// the 14 column widths checked below.
const char *const kCountColumns[] = {"ArtNr.", "Typ", "Bez.", "Hersteller", "Lagerort", "Lfd.Nr.", "Inv.Nr.",
                                     "Ser.Nr.", "Status", "Lagerort", "Standort", "Datum von/bis", "Gezählt M",
                                     "Gezählt V"};

// A count list as the count list writes it: a foot to sign, group headings,
// articles with their pieces, long free texts, and a second table after a
// heading line, the way the difference list ends.
QString writeCountList(const QString &folder, int articles)
{
    ScriptedPrompter prompter;
    ListWriter writer(prompter, QString());
    const QString path = QDir(folder).filePath(QStringLiteral("invtemp.htm"));
    writer.WriteListHead(path);
    listframe::writeBeginning(writer, QStringLiteral("Inventur-Zählliste"), QStringLiteral("Alle"),
                              QStringLiteral("15.03.2024 09:30:05"), QStringLiteral("ARTNR,LAGERORT"),
                              {{QStringLiteral("Filiale:"), QStringLiteral("ZENTR"), {}, {}}});
    // First section: header cells, then a tfoot of three cells with the lines for date and
    // signature, which the reader reports as the header row's foot.
    listframe::beginSection(writer);
    for (const char *caption : kCountColumns)
        listframe::headerCell(writer, QString::fromUtf8(caption), QStringLiteral("5%"));
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    writer.WriteLine(QStringLiteral("<tfoot>"));
    writer.WriteLine(QStringLiteral("<tr>"));
    writer.WriteCell(QStringLiteral("&nbsp;"), QStringLiteral("left"), {}, QStringLiteral("klein"), QStringLiteral("top"));
    writer.WriteCell(QStringLiteral("<br>Datum"), QStringLiteral("left"), QStringLiteral("25%"), QStringLiteral("klein"), QStringLiteral("top"));
    writer.WriteCell(QStringLiteral("<br>Unterschrift"), QStringLiteral("left"), QStringLiteral("25%"), QStringLiteral("klein"), QStringLiteral("top"));
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</tfoot>"));
    int inventoryNumber = 100000;
    for (int a = 1; a <= articles; ++a) {
        // A two-cell group heading row before articles 1, 11, 21, ...; a / 10 + 1 numbers them 1,
        // 2, 3, ...
        if (a % 10 == 1) {
            writer.WriteLine(QStringLiteral("<tr>"));
            listframe::dataCell(writer, QStringLiteral("BAUSTELLE"), QStringLiteral("left"), QStringLiteral("ZwiSumme"));
            listframe::dataCell(writer, QStringLiteral("GRUPPE %1").arg(a / 10 + 1), QStringLiteral("left"), QStringLiteral("ZwiSumme"));
            writer.WriteLine(QStringLiteral("</tr>"));
        }
        // p runs from 0 to pieces, so an article gets pieces + 1 rows, the first also holding the
        // article columns; only when pieces is 0 does its single row stop after five cells, with
        // no inventory number.
        const int pieces = a % 4;
        for (int p = 0; p <= pieces; ++p) {
            // Every fifth article uses the highlighted class.
            const QString cls = a % 5 == 0 ? QStringLiteral("kleinhigr") : QStringLiteral("kleinnormal");
            writer.WriteLine(QStringLiteral("<tr>"));
            const bool first = p == 0;
            listframe::dataCell(writer, first ? QStringLiteral("BM-%1").arg(a, 5, 10, QLatin1Char('0')) : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, first ? QStringLiteral("DPU 2550H") : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, first ? QStringLiteral("Rüttelplatte R%1 mit Wasserberieselung und Gummimatte&nbsp;").arg(a) : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, first ? QStringLiteral("Wacker Neuson&nbsp;") : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, first ? QStringLiteral("ZENTR-A01&nbsp;") : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            if (first && pieces == 0) {
                writer.WriteLine(QStringLiteral("</tr>"));
                continue;
            }
            listframe::dataCell(writer, QString::number(p + 1), QStringLiteral("right"), cls);
            // inventoryNumber counts up from 100001 over every row that reaches here; for 60
            // articles that is 15 × 2 + 15 × 3 + 15 × 4 = 135 rows (a % 4 equal to 1, 2 and 3),
            // the count the page test expects.
            listframe::dataCell(writer, QString::number(++inventoryNumber), QStringLiteral("left"), cls);
            listframe::dataCell(writer, QStringLiteral("WN%1&nbsp;").arg(7720000 + a * 10 + p), QStringLiteral("left"), cls);
            listframe::dataCell(writer, p == 1 ? QStringLiteral("MIET") : QString(), QStringLiteral("left"), cls);
            listframe::dataCell(writer, QStringLiteral("N03&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, p == 1 ? QStringLiteral("Baustelle Südpark&nbsp;") : QStringLiteral("&nbsp;"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, p == 1 ? QStringLiteral("02.03.2024-25.04.2024") : QStringLiteral("-"), QStringLiteral("left"), cls);
            listframe::dataCell(writer, QStringLiteral("&nbsp;"), QStringLiteral("center"), cls);
            listframe::dataCell(writer, QStringLiteral("&nbsp;"), QStringLiteral("center"), cls);
            writer.WriteLine(QStringLiteral("</tr>"));
        }
    }
    // After the first table closes, a one-cell text row and a second three-column table follow.
    listframe::endSection(writer);
    writer.WriteLine(QStringLiteral("<tr>"));
    writer.WriteCell(QStringLiteral("<br><b>Inventur-Erfassung ohne Artikel</b><br>"), QStringLiteral("left"), {},
                     QStringLiteral("fett"), QStringLiteral("top"));
    writer.WriteLine(QStringLiteral("</tr>"));
    listframe::beginSection(writer);
    for (const char *caption : {"ArtNr.", "Inv.Nr.", "Datum"})
        listframe::headerCell(writer, QString::fromUtf8(caption), QStringLiteral("10%"));
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    for (int i = 1; i <= 3; ++i) {
        writer.WriteLine(QStringLiteral("<tr>"));
        listframe::dataCell(writer, QStringLiteral("X-90000%1").arg(i), QStringLiteral("left"), QStringLiteral("kleinnormal"));
        listframe::dataCell(writer, QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("left"), QStringLiteral("kleinnormal"));
        listframe::dataCell(writer, QStringLiteral("14.03.2024"), QStringLiteral("left"), QStringLiteral("kleinnormal"));
        writer.WriteLine(QStringLiteral("</tr>"));
    }
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return path;
}

// Waits at most 60 s and returns only standard output, as UTF-8; a tool that cannot be started
// leaves an empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &pdf)
{
    // When pdfinfo prints no Pages line, the empty capture converts to 0.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s*(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString pageText(const QString &pdf, int page)
{
    // -f and -l both set to page extract that page alone, -layout keeps the columns side by side
    // on each text line, and "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The page boundaries expected in tests/lists/golden/paper; with
// VK_UPDATE_GOLDEN=1 written anew.
::testing::AssertionResult matchesPaperGolden(const QString &name, const QString &actual)
{
    // VK_LISTS_GOLDEN_DIR is a macro set when building; the paper files sit in its paper
    // subfolder.
    const QString path = QDir(QStringLiteral(VK_LISTS_GOLDEN_DIR)).filePath(QStringLiteral("paper/") + name);
    QFile file(path);
    // With VK_UPDATE_GOLDEN=1 the actual text is written and the check passes, so a run in that
    // mode records rather than tests.
    if (qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        file.write(actual.toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString();
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected\n" << expected.toStdString() << "got\n" << actual.toStdString();
}

QStringList allMatches(const QString &text, const QRegularExpression &pattern)
{
    QStringList found;
    // Collects the whole text of each non-overlapping match, in text order.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    return found;
}

} // namespace

TEST(ListTableReader, ReadsTheRowsOfAListDocument)
{
    QTemporaryDir dir;
    ListTableReader reader;
    // Two articles keep the list short: a heading row, two rows for article 1 and three for
    // article 2.
    ASSERT_TRUE(reader.open(writeCountList(dir.path(), 2)));
    EXPECT_EQ(reader.title(), QStringLiteral("Inventur-Zählliste Alle"));
    EXPECT_EQ(reader.stand(), QStringLiteral("15.03.2024 09:30:05"));
    // The head lines come from the Stand line, the sort order and the one filter, in the order the
    // frame writes them.
    EXPECT_EQ(reader.headLines(), QStringList({QStringLiteral("Stand: 15.03.2024 09:30:05"),
                                               QStringLiteral("Sortiert nach ARTNR,LAGERORT"),
                                               QStringLiteral("Filiale: ZENTR")}));
    EXPECT_TRUE(reader.style(QStringLiteral("ZwiSumme")).bold);
    // No cell of this list uses kleingelb, so its style cannot come from the rows.
    EXPECT_EQ(reader.style(QStringLiteral("kleingelb")).background, QColor(Qt::yellow));

    QStringList seen;
    ListRow row;
    QList<qint64> starts;
    while (reader.next(row)) {
        starts.append(row.start);
        QStringList cells;
        for (const ListCell &cell : row.cells)
            cells.append(cell.text);
        // Each row is summed up as kind letter, cell count, first cell text with line breaks shown
        // as |, and number of foot cells; the 3 on the first header row is the tfoot with its
        // three cells.
        const char *kind = row.kind == ListRow::Header ? "H" : row.kind == ListRow::Text ? "T" : "D";
        seen.append(QString::fromLatin1(kind) + QString::number(row.cells.size()) + QLatin1Char(' ')
                    + cells.first().replace(QLatin1Char('\n'), QLatin1Char('|')) + QLatin1Char('/')
                    + QString::number(row.foot.size()));
    }
    EXPECT_EQ(seen, QStringList({
                        QStringLiteral("H14 ArtNr./3"),
                        QStringLiteral("D2 BAUSTELLE/0"),
                        QStringLiteral("D14 BM-00001/0"),
                        QStringLiteral("D14 /0"),
                        QStringLiteral("D14 BM-00002/0"),
                        QStringLiteral("D14 /0"),
                        QStringLiteral("D14 /0"),
                        QStringLiteral("T1 |Inventur-Erfassung ohne Artikel|/0"),
                        QStringLiteral("H3 ArtNr./0"),
                        QStringLiteral("D3 X-900001/0"),
                        QStringLiteral("D3 X-900002/0"),
                        QStringLiteral("D3 X-900003/0"),
                    }));
    // Reading on from a row's start gives that row again.
    reader.seek(starts[4]);
    // starts[4] is the fifth row read, the first row of article 2; its seventh cell holds 100003
    // because article 1 used 100001 and 100002, and the Lfd.Nr. cell was written right-aligned,
    // read back as 'r'.
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.cells.first().text, QStringLiteral("BM-00002"));
    EXPECT_EQ(row.cells[6].text, QStringLiteral("100003"));
    EXPECT_EQ(row.cells[5].alignment, 'r');
}

TEST(ListTableReader, PlainTextOfCells)
{
    // Cell HTML paired with the plain text expected: a trailing &nbsp; or space goes, a lone
    // &nbsp; gives an empty string, <br> becomes a line break and entities are decoded.
    const std::pair<const char *, const char *> cases[] = {
        {"Leitbake mit Fu\xc3\x9f&nbsp;", "Leitbake mit Fu\xc3\x9f"},
        {"&nbsp;", ""},
        {"<br><b>Ohne Artikel</b><br>", "\nOhne Artikel\n"},
        {"A &amp; B &lt;C&gt;", "A & B <C>"},
        {"5,00 ", "5,00"},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(ListTableReader::plainText(QString::fromUtf8(html)), QString::fromUtf8(text)) << html;
    bool bold = false;
    // The optional second argument reports whether the cell was bold.
    ListTableReader::plainText(u"<b>x</b>", &bold);
    EXPECT_TRUE(bold);
}

class PaperLayout : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the PDF under one fixed name in the temp folder, so each call replaces the last;
    // VK_LISTS_KEEP names a folder where a copy is kept for viewing.
    QString pdfOf(const QString &list, const PageSetup &setup = PageSetup())
    {
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("liste.pdf"));
        EXPECT_TRUE(printHtmlToPdf(list, pdf, setup));
        const QString keep = qEnvironmentVariable("VK_LISTS_KEEP");
        if (!keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("zaehlliste.pdf")));
        return pdf;
    }
    QTemporaryDir dir;
};

TEST_F(PaperLayout, EveryPageHasTitleHeaderFootAndFooterAndNoRowOrValueIsBroken)
{
    // Sixty articles give more than two pages.
    const QString pdf = pdfOf(writeCountList(dir.path(), 60));
    const int pages = pdfPageCount(pdf);
    ASSERT_GT(pages, 2);
    static const QRegularExpression article(QStringLiteral("BM-\\d{5}"));
    static const QRegularExpression inventory(QStringLiteral("\\b1\\d{5}\\b"));
    static const QRegularExpression description(QStringLiteral("\\bR(\\d+)\\b"));
    QStringList articles;
    QStringList inventories;
    QString boundaries;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(pdf, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Inventur-Zählliste Alle")));
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)));
        EXPECT_TRUE(text.contains(QStringLiteral("Stand: 15.03.2024 09:30:05")));
        // Sort order and filter lines appear on page 1 only, while title, Stand and page number
        // repeat on every page.
        EXPECT_EQ(text.contains(QStringLiteral("Sortiert nach")), page == 1) << "the head lines once";
        const QStringList onPage = allMatches(text, article);
        if (!onPage.isEmpty()) {
            // Pages with articles must also repeat the column header and the signature foot.
            EXPECT_TRUE(text.contains(QStringLiteral("Gezählt")));
            EXPECT_TRUE(text.contains(QStringLiteral("Unterschrift")));
            // The description of each article is on the page of its number:
            // the rows are whole.
            QStringList described;
            // Each description holds R and its article number, so R7 gives BM-00007; this list per
            // page must equal the article numbers on the page, which fails if parts of a row fall
            // on different pages.
            for (const QString &size : allMatches(text, description))
                described.append(QStringLiteral("BM-%1").arg(size.mid(1).toInt(), 5, 10, QLatin1Char('0')));
            EXPECT_EQ(described, onPage);
            // Records the first and last article of each page for the golden comparison.
            boundaries += QStringLiteral("Seite %1: %2 - %3\n").arg(page).arg(onPage.first(), onPage.last());
        }
        articles += onPage;
        inventories += allMatches(text, inventory);
        // Values stay on one line.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // The date range is the widest single value; its start must never appear without its
            // end on the same text line.
            if (line.contains(QStringLiteral("02.03.2024"))) {
                EXPECT_TRUE(line.contains(QStringLiteral("02.03.2024-25.04.2024"))) << line.toStdString();
            }
        }
    }
    QStringList expectedArticles;
    for (int a = 1; a <= 60; ++a)
        expectedArticles.append(QStringLiteral("BM-%1").arg(a, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(articles, expectedArticles);
    EXPECT_EQ(inventories.size(), 135) << "every piece once, none broken";
    // The second table ends the list, so its last row must be on the last page.
    EXPECT_TRUE(pageText(pdf, pages).contains(QStringLiteral("X-900003")));
    EXPECT_TRUE(matchesPaperGolden(QStringLiteral("zaehl_seiten.txt"), boundaries));
}

// Every list document of the golden files comes out on paper with all its
// content: each word of each cell is on a page, whole.
TEST_F(PaperLayout, NothingOfTheGoldenListsIsLostOnPaper)
{
    // Golden lists of this folder and of the takeover tests; more than ten are required, so an
    // empty or moved folder cannot pass.
    const QDir lists(QStringLiteral(VK_LISTS_GOLDEN_DIR));
    QStringList files;
    for (const QString &name : lists.entryList({QStringLiteral("*.htm")}, QDir::Files))
        files.append(lists.filePath(name));
    const QDir takeOver(lists.filePath(QStringLiteral("../../takeover/golden")));
    for (const QString &name : takeOver.entryList({QStringLiteral("*.htm")}, QDir::Files))
        files.append(takeOver.filePath(name));
    ASSERT_GT(files.size(), 10);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ListTableReader reader;
        ASSERT_TRUE(reader.open(file));
        QStringList words;
        ListRow row;
        while (reader.next(row)) {
            for (const ListCell &cell : row.cells)
                words += cell.text.split(QRegularExpression(QStringLiteral("[\\s\\x{a0}]+")), Qt::SkipEmptyParts);
        }
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("golden.pdf"));
        ASSERT_TRUE(printHtmlToPdf(file, pdf, PageSetup()));
        const int pages = pdfPageCount(pdf);
        ASSERT_GE(pages, 1);
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The footer of the last page reads Seite N von N, with N the page count.
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
        EXPECT_TRUE(text.contains(reader.title()));
        QStringList missing;
        for (const QString &word : words) {
            // A word broken by a line end or cut off at the page edge would not be found.
            if (!text.contains(word))
                missing.append(word);
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PaperLayout, CountColumnsLeaveRoomToWriteAndWideListsTurnTheSheet)
{
    const QString list = writeCountList(dir.path(), 30);
    struct Case
    {
        const char *name;
        bool chosen;
        bool landscape;
        QPageLayout::Orientation expected;
    };
    // With nothing chosen, the 14-column list is expected to turn the sheet to landscape; an
    // orientation chosen in the setup wins.
    const Case cases[] = {
        {"nothing chosen", false, false, QPageLayout::Landscape},
        {"portrait chosen", true, false, QPageLayout::Portrait},
        {"landscape chosen", true, true, QPageLayout::Landscape},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageSetup setup;
        setup.orientationChosen = c.chosen;
        setup.landscape = c.landscape;
        ListPagination pages;
        ASSERT_TRUE(pages.open(list));
        // listPageSetup settles the orientation from the list and the setup, preparePrinter
        // applies it, and the printer's own layout is what is checked.
        const PageSetup used = listPageSetup(pages, setup);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        preparePrinter(printer, used);
        EXPECT_EQ(printer.pageLayout().orientation(), c.expected);
        pages.setPaper(PaperMetrics::of(printer), used);
        pages.layoutThrough(1000);
        ASSERT_TRUE(pages.isComplete());
        // Two sections: the main table and the table after the text row.
        ASSERT_EQ(pages.sectionCount(), 2);
        const QList<double> widths = pages.columnWidthsCm(0);
        ASSERT_EQ(widths.size(), 14);
        double total = 0;
        for (double w : widths)
            total += w;
        // A4 widths in cm; the columns together must span the paper less the left and right
        // margins, to within 0.05 cm.
        const double paperWidth = c.expected == QPageLayout::Landscape ? 29.7 : 21.0;
        EXPECT_NEAR(total, paperWidth - setup.marginLeft - setup.marginRight, 0.05) << "the table fills the page";
        if (c.expected == QPageLayout::Landscape) {
            // Columns 12 and 13 are Gezählt M and Gezählt V, given at least 2.5 cm in landscape to
            // write counts in by hand.
            EXPECT_GE(widths[12], 2.5);
            EXPECT_GE(widths[13], 2.5);
        }
        // The free text takes more than a value column.
        EXPECT_GT(widths[2], widths[5]);
    }
}

} // namespace vk::test
