/*
 * Resolves owner markers in a fuzzed statement with a fuzzed prefix and database type. It checks
 * that '~' markers never grow beyond a bound, then extracts a table name at every marker position.
 */
#include "db/ownerresolver.h"
#include "fuzzinput.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto type = static_cast<DatabaseType>(input.nextByte() % 5);
    const QString prefix = input.nextText().left(20);
    const QString statement = input.nextText();
    const QString resolved = ResolveTableOwners(statement, prefix, type);
    // Without markers nothing changes; markers never multiply.
    if (!statement.contains(QLatin1Char('~')))
        fuzz::require(resolved == statement);
    // Each marker may bring in at most the prefix's tildes: two markers and a one-tilde prefix
    // allow up to 4.
    fuzz::require(resolved.count(QLatin1Char('~')) <= statement.count(QLatin1Char('~')) + prefix.count(QLatin1Char('~')) * statement.count(QLatin1Char('~')));
    for (qsizetype i = 0; i < statement.size(); ++i) {
        if (statement.at(i) == QLatin1Char('~'))
            ExtractMarkedTableName(statement, i, type);
    }
    return 0;
}
