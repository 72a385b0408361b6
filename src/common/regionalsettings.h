#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace vk {

// The workstation's number and date formats. This is the one place that
// decides them: every formatter, parser and literal builder takes its
// separators and the short date format from here.
class RegionalSettings
{
public:
    RegionalSettings() = default; // German
    RegionalSettings(QChar decimalSeparator, QChar thousandsSeparator, QString shortDateFormat);

    static RegionalSettings german();
    // The system locale's formats; German when the locale is C/POSIX.
    static RegionalSettings fromLocale(const QLocale &locale);
    static RegionalSettings system() { return fromLocale(QLocale::system()); }

    QChar decimalSeparator() const { return m_decimal; }
    QChar thousandsSeparator() const { return m_thousands; }
    QString shortDateFormat() const { return m_shortDateFormat; }

    QString formatDate(const QDate &date) const;
    // An invalid date when the text is not a date in the short format.
    QDate parseDate(const QString &text) const;

    // Fixed decimals, with or without thousands grouping ("0,.0" is
    // formatNumber(v, 1, true)).
    QString formatNumber(double value, int decimals, bool grouped) const;
    QString formatQuantity(double value) const { return formatNumber(value, 1, true); }
    QString formatPrice(double value) const { return formatNumber(value, 3, true); }
    // An amount of money: two decimals, grouped, a no-break space and the
    // euro sign ("1.234,56 €"), so that the sign never goes to a line of its own.
    QString formatMoney(double value) const { return formatNumber(value, 2, true) + QChar(0xA0) + QChar(0x20AC); }

    // General float format: up to 15 significant digits, exponent only for
    // very large or small values, the workstation's decimal separator.
    QString formatGeneral(double value) const;

    // Reads a number written with the decimal separator (no grouping), as
    // the platform's float conversion does; nullopt when it is no number.
    std::optional<double> parseDouble(const QString &text) const;

private:
    QChar m_decimal = QLatin1Char(',');
    QChar m_thousands = QLatin1Char('.');
    QString m_shortDateFormat = QStringLiteral("dd.MM.yyyy");
};

} // namespace vk
