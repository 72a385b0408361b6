/*
 * Helpers that give read-only QTableView grids a shared set-up and size their header and columns
 * from the fonts in use. createRowGrid builds the view and hands it to setUpRowGrid, so the row
 * height comes from the font at that moment. setGridColumnWidths measures each column against both
 * the cell font and the header font, and sums the widths so that a caller can size what holds the
 * grid.
 */
#include "rowgrid.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace vk {

void setUpRowGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // The row height is the font's line height plus 6 pixels; a font set later leaves the rows as
    // they are.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

QTableView *createRowGrid(const QString &objectName, QAbstractItemModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    setUpRowGrid(grid);
    return grid;
}

void setTitleLines(QTableView *grid, int lines)
{
    QHeaderView *header = grid->horizontalHeader();
    // Each title line takes one header-font height plus 2 pixels, with 4 more for the whole
    // header: two lines at a 16-pixel font give 2*16+4+4 = 40.
    header->setMinimumHeight(lines * QFontMetrics(header->font()).height() + 2 * lines + 4);
}

int setGridColumnWidths(QTableView *grid, const std::function<int(int column)> &widthInCharacters)
{
    const QFontMetrics metrics = grid->fontMetrics();
    const QFontMetrics titleMetrics(grid->horizontalHeader()->font());
    // The frame on both sides counts toward the total.
    int total = 2 * grid->frameWidth();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const int characters = widthInCharacters(c);
        // A hidden column adds nothing to the total.
        if (characters == 0) {
            grid->hideColumn(c);
            continue;
        }
        // For example, 10 characters at an average of 7 pixels give 70; a 90-pixel title line
        // raises that to 90, and the 14 added below make 104.
        int width = characters * metrics.averageCharWidth();
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const QString &line : title.split(QLatin1Char('\n')))
            width = std::max(width, titleMetrics.horizontalAdvance(line));
        width += 14;
        grid->setColumnWidth(c, width);
        total += width;
    }
    // The scroll bar's width is added whether or not one shows.
    return total + grid->verticalScrollBar()->sizeHint().width();
}

} // namespace vk
