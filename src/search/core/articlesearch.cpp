/*
 * Builds the SQL lines of the article search and of an article's pieces, and reads and writes the
 * search dialog's settings. The settings go through Preference keys in section DlgSuchMArt, plus
 * one key per IntelliSuche column in a section of its own. articleStatement assembles a SELECT
 * over ~MART, which is left-joined to one branch's stock when a branch is chosen in multi-store
 * mode. It collects the WHERE conditions through Conditions, then appends ORDER BY and an optional
 * row limit. readGroupTree loads the main groups, groups and sub-groups with one query each and
 * nests them in memory.
 */
#include "articlesearch.h"

#include "common/preference.h"
#include "common/profilefile.h"
#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqlformat.h"
#include "inventory/core/maingroupsort.h"
#include "gridcolumns.h"

#include <QHash>

namespace vk {

namespace {

const QString kSettingsSection = QStringLiteral("DlgSuchMArt");
// The IntelliSuche flags are keyed by column expression in this section rather than in the
// dialog's own.
const QString kIntelliSettingsSection = QStringLiteral("DlgSuchMArtIntelliSuche");

// The dialog's keys in its section, each with its default: the settings'
// own defaults.
const ArticleSearchSettings kDefaults;

// A key in the dialog's section; without a default argument, the default is value-initialised
// (false, 0 or empty).
template<typename T>
Preference<T> searchKey(const char *key, T defaultValue = {})
{
    return {kSettingsSection, QString::fromLatin1(key), defaultValue};
}

// One flag per kind of stock, the store articles ticked by default.
struct StockKindKey
{
    StockKind kind;
    Preference<bool> ticked;
};

// read takes the first ticked entry in this order, and write ticks only the kind in use. When no
// entry is ticked, the setting keeps its default, Store.
const StockKindKey kStockKindKeys[] = {
    {StockKind::Store, searchKey("rbLagerArtikel", true)},
    {StockKind::Workshop, searchKey("rbWerkstattArtikel", false)},
    {StockKind::Asset, searchKey("rbInventarArtikel", false)},
    {StockKind::All, searchKey("rbAlleArtikel", false)},
};

const Preference<QString> kMinimumLengthKey = searchKey("SearchBeg", kDefaults.minimumLength);
const Preference<QString> kOrderByKey = searchKey("OrderBy", kDefaults.orderBy);
const Preference<QString> kPieceOrderByKey = searchKey("OrderByEinzel", kDefaults.pieceOrderBy);
const Preference<QString> kSearchKey = searchKey("Search", kDefaults.search);
const Preference<int> kArticleKindKey = searchKey("ArtikelArt", kDefaults.articleKind);
const Preference<int> kStatusKey = searchKey("cboSearchStatus", kDefaults.status);
const Preference<QString> kMainGroupKey = searchKey("OberGruppe", kDefaults.mainGroup);
const Preference<QString> kGroupKey = searchKey("Gruppe", kDefaults.group);
const Preference<QString> kSubGroupKey = searchKey("Grupp2", kDefaults.subGroup);
const Preference<bool> kOnlyWithStockKey = searchKey("chkNurMitBestand", kDefaults.onlyWithStock);
const Preference<bool> kIntelliSearchKey = searchKey("chkIntelliSuche", kDefaults.intelliSearch);

// Adds conditions, the first after "WHERE ", every further one after " AND ".
class Conditions
{
public:
    // Lines added through addConnected count too, so such a line must start with the connector
    // that nextConnector returned just before it was built.
    QString nextConnector() const { return m_lines.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND "); }
    void add(const QString &condition) { m_lines << nextConnector() + condition; }
    // A condition that brings its connector itself.
    void addConnected(const QString &line) { m_lines << line; }
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// All gives an empty string; articleStatement never adds a condition for All. Store means both
// flags are 0 or NULL.
QString stockKindCondition(StockKind kind)
{
    switch (kind) {
    case StockKind::Store:
        return QStringLiteral(" ( (MART.WERKSTATTARTIKEL=0 OR MART.WERKSTATTARTIKEL IS NULL)"
                              " AND (MART.INVENTARARTIKEL=0 OR MART.INVENTARARTIKEL IS NULL) )");
    case StockKind::Workshop:
        return QStringLiteral(" (MART.WERKSTATTARTIKEL=1)");
    case StockKind::Asset:
        return QStringLiteral(" (MART.INVENTARARTIKEL=1)");
    case StockKind::All:
        break;
    }
    return {};
}

// The letter is used as given, so it must be upper case to match UPPER(MART.TYP). "XY" matches
// types starting with X or Y; any other letter gives a single LIKE with the letter followed by
// "%".
QString letterCondition(const SqlFormat &format, const QString &letter)
{
    auto startsWith = [&](const QString &start) {
        return QStringLiteral("UPPER(MART.TYP) LIKE (") + format.QuoteSqlString(start + QLatin1Char('%'))
               + QLatin1Char(')');
    };
    if (letter == QLatin1String("XY"))
        return QStringLiteral(" (") + startsWith(QStringLiteral("X")) + QStringLiteral(" OR ")
               + startsWith(QStringLiteral("Y")) + QLatin1Char(')');
    return QLatin1Char(' ') + startsWith(letter);
}

QStringList selectLines(const SqlFormat &format, const ArticleQueryOptions &options)
{
    // Both variants return the same four aliases, so the result has the same columns either way;
    // without the join they are constant 0.0. The branch test sits in the ON clause of the left
    // outer join, so articles without a stock row for that branch still appear, with NULL stock.
    if (joinsBranchStock(options)) {
        return {QStringLiteral("SELECT MART.*,"),
                QStringLiteral("MARTFILBESTAND.BESTANDSOLL as FILBESTGES,"),
                QStringLiteral("MARTFILBESTAND.BESTANDNICHTDISP as FILBESTNICHTDISP,"),
                QStringLiteral("MARTFILBESTAND.BESTANDAKT as FILBESTGESAKTMIETE,"),
                QStringLiteral("MARTFILBESTAND.BESTANDAKTVERK as FILBESTGESAKTVERK"),
                QStringLiteral("FROM ~MART MART"),
                QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND"),
                QStringLiteral("on MARTFILBESTAND.ARTNR=MART.ARTNR and MARTFILBESTAND.FILIALE=")
                    + format.QuoteSqlString(options.branch)};
    }
    return {QStringLiteral("SELECT MART.*,"),
            QStringLiteral("0.0 as FILBESTGES,"),
            QStringLiteral("0.0 as FILBESTNICHTDISP,"),
            QStringLiteral("0.0 as FILBESTGESAKTMIETE,"),
            QStringLiteral("0.0 as FILBESTGESAKTVERK"),
            QStringLiteral("FROM ~MART MART")};
}

// An empty branch and "*" both mean every branch.
bool isAllBranches(const QString &branch)
{
    return branch.isEmpty() || branch == QLatin1String("*");
}

} // namespace

namespace articleSearchKeys {

Preference<bool> intelliColumn(const QString &expression)
{
    // The key name is the expression itself, for example "MART.ARTNR", and the default is
    // unticked.
    return {kIntelliSettingsSection, expression, false};
}

Preference<QString> gridColumns(const QString &gridName)
{
    // Each grid has its own section, "TDlgSuchMArt." followed by the grid's name, holding the
    // single key "Columns".
    return {QStringLiteral("TDlgSuchMArt.") + gridName, QStringLiteral("Columns"), QString()};
}

} // namespace articleSearchKeys

ArticleSearchSettings ArticleSearchSettings::read(const ProfileFile &file)
{
    ArticleSearchSettings s;
    for (const StockKindKey &k : kStockKindKeys) {
        if (k.ticked.read(file)) {
            s.stockKind = k.kind;
            break;
        }
    }
    s.minimumLength = kMinimumLengthKey.read(file);
    s.orderBy = kOrderByKey.read(file);
    s.pieceOrderBy = kPieceOrderByKey.read(file);
    s.search = kSearchKey.read(file);
    s.articleKind = kArticleKindKey.read(file);
    s.status = kStatusKey.read(file);
    s.mainGroup = kMainGroupKey.read(file);
    s.group = kGroupKey.read(file);
    s.subGroup = kSubGroupKey.read(file);
    s.onlyWithStock = kOnlyWithStockKey.read(file);
    s.intelliSearch = kIntelliSearchKey.read(file);
    // Ticked columns are collected in the order of intelliSearchColumns, not in the order they
    // appear in the file.
    for (const IntelliSearchColumn &column : intelliSearchColumns()) {
        if (articleSearchKeys::intelliColumn(column.expression).read(file))
            s.tickedIntelliColumns << column.expression;
    }
    return s;
}

void ArticleSearchSettings::write(ProfileFile &file) const
{
    // All four flags are written, exactly one of them true, so an earlier choice cannot stay
    // ticked beside the new one.
    for (const StockKindKey &k : kStockKindKeys)
        k.ticked.write(file, stockKind == k.kind);
    kMinimumLengthKey.write(file, minimumLength);
    kOrderByKey.write(file, orderBy);
    kPieceOrderByKey.write(file, pieceOrderBy);
    kSearchKey.write(file, search);
    kArticleKindKey.write(file, articleKind);
    kStatusKey.write(file, status);
    kMainGroupKey.write(file, mainGroup);
    kGroupKey.write(file, group);
    kSubGroupKey.write(file, subGroup);
    kOnlyWithStockKey.write(file, onlyWithStock);
    kIntelliSearchKey.write(file, intelliSearch);
    // Every column is written, so a column ticked earlier reads as unticked.
    for (const IntelliSearchColumn &column : intelliSearchColumns())
        articleSearchKeys::intelliColumn(column.expression).write(file, tickedIntelliColumns.contains(column.expression));
}

QList<IntelliSearchColumn> intelliSearchColumns()
{
    // Every entry starts unticked; the caption is what the user sees and the expression is what
    // the SQL and the settings key use.
    auto column = [](const char *caption, const char *expression) {
        return IntelliSearchColumn{QString::fromUtf8(caption), QString::fromLatin1(expression), false};
    };
    return {column("Artikelnummer", "MART.ARTNR"),      column("Eigene Artikelnummer", "MART.KUNDARTNR"),
            column("Obergruppe", "MART.OBERGRUPPE"),    column("Gruppe", "MART.GRUPPE"),
            column("Untergruppe", "MART.UNTGRUPPE"),    column("Typ", "MART.TYP"),
            column("Bezeichnung", "MART.BEZEICHNUNG"),  column("Hersteller", "MART.HERSTELLER")};
}

QString articleSortField(const QString &requested)
{
    // The name is trimmed and upper-cased before "MART." is dropped, so " mart.typ" becomes "TYP".
    // A name found among the article grid's columns returns that column's own spelling.
    QString field = requested.trimmed().toUpper();
    if (field.startsWith(QLatin1String("MART.")))
        field = field.mid(5);
    if (field == QLatin1String("ARTIKELART2"))
        return QStringLiteral("ARTIKELART");
    if (branchStockFields().contains(field))
        return QStringLiteral("BESTANDSOLL");
    const GridColumn *column = findGridColumn(articleGridColumns(), field);
    return column ? column->field : QStringLiteral("ARTNR");
}

QString pieceSortField(const QString &requested)
{
    // Unlike articleSortField, the name is only trimmed and has no "MART." prefix removed.
    const GridColumn *column = findGridColumn(pieceGridColumns(), requested.trimmed());
    return column ? column->field : QString();
}

bool joinsBranchStock(const ArticleQueryOptions &options)
{
    // Branch stock is joined only in multi-store mode and only for one specific branch.
    return options.multiStore && !isAllBranches(options.branch);
}

std::optional<QStringList> articleStatement(const SqlFormat &format, const ArticleQueryOptions &options,
                                            Prompter *prompter)
{
    // The sort field is normalised first, because the plain search filters on that same column.
    const QString orderBy = articleSortField(options.orderBy);
    Conditions conditions;
    if (!options.searchText.isEmpty()) {
        if (options.intelliSearch) {
            const FieldListCondition fieldList =
                BuildFieldListCondition(format, options.intelliColumns, options.searchText, prompter);
            if (fieldList.columnCount == 0)
                return std::nullopt;
            conditions.add(fieldList.condition);
        } else {
            const GridColumn *column = findGridColumn(articleGridColumns(), orderBy);
            // The plain search builds its own connector and "MART." prefix into the line, which is
            // why addConnected is used here.
            conditions.addConnected(BuildSearchCondition(format, {orderBy, column->kind}, options.searchText,
                                                         conditions.nextConnector(), QStringLiteral("MART.")));
        }
    }
    if (options.stockKind != StockKind::All)
        conditions.add(stockKindCondition(options.stockKind));
    if (options.articleKind > 0)
        conditions.add(QStringLiteral(" MART.ARTIKELART=") + format.SqlInt(options.articleKind));
    if (options.status == ArticleStatus::ActiveOnly)
        conditions.add(QStringLiteral("(MART.INAKTIV=0 or MART.INAKTIV is null) "));
    else if (options.status == ArticleStatus::InactiveOnly)
        conditions.add(QStringLiteral("(MART.INAKTIV=1) "));
    if (options.onlyWithStock) {
        // With the branch join, the branch's stock is tested; otherwise, the article's overall
        // stock is tested.
        conditions.add(joinsBranchStock(options) ? QStringLiteral(" MARTFILBESTAND.BESTANDSOLL > 0")
                                                 : QStringLiteral(" MART.BESTANDSOLL > 0"));
    }
    if (options.useGroups) {
        const struct
        {
            const char *column;
            const QString &value;
        } groups[] = {{"MART.OBERGRUPPE", options.mainGroup},
                      {"MART.GRUPPE", options.group},
                      {"MART.UNTGRUPPE", options.subGroup}};
        for (const auto &g : groups) {
            // Empty and "*" levels are skipped, so any level can be left open. Both sides are
            // upper-cased, so the comparison ignores case.
            if (g.value.isEmpty() || g.value == QLatin1String("*"))
                continue;
            conditions.add(QStringLiteral("UPPER(") + QLatin1String(g.column) + QStringLiteral(") =")
                           + format.QuoteSqlString(SqlUpper(g.value)));
        }
    }
    if (!options.letter.isEmpty() && options.letter != QLatin1String("*"))
        conditions.add(letterCondition(format, options.letter));
    // Inactive articles only where they are asked for; an article without
    // a value counts as active.
    if (options.status != ArticleStatus::InactiveOnly)
        conditions.add(QStringLiteral(" (MART.INAKTIV <> 1 OR MART.INAKTIV IS NULL)"));

    // The statement's order is the select lines, then the conditions, then ORDER BY, then the
    // dialect's limit clause when rowLimit is above 0.
    QStringList lines = selectLines(format, options);
    lines << conditions.lines();
    lines << QStringLiteral("ORDER BY MART.") + orderBy;
    if (options.rowLimit > 0)
        lines << SqlDialect::forType(format.type()).rowLimitClause(options.rowLimit);
    return lines;
}

QStringList pieceStatement(const SqlFormat &format, const QString &articleNumber, const QString &branch,
                           const QString &orderBy)
{
    QStringList lines{
        QStringLiteral("select ARTNR,LFDNR,IDENTNR,INVENTARNR,ANLAGENNR,ALTEINVNR,"),
        QStringLiteral("KENNZEICHEN,HERSTELLER,HERSTELLERBEZ,LIEFERDATUM,LIEFERANT,ANSCHDATUM,"),
        QStringLiteral("EKPREIS,ZEITWERT,UMBAUDATUM,UMBAUALTERTYP,KISTE,DISPONIERBAR,STATUS,DEFEKT,"),
        QStringLiteral("ERSATZ,LAGERORT,RAUM,FILIALE,HANDLAGER,AKTSTANDORT,ADRNUMMER,AUFTRNR,EIGENTUEMER,"),
        QStringLiteral("ZUSINFO1,ZUSINFO2,DATVON,ZEITVON,DATBIS,ZEITBIS,FREMDLIEFERANT,FREMDTYP,STATUSNR,"
                       "KENNZMIETEVERKAUF"),
        QStringLiteral("FROM ~MARTEINZ WHERE ARTNR = ") + format.QuoteSqlString(articleNumber)};
    // The branch filter follows the WHERE of the previous line as an AND.
    if (!isAllBranches(branch))
        lines << QStringLiteral("AND (FILIALE=") + format.QuoteSqlString(branch) + QLatin1Char(')');
    // A valid sort field other than LFDNR gets LFDNR as a second key. For example, a piece column
    // LIEFERDATUM gives "ORDER BY LIEFERDATUM, LFDNR".
    const QString sort = pieceSortField(orderBy);
    // Within one article the running number keeps the order stable.
    if (sort.isEmpty() || sort == QLatin1String("LFDNR"))
        lines << QStringLiteral("ORDER BY LFDNR");
    else
        lines << QStringLiteral("ORDER BY ") + sort + QStringLiteral(", LFDNR");
    return lines;
}

QList<GroupNode> readGroupTree(Query &query)
{
    const SqlFormat &format = query.database().format();
    // paramRowCondition yields two lines: the first goes after the SELECT, the second is its own
    // line. The stored PARAMTEXT1 is turned into the ORDER BY columns for the main groups.
    const QStringList sortRow = paramRowCondition(format, QStringLiteral("ArtOberGruppen"), QStringLiteral("Sort"));
    OpenSql(query, {QStringLiteral("SELECT PARAMTEXT1 FROM ~TAVPARAM ") + sortRow.at(0), sortRow.at(1)});
    const QString sort = mainGroupSortColumns(query.field(QStringLiteral("PARAMTEXT1")).asString());

    QList<GroupNode> mainGroups;
    QHash<QString, int> mainIndex;
    OpenSql(query, {QStringLiteral("SELECT GRUPPENBEZ FROM ~ARTGRUPP ORDER BY ") + sort});
    for (; !query.eof(); query.next()) {
        const QString name = query.field(QStringLiteral("GRUPPENBEZ")).asString();
        // With duplicate main-group names, the later index replaces the earlier one, so groups
        // attach to the last duplicate.
        mainIndex.insert(name, int(mainGroups.size()));
        mainGroups.append({name, {}});
    }

    // Groups and sub-groups are read in one statement each and placed
    // under their main group here: one round trip instead of one per group.
    QMultiHash<QString, GroupNode *> groupIndex;
    OpenSql(query, {QStringLiteral("SELECT OBERGRUPPE, GRUPPE FROM ~AGRUPPEN ORDER BY OBERGRUPPE, GRUPPE")});
    // Groups whose main group is unknown are dropped. They are first collected as index pairs and
    // appended only afterwards.
    QList<std::pair<int, QString>> groups;
    for (; !query.eof(); query.next()) {
        const auto main = mainIndex.constFind(query.field(QStringLiteral("OBERGRUPPE")).asString());
        if (main != mainIndex.constEnd())
            groups.append({*main, query.field(QStringLiteral("GRUPPE")).asString()});
    }
    for (const auto &[main, group] : groups)
        mainGroups[main].children.append({group, {}});
    // The pointer index is built only after every group has been appended, because appending to a
    // QList may move its elements and invalidate earlier pointers. The key is the main group's
    // exact name, a NUL, then the group upper-cased, so the group part ignores case. A multi-hash
    // lets several matching groups each receive the sub-group.
    for (GroupNode &main : mainGroups) {
        for (GroupNode &group : main.children)
            groupIndex.insert(main.text + QChar(0) + SqlUpper(group.text), &group);
    }

    OpenSql(query, {QStringLiteral("SELECT OBERGRUPPE, GRUPPE, UNTGRUPPE FROM ~AGRUPP2"),
                    QStringLiteral("ORDER BY OBERGRUPPE, GRUPPE, UNTGRUPPE")});
    for (; !query.eof(); query.next()) {
        const QString subGroup = query.field(QStringLiteral("UNTGRUPPE")).asString();
        // Empty sub-group names are skipped, and sub-groups whose key matches no group are
        // dropped.
        if (subGroup.isEmpty())
            continue;
        const QString groupKey = query.field(QStringLiteral("OBERGRUPPE")).asString() + QChar(0)
                                 + SqlUpper(query.field(QStringLiteral("GRUPPE")).asString());
        for (GroupNode *group : groupIndex.values(groupKey))
            group->children.append({subGroup, {}});
    }
    ResetQuery(query);
    return mainGroups;
}

} // namespace vk
