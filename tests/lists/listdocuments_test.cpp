/*
 * Writes the HTML count and difference lists on each test engine. Each document is compared with
 * its golden file and with the document written by the per-article walk that
 * ListDataMode::PerArticle selects. Further tests bound how many statements the prefetched lists
 * run, and check keys that differ in spaces or case, markup in stored texts, the difference rules
 * and the totals traced by hand. Others read printed barcodes back from a PDF and cover the piece
 * feed that reads on a second server connection, including its failure. The helpers rowWith,
 * cellsOfRows and documentNumber read the HTML by plain text search, and LargeStore times the
 * lists against one read of their tables.
 */
#include "listsfixture.h"

#include "db/database.h"
#include "lists/core/countlist.h"
#include "lists/core/differencelist.h"
#include "lists/core/listtablereader.h"
#include "lists/core/listtotals.h"
#include "lists/core/listwriter.h"
#include "lists/core/piecegroups.h"
#include "lists/ui/countlistpage.h"
#include "lists/ui/htmlviewer.h"
#include "lists/ui/pagedocument.h"

#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "session/appcontext.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QImage>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include <functional>

namespace vk::test {

namespace {

// A named change to the default CountListOptions, plus the branch and the multi-store flag handed
// to listContext; the name is also the golden file name.
struct CountCase
{
    const char *name;
    std::function<void(CountListOptions &)> set;
    const char *branch;
    bool multiStore;
};

// Each case changes the document in its own way.
const CountCase kCountCases[] = {
    {"zaehl_standard", [](CountListOptions &) {}, "", false},
    {"zaehl_verkauf_bestand_ek",
     [](CountListOptions &o) {
         o.range = 1;
         o.showStock = true;
         o.lastPriceInsteadOfManufacturer = true;
     },
     "", false},
    {"zaehl_werkstatt",
     [](CountListOptions &o) {
         // Range 2 sorted by the first sort order, with stock shown.
         o.range = 2;
         o.showStock = true;
         o.sort = 1;
     },
     "", false},
    {"zaehl_alle_gruppen_ohne_einzelartikel",
     [](CountListOptions &o) {
         // Range 3 without pieces, so the golden file shows the list without piece rows.
         o.range = 3;
         o.sort = 2;
         o.listPieces = false;
         o.showStock = true;
     },
     "", false},
    {"zaehl_filter_filiale",
     [](CountListOptions &o) {
         // Filters on both main group and group, in a multi-store context for branch NORD.
         o.range = 3;
         o.mainGroup = QStringLiteral("ELEKTRO");
         o.group = QStringLiteral("WERKZEUG");
         o.showStock = true;
     },
     "NORD", true},
    {"zaehl_lagerort_ohne_spalten",
     [](CountListOptions &o) {
         // A storage location filter with three columns switched off, so the golden file shows
         // those columns gone from the table.
         o.range = 3;
         o.storageLocation = QStringLiteral("Z02");
         o.showStorageLocation = false;
         o.showCurrentLocation = false;
         o.showLastPurchase = false;
     },
     "", false},
};

// Like CountCase without the multi-store flag; the test always gives difference lists a
// multi-store context.
struct DifferenceCase
{
    const char *name;
    std::function<void(DifferenceListOptions &)> set;
    const char *branch;
};

// Each case's golden file carries the case's name.
const DifferenceCase kDifferenceCases[] = {
    {"diff_standard", [](DifferenceListOptions &) {}, ""},
    {"diff_verkauf", [](DifferenceListOptions &o) { o.range = 1; }, ""},
    {"diff_alle_gezaehlte_aktueller_bestand",
     [](DifferenceListOptions &o) {
         // Keeps counted pieces in the list, shows the current rental stock and sorts by the first
         // order.
         o.range = 2;
         o.leaveOutCountedPieces = false;
         o.currentRentalStock = true;
         o.sort = 1;
     },
     ""},
    {"diff_nur_fehlende_ohne_einzelartikel",
     [](DifferenceListOptions &o) {
         o.range = 2;
         o.noPieces = true;
         o.onlyMissingCaptures = true;
     },
     ""},
    {"diff_filiale_erfasste_lagerorte",
     [](DifferenceListOptions &o) {
         // Main group ERDBAU for branch ZENTR, listing only captured storage locations, sorted by
         // the second order.
         o.range = 2;
         o.mainGroup = QStringLiteral("ERDBAU");
         o.onlyCapturedLocations = true;
         o.sort = 2;
     },
     "ZENTR"},
    {"diff_ohne_abschnitte",
     [](DifferenceListOptions &o) {
         o.articleSection = false;
         o.bookingsWithoutArticle = false;
     },
     ""},
};

// Column order for insertRows in the tests below; in "'A1 ', 'T', 'B', 1, 1, 1, 0, 'L1', 2, 0, 2,
// 0" the fifth value, 1, is EINZELARTIKEL and the last, 0, BESTANDAKTVERK.
const QString kArticleColumns = QStringLiteral(
    "~MART (ARTNR, TYP, BEZEICHNUNG, ARTIKELART, EINZELARTIKEL, LAGERARTIKEL, INVENTURKENNZEICHEN, LAGERORT,"
    " BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK)");
// Piece rows in the order ARTNR, LFDNR, KENNZMIETEVERKAUF, INVENTARNR, STATUS, STATUSNR.
const QString kPieceColumns = QStringLiteral("~MARTEINZ (ARTNR, LFDNR, KENNZMIETEVERKAUF, INVENTARNR, STATUS, STATUSNR)");

// The line block of the table row that holds the cell with the text.
QString rowWith(const QString &document, const QString &cellText)
{
    // The leading '>' and the trailing " </td>" bound the whole cell text, so "S1" finds the cell
    // of S1 and not that of S10; an absent cell gives an empty string.
    const qsizetype cell = document.indexOf(QLatin1Char('>') + cellText + QStringLiteral(" </td>"));
    if (cell < 0)
        return QString();
    // The row starts at the last "<tr>" before the cell and ends before the next "<tr>"; in the
    // last row end is -1, and mid then takes the rest of the document.
    const qsizetype begin = document.lastIndexOf(QStringLiteral("<tr>"), cell);
    const qsizetype end = document.indexOf(QStringLiteral("<tr>"), cell);
    return document.mid(begin, end < 0 ? -1 : end - begin);
}

} // namespace

// Writes the lists to files and reads them back as text, prefetched by default; tests pass
// PerArticle to get the reference document.
class ListDocuments : public ListsFixture
{
protected:
    QString countList(const CountListOptions &o, const ListContext &ctx, ListDataMode mode = ListDataMode::Prefetched)
    {
        return readFile(WriteCountList(*db, prompter, ctx, o, mode));
    }
    QString differenceList(const DifferenceListOptions &o, const ListContext &ctx,
                           ListDataMode mode = ListDataMode::Prefetched)
    {
        return readFile(WriteDifferenceList(*db, prompter, ctx, o, mode));
    }
    // Only SQLite writes golden files anew; the servers must give the same.
    ::testing::AssertionResult golden(const char *name, const QString &document)
    {
        // While VK_UPDATE_GOLDEN=1, server engines pass without comparing; otherwise every engine
        // is compared with the same file.
        if (GetParam() != DatabaseType::Sqlite && qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1)
            return ::testing::AssertionSuccess();
        return matchesGolden(QString::fromLatin1(name), document);
    }
};

TEST_P(ListDocuments, DocumentsMatchGoldenFilesAndThePerArticleWalk)
{
    // Few demo bookings, so that the batch articles' own bookings come first.
    fillDemoStore(40, 15, true);
    addDifferenceCases();
    for (const CountCase &c : kCountCases) {
        SCOPED_TRACE(c.name);
        CountListOptions o;
        c.set(o);
        // The empty branch string of most cases is passed on as an empty QString.
        const ListContext ctx = listContext(QString::fromLatin1(c.branch), c.multiStore);
        const QString document = countList(o, ctx);
        ASSERT_FALSE(document.isEmpty());
        // Both data modes must write identical documents, so only the prefetched one needs the
        // golden check.
        EXPECT_EQ(document, countList(o, ctx, ListDataMode::PerArticle));
        EXPECT_TRUE(golden(c.name, document));
    }
    for (const DifferenceCase &c : kDifferenceCases) {
        SCOPED_TRACE(c.name);
        DifferenceListOptions o;
        c.set(o);
        // Difference lists always get a multi-store context; only the branch differs.
        const ListContext ctx = listContext(QString::fromLatin1(c.branch), true);
        const QString document = differenceList(o, ctx);
        ASSERT_FALSE(document.isEmpty());
        EXPECT_EQ(document, differenceList(o, ctx, ListDataMode::PerArticle));
        EXPECT_TRUE(golden(c.name, document));
    }
    // Without a sort order the engine decides the order; both ways agree.
    CountListOptions unsorted;
    unsorted.sort = -1;
    // No golden file here, since the row order is the engine's; only the two modes are compared.
    EXPECT_EQ(countList(unsorted, listContext()), countList(unsorted, listContext(), ListDataMode::PerArticle));
    // No case may have shown a message.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(ListDocuments, PrefetchedListsRunTheSameFewStatementsForAnyNumberOfArticles)
{
    // A larger store than the golden test uses, so that per-article statements would show up in
    // the counts.
    fillDemoStore(40, 40, true);
    addDifferenceCases();
    int statements = 0;
    // Each busy(true) call counts as one statement; the hook captures the local counter by
    // reference.
    db->setBusyHook([&statements](bool busy) { statements += busy ? 1 : 0; });
    // Resets the counter, runs one list and returns the busy(true) calls it saw.
    auto countStatements = [&](const std::function<void()> &run) {
        statements = 0;
        run();
        return statements;
    };
    DifferenceListOptions all;
    all.range = 2;
    DifferenceListOptions oneGroup = all;
    oneGroup.mainGroup = QStringLiteral("BUEHNEN");
    const ListContext ctx = listContext(QStringLiteral("ZENTR"), true);
    // Same branch and range for all three runs; the second only adds the main group BUEHNEN, the
    // third walks per article.
    const int forAll = countStatements([&] { differenceList(all, ctx); });
    const int forGroup = countStatements([&] { differenceList(oneGroup, ctx); });
    const int walked = countStatements([&] { differenceList(all, ctx, ListDataMode::PerArticle); });
    // A filter may drop statements but must never add some.
    EXPECT_LE(forGroup, forAll) << "statements are read lazily, never per article";
    // One of them reads the frozen prices of the totals.
    EXPECT_LE(forAll, 11);
    // The walk over the same store needs more than 200, so the limits above are far below what a
    // per-article read costs.
    EXPECT_GT(walked, 200);
    CountListOptions count;
    count.range = 3;
    count.showStock = true;
    // The count list with stock shown stays within 3 statements.
    EXPECT_LE(countStatements([&] { countList(count, ctx); }), 3);
}

TEST_P(ListDocuments, OddKeysGiveThePerArticleAnswers)
{
    // Keys a literal changes on the way into a statement, numbers that
    // differ in case only, a piece without number and duplicate numbers.
    insertRows(kArticleColumns, {QStringLiteral("'A1 ', 'T', 'B', 1, 1, 1, 0, 'L1', 2, 0, 2, 0"),
                                 QStringLiteral("'A2', 'T', 'B', 2, 0, 1, 0, 'L1', 0, 0, 0, 4"),
                                 QStringLiteral("'A3', 'T', 'B', 1, 1, 1, 0, 'L1', 3, 0, 3, 0"),
                                 QStringLiteral("'A4', 'T', 'B', 2, 0, 1, 0, 'L1', 0, 0, 0, 1")});
    insertRows(kPieceColumns, {QStringLiteral("'A1 ', 1, 2, 'n-1', '', 0"), QStringLiteral("'A1', 2, 2, 'n-2', '', 0"),
                               QStringLiteral("'A2', 1, 1, 'abc', '', 0"), QStringLiteral("'A3', 1, 2, 'd-1', '', 0"),
                               QStringLiteral("'A3', 2, 2, 'd-1', '', 0"), QStringLiteral("'A3', 3, 2, NULL, '', 0"),
                               QStringLiteral("'A4', 1, 1, ' z-1', '', 0")});
    // The period covers the booking date 2024-03-05 used below.
    period.from = QDate(2024, 3, 1);
    period.to = QDate(2024, 4, 30);
    period.name = QStringLiteral("INV2024");
    // Each booking meets one odd key: A1's n-1 lies under 'A1 ' with a trailing space, A2 books
    // ABC for the piece abc, A3's d-1 is held by two pieces, A4 books z-1 for ' z-1', and the last
    // booking has no article at all.
    addBooking(1, QStringLiteral("A1"), QStringLiteral("n-1"), 1, 0, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("A2"), QStringLiteral("ABC"), 0, 4, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("A3"), QStringLiteral("d-1"), 1, 0, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("A4"), QStringLiteral("z-1"), 0, 1, QStringLiteral("2024-03-05"));
    addBooking(1, QString(), QString(), 0, 2, QStringLiteral("2024-03-05"));
    // Ranges 0 to 2 for both lists; the test asks only that both modes agree, whatever they make
    // of these keys.
    for (int range = 0; range < 3; ++range) {
        SCOPED_TRACE(range);
        DifferenceListOptions o;
        o.range = range;
        // Counted pieces stay in the list, so the matched pieces show.
        o.leaveOutCountedPieces = false;
        EXPECT_EQ(differenceList(o, listContext()), differenceList(o, listContext(), ListDataMode::PerArticle));
        CountListOptions c;
        c.range = range;
        EXPECT_EQ(countList(c, listContext()), countList(c, listContext(), ListDataMode::PerArticle));
    }
}

// Texts of the store that look like markup are shown as they are, in
// each list, and take no row apart.
TEST_P(ListDocuments, MarkupInTheStoreIsShownAsText)
{
    // Every stored text holds '<', '>' or '&', and HERSTELLER 'A&amp;B' already looks escaped, so
    // escaping it again must show it exactly as stored.
    insertRows(QStringLiteral("~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, LAGERARTIKEL,"
                              " INVENTURKENNZEICHEN, LAGERORT, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK,"
                              " OBERGRUPPE)"),
               {QStringLiteral("'M&1', '<b>Typ', 'Kabel <5m> & Stecker', 'A&amp;B', 1, 1, 1, 0, 'L<1>', 2, 0, 2, 0,"
                               " 'K&L'")});
    // One of the two pieces counted: the difference list shows the article.
    insertRows(kPieceColumns, {QStringLiteral("'M&1', 1, 2, 'n<1>', '<i>', 0"), QStringLiteral("'M&1', 2, 2, 'n<2>', '<i>', 0")});
    period.from = QDate(2024, 3, 1);
    period.to = QDate(2024, 4, 30);
    period.name = QStringLiteral("INV2024");
    addBooking(1, QStringLiteral("M&1"), QStringLiteral("n<1>"), 1, 0, QStringLiteral("2024-03-05"));
    // Reads the file back through ListTableReader and gathers every cell text, trimmed; a text
    // split into other cells or read as a tag would not be found whole.
    const auto cellTexts = [](const QString &path) {
        ListTableReader reader;
        EXPECT_TRUE(reader.open(path));
        QStringList texts;
        ListRow row;
        while (reader.next(row)) {
            for (const ListCell &cell : row.cells)
                texts << cell.text.trimmed();
        }
        return texts;
    };
    CountListOptions count;
    count.range = 3;
    // The count list filters on the main group K&L, which must match the stored text as it is.
    count.mainGroup = QStringLiteral("K&L");
    DifferenceListOptions difference;
    difference.range = 2;
    // Range 2 keeps counted pieces, so the counted n<1> appears in the difference list.
    difference.leaveOutCountedPieces = false;
    // Each list's file and the texts it must show; the difference list shows the piece status
    // '<i>' followed by ":gez" in one cell.
    const struct
    {
        const char *list;
        QString path;
        QStringList shown;
    } lists[] = {
        {"count", WriteCountList(*db, prompter, listContext(), count),
         {QStringLiteral("M&1"), QStringLiteral("<b>Typ"), QStringLiteral("Kabel <5m> & Stecker"),
          QStringLiteral("A&amp;B"), QStringLiteral("L<1>"), QStringLiteral("n<1>")}},
        {"difference", WriteDifferenceList(*db, prompter, listContext(), difference),
         {QStringLiteral("M&1"), QStringLiteral("<b>Typ"), QStringLiteral("Kabel <5m> & Stecker"),
          QStringLiteral("A&amp;B"), QStringLiteral("n<1>"), QStringLiteral("<i>:gez")}},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.list);
        const QStringList texts = cellTexts(list.path);
        for (const QString &shown : list.shown)
            EXPECT_TRUE(texts.contains(shown)) << shown.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
        const QString document = readFile(list.path);
        // The file must not hold '<b>Typ' raw, although the reader gives that text back, so the
        // writer escapes it.
        EXPECT_FALSE(document.contains(QStringLiteral("<b>Typ")));
        // The main group typed as filter is shown in the list's head.
        EXPECT_TRUE(document.contains(QStringLiteral(">K&amp;L")) || list.list != std::string("count"));
    }
}

TEST_P(ListDocuments, DifferenceListEvaluatesArticlesAsCounted)
{
    // S1 has EINZELARTIKEL 1 and book stock 2; Q1, Q2, Q3 and Z1 carry stock only in the last
    // column: 5, 6, 3 and 0.
    insertRows(kArticleColumns, {QStringLiteral("'S1', 'T', 'Serie', 1, 1, 1, 0, 'L1', 2, 0, 2, 0"),
                                 QStringLiteral("'Q1', 'T', 'Menge ohne Stück', 2, 0, 1, 0, 'L1', 0, 0, 0, 5"),
                                 QStringLiteral("'Q2', 'T', 'Menge gezählt', 2, 0, 1, 0, 'L1', 0, 0, 0, 6"),
                                 QStringLiteral("'Q3', 'T', 'Menge ungezählt', 2, 0, 1, 0, 'L1', 0, 0, 0, 3"),
                                 QStringLiteral("'Z1', 'T', 'Nichts', 2, 0, 1, 0, 'L1', 0, 0, 0, 0")});
    // Q2 gets one piece, q-2, although its EINZELARTIKEL is 0.
    insertRows(kPieceColumns, {QStringLiteral("'S1', 1, 2, 's-1', 'OK', 0"), QStringLiteral("'S1', 2, 2, 's-2', 'OK', 0"),
                               QStringLiteral("'Q2', 1, 1, 'q-2', '', 0")});
    period.from = QDate(2024, 3, 1);
    period.to = QDate(2024, 4, 30);
    period.name = QStringLiteral("INV2024");
    // Two bookings of the first piece: as many as pieces, so no row.
    addBooking(1, QStringLiteral("S1"), QStringLiteral("s-1"), 1, 0, QStringLiteral("2024-03-05"));
    // A second booking of s-1, one day later; its date 06.03.2024 is checked further down.
    addBooking(2, QStringLiteral("S1"), QStringLiteral("s-1"), 1, 0, QStringLiteral("2024-03-06"));
    // An article without pieces is counted under its article number, with
    // an empty inventory number; another article's booking without number
    // does not count for it, and one whose article does not exist is
    // listed without article.
    addBooking(1, QStringLiteral("Q1"), QString(), 0, 5, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("FEHLT-1"), QString(), 0, 3, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("Q2"), QStringLiteral("q-2"), 0, 6, QStringLiteral("2024-03-05"));
    DifferenceListOptions o;
    // Range 1, the range of the last stock column, which holds all the Q stock.
    o.range = 1;
    const QString document = differenceList(o, listContext());
    EXPECT_TRUE(rowWith(document, QStringLiteral("S1")).isEmpty());
    EXPECT_TRUE(rowWith(document, QStringLiteral("Q1")).isEmpty()) << "counted by article number";
    EXPECT_TRUE(rowWith(document, QStringLiteral("Q2")).isEmpty()) << "counted as booked";
    EXPECT_TRUE(rowWith(document, QStringLiteral("Z1")).isEmpty()) << "nothing booked, nothing counted";
    const QString q3 = rowWith(document, QStringLiteral("Q3"));
    // Q3 was never booked, so 0 counted against 3 in stock gives -3,0, right-aligned in a cell of
    // class kleingelb.
    EXPECT_TRUE(q3.contains(QStringLiteral("class=\"kleingelb\"  ALIGN=right VALIGN=top>-3,0 </td>"))) << q3.toStdString();
    const qsizetype withoutArticle = document.indexOf(QStringLiteral("Inventur-Erfassung ohne Artikel"));
    ASSERT_GE(withoutArticle, 0);
    // Searching only after this heading keeps article rows above it from matching.
    const QString section = document.mid(withoutArticle);
    EXPECT_TRUE(section.contains(QStringLiteral(">FEHLT-1&nbsp; </td>")));
    EXPECT_FALSE(section.contains(QStringLiteral(">Q1&nbsp; </td>"))) << "its article exists";
    // The per-article walk must apply the same booking rules.
    EXPECT_EQ(document, differenceList(o, listContext(), ListDataMode::PerArticle));
    // The second list below leaves out the section without article.
    o.bookingsWithoutArticle = false;

    // One more piece in stock: the serialised article differs; the piece
    // counted by a taken-over booking only is listed as not counted.
    insertRows(kPieceColumns, {QStringLiteral("'S1', 3, 2, 's-3', 'OK', 0")});
    o.range = 0;
    o.leaveOutCountedPieces = true;
    // Range 0 with counted pieces left out, after S1 has gained a third piece.
    const QString changed = differenceList(o, listContext());
    const qsizetype s1 = changed.indexOf(QStringLiteral(">S1 </td>"));
    ASSERT_GE(s1, 0);
    // From S1's cell to the end of its table: the article row and its piece rows.
    const QString lines = changed.mid(s1, changed.indexOf(QStringLiteral("</table>"), s1) - s1);
    EXPECT_FALSE(lines.contains(QStringLiteral(">s-1 </td>"))) << "counted, left out";
    EXPECT_TRUE(lines.contains(QStringLiteral(">s-2 </td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("class=\"kleingelb\"  ALIGN=left VALIGN=top>OK </td>")));
    // The later of the two s-1 bookings is the date shown.
    EXPECT_TRUE(lines.contains(QStringLiteral(">06.03.2024&nbsp; </td>"))) << "latest counting booking";
}

// A German number of a document ("-1.234,5", "12,50&nbsp;€") as a number.
double documentNumber(QString text)
{
    text.remove(QStringLiteral("&nbsp;€")).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

// The cell texts of each row ("<tr>" to the next) of a part of a document.
QList<QStringList> cellsOfRows(const QString &part)
{
    // The capture must not cross a line end, and the greedy ".*" would swallow further cells on
    // the same line, so each cell has to stand on a line of its own.
    static const QRegularExpression cell(QStringLiteral("<td [^>]*>(.*) </td>"));
    QList<QStringList> rows;
    // mid(1) drops whatever precedes the first "<tr>".
    for (const QString &row : part.split(QStringLiteral("<tr>")).mid(1)) {
        QStringList cells;
        for (const QRegularExpressionMatch &m : cell.globalMatch(row))
            cells << m.captured(1);
        rows << cells;
    }
    return rows;
}

TEST_P(ListDocuments, TotalsAreTheRowsDifferencesValuedAtTheFrozenPrices)
{
    // Two main groups and articles without one; prices frozen for some
    // articles at the start (the company's, a branch's own), the others
    // valued at their current price.
    insertRows(QStringLiteral("~MART (ARTNR, TYP, BEZEICHNUNG, ARTIKELART, EINZELARTIKEL, LAGERARTIKEL,"
                              " INVENTURKENNZEICHEN, LAGERORT, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT,"
                              " BESTANDAKTVERK, OBERGRUPPE, DEKPREIS)"),
               {QStringLiteral("'G1', 'T', 'Miete gezählt', 1, 0, 1, 0, 'L1', 10, 0, 10, 0, 'BAU', 12.5"),
                QStringLiteral("'G2', 'T', 'Verkauf mehr', 2, 0, 1, 0, 'L1', 0, 0, 0, 20, 'BAU', 2.2"),
                QStringLiteral("'G3', 'T', 'Beides ungezählt', 1, 0, 1, 0, 'L1', 4, 1, 4, 2, 'ELEKTRO', 100"),
                QStringLiteral("'S1', 'T', 'Serie', 1, 1, 1, 0, 'L1', 3, 0, 3, 0, 'ELEKTRO', 1000"),
                QStringLiteral("'N1', 'T', 'Ohne Gruppe', 2, 0, 1, 0, 'L1', 0, 0, 0, 3, NULL, 0.333"),
                QStringLiteral("'OK1', 'T', 'Stimmt', 2, 0, 1, 0, 'L1', 0, 0, 0, 4, 'LEER', 5")});
    insertRows(kPieceColumns, {QStringLiteral("'S1', 1, 2, 's-1', 'OK', 0"), QStringLiteral("'S1', 2, 2, 's-2', 'OK', 0"),
                               QStringLiteral("'S1', 3, 2, 's-3', 'OK', 0")});
    // Branch ZENTR has its own stock rows: G3 as in MART, G2 with 21 in the last column instead of
    // 20.
    insertRows(QStringLiteral("~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK)"),
               {QStringLiteral("'G3', 'ZENTR', 4, 1, 4, 2"), QStringLiteral("'G2', 'ZENTR', 0, 0, 0, 21")});
    period.from = QDate(2024, 3, 1);
    period.to = QDate(2024, 4, 30);
    period.name = QStringLiteral("INV2024");
    // Frozen prices of INV2024: G1 at 10 for KONZR, G3 at 80 for KONZR and 90 for ZENTR. The G2
    // row belongs to INV2023 and must be ignored, so G2 keeps its DEKPREIS 2.2, as the cases below
    // expect.
    insertRows(QStringLiteral("~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS)"),
               {QStringLiteral("'INV2024', 'G1', 'KONZR', 10"), QStringLiteral("'INV2024', 'G3', 'KONZR', 80"),
                QStringLiteral("'INV2024', 'G3', 'ZENTR', 90"), QStringLiteral("'INV2023', 'G2', 'KONZR', 999")});
    // G1 counted 7 against 10 in stock, the rental difference of -3 checked at the end.
    addBooking(1, QStringLiteral("G1"), QString(), 7, 0, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("G2"), QString(), 0, 25, QStringLiteral("2024-03-05"));
    addBooking(1, QStringLiteral("S1"), QStringLiteral("s-1"), 1, 0, QStringLiteral("2024-03-05"));
    // OK1 is counted at 4 against its 4 in stock.
    addBooking(1, QStringLiteral("OK1"), QString(), 0, 4, QStringLiteral("2024-03-05"));

    struct Article
    {
        QString group;
        double price;
    };
    // Per branch, the main group and the price at which each article is valued; listed 0 skips the
    // row-count check.
    struct Case
    {
        const char *branch;
        QHash<QString, Article> articles;
        int listed; // articles with a row
    };
    const QList<Case> cases = {
        {"", {{"G1", {"BAU", 10}}, {"G2", {"BAU", 2.2}}, {"G3", {"ELEKTRO", 80}}, {"S1", {"ELEKTRO", 1000}},
              {"N1", {"", 0.333}}, {"OK1", {"LEER", 5}}}, 5},
        {"ZENTR", {{"G1", {"BAU", 10}}, {"G2", {"BAU", 2.2}}, {"G3", {"ELEKTRO", 90}}, {"S1", {"ELEKTRO", 1000}},
                   {"N1", {"", 0.333}}, {"OK1", {"LEER", 5}}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.branch);
        DifferenceListOptions o;
        o.range = 2; // "Alle Bereiche": rental and sale columns
        o.noPieces = true;
        o.bookingsWithoutArticle = false;
        const QString document = differenceList(o, listContext(QString::fromLatin1(c.branch)));
        // Stops here if the modes differ, so the hand-made sums below hold for both.
        ASSERT_EQ(document, differenceList(o, listContext(QString::fromLatin1(c.branch)), ListDataMode::PerArticle));
        const qsizetype totalsAt = document.indexOf(QStringLiteral("Summen der Artikel-Differenzen"));
        ASSERT_GT(totalsAt, 0);

        // My own sums over the article rows: difference times price.
        QMap<QString, TotalsLine> expected;
        int listed = 0;
        // Only the part before the totals heading is read.
        for (const QStringList &cells : cellsOfRows(document.left(totalsAt))) {
            // Article rows have 13 cells with a known article number in the second cell; the
            // rental difference is in the tenth cell and the sale difference in the thirteenth.
            if (cells.size() != 13 || !c.articles.contains(cells.at(1)))
                continue;
            ++listed;
            const Article &a = c.articles.value(cells.at(1));
            const double rental = documentNumber(cells.at(9));
            const double sale = documentNumber(cells.at(12));
            // Each row adds to its main group's line, "(ohne Obergruppe)" when it has none, and to
            // "Gesamt".
            for (const QString &key : {a.group.isEmpty() ? QStringLiteral("(ohne Obergruppe)") : a.group,
                                       QStringLiteral("Gesamt")}) {
                TotalsLine &line = expected[key];
                line.rentalPieces += rental;
                // Pieces and values add separately: G1's -3 at price 10 adds -3 pieces and -30 to
                // both its lines.
                line.rentalValue += rental * a.price;
                line.salePieces += sale;
                line.saleValue += sale * a.price;
            }
        }
        if (c.listed > 0) {
            EXPECT_EQ(listed, c.listed);
        }
        // At least two group lines plus "Gesamt".
        EXPECT_GE(expected.size(), 3) << "rows of at least two groups";

        QMap<QString, TotalsLine> written;
        for (const QStringList &cells : cellsOfRows(document.mid(totalsAt))) {
            // Totals rows have six cells: group, rental pieces and value, sale pieces and value,
            // and their sum; the heading row starts with "Obergruppe".
            if (cells.size() != 6 || cells.at(0) == QStringLiteral("Obergruppe"))
                continue;
            EXPECT_TRUE(cells.at(2).endsWith(QStringLiteral("&nbsp;€"))) << cells.at(2).toStdString();
            TotalsLine &line = written[cells.at(0)];
            line.rentalPieces = documentNumber(cells.at(1));
            line.rentalValue = documentNumber(cells.at(2));
            line.salePieces = documentNumber(cells.at(3));
            line.saleValue = documentNumber(cells.at(4));
            // The last cell must be rental plus sale value; the allowance 0.011 covers the
            // rounding of each shown value to cents.
            EXPECT_NEAR(documentNumber(cells.at(5)), line.rentalValue + line.saleValue, 0.011) << cells.at(0).toStdString();
        }
        // Both sides need the same group keys; pieces must then match exactly and values within
        // half a cent, as shown values are rounded to cents.
        EXPECT_EQ(written.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const TotalsLine &got = written.value(it.key());
            EXPECT_DOUBLE_EQ(got.rentalPieces, it->rentalPieces);
            EXPECT_DOUBLE_EQ(got.salePieces, it->salePieces);
            EXPECT_NEAR(got.rentalValue, it->rentalValue, 0.005);
            EXPECT_NEAR(got.saleValue, it->saleValue, 0.005);
        }
        // The list of all articles: -3 rental of G1 at the frozen 10 is -30,00 €.
        if (!*c.branch) {
            // -3 × 10 = -30 in BAU; this check applies to the whole-company case only.
            EXPECT_NEAR(written.value(QStringLiteral("BAU")).rentalValue, -30, 0.001);
        }
    }
}

// The texts of the barcodes a reader finds on the pages of a PDF, as
// printed at 200 dots per inch.
QStringList decodedBarcodes(const QString &pdf, const QString &folder)
{
    QProcess render;
    // Renders every page to a PNG whose name starts with "seite" in the folder, at 200 dots per
    // inch.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf,
                                              QDir(folder).filePath(QStringLiteral("seite"))});
    // A failed or missing pdftoppm fails the test; the message names the tool and its package.
    EXPECT_TRUE(render.waitForFinished(120000) && render.exitCode() == 0) << "pdftoppm (poppler-utils)";
    QStringList decoded;
    const QDir pages(folder);
    // Every page image, by name.
    const QStringList images = pages.entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
    EXPECT_FALSE(images.isEmpty());
    for (const QString &image : images) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), pages.filePath(image)});
        EXPECT_TRUE(zbar.waitForStarted(10000)) << "zbarimg (zbar-tools)";
        zbar.waitForFinished(120000);
        // With --raw, zbarimg prints each decoded text on a line of its own; empty lines are
        // dropped, and a page with no barcode adds nothing.
        decoded += QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return decoded;
}

TEST_P(ListDocuments, CountListBarcodesAreReadBackFromPaper)
{
    // A small store, so rendering and decoding stay quick.
    fillDemoStore(16, 5);
    CountListOptions o;
    o.range = 3; // "Alle"
    o.barcodes = true;
    const QString path = WriteCountList(*db, prompter, listContext(), o);
    const QString document = readFile(path);
    ASSERT_FALSE(document.isEmpty());
    EXPECT_TRUE(golden("zaehl_barcodes", document));
    // The barcode list must also match the per-article walk.
    EXPECT_EQ(document, countList(o, listContext(), ListDataMode::PerArticle));
    // Printing and reading back does not depend on the engine.
    if (GetParam() != DatabaseType::Sqlite)
        return;

    // What the counters scan: each piece's inventory number, and the
    // article number of every quantity article of the list.
    const QString listed = QStringLiteral(" from ~MART where LAGERARTIKEL >= 0 and INVENTURKENNZEICHEN <> 3"
                                          " and ARTIKELART in (1,2)");
    // Quantity articles, where EINZELARTIKEL is not 1 and NULL counts as 0, give their ARTNR;
    // pieces of the same articles give their non-empty INVENTARNR.
    QStringList expected = rowsOf(*db, QStringLiteral("select ARTNR") + listed
                                           + QStringLiteral(" and coalesce(EINZELARTIKEL, 0) <> 1"));
    expected += rowsOf(*db, QStringLiteral("select INVENTARNR from ~MARTEINZ where INVENTARNR <> '' and ARTNR in"
                                           " (select ARTNR") + listed + QLatin1Char(')'));
    // More than 20 codes, so the comparisons below are not met by an almost empty list.
    ASSERT_GT(expected.size(), 20);

    // The screen shows each barcode as an image of its own.
    QTextDocument screen;
    ASSERT_TRUE(loadListDocument(&screen, path));
    int images = 0;
    // Walks every fragment of every block and counts image fragments; each must have a resource
    // the document can load, either as a QImage or as raw bytes.
    for (QTextBlock block = screen.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QVariant image = screen.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            EXPECT_FALSE(image.value<QImage>().isNull() && image.value<QByteArray>().isEmpty());
            ++images;
        }
    }
    // One image per expected code.
    EXPECT_EQ(images, expected.size());

    const QString pdf = QDir(tempDir.path()).filePath(QStringLiteral("zaehlliste.pdf"));
    // Printed with the default PageSetup into the test's temporary folder, where the page images
    // also go.
    ASSERT_TRUE(printHtmlToPdf(path, pdf, PageSetup()));
    QStringList decoded = decodedBarcodes(pdf, tempDir.path());
    // Both sides are sorted, so page order does not matter, but each code must be read as often as
    // expected.
    decoded.sort();
    expected.sort();
    EXPECT_EQ(decoded, expected);
}

TEST_P(ListDocuments, PiecesOfAServerAreReadOnASecondConnection)
{
    // SQLite has no server to work beside the program: it reads there.
    if (!db->dialect().isServer()) {
        // On SQLite the feed is never usable.
        EXPECT_FALSE(PieceGroupFeed::usableFor(*db));
        return;
    }
    fillDemoStore(20, 10);
    CountListOptions o;
    o.range = 3;
    // The per-article walk gives the reference document.
    const QString expected = countList(o, listContext(), ListDataMode::PerArticle);
    if (GetParam() == DatabaseType::MySql) {
        const auto connections = [this] {
            // The query yields one row of name and value joined by '|'; section 1 is MySQL's
            // global Connections count, which grows with every new connection.
            return rowsOf(*db, QStringLiteral("show global status like 'Connections'")).value(0).section(QLatin1Char('|'), 1);
        };
        const QString before = connections();
        EXPECT_EQ(countList(o, listContext()), expected);
        EXPECT_GT(connections().toLongLong(), before.toLongLong()) << "a second connection";
        // An account allowed one connection only: the program's own reads them.
        const QString account = QStringLiteral("vk_einzeln");
        exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(account));
        // MAX_USER_CONNECTIONS 1 leaves no room for a second connection, yet the list must come
        // out the same.
        exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'einzeln' WITH MAX_USER_CONNECTIONS 1").arg(account));
        exec(QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%'").arg(config.databaseName, account));
        ConnectionConfig single = config;
        single.user = account;
        single.password = QStringLiteral("einzeln");
        // A connection name unique to this run.
        Database limited(QStringLiteral("einzeln_") + QUuid::createUuid().toString(QUuid::Id128));
        limited.setPrompter(&prompter);
        ASSERT_TRUE(limited.open(single)) << limited.lastError().toStdString();
        int statements = 0;
        limited.setBusyHook([&statements](bool busy) { statements += busy ? 1 : 0; });
        EXPECT_EQ(readFile(WriteCountList(limited, prompter, listContext(), o)), expected);
        EXPECT_LE(statements, 3) << "still read at once, not article by article";
        limited.close();
        {
            // The page, which writes its lists on a connection of its own,
            // writes them on its one connection then.
            AppContext ctx(prompter, QStringLiteral("einzeln_seite_") + QUuid::createUuid().toString(QUuid::Id128));
            ASSERT_TRUE(ctx.db().open(single)) << ctx.db().lastError().toStdString();
            ctx.user.shortName = QStringLiteral("TEST");
            ctx.listFolder = tempDir.path();
            ctx.userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
            ctx.setPeriod(period);
            // The page is built on the context's database, the account's only allowed connection.
            CountListPage page(ctx);
            page.startupListsReady();
            // Index 3 picks the same range as o.range, whose list is titled "Inventur-Zählliste
            // Alle".
            page.findChild<QComboBox *>(QStringLiteral("cboZaehlBereich"))->setCurrentIndex(o.range);
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnAnzZaehlliste")), Qt::LeftButton);
            EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
            EXPECT_TRUE(page.viewer()->toPlainText().contains(QStringLiteral("Inventur-Zählliste Alle")));
            EXPECT_GT(page.viewer()->rowCount(), 20);
        }
        // Dropped after the block has ended the context.
        exec(QStringLiteral("DROP USER '%1'@'%'").arg(account));
    } else {
        EXPECT_EQ(countList(o, listContext()), expected);
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();

    // Inside a transaction a second connection would miss what is not committed.
    db->beginTransaction();
    EXPECT_FALSE(PieceGroupFeed::usableFor(*db));
    db->rollbackTransaction();
}

TEST_P(ListDocuments, AFailureOfTheSecondConnectionIsShownOnceAndEndsTheList)
{
    // The second connection exists only on server engines.
    if (!db->dialect().isServer())
        return;
    int busy = 0;
    // +1 on busy and -1 off, so the count is back at 0 only when every busy start was ended.
    db->setBusyHook([&busy](bool on) { busy += on ? 1 : -1; });
    PieceGroupQuery pieces;
    // A table that does not exist makes the feed's statement fail.
    pieces.sql = {QStringLiteral("select * from ~KEINETABELLE")};
    {
        PieceGroupFeed feed(*db, pieces);
        // The database counts as busy from the feed's construction; the check after the block
        // shows it is free again once the feed is gone.
        EXPECT_EQ(busy, 1) << "the database works";
        PieceGroup group;
        // next throws SilentAbort after showing its one warning.
        EXPECT_THROW(feed.next(group), SilentAbort);
    }
    EXPECT_EQ(busy, 0);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.at(0).icon, MsgIcon::Warning);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("KEINETABELLE"), Qt::CaseInsensitive))
        << prompter.lastText().toStdString();
    // Cleared so that the checks below start with no message.
    prompter.shown.clear();
    // The program's own connection goes on.
    EXPECT_FALSE(db->connectionLost());
    EXPECT_EQ(text(QStringLiteral("select count(*) from ~MART")), QStringLiteral("0"));
    // Removes the hook, which captures a local that ends with the test.
    db->setBusyHook({});
}

TEST_P(ListDocuments, CountListOfTheSecondVariantWritesNothing)
{
    CountListOptions o;
    // The second variant page must give an empty path and leave no kCountListFileName file in the
    // list folder.
    o.variantPage = 1;
    EXPECT_TRUE(WriteCountList(*db, prompter, listContext(), o).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(tempDir.path()).filePath(kCountListFileName)));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDocuments, ::testing::ValuesIn(testEngines()), engineName);

} // namespace vk::test

namespace vk::test {

// VK_LISTS_LARGE_STORE=50000 runs the lists on a store of that many
// articles: each list may take a few times as long as reading its tables once.
class LargeStore : public ListsFixture
{
};

TEST_P(LargeStore, ListsTakeAboutAsLongAsReadingTheDataOnce)
{
    // The test is skipped unless the variable is a positive number; qEnvironmentVariableIntValue
    // gives 0 when it is unset or not a number.
    const int articles = qEnvironmentVariableIntValue("VK_LISTS_LARGE_STORE");
    if (articles <= 0)
        GTEST_SKIP() << "VK_LISTS_LARGE_STORE not set";
    fillDemoStore(articles, articles, false);
    QElapsedTimer timer;
    timer.start();
    // The reference: reading every row of the four tables once, touching the first field of each
    // row.
    for (const char *table : {"MART", "MARTEINZ", "INVENTUR", "MARTFILBESTAND"}) {
        Query q(*db, QStringLiteral("qryLesen"));
        OpenSql(q, {QStringLiteral("select * from ~") + QString::fromLatin1(table)});
        for (; !q.eof(); q.next())
            q.field(0);
    }
    // restart returns the elapsed time and starts anew, so each figure covers one step.
    const qint64 reading = timer.restart();
    CountListOptions count;
    count.range = 3;
    count.showStock = true;
    ASSERT_FALSE(WriteCountList(*db, prompter, listContext(), count).isEmpty());
    const qint64 countList = timer.restart();
    DifferenceListOptions difference;
    difference.range = 2;
    ASSERT_FALSE(WriteDifferenceList(*db, prompter, listContext(), difference).isEmpty());
    const qint64 differenceList = timer.elapsed();
    // Prints the three times, so runs can be compared without a failure.
    std::printf("%d articles: reading %lld ms, count list %lld ms, difference list %lld ms\n", articles,
                qint64(reading), qint64(countList), qint64(differenceList));
    // Each list may take four times the reading time plus one second.
    EXPECT_LT(countList, 4 * reading + 1000);
    EXPECT_LT(differenceList, 4 * reading + 1000);
}

INSTANTIATE_TEST_SUITE_P(Engines, LargeStore, ::testing::ValuesIn(testEngines()), engineName);

} // namespace vk::test
