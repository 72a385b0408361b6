/*
 * Describes the host database's tables in a compact static form and turns them into SQL for
 * creating and dropping them. Each TableLayout's column string is parsed once by hostTables into
 * HostTable objects, which the lookups and statement builders share. createTableStatements asks
 * the database's SqlDialect for column types and identity statements, then adds primary keys and
 * numbered indexes. createHostSchema runs these statements table by table in layout order.
 * dropHostSchema drops only those known tables that the connection reports.
 */
#include "hostschema.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QSqlDatabase>

namespace vk {

namespace {

// Column lists are written compactly as "NAME TYPE" pairs: T text with its
// width (T alone: 20, the host's width for undeclared texts), S smallint,
// I integer, F float, D date-time, K database-assigned key.
struct TableLayout
{
    const char *name;
    const char *columns;
    // Columns named here are declared NOT NULL and listed in the PRIMARY KEY clause; an empty list
    // gives a table without a key.
    QStringList primaryKey;
    // Each entry becomes one CREATE INDEX, unique when its flag is set, and is named by its
    // position in this list.
    QList<HostIndex> indexes;
};

// The booking table has no primary key; PROTNR is its only database-assigned column, and BUCHART,
// INVENTARNR and ARTNR are indexed separately.
const TableLayout kBookingColumns = {
    "INVENTUR",
    "PROTNR K, INVENTURNAME T20, BUCHART S, MENGE_MIETE F, MENGE_MIETE_BESTANDSOLL F,"
    " MENGE_MIETE_BESTANDNICHTDISP F, MENGE_VERKAUF F, BUCHDATUM D, BUCHZEIT T8, BUCHUSER T10,"
    " ARTNR T20, LFDNR I, INVENTARNR T20, IDENTNR T20, TYP T40, BEZEICHNUNG T255, HERSTELLER T30,"
    " LAGERORT T20, BEMERKUNG T30, INVENTURKENNZEICHEN S, CHARGENNR T30, FILIALE T5",
    {},
    {{{QStringLiteral("BUCHART")}}, {{QStringLiteral("INVENTARNR")}}, {{QStringLiteral("ARTNR")}}},
};

// The archive has the booking table's columns.
const TableLayout kArchiveColumns = {
    "INVENTUR_ARCHIV",
    kBookingColumns.columns,
    {},
    {{{QStringLiteral("INVENTARNR")}}, {{QStringLiteral("ARTNR")}}},
};

// Tables are created in this order, and hostTables lists them in it. The first two entries are
// copies of the layouts above, so those must stay defined before this array.
const TableLayout kTableLayouts[] = {
    kBookingColumns,
    kArchiveColumns,
    {"INVENTURWERT",
     "ID K, INVENTURNAME T20, ARTNR T20, FILIALE T, BESTAND_SOLL_M F, BESTAND_IST_M F,"
     " BESTAND_SOLL_V F, BESTAND_IST_V F, OBERGRUPPE T15, GRUPPE T15, UNTGRUPPE T15, TYP T40,"
     " BEZEICHNUNG T255, ARTIKELART S, WERKSTATTARTIKEL S, LAGERORT T20, DEKPREIS F, DEKPREIS_IST F,"
     " DEKPREIS_KORR_ORIGINAL F, DEKPREIS_KORR_AM D, DEKPREIS_KORR_VON T10, DEKPREIS_KORR_BEM T50,"
     " DATUM D, ZEIT T",
     {},
     {{{QStringLiteral("INVENTURNAME"), QStringLiteral("ARTNR"), QStringLiteral("FILIALE")}}}},
    {"MART",
     "ARTNR T14, OBERGRUPPE T15, GRUPPE T15, UNTGRUPPE T15, TYP T40, BEZEICHNUNG T255, EINHEIT T10,"
     " HERSTELLER T30, KundArtNr T40, ARTIKELART S, EINZELARTIKEL S, EINZELARTIKELVERK S,"
     " DISPOARTIKEL S, LAGERARTIKEL S, WERKSTATTARTIKEL S, INVENTARARTIKEL S, INAKTIV S,"
     " CHARGENZWANG S, INVENTURKENNZEICHEN S, LAGERORT T20, BESTANDSOLL F, BESTANDNICHTDISP F,"
     " BESTANDAKT F, BESTANDAKTVERK F, BESTANDMIN F, BESTANDBEST F, BESELLVORSCHLMENGE F,"
     " DEKPREIS F, LEKPREIS F, EKPREIS F, VKPREIS1 F, VKPREIS2 F, VKPREIS3 F, VKPREIS4 F,"
     " VKPREIS5 F, VKPREIS6 F, MIETPREISTAG F, MIETPREISWO F, MIETPREISMO F, LISTENPREIS F,"
     " WERT F, ERFDATUM D",
     {QStringLiteral("ARTNR")},
     {{{QStringLiteral("OBERGRUPPE"), QStringLiteral("GRUPPE"), QStringLiteral("UNTGRUPPE")}},
      {{QStringLiteral("LAGERORT")}}}},
    {"MARTEINZ",
     "ARTNR T14, LFDNR S, KENNZMIETEVERKAUF S, IDENTNR T, INVENTARNR T, ANLAGENNR T16, ALTEINVNR T16,"
     " KENNZEICHEN T2, HERSTELLER T30, HERSTELLERBEZ T40, HERSTGARANTIEBISDATUM D,"
     " KUNDENGARANTIEBISDATUM D, LIEFERDATUM D, LIEFERANT T10, ANSCHDATUM D, EKPREIS F, ZEITWERT F,"
     " KOSTENSTELLE I, BUDGETJAHR S, BUDGETKONTO T10, PROJEKTNR I, PROJEKTBEZ T30, BESCHAUFTNR T15,"
     " WAREINGNR T8, UMBAUDATUM D, UMBAUALTERTYP T40, KISTE T10, DISPONIERBAR S, STATUS T4,"
     " STATUSNR S, DEFEKT S, ERSATZ S, LAGERORT T10, RAUM T, FILIALE T8, HANDLAGER S,"
     " ANZETIDRUCKE S, AKTSTANDORT T, ADRNUMMER I, AUFTRNR I, AUFTRPOS S, AUFTRUNTPOS S, HAUPTNR I,"
     " RUECKNR I, RUECKPOS S, LIEFSCHNR I, LIEFPOSNR S, EIGENTUEMER T10, ZUSINFO1 T60, ZUSINFO2 T60,"
     " ZUSINFO3 T255, DATVON D, ZEITVON T5, DATBIS D, ZEITBIS T5, KOSTNR I, KOTRNR I,"
     " FREMDLIEFERANT T, FREMDTYP T40, VERSICHERT S, WARTZYKLUS S, WARTDATLETZTE D, WARTDATNEXTE D,"
     " WARTHINWEIS T100, INVENTURDAT D, INVENTURDURCH T10, BETRIEBSSTD S, ERFDATUM D, ERFUSER T10,"
     " ANDDAT D, ANDUSER T10, TAUSCH_ARTNR T, TAUSCH_LFDNR S",
     {QStringLiteral("ARTNR"), QStringLiteral("LFDNR")},
     {{{QStringLiteral("INVENTARNR")}}, {{QStringLiteral("FILIALE")}}}},
    {"MARTFILBESTAND",
     "ID K, ARTNR T14, FILIALE T5, LAGERORT T, BESTANDSOLL F, BESTANDAKT F, BESTANDAKTVERK F,"
     " BESTANDNICHTDISP F, BESTANDMIN F, BESTANDBEST F, BESELLVORSCHLMENGE F, DEKPREIS F,"
     " LEKPREIS F, LEKDATUM D, VKPREIS1 F, VKPREIS2 F, VKPREIS3 F, VKPREIS4 F, VKPREIS5 F,"
     " VKPREIS6 F, MIETPREISTAG F, MIETPREISWO F, MIETPREISMO F, LISTENPREIS F, BRUCHPREIS F,"
     " KOSATZTAG F, RABLIMIT F, ERFUSER T10, ERFDATUM D, ANDUSER T10, ANDDAT D",
     {},
     {{{QStringLiteral("ARTNR"), QStringLiteral("FILIALE")}, true}}},
    // The take-over writes BEMERKUNG as "Inventur " plus a date literal and
    // ID_STRING with 30 characters: wider than undeclared texts.
    {"MARTCHARGEN",
     "ID K, ARTNR T, CHARGENNR T30, ZUGANGSMENGE F, AKTBESTAND F, BEMERKUNG T255, ID_STRING T30,"
     " ERFDAT D, ERFUSER T10",
     {},
     {{{QStringLiteral("ARTNR"), QStringLiteral("CHARGENNR")}}}},
    {"FERAGKOP",
     "AUFTRNR I, AUFTRBEZ T50, FERTIGARTNR T, MENGESOLL F, MENGEFERTIG F, BEGINNSOLLDAT D,"
     " FERTIGSOLLDAT D, STATUSNR I",
     {QStringLiteral("AUFTRNR")},
     {}},
    {"FERAGPOS",
     "AUFTRNR I, POSNR I, ARTNR T, GESSOLLMENGE F, GESISTMENGE F, STATUSNR I, SETKENNZCH S",
     {QStringLiteral("AUFTRNR"), QStringLiteral("POSNR")},
     {{{QStringLiteral("ARTNR")}}}},
    {"MAUFPO",
     "AUFTRNR I, POSNR I, ARTNR T, AKTAUSGMENGE F, BISHRUECKMENGE F, STATUSNR I,"
     " KENNZMIETEVERKAUF S, FILIALE T5",
     {QStringLiteral("AUFTRNR"), QStringLiteral("POSNR")},
     {{{QStringLiteral("ARTNR")}}}},
    {"FILIALEN", "FILIALE T5, BEZEICHNUNG T50, STATUSNR I", {QStringLiteral("FILIALE")}, {}},
    {"LAGORT",
     "FILIALE T5, LAGERORT T20, BEZEICHNUNG T50",
     {QStringLiteral("FILIALE"), QStringLiteral("LAGERORT")},
     {{{QStringLiteral("LAGERORT")}}}},
    {"ARTGRUPP",
     "GRUPPENBEZ T15, BEZEICHNUNG T50, ID I, ID_ID I, SORTKENNZ S, DRUOPTANG S, DRUOPTAUFTR S,"
     " DRUOPTLADLIS S, DRUOPTLIEFSCH S, DRUOPTRECHN S, DRUOPTREP S, KENNZ1 T6, KENNZ2 T6,"
     " KENNZ3 T6, KENNZ4 T6, KENNZ5 T6, BEMERKUNG T255, ERFDATUM D, AENDDATUM D, ERFUSER T,"
     " AENDUSER T",
     {QStringLiteral("GRUPPENBEZ")},
     {}},
    {"AGRUPPEN",
     "OBERGRUPPE T15, GRUPPE T15, BEZEICHNUNG T50, SORTKENNZ S, TEXT T255",
     {QStringLiteral("OBERGRUPPE"), QStringLiteral("GRUPPE")},
     {}},
    {"AGRUPP2",
     "OBERGRUPPE T15, GRUPPE T15, UNTGRUPPE T15, BEZEICHNUNG T50, SORTKENNZ S, TEXT T255",
     {QStringLiteral("OBERGRUPPE"), QStringLiteral("GRUPPE"), QStringLiteral("UNTGRUPPE")},
     {}},
    // Folders and column lists are stored in the parameter texts; a name and
    // variant may occur twice, so they are no key.
    {"TAVPARAM",
     "PARAMNAME T30, PARAMVARIANTE T30, PARAMTEXT1 T255, PARAMTEXT2 T255, PARAMTEXT3 T255,"
     " BESCHREIBUNG T255",
     {},
     {{{QStringLiteral("PARAMNAME"), QStringLiteral("PARAMVARIANTE")}}}},
    // Templates hold a whole storage-location selection.
    {"TAVPARAMTEXT",
     "PROGRAMMTEIL_ID I, PARAMNAME T50, PARAMTEXT T4000",
     {},
     {{{QStringLiteral("PROGRAMMTEIL_ID"), QStringLiteral("PARAMNAME")}}}},
    {"TAVUSER",
     "KURZNAME T, Passwort T, Vorname T, Nachname T, Zugriff T255, FILIALE T5",
     {QStringLiteral("KURZNAME")},
     {}},
    {"TAVUSE2",
     "USERNAME T, KEYCODE T, CODE I, CODE2 I",
     {},
     {{{QStringLiteral("USERNAME"), QStringLiteral("KEYCODE")}}}},
};

ColumnKind kindForCode(QChar code)
{
    // Only the first character of the code is examined. T and any unknown code fall to text, as
    // does a character outside Latin-1, which toLatin1 turns into 0.
    switch (code.toLatin1()) {
    case 'S':
        return ColumnKind::SmallInt;
    case 'I':
        return ColumnKind::Integer;
    case 'F':
        return ColumnKind::Float;
    case 'D':
        return ColumnKind::DateTime;
    case 'K':
        return ColumnKind::Identity;
    default:
        return ColumnKind::Text;
    }
}

HostColumn parseColumn(const QString &entry)
{
    // simplified() strips the blank left after each comma and collapses inner runs, so " LFDNR I"
    // becomes the pair LFDNR and I.
    const QStringList parts = entry.simplified().split(QLatin1Char(' '));
    Q_ASSERT(parts.size() == 2 && !parts.at(1).isEmpty());
    HostColumn column;
    column.name = parts.at(0);
    column.kind = kindForCode(parts.at(1).at(0));
    if (column.kind == ColumnKind::Text) {
        // For T20 the digits give 20. A bare T leaves an empty number, toInt returns 0, and the
        // width 20 applies. Widths of non-text kinds are not set here.
        const int width = parts.at(1).mid(1).toInt();
        column.width = width > 0 ? width : 20;
    }
    return column;
}

HostTable buildTable(const TableLayout &layout)
{
    HostTable table;
    table.name = QString::fromLatin1(layout.name);
    // Splitting on commas works because no entry contains one. Each piece keeps its leading blank,
    // which parseColumn removes.
    for (const QString &entry : QString::fromLatin1(layout.columns).split(QLatin1Char(',')))
        table.columns.append(parseColumn(entry));
    // Key and index column names are copied as written and are not checked against the parsed
    // columns.
    table.primaryKey = layout.primaryKey;
    table.indexes = layout.indexes;
    return table;
}

QString columnDefinition(const HostColumn &column, bool inPrimaryKey, const SqlDialect &dialect)
{
    // The SQL type text comes entirely from the dialect, so the same layout yields engine-specific
    // types.
    QString text = column.name + QLatin1Char(' ') + dialect.columnType(column.kind, column.width);
    // Firebird accepts key columns only when they are declared NOT NULL.
    if (inPrimaryKey)
        text += QStringLiteral(" NOT NULL");
    return text;
}

} // namespace

// Matches case-insensitively and returns a pointer into columns, valid while the table is alive
// and unchanged; nullptr when no column has that name.
const HostColumn *HostTable::column(const QString &columnName) const
{
    for (const HostColumn &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const QList<HostTable> &hostTables()
{
    // Built on the first call and kept for the program's lifetime. Pointers returned by
    // findHostTable and HostTable::column into this list therefore stay valid.
    static const QList<HostTable> tables = [] {
        QList<HostTable> list;
        for (const TableLayout &layout : kTableLayouts)
            list.append(buildTable(layout));
        return list;
    }();
    return tables;
}

const HostTable *findHostTable(const QString &name)
{
    // A case-insensitive match, so names reported by the database in another case still find their
    // layout; other tables give nullptr.
    for (const HostTable &table : hostTables()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QStringList createTableStatements(const HostTable &table, const SqlDialect &dialect)
{
    // A blank must follow each marked name: the name runs up to the next blank.
    QStringList create{QStringLiteral("CREATE TABLE ~%1 (").arg(table.name)};
    QStringList definitions;
    for (const HostColumn &column : table.columns)
        definitions << columnDefinition(column, table.primaryKey.contains(column.name), dialect);
    if (!table.primaryKey.isEmpty())
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QStringLiteral(", ")));
    create << QStringLiteral("  ") + definitions.join(QStringLiteral(",\n  ")) << QStringLiteral(")");

    // The CREATE TABLE text with its line breaks stays one statement. Identity statements for each
    // K column follow it, and the indexes come last.
    QStringList statements{create.join(QLatin1Char('\n'))};
    for (const HostColumn &column : table.columns) {
        if (column.kind == ColumnKind::Identity)
            statements << dialect.identityStatements(table.name, column.name);
    }
    int number = 0;
    // For MART this yields MART_IX1 on (OBERGRUPPE, GRUPPE, UNTGRUPPE) and MART_IX2 on (LAGERORT).
    // The table-name prefix keeps index names distinct across tables, and the numbering restarts
    // for each table.
    for (const HostIndex &index : table.indexes) {
        // Index names are unique per database on SQLite and Firebird.
        statements << QStringLiteral("CREATE %1INDEX %2_IX%3 ON ~%2 (%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), table.name)
                          .arg(++number)
                          .arg(index.columns.join(QStringLiteral(", ")));
    }
    return statements;
}

void createHostSchema(Database &db)
{
    // One query object serves every statement. Each statement is handed over as its list of lines,
    // split at the breaks createTableStatements put in.
    Query query(db, QStringLiteral("qrySchema"));
    for (const HostTable &table : hostTables()) {
        for (const QString &statement : createTableStatements(table, db.dialect()))
            ExecSql(query, statement.split(QLatin1Char('\n')));
    }
}

QStringList existingHostTables(Database &db)
{
    QStringList present;
    for (const QString &name : db.handle().tables()) {
        // section('.', -1) keeps the text after the last dot, so a schema-qualified name such as
        // main.MART still matches. The layout's spelling is returned, and tables outside the
        // layouts are ignored.
        const HostTable *table = findHostTable(name.section(QLatin1Char('.'), -1));
        if (table)
            present << table->name;
    }
    return present;
}

void dropHostSchema(Database &db)
{
    Query query(db, QStringLiteral("qrySchema"));
    // Only host tables the connection actually lists are dropped, so a partly created schema can
    // be removed. The trailing blank ends the marked name.
    for (const QString &name : existingHostTables(db))
        ExecSql(query, {QStringLiteral("DROP TABLE ~%1 ").arg(name)});
}

} // namespace vk
