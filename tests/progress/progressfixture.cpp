/*
 * Fills the "progress" template database and gives the progress tests their fixed inputs. exec
 * runs one SQL statement through its own Query. addBooking writes one row of the ~INVENTUR
 * protocol. period and context give the March 2024 inventory and a ProgressContext whose clock is
 * kNow. prepareTemplate builds the host schema first, then the articles, then their pieces, then
 * the bookings, because the later rows name articles and inventory numbers inserted before them.
 */
#include "progressfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"

namespace vk::test {

// Each call builds a fresh Query, so the static form serves prepareTemplate's target as well as
// the member overload that passes the test's own db.
void ProgressFixture::exec(Database &target, const QString &sql)
{
    Query q(target, QStringLiteral("fixture"));
    ExecSql(q, {sql});
}

// 1 to 31 March 2024. kNow (15 March) lies inside it, and the KABEL booking of 20 February lies
// before it.
InventoryPeriod ProgressFixture::period()
{
    InventoryPeriod p;
    p.from = QDate(2024, 3, 1);
    p.to = QDate(2024, 3, 31);
    p.name = QStringLiteral("INV2024");
    return p;
}

// now comes from kNow instead of the clock, so any figure that depends on the current time is the
// same on every run.
ProgressContext ProgressFixture::context(const QString &branch, bool multiStore)
{
    ProgressContext ctx;
    ctx.period = period();
    ctx.branch = branch;
    ctx.multiStore = multiStore;
    ctx.now = kNow;
    return ctx;
}

void ProgressFixture::addBooking(Database &target, int kind, const QString &artnr, const QString &inventarnr,
                                 double sale, const QDate &date, const QString &time, const QString &user,
                                 const QString &branch)
{
    const SqlFormat &f = target.format();
    // A piece booking passes sale 0 and gets rental quantity 1. A quantity booking passes its
    // count, for example 90, and gets MENGE_MIETE 0 and MENGE_VERKAUF 90. LFDNR, LAGERORT and
    // INVENTURKENNZEICHEN are always 0, empty and 0. The inventory name is always that of
    // period().
    exec(target, QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM,"
                                " BUCHZEIT, BUCHUSER, ARTNR, LFDNR, INVENTARNR, LAGERORT, INVENTURKENNZEICHEN, FILIALE)"
                                " values (%1, %2, %3, %4, %5, %6, %7, %8, 0, %9, '', 0, %10)")
                     .arg(f.QuoteSqlString(period().name), f.SqlInt(kind), f.SqlFloat(sale > 0 ? 0 : 1),
                          f.SqlFloat(sale), f.SqlDate(date), f.QuoteSqlString(time), f.QuoteSqlString(user),
                          f.QuoteSqlString(artnr), f.QuoteSqlString(inventarnr), f.QuoteSqlString(branch)));
}

void ProgressFixture::prepareTemplate(Database &target)
{
    // The tables must exist before any of the inserts below.
    createHostSchema(target);
    const auto run = [&target](const QString &sql) { exec(target, sql); };
    const QString article = QStringLiteral(
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, ARTIKELART, EINZELARTIKEL, LAGERARTIKEL, INVENTURKENNZEICHEN,"
        " OBERGRUPPE, LAGERORT, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK, DEKPREIS) values ");
    run(article + QStringLiteral("('BOHR', 'Bohrhammer', 'Bohrhammer gross', 1, 1, 0, 0, 'MASCH', 'HALLE', 3, 0, 0, 400)"));
    run(article + QStringLiteral("('SCHRAUBE', 'M8', 'Schrauben M8', 2, 0, 0, 0, 'KLEIN', 'HALLE', 0, 0, 100, 0.5)"));
    run(article + QStringLiteral("('KABEL', 'NYM', 'Kabel', 2, 0, 1, 0, 'KLEIN', 'HOF', 0, 0, 0, 2)"));
    run(article + QStringLiteral("('DIENST', 'DL', 'Montage', 3, 0, 1, 0, 'KLEIN', 'HALLE', 0, 0, 5, 1)"));
    run(article + QStringLiteral("('ALT', 'X', 'Ausgeschlossen', 2, 0, 1, 3, 'KLEIN', 'HALLE', 0, 0, 5, 1)"));
    run(article + QStringLiteral("('LEER', 'Y', 'Ohne Bestand', 2, 0, 0, 0, 'KLEIN', 'HALLE', 0, 0, 0, 1)"));
    const QString piece = QStringLiteral(
        "insert into ~MARTEINZ (ARTNR, LFDNR, KENNZMIETEVERKAUF, STATUSNR, INVENTARNR, LAGERORT, FILIALE, AKTSTANDORT)"
        " values ");
    run(piece + QStringLiteral("('BOHR', 1, 2, 0, 'B1', 'HALLE', 'F1', 'Regal 1')"));
    run(piece + QStringLiteral("('BOHR', 2, 2, 0, 'B2', 'HALLE', 'F1', 'Baustelle Nord')"));
    run(piece + QStringLiteral("('BOHR', 3, 2, 0, 'B3', 'HOF', 'F2', 'Regal 3')"));
    run(piece + QStringLiteral("('BOHR', 4, 1, 1, 'B4', 'HALLE', 'F1', 'verkauft')"));
    // Bookings are dated from kNow: today is 15 March and addDays(-1) gives 14 March, both inside
    // the period.
    const QDate today = kNow.date();
    addBooking(target, 1, QStringLiteral("BOHR"), QStringLiteral("B1"), 0, today, QStringLiteral("10:00"), QStringLiteral("ANNA"), QStringLiteral("F1"));
    addBooking(target, 4, QStringLiteral("BOHR"), QStringLiteral("B2"), 0, today, QStringLiteral("10:05"), QStringLiteral("ANNA"), QStringLiteral("F1"));
    addBooking(target, 2, QStringLiteral("BOHR"), QStringLiteral("B3"), 0, today.addDays(-1), QStringLiteral("09:00"), QStringLiteral("ANNA"), QStringLiteral("F2"));
    addBooking(target, 1, QStringLiteral("SCHRAUBE"), QString(), 90, today, QStringLiteral("08:00"), QStringLiteral("BERT"), QStringLiteral("F1"));
    addBooking(target, 4, QStringLiteral("SCHRAUBE"), QString(), 50, today, QStringLiteral("10:10"), QStringLiteral("BERT"), QStringLiteral("F1"));
    addBooking(target, 1, QStringLiteral("KABEL"), QString(), 7, QDate(2024, 2, 20), QStringLiteral("10:00"), QStringLiteral("BERT"), QStringLiteral("F2"));
}

} // namespace vk::test
