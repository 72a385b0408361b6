/*
 * Turns program values into SQL literal text for one database type and one set of regional
 * settings. Every formatter asks the dialect for the stored type on each call, so the dialect
 * decides date literals, backslash escaping and the "no date" text, while the regional settings
 * decide thousands and decimal separators. Texts are trimmed and quoted; numbers are parsed again
 * so that only a valid number, or else "0", reaches the statement.
 */
#include "sqlformat.h"

#include "query.h"
#include "sqldialect.h"

namespace vk {

namespace {

bool isBlankOrControl(QChar c)
{
    // Code points up to 0x20 cover the blank and the low control characters; the Other_Control
    // category adds those above it, such as DEL.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

} // namespace

SqlFormat::SqlFormat(DatabaseType type, RegionalSettings regional)
    : m_type(type)
    , m_regional(std::move(regional))
{
}

const SqlDialect &SqlFormat::dialect() const
{
    return SqlDialect::forType(m_type);
}

// Trims blanks and controls at both ends, e.g. "\t abc \r\n" becomes "abc", then escapes
// backslashes where the dialect needs it and finally doubles apostrophes. Plain text "O'Neil"
// gives 'O´Neil'; a text containing "\rtf" keeps its apostrophe, doubled: 'it''s'.
QString SqlFormat::QuoteSqlString(const QString &text) const
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    QString value = text.mid(begin, end - begin);
    // Doubling backslashes first leaves "\rtf" still findable, since "\\rtf" contains it.
    if (dialect().backslashEscapes())
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Rich text keeps its apostrophes; plain text stores the acute accent.
    if (!value.contains(QLatin1String("\\rtf")))
        value.replace(QLatin1Char('\''), QChar(kAcuteAccent));
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString SqlFormat::QuoteSqlField(const Field &field) const
{
    // A null field gives the empty text literal, not NULL.
    if (field.isNull())
        return QStringLiteral("''");
    return QuoteSqlString(field.asString());
}

QString SqlFormat::SqlDate(const QDate &date) const
{
    // Dates on or before 1899-12-30 are written as "no date", the same as invalid ones.
    if (!date.isValid() || date <= QDate(1899, 12, 30))
        return dialect().noDateLiteral();
    return dialect().dateLiteral(date, m_regional);
}

QString SqlFormat::SqlDateField(const Field &field) const
{
    const QDate date = field.asDate();
    // Unlike SqlDate, the field variant asks the dialect for its dataset-null literal, which a
    // dialect may write differently from noDateLiteral.
    if (field.isNull() || !date.isValid() || date <= QDate(1899, 12, 30))
        return dialect().nullDateFieldLiteral(m_regional);
    return dialect().dateLiteral(date, m_regional);
}

QString SqlFormat::integerDigits(const QString &text) const
{
    // Only a whole number may reach the statement; anything else would let
    // typed text change it.
    QString digits = text;
    // With "." as thousands separator, "1.234" becomes "1234"; "12,5" fails to parse and gives
    // "0".
    digits.remove(m_regional.thousandsSeparator());
    bool ok = false;
    const qint64 value = digits.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : QStringLiteral("0");
}

QString SqlFormat::SqlInt(qint64 value) const
{
    return QString::number(value);
}

QString SqlFormat::SqlIntText(const QString &text) const
{
    // Empty text is zero without parsing.
    if (text.isEmpty())
        return QStringLiteral("0");
    return integerDigits(text);
}

QString SqlFormat::SqlIntField(const Field &field) const
{
    if (field.isNull())
        return QStringLiteral("0");
    return integerDigits(field.asString());
}

QString SqlFormat::SqlFloat(double value) const
{
    // Written in regional form first, then converted back to a SQL decimal by SqlDecimalText.
    return SqlDecimalText(m_regional.formatGeneral(value));
}

QString SqlFormat::SqlDecimalText(const QString &text) const
{
    QString value = text;
    value.remove(m_regional.thousandsSeparator());
    if (value.isEmpty())
        return QStringLiteral("0");
    // Text the regional parser rejects becomes "0", so typed text never reaches the statement.
    if (!m_regional.parseDouble(value))
        return QStringLiteral("0");
    // With "." thousands and "," decimal separator, "1.234,5" becomes "1234,5" above and "1234.5"
    // here.
    value.replace(m_regional.decimalSeparator(), QLatin1Char('.'));
    return value.trimmed();
}

} // namespace vk
