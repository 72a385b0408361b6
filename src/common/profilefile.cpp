/*
 * Reads and edits Windows-style settings files. load splits the file into lines that each keep
 * their own line ending, and save writes them back unchanged except where writeString replaced or
 * inserted a line. Every lookup goes through locate, which finds the first section of a given name
 * and the first matching key in it, ignoring case. The two free functions convert text to and from
 * the Windows-1252 code page and also serve the password scrambler.
 */
#include "profilefile.h"

#include <QFile>
#include <QSaveFile>

namespace vk {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0 where the code page
// leaves the byte undefined (it then maps to the same code point, as the
// Windows conversion does).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QString decodeWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A byte outside 0x80–0x9F, or an undefined byte inside that range, maps to the code point
        // of the same value, e.g. 0xE4 to U+00E4.
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            text.append(QChar(kCp1252High[b - 0x80]));
        else
            text.append(QChar(b));
    }
    return text;
}

QByteArray encodeWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Code points with a one-byte counterpart of the same value pass straight through. Any
        // other code point is searched in the table, and one the code page lacks is written as
        // "?".
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(mapped);
    }
    return bytes;
}

ProfileFile::ProfileFile(const QString &fileName)
    : m_fileName(fileName)
{
}

bool ProfileFile::load()
{
    // Cleared first, so a file that cannot be opened leaves an empty profile, which writeString
    // and save can still fill and create.
    m_lines.clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype pos = start;
        while (pos < data.size() && data.at(pos) != '\n' && data.at(pos) != '\r')
            ++pos;
        Line line{data.mid(start, pos - start), {}};
        if (pos < data.size()) {
            // CR followed by LF counts as one ending, and a lone CR or LF as one each; the last
            // line may have none. Keeping the endings lets save reproduce untouched lines byte for
            // byte.
            const bool crlf = data.at(pos) == '\r' && pos + 1 < data.size() && data.at(pos + 1) == '\n';
            line.ending = data.mid(pos, crlf ? 2 : 1);
            pos += line.ending.size();
        }
        m_lines.append(line);
        start = pos;
    }
    return true;
}

bool ProfileFile::save() const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Line &line : m_lines) {
        file.write(line.text);
        file.write(line.ending);
    }
    return file.commit();
}

bool ProfileFile::sectionHeader(const QByteArray &line, QString *name)
{
    const QByteArray t = line.trimmed();
    // " [ InvSettings ] " gives "InvSettings".
    if (!t.startsWith('[') || !t.contains(']'))
        return false;
    *name = decodeWindows1252(t.mid(1, t.indexOf(']') - 1)).trimmed();
    return true;
}

bool ProfileFile::keyLine(const QByteArray &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    const QByteArray trimmed = line.trimmed();
    // Comment lines are tested after the "=" check, so a comment that contains "=" is still
    // skipped.
    if (trimmed.startsWith(';') || trimmed.startsWith('#'))
        return false;
    *key = decodeWindows1252(line.left(eq)).trimmed();
    QString v = decodeWindows1252(line.mid(eq + 1)).trimmed();
    // The Windows profile functions drop one pair of enclosing quotes.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    *value = v;
    // A line like "=x" is not a key.
    return !key->isEmpty();
}

ProfileFile::Location ProfileFile::locate(const QString &section, const QString &key) const
{
    Location loc;
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (sectionHeader(m_lines.at(i).text, &name)) {
            if (inSection)
                break; // a section's first occurrence is the one that counts
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                loc.sectionLine = i;
                loc.lastLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        // lastLine tracks the last non-blank line of the section, so a new key goes before
        // trailing blank lines. For "[A]", "x=1", "", "[B]" the new key lands between "x=1" and
        // the blank line.
        if (!m_lines.at(i).text.trimmed().isEmpty())
            loc.lastLine = i;
        QString k, v;
        // Only the first occurrence of a key counts, both for reading and for the in-place
        // replacement in writeString.
        if (loc.keyLine < 0 && keyLine(m_lines.at(i).text, &k, &v)
            && k.compare(key, Qt::CaseInsensitive) == 0)
            loc.keyLine = i;
    }
    return loc;
}

bool ProfileFile::hasKey(const QString &section, const QString &key) const
{
    return locate(section, key).keyLine >= 0;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Location loc = locate(section, key);
    if (loc.keyLine < 0)
        return def;
    QString k, v;
    keyLine(m_lines.at(loc.keyLine).text, &k, &v);
    return v;
}

int ProfileFile::readInteger(const QString &section, const QString &key, int def) const
{
    // A missing key reads as empty text, which fails to convert and so gives def. "0x1F" gives 31,
    // "12" gives 12 and "abc" gives def.
    const QString text = readString(section, key);
    bool ok = false;
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok);
    return ok ? value : def;
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero number is true; text that is not a number gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QByteArray ProfileFile::lineEnding() const
{
    for (const Line &line : m_lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    // A new file, or a file of one line without an ending, gets CRLF.
    return QByteArrayLiteral("\r\n");
}

namespace {

// A line break inside a key or value would write further lines into the
// file: it becomes a blank.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

void ProfileFile::writeString(const QString &rawSection, const QString &rawKey, const QString &rawValue)
{
    const QString section = oneLine(rawSection);
    const QString key = oneLine(rawKey);
    const QByteArray entry = encodeWindows1252(key + QLatin1Char('=') + oneLine(rawValue));
    const Location loc = locate(section, key);
    if (loc.keyLine >= 0) {
        // The line keeps its ending but is rewritten as key=value, so spaces around the "=" and
        // quotes from the old line are lost.
        m_lines[loc.keyLine].text = entry;
        return;
    }
    const QByteArray eol = lineEnding();
    // A final line without an ending would run into the line written after it.
    if (!m_lines.isEmpty() && m_lines.last().ending.isEmpty())
        m_lines.last().ending = eol;
    if (loc.sectionLine >= 0) {
        // The end of the line above already stood before the next line without
        // joining it (a CR before an LF would read as one CRLF), so the new
        // line takes that same end.
        const int at = loc.lastLine + 1;
        m_lines.insert(at, Line{entry, m_lines.at(loc.lastLine).ending});
        return;
    }
    // A missing section is appended at the end of the file, with the key below it.
    m_lines.append(Line{encodeWindows1252(QLatin1Char('[') + section + QLatin1Char(']')), eol});
    m_lines.append(Line{entry, eol});
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProfileFile::writeKeyToFile(const QString &fileName, const QString &section, const QString &key,
                                 const QString &value)
{
    ProfileFile file(fileName);
    // A file that cannot be read is treated as empty, so the key starts a new file; only the
    // result of saving is returned.
    file.load();
    file.writeString(section, key, value);
    return file.save();
}

} // namespace vk
