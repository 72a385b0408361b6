/*
 * Builds a small inventory-capture database for each engine test and offers helpers that write and
 * read its rows. SetUp creates the host schema and inserts articles, pieces, branch stock, batches
 * and production orders in one fixed sequence. Tests then add INVENTUR rows through addBooking and
 * read them back through bookings, bookingKinds and articleBookingKinds, while orderStatus reads
 * the head and position status of a production order. Each helper call opens its own Query named
 * "fixture" on the shared db, so no cursor state carries from one helper call to the next.
 */
#include "capturefixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"

namespace vk::test {

void CaptureFixture::SetUp()
{
    // The base setup must run first because it provides db. It may mark the test skipped or fail
    // fatally, and in either case db must not be used, so setup stops here.
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The tables must exist before any of the inserts below, so the schema is created on the same
    // db first.
    createHostSchema(*db);
    // The rows are plain SQL, so every engine holds the same data; only the batch dates go through
    // the engine's date formatter. The V-300 numbers traced: positions 7001/1 (10 − 4 = 6) and
    // 7002/1 (5) are counted, which gives the reservation of 11 that the panel test expects.
    // Positions 7001/1 and 7003/1 are the two rows it lists.
    const QStringList rows = {
        // Articles: number, kind, single pieces, batch obligation, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('M-100', 'Gerüst', 'Gerüstrahmen 2m', 'Layher', 1, 0, 0,"
        " 5, 2, 7, 1)",
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('E-200', 'HR 40', 'Bohrhammer', 'Hilti', 1, 1, 0, 3, 0,"
        " 3, 0)",
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('V-300', 'Mörtel', 'Mörtel 25kg', 'Baumit', 2, 0, 1, 0, 0,"
        " 0, 40)",
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('D-400', 'Service', 'Montage', '', 3, 0, 0, 0, 0, 0, 0)",
        "insert into ~MART (ARTNR, TYP, BEZEICHNUNG, HERSTELLER, ARTIKELART, EINZELARTIKEL, CHARGENZWANG, BESTANDSOLL,"
        " BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK) values ('N-500', 'Kette', 'Kette 5m', '', 1, 0, 0, 9, 0, 9, 0)",
        // Pieces: KENNZMIETEVERKAUF 2 rental, 1 sale
        "insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ('M-100', 1, 'INV-100', '', 2)",
        "insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ('E-200', 1, 'INV-201', 'SN-1', 2)",
        "insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ('E-200', 2, 'INV-202', 'SN-2', 1)",
        "insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ('V-300', 1, 'INV-300', '', 1)",
        "insert into ~MARTEINZ (ARTNR, LFDNR, INVENTARNR, IDENTNR, KENNZMIETEVERKAUF) values ('D-400', 1, 'INV-400', '', 1)",
        // Branch stock of M-100 in F1 only
        "insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKT, BESTANDAKTVERK)"
        " values ('M-100', 'F1', 2, 1, 3, 4)",
        // Batches of V-300: CH-B is the newer one
        "insert into ~MARTCHARGEN (ARTNR, CHARGENNR, AKTBESTAND, ERFDAT) values ('V-300', 'CH-A', 10, "
            + db->format().SqlDate(QDate(2024, 1, 10)) + ")",
        "insert into ~MARTCHARGEN (ARTNR, CHARGENNR, AKTBESTAND, ERFDAT) values ('V-300', 'CH-B', 25, "
            + db->format().SqlDate(QDate(2024, 3, 5)) + ")",
        // Production orders consuming V-300
        "insert into ~FERAGKOP (AUFTRNR, AUFTRBEZ, FERTIGARTNR, MENGESOLL, MENGEFERTIG, STATUSNR) values (7001, 'Estrich', 'F-1', 10, 0, 1)",
        "insert into ~FERAGKOP (AUFTRNR, AUFTRBEZ, FERTIGARTNR, MENGESOLL, MENGEFERTIG, STATUSNR) values (7002, 'Putz', 'F-2', 5, 0, 1)",
        "insert into ~FERAGKOP (AUFTRNR, AUFTRBEZ, FERTIGARTNR, MENGESOLL, MENGEFERTIG, STATUSNR) values (7003, 'Set', 'F-3', 8, 0, 1)",
        "insert into ~FERAGKOP (AUFTRNR, AUFTRBEZ, FERTIGARTNR, MENGESOLL, MENGEFERTIG, STATUSNR) values (7004, 'Alt', 'F-4', 8, 8, 101)",
        // counted and listed: rest 6
        "insert into ~FERAGPOS (AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH) values (7001, 1, 'V-300', 10, 4, 1, 0)",
        // status 5: counted, not listed
        "insert into ~FERAGPOS (AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH) values (7002, 1, 'V-300', 5, 0, 5, 0)",
        // set mark 3: listed, not counted
        "insert into ~FERAGPOS (AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH) values (7003, 1, 'V-300', 8, 0, 1, 3)",
        // complete and archived positions: neither
        "insert into ~FERAGPOS (AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH) values (7003, 2, 'V-300', 3, 3, 1, 0)",
        "insert into ~FERAGPOS (AUFTRNR, POSNR, ARTNR, GESSOLLMENGE, GESISTMENGE, STATUSNR, SETKENNZCH) values (7004, 1, 'V-300', 8, 0, 101, 0)",
    };
    // The statements run in list order, one after another, each through exec.
    for (const QString &row : rows)
        exec(row);
}

void CaptureFixture::exec(const QString &sql)
{
    // A fresh query for each statement keeps every insert independent of the one before it.
    Query q(*db, QStringLiteral("fixture"));
    ExecSql(q, {sql});
}

int CaptureFixture::count(const QString &countSql)
{
    // A separate query, so a count taken between other helper calls leaves their results alone.
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {countSql});
    // Only the first column of the first row is read, so countSql should select a single value
    // such as count(*).
    return q.field(0).asInteger();
}

void CaptureFixture::addBooking(int kind, const QString &inventoryNumber, double rental, double sale,
                                const QString &branch, const QString &batch, const QString &articleNumber,
                                int runningNumber)
{
    const SqlFormat &f = db->format();
    // Each value goes through the engine's SqlFormat, and the values are joined with commas in the
    // order of the column list. The period name is always kPeriodName, so every booking written
    // here belongs to that period. With the defaults, branch and batch are empty, ARTNR is "X" and
    // LFDNR is 0.
    exec(QStringLiteral("insert into ~INVENTUR (INVENTURNAME, BUCHART, MENGE_MIETE, MENGE_VERKAUF, INVENTARNR,"
                        " ARTNR, LFDNR, FILIALE, CHARGENNR) values (")
         + QStringList{f.QuoteSqlString(kPeriodName), f.SqlInt(kind), f.SqlFloat(rental), f.SqlFloat(sale),
                       f.QuoteSqlString(inventoryNumber), f.QuoteSqlString(articleNumber), f.SqlInt(runningNumber),
                       f.QuoteSqlString(branch), f.QuoteSqlString(batch)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

QList<QVariantMap> CaptureFixture::bookings(const QString &inventoryNumber)
{
    Query q(*db, QStringLiteral("fixture"));
    // All columns are read, ordered by PROTNR because the tests compare lists in that order.
    OpenSql(q, {QStringLiteral("select * from ~INVENTUR where INVENTARNR=") + db->format().QuoteSqlString(inventoryNumber)
                + QStringLiteral(" order by PROTNR")});
    QList<QVariantMap> rows;
    // One map per row, so an inventory number without bookings yields an empty list.
    for (; !q.eof(); q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.fieldName(i).toUpper(), q.field(i).value());
        rows.append(row);
    }
    return rows;
}

QList<int> CaptureFixture::articleBookingKinds(const QString &articleNumber)
{
    Query q(*db, QStringLiteral("fixture"));
    // Only rows whose INVENTARNR is the empty string are taken, that is, bookings of the article
    // made without a piece number, in PROTNR order.
    OpenSql(q, {QStringLiteral("select BUCHART from ~INVENTUR where INVENTARNR='' and ARTNR=")
                + db->format().QuoteSqlString(articleNumber) + QStringLiteral(" order by PROTNR")});
    QList<int> kinds;
    for (; !q.eof(); q.next())
        kinds.append(q.field(0).asInteger());
    return kinds;
}

QList<int> CaptureFixture::bookingKinds(const QString &inventoryNumber)
{
    QList<int> kinds;
    // Reuses bookings, so the kinds follow PROTNR order and an unknown number gives an empty list.
    for (const QVariantMap &row : bookings(inventoryNumber))
        kinds.append(row.value(QStringLiteral("BUCHART")).toInt());
    return kinds;
}

QPair<int, QList<int>> CaptureFixture::orderStatus(int orderNumber)
{
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {QStringLiteral("select STATUSNR from ~FERAGKOP where AUFTRNR=") + QString::number(orderNumber)});
    // The head status must be read before q is opened again, because the second OpenSql replaces
    // this result.
    const int head = q.field(0).asInteger();
    OpenSql(q, {QStringLiteral("select STATUSNR from ~FERAGPOS where AUFTRNR=") + QString::number(orderNumber)
                + QStringLiteral(" order by POSNR")});
    QList<int> positions;
    // Position statuses come in POSNR order. For example, after order 7001 is archived in the
    // panel test, the pair is {101, {101}}.
    for (; !q.eof(); q.next())
        positions.append(q.field(0).asInteger());
    return {head, positions};
}

} // namespace vk::test
