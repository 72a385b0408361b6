/*
 * Turns a grid header's column order and widths into one settings text and back. The caller
 * supplies fieldOf and columnOf to map between logical column numbers and field names.
 */
#include "columnlayout.h"

#include <QHeaderView>
#include <QStringList>
#include <algorithm>

namespace vk {

QString columnLayoutText(const QHeaderView *header, const std::function<QString(int column)> &fieldOf,
                         const ColumnLayoutFormat &format)
{
    QStringList entries;
    // The loop runs over visual positions, so the text follows the shown order. If B (width 60) is
    // shown before A (width 80), the text is "B,60;;A,80".
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (format.skipHidden && header->isSectionHidden(column))
            continue;
        entries << fieldOf(column) + format.widthSeparator + QString::number(header->sectionSize(column));
    }
    return entries.join(format.entrySeparator);
}

void applyColumnLayoutText(QHeaderView *header, const QString &layout,
                           const std::function<int(const QString &field)> &columnOf, const ColumnLayoutFormat &format)
{
    int visual = 0;
    for (const QString &entry : layout.split(format.entrySeparator, Qt::SkipEmptyParts)) {
        const int column = columnOf(entry.section(format.widthSeparator, 0, 0).trimmed());
        bool ok = false;
        const int width = entry.section(format.widthSeparator, 1, 1).toInt(&ok);
        if (column < 0 || header->visualIndex(column) < visual)
            continue; // unknown, or named twice
        // Each named column moves to the next free front position. Columns not named are pushed
        // back behind them but keep their order.
        header->moveSection(header->visualIndex(column), visual++);
        // A width that does not parse or is not positive leaves the current width. A width of 5
        // becomes 8 and 3000 becomes 2000.
        if (ok && width > 0)
            header->resizeSection(column, std::clamp(width, kMinStoredColumnWidth, kMaxStoredColumnWidth));
    }
}

} // namespace vk
