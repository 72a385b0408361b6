/*
 * Turns a key into a form for comparison that ignores case, accents and trailing blanks. ASCII
 * keys take a short path that upper-cases and trims. Any other key is decomposed by NFKD, loses
 * its combining marks and is case-folded before the same trim.
 */
#include "comparablekey.h"

#include <algorithm>

namespace vk {

namespace {

bool isBlankOrControl(QChar c)
{
    // Covers space, tab, line ends and every other character up to 0x20, as well as other control
    // characters.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

} // namespace

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString comparableKey(const QString &key)
{
    if (isAscii(key)) {
        QString plain = key.toUpper();
        while (!plain.isEmpty() && isBlankOrControl(plain.back()))
            plain.chop(1);
        return plain;
    }
    QString plain;
    // NFKD splits "ü" into "u" plus a combining mark, which the loop drops, so "Müller " becomes
    // "Muller ", then "muller " and finally "muller".
    for (const QChar c : key.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
            && c.category() != QChar::Mark_Enclosing)
            plain += c;
    }
    plain = plain.toCaseFolded();
    while (!plain.isEmpty() && isBlankOrControl(plain.back()))
        plain.chop(1);
    return plain;
}

} // namespace vk
