#pragma once

#include "lists/core/listtablereader.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

namespace vk {

// A list document laid out for the screen row by row, as it is read: only
// where each row begins in the file and where it stands on the screen are
// kept; the rows in view are read again from the file when they are drawn.
// So a list of any size shows its first rows at once, the rest comes in
// while the user works, and memory does not grow with the document.
// Coordinates are pixels of the screen; values stay on one line (a value
// wider than its column is narrowed).
class ListScreenLayout
{
public:
    // False when the file cannot be read or is no list document.
    bool open(const QString &filePath);
    void close();
    bool isOpen() const { return m_open; }
    QString fileName() const { return m_filePath; }

    // Reads and lays out rows for about the time given; false once the
    // whole document has been read.
    bool readMore(int milliseconds);
    // Reads on until the rows laid out reach the height, or the end.
    void readThrough(double height);
    // Reads so many rows more (fewer at the end).
    void readRows(int count);
    // The rows of a table measured for its column widths.
    static constexpr int kSampleRows = 300;
    bool isComplete() const { return m_complete; }
    // How far the file has been read, 0 to 1.
    double progress() const;

    // The rows laid out so far (the foot of a table counts as a row).
    int rowCount() const { return int(m_entries.size()); }
    // The height of everything laid out so far.
    double height() const { return m_height; }
    // The width the widest table needs; the tables fill the viewport when
    // it is wider.
    double neededWidth() const;
    void setViewportWidth(double width) { m_viewportWidth = width; }

    // The row at the height; -1 above the first, the last one below it.
    int rowAt(double y) const;
    double rowTop(int row) const;
    double rowBottom(int row) const;

    // Draws the part of the layout in the area (layout coordinates) of a
    // view whose top is at viewTop (the header of the table in view is
    // repeated there on the background); rows from-to (inclusive, -1 none)
    // are marked as selected.
    void paint(QPainter &painter, const QRectF &area, double viewTop, const QColor &background, int selectedFrom,
               int selectedTo, const QColor &selection);

    // The text of the title and the lines under it.
    QString headText() const;
    // The cells of a row as plain text, separated by tabs.
    QString rowText(int row);
    // The first row from the given one on whose text contains the text;
    // -1 when none of the rows laid out does.
    int find(const QString &text, int fromRow);

private:
    struct Style
    {
        QFont font;
        QFontMetricsF metrics{QFont()};
        QColor color;
        QColor background;
    };
    struct Section
    {
        QList<ListCell> header;
        QList<ListCell> foot;
        QList<double> wanted; // widest value of each column seen in the sample
        int sampled = 0;
    };
    enum class Kind : quint8 { Data, Header, Text, Foot };
    struct Entry
    {
        qint64 start;  // where the row begins in the file; -1 for a foot
        double top;    // on the screen
        int section;   // the table the row belongs to, -1 none
        Kind kind;
    };

    // Reads and lays out the next row; false at the end.
    bool readRow();
    const Style &style(const QString &cssClass, bool bold);
    const Style &textStyle(bool bold);
    double cellsHeight(const QList<ListCell> &cells);
    void measure(Section &section, const QList<ListCell> &cells);
    QList<double> columnLefts(const Section &section) const;
    void append(Kind kind, qint64 start, int section, double height);
    void endSection();
    const ListRow &row(int index);
    void drawCells(QPainter &painter, const QList<ListCell> &cells, const Section &section, const QRectF &box,
                   bool foot);
    void drawHead(QPainter &painter);
    // The logos of the head (left, right) as the document names them.
    void readLogos();

    bool m_open = false;
    bool m_complete = false;
    QString m_filePath;
    ListTableReader m_indexer; // reads on for the layout
    ListTableReader m_reader;  // reads the rows that are drawn or searched
    QList<Entry> m_entries;
    QList<Section> m_sections;
    int m_currentSection = -1;
    double m_height = 0;
    double m_headHeight = 0;
    QImage m_logos[2]; // left, right
    double m_textLeft = 0;
    double m_viewportWidth = 0;
    QHash<QString, Style> m_styles[2];
    Style m_titleStyle;
    // The rows drawn last: scrolling a little reads only the new ones.
    QHash<int, ListRow> m_rows;
};

} // namespace vk
