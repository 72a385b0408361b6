#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace vk {

// The set-up every read-only grid of rows shares: whole rows are selected,
// one at a time, nothing is edited in place, there are no row titles, and a
// row is one line of the grid's font high. Set the grid's font first.
void setUpRowGrid(QTableView *grid);

// A new grid so set up, named and showing the model.
QTableView *createRowGrid(const QString &objectName, QAbstractItemModel *model, QWidget *parent);

// Makes the column titles that many lines of the header's font high.
void setTitleLines(QTableView *grid, int lines);

// Sets the column widths from widths in characters (0 hides the column); a
// column is never narrower than its title lines. Returns the width the grid
// needs to show every column.
int setGridColumnWidths(QTableView *grid, const std::function<int(int column)> &widthInCharacters);
// The same from a grid's column descriptions (GridColumn), by their width.
template<typename Columns>
    requires requires(const Columns &columns) { columns.at(0).width; }
int setGridColumnWidths(QTableView *grid, const Columns &columns)
{
    return setGridColumnWidths(grid, [&columns](int c) { return c < columns.size() ? columns.at(c).width : 0; });
}

} // namespace vk
