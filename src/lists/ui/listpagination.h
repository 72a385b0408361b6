#pragma once

#include "lists/core/listtablereader.h"
#include "lists/core/pagesetup.h"
#include "pagedocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <memory>

class QPainter;

namespace vk {

// A list document laid out on paper by rows: a row never spans two pages,
// so each page is laid out on its own (title, the table's header row, the
// rows that fit, the table's foot, the page footer "Seite n von m" with the
// list's name and "Stand"). Only where each page begins is kept; a page is
// drawn by reading its rows again, so memory does not grow with the list.
// Values (numbers, dates, codes) stay on one line; only free texts wrap.
class ListPagination
{
public:
    ListPagination();
    ~ListPagination();

    // False when the file cannot be read or is no list document.
    bool open(const QString &filePath);
    // Whether the list's first table needs more than the width of the
    // paper's short side (after the margins) to keep its values whole.
    bool wantsLandscape(const PageSetup &margins) const;
    // Starts the layout for the paper (in the printer's pixels) and margins.
    void setPaper(const PaperMetrics &paper, const PageSetup &margins);

    // Lays out one more page; false when all pages were laid out already.
    bool layoutNextPage();
    // Lays out pages until there are more than index, or all.
    void layoutThrough(int index);
    bool isComplete() const { return m_complete; }
    // The pages laid out so far.
    int pageCount() const { return int(m_pages.size()); }
    // Draws a laid-out page in the printer's coordinates (origin at the
    // corner of the printable area); the footer counts the pages once all
    // are laid out.
    void drawPage(QPainter &painter, int index);
    const PaperMetrics &paper() const { return m_paper; }
    // The tables met so far and the widths of their columns on paper, in cm.
    int sectionCount() const { return int(m_sections.size()); }
    QList<double> columnWidthsCm(int section) const;

    // The units of the layout: a tenth of a point.
    static constexpr double kUnitsPerInch = 720.0;

private:
    struct Style
    {
        QFont font;
        QFontMetricsF metrics{QFont()};
        QColor color;
        QColor background;
        // The advance of each character met so far: a list measures
        // millions of short values, and without kerning a text's width is
        // the sum of its characters'.
        mutable QHash<char16_t, double> advances;
        double width(QStringView text) const;
    };
    struct Section
    {
        QList<ListCell> header;
        QList<ListCell> foot;
        QList<double> widths; // in layout units, before the scale
        QList<double> least;  // what each column needs at least
        QList<double> wanted; // what a free text needs to stay on one line
        QList<bool> wraps;
        double scale = 1.0;  // below 1 when even the narrowest columns are too wide
        double headerHeight = 0;
        double footHeight = 0;
    };
    struct PageStart
    {
        qint64 offset = 0;
        int section = -1;     // the table the page continues, -1 none
        int sectionsSeen = 0; // tables begun before the page
    };

    const Style &style(const QString &cssClass, bool bold);
    Section makeSection(const ListRow &header, qint64 rowsFrom);
    // Sets the widths of the columns for the width of the page.
    void fitSection(Section &section) const;
    QList<double> cellLefts(const Section &section) const;
    // Lines of a text in the width; wrapping only where allowed.
    QStringList lines(const QString &text, const Style &style, double width, bool wrap) const;
    double cellHeight(const ListCell &cell, double width, bool wrap);
    double rowHeight(const QList<ListCell> &cells, const Section *section, bool header);
    void drawRow(QPainter *painter, const QList<ListCell> &cells, const Section *section, double y, double height,
                 bool header);
    void drawCell(QPainter *painter, const ListCell &cell, const QRectF &box, bool wrap);
    // The bars of a Code 128 symbol, its quiet zones within the width.
    void drawBarcode(QPainter *painter, const QString &text, const QPointF &topLeft, double width);
    double titleHeight(bool firstPage);
    void drawTitle(QPainter *painter, bool firstPage);
    void drawFooter(QPainter *painter, int index);
    // Lays out (painter null) or draws the page that begins at start; gives
    // where the next page begins, or false at the end of the document.
    bool fillPage(const PageStart &start, int index, QPainter *painter, PageStart *next);

    ListTableReader m_reader;
    // The first table, measured on open for the choice of the orientation.
    std::unique_ptr<Section> m_firstSection;
    QString m_filePath;
    PaperMetrics m_paper;
    QHash<QString, Style> m_styles[2]; // normal, bold
    const QFont *m_painterFont = nullptr;
    QList<Section> m_sections;
    QList<PageStart> m_pages;
    PageStart m_next;
    bool m_complete = false;
    // The sheet in layout units.
    double m_sheetWidth = 0;
    double m_sheetHeight = 0;
    double m_left = 0;
    double m_right = 0;
    double m_top = 0;
    double m_bottom = 0;
};

} // namespace vk
