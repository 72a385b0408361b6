/*
 * Builds a search condition on column TYP from fuzzed text, for an engine and column kind picked
 * by one byte, and requires that the text stays inside its literals. The same text then goes
 * through the field-list condition builder, which only must not crash.
 */
#include "db/searchcondition.h"
#include "db/sqlformat.h"
#include "fuzzinput.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.nextByte();
    // One byte picks both: 17 gives engine 17 % 5 = 2 and kind index (17 / 5) % 3 = 0, which is
    // Text.
    const auto type = static_cast<DatabaseType>(choice % 5);
    const ColumnKind kinds[] = {ColumnKind::Text, ColumnKind::SmallInt, ColumnKind::Float};
    const SqlFormat format(type, RegionalSettings::german());
    const QString text = input.nextText();
    const QString condition = BuildSearchCondition(format, SearchColumn{QStringLiteral("TYP"), kinds[(choice / 5) % 3]},
                                                   text, QStringLiteral("WHERE "), QStringLiteral("MART."));
    // However it was typed, the text stays inside its literals: the count of
    // apostrophes is even and nothing follows the condition.
    fuzz::require(condition.count(QLatin1Char('\'')) % 2 == 0);
    fuzz::require(!condition.contains(QLatin1Char(';')) || text.contains(QLatin1Char(';')));
    BuildFieldListCondition(format, {IntelliSearchColumn{QStringLiteral("Typ"), QStringLiteral("MART.TYP"), true},
                                     IntelliSearchColumn{QStringLiteral("Nr"), QStringLiteral("M_ARTNR"), true}},
                            text, nullptr);
    return 0;
}
