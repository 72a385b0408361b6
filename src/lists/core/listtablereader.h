#pragma once

#include <QColor>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

// How a cell class of a list document looks (from the document's style sheet).
struct ListCellStyle
{
    double fontPixels = 12; // at 96 pixels per inch
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    QColor background; // invalid: none
};

struct ListCell
{
    QString text; // plain text; line breaks of the document as '\n'
    QString cssClass;
    char alignment = 'l'; // 'l', 'c' or 'r'
    bool bold = false;    // marked bold inside the cell
};

// One piece of a list document's body, in document order.
struct ListRow
{
    enum Kind {
        Data,   // a row of the current table
        Header, // the header row of a new table (its foot, if any, in foot)
        Text,   // a paragraph or heading between the tables
    };
    Kind kind = Data;
    QList<ListCell> cells;
    QList<ListCell> foot;
    // Where the row begins in the file: reading on from there gives it again.
    qint64 start = 0;
};

// Reads a list document as the list writer writes it (one tag or cell a
// line), row by row, without holding more than the row: the paper layout of
// the lists works on files of any size. The head (title, "Stand" line,
// sort and filter lines, cell styles) is read on open.
class ListTableReader
{
public:
    // False when the file cannot be read or is no list document.
    bool open(const QString &filePath);
    void close() { m_file.close(); }

    QString title() const { return m_title; }
    // The date and time of the "Stand" line.
    QString stand() const { return m_stand; }
    // The lines under the title: "Stand", sort order, filters.
    QStringList headLines() const { return m_headLines; }
    const QHash<QString, ListCellStyle> &styles() const { return m_styles; }
    ListCellStyle style(const QString &cssClass) const;

    // The next row; false at the end of the document.
    bool next(ListRow &row);
    // Continues at a row's start (as given by next()).
    void seek(qint64 position);
    // Continues at the first row that begins at or after the position
    // within the same table; false when the table ends before one.
    bool seekRowFrom(qint64 position);
    qint64 size() const { return m_file.size(); }
    // Where the next row is read from.
    qint64 position() const { return m_file.pos(); }
    // Where the body begins.
    qint64 bodyStart() const { return m_bodyStart; }

    // A cell's text as plain text: tags dropped, <br> a line break,
    // entities decoded, outer blanks trimmed. *bold tells whether it was
    // marked bold.
    static QString plainText(QStringView html, bool *bold = nullptr);

private:
    bool readLine(QString &line, qint64 *start);
    void parseStyleLine(const QString &line);
    static ListCell parseCell(const QString &line);

    QFile m_file;
    bool m_utf8 = true;
    QString m_title;
    QString m_stand;
    QStringList m_headLines;
    QHash<QString, ListCellStyle> m_styles;
    qint64 m_bodyStart = 0;
};

} // namespace vk
