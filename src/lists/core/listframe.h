#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vk {

class ListWriter;

// One row of the filter table: label and value, with the widths of the
// label and value cells (empty: none).
struct ListFilter
{
    QString label;
    QString value;
    QString labelWidth;
    QString valueWidth;
};

// The frame that the count list and the difference list share: title,
// "Stand", sort line, filter table, sections in the outer table, end.
namespace listframe {

// Title, "Stand" and sort lines, the outer table and the filter table with
// the filters that are set: "<h1>" + title + " " + range text + "</h2>".
void writeBeginning(ListWriter &writer, const QString &title, const QString &rangeText, const QString &stand,
                    const QString &sortText, const QList<ListFilter> &filters);
// The start of a section up to the opened header row ("<thead>", "<tr>").
void beginSection(ListWriter &writer);
// A column header cell.
void headerCell(ListWriter &writer, const QString &caption, const QString &width,
                const QString &cssClass = QStringLiteral("klein"));
// A data cell, vertically aligned to the top.
void dataCell(ListWriter &writer, const QString &value, const QString &alignment, const QString &cssClass);
// The end of a section's table and its outer row.
void endSection(ListWriter &writer);
// The end of the outer table and of the document.
void writeEnd(ListWriter &writer);

} // namespace listframe

// The text of the "Stand" line's moment: short date and long time.
QString standText(const QDateTime &now, const class RegionalSettings &regional);

} // namespace vk
