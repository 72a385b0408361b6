/*
 * Splits the raw bytes into scanner records and parses each one, then parses the whole input, read
 * as Latin-1, as a single record; only a crash counts as a failure.
 */
#include "common/regionalsettings.h"
#include "fuzzinput.h"
#include "scanner/core/scanrecord.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RegionalSettings regional = RegionalSettings::german();
    for (const QString &record : SplitScannerStream(bytes))
        ParseScannerRecord(record, regional);
    ParseScannerRecord(QString::fromLatin1(bytes), regional);
    return 0;
}
