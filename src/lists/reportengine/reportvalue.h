#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vk {
class RegionalSettings;
}

namespace vk::report {

// One value of a formula or a report field: nothing (null), a truth value,
// a number, a text or a date.
class Value
{
public:
    enum class Type { Null, Boolean, Number, Text, Date };

    Value() = default;
    static Value boolean(bool value);
    static Value number(double value);
    static Value text(const QString &value);
    static Value date(const QDate &value);
    // Database values: numbers, texts, dates; null and invalid dates are null.
    static Value fromVariant(const QVariant &value);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool toBool() const { return m_bool; }
    double toNumber() const { return m_number; }
    QString toText() const { return m_text; }
    QDate toDate() const { return m_date; }

    // The value as a number where it is one or a text that reads as one.
    std::optional<double> asNumber() const;
    // The value as a date where it is one or a text in ISO form (SQLite
    // keeps dates as text).
    std::optional<QDate> asDate() const;

    // As the workstation shows it: numbers in the general format, dates in
    // the short format, truth values as "Ja"/"Nein", null as empty text.
    QString display(const RegionalSettings &regional) const;

    bool operator==(const Value &other) const;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0.0;
    QString m_text;
    QDate m_date;
};

// Orders two values of the same kind (numbers with texts that read as
// numbers, dates with ISO date texts); nullopt when either is null. Throws
// ReportError for values that cannot be compared.
std::optional<int> compareValues(const Value &a, const Value &b);

// The order of report rows: null first, then by compareValues; texts by the
// German collation, so umlauts sort as a reader expects.
int sortOrder(const Value &a, const Value &b);

} // namespace vk::report
