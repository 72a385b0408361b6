/*
 * Feeds each fuzz input unchanged as a booking file to ParseBookingFile with German regional
 * settings, checking only that it survives.
 */
#include "common/regionalsettings.h"
#include "fuzzinput.h"
#include "scanner/core/scanrecord.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ParseBookingFile(bytes, RegionalSettings::german());
    return 0;
}
