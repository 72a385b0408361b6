/*
 * Builds and queries the data behind the protocol tests. prepareTemplate fills the database passed
 * to it with articles, groups, the bookings() list, two archive rows and book values. The other
 * helpers work on db: exec runs a statement, and count reads one integer from the first field.
 * bookingKind and protNrOf read single columns of one booking through count, and listed reads the
 * protocol through a ProtocolModel, the same way the page does.
 */
#include "protocolfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"
#include "inventory/ui/protocolmodel.h"

namespace vk::test {

const QList<FixtureBooking> &ProtocolFixture::bookings()
{
    // All dates fall in May 2024, inside the inventory period the page tests set.
    const auto day = [](int d) { return QDate(2024, 5, d); };
    // The static local is built on the first call and then reused. Five entries are kind 1, I03 is
    // kind 2 and I04 kind 4; only I02 carries mark 1, and I06 has no branch.
    static const QList<FixtureBooking> list = {
        {QStringLiteral("I01"), 1, QStringLiteral("A1"), QStringLiteral("BOHRER GROSS"), QStringLiteral("L1"),
         QStringLiteral("F1"), day(2), QStringLiteral("10:00")},
        {QStringLiteral("I02"), 1, QStringLiteral("A2"), QStringLiteral("BOHRER KLEIN"), QStringLiteral("L2"),
         QStringLiteral("F1"), day(1), QStringLiteral("09:00"), 1},
        {QStringLiteral("I03"), 2, QStringLiteral("A1"), QStringLiteral("SAEGE"), QStringLiteral("L1"),
         QStringLiteral("F2"), day(3), QStringLiteral("11:00")},
        {QStringLiteral("I04"), 4, QStringLiteral("B1"), QStringLiteral("BOHRMASCHINE"), QStringLiteral("L1"),
         QStringLiteral("F1"), day(1), QStringLiteral("12:00")},
        {QStringLiteral("I05"), 1, QStringLiteral("B1"), QStringLiteral("HAMMER"), QStringLiteral("L2"),
         QStringLiteral("F2"), day(2), QStringLiteral("08:30")},
        {QStringLiteral("I06"), 1, QStringLiteral("X9"), QStringLiteral("ABC-XYZ"), QStringLiteral("L1"), QString(),
         day(4), QStringLiteral("07:00")},
        // Typed with an apostrophe; stored, as every text, with the acute accent.
        {QStringLiteral("I07"), 1, QStringLiteral("A1"), QStringLiteral("O'NEIL"), QStringLiteral("L3"),
         QStringLiteral("F1"), day(2), QStringLiteral("10:30")},
    };
    return list;
}

void ProtocolFixture::prepareTemplate(Database &target)
{
    createHostSchema(target);
    const auto run = [&target](const QString &sql) { exec(target, sql); };
    // ARTNR links these rows to the bookings: A1 and A2 fall in OG1 with groups G1 and G2, and B1
    // in OG2/G1.
    run(QStringLiteral("insert into ~MART (ARTNR, OBERGRUPPE, GRUPPE, ARTIKELART) values ('A1', 'OG1', 'G1', 1)"));
    run(QStringLiteral("insert into ~MART (ARTNR, OBERGRUPPE, GRUPPE, ARTIKELART) values ('A2', 'OG1', 'G2', 1)"));
    run(QStringLiteral("insert into ~MART (ARTNR, OBERGRUPPE, GRUPPE, ARTIKELART) values ('B1', 'OG2', 'G1', 2)"));
    // "Og1" is matched by the group drop-down without regard to case.
    for (const char *group : {"OG1|G1", "OG1|G2", "Og1|G3", "OG2|G1"}) {
        // Each entry is split at '|' into main group and group.
        const QStringList parts = QString::fromLatin1(group).split(u'|');
        run(QStringLiteral("insert into ~AGRUPPEN (OBERGRUPPE, GRUPPE) values ('%1', '%2')").arg(parts.at(0), parts.at(1)));
    }
    // Inserted in list order, which the PROTNR order of the bookings follows.
    for (const FixtureBooking &booking : bookings())
        insertBooking(target, QStringLiteral("INVENTUR"), booking);
    // The archive rows carry kinds 2 and 1 and 2023 dates, but insertBooking still stamps them
    // with kInventoryName.
    insertBooking(target, QStringLiteral("INVENTUR_ARCHIV"),
                  {QStringLiteral("IA1"), 2, QStringLiteral("A1"), QStringLiteral("ALT"), QStringLiteral("L1"),
                   QStringLiteral("F1"), QDate(2023, 5, 1), QStringLiteral("10:00")});
    insertBooking(target, QStringLiteral("INVENTUR_ARCHIV"),
                  {QStringLiteral("IA2"), 1, QStringLiteral("B1"), QStringLiteral("ALT"), QStringLiteral("L2"),
                   QStringLiteral("F2"), QDate(2023, 5, 2), QStringLiteral("10:00")});
    const SqlFormat &f = target.format();
    // Every value goes through the engine's SqlFormat, so strings and decimals such as 9.5 come
    // out in that engine's literal syntax.
    const auto bookValues = [&](const QString &name, const QString &artnr, const QString &branch, double m, double v) {
        run(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M, BESTAND_SOLL_V) values (")
            + QStringList{f.QuoteSqlString(name), f.QuoteSqlString(artnr), f.QuoteSqlString(branch), f.SqlFloat(m),
                          f.SqlFloat(v)}
                  .join(QLatin1Char(','))
            + QLatin1Char(')'));
    };
    // Only A1/F1 and B1/F2 in INV2024 match fixture bookings; the KONZR and INV2023 rows share
    // article A1 and differ only in branch or inventory name.
    bookValues(kInventoryName, QStringLiteral("A1"), QStringLiteral("F1"), 5, 2);
    bookValues(kInventoryName, QStringLiteral("A1"), QStringLiteral("KONZR"), 50, 20);
    bookValues(QStringLiteral("INV2023"), QStringLiteral("A1"), QStringLiteral("F1"), 7, 3);
    bookValues(kInventoryName, QStringLiteral("B1"), QStringLiteral("F2"), 9.5, 4);
}

void ProtocolFixture::exec(Database &target, const QString &sql)
{
    // Static so that prepareTemplate can run statements on a target other than db; each call opens
    // its own Query.
    Query q(target, QStringLiteral("fixture"));
    ExecSql(q, {sql});
}

void ProtocolFixture::exec(const QString &sql)
{
    exec(*db, sql);
}

int ProtocolFixture::count(const QString &countSql)
{
    Query q(*db, QStringLiteral("fixture"));
    // Reads field 0 of the first row as an integer, so it serves any one-value select, not just
    // count(*).
    OpenSql(q, {countSql});
    return q.field(0).asInteger();
}

void ProtocolFixture::insertBooking(Database &target, const QString &table, const FixtureBooking &b)
{
    const SqlFormat &f = target.format();
    // Fixed columns: INVENTURNAME is always kInventoryName, MENGE_MIETE 1.5, MENGE_VERKAUF 0,
    // BUCHUSER TEST and LFDNR 0. BEZEICHNUNG is 'Artikel ' plus the article number, and BEMERKUNG
    // and CHARGENNR are empty. PROTNR is not given here.
    exec(target, QStringLiteral("insert into ~") + table
         + QStringLiteral(" (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER, ARTNR,"
                          " LFDNR, INVENTARNR, TYP, BEZEICHNUNG, LAGERORT, BEMERKUNG, INVENTURKENNZEICHEN, CHARGENNR,"
                          " FILIALE) values (")
         + QStringList{f.QuoteSqlString(kInventoryName), f.SqlInt(b.kind), f.SqlFloat(1.5), f.SqlFloat(0),
                       f.SqlDate(b.date), f.QuoteSqlString(b.time), f.QuoteSqlString(QStringLiteral("TEST")),
                       f.QuoteSqlString(b.artnr), f.SqlInt(0), f.QuoteSqlString(b.inventarnr), f.QuoteSqlString(b.typ),
                       f.QuoteSqlString(QStringLiteral("Artikel ") + b.artnr), f.QuoteSqlString(b.location),
                       f.QuoteSqlString(QString()), f.SqlInt(b.mark), f.QuoteSqlString(QString()),
                       f.QuoteSqlString(b.branch)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

int ProtocolFixture::bookingKind(const QString &inventarnr)
{
    // Goes through count, so it returns the BUCHART of the first matching row.
    return count(QStringLiteral("select BUCHART from ~INVENTUR where INVENTARNR=") + db->format().QuoteSqlString(inventarnr));
}

int ProtocolFixture::protNrOf(const QString &inventarnr)
{
    return count(QStringLiteral("select PROTNR from ~INVENTUR where INVENTARNR=") + db->format().QuoteSqlString(inventarnr));
}

QStringList ProtocolFixture::listed(const ProtocolFilter &filter)
{
    ProtocolModel model(*db);
    model.open(ProtocolStatement(filter, *db));
    // Asking for a row near INT_MAX makes the model load every batch before the rows are read.
    model.ensureRow(std::numeric_limits<int>::max() - 1);
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.value(row, QStringLiteral("INVENTARNR")).toString();
    return numbers;
}

} // namespace vk::test
