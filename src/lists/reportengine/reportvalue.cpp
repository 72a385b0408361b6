/*
 * Implements the report's value type and its comparisons. The factory functions build a tagged
 * Value whose type field says which member counts, and fromVariant maps database QVariants onto
 * those kinds. asNumber and asDate let texts stand in for numbers and ISO dates. compareValues
 * compares like kinds directly and otherwise tries reading both as numbers, then both as dates;
 * when neither works it throws ReportError naming both kinds in German. sortOrder builds on
 * compareValues to give every pair of row values an order: nulls first, texts by one shared German
 * collator, and mixed kinds grouped by their enum order instead of throwing.
 */
#include "reportvalue.h"

#include "common/regionalsettings.h"
#include "reporterror.h"

#include <QCollator>
#include <QDateTime>

namespace vk::report {

namespace {

// German name of a kind for the ReportError message; Null leaves the switch and gives "leer".
QString typeName(Value::Type type)
{
    switch (type) {
    case Value::Type::Boolean:
        return QStringLiteral("Wahrheitswert");
    case Value::Type::Number:
        return QStringLiteral("Zahl");
    case Value::Type::Text:
        return QStringLiteral("Text");
    case Value::Type::Date:
        return QStringLiteral("Datum");
    case Value::Type::Null:
        break;
    }
    return QStringLiteral("leer");
}

// Needs only operator<, so one template serves bool-as-int, double and QDate; when neither a < b
// nor b < a holds the result is 0.
template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Built once on first use as a function-local static and shared by every sortOrder call. It is
// case-insensitive, so texts differing only in case compare equal here and sortOrder breaks that
// tie itself.
const QCollator &germanCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

Value Value::boolean(bool value)
{
    Value v;
    v.m_type = Type::Boolean;
    v.m_bool = value;
    return v;
}

Value Value::number(double value)
{
    Value v;
    v.m_type = Type::Number;
    v.m_number = value;
    return v;
}

Value Value::text(const QString &value)
{
    Value v;
    v.m_type = Type::Text;
    v.m_text = value;
    return v;
}

// An invalid date becomes null, so a value of kind Date always holds a valid date.
Value Value::date(const QDate &value)
{
    if (!value.isValid())
        return {};
    Value v;
    v.m_type = Type::Date;
    v.m_date = value;
    return v;
}

// Null and invalid variants give null. Every integer and floating type becomes a Number held as a
// double, and a QDateTime keeps only its date. Anything else, including QString, becomes Text
// through toString.
Value Value::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble());
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QDateTime:
        return date(value.toDateTime().date());
    default:
        return text(value.toString());
    }
}

std::optional<double> Value::asNumber() const
{
    if (m_type == Type::Number)
        return m_number;
    if (m_type == Type::Text) {
        bool ok = false;
        const double d = m_text.trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<QDate> Value::asDate() const
{
    if (m_type == Type::Date)
        return m_date;
    if (m_type == Type::Text) {
        const QString t = m_text.trimmed();
        // Only the first ten characters are read, so a text holding yyyy-MM-dd followed by a time
        // still reads as that day.
        QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QString Value::display(const RegionalSettings &regional) const
{
    switch (m_type) {
    case Type::Boolean:
        return m_bool ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case Type::Number:
        return regional.formatGeneral(m_number);
    case Type::Text:
        return m_text;
    case Type::Date:
        return regional.formatDate(m_date);
    case Type::Null:
        break;
    }
    return QString();
}

// Values of different kinds are never equal, so Number 1 and Text "1" differ. Two nulls are equal.
bool Value::operator==(const Value &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Boolean:
        return m_bool == other.m_bool;
    case Type::Number:
        return m_number == other.m_number;
    case Type::Text:
        return m_text == other.m_text;
    case Type::Date:
        return m_date == other.m_date;
    case Type::Null:
        break;
    }
    return true;
}

// A null on either side gives nullopt before any kind is looked at. Same kinds are compared
// directly; mixed kinds go through the number and date readings below.
std::optional<int> compareValues(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    if (a.type() == b.type()) {
        switch (a.type()) {
        case Value::Type::Boolean:
            return threeWay(int(a.toBool()), int(b.toBool()));
        case Value::Type::Number:
            return threeWay(a.toNumber(), b.toNumber());
        case Value::Type::Text:
            // QString::compare may return any negative or positive int; comparing it with 0
            // reduces it to -1, 0 or 1. This is case-sensitive code-unit order, unlike sortOrder's
            // collation.
            return threeWay(QString::compare(a.toText(), b.toText(), Qt::CaseSensitive), 0);
        case Value::Type::Date:
            return threeWay(a.toDate(), b.toDate());
        case Value::Type::Null:
            break;
        }
    }
    // If either side is a number, both are read as numbers: Number 5 against Text "10" gives -1. A
    // text that does not parse falls through to the date attempt. Number against Boolean or Date
    // reaches the throw.
    if (a.type() == Value::Type::Number || b.type() == Value::Type::Number) {
        const auto x = a.asNumber();
        const auto y = b.asNumber();
        if (x && y)
            return threeWay(*x, *y);
    }
    if (a.type() == Value::Type::Date || b.type() == Value::Type::Date) {
        const auto x = a.asDate();
        const auto y = b.asDate();
        if (x && y)
            return threeWay(*x, *y);
    }
    throw ReportError(QStringLiteral("Ein Wert der Art %1 kann nicht mit einem Wert der Art %2 verglichen werden.")
                          .arg(typeName(a.type()), typeName(b.type())));
}

int sortOrder(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return threeWay(int(!a.isNull()), int(!b.isNull()));
    if (a.type() == Value::Type::Text && b.type() == Value::Type::Text) {
        // Collation decides first. Only texts that collate equal, such as "Apfel" and "apfel",
        // fall back to case-sensitive order, so equal-looking texts still get a fixed order.
        const int c = germanCollator().compare(a.toText(), b.toText());
        if (c != 0)
            return c < 0 ? -1 : 1;
        return threeWay(QString::compare(a.toText(), b.toText(), Qt::CaseSensitive), 0);
    }
    try {
        // Nulls were handled above, so compareValues never returns nullopt here. The catch turns
        // incomparable kinds into an order by the Type enum.
        return compareValues(a, b).value_or(0);
    } catch (const ReportError &) {
        // Mixed kinds in one sort column: keep kinds together.
        return threeWay(int(a.type()), int(b.type()));
    }
}

} // namespace vk::report
