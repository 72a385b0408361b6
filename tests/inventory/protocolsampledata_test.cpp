/*
 * Checks the generator that writes sample inventory bookings into ~INVENTUR from the articles in
 * ~MART and their pieces in ~MARTEINZ. Each test inserts rows through addArticle and addPiece on a
 * database built from the host schema template. It then runs SampleDataGenerator with a setup
 * whose clock is fixed and reads the result back through bookings in PROTNR order. The
 * table-driven test covers which articles and pieces get bookings and how a second run on the same
 * generator lowers quantities. The other tests check the copied columns, the per-article hook that
 * can stop a run, and the single warning on a database error.
 */
#include "common/silentabort.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"
#include "inventory/core/sampledata.h"
#include "support/testdatabases.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// One ~MART row. The three defaulted fields let most cases give only artnr, kind, single and
// available, so stockArticle 1 and mark 0 are the values under which an article is expected to get
// bookings.
struct ArticleRow
{
    QString artnr;
    int kind;
    int single;
    double available; // BESTANDSOLL
    double blocked = 0; // BESTANDNICHTDISP
    int stockArticle = 1;
    int mark = 0;
};

// One ~MARTEINZ row; branch and location default to F1 and LA, so only the branch case has to
// spell a branch out.
struct PieceRow
{
    QString artnr;
    int lfdnr;
    QString inventarnr;
    QString branch = QStringLiteral("F1");
    QString location = QStringLiteral("LA");
};

// One row of the table-driven test: the rows to insert, how many runs share one generator, and the
// branch and variant flag handed to setup.
struct SampleCase
{
    const char *name;
    QList<ArticleRow> articles;
    QList<PieceRow> pieces;
    // With 2, the second run on the same generator is the reduced turn the case names refer to.
    int runs = 1;
    QString branch;
    bool customerVariant = false;
    QStringList expected; // "ARTNR|INVENTARNR|LFDNR|rental|sale" in booking order
};

class SampleData : public EngineTest
{
protected:
    QString templateName() const override { return QStringLiteral("hostschema"); }
    void prepareTemplate(Database &target) override { createHostSchema(target); }

    // Runs one statement that returns no rows, used for inserts, deletes and schema changes.
    void exec(const QString &sql)
    {
        Query q(*db, QStringLiteral("fixture"));
        ExecSql(q, {sql});
    }

    void addArticle(const ArticleRow &a)
    {
        const SqlFormat &f = db->format();
        // TYP holds single quotes so that QuoteSqlString is exercised; the booking test expects
        // them back as ´ in the copied TYP. Numbers go through SqlInt and SqlFloat so each engine
        // gets its own literal form.
        exec(QStringLiteral("insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL,"
                            " LAGERARTIKEL, INVENTURKENNZEICHEN, BESTANDSOLL, BESTANDNICHTDISP) values (")
             + QStringList{f.QuoteSqlString(a.artnr), f.QuoteSqlString(QStringLiteral("Typ '") + a.artnr + u'\''),
                           f.QuoteSqlString(QStringLiteral("Artikel ") + a.artnr), f.QuoteSqlString(QStringLiteral("Hersteller")),
                           f.SqlInt(a.kind), f.SqlInt(a.single), f.SqlInt(a.stockArticle), f.SqlInt(a.mark),
                           f.SqlFloat(a.available), f.SqlFloat(a.blocked)}
                   .join(u',')
             + u')');
    }

    void addPiece(const PieceRow &p)
    {
        const SqlFormat &f = db->format();
        // IDENTNR is derived as S- plus the inventory number, so Q7 gives S-Q7, which the booking
        // test reads back.
        exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, FILIALE, LAGERORT) values (")
             + QStringList{f.QuoteSqlString(p.artnr), f.SqlInt(p.lfdnr), f.QuoteSqlString(p.inventarnr),
                           f.QuoteSqlString(QStringLiteral("S-") + p.inventarnr), f.QuoteSqlString(p.branch),
                           f.QuoteSqlString(p.location)}
                   .join(u',')
             + u')');
    }

    // Returns each booking as ARTNR|INVENTARNR|LFDNR|rental|sale in PROTNR order, the form
    // SampleCase::expected uses. A booking without a piece shows an empty inventory number and
    // running number 0, and QString::number prints 10.0 as 10 and 1.6 as 1.6.
    QStringList bookings()
    {
        Query q(*db, QStringLiteral("check"));
        OpenSql(q, {QStringLiteral("select * from ~INVENTUR order by PROTNR")});
        QStringList rows;
        for (; !q.eof(); q.next()) {
            rows << QStringList{q.field(QStringLiteral("ARTNR")).asString(), q.field(QStringLiteral("INVENTARNR")).asString(),
                                QString::number(q.field(QStringLiteral("LFDNR")).asInteger()),
                                QString::number(q.field(QStringLiteral("MENGE_MIETE")).asFloat()),
                                QString::number(q.field(QStringLiteral("MENGE_VERKAUF")).asFloat())}
                        .join(u'|');
        }
        return rows;
    }

    // The clock is fixed so that the booking date and time checked in the second test are the same
    // on every run.
    SampleDataSetup setup(const QString &branch = QString(), bool customerVariant = false) const
    {
        SampleDataSetup s;
        s.inventoryName = QStringLiteral("INV2024");
        s.userShortName = QStringLiteral("ADMIN");
        s.branch = branch;
        s.customerVariant = customerVariant;
        s.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(14, 5, 59)); };
        return s;
    }
};

TEST_P(SampleData, BookingsPerArticleAndReductionRule)
{
    // The three pieces get running numbers that do not follow their inventory numbers, so the
    // expected order shows which of the two the generator sorts by.
    const ArticleRow single{QStringLiteral("R1"), 1, 1, 3};
    const QList<PieceRow> threePieces = {{QStringLiteral("R1"), 1, QStringLiteral("P3")},
                                         {QStringLiteral("R1"), 2, QStringLiteral("P1")},
                                         {QStringLiteral("R1"), 3, QStringLiteral("P2")}};
    // Running number 2 is inserted first, so the expected Q1 shows that the quantity booking takes
    // the piece with the lowest running number, not the first inserted.
    const QList<PieceRow> quantityPieces = {{QStringLiteral("RQ"), 2, QStringLiteral("Q2")},
                                            {QStringLiteral("RQ"), 1, QStringLiteral("Q1")}};
    // In the first case the pieces are taken as P1, P2, P3 by inventory number and the second is
    // left out, giving P1 then P3. RQ with 10 books 10, then 10 - 2 = 8. With branch F1, B2 drops
    // out, leaving B1, B3, B4, and leaving out every second piece keeps B1 and B4. Without the
    // variant, CV is booked as a quantity of 1.6 on C2, its piece with running number 1.
    const QList<SampleCase> cases = {
        {"every second piece is left out", {single}, threePieces, 1, {}, false, {"R1|P1|2|1|0", "R1|P3|1|1|0"}},
        {"quantity article: full stock, then two less, first piece by running number",
         {{QStringLiteral("RQ"), 1, 0, 10}}, quantityPieces, 2, {}, false, {"RQ|Q1|1|10|0", "RQ|Q1|1|8|0"}},
        {"stock of 2 stays on the reduced turn", {{QStringLiteral("RQ"), 1, 0, 2}}, {}, 2, {}, false,
         {"RQ||0|2|0", "RQ||0|2|0"}},
        {"stock of 1 is left out on the reduced turn", {{QStringLiteral("RQ"), 1, 0, 1}}, {}, 2, {}, false,
         {"RQ||0|1|0"}},
        {"sale article without pieces: its stock as rental quantity", {{QStringLiteral("S1"), 2, 0, 7}}, {}, 1, {},
         false, {"S1||0|7|0"}},
        {"sale article with pieces", {{QStringLiteral("S2"), 2, 1, 2}},
         {{QStringLiteral("S2"), 1, QStringLiteral("V1")}, {QStringLiteral("S2"), 2, QStringLiteral("V2")}}, 1, {},
         false, {"S2|V1|1|1|0"}},
        {"excluded, non-stock and service articles get nothing",
         {{QStringLiteral("EX"), 1, 1, 1, 0, 1, 3}, {QStringLiteral("NS"), 1, 0, 5, 0, -1}, {QStringLiteral("DI"), 3, 0, 5},
          {QStringLiteral("AZ"), 4, 0, 5}},
         {{QStringLiteral("EX"), 1, QStringLiteral("E1")}}, 1, {}, false, {}},
        {"the branch chooses the pieces", {single},
         {{QStringLiteral("R1"), 1, QStringLiteral("B1")}, {QStringLiteral("R1"), 2, QStringLiteral("B2"), QStringLiteral("F2")},
          {QStringLiteral("R1"), 3, QStringLiteral("B3")}, {QStringLiteral("R1"), 4, QStringLiteral("B4")}},
         1, QStringLiteral("F1"), false, {"R1|B1|1|1|0", "R1|B4|4|1|0"}},
        {"customer variant: as many pieces as book stock makes single pieces",
         {{QStringLiteral("CV"), 1, 0, 1.6, 0.4}},
         {{QStringLiteral("CV"), 2, QStringLiteral("C1")}, {QStringLiteral("CV"), 1, QStringLiteral("C2")}}, 1, {}, true,
         {"CV|C1|2|1|0"}},
        {"without the variant the same article is a quantity", {{QStringLiteral("CV"), 1, 0, 1.6, 0.4}},
         {{QStringLiteral("CV"), 2, QStringLiteral("C1")}, {QStringLiteral("CV"), 1, QStringLiteral("C2")}}, 1, {},
         false, {"CV|C2|1|1.6|0"}},
    };
    // Each case clears the three tables first, so no row or booking of one case reaches the next.
    // A new generator per case starts without any reduction from an earlier case.
    for (const SampleCase &c : cases) {
        exec(QStringLiteral("delete from ~INVENTUR"));
        exec(QStringLiteral("delete from ~MARTEINZ"));
        exec(QStringLiteral("delete from ~MART"));
        for (const ArticleRow &a : c.articles)
            addArticle(a);
        for (const PieceRow &p : c.pieces)
            addPiece(p);
        SampleDataGenerator generator(*db);
        int written = 0;
        for (int run = 0; run < c.runs; ++run)
            written += generator.run(setup(c.branch, c.customerVariant));
        // The case name goes into the failure message to identify the failing row. The written
        // count, summed over all runs, must equal the number of expected bookings, for example 2
        // for the stock-of-2 case and 1 for the stock-of-1 case.
        EXPECT_EQ(bookings(), c.expected) << c.name;
        EXPECT_EQ(written, c.expected.size()) << c.name;
    }
    // No case may raise a prompt.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(SampleData, BookingCarriesArticlePieceUserAndRemark)
{
    // A quantity article with stock 4 and one piece in F1 at location REGAL 1, so each copied
    // column has a known value.
    addArticle({QStringLiteral("RQ"), 1, 0, 4});
    addPiece({QStringLiteral("RQ"), 7, QStringLiteral("Q7"), QStringLiteral("F1"), QStringLiteral("REGAL 1")});
    SampleDataGenerator generator(*db);
    EXPECT_EQ(generator.run(setup(QStringLiteral("F1"))), 1);
    // A single run is expected to leave the reduction switch set.
    EXPECT_TRUE(generator.reductionSwitch());

    Query q(*db, QStringLiteral("check"));
    OpenSql(q, {QStringLiteral("select * from ~INVENTUR")});
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("INVENTURNAME")).asString(), QStringLiteral("INV2024"));
    EXPECT_EQ(q.field(QStringLiteral("BUCHART")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("BUCHDATUM")).asDate(), QDate(2024, 5, 6));
    // The time is kept to minutes: 14:05:59 is stored as 14:05, cut rather than rounded.
    EXPECT_EQ(q.field(QStringLiteral("BUCHZEIT")).asString(), QStringLiteral("14:05"));
    EXPECT_EQ(q.field(QStringLiteral("BUCHUSER")).asString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(q.field(QStringLiteral("ARTNR")).asString(), QStringLiteral("RQ"));
    EXPECT_EQ(q.field(QStringLiteral("LFDNR")).asInteger(), 7);
    EXPECT_EQ(q.field(QStringLiteral("INVENTARNR")).asString(), QStringLiteral("Q7"));
    EXPECT_EQ(q.field(QStringLiteral("IDENTNR")).asString(), QStringLiteral("S-Q7"));
    // The single quotes inserted into TYP come back as ´ in the booking.
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asString(), QStringLiteral("Typ ´RQ´"));
    EXPECT_EQ(q.field(QStringLiteral("BEZEICHNUNG")).asString(), QStringLiteral("Artikel RQ"));
    EXPECT_EQ(q.field(QStringLiteral("HERSTELLER")).asString(), QStringLiteral("Hersteller"));
    EXPECT_EQ(q.field(QStringLiteral("LAGERORT")).asString(), QStringLiteral("REGAL 1"));
    EXPECT_EQ(q.field(QStringLiteral("BEMERKUNG")).asString(), QStringLiteral("Probe! Keine realen Daten!"));
    EXPECT_EQ(q.field(QStringLiteral("INVENTURKENNZEICHEN")).asInteger(), 0);
    EXPECT_EQ(q.field(QStringLiteral("CHARGENNR")).asString(), QString());
    EXPECT_EQ(q.field(QStringLiteral("FILIALE")).asString(), QStringLiteral("F1"));
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("MENGE_MIETE")).asFloat(), 4.0);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("MENGE_VERKAUF")).asFloat(), 0.0);
}

TEST_P(SampleData, HookStopsTheRunBeforeTheArticle)
{
    addArticle({QStringLiteral("A1"), 1, 0, 5});
    addArticle({QStringLiteral("A2"), 1, 0, 5});
    SampleDataGenerator generator(*db);
    QStringList announced;
    // The hook is called with each article number before that article is booked, and the run stops
    // when it returns false. The first call returns true and the second false, so A2 is announced
    // but only one booking is written.
    const int written = generator.run(setup(), [&](const QString &artnr) {
        announced << artnr;
        return announced.size() < 2;
    });
    EXPECT_EQ(written, 1);
    EXPECT_EQ(announced.size(), 2);
    const QStringList rows = bookings();
    ASSERT_EQ(rows.size(), 1);
    // The one booking belongs to whichever article was announced first, so the test does not
    // depend on the order in which articles are read.
    EXPECT_TRUE(rows.first().startsWith(announced.first() + u'|'));
}

TEST_P(SampleData, DatabaseErrorEndsTheRunAfterOneWarning)
{
    addArticle({QStringLiteral("A1"), 1, 1, 5});
    // Without the piece table, reading the pieces of the single-piece article fails. The run must
    // end in SilentAbort after exactly one warning and leave no booking behind.
    exec(QStringLiteral("drop table ~MARTEINZ"));
    SampleDataGenerator generator(*db);
    EXPECT_THROW(generator.run(setup()), SilentAbort);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Warning);
    EXPECT_TRUE(bookings().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SampleData, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
