/*
 * Helpers for the take-over tests that put the host schema into each engine's database and write
 * single rows as SQL text, with values formatted through the database's SqlFormat. Other helpers
 * read single values back, make updates of one article's row fail through a trigger, and let a
 * second connection cancel a booking from inside the busy hook. TearDown ends that cancelling
 * before the base class tears the database down. run gives a TakeOverRun with fixed user,
 * inventory name and times that each test then adjusts.
 */
#include "takeoverfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "demodb/hostschema.h"

namespace vk::test {

void TakeOverFixture::SetUp()
{
    EngineTest::SetUp();
    // When the base setup skipped the engine or failed fatally, there is no database to build the
    // schema in.
    if (IsSkipped() || HasFatalFailure())
        return;
    createHostSchema(*db);
}

void TakeOverFixture::exec(const QString &sql)
{
    Query q(*db, QStringLiteral("qryTest"));
    ExecSql(q, {sql});
}

QVariant TakeOverFixture::value(const QString &sql)
{
    Query q(*db, QStringLiteral("qryTest"));
    OpenSql(q, {sql});
    // An empty result gives a null QVariant, which callers turn into 0 with toLongLong.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

void TakeOverFixture::addArticle(const ArticleRow &a)
{
    const SqlFormat &f = db->format();
    exec(QStringLiteral("insert into ~MART (ARTNR, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
                        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK, INVENTURKENNZEICHEN, OBERGRUPPE, GRUPPE,"
                        " LAGERORT, BEZEICHNUNG, TYP, DEKPREIS, ERFDATUM, LAGERARTIKEL) values (")
         + QStringList{f.QuoteSqlString(a.artnr), f.SqlInt(a.kind), f.SqlInt(a.single), f.SqlInt(a.batchObligation),
                       f.SqlFloat(a.available), f.SqlFloat(a.blocked), f.SqlFloat(a.current), f.SqlFloat(a.sale),
                       f.SqlInt(a.mark), f.QuoteSqlString(a.mainGroup), f.QuoteSqlString(a.group),
                       f.QuoteSqlString(a.location),
                       f.QuoteSqlString(a.description.isEmpty() ? QStringLiteral("Artikel ") + a.artnr : a.description),
                       f.QuoteSqlString(QStringLiteral("Typ ") + a.artnr), f.SqlFloat(a.price), f.SqlDate(a.created),
                       QStringLiteral("1")}
               .join(QStringLiteral(", "))
         + QLatin1Char(')'));
}

qint64 TakeOverFixture::addBooking(const BookingRow &b)
{
    const SqlFormat &f = db->format();
    // The raw article number: the fixture needs keys with blanks at the ends.
    QString artnr = b.artnr;
    // Quotes are doubled by hand so that the literal stays valid, A'B becoming 'A''B', while the
    // rest of the article number goes in unchanged.
    artnr.replace(QLatin1Char('\''), QLatin1String("''"));
    exec(QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_MIETE_BESTANDSOLL,"
                        " MENGE_MIETE_BESTANDNICHTDISP, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER, ARTNR, LFDNR,"
                        " INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, HERSTELLER, LAGERORT, BEMERKUNG,"
                        " INVENTURKENNZEICHEN, CHARGENNR, FILIALE) values (")
         + QStringList{f.QuoteSqlString(b.name), f.SqlInt(b.kind), f.SqlFloat(b.rental), f.SqlFloat(b.rentalAvailable),
                       f.SqlFloat(b.rentalBlocked), f.SqlFloat(b.sale), f.SqlDate(b.date), QStringLiteral("'10:00'"),
                       f.QuoteSqlString(b.user), QLatin1Char('\'') + artnr + QLatin1Char('\''), f.SqlInt(b.lfdnr),
                       f.QuoteSqlString(b.inventarnr), QStringLiteral("''"), QStringLiteral("'Typ'"),
                       f.QuoteSqlString(b.description), QStringLiteral("''"), QStringLiteral("''"),
                       QStringLiteral("''"), f.SqlInt(b.mark), f.QuoteSqlString(b.batch), f.QuoteSqlString(b.branch)}
               .join(QStringLiteral(", "))
         + QLatin1Char(')'));
    // The largest PROTNR after the insert is taken as the number of the new booking.
    return value(QStringLiteral("select max(PROTNR) from ~INVENTUR")).toLongLong();
}

void TakeOverFixture::addPiece(const QString &artnr, int lfdnr, const QString &inventarnr, const QString &branch)
{
    const SqlFormat &f = db->format();
    // Each piece gets KENNZEICHEN 'AL' and KENNZMIETEVERKAUF 2; only the given columns vary.
    exec(QStringLiteral("insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, FILIALE, KENNZEICHEN, KENNZMIETEVERKAUF) values (")
         + f.QuoteSqlString(artnr) + QStringLiteral(", ") + f.SqlInt(lfdnr) + QStringLiteral(", ")
         + f.QuoteSqlString(inventarnr) + QStringLiteral(", ") + f.QuoteSqlString(branch) + QStringLiteral(", 'AL', 2)"));
}

void TakeOverFixture::addBranchStock(const QString &artnr, const QString &branch, double available, double blocked,
                                     double current, double sale)
{
    const SqlFormat &f = db->format();
    exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT,"
                        " BESTANDAKTVERK) values (")
         + QStringList{f.QuoteSqlString(artnr), f.QuoteSqlString(branch), f.SqlFloat(available), f.SqlFloat(blocked),
                       f.SqlFloat(current), f.SqlFloat(sale)}
               .join(QStringLiteral(", "))
         + QLatin1Char(')'));
}

void TakeOverFixture::addBatch(const QString &artnr, const QString &batch, double stock)
{
    const SqlFormat &f = db->format();
    // ZUGANGSMENGE and AKTBESTAND both start at stock.
    exec(QStringLiteral("insert into ~MARTCHARGEN (ARTNR, CHARGENNR, ZUGANGSMENGE, AKTBESTAND, BEMERKUNG) values (")
         + f.QuoteSqlString(artnr) + QStringLiteral(", ") + f.QuoteSqlString(batch) + QStringLiteral(", ")
         + f.SqlFloat(stock) + QStringLiteral(", ") + f.SqlFloat(stock) + QStringLiteral(", 'Zugang')"));
}

void TakeOverFixture::addRentalPosition(const QString &artnr, double issued, double returned, int status,
                                        int rentalOrSale, const QString &branch)
{
    const SqlFormat &f = db->format();
    // The counter gives every rental position its own order number, 1001 for the first and 1002
    // for the next; POSNR is always 1.
    ++m_lfdnr;
    exec(QStringLiteral("insert into ~MAUFPO (AUFTRNR, POSNR, ARTNR, AKTAUSGMENGE, BISHRUECKMENGE, STATUSNR,"
                        " KENNZMIETEVERKAUF, FILIALE) values (")
         + QStringList{f.SqlInt(1000 + m_lfdnr), QStringLiteral("1"), f.QuoteSqlString(artnr), f.SqlFloat(issued),
                       f.SqlFloat(returned), f.SqlInt(status), f.SqlInt(rentalOrSale), f.QuoteSqlString(branch)}
               .join(QStringLiteral(", "))
         + QLatin1Char(')'));
}

void TakeOverFixture::addBranch(const QString &branch, int status)
{
    const SqlFormat &f = db->format();
    exec(QStringLiteral("insert into ~FILIALEN (FILIALE, BEZEICHNUNG, STATUSNR) values (") + f.QuoteSqlString(branch)
         + QStringLiteral(", 'Filiale ") + branch + QStringLiteral("', ") + f.SqlInt(status) + QLatin1Char(')'));
}

int TakeOverFixture::bookingKind(qint64 protnr)
{
    // The BUCHART of the booking with this PROTNR, read as an integer through count().
    return count(QStringLiteral("select BUCHART from ~INVENTUR where PROTNR=") + QString::number(protnr));
}

double TakeOverFixture::articleValue(const QString &artnr, const char *column)
{
    return number(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ~MART where ARTNR=")
                  + db->format().QuoteSqlString(artnr));
}

void TakeOverFixture::failUpdatesOf(const QString &table, const QString &artnr)
{
    const QString key = db->format().QuoteSqlString(artnr);
    // The table is kept in m_faultTable; the trigger always has the same name, so only one fault
    // can be in place at a time.
    m_faultTable = table;
    // Each engine needs its own trigger syntax; every branch aborts an update of a row of the
    // table whose ARTNR equals the given key, with the message Testfehler.
    switch (GetParam()) {
    case DatabaseType::MySql:
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT BEFORE UPDATE ON ~") + table
             + QStringLiteral(" FOR EACH ROW BEGIN IF OLD.ARTNR = ") + key
             + QStringLiteral(" THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Testfehler'; END IF; END"));
        break;
    case DatabaseType::Interbase:
        // The Interbase trigger raises a named exception, which must exist before the trigger
        // refers to it; removeFault drops it again.
        exec(QStringLiteral("CREATE EXCEPTION VK_FAULT_EX 'Testfehler'"));
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT FOR ~") + table
             + QStringLiteral(" BEFORE UPDATE AS BEGIN IF (OLD.ARTNR = ") + key
             + QStringLiteral(") THEN EXCEPTION VK_FAULT_EX; END"));
        break;
    default:
        exec(QStringLiteral("CREATE TRIGGER VK_FAULT BEFORE UPDATE ON ~") + table + QStringLiteral(" WHEN OLD.ARTNR = ")
             + key + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"));
        break;
    }
}

void TakeOverFixture::removeFault()
{
    exec(QStringLiteral("DROP TRIGGER VK_FAULT"));
    // Only Interbase has an exception to drop besides the trigger.
    if (GetParam() == DatabaseType::Interbase)
        exec(QStringLiteral("DROP EXCEPTION VK_FAULT_EX"));
}

std::shared_ptr<bool> TakeOverFixture::cancelAfterTheRead(qint64 protnr)
{
    // A second connection stands for another workstation, so the cancel comes from outside the
    // take-over's own connection.
    m_otherStation = std::make_unique<Database>(QStringLiteral("other_station"));
    EXPECT_TRUE(m_otherStation->open(config)) << m_otherStation->lastError().toStdString();
    auto cancelled = std::make_shared<bool>(false);
    db->setBusyHook([this, cancelled, protnr](bool busy) {
        // The hook runs with busy false once a statement ends; only the first such call acts,
        // setting the flag before the update, so the booking is cancelled right after the first
        // statement that follows this setup.
        if (busy || *cancelled)
            return;
        *cancelled = true;
        Query q(*m_otherStation, QStringLiteral("qryStorno"));
        ExecSql(q, {QStringLiteral("update ~INVENTUR set BUCHART=4 where PROTNR=") + QString::number(protnr)});
    });
    // The flag is shared with the hook, so the test can see afterwards whether the cancel
    // happened.
    return cancelled;
}

void TakeOverFixture::TearDown()
{
    // The other station's connection ends before the database goes.
    stopCancelling();
    EngineTest::TearDown();
}

void TakeOverFixture::stopCancelling()
{
    // The hook is removed first because it refers to m_otherStation, which is reset next.
    if (db)
        db->setBusyHook({});
    m_otherStation.reset();
}

TakeOverRun TakeOverFixture::run(const QString &branch) const
{
    // The fixed user, inventory name, moment and cut-off date keep the take-over's input the same
    // in every test; tests change the branch and the other options on the returned copy.
    TakeOverRun r;
    r.branch = branch;
    r.userShortName = QStringLiteral("ADMIN");
    r.inventoryName = kInventoryName;
    r.now = kTakeOverMoment;
    r.cutOffDate = QDate(2024, 3, 31);
    return r;
}

} // namespace vk::test
