/*
 * Checks how SqlFormat turns strings, dates and numbers into SQL literal text for each database
 * engine, and how DbTypeFromName reads an engine name. Each test builds a SqlFormat from a
 * DatabaseType and RegionalSettings and compares the literal it produces with a fixed expected
 * string. The date test repeats every case under several regional settings, so a literal that
 * followed the workstation's format would fail.
 */
#include "db/databasetype.h"
#include "db/sqlformat.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

// Every test except the date test uses German regional settings, so number text is read with
// German separators, as NumbersWithGermanSeparators shows.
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
    // For MsSql a plain apostrophe becomes an acute accent, but inside text starting with {\rtf it
    // is doubled. Outer white space is trimmed, so blank and null input both give ''. Only MySql
    // doubles the backslash: a\b becomes 'a\\b'.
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

// A date literal depends on the date and the engine only: the same
// literal under a German, an American, an ISO and a two-digit-year short
// date, and under the system locale of a non-German workstation.
TEST(SqlFormat, DateLiteralsPerDatabaseType)
{
    struct Case
    {
        DatabaseType type;
        QDate date;
        QString literal;
    };
    // MsSql writes yyyyMMdd, MySql uses slashes with a trailing slash, Oracle uses a TO_DATE call
    // with an explicit pattern, and Interbase and SQLite use ISO dates. An invalid QDate gives
    // NULL, except on MySql, which gives 0.
    const Case cases[] = {
        // 1 February: a day-month swap would be 2 January without any error.
        {DatabaseType::MsSql, QDate(2024, 2, 1), QStringLiteral("'20240201'")},
        {DatabaseType::MsSql, QDate(2023, 12, 31), QStringLiteral("'20231231'")},
        {DatabaseType::MySql, QDate(2024, 2, 1), QStringLiteral("'2024/02/01/'")},
        {DatabaseType::MySql, QDate(2023, 12, 31), QStringLiteral("'2023/12/31/'")},
        {DatabaseType::Oracle, QDate(2024, 2, 1), QStringLiteral("TO_DATE('01.02.2024','DD.MM.YYYY')")},
        {DatabaseType::Oracle, QDate(2023, 12, 31), QStringLiteral("TO_DATE('31.12.2023','DD.MM.YYYY')")},
        {DatabaseType::Interbase, QDate(2024, 2, 1), QStringLiteral("'2024-02-01'")},
        {DatabaseType::Sqlite, QDate(2024, 2, 1), QStringLiteral("'2024-02-01'")},
        {DatabaseType::MsSql, QDate(), QStringLiteral("NULL")},
        {DatabaseType::Oracle, QDate(), QStringLiteral("NULL")},
        {DatabaseType::MySql, QDate(), QStringLiteral("0")},
        {DatabaseType::Interbase, QDate(), QStringLiteral("NULL")},
    };
    // Each RegionalSettings is built from two separator characters and a short-date pattern, or
    // taken from a QLocale. The patterns include month-first and two-digit-year orders.
    const RegionalSettings workstations[] = {
        RegionalSettings::german(),
        RegionalSettings(QLatin1Char('.'), QLatin1Char(','), QStringLiteral("M/d/yyyy")),
        RegionalSettings(QLatin1Char('.'), QLatin1Char(' '), QStringLiteral("yyyy-MM-dd")),
        RegionalSettings(QLatin1Char(','), QLatin1Char('.'), QStringLiteral("d.M.yy")),
        RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
        RegionalSettings::fromLocale(QLocale(QLocale::French, QLocale::France)),
    };
    for (const RegionalSettings &regional : workstations) {
        for (const Case &c : cases) {
            // Six workstations times twelve cases give 72 checks; the message names the engine,
            // date and pattern, so the failing combination can be found.
            EXPECT_EQ(SqlFormat(c.type, regional).SqlDate(c.date), c.literal)
                << databaseTypeName(c.type).toStdString() << " " << c.date.toString(Qt::ISODate).toStdString()
                << " short date " << regional.shortDateFormat().toStdString();
        }
    }
}

TEST(SqlFormat, NumbersWithGermanSeparators)
{
    const SqlFormat f = format(DatabaseType::MsSql);
    EXPECT_EQ(f.SqlInt(-42), QStringLiteral("-42"));
    // With '.' as the group separator, 1.000 is one thousand; empty text gives 0.
    EXPECT_EQ(f.SqlIntText(QStringLiteral("1.000")), QStringLiteral("1000"));
    EXPECT_EQ(f.SqlIntText(QString()), QStringLiteral("0"));
    // Typed text that is no whole number never reaches the statement.
    EXPECT_EQ(f.SqlIntText(QStringLiteral("1; DROP TABLE MART")), QStringLiteral("0"));
    EXPECT_EQ(f.SqlFloat(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(f.SqlFloat(-1234567.125), QStringLiteral("-1234567.125"));
    // Large values come out in exponent notation with a capital E.
    EXPECT_EQ(f.SqlFloat(1e20), QStringLiteral("1E20"));
    // The German decimal comma becomes the SQL point and group dots are dropped, so 1.5 reads as
    // 15, not one and a half.
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1.234,5")), QStringLiteral("1234.5"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1.5")), QStringLiteral("15"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("-0,5")), QStringLiteral("-0.5"));
    // Text that does not parse as a whole number, including text with trailing SQL, yields 0.
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(f.SqlDecimalText(QString()), QStringLiteral("0"));
    EXPECT_EQ(f.SqlDecimalText(QStringLiteral("1,5)--")), QStringLiteral("0"));
}

TEST(DatabaseType, DbTypeFromName)
{
    // Matching ignores case and surrounding blanks; an unknown name gives an empty optional.
    EXPECT_EQ(DbTypeFromName(QStringLiteral("mssql ")), DatabaseType::MsSql);
    EXPECT_EQ(DbTypeFromName(QStringLiteral(" Interbase")), DatabaseType::Interbase);
    EXPECT_EQ(DbTypeFromName(QStringLiteral("sqlite")), DatabaseType::Sqlite);
    EXPECT_FALSE(DbTypeFromName(QStringLiteral("SYBASE")).has_value());
    // The German message names the rejected type and points the user to the INI file.
    EXPECT_EQ(unknownDatabaseTypeMessage(QStringLiteral("SYBASE")),
              QStringLiteral("Fehler bei der Initialisierung des Datenbanktypes.\nDer Datenbanktyp SYBASE ist "
                             "nicht zulässig. Bitte ändern Sie die INI-Datei."));
}
