#include "searchcondition.h"

#include "common/prompter.h"
#include "sqlformat.h"

#include <optional>

namespace vk {

namespace {

const QString kNeverTrue = QStringLiteral(" 1=0 ");

enum class SearchKind { Text, Integer, Float };

SearchKind searchKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::SmallInt:
    case ColumnKind::Integer:
    case ColumnKind::Identity:
        return SearchKind::Integer;
    case ColumnKind::Float:
        return SearchKind::Float;
    case ColumnKind::Text:
    case ColumnKind::DateTime:
        break;
    }
    return SearchKind::Text;
}

// Control characters cannot be typed on purpose, and a NUL would end the
// statement text early on some drivers.
QString withoutControlCharacters(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

// What the user typed as it enters a condition: jokers as "%", upper case,
// no apostrophes.
QString workingText(const QString &typed)
{
    QString s = withoutControlCharacters(typed);
    s.replace(QLatin1Char('*'), QLatin1Char('%'));
    s.replace(QLatin1Char('?'), QLatin1Char('%'));
    s = SqlUpper(s);
    s.remove(QLatin1Char('\''));
    return s;
}

struct Range
{
    QString op;     // " >= " or " <= "
    QString number; // as typed, regional separators
};

// A trailing "+" or "-" on a number; nothing when there is none or when
// what stands before it is no number.
std::optional<Range> rangeSuffix(const QString &s, const RegionalSettings &regional)
{
    if (s.isEmpty())
        return std::nullopt;
    Range range;
    if (s.endsWith(QLatin1Char('+')))
        range.op = QStringLiteral(" >= ");
    else if (s.endsWith(QLatin1Char('-')))
        range.op = QStringLiteral(" <= ");
    else
        return std::nullopt;
    range.number = s.chopped(1);
    if (range.number.isEmpty())
        range.number = QStringLiteral("0");
    if (!regional.parseDouble(range.number))
        return std::nullopt;
    return range;
}

// The pattern as a text literal; the owner rewrite leaves literals alone,
// so a "~" stays a "~".
QString likeLiteral(const SqlFormat &format, const QString &pattern)
{
    return format.QuoteSqlString(SqlDialect::forType(format.type()).likeLiteralChars(pattern));
}

// "field LIKE 'S%'"; S alone "%" also takes the rows where the column is NULL.
QString likeCondition(const SqlFormat &format, const QString &field, const QString &s, bool upperCase)
{
    QString pattern = s;
    if (!pattern.endsWith(QLatin1Char('%')))
        pattern += QLatin1Char('%');
    const QString literal = likeLiteral(format, pattern);
    const QString column = upperCase ? QStringLiteral("UPPER(") + field + QLatin1Char(')') : field;
    if (s == QLatin1String("%"))
        return QLatin1Char('(') + column + QStringLiteral(" LIKE ") + literal + QStringLiteral(" OR (")
               + field.toUpper() + QStringLiteral(" IS NULL))");
    return QLatin1Char(' ') + column + QStringLiteral(" LIKE ") + literal;
}

// "(FIELD op value)", with the NULL rows where the value is zero.
QString comparison(const QString &field, const QString &op, const QString &value, bool zero)
{
    const QString upper = field.toUpper();
    QString condition = QLatin1Char('(') + upper + op + value;
    if (zero)
        condition += QStringLiteral(" OR ") + upper + QStringLiteral(" IS NULL");
    return condition + QLatin1Char(')');
}

// Small integers on INTERBASE: the digits typed; with a joker "at least".
std::optional<QString> interbaseIntegerCondition(const SqlFormat &format, const QString &field, QString s)
{
    s.removeIf([](QChar c) { return !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('%'); });
    const bool joker = s.contains(QLatin1Char('%'));
    s.remove(QLatin1Char('%'));
    if (s.isEmpty())
        s = QStringLiteral("0");
    bool ok = false;
    const qint64 value = s.toLongLong(&ok);
    // More digits than any integer column holds: no row can match.
    if (!ok)
        return std::nullopt;
    return comparison(field, joker ? QStringLiteral(">=") : QStringLiteral("="), format.SqlInt(value),
                      value == 0);
}

// Floating-point columns on INTERBASE, which has no LIKE on numbers: a range
// as asked, otherwise "at least" the typed value (the list starts there),
// decimal separator kept.
QString interbaseFloatCondition(const SqlFormat &format, const QString &field, QString s,
                                const std::optional<Range> &range)
{
    if (range)
        return comparison(field, range->op.trimmed(), format.SqlDecimalText(range->number), false);
    s.remove(QLatin1Char('%'));
    const double value = format.regional().parseDouble(s).value_or(0.0);
    return comparison(field, QStringLiteral(">="), format.SqlDecimalText(s), value == 0.0);
}

} // namespace

QString BuildSearchCondition(const SqlFormat &format, const SearchColumn &column, const QString &searchText,
                             const QString &connector, const QString &tablePrefix)
{
    if (searchText == kEmptySearchMarker)
        return connector + QStringLiteral("(0 = 1)");

    const SearchKind kind = searchKind(column.kind);
    const QString field = tablePrefix + column.fieldName;
    const RegionalSettings &regional = format.regional();
    QString s = workingText(searchText);

    std::optional<Range> range;
    if (kind == SearchKind::Float) {
        if (s.isEmpty())
            s = QStringLiteral("0");
        if (!s.contains(QLatin1Char('%'))) {
            range = rangeSuffix(s, regional);
            if (!range && !regional.parseDouble(s))
                return connector + kNeverTrue;
        }
    }

    const QString start = connector + QLatin1Char(' ');
    if (kind == SearchKind::Text)
        return start + likeCondition(format, field, s, true);

    // The host system's INTERBASE databases compare numbers instead.
    if (format.type() == DatabaseType::Interbase) {
        if (kind == SearchKind::Float)
            return start + interbaseFloatCondition(format, field, s, range);
        const std::optional<QString> condition = interbaseIntegerCondition(format, field, s);
        return condition ? start + *condition : connector + kNeverTrue;
    }

    if (range)
        return start + QLatin1Char(' ') + field + range->op + format.SqlDecimalText(range->number);
    // The server writes a number with a decimal point when it compares it as text.
    s.replace(regional.decimalSeparator(), QLatin1Char('.'));
    return start + likeCondition(format, field, s, false);
}

FieldListCondition BuildFieldListCondition(const SqlFormat &format, const QList<IntelliSearchColumn> &columns,
                                           const QString &searchText, Prompter *prompter)
{
    QString text = withoutControlCharacters(searchText);
    text.replace(QLatin1Char('*'), QLatin1Char('%'));
    text.remove(QLatin1Char('\''));
    // The columns are compared in upper case, so the text must be too.
    text = SqlUpper(text);
    const QString literal = likeLiteral(format, QLatin1Char('%') + text + QLatin1Char('%'));

    FieldListCondition result;
    QString condition = QStringLiteral(" (");
    for (const IntelliSearchColumn &column : columns) {
        if (!column.ticked)
            continue;
        if (result.columnCount > 0)
            condition += QStringLiteral("OR ");
        QString expression = column.expression;
        if (expression.size() > 1 && expression.at(1) == QLatin1Char('_'))
            expression[1] = QLatin1Char('.');
        condition += QStringLiteral("UPPER(") + expression + QStringLiteral(") LIKE (") + literal
                     + QStringLiteral(") ");
        ++result.columnCount;
    }
    if (result.columnCount == 0) {
        if (prompter) {
            prompter->beep();
            prompter->message(MsgIcon::Information,
                              QStringLiteral("Sie haben in der IntelliSuche keine Felder ausgewählt,\r\n"
                                             "die Suche kann nicht funktionieren.\r\n"
                                             "Bitte mindestens EIN Feld auswählen!"));
        }
        return result;
    }
    result.condition = condition + QLatin1Char(')');
    return result;
}

} // namespace vk
