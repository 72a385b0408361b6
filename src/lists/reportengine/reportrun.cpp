/*
 * Runs a report definition against the database and renders it as an HTML document plus CSV. A
 * DefinitionRun parses its formulas and layout when it is built; run() then splits the selection
 * into parts joined by "and", sends the parts the SqlCompiler can write as a WHERE clause, reads
 * only the fields the remaining parts and the layout need, filters in memory, and sorts stably by
 * group values and then by sort keys. html(), footerHtml(), csv() and title() read the kept rows,
 * so run() must come first. runReportDefinition runs the main report and each of its subreports
 * this way and assembles one document with the stylesheet.
 */
#include "reportrun.h"

#include "common/regionalsettings.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "reporterror.h"
#include "reportformula.h"

#include <QHash>
#include <algorithm>

namespace vk::report {

namespace {

// German count text with the singular only for exactly one: 1 gives "1 Datensatz", while 0 and 3
// give "0 Datensätze" and "3 Datensätze".
QString recordCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// Key for m_fieldIndex that ignores case, like FieldRef::operator==, so {art.nr} and {ART.Nr} both
// map to "ART.NR" and find the same selected column.
QString fieldKey(const FieldRef &ref)
{
    return ref.table.toUpper() + QLatin1Char('.') + ref.field.toUpper();
}

// A text with placeholders: {@Formel}, {TABELLE.FELD}, and the words
// {Druckdatum}, {Anzahl} and {Gruppe}. Anything else in braces stays as
// written.
class TextTemplate
{
public:
    enum class Special { None, PrintDate, Count, GroupValue };
    struct Segment
    {
        QString text;
        ExprPtr expr;
        Special special = Special::None;
    };

    TextTemplate() = default;
    // Splits at each '{' and the first '}' after it. "Stand {Druckdatum}: {@summe}" gives the
    // literal "Stand ", the print date, the literal ": " and a parsed formula. A '{' with no '}'
    // after it, and everything behind it, stays literal text.
    TextTemplate(const QString &text, const QString &where)
    {
        qsizetype pos = 0;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
            const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
            // No further brace pair: the rest is one literal segment, and scanning stops.
            if (open < 0 || close < 0) {
                m_segments.append({text.mid(pos), nullptr, Special::None});
                break;
            }
            if (open > pos)
                m_segments.append({text.mid(pos, open - pos), nullptr, Special::None});
            // The braced text is passed with both braces, because {TABLE.FIELD} and {@Name} are
            // themselves formula syntax.
            m_segments.append(placeholder(text.mid(open, close - open + 1), where));
            pos = close + 1;
        }
    }

    // True only for an empty text, since the loop adds at least one segment otherwise; group
    // headers and footers then fall back to their default wording.
    bool isEmpty() const { return m_segments.isEmpty(); }

    // Only formula segments read fields; the special words and literals need no column from the
    // query.
    void collect(const FormulaLookup &formulas, QList<FieldRef> &fields) const
    {
        for (const Segment &s : m_segments) {
            if (s.expr)
                collectFields(*s.expr, formulas, fields);
        }
    }

    // Everything render() needs for one output line; fields reads the row the line belongs to, and
    // count and groupValue are only meaningful inside a group or for the whole report.
    struct Context
    {
        const Evaluator &evaluator;
        Evaluator::FieldReader fields;
        const RegionalSettings &regional;
        QDate printDate;
        int count = 0;
        QString groupValue;
    };

    // Formula segments are evaluated for the context's row and shown with the regional settings; a
    // braced word that is neither special nor a formula was stored with its braces and is copied
    // as written.
    QString render(const Context &c) const
    {
        QString out;
        for (const Segment &s : m_segments) {
            if (s.expr)
                out += c.evaluator.evaluate(*s.expr, c.fields).display(c.regional);
            else if (s.special == Special::PrintDate)
                out += c.regional.formatDate(c.printDate);
            else if (s.special == Special::Count)
                out += QString::number(c.count);
            else if (s.special == Special::GroupValue)
                out += c.groupValue;
            else
                out += s.text;
        }
        return out;
    }

private:
    // Special words match without regard to case or surrounding blanks, so "{ Anzahl }" counts.
    // Braced text with neither '@' nor '.', such as "{Hinweis}", stays literal; anything else must
    // parse as a formula.
    static Segment placeholder(const QString &braced, const QString &where)
    {
        const QString inner = braced.mid(1, braced.size() - 2).trimmed();
        const QString word = inner.toLower();
        if (word == QLatin1String("druckdatum"))
            return {QString(), nullptr, Special::PrintDate};
        if (word == QLatin1String("anzahl"))
            return {QString(), nullptr, Special::Count};
        if (word == QLatin1String("gruppe"))
            return {QString(), nullptr, Special::GroupValue};
        if (!inner.startsWith(QLatin1Char('@')) && !inner.contains(QLatin1Char('.')))
            return {braced, nullptr, Special::None};
        try {
            return {QString(), parseFormula(braced), Special::None};
        } catch (const FormulaError &e) {
            // A parse error becomes a ReportError prefixed with the place, so the message says
            // which title or line of the layout is broken.
            throw ReportError(where + QStringLiteral(": ") + e.message());
        }
    }

    QList<Segment> m_segments;
};

// definition points into the report definition's column list, which must outlive the run; value is
// the parsed column expression.
struct Column
{
    const ReportColumn *definition;
    ExprPtr value;
};

// value decides which group a row belongs to; header and footer are empty templates when the
// definition gives no text.
struct Group
{
    const ReportGroup *definition;
    ExprPtr value;
    TextTemplate header;
    TextTemplate footer;
};

// Counts and column totals of a group or of the whole report.
struct Totals
{
    // Rows counted into the group or report so far.
    int count = 0;
    // One sum per column position, all columns included; columns without a total keep 0.
    QList<double> sums;

    // Sized to the column count so sums can be indexed by column position.
    explicit Totals(qsizetype columns = 0)
        : sums(columns, 0.0)
    {
    }
};

// Null shows as an empty string. Text values are never reformatted as numbers, and a value the
// format cannot convert, such as a text in a Date column, falls back to its plain display. Integer
// uses 0 decimals and Amount 2; Quantity and Price use the regional formatters of those names.
QString formatValue(const Value &v, ValueFormat format, const RegionalSettings &regional)
{
    if (v.isNull())
        return QString();
    const auto number = v.type() == Value::Type::Text ? std::nullopt : v.asNumber();
    switch (format) {
    case ValueFormat::Integer:
        return number ? regional.formatNumber(*number, 0, true) : v.display(regional);
    case ValueFormat::Quantity:
        return number ? regional.formatQuantity(*number) : v.display(regional);
    case ValueFormat::Price:
        return number ? regional.formatPrice(*number) : v.display(regional);
    case ValueFormat::Amount:
        return number ? regional.formatNumber(*number, 2, true) : v.display(regional);
    case ValueFormat::Date: {
        const auto date = v.asDate();
        return date ? regional.formatDate(*date) : v.display(regional);
    }
    case ValueFormat::Text:
        break;
    }
    return v.display(regional);
}

// Quotes a field only when it holds the separator ';', a double quote or a line break, and doubles
// inner quotes: a;"b" becomes "a;""b""".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One HTML cell with the text escaped, right-aligned on request.
QString cell(const QString &text, bool right)
{
    return (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + text.toHtmlEscaped()
           + QStringLiteral("</td>");
}

// One report or subreport: its query, its rows and its part of the document.
class DefinitionRun
{
public:
    // m_formulas is declared before m_evaluator, so the map exists when the evaluator's lookup
    // captures this. Formulas are parsed before the layout because parseLayout collects fields
    // through the formulas the layout refers to.
    DefinitionRun(const ReportDefinition &report, Database &connection, const QDate &runDate,
                  const RegionalSettings &regional)
        : m_report(report)
        , m_connection(connection)
        , m_runDate(runDate)
        , m_regional(regional)
        , m_evaluator([this](const QString &name) { return formula(name); }, runDate, regional)
    {
        parseFormulas();
        parseLayout();
    }

    // Each "and" part goes either into SQL or into the in-memory filter. A row passes only if
    // every part is true, so filtering some parts in the database and the rest here keeps the same
    // rows. Example: with "{A.X} = 1 and {@f} > 2", where f does arithmetic, the first part
    // becomes WHERE text and the second is evaluated per row.
    void run()
    {
        const QList<ExprPtr> parts = conjuncts(m_selection);
        // Fields are written as positional aliases T<n>.FIELD through columnSql, matching the FROM
        // and JOIN aliases of statement().
        SqlCompiler compiler(m_connection.format(), [this](const FieldRef &ref) { return columnSql(ref); },
                             [this](const QString &name) { return formula(name); }, m_runDate);
        QStringList where;
        QList<ExprPtr> inMemory;
        for (const ExprPtr &part : parts) {
            if (const auto sql = compiler.compileCondition(*part))
                where << *sql;
            else
                inMemory << part;
        }
        // Compiled parts read their columns inside the database; only fields of the in-memory
        // parts must be added to the select list.
        collectFieldsUsed(inMemory);
        readRows(where);
        filterRows(inMemory);
        sortRows();
    }

    // Rows left after filtering, not rows read.
    int recordCount() const { return int(m_order.size()); }
    // Title and header lines read fields from the first row shown.
    int firstRow() const { return m_order.isEmpty() ? -1 : m_order.first(); }

    // Renders the title against the first shown row; with no rows, its fields read as null.
    QString title() const { return renderText(m_title, firstRow(), recordCount(), QString()); }

    // Title, header lines and the table; the footer lines come separately,
    // so the main report's footer can follow its subreports.
    QString html(int headingLevel) const
    {
        QString out;
        const QString heading = QStringLiteral("h%1").arg(headingLevel);
        out += QStringLiteral("<%1>%2</%1>\n").arg(heading, title().toHtmlEscaped());
        for (const TextTemplate &line : m_headerLines)
            out += QStringLiteral("<p class=\"kopf\">%1</p>\n").arg(renderText(line, firstRow(), recordCount(), QString()).toHtmlEscaped());
        if (m_order.isEmpty())
            out += QStringLiteral("<p class=\"leer\">%1</p>\n").arg(m_report.emptyText.toHtmlEscaped());
        else
            out += table();
        return out;
    }

    // Footer lines also render against the first shown row and the total record count.
    QString footerHtml() const
    {
        QString out;
        for (const TextTemplate &line : m_footerLines)
            out += QStringLiteral("<p class=\"fuss\">%1</p>\n").arg(renderText(line, firstRow(), recordCount(), QString()).toHtmlEscaped());
        return out;
    }

    // Group values come first, as columns headed by their caption or, without one, by the text of
    // the group expression, followed by the report columns. Group values use plain display,
    // columns their format. Fields are separated by ';' and lines end with CRLF. m_groupValues is
    // filled by sortRows, so run() must have happened.
    QString csv() const
    {
        QStringList header;
        for (const Group &g : m_groups)
            header << csvField(g.definition->caption.isEmpty() ? g.definition->value : g.definition->caption);
        for (const Column &c : m_columns)
            header << csvField(c.definition->caption);
        QString out = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        for (int row : m_order) {
            QStringList fields;
            for (int g = 0; g < m_groups.size(); ++g)
                fields << csvField(m_groupValues[row][g].display(m_regional));
            for (const Column &c : m_columns)
                fields << csvField(formatValue(value(*c.value, row), c.definition->format, m_regional));
            out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
        return out;
    }

private:
    // Names ignore case by storing lower-case keys; an unknown name gives nullptr, which the
    // evaluator and compiler report as an error.
    ExprPtr formula(const QString &name) const { return m_formulas.value(name.toLower()); }

    // A later formula with the same name, ignoring case, replaces an earlier one in the map.
    void parseFormulas()
    {
        for (const ReportFormula &f : m_report.formulas) {
            ExprPtr body = parse(f.text, QStringLiteral("Formel {@%1}").arg(f.name));
            // A formula without text has no value.
            m_formulas.insert(f.name.toLower(), body ? body : std::make_shared<const Expr>());
        }
        // Selection lines are joined into one text; if they hold only blanks or comments,
        // m_selection is nullptr.
        m_selection = parse(m_report.selection.join(QLatin1Char('\n')), QStringLiteral("Auswahlformel"));
    }

    // Turns a FormulaError into a ReportError naming the place and the report.
    ExprPtr parse(const QString &text, const QString &where) const
    {
        try {
            return parseFormula(text);
        } catch (const FormulaError &e) {
            throw ReportError(QStringLiteral("%1 des Reports \"%2\": %3").arg(where, m_report.name, e.message()));
        }
    }

    // Columns, groups and sort keys cannot be empty: a blank text parses to nullptr and is
    // rejected here, unlike a named formula.
    ExprPtr required(const QString &text, const QString &where) const
    {
        ExprPtr e = parse(text, where);
        if (!e)
            throw ReportError(QStringLiteral("%1 des Reports \"%2\": Wert fehlt.").arg(where, m_report.name));
        return e;
    }

    // Builds every template and expression, then gathers all fields they read, through referenced
    // formulas too, into m_fields, which becomes the select list. Fields used only by selection
    // parts compiled to SQL are not gathered here.
    void parseLayout()
    {
        const auto lookup = [this](const QString &name) { return formula(name); };
        m_title = TextTemplate(m_report.title, QStringLiteral("Titel"));
        for (const QString &line : m_report.headerLines)
            m_headerLines.append(TextTemplate(line, QStringLiteral("Kopfzeile")));
        for (const QString &line : m_report.footerLines)
            m_footerLines.append(TextTemplate(line, QStringLiteral("Fußzeile")));
        for (const ReportColumn &c : m_report.columns)
            m_columns.append({&c, required(c.value, QStringLiteral("Spalte \"%1\"").arg(c.caption))});
        for (const ReportGroup &g : m_report.groups)
            m_groups.append({&g, required(g.value, QStringLiteral("Gruppe")), TextTemplate(g.header, QStringLiteral("Gruppenkopf")),
                             TextTemplate(g.footer, QStringLiteral("Gruppenfuß"))});
        for (const SortKey &s : m_report.sortKeys)
            m_sortKeys.append({required(s.value, QStringLiteral("Sortierung")), s.descending});

        for (const Column &c : m_columns)
            collectFields(*c.value, lookup, m_fields);
        for (const Group &g : m_groups) {
            collectFields(*g.value, lookup, m_fields);
            g.header.collect(lookup, m_fields);
            g.footer.collect(lookup, m_fields);
        }
        for (const auto &[expr, descending] : m_sortKeys)
            collectFields(*expr, lookup, m_fields);
        m_title.collect(lookup, m_fields);
        for (const TextTemplate &t : m_headerLines + m_footerLines)
            t.collect(lookup, m_fields);
    }

    // Called after the split of the selection, so only in-memory parts add fields. columnSql is
    // called for each field to throw on an unknown table alias before any statement is sent.
    void collectFieldsUsed(const QList<ExprPtr> &inMemory)
    {
        for (const ExprPtr &e : inMemory)
            collectFields(*e, [this](const QString &name) { return formula(name); }, m_fields);
        for (const FieldRef &ref : std::as_const(m_fields))
            columnSql(ref); // every field must belong to a table of the report
    }

    // Case-insensitive alias lookup; the first matching table wins and -1 means none.
    int tableIndex(const QString &alias) const
    {
        for (int i = 0; i < m_report.tables.size(); ++i) {
            if (m_report.tables.at(i).alias.compare(alias, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // The alias becomes the table's position and the field is upper-cased: {kunde.name}, with
    // kunde as the second table, gives "T1.NAME".
    QString columnSql(const FieldRef &ref) const
    {
        const int index = tableIndex(ref.table);
        if (index < 0)
            throw ReportError(QStringLiteral("Die Tabelle %1 kommt im Report \"%2\" nicht vor ({%1.%3}).")
                                  .arg(ref.table, m_report.name, ref.field));
        return QStringLiteral("T%1.%2").arg(index).arg(ref.field.toUpper());
    }

    // Select items are numbered C0, C1 … in m_fields order, so field i of the query is
    // m_fields.at(i) in readRows. The first table is the FROM source; each further one is joined
    // on its conditions joined by AND, as LEFT OUTER for JoinKind::Left and INNER otherwise. The
    // compiled selection parts are joined by AND into WHERE.
    QStringList statement(const QStringList &where) const
    {
        QStringList columns;
        for (int i = 0; i < m_fields.size(); ++i)
            columns << columnSql(m_fields.at(i)) + QStringLiteral(" AS C%1").arg(i);
        // A report of constants still counts the records.
        if (columns.isEmpty())
            columns << QStringLiteral("1 AS C0");
        QStringList lines{QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))};
        for (int i = 0; i < m_report.tables.size(); ++i) {
            const ReportTable &t = m_report.tables.at(i);
            const QString source = tableNameForSql(t.name, m_connection) + QStringLiteral(" T%1").arg(i);
            if (i == 0) {
                lines << QStringLiteral("FROM ") + source;
                continue;
            }
            QStringList on;
            for (const JoinCondition &c : t.conditions)
                on << columnSql({c.leftTable, c.leftField}) + QStringLiteral(" = ") + columnSql({c.rightTable, c.rightField});
            lines << (t.join == JoinKind::Left ? QStringLiteral("LEFT OUTER JOIN ") : QStringLiteral("INNER JOIN ")) + source
                         + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        if (!where.isEmpty())
            lines << QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
        return lines;
    }

    // m_fieldIndex maps each field key to its column position. The query is read forward only;
    // each row keeps the values in select-list order.
    void readRows(const QStringList &where)
    {
        for (int i = 0; i < m_fields.size(); ++i)
            m_fieldIndex.insert(fieldKey(m_fields.at(i)), i);
        Query query(m_connection, QStringLiteral("qryReport"));
        query.setUnidirectional(true);
        OpenSql(query, statement(where));
        for (; !query.eof(); query.next()) {
            QList<Value> row;
            row.reserve(m_fields.size());
            for (int i = 0; i < m_fields.size(); ++i)
                row.append(Value::fromVariant(query.field(i).value()));
            m_rows.append(row);
        }
        ResetQuery(query);
    }

    // row -1, as given by firstRow() for an empty result, and a field not in the select list both
    // read as null through QList::value's default.
    Evaluator::FieldReader reader(int row) const
    {
        return [this, row](const FieldRef &ref) {
            if (row < 0 || row >= m_rows.size())
                return Value();
            return m_rows[row].value(m_fieldIndex.value(fieldKey(ref), -1));
        };
    }

    Value value(const Expr &expr, int row) const { return m_evaluator.evaluate(expr, reader(row)); }

    // all_of on an empty list is true, so every row is kept when the whole selection went to SQL.
    // A part that is null or false drops the row. m_order keeps row indices in database order.
    void filterRows(const QList<ExprPtr> &inMemory)
    {
        for (int row = 0; row < m_rows.size(); ++row) {
            const bool kept = std::all_of(inMemory.begin(), inMemory.end(),
                                          [&](const ExprPtr &e) { return m_evaluator.isTrue(*e, reader(row)); });
            if (kept)
                m_order.append(row);
        }
    }

    // Groups first, then the sort keys; rows that compare equal keep the
    // order the database gave.
    void sortRows()
    {
        // Both lists are indexed by row, not by position in m_order; only kept rows get values.
        m_groupValues.resize(m_rows.size());
        QList<QList<Value>> keys(m_rows.size());
        for (int row : std::as_const(m_order)) {
            for (const Group &g : m_groups)
                m_groupValues[row].append(value(*g.value, row));
            for (const auto &[expr, descending] : m_sortKeys)
                keys[row].append(value(*expr, row));
        }
        // Group values always sort ascending, then each sort key in its own direction: with group
        // Region and key Umsatz descending, rows of one region come with the largest Umsatz first.
        // stable_sort keeps database order for full ties.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (int g = 0; g < m_groups.size(); ++g) {
                if (const int c = sortOrder(m_groupValues[a][g], m_groupValues[b][g]))
                    return c < 0;
            }
            for (int k = 0; k < m_sortKeys.size(); ++k) {
                if (const int c = sortOrder(keys[a][k], keys[b][k]))
                    return m_sortKeys.at(k).second ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // The print date is always the run date.
    QString renderText(const TextTemplate &text, int row, int count, const QString &groupValue) const
    {
        return text.render({m_evaluator, reader(row), m_regional, m_runDate, count, groupValue});
    }

    // A null group value shows as "(ohne Angabe)".
    QString groupValueText(int row, int level) const
    {
        const Value &v = m_groupValues[row][level];
        return v.isNull() ? QStringLiteral("(ohne Angabe)") : v.display(m_regional);
    }

    // Position of the first column with a total, or -1.
    int firstTotalColumn() const
    {
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns.at(c).definition->total)
                return c;
        }
        return -1;
    }

    // The label cell spans all columns before the first total column, at least one. With 5 columns
    // and the first total at 3, the label spans 3 and cells follow for columns 3 and 4, blank
    // where a column has no total. Without totals, the label spans every column.
    QString totalRow(const QString &label, const Totals &totals, const char *cssClass) const
    {
        const int first = firstTotalColumn();
        const qsizetype span = first < 0 ? m_columns.size() : std::max(1, first);
        QString tr = QStringLiteral("<tr class=\"%1\"><td colspan=\"%2\">%3</td>")
                         .arg(QLatin1String(cssClass))
                         .arg(span)
                         .arg(label.toHtmlEscaped());
        for (int c = int(span); c < m_columns.size(); ++c) {
            const ReportColumn &def = *m_columns.at(c).definition;
            const QString text = def.total ? formatValue(Value::number(totals.sums.at(c)), def.format, m_regional) : QString();
            tr += cell(text, def.alignRight);
        }
        return tr + QStringLiteral("</tr>\n");
    }

    // Rendered against the group's last row with its final count; without a footer template the
    // label reads "Summe <caption> <value> (<n> Datensätze)". Level 0 gets class summe1, deeper
    // levels summe2.
    QString groupFooter(int level, int lastRow, const Totals &totals) const
    {
        const Group &g = m_groups.at(level);
        QString label;
        if (!g.footer.isEmpty()) {
            label = renderText(g.footer, lastRow, totals.count, groupValueText(lastRow, level));
        } else {
            const QString caption = g.definition->caption.isEmpty() ? QString() : g.definition->caption + QLatin1Char(' ');
            label = QStringLiteral("Summe %1%2 (%3)").arg(caption, groupValueText(lastRow, level), recordCountText(totals.count));
        }
        return totalRow(label, totals, level == 0 ? "summe1" : "summe2");
    }

    // Whether two rows belong to the same group of the level.
    bool sameGroup(int a, int b, int level) const { return m_groupValues[a][level] == m_groupValues[b][level]; }

    // The rows of the group that starts at position `first` of the order.
    int groupSize(qsizetype first, int level) const
    {
        qsizetype last = first + 1;
        const auto inGroup = [&](qsizetype k) {
            for (int g = 0; g <= level; ++g) {
                if (!sameGroup(m_order.at(first), m_order.at(k), g))
                    return false;
            }
            return true;
        };
        while (last < m_order.size() && inGroup(last))
            ++last;
        return int(last - first);
    }

    // Uses the header template, else "caption: value", else the value alone, in one cell across
    // all columns.
    QString groupHeader(int level, int row, int count) const
    {
        const Group &g = m_groups.at(level);
        QString text;
        if (!g.header.isEmpty())
            text = renderText(g.header, row, count, groupValueText(row, level));
        else if (!g.definition->caption.isEmpty())
            text = g.definition->caption + QStringLiteral(": ") + groupValueText(row, level);
        else
            text = groupValueText(row, level);
        return QStringLiteral("<tr class=\"%1\"><td colspan=\"%2\">%3</td></tr>\n")
            .arg(QLatin1String(level == 0 ? "gruppe1" : "gruppe2"))
            .arg(m_columns.size())
            .arg(text.toHtmlEscaped());
    }

    // For each row, changed is the first group level whose value differs from the previous row.
    // Footers close from the deepest level up to changed, using the previous row, and headers open
    // from changed down. With groups Region and Kunde, going from (Nord, Meier) to (Nord, Schulz)
    // gives changed 1: one Kunde footer, one Kunde header. The first row opens every level.
    QString table() const
    {
        QString out = QStringLiteral("<table class=\"daten\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">\n<thead><tr>");
        for (const Column &c : m_columns) {
            out += QStringLiteral("<th");
            if (c.definition->widthPercent > 0)
                out += QStringLiteral(" width=\"%1%\"").arg(c.definition->widthPercent);
            out += QStringLiteral(" align=\"%1\">%2</th>")
                       .arg(QLatin1String(c.definition->alignRight ? "right" : "left"), c.definition->caption.toHtmlEscaped());
        }
        out += QStringLiteral("</tr></thead>\n<tbody>\n");

        const qsizetype levels = m_groups.size();
        QList<Totals> groupTotals(levels, Totals(m_columns.size()));
        Totals grand(m_columns.size());
        int previous = -1;
        for (qsizetype i = 0; i < m_order.size(); ++i) {
            const int row = m_order.at(i);
            int changed = 0;
            // Levels are checked in order, so once a level differs every deeper level reopens even
            // if its own value is unchanged.
            while (previous >= 0 && changed < levels && sameGroup(row, previous, changed))
                ++changed;
            if (previous >= 0) {
                for (int g = int(levels) - 1; g >= changed; --g)
                    out += groupFooter(g, previous, groupTotals[g]);
            }
            for (int g = changed; g < levels; ++g) {
                // Only reopened levels restart their totals; outer groups keep counting.
                groupTotals[g] = Totals(m_columns.size());
                out += groupHeader(g, row, groupSize(i, g));
            }
            out += QStringLiteral("<tr>");
            for (int c = 0; c < m_columns.size(); ++c) {
                const ReportColumn &def = *m_columns.at(c).definition;
                const Value v = value(*m_columns.at(c).value, row);
                out += cell(formatValue(v, def.format, m_regional), def.alignRight);
                // Each value of a total column adds to every group level and to the grand total; a
                // value without a number adds 0.
                if (def.total) {
                    const double n = v.asNumber().value_or(0.0);
                    for (Totals &t : groupTotals)
                        t.sums[c] += n;
                    grand.sums[c] += n;
                }
            }
            out += QStringLiteral("</tr>\n");
            for (Totals &t : groupTotals)
                ++t.count;
            ++grand.count;
            previous = row;
        }
        // Closes the groups still open after the last row, deepest first; skipped when nothing was
        // shown.
        for (int g = int(levels) - 1; g >= 0 && previous >= 0; --g)
            out += groupFooter(g, previous, groupTotals[g]);
        // The grand total row always ends the table.
        out += totalRow(QStringLiteral("Gesamt (%1)").arg(recordCountText(grand.count)), grand, "gesamt");
        return out + QStringLiteral("</tbody>\n</table>\n");
    }

    const ReportDefinition &m_report;
    Database &m_connection;
    QDate m_runDate;
    const RegionalSettings &m_regional;
    // Parsed named formulas, keyed by lower-case name.
    QHash<QString, ExprPtr> m_formulas;
    Evaluator m_evaluator;
    ExprPtr m_selection;
    TextTemplate m_title;
    QList<TextTemplate> m_headerLines;
    QList<TextTemplate> m_footerLines;
    QList<Column> m_columns;
    QList<Group> m_groups;
    // Each sort key with its descending flag.
    QList<std::pair<ExprPtr, bool>> m_sortKeys;

    // Fields in select-list order; position i is column Ci of the statement.
    QList<FieldRef> m_fields;
    QHash<QString, int> m_fieldIndex;
    // One list of values per row read, in m_fields order.
    QList<QList<Value>> m_rows;
    QList<QList<Value>> m_groupValues;
    // Indices into m_rows of the kept rows, in output order after sortRows.
    QList<int> m_order;
};

// Sizes are relative to the document's default font, so the viewer can zoom.
const char kStyle[] =
    "body { font-family: Arial, Helvetica, sans-serif; color: #000000; }\n"
    "h1 { font-size: x-large; margin-bottom: 2px; }\n"
    "h2 { font-size: large; margin-top: 18px; margin-bottom: 2px; }\n"
    "p.kopf { margin-top: 0px; margin-bottom: 2px; }\n"
    "p.fuss { font-size: small; color: #444444; margin-top: 8px; }\n"
    "p.leer { font-style: italic; }\n"
    "table.daten { border-collapse: collapse; margin-top: 6px; }\n"
    "th { background-color: #dbe3ee; font-weight: bold; border-bottom: 1px solid #5a6b80; }\n"
    "td { border-bottom: 1px solid #e4e8ee; }\n"
    "tr.gruppe1 td { background-color: #eef2f7; font-weight: bold; }\n"
    "tr.gruppe2 td { background-color: #f6f8fb; font-weight: bold; }\n"
    "tr.summe1 td, tr.summe2 td { font-weight: bold; border-bottom: 1px solid #5a6b80; }\n"
    "tr.gesamt td { font-weight: bold; background-color: #dbe3ee; }\n";

} // namespace

// Throws unless the name passes isQualifiedTableName. Only the last dotted part gets the dialect's
// case, so a schema prefix stays as written.
QString tableNameForSql(const QString &name, Database &connection)
{
    if (!isQualifiedTableName(name))
        throw ReportError(QStringLiteral("Ungültiger Tabellenname \"%1\".").arg(name));
    QStringList parts = name.split(QLatin1Char('.'));
    parts.last() = connection.dialect().tableNameCase(parts.last());
    return parts.join(QLatin1Char('.'));
}

// The main report runs first and supplies title, record count and CSV. Each direct subreport gets
// its own run on the same connection and date, appears as a level-2 section with its footer right
// after its table, and the main footer comes after all subreports.
ReportDocument runReportDefinition(const ReportDefinition &report, Database &connection, const QDate &runDate,
                                   const RegionalSettings &regional)
{
    DefinitionRun main(report, connection, runDate, regional);
    main.run();
    QString body = main.html(1);
    for (const ReportDefinition &sub : report.subreports) {
        DefinitionRun run(sub, connection, runDate, regional);
        run.run();
        body += run.html(2) + run.footerHtml();
    }
    body += main.footerHtml();
    ReportDocument document;
    document.title = main.title();
    document.orientation = report.orientation;
    document.recordCount = main.recordCount();
    document.csv = main.csv();
    // The stylesheet is inserted as is, while the title is escaped; the body was escaped while it
    // was rendered.
    document.html = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
                                   "<html>\n<head>\n"
                                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                                   "<title>%1</title>\n<style type=\"text/css\">\n%2</style>\n</head>\n<body>\n%3</body>\n</html>\n")
                        .arg(document.title.toHtmlEscaped(), QString::fromLatin1(kStyle), body);
    return document;
}

} // namespace vk::report
