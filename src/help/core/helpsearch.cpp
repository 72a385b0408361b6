/*
 * Full-text search over the HTML help pages of one folder. Each page is read as bytes, decoded as
 * UTF-8 or Windows-1252, reduced to its title and readable text, and searched without regard to
 * case. A hit carries an excerpt around the first match; hits are sorted by title, and
 * searchHelpPages reduces them to file names sorted by name. Markup is stripped before character
 * references are resolved, so escaped markup stays as text.
 */
#include "helpsearch.h"

#include "common/profilefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace vk {

namespace {

QString decodeEntities(const QString &text)
{
    // Matches hexadecimal "&#x41;", decimal "&#65;" and named "&amp;" references.
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},    {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},     {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("auml"), QStringLiteral("ä")},   {QStringLiteral("ouml"), QStringLiteral("ö")},
        {QStringLiteral("uuml"), QStringLiteral("ü")},   {QStringLiteral("Auml"), QStringLiteral("Ä")},
        {QStringLiteral("Ouml"), QStringLiteral("Ö")},   {QStringLiteral("Uuml"), QStringLiteral("Ü")},
        {QStringLiteral("szlig"), QStringLiteral("ß")},  {QStringLiteral("bdquo"), QStringLiteral("„")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},  {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("ndash"), QStringLiteral("–")},  {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")}, {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("rarr"), QStringLiteral("→")},
    };
    QString result;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between the previous match and this one unchanged.
        result += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // The whole match is the fallback, so an unknown name like "&foo;" or an unparsable number
        // stays as written.
        QString replacement = m.captured(0);
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))) {
            bool ok = false;
            // "&#x41;" parses 41 in base 16 and yields "A".
            const uint code = name.mid(2).toUInt(&ok, 16);
            if (ok)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // "&#65;" parses 65 in base 10 and yields "A".
            const uint code = name.mid(1).toUInt(&ok);
            if (ok)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (named.contains(name)) {
            replacement = named.value(name);
        }
        result += replacement;
        last = m.capturedEnd();
    }
    // Appends whatever follows the last match.
    return result + text.mid(last);
}

QString readPage(const QString &path)
{
    QFile file(path);
    // An unreadable page yields empty text, which can never contain a non-empty term.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // Help pages come as UTF-8 or in the Windows code page.
    const QString utf8 = QString::fromUtf8(data);
    // A replacement character after UTF-8 decoding shows the bytes were no valid UTF-8, so they
    // are decoded as Windows-1252 instead.
    return utf8.contains(QChar::ReplacementCharacter) ? decodeWindows1252(data) : utf8;
}

} // namespace

QString helpPageText(const QString &html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Comments go first so that tags inside them are not matched as script or style blocks.
    text.remove(comment);
    text.remove(hidden);
    // Tags become blanks rather than vanishing, so "a<br>b" gives "a b" and words stay apart.
    text.replace(tag, QStringLiteral(" "));
    // References are resolved only now, so "&lt;b&gt;" survives as the text "<b>" instead of being
    // stripped as a tag.
    return decodeEntities(text).simplified();
}

QString helpPageTitle(const QString &html)
{
    // The lazy match takes the first title only; its content may span lines.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(html);
    return m.hasMatch() ? decodeEntities(m.captured(1)).simplified() : QString();
}

QList<HelpPageHit> findHelpPages(const QString &folder, const QString &term)
{
    QList<HelpPageHit> hits;
    // The term is simplified like the page text, so "  foo   bar " matches "foo bar" across any
    // white space of the page.
    const QString wanted = term.simplified();
    if (wanted.isEmpty())
        return hits;
    const QDir dir(folder);
    // Only readable files ending in .htm or .html directly in the folder, in file-name order
    // ignoring case.
    const QStringList pages = dir.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")},
                                            QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &page : pages) {
        const QString html = readPage(dir.filePath(page));
        const QString title = helpPageTitle(html);
        // The title is part of what a reader sees in the hit list.
        const QString text = title + QLatin1Char(' ') + helpPageText(html);
        const qsizetype at = text.indexOf(wanted, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // The excerpt reaches 40 characters before and after the term: a 5-character term at
        // position 100 gives characters 60 to 144. Near the start it begins at 0 and runs further
        // right instead.
        const qsizetype from = qMax<qsizetype>(0, at - 40);
        QString excerpt = text.mid(from, wanted.size() + 80).trimmed();
        // An ellipsis marks text cut off before or after the excerpt.
        if (from > 0)
            excerpt.prepend(QStringLiteral("…"));
        if (from + wanted.size() + 80 < text.size())
            excerpt.append(QStringLiteral("…"));
        // Pages without a title are listed under their file name.
        hits.append({page, title.isEmpty() ? page : title, excerpt});
    }
    // Stable, so pages with equal titles keep their file-name order.
    std::stable_sort(hits.begin(), hits.end(), [](const HelpPageHit &a, const HelpPageHit &b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    return hits;
}

QStringList searchHelpPages(const QString &folder, const QString &term)
{
    QStringList names;
    for (const HelpPageHit &hit : findHelpPages(folder, term))
        names << hit.fileName;
    // Re-sorted by file name, since findHelpPages returns title order.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace vk
