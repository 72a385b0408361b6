/*
 * Checks the German formatting of RegionalSettings and how fromLocale maps a locale to settings:
 * quantities with one decimal, prices with three, money with two plus a non-breaking space and the
 * euro sign, dates as dd.MM.yyyy, and strict parsing back.
 */
#include "common/regionalsettings.h"

#include <gtest/gtest.h>

using vk::RegionalSettings;

TEST(RegionalSettings, GermanFormatsNumbersAndDates)
{
    const RegionalSettings de = RegionalSettings::german();
    // Rounded to one decimal, 1234567.25 becomes ",3", and each group of three digits is set off
    // by a dot.
    EXPECT_EQ(de.formatQuantity(1234567.25), QStringLiteral("1.234.567,3"));
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(de.formatQuantity(-0.04), QStringLiteral("0,0"));
    EXPECT_EQ(de.formatQuantity(-1500), QStringLiteral("-1.500,0"));
    // Group boundaries: a full leading group and none at all.
    EXPECT_EQ(de.formatQuantity(123456), QStringLiteral("123.456,0"));
    // Rounding comes before grouping, so 999.96 carries into a new thousands group.
    EXPECT_EQ(de.formatQuantity(999.96), QStringLiteral("1.000,0"));
    EXPECT_EQ(de.formatQuantity(7), QStringLiteral("7,0"));
    EXPECT_EQ(de.formatPrice(12.5), QStringLiteral("12,500"));
    EXPECT_EQ(de.formatMoney(1234.556), QStringLiteral("1.234,56\u00A0€"));
    EXPECT_EQ(de.formatMoney(-0.004), QStringLiteral("0,00\u00A0€"));
    EXPECT_EQ(de.formatMoney(-1234567.5), QStringLiteral("-1.234.567,50\u00A0€"));
    EXPECT_EQ(de.formatGeneral(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(de.formatGeneral(100), QStringLiteral("100"));
    // The sum shows as "0,3", not with its binary rounding tail.
    EXPECT_EQ(de.formatGeneral(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(de.formatDate(QDate(2023, 12, 31)), QStringLiteral("31.12.2023"));
    EXPECT_EQ(de.parseDate(QStringLiteral("01.02.2024")), QDate(2024, 2, 1));
    EXPECT_FALSE(de.parseDate(QStringLiteral("31.02.2024")).isValid());
    EXPECT_EQ(de.parseDouble(QStringLiteral("-0,5")), -0.5);
    // With German settings the dot is not a decimal separator, so "1.5" is rejected.
    EXPECT_FALSE(de.parseDouble(QStringLiteral("1.5")).has_value());
    EXPECT_FALSE(de.parseDouble(QStringLiteral("abc")).has_value());
}

TEST(RegionalSettings, GermanDatesAreWhatTheDateFormatterWrites)
{
    const RegionalSettings de = RegionalSettings::german();
    const QString format = QStringLiteral("dd.MM.yyyy");
    // Years below 1000 and before year zero must match QDate::toString as well.
    for (const QDate &date : {QDate(2024, 3, 5), QDate(1999, 12, 31), QDate(1000, 1, 1), QDate(9999, 12, 31),
                              QDate(999, 7, 8), QDate(-44, 3, 15), QDate(2000, 2, 29)})
        EXPECT_EQ(de.formatDate(date), date.toString(format)) << date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(de.formatDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    // An invalid date formats as empty text.
    EXPECT_TRUE(de.formatDate(QDate()).isEmpty());
}

TEST(RegionalSettings, PosixLocaleMeansGermanAndOthersFollowTheLocale)
{
    // The C locale gives the German separators and date format.
    const RegionalSettings c = RegionalSettings::fromLocale(QLocale::c());
    EXPECT_EQ(c.decimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(c.shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
    const RegionalSettings us = RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(us.thousandsSeparator(), QLatin1Char(','));
    EXPECT_TRUE(us.shortDateFormat().contains(QStringLiteral("yyyy")));
    EXPECT_EQ(us.formatQuantity(1234.5), QStringLiteral("1,234.5"));
}
