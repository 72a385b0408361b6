#pragma once

#include <QString>
#include <stdexcept>

namespace vk {

class RegionalSettings;

// Raised where the platform's number conversion would fail.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &text)
        : std::runtime_error(("'" + text + "' ist kein gültiger Integerwert").toStdString())
    {
    }
};

// Blanks at both ends and every thousands separator removed, then converted;
// empty gives 0; throws ConversionError when the text is no number.
int StrToIntLoose(const QString &text, const RegionalSettings &regional);

// The text up to, not including, the first "(" or ")".
QString TextBeforeParenthesis(const QString &text);

// The part after the last "." in lower case (the whole text without a ".").
QString LastDotPartLower(const QString &text);

} // namespace vk
