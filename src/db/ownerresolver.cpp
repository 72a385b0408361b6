#include "ownerresolver.h"

#include "sqldialect.h"

namespace vk {

namespace {

struct Keyword
{
    QLatin1String text;
    bool tableNamesFollow;
    int advance;
};

// Tested in this order at every position.
const Keyword kKeywords[] = {
    {QLatin1String(" FROM "), true, 5},     {QLatin1String("UPDATE "), true, 6},
    {QLatin1String("INSERT INTO "), true, 11}, {QLatin1String(" TABLE "), true, 6},
    {QLatin1String(" SEQUENCE "), true, 9}, {QLatin1String(" TRIGGER "), true, 8},
    {QLatin1String(" SELECT "), true, 7},   {QLatin1String(" CREATE "), true, 7},
    {QLatin1String(" INDEX "), true, 6},    {QLatin1String(" WHERE "), false, 7},
    {QLatin1String(" SET "), false, 5},     {QLatin1String(" VALUES "), false, 8},
};

constexpr qsizetype kWindowLength = 14;

bool isNameEnd(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Whether the keyword stands at the index, compared without regard to case
// and with a CR LF pair counting as one blank (the 14-character window of
// the scan, without building it for every character).
bool keywordAt(const QString &text, qsizetype index, QLatin1String keyword)
{
    qsizetype i = index;
    for (qsizetype k = 0; k < keyword.size(); ++k) {
        if (i >= text.size() || i - index >= kWindowLength)
            return false;
        QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
            ++i;
        }
        if (c.toUpper() != QLatin1Char(keyword.at(k)))
            return false;
        ++i;
    }
    return true;
}

// Every keyword begins with a blank (a line break counts as one), or is
// UPDATE or INSERT INTO: elsewhere the keyword test can be left out.
bool mayStartKeyword(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\r':
    case 'U':
    case 'u':
    case 'I':
    case 'i':
    case 0x0131: // dotless i, upper-cased an I
        return true;
    default:
        return false;
    }
}

qsizetype writtenNameLength(const QString &statement, qsizetype markerIndex)
{
    qsizetype end = markerIndex + 1;
    while (end < statement.size() && !isNameEnd(statement.at(end)))
        ++end;
    return end - markerIndex - 1;
}

// The index just past the text literal (or quoted name) that opens at the
// index with the quote: a doubled quote stays inside, and so does an
// escaped character where the engine takes the backslash as escape. An
// open literal runs to the end.
qsizetype pastLiteral(const QString &text, qsizetype open, bool backslashEscapes)
{
    const QChar quote = text.at(open);
    qsizetype i = open + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (backslashEscapes && c == QLatin1Char('\\')) {
            i += 2;
        } else if (c == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote)
                i += 2;
            else
                return i + 1;
        } else {
            ++i;
        }
    }
    return text.size();
}

// Whether a "--" comment (on MySQL also "#") begins at the index. MySQL wants a blank or a
// control character after the dashes (there "a--b" is a minus a minus b).
bool lineCommentAt(const QString &text, qsizetype index, DatabaseType type)
{
    if (type == DatabaseType::MySql && text.at(index) == QLatin1Char('#'))
        return true;
    if (text.at(index) != QLatin1Char('-') || index + 1 >= text.size() || text.at(index + 1) != QLatin1Char('-'))
        return false;
    if (type != DatabaseType::MySql)
        return true;
    return index + 2 >= text.size() || text.at(index + 2).unicode() <= 0x20;
}

// The index of the line break that ends the comment, or the end.
qsizetype pastLineComment(const QString &text, qsizetype index)
{
    while (index < text.size() && text.at(index) != QLatin1Char('\r') && text.at(index) != QLatin1Char('\n'))
        ++index;
    return index;
}

// The index just past the "*/" of the block comment that opens at the index.
qsizetype pastBlockComment(const QString &text, qsizetype open)
{
    const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
    return close < 0 ? text.size() : close + 2;
}

} // namespace

QString ExtractMarkedTableName(const QString &statement, qsizetype markerIndex, DatabaseType type)
{
    const QString name = statement.mid(markerIndex + 1, writtenNameLength(statement, markerIndex)).trimmed();
    return name.isEmpty() ? name : SqlDialect::forType(type).tableNameCase(name);
}

QString ResolveTableOwners(const QString &statement, const QString &tablePrefix, DatabaseType type)
{
    QString text = statement;
    bool tableNamesFollow = false;
    const bool backslashEscapes = SqlDialect::forType(type).backslashEscapes();
    qsizetype pos = 0;
    // The last character is never examined: a marker there names nothing.
    while (pos < text.size() - 1) {
        // Values are never table names: a typed " FROM ~X" stays as typed.
        // Comments and quoted names are skipped as a whole, so that an
        // apostrophe in them opens no literal.
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\'')) {
            pos = pastLiteral(text, pos, backslashEscapes);
            continue;
        }
        if (c == QLatin1Char('"') || (c == QLatin1Char('`') && type == DatabaseType::MySql)) {
            // A quoted name; on MySQL a double-quoted text is a value.
            pos = pastLiteral(text, pos, backslashEscapes && c == QLatin1Char('"'));
            continue;
        }
        if (lineCommentAt(text, pos, type)) {
            pos = pastLineComment(text, pos);
            continue;
        }
        if (c == QLatin1Char('/') && pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('*')) {
            pos = pastBlockComment(text, pos);
            continue;
        }
        const Keyword *hit = nullptr;
        if (mayStartKeyword(text.at(pos))) {
            for (const Keyword &keyword : kKeywords) {
                if (keywordAt(text, pos, keyword.text)) {
                    hit = &keyword;
                    break;
                }
            }
        }
        if (hit) {
            tableNamesFollow = hit->tableNamesFollow;
            pos += hit->advance;
            continue;
        }
        if (tableNamesFollow && text.at(pos) == QLatin1Char('~')) {
            const QString name = ExtractMarkedTableName(text, pos, type);
            text.replace(pos, 1 + writtenNameLength(text, pos), tablePrefix + name);
            // The inserted prefix is not scanned again: a prefix that holds a
            // marker or a keyword would otherwise be rewritten without end.
            pos += qMax<qsizetype>(1, tablePrefix.size());
            continue;
        }
        ++pos;
    }
    return text;
}

QStringList ResolveTableOwners(const QStringList &lines, const QString &tablePrefix, DatabaseType type)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    QStringList result = ResolveTableOwners(text, tablePrefix, type).split(QLatin1String("\r\n"));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

} // namespace vk
