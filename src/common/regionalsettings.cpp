/*
 * Turns numbers and dates into text and back by the separators and short date format that a
 * RegionalSettings holds. fromLocale derives these three values from a QLocale and uses the German
 * defaults for the C locale. After that, the formatters and parsers only read the three fields.
 * formatDate and formatNumber build their text by hand for speed, while formatGeneral and
 * parseDouble go through Qt's number conversion and then swap the point for the decimal separator.
 */
#include "regionalsettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vk {

RegionalSettings::RegionalSettings(QChar decimalSeparator, QChar thousandsSeparator,
                                   QString shortDateFormat)
    : m_decimal(decimalSeparator)
    , m_thousands(thousandsSeparator)
    , m_shortDateFormat(std::move(shortDateFormat))
{
}

RegionalSettings RegionalSettings::german()
{
    return RegionalSettings();
}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    // The C locale has no regional formats of its own, so the German defaults are used.
    if (locale.language() == QLocale::C)
        return german();
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // Stored period dates must survive a change of century: always four digits.
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QString group = locale.groupSeparator();
    const QString dec = locale.decimalPoint();
    // Only the first character of each separator is kept, and an empty one falls back to the
    // German separator.
    return RegionalSettings(dec.isEmpty() ? QLatin1Char(',') : dec.at(0),
                            group.isEmpty() ? QLatin1Char('.') : group.at(0), dateFormat);
}

QString RegionalSettings::formatDate(const QDate &date) const
{
    if (!date.isValid())
        return QString();
    // The German format by hand: the lists write two dates per piece, and
    // the general formatter reads its pattern anew each time.
    static const QString german = QStringLiteral("dd.MM.yyyy");
    // Only four-digit years fit the ten-character buffer; other years go through toString. For
    // example, 5 March 2024 gives the characters 0 5 . 0 3 . 2 0 2 4, which is 05.03.2024.
    if (m_shortDateFormat == german && date.year() >= 1000 && date.year() <= 9999) {
        const auto digit = [](int value) { return QChar(u'0' + value); };
        const QChar text[] = {digit(date.day() / 10), digit(date.day() % 10), QLatin1Char('.'),
                              digit(date.month() / 10), digit(date.month() % 10), QLatin1Char('.'),
                              digit(date.year() / 1000), digit(date.year() / 100 % 10), digit(date.year() / 10 % 10),
                              digit(date.year() % 10)};
        return QString(text, std::size(text));
    }
    return date.toString(m_shortDateFormat);
}

QDate RegionalSettings::parseDate(const QString &text) const
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, m_shortDateFormat);
    // When the four-digit pattern fails, the text is read again with yy. QDate reads yy as a year
    // of the 1900s, so years below 1950 are moved one century on: 03.05.24 reads as 1924 and
    // becomes 2024, while 03.05.87 stays 1987.
    if (!date.isValid() && m_shortDateFormat.contains(QLatin1String("yyyy"))) {
        // Two-digit years typed by hand.
        QString shortYear = m_shortDateFormat;
        shortYear.replace(QLatin1String("yyyy"), QLatin1String("yy"));
        date = QDate::fromString(trimmed, shortYear);
        if (date.isValid() && date.year() < 1950)
            date = date.addYears(100);
    }
    return date;
}

QString RegionalSettings::formatNumber(double value, int decimals, bool grouped) const
{
    // Called for every number of a list: no regular expressions, few copies.
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    // A value that rounds to zero is written without a sign. For example, -0.04 with one decimal
    // gives the digits 0.0, which hold no nonzero digit, so no minus is written.
    const bool negative = value < 0 && std::any_of(digits.cbegin(), digits.cend(), [](QChar c) {
                              return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                          });
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString result;
    if (negative)
        result += QLatin1Char('-');
    QStringView integerPart = QStringView(digits).first(point < 0 ? digits.size() : point);
    if (grouped) {
        // The first group takes the leftover digits so that every later group has three. For
        // example, 1234567 gives lead 1 and then 1.234.567; 123456 has remainder 0, so lead
        // becomes 3 and the result is 123.456.
        qsizetype lead = integerPart.size() % 3;
        if (lead == 0)
            lead = 3;
        result += integerPart.first(std::min(lead, integerPart.size()));
        for (qsizetype pos = lead; pos < integerPart.size(); pos += 3) {
            result += m_thousands;
            result += integerPart.sliced(pos, 3);
        }
    } else {
        result += integerPart;
    }
    if (decimals > 0) {
        result += m_decimal;
        if (point >= 0)
            result += QStringView(digits).sliced(point + 1);
    }
    return result;
}

QString RegionalSettings::formatGeneral(double value) const
{
    // Up to 15 significant digits. The 'g' form chooses the exponent form by itself, and the block
    // below decides whether to keep it.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // The exponent form is only for values the fixed form cannot show well.
        const double magnitude = std::fabs(value);
        if (magnitude >= 1e-5 && magnitude < 1e15)
            text = QString::number(value, 'f', 15 - int(std::floor(std::log10(magnitude))) - 1);
        if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
            // Trailing zeros of the fixed form are dropped, then a bare point, so 0.0000250000
            // becomes 0.000025. A text still in exponent form keeps its digits.
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        text = text.toUpper();
        text.replace(QLatin1String("E+"), QLatin1String("E"));
        // The exponent is written in upper case without a plus sign or leading zeros, so 1.5e+20
        // becomes 1.5E20 and 1e-07 becomes 1E-7.
        text.replace(QRegularExpression(QStringLiteral("E(-?)0+(\\d)")), QStringLiteral("E\\1\\2"));
    }
    // The separator is swapped last, after the checks above that look for a point.
    text.replace(QLatin1Char('.'), m_decimal);
    return text;
}

std::optional<double> RegionalSettings::parseDouble(const QString &text) const
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (m_decimal != QLatin1Char('.')) {
        // When the decimal separator is not a point, a point in the text is refused rather than
        // read, so 1.234 is no number under the German settings.
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(m_decimal, QLatin1Char('.'));
    }
    QLocale c = QLocale::c();
    // The C locale's group separator, a comma, is refused, so 1,234 is no number when the point is
    // the decimal separator.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(t, &ok);
    // Infinities and NaN, which the C locale's conversion can read, are refused as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace vk
