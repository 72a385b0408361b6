#include "db/ownerresolver.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

QString resolve(const QString &text, const QString &prefix = QStringLiteral("DBO."),
                DatabaseType type = DatabaseType::MsSql)
{
    return ResolveTableOwners(text, prefix, type);
}

} // namespace

TEST(OwnerResolver, WorkedExampleOnLines)
{
    const QStringList lines = ResolveTableOwners(
        QStringList{QStringLiteral("select count(*) as N from ~inventur"), QStringLiteral("where INVENTURNAME='x~y'")},
        QStringLiteral("DBO."), DatabaseType::MsSql);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("select count(*) as N from DBO.INVENTUR"),
                                  QStringLiteral("where INVENTURNAME='x~y'")}));
}

TEST(OwnerResolver, Cases)
{
    struct Case
    {
        const char *name;
        QString in, prefix;
        DatabaseType type;
        QString out;
    };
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
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.in, c.prefix, c.type), c.out) << c.name;
}

TEST(OwnerResolver, ExtractMarkedTableName)
{
    const QString text = QStringLiteral("from ~mart,~marteinz\r\nwhere");
    EXPECT_EQ(ExtractMarkedTableName(text, 5, DatabaseType::MsSql), QStringLiteral("MART,~MARTEINZ"));
    EXPECT_EQ(ExtractMarkedTableName(text, 5, DatabaseType::MySql), QStringLiteral("mart,~marteinz"));
    EXPECT_EQ(ExtractMarkedTableName(QStringLiteral("from ~ x"), 5, DatabaseType::MsSql), QString());
}
