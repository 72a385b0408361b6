/*
 * Writes the HTML frame that a list document shares through ListWriter, tag by tag, each on its
 * own line. writeBeginning puts out the title, "Stand" and optional sort lines, opens the outer
 * table and fills its first cell with the filter table. Each section then runs beginSection,
 * headerCell and dataCell calls, then endSection, and all of it sits inside that outer table.
 * writeEnd closes the outer table and the document, so it must come after the last section.
 */
#include "listframe.h"

#include "common/regionalsettings.h"
#include "listwriter.h"

namespace vk {

namespace listframe {

void writeBeginning(ListWriter &writer, const QString &title, const QString &rangeText, const QString &stand,
                    const QString &sortText, const QList<ListFilter> &filters)
{
    // Opened as h1 and closed as h2: the lists have always written it so,
    // and browsers close the heading either way.
    writer.WriteLine(QStringLiteral("<h1>") + title + QLatin1Char(' ') + rangeText + QStringLiteral("</h2>"));
    writer.WriteLine(QStringLiteral("<p>Stand: ") + stand + QStringLiteral(" </p>"));
    // An empty sort text leaves the line out. The options' sortText() gives one for an index
    // outside their items.
    if (!sortText.isEmpty())
        writer.WriteLine(QStringLiteral("<p>Sortiert nach ") + sortText + QStringLiteral("</p>"));
    writer.WriteLine(QStringLiteral("<table align=\"left\" border=\"0\" width=\"100%\">"));
    writer.WriteLine(QStringLiteral("<tr> <td width=\"100%\" align=\"left\">"));
    writer.WriteLine(QStringLiteral(
        "<table align=\"left\" width=40% border=\"1\" bordercolorlight=\"#e1e1e1\" bordercolordark=\"#828282\">"));
    // Only filters with a value get a row. With none set, the filter table is written empty.
    for (const ListFilter &filter : filters) {
        if (filter.value.isEmpty())
            continue;
        writer.WriteLine(QStringLiteral("<tr>"));
        // Label cell: left aligned, class "cell", vertically centred. Value cell: no class,
        // aligned to the top.
        writer.WriteCell(filter.label, kLeft, filter.labelWidth, QStringLiteral("cell"), kCenter);
        writer.WriteCell(listText(filter.value), QString(), filter.valueWidth, QString(), QStringLiteral("top"));
        writer.WriteLine(QStringLiteral("</tr>"));
    }
    writer.WriteLine(QStringLiteral("</table>"));
    // Only the cell holding the filter table is closed here; the outer table stays open for the
    // sections, and writeEnd closes it.
    writer.WriteLine(QStringLiteral("</td>"));
}

void beginSection(ListWriter &writer)
{
    writer.WriteLine(QStringLiteral("<tr> <td width=\"100%\" align=\"left\"> <!-- Haupttabelle Begin -->"));
    writer.WriteLine(QStringLiteral(
        "<table align=\"left\" width=100% border=\"1\" bordercolorlight=\"#e1e1e1\" bordercolordark=\"#828282\">"));
    writer.WriteLine(QStringLiteral("<thead>"));
    // Nothing here closes the header row or the head: the header cells written after this go into
    // this open row.
    writer.WriteLine(QStringLiteral("<tr>"));
}

void headerCell(ListWriter &writer, const QString &caption, const QString &width, const QString &cssClass)
{
    // Captions are centred both ways; the header's default class is "klein".
    writer.WriteCell(caption, kCenter, width, cssClass, kCenter);
}

void dataCell(ListWriter &writer, const QString &value, const QString &alignment, const QString &cssClass)
{
    writer.WriteTopCell(value, alignment, cssClass);
}

void endSection(ListWriter &writer)
{
    // Closes what beginSection opened: the section's table and the outer cell and row around it.
    writer.WriteLine(QStringLiteral("</table>"));
    writer.WriteLine(QStringLiteral("</td> </tr>"));
}

void writeEnd(ListWriter &writer)
{
    // Must follow the last endSection: it closes the outer table opened in writeBeginning.
    writer.WriteLine(QStringLiteral("</table> <!-- Haupttabelle Ende  -->"));
    writer.WriteLine(QStringLiteral("</body>"));
    writer.WriteLine(QStringLiteral("</html>"));
}

} // namespace listframe

QString standText(const QDateTime &now, const RegionalSettings &regional)
{
    // The date follows the regional settings passed in, and the time comes from listLongTime,
    // joined by one blank.
    return regional.formatDate(now.date()) + QLatin1Char(' ') + listLongTime(now.time());
}

} // namespace vk
