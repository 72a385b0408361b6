/*
 * Checks three formatters of SqlFormat on fuzzed text. The quoted string must be a closed literal,
 * the decimal text must read as a plain number with optional sign, point and exponent, and the
 * integer text must be digits with an optional minus.
 */
#include "db/sqlformat.h"
#include "fuzzinput.h"

#include <QRegularExpression>

using namespace vk;

namespace {

// Inside the quotes every apostrophe is doubled (and, where backslashes
// escape, every backslash too): the literal cannot end early.
bool closedLiteral(const QString &literal, bool backslashEscapes)
{
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
        return false;
    const QString inner = literal.mid(1, literal.size() - 2);
    // Walks the inside pairwise: an escape character must be followed by its twin, which is then
    // skipped. 'O''B' passes, while 'a'b' fails because its apostrophe is followed by b.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (backslashEscapes && c == QLatin1Char('\\')) {
            if (i + 1 >= inner.size() || inner.at(i + 1) != QLatin1Char('\\'))
                return false;
            ++i;
        } else if (c == QLatin1Char('\'')) {
            if (i + 1 >= inner.size() || inner.at(i + 1) != QLatin1Char('\''))
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto type = static_cast<DatabaseType>(input.nextByte() % 5);
    const SqlFormat format(type, RegionalSettings::german());
    const QString text = input.nextText();
    // Only MySql is checked with backslash escapes.
    fuzz::require(closedLiteral(format.QuoteSqlString(text), type == DatabaseType::MySql));
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*([eE][-+]?[0-9]+)?$"));
    fuzz::require(number.match(format.SqlDecimalText(text)).hasMatch());
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    fuzz::require(integer.match(format.SqlIntText(text)).hasMatch());
    return 0;
}
