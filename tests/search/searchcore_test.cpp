/*
 * Unit tests for the search core without a database: which requested sort names map to which
 * columns, what text articleStatement builds for several SQL dialects, and which colours and font
 * styles articleCellLook and pieceCellLook pick for a cell. Rows reach the look functions through
 * RowValue lambdas built by the local row helper. A fixed today is passed to pieceCellLook so the
 * date rules do not depend on the clock.
 */
#include "db/sqlformat.h"
#include "search/core/articlesearch.h"
#include "search/core/celllooks.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// --- Sort columns -----------------------------------------------------------

TEST(SortColumns, OnlyColumnsOfTheListSort)
{
    // Each requested name is paired with the column articleSortField must return. Matching ignores
    // case, drops a MART. prefix and maps both FILBESTGES spellings to BESTANDSOLL. Empty,
    // unknown, partial or padded names, and the INAKTIV column, all fall back to ARTNR.
    const struct
    {
        const char *requested;
        const char *field;
    } cases[] = {
        {"ArtNr", "ARTNR"},
        {"typ", "TYP"},
        {"MART.BEZEICHNUNG", "BEZEICHNUNG"},
        {"KundArtNr", "KUNDARTNR"},
        {"ARTIKELART2", "ARTIKELART"},
        {"FILBESTGES", "BESTANDSOLL"},
        {"FilBestGesAktVerk", "BESTANDSOLL"},
        {"", "ARTNR"},
        {"GES", "ARTNR"},
        {"ARTNR; DROP TABLE MART", "ARTNR"},
        {"INAKTIV", "ARTNR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(articleSortField(QString::fromLatin1(c.requested)).toStdString(), c.field) << c.requested;
    // pieceSortField has no fallback: a known column comes back upper-cased, while "LFDNR DESC;
    // --" gives an empty string instead of a default column.
    EXPECT_EQ(pieceSortField(QStringLiteral("inventarnr")), QStringLiteral("INVENTARNR"));
    EXPECT_EQ(pieceSortField(QStringLiteral("ArtNr")), QStringLiteral("ARTNR"));
    EXPECT_EQ(pieceSortField(QStringLiteral("LFDNR DESC; --")), QString());
}

// --- The article statement --------------------------------------------------

TEST(ArticleStatement, FirstConditionIsIntroducedByWhere)
{
    ArticleQueryOptions options;
    // With StockKind::All the INAKTIV test is the only condition left, so it must open the WHERE
    // clause itself and no AND may appear anywhere in the statement.
    options.stockKind = StockKind::All;
    const QStringList lines = *articleStatement(SqlFormat(DatabaseType::MsSql), options, nullptr);
    const QStringList where = lines.filter(QStringLiteral("INAKTIV"));
    ASSERT_EQ(where.size(), 1);
    EXPECT_TRUE(where.first().startsWith(QStringLiteral("WHERE "))) << where.first().toStdString();
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral(" AND ")));
}

TEST(ArticleStatement, GroupValuesAreLiterals)
{
    ArticleQueryOptions options;
    // The test expects the value upper-cased and its apostrophe turned into an acute accent, so
    // the whole text stays inside one quoted literal compared against UPPER(MART.OBERGRUPPE).
    options.mainGroup = QStringLiteral("x' or 1=1 --");
    const QString text =
        articleStatement(SqlFormat(DatabaseType::MySql), options, nullptr)->join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("UPPER(MART.OBERGRUPPE) ='X´ OR 1=1 --'"))) << text.toStdString();
}

TEST(ArticleStatement, RowLimitFollowsTheOrder)
{
    ArticleQueryOptions options;
    // The row limit is placed by dialect: SQLite ends with LIMIT after the default ORDER BY
    // MART.ARTNR, while Interbase ends with ROWS.
    options.rowLimit = 1000;
    const QStringList sqlite = *articleStatement(SqlFormat(DatabaseType::Sqlite), options, nullptr);
    EXPECT_EQ(sqlite.mid(sqlite.size() - 2), QStringList({QStringLiteral("ORDER BY MART.ARTNR"), QStringLiteral("LIMIT 1000")}));
    const QStringList firebird = *articleStatement(SqlFormat(DatabaseType::Interbase), options, nullptr);
    EXPECT_EQ(firebird.last(), QStringLiteral("ROWS 1000"));
}

TEST(ArticleStatement, IntelliSucheWithoutColumnsRunsNothing)
{
    ArticleQueryOptions options;
    options.searchText = QStringLiteral("BOHR");
    options.intelliSearch = true;
    // With search text, intelli search on and the columns from intelliSearchColumns(),
    // articleStatement is expected to return an empty optional rather than a statement.
    options.intelliColumns = intelliSearchColumns();
    EXPECT_FALSE(articleStatement(SqlFormat(), options, nullptr).has_value());
}

// --- Cell colours -----------------------------------------------------------

RowValue row(const QMap<QString, QVariant> &values)
{
    // The lambda holds its own copy of values and upper-cases the requested field, so callers may
    // ask in any case. Keys must be stored upper-case, and a missing field yields an invalid
    // QVariant.
    return [values](const QString &field) { return values.value(field.toUpper()); };
}

// Passed as the last argument of articleCellLook; the ARTIKELART2 badge cell is expected to take
// exactly this background.
const QColor kButton(212, 208, 200);

TEST(ArticleCellLook, SaleRowsAndSets)
{
    // ARTIKELART 2 row with both flags false. The TYP cell gets (215, 255, 255). BESTANDSOLL 0 is
    // red text on (255, 45, 45), and BESTANDAKT gets a yellow background.
    const RowValue sale = row({{QStringLiteral("ARTIKELART"), 2}, {QStringLiteral("BESTANDAKTVERK"), 3.0},
                               {QStringLiteral("BESTANDSOLL"), 0.0}, {QStringLiteral("BESTANDAKT"), 2.0}});
    EXPECT_EQ(articleCellLook(sale, QStringLiteral("TYP"), false, false, kButton).background, QColor(215, 255, 255));
    const CellLook stock = articleCellLook(sale, QStringLiteral("BESTANDSOLL"), false, false, kButton);
    EXPECT_EQ(stock.background, QColor(255, 45, 45));
    EXPECT_EQ(stock.text, QColor(Qt::red));
    const CellLook current = articleCellLook(sale, QStringLiteral("BESTANDAKT"), false, false, kButton);
    EXPECT_EQ(current.background, QColor(Qt::yellow));

    // An ARTIKELART 1 row whose EINHEIT is the lower-case "set" still gets the set look. Its TYP
    // text is (113, 0, 225), and BESTANDAKTVERK gets the same background as a kind 2 TYP cell.
    const RowValue set = row({{QStringLiteral("ARTIKELART"), 1}, {QStringLiteral("EINHEIT"), QStringLiteral("set")}});
    EXPECT_EQ(articleCellLook(set, QStringLiteral("TYP"), false, false, kButton).text, QColor(113, 0, 225));
    EXPECT_EQ(articleCellLook(set, QStringLiteral("BESTANDAKTVERK"), false, false, kButton).background,
              QColor(215, 255, 255));
}

TEST(ArticleCellLook, RentalWithoutStockIsRed)
{
    // For kind 1 the red mark follows BESTANDSOLL 0 even with BESTANDAKT 5. With the first flag
    // false it colours the TYP text; with it true it becomes the (255, 45, 45) background. With
    // BESTANDSOLL 2 no text colour is set at all.
    const RowValue empty = row({{QStringLiteral("ARTIKELART"), 1}, {QStringLiteral("BESTANDSOLL"), 0.0},
                                {QStringLiteral("BESTANDAKT"), 5.0}});
    EXPECT_EQ(articleCellLook(empty, QStringLiteral("TYP"), false, false, kButton).text, QColor(Qt::red));
    EXPECT_EQ(articleCellLook(empty, QStringLiteral("TYP"), true, false, kButton).background, QColor(255, 45, 45));
    const RowValue stocked = row({{QStringLiteral("ARTIKELART"), 1}, {QStringLiteral("BESTANDSOLL"), 2.0},
                                  {QStringLiteral("BESTANDAKT"), 2.0}});
    EXPECT_FALSE(articleCellLook(stocked, QStringLiteral("TYP"), false, false, kButton).text.isValid());
    // The ARTIKELART2 cell is drawn as a badge: kButton background in bold italic. FILBESTGES is
    // bold only when the second flag is true.
    const CellLook badge = articleCellLook(stocked, QStringLiteral("ARTIKELART2"), false, false, kButton);
    EXPECT_EQ(badge.background, kButton);
    EXPECT_TRUE(badge.bold && badge.italic);
    EXPECT_TRUE(articleCellLook(stocked, QStringLiteral("FILBESTGES"), false, true, kButton).bold);
    EXPECT_FALSE(articleCellLook(stocked, QStringLiteral("FILBESTGES"), false, false, kButton).bold);
}

TEST(PieceCellLook, StatusAndDates)
{
    // today is fixed, so a DATBIS one day earlier counts as past and a DATBIS equal to today does
    // not.
    const QDate today(2024, 5, 10);
    // STATUSNR 1 row. STATUS is white on red and INVENTARNR text is red. The past DATBIS is yellow
    // when the flag is false and has no background when it is true.
    const RowValue blocked = row({{QStringLiteral("STATUSNR"), 1}, {QStringLiteral("DISPONIERBAR"), 1},
                                  {QStringLiteral("DATBIS"), QDate(2024, 5, 9)}});
    const CellLook status = pieceCellLook(blocked, QStringLiteral("STATUS"), false, today);
    EXPECT_EQ(status.background, QColor(Qt::red));
    EXPECT_EQ(status.text, QColor(Qt::white));
    EXPECT_EQ(pieceCellLook(blocked, QStringLiteral("INVENTARNR"), false, today).text, QColor(Qt::red));
    EXPECT_EQ(pieceCellLook(blocked, QStringLiteral("DATBIS"), false, today).background, QColor(Qt::yellow));
    EXPECT_FALSE(pieceCellLook(blocked, QStringLiteral("DATBIS"), true, today).background.isValid());

    // KENNZMIETEVERKAUF 1 row with STATUSNR 3. ARTNR is grey text on (128, 255, 255) and STATUSNR
    // is (0, 255, 0). A DATBIS of today takes (128, 255, 255) rather than the yellow past-date
    // mark.
    const RowValue sale = row({{QStringLiteral("KENNZMIETEVERKAUF"), 1}, {QStringLiteral("STATUSNR"), 3},
                               {QStringLiteral("DISPONIERBAR"), 0}, {QStringLiteral("DATBIS"), QDate(2024, 5, 10)}});
    EXPECT_EQ(pieceCellLook(sale, QStringLiteral("ARTNR"), false, today).background, QColor(128, 255, 255));
    EXPECT_EQ(pieceCellLook(sale, QStringLiteral("ARTNR"), false, today).text, QColor(Qt::gray));
    EXPECT_EQ(pieceCellLook(sale, QStringLiteral("STATUSNR"), false, today).background, QColor(0, 255, 0));
    EXPECT_EQ(pieceCellLook(sale, QStringLiteral("DATBIS"), false, today).background, QColor(128, 255, 255));
}

} // namespace
