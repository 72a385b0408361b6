#include "db/databasetype.h"
#include "db/sqlformat.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

SqlFormat format(DatabaseType type)
{
    return SqlFormat(type, RegionalSettings::german());
}

} // namespace

TEST(SqlFormat, QuoteSqlString)
{
    struct Case
    {
        DatabaseType type;
        QString in, out;
    };
    const Case cases[] = {
        {DatabaseType::MsSql, QStringLiteral("O'Brien"), QStringLiteral("'O´Brien'")},
        {DatabaseType::MsSql, QStringLiteral("{\\rtf1 it's}"), QStringLiteral("'{\\rtf1 it''s}'")},
        {DatabaseType::MsSql, QStringLiteral("  Kran \t"), QStringLiteral("'Kran'")},
        {DatabaseType::MsSql, QStringLiteral("   "), QStringLiteral("''")},
        {DatabaseType::MsSql, QString(), QStringLiteral("''")},
        {DatabaseType::MsSql, QStringLiteral("a\\b"), QStringLiteral("'a\\b'")},
        {DatabaseType::MySql, QStringLiteral("a\\b"), QStringLiteral("'a\\\\b'")},
        {DatabaseType::MySql, QStringLiteral("{\\rtf x'}"), QStringLiteral("'{\\\\rtf x''}'")},
        {DatabaseType::Sqlite, QStringLiteral("Größe"), QStringLiteral("'Größe'")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format(c.type).QuoteSqlString(c.in), c.out) << c.in.toStdString();
}

TEST(SqlFormat, DateLiteralsPerDatabaseType)
{
    const QDate d(2023, 12, 31);
    EXPECT_EQ(format(DatabaseType::MsSql).SqlDate(d), QStringLiteral("'31.12.2023'"));
    EXPECT_EQ(format(DatabaseType::Oracle).SqlDate(d), QStringLiteral("TO_DATE('31.12.2023','DD.MM.YYYY')"));
    EXPECT_EQ(format(DatabaseType::MySql).SqlDate(d), QStringLiteral("'2023/12/31/'"));
    EXPECT_EQ(format(DatabaseType::Interbase).SqlDate(d), QStringLiteral("'2023-12-31'"));
    EXPECT_EQ(format(DatabaseType::Sqlite).SqlDate(d), QStringLiteral("'2023-12-31'"));
    EXPECT_EQ(format(DatabaseType::MsSql).SqlDate(QDate()), QStringLiteral("NULL"));
    EXPECT_EQ(format(DatabaseType::Oracle).SqlDate(QDate()), QStringLiteral("NULL"));
    EXPECT_EQ(format(DatabaseType::MySql).SqlDate(QDate()), QStringLiteral("0"));
    EXPECT_EQ(format(DatabaseType::Interbase).SqlDate(QDate()), QStringLiteral("NULL"));
    // A short date format the MySQL cut cannot take apart.
    SqlFormat shortYears(DatabaseType::MySql, RegionalSettings(QLatin1Char(','), QLatin1Char('.'), QStringLiteral("d.M.yy")));
    EXPECT_EQ(shortYears.SqlDate(QDate(2024, 1, 2)), QStringLiteral("''"));
}

TEST(SqlFormat, NumbersWithGermanSeparators)
{
    const SqlFormat f = format(DatabaseType::MsSql);
    EXPECT_EQ(f.SqlInt(-42), QStringLiteral("-42"));
    EXPECT_EQ(f.SqlIntText(QStringLiteral("1.000")), QStringLiteral("1000"));
    EXPECT_EQ(f.SqlIntText(QString()), QStringLiteral("0"));
    // Typed text that is no whole number never reaches the statement.
    EXPECT_EQ(f.SqlIntText(QStringLiteral("1; DROP TABLE MART")), QStringLiteral("0"));
    EXPECT_EQ(f.SqlFloat(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(f.SqlFloat(-1234567.125), QStringLiteral("-1234567.125"));
    EXPECT_EQ(f.SqlFloat(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1.234,5")), QStringLiteral("1234.5"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1.5")), QStringLiteral("15"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("-0,5")), QStringLiteral("-0.5"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(f.SqlDecimalText(QString()), QStringLiteral("0"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1,5)--")), QStringLiteral("0"));
}

TEST(DatabaseType, DbTypeFromName)
{
    EXPECT_EQ(DbTypeFromName(QStringLiteral("mssql ")), DatabaseType::MsSql);
    EXPECT_EQ(DbTypeFromName(QStringLiteral(" Interbase")), DatabaseType::Interbase);
    EXPECT_EQ(DbTypeFromName(QStringLiteral("sqlite")), DatabaseType::Sqlite);
    EXPECT_FALSE(DbTypeFromName(QStringLiteral("SYBASE")).has_value());
    EXPECT_EQ(unknownDatabaseTypeMessage(QStringLiteral("SYBASE")),
              QStringLiteral("Fehler bei der Initialisierung des Datenbanktypes.\nDer Datenbanktyp SYBASE ist "
                             "nicht zulässig. Bitte ändern Sie die INI-Datei."));
}
