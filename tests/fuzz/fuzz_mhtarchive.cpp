/*
 * Parses fuzz input as an MHT archive and requires a root part whenever parsing succeeds. Lookups
 * and quoted-printable decoding then run whatever the parse result.
 */
#include "fuzzinput.h"
#include "help/core/mhtarchive.h"

using namespace vk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MhtArchive archive;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (archive.parse(bytes)) {
        fuzz::require(archive.rootPart() != nullptr);
        archive.rootHtml();
    }
    archive.find(QUrl(QStringLiteral("cid:a@b")));
    archive.find(QUrl(QStringLiteral("bilder/logo.png")));
    MhtArchive::decodeQuotedPrintable(bytes);
    return 0;
}
