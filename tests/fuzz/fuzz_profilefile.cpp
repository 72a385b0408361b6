/*
 * The rest of the input becomes a file, and a fuzzed section, key and value are written into it
 * with ProfileFile. The expected read-back has line breaks made spaces, a Windows-1252 round trip,
 * trimming and one pair of enclosing quotes removed. A line diff then tolerates inserted lines but
 * at most one changed line.
 */
#include "common/profilefile.h"
#include "fuzzinput.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vk;

namespace {

// CRLF is replaced before lone CR; in the other order each CRLF would become two newlines and add
// an empty line.
QList<QByteArray> linesOf(const QByteArray &data)
{
    QByteArray normalised = data;
    normalised.replace("\r\n", "\n");
    normalised.replace('\r', '\n');
    return normalised.split('\n');
}

} // namespace

// Read a file, write one key, read again: the key reads back and no other
// line of the file changed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so every run reuses one directory and overwrites the same fuzz.ini.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    fuzz::FuzzInput input(data, size);
    const QString section = input.nextText().left(30).trimmed();
    const QString key = input.nextText().left(30).trimmed();
    const QString value = input.nextText().left(60);
    const QByteArray original = input.rest();
    // Skips names containing '=', ';', a leading '[' or '#', or ']' in the section, so only names
    // that can stand as written reach the round-trip check.
    if (section.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char(';'))
        || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char('#')) || section.contains(QLatin1Char(']')))
        return 0;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(original);
    }
    ProfileFile file(path);
    file.load();
    file.writeString(section, key, value);
    fuzz::require(file.save());

    ProfileFile again(path);
    again.load();
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    expected = decodeWindows1252(encodeWindows1252(expected)).trimmed();
    // Only a matching pair is stripped: '"ab"' becomes 'ab', while a lone '"' has size 1 and
    // stays.
    if (expected.size() >= 2 && ((expected.startsWith(QLatin1Char('"')) && expected.endsWith(QLatin1Char('"')))
                                 || (expected.startsWith(QLatin1Char('\'')) && expected.endsWith(QLatin1Char('\'')))))
        expected = expected.mid(1, expected.size() - 2);
    // A distinct default, so a missing key shows up as a mismatch.
    const QString readBack = again.readString(section, key, QStringLiteral("\x01missing"));
    // Names with line breaks skip the check, and it also passes when the key or section changes
    // under a Windows-1252 round trip.
    if (!section.contains(QLatin1Char('\r')) && !section.contains(QLatin1Char('\n'))
        && !key.contains(QLatin1Char('\r')) && !key.contains(QLatin1Char('\n')))
        fuzz::require(readBack == expected || decodeWindows1252(encodeWindows1252(key)) != key
                      || decodeWindows1252(encodeWindows1252(section)) != section);

    // At most one line differs, apart from lines the write added.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> before = linesOf(original);
    const QList<QByteArray> after = linesOf(f.readAll());
    int changed = 0;
    qsizetype j = 0;
    // The loop stops at the end of either list, so lines appended after the original end are never
    // compared. Example: before [a,b,c], after [a,x,b,c]; at i=1, 'x' differs but after[2] is 'b',
    // so j skips it and changed stays 0.
    for (qsizetype i = 0; i < before.size() && j < after.size(); ++i, ++j) {
        if (before.at(i) == after.at(j))
            continue;
        // An inserted line: skip it in the new file.
        if (j + 1 < after.size() && before.at(i) == after.at(j + 1)) {
            ++j;
            continue;
        }
        ++changed;
    }
    fuzz::require(changed <= 1);
    return 0;
}
