/*
 * Seeds and inspects the tables used by the inventory-period tests. prepareTemplate fills a target
 * database with the host schema, five articles, two branches and their branch stock. The remaining
 * helpers each open a query named "fixture" on db, either inserting rows or reading them back into
 * plain lists and maps. Table names carry the "~" prefix throughout, and every literal passes
 * through the database's SqlFormat, so the same statements run on each engine.
 */
#include "periodfixture.h"

#include "db/query.h"
#include "db/queryops.h"
#include "demodb/hostschema.h"

namespace vk::test {

const QList<FixtureArticle> &fixtureArticles()
{
    // Built once on first call; the returned reference stays valid for the whole run.
    static const QList<FixtureArticle> articles = {
        {QStringLiteral("M-100"), 1, QStringLiteral("BAU"), QStringLiteral("GER"), QStringLiteral("A"), 5, 2, 0, 12.5,
         QStringLiteral("R1"), 1},
        {QStringLiteral("M-110"), 1, QStringLiteral("BAU"), QStringLiteral("GER"), QStringLiteral("B"), 0, 1, 0, 80,
         QStringLiteral("R1"), 0},
        {QStringLiteral("V-200"), 2, QStringLiteral("BAU"), QStringLiteral("MAT"), QString(), 0, 0, 30, 1.25,
         QStringLiteral("R2"), 0},
        {QStringLiteral("D-300"), 3, QStringLiteral("DL"), QStringLiteral("SERV"), QString(), 0, 0, 0, 0, QString(), 0},
        {QStringLiteral("Z-400"), 4, QStringLiteral("DL"), QStringLiteral("ZEIT"), QString(), 0, 0, 0, 0, QString(), 0},
    };
    return articles;
}

const QList<FixtureBranchStock> &fixtureBranchStock()
{
    // Stock rows per article and branch. M-100 has rows for both kActiveBranch and kClosedBranch.
    static const QList<FixtureBranchStock> stock = {
        {QStringLiteral("M-100"), kActiveBranch, 3, 1, 0, 99},
        {QStringLiteral("M-110"), kActiveBranch, 0, 0, 2, 99},
        {QStringLiteral("D-300"), kActiveBranch, 4, 0, 0, 99},
        {QStringLiteral("M-100"), kClosedBranch, 2, 0, 0, 99},
        {QStringLiteral("V-200"), kClosedBranch, 0, 0, 7, 99},
    };
    return stock;
}

void PeriodFixture::prepareTemplate(Database &target)
{
    // The schema must exist before the inserts below. Quoting and number formatting come from
    // target's own format, not from db.
    createHostSchema(target);
    const SqlFormat &f = target.format();
    // Opens a fresh query for each statement, so no statement depends on the state of an earlier
    // one.
    const auto exec = [&target](const QString &sql) {
        Query q(target, QStringLiteral("fixture"));
        ExecSql(q, {sql});
    };
    for (const FixtureArticle &a : fixtureArticles()) {
        exec(QStringLiteral("insert into ~MART (ARTNR, OBERGRUPPE, GRUPPE, UNTGRUPPE, TYP, BEZEICHNUNG, ARTIKELART,"
                            " WERKSTATTARTIKEL, LAGERORT, BESTANDSOLL, BESTANDNICHTDISP, BESTANDAKTVERK, DEKPREIS) values (")
             + QStringList{f.QuoteSqlString(a.artnr), f.QuoteSqlString(a.mainGroup), f.QuoteSqlString(a.group),
                           f.QuoteSqlString(a.subGroup), f.QuoteSqlString(QStringLiteral("Typ ") + a.artnr),
                           f.QuoteSqlString(QStringLiteral("Artikel ") + a.artnr), f.SqlInt(a.kind),
                           f.SqlInt(a.workshop), f.QuoteSqlString(a.location), f.SqlFloat(a.rentalAvailable),
                           f.SqlFloat(a.rentalBlocked), f.SqlFloat(a.sale), f.SqlFloat(a.averagePrice)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
    // Two branch rows are written, F1 'Offen' with status 0 and F2 'Geschlossen' with status 1.
    exec(QStringLiteral("insert into ~FILIALEN (FILIALE, BEZEICHNUNG, STATUSNR) values ('F1', 'Offen', 0)"));
    exec(QStringLiteral("insert into ~FILIALEN (FILIALE, BEZEICHNUNG, STATUSNR) values ('F2', 'Geschlossen', 1)"));
    for (const FixtureBranchStock &s : fixtureBranchStock()) {
        exec(QStringLiteral("insert into ~MARTFILBESTAND (ARTNR, FILIALE, BESTANDSOLL, BESTANDNICHTDISP,"
                            " BESTANDAKTVERK, DEKPREIS) values (")
             + QStringList{f.QuoteSqlString(s.artnr), f.QuoteSqlString(s.branch), f.SqlFloat(s.rentalAvailable),
                           f.SqlFloat(s.rentalBlocked), f.SqlFloat(s.sale), f.SqlFloat(s.averagePrice)}
                   .join(QLatin1Char(','))
             + QLatin1Char(')'));
    }
}

void PeriodFixture::exec(const QString &sql)
{
    Query q(*db, QStringLiteral("fixture"));
    ExecSql(q, {sql});
}

// Expects a single-value select and returns the first column of the first row as an integer.
int PeriodFixture::count(const QString &countSql)
{
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {countSql});
    return q.field(0).asInteger();
}

void PeriodFixture::clearInventoryTables()
{
    // Deletes every row of each table, TAVPARAM included, not only the Inventur parameters.
    for (const char *table : {"INVENTUR", "INVENTUR_ARCHIV", "INVENTURWERT", "TAVPARAM"})
        exec(QStringLiteral("delete from ~") + QLatin1String(table));
}

void PeriodFixture::addBooking(int kind, const QString &artnr, const QString &inventoryName,
                               const QString &inventoryNumber)
{
    const SqlFormat &f = db->format();
    exec(QStringLiteral("insert into ~INVENTUR (BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"
                        " ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG, LAGERORT, HERSTELLER, BEMERKUNG,"
                        " FILIALE, CHARGENNR, INVENTURNAME) values (")
         + QStringList{f.SqlInt(kind), f.SqlFloat(kind * 1.5), f.SqlFloat(kind), f.SqlDate(QDate(2023, 12, 28 + kind % 3)),
                       f.QuoteSqlString(QStringLiteral("10:1%1").arg(kind)), f.QuoteSqlString(QStringLiteral("ANNA")),
                       f.QuoteSqlString(artnr), f.SqlInt(kind * 10), f.QuoteSqlString(inventoryNumber),
                       f.QuoteSqlString(QStringLiteral("SN-") + inventoryNumber),
                       f.QuoteSqlString(QStringLiteral("Typ ") + artnr),
                       f.QuoteSqlString(QStringLiteral("Artikel ") + artnr), f.QuoteSqlString(QStringLiteral("R1")),
                       f.QuoteSqlString(QStringLiteral("Hersteller")), f.QuoteSqlString(QStringLiteral("Bem.")),
                       f.QuoteSqlString(kActiveBranch), f.QuoteSqlString(QStringLiteral("CH-%1").arg(kind)),
                       f.QuoteSqlString(inventoryName)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

void PeriodFixture::addBookingsOfEveryKind(const QString &inventoryName)
{
    // Three bookings of kinds 1, 2 and 4, with inventory numbers INV-1 to INV-3 so that ordering
    // by INVENTARNR follows insertion.
    addBooking(1, QStringLiteral("M-100"), inventoryName, QStringLiteral("INV-1"));
    addBooking(2, QStringLiteral("V-200"), inventoryName, QStringLiteral("INV-2"));
    addBooking(4, QStringLiteral("M-100"), inventoryName, QStringLiteral("INV-3"));
}

void PeriodFixture::addPeriodRow(const QString &variant, const QString &from, const QString &to, const QString &name,
                                 const QString &description)
{
    const SqlFormat &f = db->format();
    // PARAMNAME is fixed to 'Inventur'. from and to are stored exactly as given, so callers pass
    // dates already formatted as text, such as "01.03.2024".
    exec(QStringLiteral("insert into ~TAVPARAM (PARAMNAME, PARAMVARIANTE, PARAMTEXT1, PARAMTEXT2, PARAMTEXT3,"
                        " BESCHREIBUNG) values ('Inventur', ")
         + QStringList{f.QuoteSqlString(variant), f.QuoteSqlString(from), f.QuoteSqlString(to), f.QuoteSqlString(name),
                       f.QuoteSqlString(description)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

void PeriodFixture::addSnapshotRow(const QString &name, const QString &artnr, const QString &branch, double sollM)
{
    const SqlFormat &f = db->format();
    // Only name, article, branch and BESTAND_SOLL_M are written; every other column keeps its
    // default.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_SOLL_M) values (")
         + QStringList{f.QuoteSqlString(name), f.QuoteSqlString(artnr), f.QuoteSqlString(branch), f.SqlFloat(sollM)}
               .join(QLatin1Char(','))
         + QLatin1Char(')'));
}

QList<int> PeriodFixture::bookingKinds()
{
    QList<int> kinds;
    Query q(*db, QStringLiteral("fixture"));
    // Sorted ascending, so tests compare against an ordered list. The list is empty when INVENTUR
    // is empty.
    OpenSql(q, {QStringLiteral("select BUCHART from ~INVENTUR order by BUCHART")});
    for (; !q.eof(); q.next())
        kinds.append(q.field(0).asInteger());
    return kinds;
}

QStringList PeriodFixture::protocolRows(const QString &table)
{
    static const QStringList columns = {
        QStringLiteral("BUCHART"),     QStringLiteral("MENGE_MIETE"), QStringLiteral("MENGE_VERKAUF"),
        QStringLiteral("BUCHDATUM"),   QStringLiteral("BUCHZEIT"),    QStringLiteral("BUCHUSER"),
        QStringLiteral("ARTNR"),       QStringLiteral("LFDNR"),       QStringLiteral("INVENTARNR"),
        QStringLiteral("IDENTNR"),     QStringLiteral("TYP"),         QStringLiteral("BEZEICHNUNG"),
        QStringLiteral("LAGERORT"),    QStringLiteral("HERSTELLER"),  QStringLiteral("BEMERKUNG"),
        QStringLiteral("FILIALE"),     QStringLiteral("CHARGENNR"),   QStringLiteral("INVENTURNAME")};
    QStringList rows;
    Query q(*db, QStringLiteral("fixture"));
    // Each row becomes its 18 columns joined by '|', ordered by INVENTARNR. PROTNR is only checked
    // to be positive and is left out of the string, so comparisons do not depend on its value.
    OpenSql(q, {QStringLiteral("select PROTNR, ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ~")
                + table + QStringLiteral(" order by INVENTARNR")});
    for (; !q.eof(); q.next()) {
        EXPECT_GT(q.field(QStringLiteral("PROTNR")).asInteger(), 0);
        QStringList values;
        for (const QString &column : columns)
            values.append(q.field(column).asString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList PeriodFixture::bookingNames()
{
    QStringList names;
    Query q(*db, QStringLiteral("fixture"));
    OpenSql(q, {QStringLiteral("select INVENTURNAME from ~INVENTUR order by INVENTARNR")});
    for (; !q.eof(); q.next())
        names.append(q.field(0).asString());
    return names;
}

QList<ParamRow> PeriodFixture::paramRows(const QString &variant)
{
    QList<ParamRow> rows;
    Query q(*db, QStringLiteral("fixture"));
    // The column sides are upper-cased but variant is not. Callers therefore pass the variant in
    // upper case, as with "DATE".
    OpenSql(q, {QStringLiteral("select PARAMTEXT1, PARAMTEXT2, PARAMTEXT3, BESCHREIBUNG from ~TAVPARAM"),
                QStringLiteral("where UPPER(PARAMNAME)='INVENTUR' and UPPER(PARAMVARIANTE)=")
                    + db->format().QuoteSqlString(variant)});
    for (; !q.eof(); q.next()) {
        rows.append({q.field(QStringLiteral("PARAMTEXT1")).asString(), q.field(QStringLiteral("PARAMTEXT2")).asString(),
                     q.field(QStringLiteral("PARAMTEXT3")).asString(),
                     q.field(QStringLiteral("BESCHREIBUNG")).asString()});
    }
    return rows;
}

QMap<QString, SnapshotRow> PeriodFixture::snapshot(const QString &name, const QString &branch)
{
    QMap<QString, SnapshotRow> rows;
    const SqlFormat &f = db->format();
    Query q(*db, QStringLiteral("fixture"));
    // Rows are keyed by ARTNR, so two rows for the same article under one name and branch keep
    // only the later one read.
    OpenSql(q, {QStringLiteral("select * from ~INVENTURWERT where INVENTURNAME=") + f.QuoteSqlString(name)
                + QStringLiteral(" and FILIALE=") + f.QuoteSqlString(branch)});
    for (; !q.eof(); q.next()) {
        EXPECT_GT(q.field(QStringLiteral("ID")).asInteger(), 0);
        SnapshotRow r;
        auto number = [&q](const char *column) { return q.field(QLatin1String(column)).asFloat(); };
        auto text = [&q](const char *column) { return q.field(QLatin1String(column)).asString(); };
        // The null flags are kept apart from the numbers, so a missing stock or original price can
        // be checked on its own.
        r.stockNull = q.field(QStringLiteral("BESTAND_SOLL_M")).isNull();
        r.sollM = number("BESTAND_SOLL_M");
        r.istM = number("BESTAND_IST_M");
        r.sollV = number("BESTAND_SOLL_V");
        r.istV = number("BESTAND_IST_V");
        r.mainGroup = text("OBERGRUPPE");
        r.group = text("GRUPPE");
        r.subGroup = text("UNTGRUPPE");
        r.typ = text("TYP");
        r.description = text("BEZEICHNUNG");
        r.location = text("LAGERORT");
        r.kind = q.field(QStringLiteral("ARTIKELART")).asInteger();
        r.workshop = q.field(QStringLiteral("WERKSTATTARTIKEL")).asInteger();
        r.price = number("DEKPREIS");
        r.priceActual = number("DEKPREIS_IST");
        r.priceOriginalNull = q.field(QStringLiteral("DEKPREIS_KORR_ORIGINAL")).isNull();
        r.priceOriginal = number("DEKPREIS_KORR_ORIGINAL");
        r.date = q.field(QStringLiteral("DATUM")).asDate();
        r.time = text("ZEIT");
        rows.insert(text("ARTNR"), r);
    }
    return rows;
}

NewInventory PeriodFixture::setup(ProtocolTreatment treatment)
{
    // A fixed March 2024 period named INV2024, with Windows-style folders. Only the protocol
    // treatment varies between callers.
    NewInventory inventory;
    inventory.from = QDate(2024, 3, 1);
    inventory.to = QDate(2024, 3, 31);
    inventory.name = QStringLiteral("INV2024");
    inventory.reportFolder = QStringLiteral("C:\\VARNIK\\Reports\\Inventur");
    inventory.scriptFolder = QStringLiteral("C:\\VARNIK\\SQL");
    inventory.protocol = treatment;
    return inventory;
}

QDateTime PeriodFixture::stamp()
{
    // A fixed moment, 09:05:42 on the same day the setup period starts.
    return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 42));
}

} // namespace vk::test
