/*
 * Implements both directions of the shift described at the declarations.
 */
#include "passwordscrambler.h"

#include "profilefile.h"

namespace vk {

namespace {

constexpr int kMaxPasswordLength = 20;

QString shift(const QString &text, int key, int direction, bool upperCase)
{
    if (text.size() > kMaxPasswordLength)
        return QString();
    QByteArray bytes = encodeWindows1252(text);
    const int length = int(bytes.size());
    for (int i = 0; i < length; ++i) {
        int code = static_cast<unsigned char>(bytes.at(i));
        if (upperCase && code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        // For "ab" with key 17 the length is 2: "A" (65) plus 20 gives 85, and "B" (66) plus 21
        // gives 87. Unscrambling subtracts the same amounts, so the letters come back upper case.
        code = (code + direction * (length + i + 1 + key)) % 256;
        // In C++ the % of a negative number is negative, so unscrambling needs this step.
        if (code < 0)
            code += 256;
        bytes[i] = static_cast<char>(code);
    }
    return decodeWindows1252(bytes);
}

} // namespace

QString ScramblePassword(const QString &text, int key)
{
    return shift(text, key, +1, true);
}

QString UnscramblePassword(const QString &text, int key)
{
    return shift(text, key, -1, false);
}

} // namespace vk
