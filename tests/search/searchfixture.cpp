/*
 * Builds the shared data for the search tests on each engine's fresh database. It creates the
 * article, piece, branch stock, group and parameter tables from the host schema in the current
 * dialect and fills them through exec and addArticle. It then opens a separate AppContext
 * connection for the code under test. SetUp relies on EngineTest::SetUp having provided db, and
 * TearDown drops the context before the base tear-down runs.
 */
#include "searchfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "db/sqlformat.h"
#include "demodb/hostschema.h"

#include <QDir>
#include <QUuid>

namespace vk::test {

void SearchFixture::SetUp()
{
    EngineTest::SetUp();
    // When the engine is skipped or the base setup failed there is no usable database, so nothing
    // below may run.
    if (IsSkipped() || HasFatalFailure())
        return;
    Query q(*db, QStringLiteral("qry1"));
    // A table can need several statements in a given dialect, so every statement from
    // createTableStatements is executed in turn.
    for (const char *table : {"MART", "MARTEINZ", "MARTFILBESTAND", "ARTGRUPP", "AGRUPPEN", "AGRUPP2", "TAVPARAM"}) {
        for (const QString &statement :
             createTableStatements(*findHostTable(QString::fromLatin1(table)), db->dialect()))
            ExecSql(q, {statement});
    }

    //          ARTNR     TYP                  main         group         sub      kind flags stock
    addArticle("BH-100", "Bohrhammer TE 30", "MASCHINEN", "BOHREN", "HAMMER", 1, "E", 5);
    // BH-200 carries N, so its INAKTIV is NULL rather than 0. OLD-1 carries I, which writes
    // INAKTIV 1. The letters are decoded in addArticle.
    addArticle("BH-200", "Bohrhammer TE 70", "MASCHINEN", "BOHREN", "HAMMER", 1, "EN", 2);
    addArticle("BM-300", "Bohrmaschine", "MASCHINEN", "BOHREN", "", 1, "E", 3);
    addArticle("RP-100", "Rüttelplatte BPU", "MASCHINEN", "VERDICHTEN", "", 1, "", 4);
    addArticle("KL-1", "Kabel 25m", "ZUBEHOER", "KABEL", "", 2, "S", 0);
    addArticle("XT-1", "Xtra Leuchte", "ZUBEHOER", "LICHT", "", 2, "", 6);
    addArticle("YB-1", "Ypsilon Box", "ZUBEHOER", "LICHT", "", 2, "", 1);
    addArticle("WS-1", "Werkstattpresse", "WERKSTATT", "", "", 1, "W", 1);
    addArticle("IN-1", "Inventar Stapler", "WERKSTATT", "", "", 1, "A", 1);
    addArticle("OLD-1", "Bohrer alt", "MASCHINEN", "BOHREN", "", 1, "I", 1);

    const SqlFormat &f = db->format();
    // Every piece is stored with DISPONIERBAR 1 and KENNZMIETEVERKAUF 2. Its IDENTNR is the
    // inventory number with an S in front, for example INV-1001 gives SINV-1001.
    auto piece = [&](const char *artnr, int lfdnr, const char *inventoryNumber, const char *branch, int status) {
        exec(QStringLiteral("INSERT INTO ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, FILIALE, STATUSNR, "
                            "DISPONIERBAR, KENNZMIETEVERKAUF) VALUES (%1, %2, %3, %4, %5, %6, 1, 2)")
                 .arg(f.QuoteSqlString(QString::fromLatin1(artnr)), f.SqlInt(lfdnr),
                      f.QuoteSqlString(QString::fromLatin1(inventoryNumber)),
                      f.QuoteSqlString(QStringLiteral("S") + QString::fromLatin1(inventoryNumber)),
                      f.QuoteSqlString(QString::fromLatin1(branch)), f.SqlInt(status)));
    };
    // BH-100 gets three pieces across F1 and F2 with statuses 3, 1 and 5, and BH-200 one in F1.
    // Both branches match ctx->branches set below.
    piece("BH-100", 1, "INV-1001", "F1", 3);
    piece("BH-100", 2, "INV-1002", "F2", 1);
    piece("BH-100", 3, "INV-1003", "F1", 5);
    piece("BH-200", 1, "INV-2001", "F1", 3);

    exec(QStringLiteral("INSERT INTO ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDAKT, BESTANDAKTVERK, "
                        "BESTANDNICHTDISP) VALUES ('BH-100', 'F1', 7, 7, 0, 1)"));

    // Main groups in the host's configured order: by SORTKENNZ.
    exec(QStringLiteral("INSERT INTO ~ARTGRUPP (GRUPPENBEZ, SORTKENNZ) VALUES ('ZUBEHOER', 1)"));
    exec(QStringLiteral("INSERT INTO ~ARTGRUPP (GRUPPENBEZ, SORTKENNZ) VALUES ('MASCHINEN', 2)"));
    exec(QStringLiteral("INSERT INTO ~ARTGRUPP (GRUPPENBEZ, SORTKENNZ) VALUES ('+WERKSTATT', 3)"));
    // Each string closes and reopens the quotes itself, so substituted into '%1' it yields two
    // literals, for example 'MASCHINEN', 'VERDICHTEN'.
    for (const char *group : {"MASCHINEN', 'VERDICHTEN", "MASCHINEN', 'BOHREN", "ZUBEHOER', 'KABEL",
                              "ZUBEHOER', 'LICHT"})
        exec(QStringLiteral("INSERT INTO ~AGRUPPEN (OBERGRUPPE, GRUPPE) VALUES ('%1')").arg(QString::fromLatin1(group)));
    // This sub-group row spells its group in lower case, while MART and AGRUPPEN use BOHREN. The
    // next row holds an empty sub-group.
    exec(QStringLiteral("INSERT INTO ~AGRUPP2 (OBERGRUPPE, GRUPPE, UNTGRUPPE) VALUES ('MASCHINEN', 'bohren', 'HAMMER')"));
    exec(QStringLiteral("INSERT INTO ~AGRUPP2 (OBERGRUPPE, GRUPPE, UNTGRUPPE) VALUES ('MASCHINEN', 'BOHREN', '')"));

    // A UUID in the connection name keeps the context's connection apart from the fixture's own.
    // The open must succeed or the test stops here with the driver's error.
    ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
    ctx->user.shortName = QStringLiteral("TEST");
    ctx->userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("TEST.CFG"));
    // progFolder is the temporary folder with a trailing slash. The branch list names the two
    // branches the pieces use.
    ctx->settings.progFolder = tempDir.path() + QLatin1Char('/');
    ctx->branches = {QStringLiteral("F1"), QStringLiteral("F2")};
}

void SearchFixture::TearDown()
{
    // The context and its connection are released before the base class tears down the engine's
    // database.
    ctx.reset();
    EngineTest::TearDown();
}

void SearchFixture::exec(const QString &sql)
{
    // A new Query named qry1 is built for each call, and the statement is passed as a one-element
    // list.
    Query q(*db, QStringLiteral("qry1"));
    ExecSql(q, {sql});
}

void SearchFixture::addArticle(const QString &artnr, const QString &typ, const QString &mainGroup,
                               const QString &group, const QString &subGroup, int kind, const QString &flags,
                               double stock)
{
    const SqlFormat &f = db->format();
    auto flag = [&](QChar c) { return flags.contains(c) ? QStringLiteral("1") : QStringLiteral("0"); };
    const QString inactive = flags.contains(QLatin1Char('N')) ? QStringLiteral("NULL") : flag(QLatin1Char('I'));
    // TYP fills both TYP and BEZEICHNUNG, and stock fills BESTANDSOLL, BESTANDAKT and
    // BESTANDAKTVERK. KundArtNr is K- plus the article number, and S in flags makes EINHEIT SET
    // instead of Stück. The second arg call fills the lowest markers still left, %10 to %13, in
    // order.
    exec(QStringLiteral("INSERT INTO ~MART (ARTNR, TYP, BEZEICHNUNG, OBERGRUPPE, GRUPPE, UNTGRUPPE, ARTIKELART, "
                        "EINZELARTIKEL, WERKSTATTARTIKEL, INVENTARARTIKEL, INAKTIV, BESTANDSOLL, BESTANDAKT, "
                        "BESTANDAKTVERK, KundArtNr, EINHEIT) VALUES (%1, %2, %2, %3, %4, %5, %6, %7, %8, %9, %10, "
                        "%11, %11, %11, %12, %13)")
             .arg(f.QuoteSqlString(artnr), f.QuoteSqlString(typ), f.QuoteSqlString(mainGroup),
                  f.QuoteSqlString(group), f.QuoteSqlString(subGroup), f.SqlInt(kind), flag(QLatin1Char('E')),
                  flag(QLatin1Char('W')), flag(QLatin1Char('A')))
             .arg(inactive, f.SqlFloat(stock), f.QuoteSqlString(QStringLiteral("K-") + artnr),
                  f.QuoteSqlString(flags.contains(QLatin1Char('S')) ? QStringLiteral("SET") : QStringLiteral("Stück"))));
}

} // namespace vk::test
