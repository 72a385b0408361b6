/*
 * Tests ResolveTableOwners and ExtractMarkedTableName, which replace each "~" table marker in SQL
 * text with an owner prefix and the table name, cased for the database type. The expectations show
 * that a marker is rewritten in a table position: after FROM, JOIN, INTO or UPDATE, or after a
 * comma that continues such a list. Markers inside string values, comments and quoted names stay
 * as they are, as do markers in a select list. Each table of cases runs through the resolve
 * helper, and every failure carries the case name so a broken rule points to its input.
 */
#include "db/ownerresolver.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

// Forwards to the single-text overload; the defaults match the worked example, and every case in
// the tables passes all three arguments.
QString resolve(const QString &text, const QString &prefix = QStringLiteral("DBO."),
                DatabaseType type = DatabaseType::MsSql)
{
    return ResolveTableOwners(text, prefix, type);
}

} // namespace

TEST(OwnerResolver, WorkedExampleOnLines)
{
    // The list overload returns one line per input line. "~inventur" becomes "DBO.INVENTUR" on
    // MsSql, while the "~" inside the value 'x~y' on the next line is left alone.
    const QStringList lines = ResolveTableOwners(
        QStringList{QStringLiteral("select count(*) as N from ~inventur"), QStringLiteral("where INVENTURNAME='x~y'")},
        QStringLiteral("DBO."), DatabaseType::MsSql);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("select count(*) as N from DBO.INVENTUR"),
                                  QStringLiteral("where INVENTURNAME='x~y'")}));
}

TEST(OwnerResolver, Cases)
{
    // One input text, the prefix and database type to resolve it with, the exact expected output,
    // and a name reported on failure.
    struct Case
    {
        const char *name;
        QString in, prefix;
        DatabaseType type;
        QString out;
    };
    // Traced rules: names are upper-cased, except on MySql, where the name is lower-cased but the
    // prefix keeps its case ("DBO.mart"). A doubled apostrophe stays inside the value. So does a
    // backslashed one on MySql, but on Interbase 'x\' closes the value at the apostrophe. An
    // unclosed value runs to the end of the text. A marker followed by a blank still becomes the
    // bare prefix ("D. MART"), and a trailing "~" is left unchanged. A prefix containing "~" is
    // inserted without being scanned again, and "~~A" with an empty prefix yields "~A".
    const Case cases[] = {
        {"empty prefix upper-cases", QStringLiteral("select * from ~mart "), QString(), DatabaseType::MsSql,
         QStringLiteral("select * from MART ")},
        {"empty prefix lower-cases on MYSQL", QStringLiteral("select * from ~MART "), QString(), DatabaseType::MySql,
         QStringLiteral("select * from mart ")},
        {"MYSQL keeps prefix case", QStringLiteral("select * from ~MART x"), QStringLiteral("DBO."),
         DatabaseType::MySql, QStringLiteral("select * from DBO.mart x")},
        {"update with subselect, value marker stays",
         QStringLiteral("UPDATE ~A SET B='~' WHERE C IN (SELECT D FROM ~E) "), QStringLiteral("DBO."),
         DatabaseType::MsSql, QStringLiteral("UPDATE DBO.A SET B='~' WHERE C IN (SELECT D FROM DBO.E) ")},
        {"marker in a value of an insert-select stays",
         QStringLiteral("INSERT INTO ~T (A) SELECT '~x' FROM ~S "), QStringLiteral("P."), DatabaseType::MsSql,
         QStringLiteral("INSERT INTO P.T (A) SELECT '~x' FROM P.S ")},
        {"keywords in a value switch nothing",
         QStringLiteral("INSERT INTO ~T (A) values ('x FROM ~MART y') "), QStringLiteral("P."), DatabaseType::MsSql,
         QStringLiteral("INSERT INTO P.T (A) values ('x FROM ~MART y') ")},
        {"doubled apostrophe stays in the value",
         QStringLiteral("select * from ~A where B='it''s FROM ~X' and C in (select D from ~E) "), QStringLiteral("P."),
         DatabaseType::MsSql, QStringLiteral("select * from P.A where B='it''s FROM ~X' and C in (select D from P.E) ")},
        {"escaped apostrophe on MYSQL stays in the value",
         QStringLiteral("select * from ~A where B='\\' FROM ~X' and C in (select D from ~E) "), QStringLiteral("P."),
         DatabaseType::MySql, QStringLiteral("select * from P.a where B='\\' FROM ~X' and C in (select D from P.e) ")},
        {"backslash ends nothing elsewhere",
         QStringLiteral("select * from ~A where B='x\\' and C in (select D from ~E) "), QStringLiteral("P."),
         DatabaseType::Interbase, QStringLiteral("select * from P.A where B='x\\' and C in (select D from P.E) ")},
        {"an open value runs to the end", QStringLiteral("select * from ~A where B=' from ~C"), QStringLiteral("P."),
         DatabaseType::MsSql, QStringLiteral("select * from P.A where B=' from ~C")},
        {"join after from", QStringLiteral("select * from ~MART left outer join ~MARTEINZ on 1=1 "),
         QStringLiteral("D."), DatabaseType::MsSql,
         QStringLiteral("select * from D.MART left outer join D.MARTEINZ on 1=1 ")},
        {"comma list keeps inner marker for later", QStringLiteral("select * from ~MART,~MARTEINZ where 1=1"),
         QStringLiteral("D."), DatabaseType::MsSql, QStringLiteral("select * from D.MART,D.MARTEINZ where 1=1")},
        {"select after bracket does not switch on",
         QStringLiteral("x (SELECT ~A, ~B FROM ~C) "), QStringLiteral("D."), DatabaseType::MsSql,
         QStringLiteral("x (SELECT ~A, ~B FROM D.C) ")},
        {"keyword across a line break", QStringLiteral("select A\r\nFROM ~T\r\nwhere B='~'\r\n"),
         QStringLiteral("D."), DatabaseType::MsSql, QStringLiteral("select A\r\nFROM D.T\r\nwhere B='~'\r\n")},
        {"marker followed by blank names nothing", QStringLiteral("select * from ~ MART "), QStringLiteral("D."),
         DatabaseType::MsSql, QStringLiteral("select * from D. MART ")},
        {"update at the very start", QStringLiteral("update ~inventur set BUCHART=4"), QString(),
         DatabaseType::Sqlite, QStringLiteral("update INVENTUR set BUCHART=4")},
        {"marker as last character is never examined", QStringLiteral("select * from ~"), QStringLiteral("D."),
         DatabaseType::MsSql, QStringLiteral("select * from ~")},
        {"a prefix holding a marker is inserted once", QStringLiteral("select * from ~A, ~B "), QStringLiteral("X~Y."),
         DatabaseType::MsSql, QStringLiteral("select * from X~Y.A, X~Y.B ")},
        {"marker written twice", QStringLiteral("select * from ~~A "), QString(), DatabaseType::MsSql,
         QStringLiteral("select * from ~A ")},
        {"no markers, unchanged", QStringLiteral("SELECT 1 FROM X WHERE A='~'"), QStringLiteral("D."),
         DatabaseType::MsSql, QStringLiteral("SELECT 1 FROM X WHERE A='~'")},
    };
    // Each case is checked on its own, so one failing case does not hide the rest.
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.in, c.prefix, c.type), c.out) << c.name;
}

// Comments and quoted names are what they are: an apostrophe in them opens
// no value, and a marker in them is no table.
TEST(OwnerResolver, CommentsAndQuotedNames)
{
    struct Case
    {
        const char *name;
        QString in;
        DatabaseType type;
        QString out;
    };
    const Case cases[] = {
        {"apostrophe in a line comment", QStringLiteral("select * from ~A -- it's done\r\nwhere B IN (select C from ~D)"),
         DatabaseType::MsSql, QStringLiteral("select * from P.A -- it's done\r\nwhere B IN (select C from P.D)")},
        {"marker in a line comment stays", QStringLiteral("select * from ~A -- from ~X\r\n, ~B "),
         DatabaseType::MsSql, QStringLiteral("select * from P.A -- from ~X\r\n, P.B ")},
        {"line comment at the very end", QStringLiteral("select * from ~A --'"), DatabaseType::Sqlite,
         QStringLiteral("select * from P.A --'")},
        {"apostrophe in a block comment", QStringLiteral("select * from ~A /* don't */ join ~B on 1=1 "),
         DatabaseType::Interbase, QStringLiteral("select * from P.A /* don't */ join P.B on 1=1 ")},
        {"block comment over lines", QStringLiteral("select * /* a\r\n'b */ from ~A "), DatabaseType::MsSql,
         QStringLiteral("select * /* a\r\n'b */ from P.A ")},
        {"marker in a block comment stays", QStringLiteral("select * from /* ~X */ ~A "), DatabaseType::MsSql,
         QStringLiteral("select * from /* ~X */ P.A ")},
        {"an open block comment runs to the end", QStringLiteral("select * from ~A /* from ~B"),
         DatabaseType::MsSql, QStringLiteral("select * from P.A /* from ~B")},
        {"apostrophe in a quoted name", QStringLiteral("select \"O'Brien\" from ~A join ~B on 1=1 "),
         DatabaseType::Interbase, QStringLiteral("select \"O'Brien\" from P.A join P.B on 1=1 ")},
        {"doubled quote stays in the name", QStringLiteral("select \"a\"\"' from ~X\" from ~A "),
         DatabaseType::MsSql, QStringLiteral("select \"a\"\"' from ~X\" from P.A ")},
        {"backtick name on MYSQL", QStringLiteral("select `it's` from ~A join ~B on 1=1 "), DatabaseType::MySql,
         QStringLiteral("select `it's` from P.a join P.b on 1=1 ")},
        {"hash comment on MYSQL", QStringLiteral("select * from ~A # it's\r\njoin ~B on 1=1 "), DatabaseType::MySql,
         QStringLiteral("select * from P.a # it's\r\njoin P.b on 1=1 ")},
        {"MYSQL: two dashes without blank are minus signs", QStringLiteral("select 1--1 from ~A where B='x' "),
         DatabaseType::MySql, QStringLiteral("select 1--1 from P.a where B='x' ")},
        {"comment signs inside a value are value", QStringLiteral("select * from ~A where B='--' and C in (select D from ~E) "),
         DatabaseType::MsSql, QStringLiteral("select * from P.A where B='--' and C in (select D from P.E) ")},
    };
    // The prefix is fixed here because these cases differ only in text and database type.
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.in, QStringLiteral("P."), c.type), c.out) << c.name;
}

// ExtractMarkedTableName takes the position of the marker itself: index 5 is the "~" after "from
// ".
TEST(OwnerResolver, ExtractMarkedTableName)
{
    const QString text = QStringLiteral("from ~mart,~marteinz\r\nwhere");
    // The name runs from after the marker up to the line break, so the comma and the second marker
    // come along. Only the case changes with the type: upper on MsSql, lower on MySql.
    EXPECT_EQ(ExtractMarkedTableName(text, 5, DatabaseType::MsSql), QStringLiteral("MART,~MARTEINZ"));
    EXPECT_EQ(ExtractMarkedTableName(text, 5, DatabaseType::MySql), QStringLiteral("mart,~marteinz"));
    // A blank right after the marker gives an empty name.
    EXPECT_EQ(ExtractMarkedTableName(QStringLiteral("from ~ x"), 5, DatabaseType::MsSql), QString());
}
