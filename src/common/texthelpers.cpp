/*
 * Small text helpers: a lenient integer conversion that throws ConversionError where the
 * platform's conversion fails, and two cuts of a string, at a parenthesis or after its last dot.
 */
#include "texthelpers.h"

#include "regionalsettings.h"

namespace vk {

int StrToIntLoose(const QString &text, const RegionalSettings &regional)
{
    QString digits = text.trimmed();
    digits.remove(regional.thousandsSeparator());
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok)
        throw ConversionError(text);
    return value;
}

QString TextBeforeParenthesis(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('(') || text.at(i) == QLatin1Char(')'))
            return text.left(i);
    }
    return text;
}

QString LastDotPartLower(const QString &text)
{
    // Without a dot, lastIndexOf gives -1, so mid starts at 0 and takes the whole text.
    return text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}

} // namespace vk
