/*
 * Checks IsSinglePieceBooking against a table of rule cases, and SinglePieceArticle::fromQuery
 * against a MART row and against an empty result, once per test engine. The fixture builds its
 * database from the "hostschema" template. Before each table case, setPieces rewrites MARTEINZ so
 * the booking sees exactly the wanted number of pieces for one article number. It also adds one
 * piece for a longer number that starts alike, which must not be counted.
 */
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"
#include "support/testdatabases.h"
#include "inventory/core/singlepiece.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class SinglePiece : public EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("hostschema"); }
    void prepareTemplate(Database &target) override { createHostSchema(target); }

    // Runs one statement through a Query named "fixture", passed to ExecSql as a one-element list.
    void exec(const QString &sql)
    {
        Query q(*db, QStringLiteral("fixture"));
        ExecSql(q, {sql});
    }

    void setPieces(const QString &artnr, int pieces)
    {
        // Clears every piece first so that rows of the previous case never add up; with pieces 0
        // only the row of the longer number remains.
        exec(QStringLiteral("delete from ~MARTEINZ"));
        for (int i = 1; i <= pieces; ++i) {
            // LFDNR and the INVENTARNR suffix both run from 1 to pieces, e.g. pieces 3 gives P1,
            // P2 and P3. The number is quoted because the test's article number holds a quote.
            exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR) values (")
                 + db->format().QuoteSqlString(artnr) + QStringLiteral(", %1, 'P%1')").arg(i));
        }
        // Pieces of an article whose number only begins alike do not count.
        exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR) values (")
             + db->format().QuoteSqlString(artnr + QStringLiteral("X")) + QStringLiteral(", 1, 'X1')"));
    }
};

// One row of the rule table: values copied into SinglePieceArticle, the number of MARTEINZ rows,
// the customerVariant flag passed through, and the expected answer.
struct PieceCase
{
    const char *name;
    int singleArticle;
    double available;
    double blocked;
    int pieces;
    bool customerVariant;
    bool expected;
};

TEST_P(SinglePiece, RuleTable)
{
    // Rounding cases as the names state them: 2.4 and 0.4 round to 2 and 0, so 2 pieces match; 1.5
    // and 1.5 round up to 2 and 2, so 3 pieces do not match 4.
    const PieceCase cases[] = {
        {"individual article", 1, 0, 0, 0, false, true},
        {"individual article in the variant", 1, 5, 0, 0, true, true},
        {"quantity article", 0, 3, 0, 3, false, false},
        {"flag 2 is no individual article", 2, 3, 0, 3, false, false},
        {"variant: pieces match the book stock", 0, 3, 0, 3, true, true},
        {"variant: available and blocked together", 0, 2, 1, 3, true, true},
        {"variant: each part rounded before adding", 0, 2.4, 0.4, 2, true, true},
        {"variant: halves round up each", 0, 1.5, 1.5, 3, true, false},
        {"variant: fewer pieces than stock", 0, 3, 0, 2, true, false},
        {"variant: no pieces, no stock", 0, 0, 0, 0, true, true},
    };
    // The quote in the number checks that it is quoted wherever it reaches a statement, both in
    // setPieces and in IsSinglePieceBooking.
    const QString artnr = QStringLiteral("M'1");
    for (const PieceCase &c : cases) {
        setPieces(artnr, c.pieces);
        SinglePieceArticle article;
        article.singleArticle = c.singleArticle;
        article.rentalAvailable = c.available;
        article.rentalBlocked = c.blocked;
        EXPECT_EQ(IsSinglePieceBooking(*db, c.customerVariant, artnr, article), c.expected) << c.name;
    }
    // No case may show a message; if one did, its last text is printed.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(SinglePiece, ArticleFromQuery)
{
    // EINZELARTIKEL 1, BESTANDSOLL 4.5 and BESTANDNICHTDISP 2 are expected back as singleArticle,
    // rentalAvailable and rentalBlocked.
    exec(QStringLiteral("insert into ~MART (ARTNR, EINZELARTIKEL, BESTANDSOLL, BESTANDNICHTDISP) values ('A1', 1, 4.5, 2)"));
    Query q(*db, QStringLiteral("qryMArt"));
    OpenSql(q, {QStringLiteral("select * from ~MART where ARTNR='A1'")});
    const SinglePieceArticle found = SinglePieceArticle::fromQuery(q);
    EXPECT_EQ(found.singleArticle, 1);
    EXPECT_DOUBLE_EQ(found.rentalAvailable, 4.5);
    EXPECT_DOUBLE_EQ(found.rentalBlocked, 2.0);

    // A booking of an article missing from MART: zeros.
    OpenSql(q, {QStringLiteral("select * from ~MART where ARTNR='NONE'")});
    // An empty result still gives an article, with every field zero.
    const SinglePieceArticle missing = SinglePieceArticle::fromQuery(q);
    EXPECT_EQ(missing.singleArticle, 0);
    EXPECT_DOUBLE_EQ(missing.rentalAvailable, 0.0);
    EXPECT_DOUBLE_EQ(missing.rentalBlocked, 0.0);
}

// Runs each test once per engine from testEngines, with the test names taken from engineName.
INSTANTIATE_TEST_SUITE_P(Engines, SinglePiece, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
