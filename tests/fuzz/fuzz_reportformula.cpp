/*
 * Feeds arbitrary text to the report formula parser and, when it yields a formula, compiles it
 * into an SQL condition for the engine the first byte picks. Text the parser refuses, or a null
 * result, ends the run. Any compiled condition must hold an even number of apostrophes.
 */
#include "db/sqlformat.h"
#include "fuzzinput.h"
#include "lists/reportengine/reportformula.h"

using namespace vk;
using namespace vk::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto type = static_cast<DatabaseType>(input.nextByte() % 5);
    const QString text = input.nextText();
    ExprPtr expr;
    try {
        expr = parseFormula(text);
    } catch (const ReportError &) {
        return 0; // refused, as it should be for text that is no formula
    }
    if (!expr)
        return 0;
    const SqlFormat format(type, RegionalSettings::german());
    const FormulaLookup noFormulas = [](const QString &) { return ExprPtr(); };
    // Fields resolve to table.field text, named formulas to null expressions and the date is
    // fixed, so the result depends only on the fuzzed input.
    SqlCompiler compiler(format, [](const FieldRef &f) { return f.table + QLatin1Char('.') + f.field; }, noFormulas,
                         QDate(2024, 1, 1));
    try {
        if (const auto sql = compiler.compileCondition(*expr)) {
            // Literals come from the formatters: they are always closed.
            fuzz::require(sql->count(QLatin1Char('\'')) % 2 == 0);
        }
    } catch (const ReportError &) {
    }
    return 0;
}
