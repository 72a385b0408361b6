/*
 * Reads a list document, written as HTML, back as rows, line by line from a QFile. open rejects
 * files without the list style mark and picks UTF-8 or Windows-1252 from a charset declaration in
 * the head. It also collects the td./th style rules, then reads the title, "Stand" and the filter
 * rows up to the first <thead>, and leaves the file there. Each next() call then returns one
 * header (with its foot), data or text row, resuming from wherever the previous call left the file
 * position. seekRowFrom resyncs from any byte offset onto the next "<tr>". All parsing relies on
 * each tag starting its own line.
 */
#include "listtablereader.h"

#include "common/profilefile.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vk {

namespace {

// The style rule every list document carries: it tells a list from other HTML.
constexpr QLatin1String kListStyleMark("td.kleinnormal");

bool startsWithTag(QStringView line, QLatin1String tag)
{
    return line.startsWith(tag, Qt::CaseInsensitive);
}

QColor namedColor(const QString &name)
{
    // Accepts colour names and #-notation; an unknown name gives an invalid colour, which
    // parseStyleLine treats as no colour.
    QColor color = QColor::fromString(name.trimmed());
    return color.isValid() ? color : QColor();
}

} // namespace

ListCellStyle ListTableReader::style(const QString &cssClass) const
{
    // A cell without a class uses the "cell" rule; an unknown class gets a default-built
    // ListCellStyle.
    const auto it = m_styles.constFind(cssClass.isEmpty() ? QStringLiteral("cell") : cssClass);
    return it != m_styles.cend() ? *it : ListCellStyle();
}

bool ListTableReader::readLine(QString &line, qint64 *start)
{
    // The offset is taken before reading, so a caller can seek back to it and read this line
    // again.
    if (start)
        *start = m_file.pos();
    // A blank line in the file still holds its line end, so only the end of the file or a read
    // error ends the reading here.
    QByteArray bytes = m_file.readLine();
    if (bytes.isEmpty())
        return false;
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.chop(1);
    line = m_utf8 ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
    return true;
}

void ListTableReader::parseStyleLine(const QString &line)
{
    // One rule per line. Group 2 is the class of a td.<class> rule and is empty for th, which is
    // stored under "th". For example, "td.klein { font-weight: bold; color: red }" gives key
    // "klein", bold, red.
    static const QRegularExpression rule(QStringLiteral("^\\s*(td\\.(\\w+)|th)\\s*\\{([^}]*)\\}"));
    const QRegularExpressionMatch m = rule.match(line);
    if (!m.hasMatch())
        return;
    ListCellStyle style;
    for (const QString &declaration : m.captured(3).split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        // Skips pieces without a colon, such as the empty one after a trailing ';'.
        if (colon < 0)
            continue;
        const QString name = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (name == QLatin1String("font-size"))
            style.fontPixels = value.toDouble() > 0 ? value.toDouble() : style.fontPixels;
        else if (name == QLatin1String("font-weight"))
            style.bold = value.startsWith(QLatin1String("bold"));
        else if (name == QLatin1String("font-style"))
            style.italic = value == QLatin1String("italic");
        else if (name == QLatin1String("color"))
            style.color = namedColor(value).isValid() ? namedColor(value) : style.color;
        else if (name == QLatin1String("background-color"))
            style.background = namedColor(value);
    }
    // A later rule for the same class replaces the earlier one.
    m_styles.insert(m.captured(2).isEmpty() ? QStringLiteral("th") : m.captured(2), style);
}

bool ListTableReader::open(const QString &filePath)
{
    // The fields below are cleared only once the new file is open; if opening fails they keep the
    // last file's values.
    m_file.close();
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_title.clear();
    m_stand.clear();
    m_headLines.clear();
    m_styles.clear();
    m_utf8 = false;
    bool listStyle = false;
    QString line;
    // The head up to the body: encoding and cell styles.
    while (readLine(line, nullptr)) {
        // The charset line is plain ASCII, so it matches whichever decoding is active; every line
        // after it is read as UTF-8.
        if (line.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive))
            m_utf8 = true;
        if (line.contains(kListStyleMark))
            listStyle = true;
        parseStyleLine(line);
        if (startsWithTag(line.trimmed(), QLatin1String("<body")))
            break;
    }
    // The file stays open, but the caller gets false.
    if (!listStyle)
        return false;
    // Title, the lines under it and the filter table, up to the first table head.
    QStringList filterRow;
    qint64 start = 0;
    // Without a <thead> the body starts at the file's end, so next() finds nothing.
    m_bodyStart = m_file.size();
    while (readLine(line, &start)) {
        const QString trimmed = line.trimmed();
        if (startsWithTag(trimmed, QLatin1String("<thead>"))) {
            m_bodyStart = start;
            break;
        }
        if (startsWithTag(trimmed, QLatin1String("<h1>")) || startsWithTag(trimmed, QLatin1String("<h2>"))) {
            if (m_title.isEmpty())
                m_title = plainText(trimmed);
        } else if (startsWithTag(trimmed, QLatin1String("<p>"))) {
            const QString text = plainText(trimmed);
            // "Stand:" has six characters. The rest becomes m_stand, and the line is still kept
            // among the head lines.
            if (text.startsWith(QLatin1String("Stand:")))
                m_stand = text.mid(6).trimmed();
            m_headLines.append(text);
        } else if (startsWithTag(trimmed, QLatin1String("<td "))) {
            // A filter row's cells are gathered up to its </tr> and joined with blanks:
            // "Lagerort:" and "A1" give "Lagerort: A1".
            filterRow.append(parseCell(trimmed).text);
        } else if (startsWithTag(trimmed, QLatin1String("</tr>")) && !filterRow.isEmpty()) {
            m_headLines.append(filterRow.join(QLatin1Char(' ')));
            filterRow.clear();
        }
    }
    // Leaves the file at the <thead> line, so the first next() returns the first header row.
    seek(m_bodyStart);
    return true;
}

void ListTableReader::seek(qint64 position)
{
    m_file.seek(position);
}

bool ListTableReader::seekRowFrom(qint64 position)
{
    seek(position);
    QString line;
    qint64 start = 0;
    // The rest of the line the position falls into.
    if (position > 0)
        m_file.readLine();
    while (readLine(line, &start)) {
        const QString trimmed = line.trimmed();
        // Only a line that is exactly "<tr>" counts. The file is set back to it, so the next
        // next() reads this row.
        if (trimmed.compare(QLatin1String("<tr>"), Qt::CaseInsensitive) == 0) {
            seek(start);
            return true;
        }
        // Stops at a section boundary: a row cannot be found past the end of its table or a new
        // header.
        if (startsWithTag(trimmed, QLatin1String("</table>")) || startsWithTag(trimmed, QLatin1String("<thead>")))
            return false;
    }
    return false;
}

// Drops tags, turns <br> into a line break and reports a <b> through bold. Entities named in under
// ten characters are decoded; "&#233;" gives 'é'. An unknown entity keeps its '&' as text and
// reading goes on after it.
QString ListTableReader::plainText(QStringView html, bool *bold)
{
    QString text;
    text.reserve(html.size());
    if (bold)
        *bold = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // An unclosed '<' ends the text there.
            if (end < 0)
                break;
            const QStringView tag = html.sliced(i + 1, end - i - 1).trimmed();
            if (tag.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0
                || tag.compare(QLatin1String("br/"), Qt::CaseInsensitive) == 0)
                text += QLatin1Char('\n');
            else if (bold && tag.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0)
                *bold = true;
            i = end;
        } else if (c == QLatin1Char('&')) {
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            const QStringView name = end > i && end - i < 10 ? html.sliced(i + 1, end - i - 1) : QStringView();
            QChar decoded;
            if (name == u"nbsp")
                decoded = QChar(0xA0);
            else if (name == u"amp")
                decoded = QLatin1Char('&');
            else if (name == u"lt")
                decoded = QLatin1Char('<');
            else if (name == u"gt")
                decoded = QLatin1Char('>');
            else if (name == u"quot")
                decoded = QLatin1Char('"');
            else if (name.startsWith(u'#'))
                decoded = QChar(char16_t(name.sliced(1).toInt()));
            if (decoded.isNull()) {
                text += c;
            } else {
                text += decoded;
                i = end;
            }
        } else {
            text += c;
        }
    }
    // Blanks at the ends (the lists pad values with &nbsp;) are no content;
    // line breaks there are.
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QChar(0xA0) || ch == QLatin1Char('\t'); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

ListCell ListTableReader::parseCell(const QString &line)
{
    ListCell cell;
    const qsizetype open = line.indexOf(QLatin1Char('>'));
    if (open < 0)
        return cell;
    // Only the opening tag is searched for attributes, so text inside the cell cannot be mistaken
    // for them.
    const QStringView tag(line.constData(), open);
    const qsizetype cls = tag.indexOf(QLatin1String("class=\""));
    if (cls >= 0) {
        const qsizetype from = cls + 7;
        const qsizetype to = tag.indexOf(QLatin1Char('"'), from);
        if (to > from)
            cell.cssClass = tag.sliced(from, to - from).toString();
    }
    // The horizontal ALIGN (VALIGN has a letter before it).
    const qsizetype align = tag.indexOf(QLatin1String(" align="), 0, Qt::CaseInsensitive);
    if (align >= 0) {
        const QStringView value = tag.sliced(align + 7);
        // Anything after "align=" other than right or center counts as left.
        cell.alignment = value.startsWith(QLatin1String("right"), Qt::CaseInsensitive)    ? 'r'
                         : value.startsWith(QLatin1String("center"), Qt::CaseInsensitive) ? 'c'
                                                                                           : 'l';
    }
    qsizetype close = line.lastIndexOf(QLatin1String("</td>"), -1, Qt::CaseInsensitive);
    // Without a </td> (lastIndexOf gives -1) the content runs to the end of the line.
    if (close < open)
        close = line.size();
    const QStringView content = QStringView(line).sliced(open + 1, close - open - 1);
    cell.text = plainText(content, &cell.bold);
    // A barcode stands below the number: its text is in the image's alt.
    const qsizetype image = content.indexOf(QLatin1String("<img class=\"barcode\""));
    if (image >= 0) {
        const qsizetype alt = content.indexOf(QLatin1String("alt=\""), image);
        const qsizetype end = alt < 0 ? -1 : content.indexOf(QLatin1Char('"'), alt + 5);
        if (end > alt) {
            cell.barcode = plainText(content.sliced(alt + 5, end - alt - 5));
            // Drops the line breaks that the <br> before the image left at the end of the number.
            while (cell.text.endsWith(QLatin1Char('\n')))
                cell.text.chop(1);
        }
    }
    return cell;
}

bool ListTableReader::next(ListRow &row)
{
    // Each call starts from an empty Data row; row.start is the byte offset where the row began,
    // usable with seek or seekRowFrom.
    row = ListRow();
    enum class RowGroup { Body, Head, Foot };
    RowGroup group = RowGroup::Body;
    bool inTable = true; // a page starts inside the table of its rows
    bool open = false;   // a row has begun
    QString line;
    qint64 start = 0;
    // Points at row.foot between <tfoot> and </tfoot>, so foot cells stay apart from the header's.
    QList<ListCell> *cells = &row.cells;
    for (;;) {
        if (!readLine(line, &start))
            return !row.cells.isEmpty();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (startsWithTag(trimmed, QLatin1String("<td "))) {
            // A cell may run over several lines.
            QString cellLine = trimmed;
            // At the end of the file, the cell keeps what it has, unclosed.
            while (!cellLine.contains(QLatin1String("</td>"), Qt::CaseInsensitive)) {
                QString more;
                if (!readLine(more, nullptr))
                    break;
                cellLine += QLatin1Char('\n') + more;
            }
            if (!open) {
                open = true;
                row.start = start;
            }
            cells->append(parseCell(cellLine));
            continue;
        }
        if (trimmed.compare(QLatin1String("<tr>"), Qt::CaseInsensitive) == 0) {
            if (group == RowGroup::Body && !row.cells.isEmpty()) {
                // The row ends where the next begins: read that one next.
                seek(start);
                break;
            }
            if (!open) {
                open = true;
                row.start = start;
            }
            continue;
        }
        if (startsWithTag(trimmed, QLatin1String("</tr>"))) {
            // In a head, </tr> does not end the row: the cells of all header rows go into one
            // Header row, until </thead>.
            if (group == RowGroup::Body && !row.cells.isEmpty())
                break;
            continue;
        }
        if (startsWithTag(trimmed, QLatin1String("<thead>"))) {
            // A head after data cells belongs to the next call: seek back and return the data row.
            if (!row.cells.isEmpty()) {
                seek(start);
                break;
            }
            group = RowGroup::Head;
            row.kind = ListRow::Header;
            row.start = start;
            open = true;
            inTable = true;
            continue;
        }
        if (startsWithTag(trimmed, QLatin1String("</thead>"))) {
            group = RowGroup::Body;
            // A foot may follow: it belongs to this header.
            const qint64 after = m_file.pos();
            QString peek;
            qint64 peekStart = 0;
            // Peeks one line. On a <tfoot>, its cells join this header; otherwise the file is set
            // back just after </thead>.
            if (readLine(peek, &peekStart) && startsWithTag(peek.trimmed(), QLatin1String("<tfoot>"))) {
                group = RowGroup::Foot;
                cells = &row.foot;
                continue;
            }
            seek(after);
            break;
        }
        if (startsWithTag(trimmed, QLatin1String("<tfoot>"))) {
            group = RowGroup::Foot;
            cells = &row.foot;
            continue;
        }
        if (startsWithTag(trimmed, QLatin1String("</tfoot>"))) {
            // A header's row ends with its foot.
            if (row.kind == ListRow::Header)
                break;
            group = RowGroup::Body;
            cells = &row.cells;
            row.foot.clear(); // a foot without its header is not shown
            continue;
        }
        if (startsWithTag(trimmed, QLatin1String("</table>"))) {
            // The </table> line is left for the next call, which then marks the end of the table.
            if (!row.cells.isEmpty()) {
                seek(start);
                break;
            }
            // Only a later <thead> sets this again, so cells read after this in the same call come
            // back as a Text row.
            inTable = false;
            continue;
        }
        // Each <p> or <h…> line becomes a one-cell Text row of its own; headings are always bold.
        if (startsWithTag(trimmed, QLatin1String("<p>")) || startsWithTag(trimmed, QLatin1String("<h"))) {
            if (!row.cells.isEmpty()) {
                seek(start);
                break;
            }
            row.kind = ListRow::Text;
            row.start = start;
            ListCell cell;
            cell.text = plainText(trimmed, &cell.bold);
            cell.bold = cell.bold || startsWithTag(trimmed, QLatin1String("<h"));
            row.cells.append(cell);
            return true;
        }
        // Layout tags of the frame around the tables.
    }
    if (!inTable && row.kind == ListRow::Data)
        row.kind = ListRow::Text;
    return true;
}

} // namespace vk
