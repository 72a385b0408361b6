#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace vk {

// Sets the grid's column widths from widths in characters (0 hides the
// column); a column is never narrower than its title lines. Returns the
// width the grid needs to show every column.
template<typename WidthOf>
int setGridColumnWidths(QTableView *grid, int columnCount, WidthOf widthInCharacters)
{
    const QFontMetrics metrics = grid->fontMetrics();
    const QFontMetrics titleMetrics(grid->horizontalHeader()->font());
    int total = 2 * grid->frameWidth();
    for (int c = 0; c < columnCount; ++c) {
        const int characters = widthInCharacters(c);
        if (characters == 0) {
            grid->hideColumn(c);
            continue;
        }
        int width = characters * metrics.averageCharWidth();
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const QString &line : title.split(QLatin1Char('\n')))
            width = std::max(width, titleMetrics.horizontalAdvance(line));
        width += 14;
        grid->setColumnWidth(c, width);
        total += width;
    }
    return total + grid->verticalScrollBar()->sizeHint().width();
}

} // namespace vk
