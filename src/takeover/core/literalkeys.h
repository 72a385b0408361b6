#pragma once

#include <QString>

namespace vk {

// Whether a key read from one table reaches a statement unchanged as a
// text literal: the literal formatter cuts blanks and control characters
// at the ends and replaces apostrophes, and a null key becomes the empty
// text. Only such keys may be matched by a join instead of their literal;
// the others are looked up with the literal, one at a time.
inline bool literalKeepsKey(const QString &text, bool isNull)
{
    if (isNull || text.contains(QLatin1Char('\'')))
        return false;
    const auto blankOrControl = [](QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; };
    return text.isEmpty() || (!blankOrControl(text.front()) && !blankOrControl(text.back()));
}

} // namespace vk
