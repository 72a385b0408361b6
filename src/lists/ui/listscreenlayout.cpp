/*
 * Lays out a list document for the screen as one column of entries (table header rows, data rows,
 * table feet and paragraphs between tables), each with its top and its height in pixels. readRow,
 * driven by readMore, readRows or readThrough, takes rows from m_indexer one at a time, so the
 * layout grows while the file is still being read. Only each entry's file offset is kept;
 * painting, copying and searching read rows again through m_reader, and row keeps a bounded cache
 * of them. Column widths come from each table's header and first sampled rows, and are widened to
 * the viewport when painted. open must come first; close resets every piece of state.
 */
#include "listscreenlayout.h"

#include "common/profilefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vk {

namespace {

// Room around the document and inside a cell, in pixels.
constexpr double kMargin = 6;
// Padding inside a cell on each side; every measured cell width and height also adds 1 for its
// border line.
constexpr double kPadX = 3;
constexpr double kPadY = 1;
// Space above a table and below a paragraph.
constexpr double kGap = 8;
// Rows drawn are kept for the next paint up to this many.
constexpr int kKeptRows = 600;
const QColor kBorder(160, 160, 160);

// Cell texts may hold several lines, so a text's width is that of its widest line.
double widestLine(const QString &text, const QFontMetricsF &metrics)
{
    double widest = 0;
    for (const QStringView line : QStringView(text).tokenize(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

QFont listFont(double pixels, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // The document's sizes are pixels of 96 per inch.
    font.setPointSizeF(pixels * 0.75);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

// Styles are built once per class and cached in two tables by the bold flag; a bold cell is drawn
// bold even when its class is not.
const ListScreenLayout::Style &ListScreenLayout::style(const QString &cssClass, bool bold)
{
    QHash<QString, Style> &styles = m_styles[bold ? 1 : 0];
    auto it = styles.find(cssClass);
    if (it != styles.end())
        return *it;
    const ListCellStyle source = m_indexer.style(cssClass);
    Style made;
    made.font = listFont(source.fontPixels, bold || source.bold, source.italic);
    made.metrics = QFontMetricsF(made.font);
    made.color = source.color;
    made.background = source.background;
    return *styles.insert(cssClass, made);
}

const ListScreenLayout::Style &ListScreenLayout::textStyle(bool bold)
{
    // Paragraphs are in the size of the body, as the plain rows.
    return style(QStringLiteral("kleinnormal"), bold);
}

// Both the indexer and the reader open the same file: the indexer walks it once for the layout,
// the reader jumps back to single rows for drawing.
bool ListScreenLayout::open(const QString &filePath)
{
    close();
    if (!m_indexer.open(filePath) || !m_reader.open(filePath))
        return false;
    m_open = true;
    m_filePath = filePath;
    m_titleStyle.font = listFont(15, true, false);
    m_titleStyle.metrics = QFontMetricsF(m_titleStyle.font);
    m_titleStyle.color = Qt::black;
    readLogos();
    // The title and head lines start to the right of the left logo when there is one.
    m_textLeft = kMargin + (m_logos[0].isNull() ? 0 : m_logos[0].width() + kGap);
    const double text = m_titleStyle.metrics.lineSpacing() + kGap
                        + m_indexer.headLines().size() * textStyle(false).metrics.lineSpacing();
    // The head is as tall as the larger of its text (title, a gap, then one line per head line)
    // and either logo, with margins above and a gap below; entries start below it.
    m_headHeight = kMargin + std::max({text, double(m_logos[0].height()), double(m_logos[1].height())}) + kGap;
    m_height = m_headHeight;
    return true;
}

// Only the first 64 KiB are searched; a later image for the same side replaces an earlier one, and
// an image that cannot be loaded leaves a null QImage, which the layout treats as no logo.
void ListScreenLayout::readLogos()
{
    // They stand between the body tag and the title, near the file's start.
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray start = file.read(64 * 1024);
    const QString head = start.contains("charset=utf-8") ? QString::fromUtf8(start) : decodeWindows1252(start);
    static const QRegularExpression logo(QStringLiteral("<img src=\"([^\"]+)\"\\s+align=\"(left|right)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir folder = QFileInfo(m_filePath).absoluteDir();
    for (auto it = logo.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        m_logos[m.captured(2).compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ? 0 : 1] =
            QImage(folder.absoluteFilePath(m.captured(1)));
    }
}

void ListScreenLayout::close()
{
    m_open = false;
    m_complete = false;
    m_indexer.close();
    m_reader.close();
    m_filePath.clear();
    m_entries.clear();
    m_sections.clear();
    m_currentSection = -1;
    m_height = 0;
    m_headHeight = 0;
    m_styles[0].clear();
    m_styles[1].clear();
    m_logos[0] = QImage();
    m_logos[1] = QImage();
    m_rows.clear();
}

// The share of the file indexed so far; 1 once complete, when nothing is open or when the size is
// not positive.
double ListScreenLayout::progress() const
{
    if (m_complete || !m_open)
        return 1.0;
    const qint64 size = m_indexer.size();
    return size > 0 ? double(m_indexer.position()) / double(size) : 1.0;
}

// The tallest cell decides: two lines at a line spacing of 15 give 30, plus 2 for the padding and
// 1 for the border, so 33.
double ListScreenLayout::cellsHeight(const QList<ListCell> &cells)
{
    double height = 0;
    for (const ListCell &cell : cells) {
        const Style &s = style(cell.cssClass, cell.bold);
        height = std::max(height, (cell.text.count(QLatin1Char('\n')) + 1) * s.metrics.lineSpacing());
    }
    return height + 2 * kPadY + 1;
}

// Rows with more cells than the header are not measured. In a row shorter than the header, the
// last cell may span the rest of the row, so only the cells before it widen their columns: 3 cells
// under 5 columns measure columns 0 and 1.
void ListScreenLayout::measure(Section &section, const QList<ListCell> &cells)
{
    const qsizetype columns = section.wanted.size();
    if (cells.size() > columns)
        return;
    // A short row's last cell takes the rest of the row.
    const qsizetype measured = cells.size() < columns ? cells.size() - 1 : columns;
    for (qsizetype c = 0; c < measured; ++c) {
        const ListCell &cell = cells[c];
        section.wanted[c] = std::max(section.wanted[c], widestLine(cell.text, style(cell.cssClass, cell.bold).metrics) + 2 * kPadX + 1);
    }
}

// Entries are appended with rising tops, which the binary search in rowAt depends on.
void ListScreenLayout::append(Kind kind, qint64 start, int section, double height)
{
    m_entries.append(Entry{start, m_height, section, kind});
    m_height += height;
}

// The foot's cells are kept in the section, so its entry has no file offset (-1) and is never read
// again from the file.
void ListScreenLayout::endSection()
{
    if (m_currentSection >= 0 && !m_sections[m_currentSection].foot.isEmpty())
        append(Kind::Foot, -1, m_currentSection, cellsHeight(m_sections[m_currentSection].foot));
    m_currentSection = -1;
}

// At the end of the document the last table's foot is added and the bottom margin closes the
// layout.
bool ListScreenLayout::readRow()
{
    if (!m_open || m_complete)
        return false;
    ListRow row;
    if (!m_indexer.next(row)) {
        endSection();
        m_complete = true;
        m_height += kMargin;
        return false;
    }
    if (row.kind == ListRow::Header) {
        endSection();
        Section section;
        section.header = row.cells;
        section.foot = row.foot;
        section.wanted = QList<double>(row.cells.size(), 0.0);
        measure(section, row.cells);
        m_sections.append(section);
        m_currentSection = int(m_sections.size()) - 1;
        // The header's entry includes the gap above the table; paint moves the header's box down
        // by that gap.
        append(Kind::Header, row.start, m_currentSection, kGap + cellsHeight(row.cells));
    } else if (row.kind == ListRow::Data && m_currentSection >= 0) {
        Section &section = m_sections[m_currentSection];
        // Only the first kSampleRows data rows widen the columns, so widths settle early; wider
        // later values are elided when drawn.
        if (section.sampled < kSampleRows) {
            measure(section, row.cells);
            ++section.sampled;
        }
        append(Kind::Data, row.start, m_currentSection, cellsHeight(row.cells));
    } else {
        // Text between the tables ends the table before it.
        endSection();
        double lines = 0;
        for (const ListCell &cell : row.cells)
            lines = std::max(lines, cell.text.count(QLatin1Char('\n')) + 1.0);
        const Style &s = row.cells.isEmpty() || row.cells[0].cssClass.isEmpty()
                             ? textStyle(!row.cells.isEmpty() && row.cells[0].bold)
                             : style(row.cells[0].cssClass, row.cells[0].bold);
        // Section -1 marks entries that belong to no table, so paint pins no header over them.
        append(Kind::Text, row.start, -1, lines * s.metrics.lineSpacing() + kGap / 2);
    }
    return true;
}

// Reads until the document ends (false) or the time is used up (true). The clock is checked only
// every 32 rows to keep the check cheap.
bool ListScreenLayout::readMore(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (int n = 1;; ++n) {
        if (!readRow())
            return false;
        if (n % 32 == 0 && clock.elapsed() >= milliseconds)
            return true;
    }
}

void ListScreenLayout::readRows(int count)
{
    for (int n = 0; n < count && readRow(); ++n) {
    }
}

void ListScreenLayout::readThrough(double height)
{
    while (m_height < height && readRow()) {
    }
}

// The width the content needs: the head (left logo, title, right logo) or the table with the
// widest sum of wanted columns, whichever is wider, plus both margins.
double ListScreenLayout::neededWidth() const
{
    double widest = m_textLeft - kMargin + m_titleStyle.metrics.horizontalAdvance(m_indexer.title())
                    + (m_logos[1].isNull() ? 0 : kGap + m_logos[1].width());
    for (const Section &section : m_sections) {
        double sum = 0;
        for (double w : section.wanted)
            sum += w;
        widest = std::max(widest, sum);
    }
    return widest + 2 * kMargin;
}

// Gives one more edge than there are columns, the last being the table's right end. With wanted
// widths summing to 400 and 800 pixels available, the factor is 2 and every column doubles; a
// table wider than the viewport keeps its widths (factor 1).
QList<double> ListScreenLayout::columnLefts(const Section &section) const
{
    // As a table of the full width: what the values leave over widens all
    // columns alike.
    double least = 0;
    for (double w : section.wanted)
        least += w;
    const double available = m_viewportWidth - 2 * kMargin;
    const double factor = least > 0 && least < available ? available / least : 1.0;
    QList<double> lefts;
    lefts.reserve(section.wanted.size() + 1);
    double x = kMargin;
    for (double w : section.wanted) {
        lefts.append(x);
        x += w * factor;
    }
    lefts.append(x);
    return lefts;
}

// The last entry whose top is at or above y; -1 when y lies above the first entry, i.e. in the
// head.
int ListScreenLayout::rowAt(double y) const
{
    const auto it = std::upper_bound(m_entries.cbegin(), m_entries.cend(), y,
                                     [](double value, const Entry &e) { return value < e.top; });
    return int(it - m_entries.cbegin()) - 1;
}

double ListScreenLayout::rowTop(int row) const
{
    // Indexes outside the entries fall back to the bottom of the head.
    return row >= 0 && row < m_entries.size() ? m_entries[row].top : m_headHeight;
}

double ListScreenLayout::rowBottom(int row) const
{
    if (row < 0)
        return m_headHeight;
    // The last entry ends where the layout ends.
    return row + 1 < m_entries.size() ? m_entries[row + 1].top : m_height;
}

// Rows read for drawing are cached by entry; once kKeptRows are held the whole cache is dropped at
// once rather than one row at a time.
const ListRow &ListScreenLayout::row(int index)
{
    auto it = m_rows.constFind(index);
    if (it != m_rows.cend())
        return *it;
    if (m_rows.size() >= kKeptRows)
        m_rows.clear();
    ListRow read;
    m_reader.seek(m_entries[index].start);
    m_reader.next(read);
    return *m_rows.insert(index, read);
}

QString ListScreenLayout::headText() const
{
    QStringList lines{m_indexer.title()};
    lines += m_indexer.headLines();
    return lines.join(QLatin1Char('\n'));
}

// A row's cells joined by tabs; foot entries take their cells from the section.
QString ListScreenLayout::rowText(int index)
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &e = m_entries[index];
    const QList<ListCell> &cells = e.kind == Kind::Foot ? m_sections[e.section].foot : row(index).cells;
    QStringList texts;
    texts.reserve(cells.size());
    for (const ListCell &cell : cells)
        texts.append(cell.text);
    return texts.join(QLatin1Char('\t'));
}

// Case-insensitive search from fromRow on; gives the first matching entry or -1, and -1 for empty
// text.
int ListScreenLayout::find(const QString &text, int fromRow)
{
    if (text.isEmpty())
        return -1;
    // Read in order, past the rows kept for drawing.
    ListRow read;
    bool positioned = false;
    for (int i = std::max(0, fromRow); i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        const QList<ListCell> *cells = nullptr;
        if (e.kind == Kind::Foot) {
            cells = &m_sections[e.section].foot;
        } else {
            // A single seek suffices: the entries that have a file row follow one another in the
            // file, so each next read gives the following entry's row; feet are taken from their
            // section without reading.
            if (!positioned) {
                m_reader.seek(e.start);
                positioned = true;
            }
            m_reader.next(read);
            cells = &read.cells;
        }
        for (const ListCell &cell : *cells) {
            if (cell.text.contains(text, Qt::CaseInsensitive))
                return i;
        }
    }
    return -1;
}

void ListScreenLayout::drawHead(QPainter &painter)
{
    if (!m_logos[0].isNull())
        painter.drawImage(QPointF(kMargin, kMargin), m_logos[0]);
    if (!m_logos[1].isNull())
        painter.drawImage(QPointF(std::max(m_viewportWidth, neededWidth()) - kMargin - m_logos[1].width(), kMargin),
                          m_logos[1]);
    painter.setPen(Qt::black);
    painter.setFont(m_titleStyle.font);
    double y = kMargin + m_titleStyle.metrics.ascent();
    painter.drawText(QPointF(m_textLeft, y), m_indexer.title());
    y += m_titleStyle.metrics.descent() + kGap;
    const Style &text = textStyle(false);
    painter.setFont(text.font);
    for (const QString &line : m_indexer.headLines()) {
        painter.drawText(QPointF(m_textLeft, y + text.metrics.ascent()), line);
        y += text.metrics.lineSpacing();
    }
}

void ListScreenLayout::drawCells(QPainter &painter, const QList<ListCell> &cells, const Section &section,
                                 const QRectF &box, bool foot)
{
    QList<double> lefts = columnLefts(section);
    qsizetype columns = section.wanted.size();
    // The foot gives each cell after the first a quarter of the table's width, and the first takes
    // what remains. With a width of 800 and 3 cells the edges are at 0, 400, 600 and 800 from the
    // left.
    if (foot) {
        // The foot has its own columns: the first takes what the others leave.
        const double left = lefts.first();
        const double width = lefts.last() - left;
        columns = cells.size();
        lefts.clear();
        for (qsizetype c = 0; c < columns; ++c)
            lefts.append(c == 0 ? left : left + width - width / 4 * (columns - c));
        lefts.append(left + width);
    }
    // Cells beyond the columns are not drawn.
    const qsizetype drawn = std::min<qsizetype>(cells.size(), columns);
    for (qsizetype c = 0; c < drawn; ++c) {
        const ListCell &cell = cells[c];
        const Style &s = style(cell.cssClass, cell.bold);
        double right = lefts[c + 1];
        // The last cell of a short row (a group heading) may take the rest
        // of the row for its text; values stay in their column.
        if (c == drawn - 1 && drawn < columns && cell.alignment == 'l'
            && widestLine(cell.text, s.metrics) + 2 * kPadX + 1 > right - lefts[c])
            right = lefts[columns];
        const QRectF cellBox(lefts[c], box.top(), right - lefts[c], box.height());
        if (s.background.isValid())
            painter.fillRect(cellBox, s.background);
        painter.setPen(kBorder);
        painter.drawRect(cellBox.adjusted(0, 0, -1, -1));
        painter.setFont(s.font);
        painter.setPen(s.color);
        // Each line that does not fit inside the padding and border is cut with an ellipsis at its
        // right end.
        const double inner = cellBox.width() - 2 * kPadX - 1;
        double baseline = cellBox.top() + kPadY + s.metrics.ascent();
        for (const QStringView part : QStringView(cell.text).tokenize(u'\n')) {
            QString line = part.toString();
            double width = s.metrics.horizontalAdvance(line);
            if (width > inner) {
                line = s.metrics.elidedText(line, Qt::ElideRight, inner);
                width = s.metrics.horizontalAdvance(line);
            }
            double x = cellBox.left() + kPadX;
            // 'r' aligns to the right padding, 'c' centers in the whole box; any other value
            // aligns left.
            if (cell.alignment == 'r')
                x = cellBox.right() - kPadX - 1 - width;
            else if (cell.alignment == 'c')
                x = cellBox.left() + (cellBox.width() - width) / 2;
            painter.drawText(QPointF(x, baseline), line);
            baseline += s.metrics.lineSpacing();
        }
    }
}

void ListScreenLayout::paint(QPainter &painter, const QRectF &area, double viewTop, const QColor &background,
                             int selectedFrom, int selectedTo, const QColor &selection)
{
    if (!m_open)
        return;
    if (area.top() < m_headHeight)
        drawHead(painter);
    if (m_entries.isEmpty())
        return;
    // Only the entries that overlap the area are drawn; both ends are clamped to the existing
    // entries.
    const int first = std::max(0, rowAt(area.top()));
    const int last = std::min(int(m_entries.size()) - 1, std::max(0, rowAt(area.bottom())));
    // Rows reach the right end of the viewport or of the content, whichever is wider, so
    // backgrounds and selection span the whole line.
    const double right = std::max(m_viewportWidth, neededWidth());
    for (int i = first; i <= last; ++i) {
        const Entry &e = m_entries[i];
        QRectF box(0, e.top, right, rowBottom(i) - e.top);
        switch (e.kind) {
        case Kind::Header:
            box.setTop(box.top() + kGap);
            drawCells(painter, row(i).cells, m_sections[e.section], box, false);
            break;
        case Kind::Data:
            drawCells(painter, row(i).cells, m_sections[e.section], box, false);
            break;
        case Kind::Foot:
            drawCells(painter, m_sections[e.section].foot, m_sections[e.section], box, true);
            break;
        case Kind::Text: {
            double x = kMargin;
            for (const ListCell &cell : row(i).cells) {
                const Style &s = cell.cssClass.isEmpty() ? textStyle(cell.bold) : style(cell.cssClass, cell.bold);
                painter.setFont(s.font);
                painter.setPen(s.color);
                double baseline = e.top + s.metrics.ascent();
                for (const QStringView line : QStringView(cell.text).tokenize(u'\n')) {
                    painter.drawText(QPointF(x, baseline), line.toString());
                    baseline += s.metrics.lineSpacing();
                }
                x += widestLine(cell.text, s.metrics) + 2 * kPadX;
            }
            break;
        }
        }
        // The selection is filled over the row after it was drawn.
        if (selectedFrom >= 0 && i >= selectedFrom && i <= selectedTo)
            painter.fillRect(QRectF(0, e.top, right, rowBottom(i) - e.top), selection);
    }
    // The header of the table in view stays at the top while its rows
    // scroll under it.
    const int topRow = rowAt(viewTop);
    // No header is pinned while the view's top is in the head, on an entry outside any table, or
    // on the header row itself, which is then shown in place.
    if (topRow < 0 || m_entries[topRow].section < 0 || m_entries[topRow].kind == Kind::Header)
        return;
    const Section &section = m_sections[m_entries[topRow].section];
    const QRectF header(0, viewTop, right, cellsHeight(section.header));
    if (!header.intersects(area))
        return;
    // Filling with the view's background first hides the rows that scroll under the pinned header.
    painter.fillRect(header, background);
    drawCells(painter, section.header, section, header, false);
}

} // namespace vk
