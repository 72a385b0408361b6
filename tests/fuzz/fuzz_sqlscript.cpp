/*
 * Splits fuzzed text into lines and those lines into SQL statements; all statements together may
 * hold at most one line per statement more than the input had.
 */
#include "fuzzinput.h"
#include "lists/core/sqlscript.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QList<QStringList> statements = SplitSqlScript(lines);
    // Splitting never invents lines.
    qsizetype total = 0;
    for (const QStringList &statement : statements)
        total += statement.size();
    fuzz::require(total <= lines.size() + statements.size());
    return 0;
}
