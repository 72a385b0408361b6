#pragma once

#include "reporterror.h"
#include "reportvalue.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vk {
class RegionalSettings;
class SqlFormat;
}

namespace vk::report {

// The formula language of the report engine: record selection formulas,
// named formulas and column values. Text is parsed into a tree; the tree is
// either evaluated in memory or written as SQL with the literal formatters,
// so no text of a formula ever becomes part of a statement as it was typed.

// A reference {TABLE.FIELD}.
struct FieldRef
{
    QString table;
    QString field;
    bool operator==(const FieldRef &o) const
    {
        return table.compare(o.table, Qt::CaseInsensitive) == 0 && field.compare(o.field, Qt::CaseInsensitive) == 0;
    }
};

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr
{
    enum class Kind {
        Literal,     // value
        Field,       // {TABLE.FIELD}
        Formula,     // {@Name}
        CurrentDate, // the day the report runs
        Not,         // not a
        Negate,      // -a
        IsNull,      // isnull(a)
        Binary,      // a op b
        In,          // a in [items]
    };
    enum class Op { Or, And, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Mul, Div, Concat };

    Kind kind = Kind::Literal;
    Op op = Op::And;
    Value value;
    FieldRef field;
    QString name;
    std::vector<ExprPtr> operands;
    int position = 0; // of the first character, for messages
    int depth = 1;    // levels of the tree below and including this node
};

// A formula that cannot be read; position is 0-based in the text.
class FormulaError : public ReportError
{
public:
    FormulaError(const QString &reason, int position);
    QString reason() const { return m_reason; }
    int position() const { return m_position; }

private:
    QString m_reason;
    int m_position;
};

// Limits that keep hostile text from exhausting the program.
inline constexpr int kMaxFormulaLength = 100000;
inline constexpr int kMaxFormulaDepth = 64;

// The tree of the text; nullptr for a text without anything but blanks and
// comments. Throws FormulaError.
ExprPtr parseFormula(const QString &text);

// A text as a string literal of the language: in double quotes, a double
// quote inside doubled. Whatever the text holds, it stays one literal.
QString formulaString(const QString &text);

// The parts of a chain of "and": a and (b and c) gives a, b, c.
QList<ExprPtr> conjuncts(const ExprPtr &expr);

// The named formulas an expression may refer to; nullptr for an unknown
// name (evaluation and compilation then throw ReportError).
using FormulaLookup = std::function<ExprPtr(const QString &name)>;

// Every field the expression reads, also through the formulas it refers to.
void collectFields(const Expr &expr, const FormulaLookup &formulas, QList<FieldRef> &fields);

// Evaluates a tree for one row. Comparisons with null give null, and/or/not
// follow the three-valued logic of SQL, so a condition means the same in
// memory and in the database.
class Evaluator
{
public:
    using FieldReader = std::function<Value(const FieldRef &)>;

    Evaluator(FormulaLookup formulas, QDate today, const RegionalSettings &regional);
    Value evaluate(const Expr &expr, const FieldReader &fields) const;
    // A record selection keeps a row only when the condition is true.
    bool isTrue(const Expr &expr, const FieldReader &fields) const;

private:
    Value eval(const Expr &expr, const FieldReader &fields, int depth) const;
    Value binary(const Expr &expr, const FieldReader &fields, int depth) const;

    FormulaLookup m_formulas;
    QDate m_today;
    const RegionalSettings &m_regional;
};

// Writes a condition as SQL: fields through the caller's column names,
// every literal through the connection's literal formatters. Parts the
// database cannot do exactly as the evaluator (arithmetic, text joining,
// truth values as data) are not written: compile() then gives nullopt and
// the caller evaluates that part in memory.
class SqlCompiler
{
public:
    using ColumnName = std::function<QString(const FieldRef &)>;

    SqlCompiler(const SqlFormat &format, ColumnName columns, FormulaLookup formulas, QDate today);
    std::optional<QString> compileCondition(const Expr &expr) const;

private:
    std::optional<QString> condition(const Expr &expr, int depth) const;
    std::optional<QString> operand(const Expr &expr, int depth) const;
    const Expr &resolved(const Expr &expr, int depth) const;

    const SqlFormat &m_format;
    ColumnName m_columns;
    FormulaLookup m_formulas;
    QDate m_today;
};

} // namespace vk::report
