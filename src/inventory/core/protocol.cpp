/*
 * Builds the protocol grid's SELECT as a list of statement lines from a ProtocolFilter.
 * sourceLines picks the table and stock columns, and ProtocolStatement adds the MART join, the
 * filters and the ORDER BY from ProtocolOrderBy. ProtocolStatementWindow then extends that last
 * ORDER BY line and appends a window clause. Typed values reach the statement only as quoted
 * literals, and the search column only as a plain name.
 */
#include "protocol.h"

#include "codes.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QRegularExpression>

namespace vk {

namespace {

const QString kOrderByLine = QStringLiteral(" ORDER BY ");

// The search column comes from a column title; anything that is not a plain
// column name falls back to the default instead of reaching the statement.
QString searchColumnName(const QString &column)
{
    // A title such as "ARTNR" passes; "ARTNR X" or "A.B" falls back to kDefaultSearchColumn.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plainName.match(column).hasMatch() ? column : kDefaultSearchColumn;
}

QStringList sourceLines(const ProtocolFilter &filter, const SqlFormat &format)
{
    // Every source yields BESTAND_SOLL_M and BESTAND_SOLL_V, as constant 0.0 outside the customer
    // variant, so the grid sees the same columns in each case.
    if (filter.archive) {
        // The archive under the alias INVENTUR: join, filters and order apply alike.
        return {QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR_ARCHIV INVENTUR")};
    }
    if (filter.customerVariant) {
        // The name and branch tests sit in the ON clause, so protocol rows without a matching
        // snapshot row stay, with NULL stocks.
        return {QStringLiteral("select INVENTUR.*,INVENTURWERT.BESTAND_SOLL_M,INVENTURWERT.BESTAND_SOLL_V from ~INVENTUR INVENTUR"),
                QStringLiteral("left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=INVENTUR.ARTNR"),
                QStringLiteral("     and INVENTURWERT.INVENTURNAME=") + format.QuoteSqlString(filter.inventoryName),
                QStringLiteral("     and INVENTURWERT.FILIALE=") + format.QuoteSqlString(filter.branch)};
    }
    return {QStringLiteral("select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V from ~INVENTUR INVENTUR")};
}

// The search text as a LIKE pattern: "*" is any characters, the text stands
// anywhere in the column. It goes through the literal formatter like any
// typed value.
QString searchPattern(const QString &text, const Database &db)
{
    QString pattern = text;
    // For example, "ab*c" becomes "ab%c". After SqlUpper and likeLiteralChars it is wrapped in %
    // on both sides and quoted.
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern = db.dialect().likeLiteralChars(SqlUpper(pattern));
    return db.format().QuoteSqlString(QLatin1Char('%') + pattern + QLatin1Char('%'));
}

} // namespace

QStringList ProtocolSortItems()
{
    // Each entry already contains "INVENTUR.", so ProtocolOrderBy adds no prefix. It appends
    // BUCHZEIT DESC to the first three entries, and both date columns to the last.
    return {QStringLiteral("INVENTUR.ARTNR , INVENTUR.BUCHDATUM , INVENTUR.FILIALE , INVENTUR.LAGERORT , INVENTUR.PROTNR"),
            QStringLiteral("INVENTUR.BUCHDATUM , INVENTUR.ARTNR , INVENTUR.FILIALE , INVENTUR.LAGERORT , INVENTUR.PROTNR "),
            QStringLiteral("INVENTUR.FILIALE , INVENTUR.ARTNR , INVENTUR.BUCHDATUM , INVENTUR.LAGERORT , INVENTUR.PROTNR"),
            QStringLiteral("INVENTUR.PROTNR")};
}

bool IsComputedProtocolColumn(const QString &fieldName)
{
    // The name is matched by containment in the semicolon-joined text of the three names; an empty
    // name is ruled out first.
    return !fieldName.isEmpty() && QStringLiteral("BESTAND_SOLL_V;BESTAND_SOLL_M;NACHZAEHLUNG").contains(fieldName);
}

QString ProtocolOrderBy(const QString &sortOrder)
{
    if (sortOrder.isEmpty())
        return QString();
    QString order = kOrderByLine;
    // The prefix is added only when "INVENTUR." appears nowhere, and then only to the first
    // column. "ARTNR" gives " ORDER BY INVENTUR.ARTNR, BUCHDATUM DESC, BUCHZEIT DESC".
    if (!sortOrder.contains(QLatin1String("INVENTUR.")))
        order += QStringLiteral("INVENTUR.");
    order += sortOrder;
    // Among equal sort values the newest bookings come first, unless the order already names the
    // date or time column.
    if (!sortOrder.contains(QLatin1String("BUCHDATUM")))
        order += QStringLiteral(", BUCHDATUM DESC");
    if (!sortOrder.contains(QLatin1String("BUCHZEIT")))
        order += QStringLiteral(", BUCHZEIT DESC");
    return order;
}

QStringList ProtocolStatement(const ProtocolFilter &filter, const Database &db)
{
    const SqlFormat &format = db.format();
    QStringList lines = sourceLines(filter, format);
    lines << QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR")
          << QStringLiteral("where PROTNR > 0");
    if (!filter.searchText.isEmpty())
        lines << QStringLiteral("and INVENTUR.") + searchColumnName(filter.searchColumn) + QStringLiteral(" like (")
                     + searchPattern(filter.searchText, db) + QLatin1Char(')');
    if (!filter.storageLocation.isEmpty())
        lines << QStringLiteral(" and INVENTUR.LAGERORT=") + format.QuoteSqlString(filter.storageLocation);
    if (!filter.branch.isEmpty())
        lines << QStringLiteral(" and INVENTUR.FILIALE=") + format.QuoteSqlString(filter.branch);
    if (filter.currentOnly)
        lines << QStringLiteral(" and INVENTUR.BUCHART=%1").arg(BookingKind::Current);
    if (!filter.mainGroup.isEmpty())
        lines << QStringLiteral(" and MART.OBERGRUPPE=") + format.QuoteSqlString(filter.mainGroup);
    if (!filter.group.isEmpty())
        lines << QStringLiteral(" and MART.GRUPPE=") + format.QuoteSqlString(filter.group);
    // The ORDER BY stays the last line, which is where ProtocolStatementWindow looks for it.
    const QString order = ProtocolOrderBy(filter.sortOrder);
    if (!order.isEmpty())
        lines << order;
    return lines;
}

QStringList ProtocolStatementWindow(QStringList statement, const QString &windowClause)
{
    if (windowClause.isEmpty())
        return statement;
    // PROTNR becomes the final sort key, giving rows with equal sort values one fixed order.
    // Without an ORDER BY line, one is added.
    if (!statement.isEmpty() && statement.last().startsWith(kOrderByLine))
        statement.last() += QStringLiteral(", INVENTUR.PROTNR");
    else
        statement << kOrderByLine + QStringLiteral("INVENTUR.PROTNR");
    statement << windowClause;
    return statement;
}

void CancelBooking(Query &query, int protNr)
{
    // The row stays in the protocol; only its BUCHART changes, to the cancelled kind, and PROTNR
    // selects it.
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=%1 where PROTNR=").arg(BookingKind::Cancelled)
                    + query.database().format().SqlInt(protNr)});
}

} // namespace vk
