/*
 * Tests BuildSearchCondition and BuildFieldListCondition, which turn text typed by a user into a
 * WHERE clause: either for one column, or as an OR over several ticked columns. ConditionText
 * compares the generated text for each database type, with whitespace collapsed. SearchOnArticles
 * builds the MART table on each test engine, inserts twelve article rows, and runs the conditions
 * to see which article numbers come back. The cases cover jokers, the empty marker, apostrophes
 * and backslashes that must not end the literal, decimal commas, ranges written with a trailing +
 * or -, and Interbase comparing numbers where other types use LIKE.
 */
#include "db/query.h"
#include "db/queryops.h"
#include "db/searchcondition.h"
#include "db/sqlformat.h"
#include "demodb/hostschema.h"
#include "support/testdatabases.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// --- The condition texts -------------------------------------------------

const SearchColumn kTyp{QStringLiteral("TYP"), ColumnKind::Text};
const SearchColumn kStock{QStringLiteral("BESTANDSOLL"), ColumnKind::Float};
const SearchColumn kKind{QStringLiteral("ARTIKELART"), ColumnKind::SmallInt};

// One row of the condition table. The name labels both the generated test and any failure output.
struct ConditionCase
{
    const char *name;
    DatabaseType type;
    SearchColumn column;
    const char *typed;
    const char *expected; // blanks simplified: their number carries no meaning
};

// Lets gtest print a failing parameter by its name instead of by its raw bytes.
std::ostream &operator<<(std::ostream &out, const ConditionCase &c)
{
    return out << c.name;
}

class ConditionText : public ::testing::TestWithParam<ConditionCase>
{
};

TEST_P(ConditionText, IsBuiltForTheDatabaseType)
{
    const ConditionCase &c = GetParam();
    // Every case uses the prefix "WHERE " and the column qualifier "MART.". For example,
    // TextJokers turns "bo*r" on MsSql into UPPER(MART.TYP) LIKE 'BO%R%'.
    const QString condition = BuildSearchCondition(SqlFormat(c.type), c.column, QString::fromUtf8(c.typed),
                                                   QStringLiteral("WHERE "), QStringLiteral("MART."));
    // simplified() collapses runs of blanks and trims the ends, so only the words and their order
    // are compared.
    EXPECT_EQ(condition.simplified().toStdString(), c.expected);
}

// Short aliases keep each row of the table on one line.
constexpr auto Sqlite = DatabaseType::Sqlite;
constexpr auto MsSql = DatabaseType::MsSql;
constexpr auto MySql = DatabaseType::MySql;
constexpr auto Oracle = DatabaseType::Oracle;
// On Interbase the numeric columns are compared instead of matched. On the float column a typed 12
// becomes >=12, with the decimal kept. On the small-integer column it becomes =2 for a typed 2.
// Zero or empty input adds OR IS NULL, and a trailing * turns the test into >=. On the
// small-integer column non-digits are dropped ("1,5';--" gives 15), and the overlong digit string
// gives 1=0.
constexpr auto Interbase = DatabaseType::Interbase;

// Traced rules: text is upper-cased, * and ? become %, and a final % is added unless the text
// already ends in one ("boh%" gives 'BOH%'). A lone * also takes NULL rows. On MySql one typed
// backslash becomes four, doubled once for LIKE and once for the literal. MsSql turns "[" into
// "[[]". Float text takes a decimal comma, written as a point, and empty input counts as 0. A
// typed point gives 1=0, and a trailing + or - makes a >= or <= bound ("-5-" gives <= -5).
const ConditionCase kConditionCases[] = {
    // Text columns: the same upper-case LIKE on every type.
    {"TextJokers", MsSql, kTyp, "bo*r", "WHERE UPPER(MART.TYP) LIKE 'BO%R%'"},
    {"TextJokersInterbase", Interbase, kTyp, "bo*r", "WHERE UPPER(MART.TYP) LIKE 'BO%R%'"},
    {"TextQuestionMark", Oracle, kTyp, "b?hr", "WHERE UPPER(MART.TYP) LIKE 'B%HR%'"},
    {"TextStarTakesNullRows", Sqlite, kTyp, "*", "WHERE (UPPER(MART.TYP) LIKE '%' OR (MART.TYP IS NULL))"},
    {"TextEndingInJoker", MySql, kTyp, "boh%", "WHERE UPPER(MART.TYP) LIKE 'BOH%'"},
    {"TextUmlauts", Sqlite, kTyp, "rüttel", "WHERE UPPER(MART.TYP) LIKE 'RÜTTEL%'"},
    {"TextSharpSKeepsItsLength", Interbase, kTyp, "straße", "WHERE UPPER(MART.TYP) LIKE 'STRAßE%'"},
    {"EmptyMarker", MsSql, kTyp, "##LEERSTRING##", "WHERE (0 = 1)"},
    {"EmptyMarkerOnNumbers", Interbase, kStock, "##LEERSTRING##", "WHERE (0 = 1)"},
    // Apostrophes never reach the statement.
    {"ApostropheRemoved", MsSql, kTyp, "O'Brien", "WHERE UPPER(MART.TYP) LIKE 'OBRIEN%'"},
    {"OnlyApostrophes", MySql, kTyp, "'''", "WHERE UPPER(MART.TYP) LIKE '%'"},
    {"StatementTextStaysInTheLiteral", Sqlite, kTyp, "x'; DROP TABLE MART; --",
     "WHERE UPPER(MART.TYP) LIKE 'X; DROP TABLE MART; --%'"},
    // Backslashes: MySQL reads them as escapes in the literal and in LIKE.
    {"BackslashMySql", MySql, kTyp, "a\\b", "WHERE UPPER(MART.TYP) LIKE 'A\\\\\\\\B%'"},
    {"TrailingBackslashMySql", MySql, kTyp, "a\\", "WHERE UPPER(MART.TYP) LIKE 'A\\\\\\\\%'"},
    {"BackslashSqlite", Sqlite, kTyp, "a\\b", "WHERE UPPER(MART.TYP) LIKE 'A\\B%'"},
    {"BackslashInterbase", Interbase, kTyp, "a\\'", "WHERE UPPER(MART.TYP) LIKE 'A\\%'"},
    {"BracketMsSql", MsSql, kTyp, "[a]", "WHERE UPPER(MART.TYP) LIKE '[[]A]%'"},
    {"TildeStaysTilde", Sqlite, kTyp, "a from ~b", "WHERE UPPER(MART.TYP) LIKE 'A FROM ~B%'"},
    {"ControlCharactersDropped", Sqlite, kTyp, "a\tb\x01", "WHERE UPPER(MART.TYP) LIKE 'AB%'"},

    // Floating-point columns on the other types: a LIKE on the number...
    {"FloatLike", MsSql, kStock, "12", "WHERE MART.BESTANDSOLL LIKE '12%'"},
    {"FloatLeadingMinusIsTheNumber", Sqlite, kStock, "-5", "WHERE MART.BESTANDSOLL LIKE '-5%'"},
    {"FloatDecimalWithPoint", MySql, kStock, "1,5", "WHERE MART.BESTANDSOLL LIKE '1.5%'"},
    {"FloatEmptyIsZero", Oracle, kStock, "", "WHERE MART.BESTANDSOLL LIKE '0%'"},
    {"FloatStarTakesNullRows", MsSql, kStock, "*",
     "WHERE (MART.BESTANDSOLL LIKE '%' OR (MART.BESTANDSOLL IS NULL))"},
    {"FloatJokerSkipsTheNumberCheck", Sqlite, kStock, "1*0", "WHERE MART.BESTANDSOLL LIKE '1%0%'"},
    // ... or a range.
    {"FloatAtMost", MsSql, kStock, "5-", "WHERE MART.BESTANDSOLL <= 5"},
    {"FloatAtLeast", MySql, kStock, "100+", "WHERE MART.BESTANDSOLL >= 100"},
    {"FloatAtLeastDecimal", Sqlite, kStock, "1,5+", "WHERE MART.BESTANDSOLL >= 1.5"},
    {"FloatPlusAlone", MsSql, kStock, "+", "WHERE MART.BESTANDSOLL >= 0"},
    {"FloatMinusAlone", Oracle, kStock, "-", "WHERE MART.BESTANDSOLL <= 0"},
    {"FloatNegativeAtMost", Sqlite, kStock, "-5-", "WHERE MART.BESTANDSOLL <= -5"},
    {"FloatNoNumber", MsSql, kStock, "abc", "WHERE 1=0"},
    {"FloatNoNumberInterbase", Interbase, kStock, "abc", "WHERE 1=0"},
    {"FloatDoubleMinus", MySql, kStock, "12--", "WHERE 1=0"},
    {"FloatStatementText", Sqlite, kStock, "1; DELETE FROM MART", "WHERE 1=0"},
    {"FloatPointIsNoDecimalSeparator", MsSql, kStock, "1.5", "WHERE 1=0"},

    // Floating-point columns on INTERBASE: numbers compared, decimals kept.
    {"FloatInterbaseAtLeastTyped", Interbase, kStock, "12", "WHERE (MART.BESTANDSOLL>=12)"},
    {"FloatInterbaseDecimal", Interbase, kStock, "1,5", "WHERE (MART.BESTANDSOLL>=1.5)"},
    {"FloatInterbaseRange", Interbase, kStock, "5-", "WHERE (MART.BESTANDSOLL<=5)"},
    {"FloatInterbaseZero", Interbase, kStock, "",
     "WHERE (MART.BESTANDSOLL>=0 OR MART.BESTANDSOLL IS NULL)"},
    {"FloatInterbaseJoker", Interbase, kStock, "1,5*", "WHERE (MART.BESTANDSOLL>=1.5)"},

    // Small integers.
    {"SmallIntLike", MsSql, kKind, "1", "WHERE MART.ARTIKELART LIKE '1%'"},
    {"SmallIntIsNotChecked", MySql, kKind, "x", "WHERE MART.ARTIKELART LIKE 'X%'"},
    {"SmallIntInterbase", Interbase, kKind, "2", "WHERE (MART.ARTIKELART=2)"},
    {"SmallIntInterbaseZero", Interbase, kKind, "0", "WHERE (MART.ARTIKELART=0 OR MART.ARTIKELART IS NULL)"},
    {"SmallIntInterbaseEmpty", Interbase, kKind, "", "WHERE (MART.ARTIKELART=0 OR MART.ARTIKELART IS NULL)"},
    {"SmallIntInterbaseJoker", Interbase, kKind, "1*", "WHERE (MART.ARTIKELART>=1)"},
    {"SmallIntInterbaseDigitsOnly", Interbase, kKind, "1,5';--", "WHERE (MART.ARTIKELART=15)"},
    {"SmallIntInterbaseTooLong", Interbase, kKind, "99999999999999999999999", "WHERE 1=0"},
};

// Test names come from each case's name field, so the names in the table must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionText, ::testing::ValuesIn(kConditionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- IntelliSuche ---------------------------------------------------------

QList<IntelliSearchColumn> intelliColumns(bool artnr, bool typ)
{
    // Each entry is a label, the column expression searched, and whether it is ticked. Only ticked
    // entries enter the condition.
    return {{QStringLiteral("Artikelnummer"), QStringLiteral("MART.ARTNR"), artnr},
            {QStringLiteral("Typ"), QStringLiteral("MART.TYP"), typ}};
}

// The field list wraps the text in % on both sides and ORs one UPPER LIKE per ticked column inside
// parentheses. columnCount counts the ticked columns. "b*r'" loses its apostrophe and gets its
// joker, giving '%B%R%'.
TEST(FieldListCondition, JoinsTheTickedColumns)
{
    test::ScriptedPrompter prompter;
    const FieldListCondition both =
        BuildFieldListCondition(SqlFormat(DatabaseType::MsSql), intelliColumns(true, true), QStringLiteral("BOHR"), &prompter);
    EXPECT_EQ(both.columnCount, 2);
    EXPECT_EQ(both.condition.simplified().toStdString(),
              "(UPPER(MART.ARTNR) LIKE ('%BOHR%') OR UPPER(MART.TYP) LIKE ('%BOHR%') )");

    const FieldListCondition one =
        BuildFieldListCondition(SqlFormat(DatabaseType::MsSql), intelliColumns(false, true), QStringLiteral("b*r'"), &prompter);
    EXPECT_EQ(one.columnCount, 1);
    EXPECT_EQ(one.condition.simplified().toStdString(), "(UPPER(MART.TYP) LIKE ('%B%R%') )");
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(FieldListCondition, UnderscoreAsSecondCharacterStandsForThePoint)
{
    // An underscore as the second character of the expression becomes a point: "M_ARTNR" gives
    // M.ARTNR. A null prompter is accepted while a column is ticked.
    const QList<IntelliSearchColumn> columns{{QStringLiteral("Artikelnummer"), QStringLiteral("M_ARTNR"), true}};
    const FieldListCondition result =
        BuildFieldListCondition(SqlFormat(DatabaseType::Sqlite), columns, QStringLiteral("X"), nullptr);
    EXPECT_EQ(result.condition.simplified().toStdString(), "(UPPER(M.ARTNR) LIKE ('%X%') )");
}

TEST(FieldListCondition, BackslashesAreLiteralOnMySql)
{
    // A single typed backslash comes out as four backslashes in the statement on MySql.
    const FieldListCondition result = BuildFieldListCondition(SqlFormat(DatabaseType::MySql),
                                                              intelliColumns(true, false), QStringLiteral("\\"), nullptr);
    EXPECT_EQ(result.condition.simplified().toStdString(), "(UPPER(MART.ARTNR) LIKE ('%\\\\\\\\%') )");
}

TEST(FieldListCondition, WithoutTickedColumnTellsTheUser)
{
    test::ScriptedPrompter prompter;
    // With nothing ticked, the condition is empty, columnCount is 0, and the user gets exactly one
    // information message and one beep.
    const FieldListCondition none =
        BuildFieldListCondition(SqlFormat(DatabaseType::MsSql), intelliColumns(false, false), QStringLiteral("BOHR"), &prompter);
    EXPECT_EQ(none.columnCount, 0);
    EXPECT_TRUE(none.condition.isEmpty());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Information);
    EXPECT_EQ(prompter.shown.first().text,
              QStringLiteral("Sie haben in der IntelliSuche keine Felder ausgewählt,\r\n"
                             "die Suche kann nicht funktionieren.\r\nBitte mindestens EIN Feld auswählen!"));
    EXPECT_EQ(prompter.beeps, 1);
}

// --- The conditions on real article rows ----------------------------------

struct ArticleRow
{
    const char *artnr;
    const char *typ;      // nullptr: NULL
    const char *kind;     // ARTIKELART, nullptr: NULL
    const char *stock;    // BESTANDSOLL as typed (German), nullptr: NULL
};

// Each row covers a case: A05 holds a "%", A06 and A07 differ only where "_" could match any
// character, A08 has backslashes, A09 an apostrophe, A10 comment and statement signs (its TYP is
// rewritten in SetUp), A11 is NULL in every searched column, and A12 contains ß.
const ArticleRow kArticles[] = {
    {"A01", "Rüttelplatte BPU", "1", "12"},
    {"A02", "Öl-Filter", "2", "1,5"},
    {"A03", "Bohrhammer", "1", "120"},
    {"A04", "bohrer 10mm", "2", "5"},
    {"A05", "50% Rabatt", "3", "100"},
    {"A06", "A_B", "1", "0"},
    {"A07", "AXB", "4", "-2"},
    {"A08", "C:\\Pfad\\x", "1", "0,5"},
    {"A09", "O'Brien", "2", "1200"},
    {"A10", "x--y;z", "1", "7"},
    {"A11", nullptr, nullptr, nullptr},
    {"A12", "Straße", "1", "3"},
};

class SearchOnArticles : public test::EngineTest
{
protected:
    // Creates MART from the host schema definition and inserts the rows through the format's
    // quoting functions, so the stock values written with decimal commas reach the table as
    // numbers.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Query q(*db, QStringLiteral("qry1"));
        for (const QString &statement : createTableStatements(*findHostTable(QStringLiteral("MART")), db->dialect()))
            ExecSql(q, {statement});
        const SqlFormat &f = db->format();
        // A null pointer in a row becomes a NULL literal; any other value goes through the given
        // literal function.
        auto orNull = [](const char *value, const std::function<QString(const QString &)> &literal) {
            return value ? literal(QString::fromUtf8(value)) : QStringLiteral("NULL");
        };
        for (const ArticleRow &row : kArticles) {
            ExecSql(q, {QStringLiteral("INSERT INTO ~MART (ARTNR, TYP, ARTIKELART, BESTANDSOLL) VALUES (")
                            + f.QuoteSqlString(QString::fromLatin1(row.artnr)) + QLatin1Char(',')
                            + orNull(row.typ, [&](const QString &t) { return f.QuoteSqlString(t); })
                            + QLatin1Char(',')
                            + orNull(row.kind, [&](const QString &t) { return f.SqlIntText(t); })
                            + QLatin1Char(',')
                            + orNull(row.stock, [&](const QString &t) { return f.SqlDecimalText(t); })
                            + QLatin1Char(')')});
        }
        // The owner rewrite would take the "~" after " FROM " in the value
        // for a table marker, so this one value is bound.
        QSqlQuery tilde(db->handle());
        // The statement goes straight to the driver, so the table name is written in the dialect's
        // case instead of with a marker.
        ASSERT_TRUE(tilde.prepare(QStringLiteral("UPDATE %1 SET TYP = ? WHERE ARTNR = 'A10'")
                                      .arg(db->dialect().tableNameCase(QStringLiteral("MART")))));
        tilde.addBindValue(QStringLiteral("x--y;z FROM ~tab"));
        ASSERT_TRUE(tilde.exec());
    }

    bool interbase() const { return GetParam() == DatabaseType::Interbase; }

    // Runs the condition against MART aliased as MART, which the "MART." qualifier needs. Returns
    // the matching article numbers in order, joined by blanks, or an empty string when nothing
    // matches.
    QString matching(const QString &condition)
    {
        Query q(*db, QStringLiteral("qry1"));
        OpenSql(q, {QStringLiteral("SELECT ARTNR FROM ~MART MART"), condition, QStringLiteral("ORDER BY ARTNR")});
        QStringList found;
        for (; !q.eof(); q.next())
            found << q.field(QStringLiteral("ARTNR")).asString();
        return found.join(QLatin1Char(' '));
    }

    QString search(const SearchColumn &column, const QString &typed)
    {
        return matching(BuildSearchCondition(db->format(), column, typed, QStringLiteral("WHERE "),
                                             QStringLiteral("MART.")));
    }

    int articleCount()
    {
        Query q(*db, QStringLiteral("qry1"));
        OpenSql(q, {QStringLiteral("SELECT COUNT(*) AS N FROM ~MART")});
        return q.field(QStringLiteral("N")).asInteger();
    }
};

struct Expectation
{
    const char *typed;
    const char *found;          // article numbers, in order
    const char *foundInterbase; // where INTERBASE compares numbers; nullptr: as found
};

// On Interbase, foundInterbase replaces found when it is set. A failure names the column and the
// typed text.
void expectSearches(const SearchColumn &column, std::initializer_list<Expectation> cases,
                    bool interbase, const std::function<QString(const SearchColumn &, const QString &)> &search)
{
    for (const Expectation &c : cases) {
        const char *expected = interbase && c.foundInterbase ? c.foundInterbase : c.found;
        EXPECT_EQ(search(column, QString::fromUtf8(c.typed)).toStdString(), expected)
            << column.fieldName.toStdString() << " search \"" << c.typed << "\"";
    }
}

TEST_P(SearchOnArticles, TextColumn)
{
    // LIKE '%' does not match NULL, so empty or apostrophe-only input leaves out A11.
    const char *allButNull = "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10 A12";
    // "a_b" finds both A06 and A07, while "*~" finds only A10, so a "~" matches itself. "o´b"
    // finds O'Brien, but "o'brien" loses its apostrophe and finds nothing, and a lone backslash
    // finds nothing either.
    expectSearches(kTyp,
                   {
                       {"bohr", "A03 A04", nullptr},
                       {"BOHR*", "A03 A04", nullptr},
                       {"b?hrer", "A04", nullptr},
                       {"*", "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10 A11 A12", nullptr},
                       {"", allButNull, nullptr},
                       {"'", allButNull, nullptr},
                       {"öl", "A02", nullptr},
                       {"rüttel", "A01", nullptr},
                       {"straße", "A12", nullptr},
                       {"*platte", "A01", nullptr},
                       {"50%", "A05", nullptr},
                       {"%rabatt", "A05", nullptr},
                       {"a_b", "A06 A07", nullptr},
                       {"c:\\pfad\\", "A08", nullptr},
                       {"c:\\", "A08", nullptr},
                       {"\\", "", nullptr},
                       {"x--y;", "A10", nullptr},
                       {"x--y;z from ~tab", "A10", nullptr},
                       // A "~" finds a "~", not any character.
                       {"*~", "A10", nullptr},
                       {"*from ~t", "A10", nullptr},
                       {"o´b", "A09", nullptr},
                       {"o'brien", "", nullptr},
                       {"##LEERSTRING##", "", nullptr},
                   },
                   interbase(), [this](const SearchColumn &c, const QString &t) { return search(c, t); });
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SearchOnArticles, FloatColumn)
{
    // Elsewhere "12" matches the number's text (12, 120, 1200). On Interbase it is >=12, which
    // also takes A05's 100. Likewise "-2" on Interbase is >= -2, taking every non-NULL row, and a
    // lone * there drops the negative A07 but keeps A11.
    expectSearches(kStock,
                   {
                       {"12", "A01 A03 A09", "A01 A03 A05 A09"},
                       {"1,5", "A02", "A01 A02 A03 A04 A05 A09 A10 A12"},
                       {"100+", "A03 A05 A09", nullptr},
                       {"5-", "A02 A04 A06 A07 A08 A12", nullptr},
                       {"-", "A06 A07", nullptr},
                       {"0,5+", "A01 A02 A03 A04 A05 A08 A09 A10 A12", nullptr},
                       {"-2", "A07", "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10 A12"},
                       {"abc", "", nullptr},
                       {"12--", "", nullptr},
                       {"*", "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10 A11 A12",
                        "A01 A02 A03 A04 A05 A06 A08 A09 A10 A11 A12"},
                   },
                   interbase(), [this](const SearchColumn &c, const QString &t) { return search(c, t); });
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SearchOnArticles, SmallIntColumn)
{
    // Elsewhere "0" is LIKE '0%' and finds nothing. On Interbase "0" and "" both find only the
    // NULL row A11, and "3*" is >=3, taking A05 and A07.
    expectSearches(kKind,
                   {
                       {"1", "A01 A03 A06 A08 A10 A12", nullptr},
                       {"2", "A02 A04 A09", nullptr},
                       {"0", "", "A11"},
                       {"", "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10 A12", "A11"},
                       {"3*", "A05", "A05 A07"},
                   },
                   interbase(), [this](const SearchColumn &c, const QString &t) { return search(c, t); });
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(SearchOnArticles, FieldList)
{
    const QList<IntelliSearchColumn> columns{
        {QStringLiteral("Artikelnummer"), QStringLiteral("MART.ARTNR"), true},
        {QStringLiteral("Typ"), QStringLiteral("MART.TYP"), true}};
    // The column argument is ignored; kTyp is passed only to fit expectSearches, and the Interbase
    // flag is off because the field list uses LIKE on every type.
    auto fieldList = [&](const SearchColumn &, const QString &typed) {
        return matching(QStringLiteral("WHERE ")
                        + BuildFieldListCondition(db->format(), columns, typed, &prompter).condition);
    };
    // "a1" matches ARTNR alone, so A11 is found although its TYP is NULL. "0%" keeps % as a joker
    // and finds every number containing a 0.
    expectSearches(kTyp,
                   {
                       {"HAMMER", "A03", nullptr},
                       {"a1", "A10 A11 A12", nullptr},
                       {"platte", "A01", nullptr},
                       {"ÖL", "A02", nullptr},
                       {"A_B", "A06 A07", nullptr},
                       {"\\PFAD\\", "A08", nullptr},
                       {"0%", "A01 A02 A03 A04 A05 A06 A07 A08 A09 A10", nullptr},
                       {";Z FROM ~T", "A10", nullptr},
                   },
                   false, fieldList);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// Nothing typed can end the literal or the statement: every hostile text
// runs without a database error and leaves the table as it was.
TEST_P(SearchOnArticles, HostileTextStaysInsideTheCondition)
{
    const QString hostile[] = {
        QStringLiteral("'"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("\\'; DELETE FROM MART; --"),
        QStringLiteral("\\"),
        QStringLiteral("\\\\'"),
        QStringLiteral("%' OR 1=1 --"),
        QStringLiteral("_%_"),
        QStringLiteral("--"),
        QStringLiteral(";"),
        QStringLiteral("1; DROP TABLE MART"),
        QStringLiteral("5-; DELETE FROM MART"),
        QStringLiteral("0x27"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("' OR 1=1"),
        QStringLiteral("´; --"),
        QStringLiteral("[%]"),
    };
    const QList<IntelliSearchColumn> columns{{QStringLiteral("Typ"), QStringLiteral("MART.TYP"), true}};
    // Each hostile text is tried on all three column kinds and on the field list; any database
    // error would surface as an exception.
    for (const QString &text : hostile) {
        SCOPED_TRACE(text.toStdString());
        for (const SearchColumn &column : {kTyp, kStock, kKind})
            EXPECT_NO_THROW(search(column, text));
        EXPECT_NO_THROW(
            matching(QStringLiteral("WHERE ") + BuildFieldListCondition(db->format(), columns, text, nullptr).condition));
    }
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    // The row count is still twelve, so no typed text deleted rows or dropped the table.
    EXPECT_EQ(articleCount(), 12);
    // A typed "%" is a joker, so the OR-text above only looked for values like it.
    EXPECT_EQ(search(kTyp, QStringLiteral("%' OR 1=1 --")).toStdString(), "");
}

// Runs every SearchOnArticles test once per engine that the test setup provides.
INSTANTIATE_TEST_SUITE_P(Engines, SearchOnArticles, ::testing::ValuesIn(test::testEngines()), test::engineName);

} // namespace
