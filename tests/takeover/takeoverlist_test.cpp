/*
 * Tests the take-over protocol that BuildTakeOverList writes as an HTML file, once for each engine
 * testEngines() yields. addStore seeds one article of each kind the list tells apart, plus
 * bookings that must and must not appear. context points the list at the test's temporary folder
 * with a fixed inventory name and time, and build runs the list and reads the file back. Whole
 * documents are compared line by line with golden files. The other tests check the totals against
 * sums recomputed from the rows, the escaping of markup, the filters and the error for an
 * unwritable folder.
 */
#include "takeoverfixture.h"

#include "lists/core/listwriter.h"
#include "takeover/core/takeoverlist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Fixed "now" of every list, so the time printed in the head is the same on each run and the
// golden files can stay unchanged.
const QDateTime kStand(QDate(2024, 3, 15), QTime(9, 30, 5));
// Heading of the totals table; rows() and the totals test split the document at its first
// occurrence into the booking table and the totals.
const QString kTotalsTitle = QStringLiteral("Summen der Bestandsänderungen");

QString goldenPath(const QString &name)
{
    // VK_TAKEOVER_GOLDEN_DIR is a compile-time definition; "uebernahme_artnr" becomes
    // uebernahme_artnr.htm in that folder.
    return QDir(QStringLiteral(VK_TAKEOVER_GOLDEN_DIR)).filePath(name + QStringLiteral(".htm"));
}

// Compares the document with its golden file; VK_UPDATE_GOLDEN=1 writes it.
::testing::AssertionResult matchesGolden(const QString &name, const QString &actual)
{
    const QString path = goldenPath(name);
    QFile file(path);
    // In update mode the actual document is written as UTF-8 and the assertion succeeds without
    // any comparison, so such a run never fails on a difference.
    if (qEnvironmentVariableIntValue("VK_UPDATE_GOLDEN") == 1) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        file.write(actual.toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString() << " (VK_UPDATE_GOLDEN=1 writes it)";
    // Both sides are split at CRLF and compared line by line, and the first difference is reported
    // with its 1-based line number. QStringList::value gives an empty string past the end, so a
    // line present on one side only fails unless it is empty.
    const QStringList want = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    const QStringList got = actual.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return ::testing::AssertionFailure() << name.toStdString() << ": line " << i + 1 << "\n  expected: "
                                                 << want.value(i).toStdString() << "\n  actual:   "
                                                 << got.value(i).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Bookings of every kind of row the list knows.
class TakeOverList : public TakeOverFixture
{
protected:
    void addStore()
    {
        // Aggregate order: artnr, kind, single, batch obligation, available, blocked, current,
        // sale stock. M1 is a rental article with 10 available, 1 blocked, 9 current and 2 for
        // sale.
        ArticleRow rental{QStringLiteral("M1"), 1, 0, 0, 10, 1, 9, 2};
        rental.mark = 1; // "Ausbuchen prüfen": the article's mark shows
        rental.location = QStringLiteral("R02");
        rental.price = 3.5;
        // E1 is flagged as a single article and is booked below under an inventory number of its
        // own, E1-001.
        ArticleRow single{QStringLiteral("E1"), 1, 1, 0, 3, 0, 3, 0};
        single.location = QStringLiteral("R01");
        ArticleRow sale{QStringLiteral("V1"), 2, 0, 0, 4, 0, 4, 1234.5};
        sale.location = QStringLiteral("R03");
        sale.mainGroup = QStringLiteral("ELEKTRO");
        sale.price = 0.2;
        // CH1 requires batches; addBatch gives it batch B1 with 5 in stock, so its bookings below
        // can name a known batch, no batch and an unknown one.
        ArticleRow batch{QStringLiteral("CH1"), 2, 0, 1, 0, 0, 0, 9};
        batch.location = QStringLiteral("R04");
        batch.price = 1.25;
        for (const ArticleRow &a : {rental, single, sale, batch})
            addArticle(a);
        addBatch(QStringLiteral("CH1"), QStringLiteral("B1"), 5);

        // Booking order: artnr, inventory number, rental, rental available, rental blocked, sale.
        // The same object is reused for M1's second count with lfdnr 1, 1250 rented and branch F2;
        // its sale of 3 stays.
        BookingRow m1{QStringLiteral("M1"), QStringLiteral("M1-SAMMEL"), 12, 11, 1, 3};
        m1.branch = QStringLiteral("F1");
        m1.description = QStringLiteral("Gerüstrahmen");
        addBooking(m1);
        m1.lfdnr = 1;
        m1.rental = 1250;
        m1.rentalAvailable = 1250;
        m1.rentalBlocked = 0;
        m1.branch = QStringLiteral("F2");
        m1.description = QStringLiteral("Gerüstrahmen, zweite Zählung");
        addBooking(m1);
        BookingRow e1{QStringLiteral("E1"), QStringLiteral("E1-001"), 1, 1, 0, 0};
        e1.description = QStringLiteral("Rüttelplatte");
        e1.branch = QStringLiteral("F1");
        addBooking(e1);
        BookingRow v1{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1200.25};
        v1.mark = 1;
        v1.description = QStringLiteral("Kabelbinder");
        v1.branch = QStringLiteral("F1");
        addBooking(v1);
        // The seventh initializer is the batch; the three CH1 bookings differ only in batch (B1,
        // none, B9), description and lfdnr.
        BookingRow b1{QStringLiteral("CH1"), QStringLiteral("CH1"), 0, 0, 0, 6, QStringLiteral("B1")};
        b1.description = QStringLiteral("Mörtel Charge B1");
        b1.branch = QStringLiteral("F1");
        b1.lfdnr = 1;
        addBooking(b1);
        b1.batch.clear();
        b1.description = QStringLiteral("Mörtel ohne Charge");
        b1.lfdnr = 2;
        addBooking(b1);
        b1.batch = QStringLiteral("B9");
        b1.description = QStringLiteral("Mörtel neue Charge");
        b1.lfdnr = 3;
        addBooking(b1);
        // FEHLT has no MART row, so this is a booking without an article; the main-group filter
        // below drops it.
        BookingRow missing{QStringLiteral("FEHLT"), QStringLiteral("X-900001"), 2, 2, 0, 0};
        missing.description = QStringLiteral("Unbekannt");
        missing.branch = QStringLiteral("F1");
        addBooking(missing);
        // Not current or of another inventory: not listed.
        BookingRow gone{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 77};
        // Each of the three addBooking calls reuses the row with one property changed: kind 2,
        // then kind 4, then kind 1 under INV2023.
        gone.kind = 2;
        addBooking(gone);
        gone.kind = 4;
        addBooking(gone);
        gone.kind = 1;
        gone.name = QStringLiteral("INV2023");
        addBooking(gone);
    }

    ListContext context(const QString &branch = QString(), bool multiStore = false) const
    {
        // The period name must equal the bookings' INVENTURNAME (kInventoryName) or no booking
        // qualifies; the list folder is the temporary directory, where build expects invtemp.htm.
        ListContext ctx;
        ctx.listFolder = tempDir.path();
        ctx.branch = branch;
        ctx.multiStore = multiStore;
        ctx.period.name = kInventoryName;
        ctx.now = kStand;
        return ctx;
    }

    QString build(const ListContext &ctx, const TakeOverListOptions &options = {})
    {
        // If the file cannot be opened, an empty string is returned, so the golden comparison or
        // the row count fails instead of the test stopping here.
        const QString path = BuildTakeOverList(*db, prompter, ctx, options);
        EXPECT_EQ(path, QDir(tempDir.path()).filePath(QStringLiteral("invtemp.htm")));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
    // The booking rows: the protocol's table without its header row, before the totals.
    static int rows(const QString &document)
    {
        // Counts "<tr>" before the totals heading and subtracts the header row: a header plus 8
        // booking rows gives 9 - 1 = 8. Without the heading, left(-1) keeps the whole document and
        // the totals' rows are counted too.
        return int(document.left(document.indexOf(kTotalsTitle)).count(QStringLiteral("<tr>"))) - 1;
    }
};

TEST_P(TakeOverList, ByArticleNumber)
{
    addStore();
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_artnr"), build(context())));
    // The default sort must not show any message; the last text is printed if one was shown.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(TakeOverList, ByStorageLocation)
{
    addStore();
    TakeOverListOptions options;
    // Sort 2 is the storage-location order; the page's sort combo names its third entry "Lagerort,
    // Bezeichnung".
    options.sort = 2;
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_lagerort"), build(context(), options)));
}

// Multi-store: the previous stock is that of the booking's own branch, the
// row its take-over writes (M1's second count is F2's).
TEST_P(TakeOverList, MultiStoreShowsTheBranchStock)
{
    addStore();
    // Parameters: article, branch, available, blocked, current, sale. F1 and F2 get different
    // stocks, so the golden file shows which branch each M1 row was compared with.
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F1"), 6, 2, 5, 7);
    addBranchStock(QStringLiteral("M1"), QStringLiteral("F2"), 60, 20, 50, 70);
    addBranchStock(QStringLiteral("V1"), QStringLiteral("F1"), 0, 0, 0, 8.5);
    // Its literal finds V1 and its branch row, whatever a join would do.
    BookingRow blanks{QStringLiteral("V1 "), QStringLiteral("V1"), 0, 0, 0, 3};
    blanks.description = QStringLiteral("Kabelbinder, Nachzählung");
    blanks.branch = QStringLiteral("F1");
    addBooking(blanks);
    TakeOverListOptions options;
    options.sort = 1;
    // Branch F1 with multiStore on, sorted with option 1.
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_multilager"), build(context(QStringLiteral("F1"), true), options)));
}

// A German number of a document ("-1.234,50", "12,50&nbsp;€"); nullopt for any other text.
std::optional<double> documentNumber(QString text)
{
    text.remove(QStringLiteral("&nbsp;€")).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QList<QStringList> cellsOfRows(const QString &part)
{
    // Captures a cell's content up to the blank before its closing tag; '.' stops at line breaks,
    // so a match never runs past its line.
    static const QRegularExpression cell(QStringLiteral("<td [^>]*>(.*) </td>"));
    QList<QStringList> rows;
    // Splitting at "<tr>" and dropping the first piece leaves one piece per row; a row without
    // cells yields an empty list.
    for (const QString &row : part.split(QStringLiteral("<tr>")).mid(1)) {
        QStringList cells;
        for (const QRegularExpressionMatch &m : cell.globalMatch(row))
            cells << m.captured(1);
        rows << cells;
    }
    return rows;
}

TEST_P(TakeOverList, TotalsAreWhatTheRowsChangeValuedAtTheFrozenPrices)
{
    addStore();
    // Frozen at the start: M1 for the company and, corrected, for F2; CH1
    // for the company; V1 has no value row and is valued at its current price.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('INV2024', 'M1', 'KONZR', 3)"));
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('INV2024', 'M1', 'F2', 4)"));
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('INV2024', 'CH1', 'KONZR', 1)"));
    // The INV2023 row for V1 belongs to another inventory and must be ignored, leaving V1 at its
    // article price of 0.2.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('INV2023', 'V1', 'KONZR', 99)"));
    struct Price
    {
        const char *artnr, *branch;
        double price;
        const char *group;
    };
    // Expected price and main group per article and per branch cell; E1 and FEHLT have no entry,
    // so their rows are not valued.
    const Price prices[] = {{"M1", "F1", 3, "BAU"}, {"M1", "F2", 4, "BAU"}, {"V1", "F1", 0.2, "ELEKTRO"},
                            {"CH1", "F1", 1, "BAU"}};
    const QString document = build(context());
    const qsizetype totalsAt = document.indexOf(kTotalsTitle);
    ASSERT_GT(totalsAt, 0);

    // My own sums over the rows: new minus previous stock, times the price.
    QMap<QString, QList<double>> expected; // group: rental, rental value, sale, sale value
    QString artnr;
    int valued = 0;
    for (const QStringList &cells : cellsOfRows(document.left(totalsAt))) {
        // Only 15-cell rows are booking rows; the header row is recognised by "ArtNr." in its
        // second cell.
        if (cells.size() != 15 || cells.at(1) == QStringLiteral("ArtNr."))
            continue;
        // A "&nbsp;" article cell continues the previous article, so the last number seen is kept
        // for such rows.
        if (cells.at(1) != QStringLiteral("&nbsp;"))
            artnr = cells.at(1);
        const Price *price = nullptr;
        // Cell 0 is the branch; each article-branch pair appears once in prices, so at most one
        // entry matches.
        for (const Price &p : prices) {
            if (artnr == QLatin1String(p.artnr) && cells.at(0) == QLatin1String(p.branch))
                price = &p;
        }
        if (!price)
            continue;
        ++valued;
        // Cells 7 and 10 hold rental stock before and after, and 13 and 14 sale stock before and
        // after; if either side is not a number, the change counts as 0.
        const std::optional<double> rentalBefore = documentNumber(cells.at(7)), rentalAfter = documentNumber(cells.at(10));
        const std::optional<double> saleBefore = documentNumber(cells.at(13)), saleAfter = documentNumber(cells.at(14));
        const double rental = rentalBefore && rentalAfter ? *rentalAfter - *rentalBefore : 0;
        const double sale = saleBefore && saleAfter ? *saleAfter - *saleBefore : 0;
        // Each row adds to its main group and to the "Gesamt" line, which must therefore equal the
        // sum over the groups.
        for (const QString &key : {QString::fromLatin1(price->group), QStringLiteral("Gesamt")}) {
            QList<double> &line = expected[key];
            // resize zero-fills a new line on its first use, so += starts from 0.
            line.resize(4);
            line[0] += rental;
            line[1] += rental * price->price;
            line[2] += sale;
            line[3] += sale * price->price;
        }
    }
    // Eight rows in all; E1 and FEHLT are the two that are not valued.
    EXPECT_EQ(valued, 6) << "two M1 rows, V1, three CH1 rows";

    QMap<QString, QList<double>> written;
    for (const QStringList &cells : cellsOfRows(document.mid(totalsAt))) {
        // Totals rows have six cells: group, rental change, rental value, sale change, sale value
        // and total value; the header row starts with "Obergruppe".
        if (cells.size() != 6 || cells.at(0) == QStringLiteral("Obergruppe"))
            continue;
        QList<double> &line = written[cells.at(0)];
        for (int i = 1; i <= 4; ++i)
            line << documentNumber(cells.at(i)).value_or(-1e9);
        // The total must be the sum of the two values; 0.011 leaves room for the rounding of three
        // two-decimal figures.
        EXPECT_NEAR(documentNumber(cells.at(5)).value_or(-1e9), line[1] + line[3], 0.011);
    }
    // QMap keys come sorted, so the lists compare equal only when both hold exactly the same
    // groups, Gesamt included.
    ASSERT_EQ(written.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QList<double> &got = written.value(it.key());
        EXPECT_NEAR(got[0], it->at(0), 0.005);
        EXPECT_NEAR(got[1], it->at(1), 0.005);
        EXPECT_NEAR(got[2], it->at(2), 0.005);
        EXPECT_NEAR(got[3], it->at(3), 0.005);
    }
    // F2's own price for M1's second count: 1240 more at 4 plus 2 more at 3.
    EXPECT_NEAR(written.value(QStringLiteral("BAU")).value(1), 4966, 0.001);
}

TEST_P(TakeOverList, WithoutCurrentBookingsOnlyTheHead)
{
    // Only a booking of kind 2 exists, so the golden file holds the document without any booking
    // row.
    addArticle({QStringLiteral("V1"), 2});
    BookingRow done{QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 1};
    done.kind = 2;
    addBooking(done);
    EXPECT_TRUE(matchesGolden(QStringLiteral("uebernahme_leer"), build(context())));
}

// Texts of the store that look like markup are shown as they are and take
// no row apart.
TEST_P(TakeOverList, MarkupInTheStoreIsShownAsText)
{
    // The article number, location, inventory number, description and user each contain markup
    // characters.
    ArticleRow article{QStringLiteral("A&1"), 2};
    article.location = QStringLiteral("L<1>");
    addArticle(article);
    BookingRow booking{QStringLiteral("A&1"), QStringLiteral("n<1>"), 0, 0, 0, 3};
    booking.description = QStringLiteral("Kabel <5m> & Stecker");
    booking.user = QStringLiteral("<b>");
    addBooking(booking);
    TakeOverListOptions byLocation;
    byLocation.sort = 2;
    const QString document = build(context(), byLocation);
    // Each text must appear in its escaped form.
    for (const char *escaped : {"A&amp;1", "L&lt;1&gt;", "n&lt;1&gt;", "Kabel &lt;5m&gt; &amp; Stecker", "&lt;b&gt;"})
        EXPECT_TRUE(document.contains(QLatin1String(escaped))) << escaped;
    EXPECT_FALSE(document.contains(QStringLiteral("<5m>")));
}

// One filter setting and the number of booking rows it must leave.
struct FilterCase
{
    const char *name;
    QString branch;
    bool companyWide;
    QString mainGroup;
    QString group;
    int rows;
};

TEST_P(TakeOverList, FiltersChooseTheRows)
{
    addStore();
    // CH1 moves to group SCHALUNG, so the GERUEST filter keeps only M1's two rows and E1.
    exec(QStringLiteral("update ~MART set GRUPPE='SCHALUNG' where ARTNR='CH1'"));
    exec(QStringLiteral("update ~MART set OBERGRUPPE='ELEKTRO' where ARTNR='V1'"));
    // From addStore's eight rows (two M1, E1, V1, three CH1, FEHLT): F2 alone leaves M1's second
    // count, BAU drops V1 and FEHLT for 6, and GERUEST leaves 3.
    const FilterCase cases[] = {
        {"all", {}, true, {}, {}, 8},
        // The check box on the variant's panel is ticked at start: all branches.
        {"company-wide ignores the branch", QStringLiteral("F2"), true, {}, {}, 8},
        {"one branch", QStringLiteral("F2"), false, {}, {}, 1},
        {"main group (bookings without article drop out)", {}, true, QStringLiteral("BAU"), {}, 6},
        {"group", {}, true, QStringLiteral("BAU"), QStringLiteral("GERUEST"), 3},
    };
    for (const FilterCase &c : cases) {
        TakeOverListOptions options;
        options.companyWide = c.companyWide;
        options.mainGroup = c.mainGroup;
        options.group = c.group;
        EXPECT_EQ(rows(build(context(c.branch), options)), c.rows) << c.name;
    }
}

TEST_P(TakeOverList, UnwritableFileIsReportedAndNothingWritten)
{
    ListContext ctx = context();
    // A subfolder that does not exist, so the list file cannot be created.
    ctx.listFolder = QDir(tempDir.path()).filePath(QStringLiteral("fehlt"));
    // Failure yields an empty path and exactly one error message starting with "Temp. Datei ".
    EXPECT_TRUE(BuildTakeOverList(*db, prompter, ctx, {}).isEmpty());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Temp. Datei "))) << prompter.lastText().toStdString();
}

// One instance per engine from testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, TakeOverList, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
