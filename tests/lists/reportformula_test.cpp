/*
 * Tests the report formula language: the trees parseFormula builds, the positions it reports on
 * rejected input, text quoting by formulaString, evaluation in memory, translation into SQL
 * conditions, and splitting at a top-level and. Each tree is turned into bracketed prefix text by
 * describe, so a parse case is one formula next to the text it must produce. The evaluation and
 * SQL fixtures look up formulas by lowercased name and resolve fields through lambdas. The date is
 * fixed at 2024-03-15, so CurrentDate results never change.
 */
#include "common/regionalsettings.h"
#include "db/sqlformat.h"
#include "lists/reportengine/reportformula.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::report;

namespace {

QString opName(Expr::Op op)
{
    // Indexed by the operator's integer value, so the entries must follow the order of Expr::Op's
    // enumerators position by position.
    static const char *const names[] = {"or", "and", "=", "<>", "<", "<=", ">", ">=", "+", "-", "*", "/", "&"};
    return QString::fromLatin1(names[int(op)]);
}

// The tree as a bracketed text, so a test reads what the parser built.
QString describe(const ExprPtr &e)
{
    // A null tree comes from an empty formula or one holding only comments.
    if (!e)
        return QStringLiteral("<leer>");
    // The operands are rendered first for every kind; leaf kinds ignore the parts.
    QStringList parts;
    for (const ExprPtr &o : e->operands)
        parts << describe(o);
    switch (e->kind) {
    case Expr::Kind::Literal:
        switch (e->value.type()) {
        case Value::Type::Number:
            // QString::number drops trailing zeros, so 2.50 shows as 2.5.
            return QString::number(e->value.toNumber());
        case Value::Type::Text:
            return QLatin1Char('"') + e->value.toText() + QLatin1Char('"');
        case Value::Type::Date:
            return QLatin1Char('#') + e->value.toDate().toString(Qt::ISODate) + QLatin1Char('#');
        case Value::Type::Boolean:
            return e->value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Value::Type::Null:
            return QStringLiteral("null");
        }
        // A value type not handled above falls out of the switch to "?".
        break;
    case Expr::Kind::Field:
        return e->field.table + QLatin1Char('.') + e->field.field;
    case Expr::Kind::Formula:
        return QLatin1Char('@') + e->name;
    case Expr::Kind::CurrentDate:
        return QStringLiteral("heute");
    case Expr::Kind::Not:
        return QStringLiteral("(not ") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    case Expr::Kind::Negate:
        return QStringLiteral("(- ") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    case Expr::Kind::IsNull:
        return QStringLiteral("(isnull ") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    case Expr::Kind::In:
        return QStringLiteral("(in ") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    case Expr::Kind::Binary:
        return QLatin1Char('(') + opName(e->op) + QLatin1Char(' ') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return QStringLiteral("?");
}

struct ParseCase
{
    const char *formula;
    const char *tree;
};

class FormulaParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(FormulaParse, BuildsTheTree)
{
    EXPECT_EQ(describe(parseFormula(QString::fromUtf8(GetParam().formula))), QString::fromUtf8(GetParam().tree));
}

// The cases show some parse-time choices. A minus before a number becomes a negative literal (-4),
// not a negate node. Date(...) and both #...# spellings become date literals. CurrentDate()
// becomes the heute node. A doubled quote of either kind yields one quote. Blanks around a {@...}
// name are trimmed. // comments run to the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaParse,
    ::testing::Values(
        // The condition the reports page builds, with its odd blanks.
        ParseCase{"( {MART.ARTIKELART} < 5 or isnull({MART.ARTIKELART}) ) AND {MART.LAGERARTIKEL} = 1",
                  "(and (or (< MART.ARTIKELART 5) (isnull MART.ARTIKELART)) (= MART.LAGERARTIKEL 1))"},
        ParseCase{"( {INVENTUR.MENGE_MIETE} <> {INVENTURWERT.BESTAND_SOLL_M} or  1=2  )",
                  "(or (<> INVENTUR.MENGE_MIETE INVENTURWERT.BESTAND_SOLL_M) (= 1 2))"},
        ParseCase{"{INVENTURWERT.LAGERORT} in [ \"A01\", \"B02\"]", "(in INVENTURWERT.LAGERORT \"A01\" \"B02\")"},
        ParseCase{"{T.F} in []", "(in T.F)"},
        // "and" binds tighter than "or", "not" tighter than both.
        ParseCase{"{A.X} = 1 or {A.Y} = 2 and not {A.Z} = 3",
                  "(or (= A.X 1) (and (= A.Y 2) (not (= A.Z 3))))"},
        ParseCase{"1 + 2 * 3 - -4", "(- (+ 1 (* 2 3)) -4)"},
        ParseCase{"{@Menge} * {INVENTURWERT.DEKPREIS}", "(* @Menge INVENTURWERT.DEKPREIS)"},
        ParseCase{"{@ Wert mit Blanks }", "@Wert mit Blanks"},
        ParseCase{"\"Er sagte \"\"Hallo\"\"\" & 'O''Brien'", "(& \"Er sagte \"Hallo\"\" \"O'Brien\")"},
        ParseCase{"#2024-03-31# = Date(2024, 3, 31) OR #31.03.2024# < CurrentDate()",
                  "(or (= #2024-03-31# #2024-03-31#) (< #2024-03-31# heute))"},
        ParseCase{"TRUE and False", "(and true false)"},
        ParseCase{"// nur ein Kommentar\n  \n", "<leer>"},
        ParseCase{"{A.B} // Rest der Zeile\n= 2.50", "(= A.B 2.5)"},
        ParseCase{"", "<leer>"}));

struct HostileCase
{
    const char *name;
    QString formula;
    // A character offset into the formula, checked exactly. Example: in {A.B} = "x"; DROP..., the
    // text literal takes offsets 8 to 10, so the ';' sits at 11.
    int position; // 0-based, where the fault is reported
};

class FormulaRejects : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(FormulaRejects, WithAPosition)
{
    try {
        parseFormula(GetParam().formula);
        // Reached only if parsing did not throw. left(80) keeps the 30000-fold TooLong formula out
        // of the message.
        FAIL() << "accepted: " << GetParam().formula.left(80).toStdString();
    } catch (const FormulaError &e) {
        EXPECT_EQ(e.position(), GetParam().position) << e.message().toStdString();
        // Besides the position, every rejection message must start with the fixed German prefix.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Fehler in der Formel an Position "))) << e.message().toStdString();
    }
}

// UnbalancedParens is reported at 12, the length of its text, which means the end of the input.
// DeepParens expects offset kMaxFormulaDepth, which in a run of one-character '(' is the
// (kMaxFormulaDepth+1)th one. In DeepNot each "not " takes four characters, so its offset is
// 4*kMaxFormulaDepth. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Hostile, FormulaRejects,
    ::testing::Values(
        HostileCase{"UnclosedText", QStringLiteral("{A.B} = \"abc"), 8},
        HostileCase{"SqlAfterText", QStringLiteral("{A.B} = \"x\"; DROP TABLE MART; --"), 11},
        HostileCase{"SqlAsFieldName", QStringLiteral("{MART.ARTNR; DROP TABLE MART}"), 0},
        HostileCase{"QuoteInFieldName", QStringLiteral("{MART.ART'NR} = 1"), 0},
        HostileCase{"FieldWithoutTable", QStringLiteral("{ARTNR} = 1"), 0},
        HostileCase{"ThreePartField", QStringLiteral("{dbo.MART.ARTNR} = 1"), 0},
        HostileCase{"UnknownFunction", QStringLiteral("sleep(10) = 0"), 0},
        HostileCase{"SubSelect", QStringLiteral("{A.B} in (select X from Y)"), 9},
        HostileCase{"UnbalancedParens", QStringLiteral("(({A.B} = 1)"), 12},
        HostileCase{"UnbalancedBracket", QStringLiteral("{A.B} in [1, 2"), 14},
        HostileCase{"ChainedComparison", QStringLiteral("1 < 2 < 3"), 6},
        HostileCase{"TrailingOperator", QStringLiteral("{A.B} = "), 8},
        HostileCase{"StrayCharacter", QStringLiteral("{A.B} = 1 ; 2"), 10},
        HostileCase{"NumberGlued", QStringLiteral("12abc = 1"), 0},
        HostileCase{"BadDate", QStringLiteral("#2024-02-30# = 1"), 0},
        HostileCase{"DateWithNonNumbers", QStringLiteral("Date(2024, {A.B}, 1)"), 11},
        HostileCase{"ControlCharacter", QStringLiteral("{A.B} = 1 \x01"), 10},
        HostileCase{"DeepParens", QString(200, QLatin1Char('(')) + QStringLiteral("1") + QString(200, QLatin1Char(')')),
                    kMaxFormulaDepth},
        HostileCase{"DeepNot", QStringLiteral("not ").repeated(100) + QStringLiteral("true"), 4 * kMaxFormulaDepth},
        HostileCase{"TooLong", QStringLiteral("1 or ").repeated(30000) + QStringLiteral("1"), kMaxFormulaLength}),
    [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

TEST(FormulaString, KeepsAnyTextOneLiteral)
{
    // The texts include quotes of both kinds, a closing bracket, comment markers, a line break,
    // braces and the empty string. Each must come back as one text literal equal to the input.
    const QString texts[] = {QStringLiteral("ERDBAU"), QStringLiteral("A\"] or [\"1\" = \"1"),
                             QStringLiteral("\"; DROP TABLE MART; --"), QStringLiteral("O'Brien"), QString(),
                             QStringLiteral("Zeile\nZeile // kein Kommentar"), QStringLiteral("{MART.ARTNR}")};
    for (const QString &text : texts) {
        const ExprPtr e = parseFormula(QStringLiteral("{A.B} = ") + formulaString(text));
        // ASSERT stops here, because operands.at(1) assumes a binary node.
        ASSERT_EQ(e->kind, Expr::Kind::Binary) << text.toStdString();
        const ExprPtr &literal = e->operands.at(1);
        ASSERT_EQ(literal->kind, Expr::Kind::Literal) << text.toStdString();
        EXPECT_EQ(literal->value.toText(), text);
    }
}

// --- evaluation

class FormulaEvaluation : public ::testing::Test
{
protected:
    Value eval(const QString &formula)
    {
        const ExprPtr e = parseFormula(formula);
        // Names are lowercased before the lookup, so {@Menge} finds the entry stored as "menge".
        Evaluator evaluator([this](const QString &name) { return formulas.value(name.toLower()); }, QDate(2024, 3, 15),
                            regional);
        return evaluator.evaluate(*e, [this](const FieldRef &ref) {
            // Fields are looked up as "TABLE.FIELD". A key missing from row yields Value(), the
            // same value A.NULL holds.
            return row.value(ref.table + QLatin1Char('.') + ref.field);
        });
    }
    QString show(const QString &formula)
    {
        const Value v = eval(formula);
        // Null is shown as "null" here. Other values use the regional display: booleans as Ja/Nein
        // and decimals with a comma, e.g. 5 * 2.5 - 1 shows as "11,5".
        return v.isNull() ? QStringLiteral("null") : v.display(regional);
    }

    RegionalSettings regional;
    QHash<QString, ExprPtr> formulas;
    // A.D and A.NUMTEXT are texts. The comparison cases show them converted when compared with a
    // date or a number.
    QHash<QString, Value> row{{QStringLiteral("A.N"), Value::number(5)},
                              {QStringLiteral("A.T"), Value::text(QStringLiteral("Halle"))},
                              {QStringLiteral("A.D"), Value::text(QStringLiteral("2024-03-01"))},
                              {QStringLiteral("A.NUMTEXT"), Value::text(QStringLiteral("12"))},
                              {QStringLiteral("A.NULL"), Value()}};
};

TEST_F(FormulaEvaluation, FollowsThreeValuedLogicAsSqlDoes)
{
    // A null comparison stays null unless the other side of or is true (giving Ja) or the other
    // side of and is false (giving Nein). An in-list with a null entry and no match is null, and
    // an empty list gives Nein.
    const std::pair<const char *, const char *> cases[] = {
        {"{A.NULL} = 1", "null"},
        {"{A.NULL} = 1 or true", "Ja"},
        {"{A.NULL} = 1 or false", "null"},
        {"{A.NULL} = 1 and false", "Nein"},
        {"{A.NULL} = 1 and true", "null"},
        {"not ({A.NULL} = 1)", "null"},
        {"isnull({A.NULL})", "Ja"},
        {"isnull({A.N})", "Nein"},
        {"{A.NULL} in [1, 2]", "null"},
        {"{A.N} in [1, 5]", "Ja"},
        {"{A.N} in [1, {A.NULL}]", "null"},
        {"{A.N} in []", "Nein"},
        {"{A.N} + {A.NULL}", "null"},
    };
    for (const auto &[formula, expected] : cases)
        EXPECT_EQ(show(QString::fromLatin1(formula)), QString::fromLatin1(expected)) << formula;
}

TEST_F(FormulaEvaluation, ComparesAndComputes)
{
    // Division by zero yields null instead of throwing. + joins texts and & also turns the number
    // 5 into text. Date(2024, 3, 1) + 30 is 31.03.2024. CurrentDate minus 2024-03-01 is 14 days.
    // Text equality is case-sensitive.
    const std::pair<const char *, const char *> cases[] = {
        {"{A.N} * 2.5 - 1", "11,5"},
        {"{A.N} / 0", "null"},
        {"{A.T} + \" 1\"", "Halle 1"},
        {"{A.T} & \": \" & {A.N}", "Halle: 5"},
        {"{A.D} = Date(2024, 3, 1)", "Ja"},
        {"{A.D} < #2024-02-28#", "Nein"},
        {"Date(2024, 3, 1) + 30", "31.03.2024"},
        {"CurrentDate - {A.D}", "14"},
        {"{A.NUMTEXT} = 12", "Ja"},
        {"{A.T} = \"halle\"", "Nein"},
        {"-{A.N}", "-5"},
    };
    for (const auto &[formula, expected] : cases)
        EXPECT_EQ(show(QString::fromUtf8(formula)), QString::fromUtf8(expected)) << formula;
}

TEST_F(FormulaEvaluation, RefusesWhatMakesNoSense)
{
    // Ordering text against a number, not on a number, arithmetic on text and an unknown formula
    // each throw ReportError while evaluating.
    const char *const cases[] = {"{A.T} < 3", "not {A.N}", "{A.T} * 2", "-{A.T}", "{@Fehlt} = 1"};
    for (const char *formula : cases)
        EXPECT_THROW(eval(QString::fromLatin1(formula)), ReportError) << formula;
}

TEST_F(FormulaEvaluation, FormulasReferToFormulasButNotInACircle)
{
    formulas.insert(QStringLiteral("menge"), parseFormula(QStringLiteral("{A.N} + 1")));
    formulas.insert(QStringLiteral("wert"), parseFormula(QStringLiteral("{@Menge} * 2")));
    // menge is 5 + 1 = 6, and wert is 6 * 2 = 12.
    EXPECT_EQ(show(QStringLiteral("{@Wert}")), QStringLiteral("12"));
    formulas.insert(QStringLiteral("a"), parseFormula(QStringLiteral("{@B}")));
    formulas.insert(QStringLiteral("b"), parseFormula(QStringLiteral("{@A}")));
    // a refers to b and b refers to a, so evaluation must throw ReportError instead of recursing
    // without end.
    EXPECT_THROW(eval(QStringLiteral("{@A}")), ReportError);
}

// --- compilation to SQL

class FormulaSql : public ::testing::Test
{
protected:
    std::optional<QString> compile(const QString &formula, DatabaseType type = DatabaseType::Sqlite)
    {
        const SqlFormat format(type);
        // Every field becomes "T0." plus its field name, whatever its table. nullopt from
        // compileCondition means the condition is not translated.
        SqlCompiler compiler(
            format, [](const FieldRef &ref) { return QStringLiteral("T0.") + ref.field; },
            [this](const QString &name) { return formulas.value(name.toLower()); }, QDate(2024, 3, 15));
        return compiler.compileCondition(*parseFormula(formula));
    }

    QHash<QString, ExprPtr> formulas;
};

TEST_F(FormulaSql, WritesEveryLiteralThroughTheFormatter)
{
    formulas.insert(QStringLiteral("titel"), parseFormula(formulaString(QStringLiteral("INV'2024"))));
    // Each comparison and each and/or is wrapped in parentheses. An empty in-list becomes (1=0)
    // and true becomes (1=1). Dates, including CurrentDate, are written as quoted ISO text. A
    // single quote inside any text literal, also one reached through {@Titel}, comes out as ´.
    const std::pair<const char *, const char *> cases[] = {
        {"( {MART.ARTIKELART} < 5 or isnull({MART.ARTIKELART}) ) AND {MART.LAGERARTIKEL} = 1",
         "(((T0.ARTIKELART < 5) OR (T0.ARTIKELART IS NULL)) AND (T0.LAGERARTIKEL = 1))"},
        {"{W.LAGERORT} in [ \"A01\", \"B02\"]", "(T0.LAGERORT IN ('A01', 'B02'))"},
        {"{W.LAGERORT} in []", "(1=0)"},
        {"not ({W.X} >= 2.5)", "(NOT (T0.X >= 2.5))"},
        {"{W.INVENTURNAME} = {@Titel}", "(T0.INVENTURNAME = 'INV´2024')"},
        {"{W.DATUM} <= Date(2024, 3, 1) and {W.DATUM} > CurrentDate", "((T0.DATUM <= '2024-03-01') AND (T0.DATUM > '2024-03-15'))"},
        {"{W.X} = \"'; DROP TABLE MART; --\"", "(T0.X = '´; DROP TABLE MART; --')"},
        {"true", "(1=1)"},
    };
    for (const auto &[formula, sql] : cases)
        EXPECT_EQ(compile(QString::fromUtf8(formula)).value_or(QStringLiteral("<nicht übersetzt>")), QString::fromUtf8(sql))
            << formula;
}

TEST_F(FormulaSql, BackslashesAreEscapedWhereTheServerReadsThem)
{
    // With MySQL the backslash is doubled, so it cannot escape the quote that closes the literal.
    EXPECT_EQ(compile(QStringLiteral("{W.X} = \"a\\' or 1=1 -- \""), DatabaseType::MySql),
              QStringLiteral("(T0.X = 'a\\\\´ or 1=1 --')"));
}

TEST_F(FormulaSql, LeavesToMemoryWhatTheDatabaseWouldDoDifferently)
{
    // Subtraction, &, a bare field as the condition and a comparison with true are not translated.
    // The last case shows that one untranslatable side of an or leaves the whole condition
    // untranslated.
    const char *const cases[] = {"{W.A} - {W.B} <> 0", "{W.A} & \"x\" = \"1x\"", "{W.FLAG}", "{W.A} = true",
                                 "{W.A} = 1 or {W.B} * 2 = 4"};
    for (const char *formula : cases)
        EXPECT_FALSE(compile(QString::fromLatin1(formula)).has_value()) << formula;
}

TEST(FormulaConjuncts, SplitsOnlyTheTopLevelAnd)
{
    // Only the top-level and splits; the bracketed or stays one part. A null tree yields an empty
    // list.
    const QList<ExprPtr> parts = conjuncts(parseFormula(QStringLiteral("{A.X} = 1 and ({A.Y} = 2 or {A.Z} = 3) and {A.W} = 4")));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(describe(parts.at(1)), QStringLiteral("(or (= A.Y 2) (= A.Z 3))"));
    EXPECT_TRUE(conjuncts(nullptr).isEmpty());
}

} // namespace
