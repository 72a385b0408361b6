/*
 * Breaks a list file into printed pages and paints them, working in its own units of kUnitsPerInch
 * to the inch. Rows come from ListTableReader; each header row opens a Section whose column widths
 * are measured from sample rows and fitted between the margins. open must come before setPaper,
 * because setPaper resets the pages and sets the walk to start at the body. layoutNextPage walks
 * the file one page at a time without painting, recording where each page starts (file offset,
 * current section, sections seen). drawPage repeats the same walk in fillPage from that start with
 * a painter, so painted pages break exactly where layout put them. Styles are cached per CSS class
 * and weight, each with its own cache of character advances.
 */
#include "listpagination.h"

#include "lists/core/barcode.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vk {

namespace {

constexpr double kUnits = ListPagination::kUnitsPerInch;

// Example: 2.54 cm gives exactly kUnits.
double cm(double centimetres)
{
    return centimetres / 2.54 * kUnits;
}

// Room inside a cell.
constexpr double kPadX = 20;
constexpr double kPadY = 10;
// The rows of a table measured for its column widths.
constexpr int kSampleRows = 400;
// ... and from so many spots further on, so many rows each.
constexpr int kSampleSpots = 16;
// So at most 400 + 16 × 40 = 1040 rows are measured per table.
constexpr int kSpotRows = 40;
// A free text column needs at least this much (its longest word may be more).
constexpr double kMostForAWord = kUnits * 1.2;
// Barcodes for hand scanners: a module of 0.3 mm, bars 8 mm high.
const double kBarcodeModule = cm(0.03);
const double kBarcodeHeight = cm(0.8);

double barcodeWidth(const QString &text)
{
    const Code128 code = Code128::encode(text);
    // 0 when the text cannot be encoded, so no room is kept for it.
    return code.isEmpty() ? 0 : code.modulesWithQuietZones() * kBarcodeModule;
}

// The count columns leave room to write a count in.
const double kCountColumnWidth = cm(2.5);
// The foot of the count list leaves room to sign.
const double kFootHeight = cm(1.3);
// The heading and the page footer, in points.
constexpr double kTitlePoints = 11.25;
constexpr double kFooterPoints = 7.5;
constexpr double kLine = 5; // half a point

bool isBlank(QChar c)
{
    // Only the space and the no-break space split words; tabs and other spaces do not.
    return c == QLatin1Char(' ') || c == QChar(0xA0);
}

// Free texts may wrap; every other column holds values that must stay whole.
bool isFreeText(const QString &caption)
{
    static const QSet<QString> freeTexts = {
        QStringLiteral("Typ"),       QStringLiteral("Bez."),     QStringLiteral("Bezeichnung"),
        QStringLiteral("Hersteller"), QStringLiteral("Herst."),  QStringLiteral("Standort"),
        QStringLiteral("Bemerkung"), QStringLiteral("Text"),
    };
    // simplified() lets captions with extra or trailing blanks match, e.g. "Bez. ".
    return freeTexts.contains(caption.simplified());
}

bool isCountColumn(const QString &caption)
{
    return caption.startsWith(u"Gezählt");
}

} // namespace

double ListPagination::Style::width(QStringView text) const
{
    // Sums advances one character at a time, measuring each character only once; kerning is
    // switched off in style(), so neighbours do not change a character's advance.
    double sum = 0;
    for (const QChar c : text) {
        auto it = advances.constFind(c.unicode());
        if (it == advances.cend())
            it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
        sum += *it;
    }
    return sum;
}

namespace {

// The widest word and the widest line of a text.
double widestWord(const QString &text, const auto &style)
{
    // Splits at blanks and newlines; runs of blanks yield empty words of width 0, e.g. "ab  c" is
    // "ab", "", "c".
    double widest = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isBlank(text[i]) || text[i] == QLatin1Char('\n')) {
            widest = std::max(widest, style.width(QStringView(text).sliced(from, i - from)));
            from = i + 1;
        }
    }
    return widest;
}

double widestLine(const QString &text, const auto &style)
{
    double widest = 0;
    for (const QStringView line : QStringView(text).tokenize(u'\n'))
        widest = std::max(widest, style.width(line));
    return widest;
}

} // namespace

ListPagination::ListPagination() = default;
ListPagination::~ListPagination() = default;

const ListPagination::Style &ListPagination::style(const QString &cssClass, bool bold)
{
    // Index 1 holds the bold styles; a class used both plain and bold is made twice.
    QHash<QString, Style> &styles = m_styles[bold ? 1 : 0];
    auto it = styles.find(cssClass);
    if (it != styles.end())
        return *it;
    const ListCellStyle source = m_reader.style(cssClass);
    Style made;
    made.font = QFont(QStringLiteral("Arial"));
    made.font.setStyleHint(QFont::SansSerif);
    made.font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: the "ff" of "Differenz" stays two letters that a PDF
    // reader finds; plain Latin text needs no shaping and is drawn faster.
    made.font.setStyleStrategy(QFont::PreferNoShaping);
    made.font.setKerning(false);
    // The document's sizes are pixels of 96 per inch.
    made.font.setPixelSize(std::max(1, int(std::lround(source.fontPixels / 96.0 * kUnits))));
    made.font.setBold(bold || source.bold);
    made.font.setItalic(source.italic);
    made.metrics = QFontMetricsF(made.font);
    made.color = source.color;
    made.background = source.background;
    return *styles.insert(cssClass, made);
}

bool ListPagination::open(const QString &filePath)
{
    // State is cleared even when the file then fails to open.
    m_filePath = filePath;
    m_pages.clear();
    m_sections.clear();
    m_complete = false;
    m_firstSection.reset();
    if (!m_reader.open(filePath))
        return false;
    ListRow row;
    // Only a list that starts with a table gets m_firstSection, which wantsLandscape needs.
    if (m_reader.next(row) && row.kind == ListRow::Header)
        m_firstSection = std::make_unique<Section>(makeSection(row, m_reader.bodyStart()));
    // The row read above is read again by the first layout pass.
    m_reader.seek(m_reader.bodyStart());
    return true;
}

ListPagination::Section ListPagination::makeSection(const ListRow &header, qint64 headerStart)
{
    // least is the narrowest a column may be, wanted its natural width; fitSection works between
    // the two.
    Section section;
    section.header = header.cells;
    section.foot = header.foot;
    const qsizetype columns = header.cells.size();
    section.least.resize(columns);
    section.wanted.resize(columns);
    section.wraps.resize(columns);
    for (qsizetype c = 0; c < columns; ++c) {
        const ListCell &cell = header.cells[c];
        section.wraps[c] = isFreeText(cell.text);
        // Captions wrap between words, never inside one.
        section.least[c] = widestWord(cell.text, style(cell.cssClass, cell.bold)) + 2 * kPadX;
        if (isCountColumn(cell.text))
            section.least[c] = std::max(section.least[c], kCountColumnWidth);
        section.wanted[c] = section.least[c];
    }
    // The first rows of the table and rows from spots all over the rest of
    // the document tell how wide its values are (rows of another table do
    // not fit its columns and are left out).
    ListTableReader sampler;
    if (!sampler.open(m_filePath))
        return section;
    sampler.seek(headerStart);
    ListRow row;
    sampler.next(row); // the header itself
    for (int spot = 0; spot <= kSampleSpots; ++spot) {
        // Spot k starts at the first row from headerStart + (size - headerStart) × k / 17; e.g. a
        // header at 1000 in a file of 18000 gives spot 1 at 2000. A spot that finds no row is
        // skipped.
        if (spot > 0 && !sampler.seekRowFrom(headerStart + (sampler.size() - headerStart) * spot / (kSampleSpots + 1)))
            continue;
        const int count = spot == 0 ? kSampleRows : kSpotRows;
        // Reading from a spot stops at its first row that is not data, such as the next header.
        for (int n = 0; n < count && sampler.next(row) && row.kind == ListRow::Data; ++n) {
            // The first sample accepts short rows (group headings); later spots take only full
            // rows.
            if (row.cells.size() > columns || (spot > 0 && row.cells.size() != columns))
                continue;
            // A short row's last cell takes the rest of the row.
            const qsizetype measured = row.cells.size() < columns ? row.cells.size() - 1 : columns;
            for (qsizetype c = 0; c < measured; ++c) {
                const ListCell &cell = row.cells[c];
                const Style &metrics = style(cell.cssClass, cell.bold);
                if (section.wraps[c]) {
                    // A long word in a free text raises least by at most kMostForAWord; anything
                    // wider is wrapped or squeezed when drawn.
                    section.least[c] = std::max(section.least[c],
                                                std::min(kMostForAWord, widestWord(cell.text, metrics)) + 2 * kPadX);
                    section.wanted[c] = std::max(section.wanted[c], widestLine(cell.text, metrics) + 2 * kPadX);
                } else {
                    section.least[c] = std::max(section.least[c], widestLine(cell.text, metrics) + 2 * kPadX);
                    if (!cell.barcode.isEmpty())
                        section.least[c] = std::max(section.least[c], barcodeWidth(cell.barcode) + 2 * kPadX);
                    section.wanted[c] = section.least[c];
                }
            }
        }
    }
    return section;
}

void ListPagination::fitSection(Section &section) const
{
    // Example: available 100 and least 60. With growth 30, each column gets its full growth and
    // the last 10 go to all columns by width. With growth 60, each column gets 40/60 of its growth
    // and nothing is left.
    const double available = m_right - m_left;
    const qsizetype columns = section.least.size();
    double least = 0;
    double growth = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        least += section.least[c];
        growth += section.wanted[c] - section.least[c];
    }
    section.widths = section.least;
    section.scale = 1.0;
    // A table with no columns keeps empty widths and scale 1.
    if (least <= 0)
        return;
    if (least > available) {
        // Too wide even so: the table is printed smaller, values still whole.
        section.scale = available / least;
        return;
    }
    double extra = available - least;
    if (growth > 0) {
        const double share = std::min(1.0, extra / growth);
        for (qsizetype c = 0; c < columns; ++c)
            section.widths[c] += (section.wanted[c] - section.least[c]) * share;
        extra -= std::min(extra, growth);
    }
    // What is left widens all columns alike: the table fills the page.
    double total = 0;
    // total is positive here, since least was.
    for (double w : section.widths)
        total += w;
    for (qsizetype c = 0; c < columns; ++c)
        section.widths[c] += extra * section.widths[c] / total;
}

bool ListPagination::wantsLandscape(const PageSetup &margins) const
{
    // Only the first table decides; a list starting with text stays portrait.
    if (!m_firstSection)
        return false;
    // The short side of A4.
    const double portrait = cm(21.0 - margins.marginLeft - margins.marginRight);
    double least = 0;
    for (double w : m_firstSection->least)
        least += w;
    return least > portrait;
}

void ListPagination::setPaper(const PaperMetrics &paper, const PageSetup &margins)
{
    m_paper = paper;
    // Paper sizes arrive in device pixels at the printer's resolution and are turned into units
    // here.
    m_sheetWidth = paper.paper.width() / paper.dpiX * kUnits;
    m_sheetHeight = paper.paper.height() / paper.dpiY * kUnits;
    const QSizeF printable = paper.printable.isEmpty() ? paper.paper : paper.printable;
    const double offsetX = paper.printableOffset.x() / paper.dpiX * kUnits;
    const double offsetY = paper.printableOffset.y() / paper.dpiY * kUnits;
    const double rightOff = (paper.paper.width() - paper.printableOffset.x() - printable.width()) / paper.dpiX * kUnits;
    const double bottomOff = (paper.paper.height() - paper.printableOffset.y() - printable.height()) / paper.dpiY * kUnits;
    // Each margin is at least the printer's unprintable edge, e.g. a 1 cm left margin on a printer
    // that cannot print the first 1.27 cm becomes 1.27 cm.
    m_left = std::max(cm(margins.marginLeft), offsetX);
    m_right = m_sheetWidth - std::max(cm(margins.marginRight), rightOff);
    m_top = std::max(cm(margins.marginTop), offsetY);
    m_bottom = m_sheetHeight - std::max(cm(margins.marginBottom), bottomOff);
    m_pages.clear();
    m_sections.clear();
    m_complete = false;
    // The walk starts at the body with no table open and no sections seen.
    m_next = PageStart{m_reader.bodyStart(), -1, 0};
}

QList<double> ListPagination::cellLefts(const Section &section) const
{
    // Returns columns + 1 edges, the last being the table's width; e.g. widths 10, 20 give 0, 10,
    // 30.
    QList<double> lefts;
    double x = 0;
    for (double w : section.widths) {
        lefts.append(x);
        x += w;
    }
    lefts.append(x);
    return lefts;
}

QStringList ListPagination::lines(const QString &text, const Style &style, double width, bool wrap) const
{
    QStringList result;
    // Single-line text that fits (or must not wrap) is returned as it is, without splitting.
    if (!text.contains(QLatin1Char('\n')) && (!wrap || style.width(text) <= width))
        return {text};
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap || style.width(paragraph) <= width) {
            result.append(paragraph);
            continue;
        }
        // Greedy, between words; a word longer than the line stands alone.
        QString line;
        qsizetype from = 0;
        while (from < paragraph.size()) {
            qsizetype end = from;
            while (end < paragraph.size() && !isBlank(paragraph[end]))
                ++end;
            const QString word = paragraph.mid(from, end - from);
            // Runs of blanks between words become one space in a wrapped line.
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && style.width(candidate) > width) {
                result.append(line);
                line = word;
            } else {
                line = candidate;
            }
            from = end;
            while (from < paragraph.size() && isBlank(paragraph[from]))
                ++from;
        }
        result.append(line);
    }
    return result;
}

double ListPagination::cellHeight(const ListCell &cell, double width, bool wrap)
{
    const Style &s = style(cell.cssClass, cell.bold);
    // Without wrapping only the text's own newlines count; e.g. two lines give 2 × lineSpacing + 2
    // × kPadY.
    const qsizetype count = wrap ? lines(cell.text, s, width - 2 * kPadX, wrap).size() : cell.text.count(QLatin1Char('\n')) + 1;
    // A barcode adds its height plus one padding below the text.
    const double barcode = cell.barcode.isEmpty() ? 0 : kBarcodeHeight + kPadY;
    return count * s.metrics.lineSpacing() + 2 * kPadY + barcode;
}

double ListPagination::rowHeight(const QList<ListCell> &cells, const Section *section, bool header)
{
    // Heights are in the section's unscaled units; callers multiply by the section's scale.
    double height = 0;
    if (!section) {
        // Without a table the cells stand one under another at full width, so their heights add
        // up.
        for (const ListCell &cell : cells)
            height += cellHeight(cell, m_right - m_left, true);
        return height;
    }
    const QList<double> lefts = cellLefts(*section);
    const qsizetype columns = section->widths.size();
    for (qsizetype c = 0; c < cells.size() && c < columns; ++c) {
        const bool last = c == cells.size() - 1;
        const double width = (last ? lefts[columns] : lefts[c + 1]) - lefts[c];
        // Headers always wrap, and so does the last cell of a short row, since it spans to the
        // table's right edge.
        const bool wrap = header || section->wraps[c] || (last && c < columns - 1);
        height = std::max(height, cellHeight(cells[c], width, wrap));
    }
    return height;
}

void ListPagination::drawCell(QPainter *painter, const ListCell &cell, const QRectF &box, bool wrap)
{
    const Style &s = style(cell.cssClass, cell.bold);
    if (s.background.isValid())
        painter->fillRect(box, s.background);
    const double inner = box.width() - 2 * kPadX;
    // The font is set only when it changes; drawRow and drawPage clear m_painterFont after
    // painter->restore, which brings back an older font.
    if (m_painterFont != &s.font) {
        painter->setFont(s.font);
        m_painterFont = &s.font;
    }
    painter->setPen(s.color);
    double baseline = box.top() + kPadY + s.metrics.ascent();
    for (const QString &line : lines(cell.text, s, inner, wrap)) {
        if (!line.isEmpty()) {
            const double width = s.width(line);
            if (width > inner) {
                // A value wider than its column is narrowed, not broken.
                painter->save();
                painter->translate(box.left() + kPadX, baseline);
                painter->scale(inner / width, 1.0);
                painter->drawText(QPointF(0, 0), line);
                painter->restore();
            } else {
                double x = box.left() + kPadX;
                // 'r' aligns right and 'c' centres; any other value aligns left.
                if (cell.alignment == 'r')
                    x = box.right() - kPadX - width;
                else if (cell.alignment == 'c')
                    x = box.left() + (box.width() - width) / 2;
                painter->drawText(QPointF(x, baseline), line);
            }
        }
        // Empty lines still take their line height.
        baseline += s.metrics.lineSpacing();
    }
    if (!cell.barcode.isEmpty())
        drawBarcode(painter, cell.barcode, QPointF(box.left() + kPadX, baseline - s.metrics.ascent() + kPadY), inner);
}

void ListPagination::drawBarcode(QPainter *painter, const QString &text, const QPointF &topLeft, double width)
{
    const Code128 code = Code128::encode(text);
    if (code.isEmpty())
        return;
    // Narrower only where the table had to be printed smaller anyway.
    const double module = std::min(kBarcodeModule, width / code.modulesWithQuietZones());
    // Bar positions are in modules from the end of the left quiet zone.
    const double left = topLeft.x() + Code128::kQuietModules * module;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (const Code128::Bar &bar : code.bars())
        painter->drawRect(QRectF(left + bar.x * module, topLeft.y(), bar.width * module, kBarcodeHeight));
    painter->restore();
}

void ListPagination::drawRow(QPainter *painter, const QList<ListCell> &cells, const Section *section, double y,
                             double height, bool header)
{
    if (!section) {
        for (const ListCell &cell : cells) {
            const double h = cellHeight(cell, m_right - m_left, true);
            drawCell(painter, cell, QRectF(m_left, y, m_right - m_left, h), true);
            y += h;
        }
        return;
    }
    const QList<double> lefts = cellLefts(*section);
    const qsizetype columns = section->widths.size();
    painter->save();
    // Cells are drawn in the section's unscaled units; the row's height comes in scaled, so it is
    // divided back.
    painter->translate(m_left, y);
    painter->scale(section->scale, section->scale);
    const double h = height / section->scale;
    painter->setPen(QPen(QColor(130, 130, 130), kLine));
    for (qsizetype c = 0; c < cells.size() && c < columns; ++c) {
        const bool last = c == cells.size() - 1;
        const double right = last ? lefts[columns] : lefts[c + 1];
        const bool wrap = header || section->wraps[c] || (last && c < columns - 1);
        drawCell(painter, cells[c], QRectF(lefts[c], 0, right - lefts[c], h), wrap);
    }
    // The borders are drawn after all cells, so cell backgrounds do not cover them.
    painter->setPen(QPen(QColor(130, 130, 130), kLine));
    painter->setBrush(Qt::NoBrush);
    const qsizetype drawn = std::min<qsizetype>(cells.size(), columns);
    for (qsizetype c = 0; c < drawn; ++c) {
        // The last drawn cell's border reaches the table's right edge, like its text.
        const double right = c == drawn - 1 ? lefts[columns] : lefts[c + 1];
        painter->drawRect(QRectF(lefts[c], 0, right - lefts[c], h));
    }
    painter->restore();
    m_painterFont = nullptr;
}

double ListPagination::titleHeight(bool firstPage)
{
    const Style &title = style(QStringLiteral("th"), true);
    const Style &text = style(QStringLiteral("kleinnormal"), false);
    // The th style's line spacing is scaled to the pixel size drawTitle really uses, kTitlePoints
    // × 10.
    const double titleLine = title.metrics.lineSpacing() * kTitlePoints * 10 / title.font.pixelSize();
    double height = titleLine + kPadY * 2;
    // Only the first page carries the head lines under the title.
    if (firstPage)
        height += m_reader.headLines().size() * text.metrics.lineSpacing() + kPadY * 2;
    return height;
}

void ListPagination::drawTitle(QPainter *painter, bool firstPage)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPixelSize(int(kTitlePoints * 10));
    font.setBold(true);
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(Qt::black);
    double y = m_top + metrics.ascent();
    painter->drawText(QPointF(m_left, y), m_reader.title());
    y += metrics.descent() + kPadY * 2;
    if (!firstPage)
        return;
    const Style &text = style(QStringLiteral("kleinnormal"), false);
    painter->setFont(text.font);
    for (const QString &line : m_reader.headLines()) {
        painter->drawText(QPointF(m_left, y + text.metrics.ascent()), line);
        y += text.metrics.lineSpacing();
    }
}

void ListPagination::drawFooter(QPainter *painter, int index)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPixelSize(int(kFooterPoints * 10));
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(Qt::black);
    const double baseline = m_bottom - metrics.descent();
    // The total appears only once layout is complete; until then the footer gives the page number
    // alone.
    const QString page = m_complete ? QStringLiteral("Seite %1 von %2").arg(index + 1).arg(pageCount())
                                    : QStringLiteral("Seite %1").arg(index + 1);
    const QString stand = m_reader.stand().isEmpty() ? QString() : QStringLiteral("Stand: ") + m_reader.stand();
    painter->drawText(QPointF(m_left, baseline), m_reader.title());
    // The stand is centred between the margins and the page number right-aligned; the title stands
    // at the left.
    painter->drawText(QPointF((m_left + m_right - metrics.horizontalAdvance(stand)) / 2, baseline), stand);
    painter->drawText(QPointF(m_right - metrics.horizontalAdvance(page), baseline), page);
}

// With a null painter this only measures; layout and painting share this walk, so both break pages
// at the same rows.
bool ListPagination::fillPage(const PageStart &start, int index, QPainter *painter, PageStart *next)
{
    QFont footerFont(QStringLiteral("Arial"));
    footerFont.setPixelSize(int(kFooterPoints * 10));
    // Rows stop above the footer line and its padding.
    const double footerTop = m_bottom - QFontMetricsF(footerFont).lineSpacing() - kPadY * 2;
    if (painter)
        drawTitle(painter, index == 0);
    double y = m_top + titleHeight(index == 0);
    int section = start.section;
    int seen = start.sectionsSeen;
    auto current = [&]() -> const Section * { return section >= 0 ? &m_sections[section] : nullptr; };
    // A page that starts inside a table repeats its header first.
    if (section >= 0) {
        const Section &s = m_sections[section];
        if (painter)
            drawRow(painter, s.header, &s, y, s.headerHeight * s.scale, true);
        y += s.headerHeight * s.scale;
    }
    auto drawFoot = [&] {
        const Section *s = current();
        if (!s || s->foot.isEmpty())
            return;
        if (painter) {
            // The foot's own columns: the first takes what the others leave.
            Section foot = *s;
            // The foot has columns of its own: each a quarter of the width, the first taking the
            // rest, e.g. 3 cells on width W get W/2, W/4, W/4.
            foot.wraps = QList<bool>(s->foot.size(), true);
            const double width = (m_right - m_left) / s->scale;
            foot.widths = QList<double>(s->foot.size(), width / 4);
            if (!foot.widths.isEmpty())
                foot.widths[0] = width - width / 4 * (s->foot.size() - 1);
            drawRow(painter, s->foot, &foot, y, s->footHeight * s->scale, false);
        }
        y += s->footHeight * s->scale;
    };
    int rows = 0;
    bool more = true;
    m_reader.seek(start.offset);
    ListRow row;
    for (;;) {
        if (!m_reader.next(row)) {
            more = false;
            break;
        }
        const Section *s = current();
        // Rows of a table with a foot leave room for the foot below them.
        const double limit = footerTop - (s && !s->foot.isEmpty() ? s->footHeight * s->scale : 0);
        if (row.kind == ListRow::Header) {
            // A header met for the first time makes a new section; when pages are painted again,
            // the sections made during layout are reused by their index.
            if (seen == m_sections.size()) {
                Section made = makeSection(row, row.start);
                fitSection(made);
                made.headerHeight = rowHeight(made.header, &made, true);
                for (const ListCell &cell : made.foot)
                    made.footHeight = std::max({made.footHeight, kFootHeight,
                                                cellHeight(cell, (m_right - m_left) / 4 / made.scale, true)});
                m_sections.append(made);
            }
            const Section &n = m_sections[seen];
            const double needed = (n.headerHeight + n.footHeight + kFootHeight) * n.scale;
            // A new table whose header, foot and one more kFootHeight do not fit goes to the next
            // page; rows > 0 keeps at least one row on each page, so the walk always advances.
            if (rows > 0 && y + needed > footerTop) {
                m_reader.seek(row.start);
                break;
            }
            drawFoot();
            section = seen++;
            if (painter)
                drawRow(painter, n.header, &n, y, n.headerHeight * n.scale, true);
            y += n.headerHeight * n.scale;
            continue;
        }
        const bool inTable = row.kind == ListRow::Data && s;
        const double height = inTable ? rowHeight(row.cells, s, false) * s->scale : rowHeight(row.cells, nullptr, false);
        // A group heading (a short row) stays with the row under it.
        const bool heading = inTable && row.cells.size() < s->widths.size();
        // A heading also needs room for one empty line below it (scaled), so it does not end a
        // page alone.
        const double keep = heading ? rowHeight({ListCell()}, nullptr, false) * s->scale : 0;
        if (rows > 0 && y + height + keep > (inTable ? limit : footerTop)) {
            m_reader.seek(row.start);
            break;
        }
        if (!inTable) {
            // Text between the tables ends the table before it.
            drawFoot();
            section = -1;
        }
        if (painter)
            drawRow(painter, row.cells, inTable ? s : nullptr, y, height, false);
        y += height;
        ++rows;
    }
    // Closes the open table's foot under the page's last row.
    drawFoot();
    if (painter)
        drawFooter(painter, index);
    if (!more)
        return false;
    // The next page starts at the row that did not fit, in the same table.
    next->offset = row.start;
    next->section = section;
    next->sectionsSeen = seen;
    // Nothing but the end of the document left: no page for it.
    ListRow peek;
    m_reader.seek(row.start);
    // False when no row follows, so the caller marks layout complete instead of adding an empty
    // page.
    return m_reader.next(peek);
}

bool ListPagination::layoutNextPage()
{
    if (m_complete)
        return false;
    const PageStart start = m_next;
    PageStart next;
    const int index = pageCount();
    // The page is recorded before it is filled, so the last page is counted even though layout
    // then completes.
    m_pages.append(start);
    if (!fillPage(start, index, nullptr, &next))
        m_complete = true;
    else
        m_next = next;
    return true;
}

void ListPagination::layoutThrough(int index)
{
    // Stops once the page exists or layout is complete, whichever comes first.
    while (pageCount() <= index && layoutNextPage()) {
    }
}

QList<double> ListPagination::columnWidthsCm(int section) const
{
    QList<double> widths;
    for (double w : m_sections.at(section).widths)
        widths.append(w * m_sections.at(section).scale / kUnits * 2.54);
    return widths;
}

void ListPagination::drawPage(QPainter &painter, int index)
{
    if (index < 0 || index >= pageCount())
        return;
    painter.save();
    m_painterFont = nullptr;
    // The painter's origin is the printable area's corner, so the page is first shifted back by
    // that offset in device pixels; units are then scaled to device pixels.
    painter.translate(-m_paper.printableOffset.x(), -m_paper.printableOffset.y());
    painter.scale(m_paper.dpiX / kUnits, m_paper.dpiY / kUnits);
    PageStart next;
    // The rows up to where the next page begins: laid out the same way.
    fillPage(m_pages[index], index, &painter, &next);
    painter.restore();
    m_painterFont = nullptr;
}

} // namespace vk
