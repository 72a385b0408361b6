#pragma once

#include "inventory/core/gridcolumn.h"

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
int setGridColumnWidths(QTableView *grid, const QList<GridColumn> &columns);

} // namespace vk
