#pragma once

#include <QString>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace vk {

// The small widget makers the capture page and its panels share.

// A label right-aligned beside its field, which it names for the keyboard.
QLabel *fieldLabel(const QString &text, QWidget *buddy, QWidget *parent);
QPushButton *pushButton(const QString &name, const QString &caption, QWidget *parent);
// A grid of rows in the capture page's look; Tab leaves it.
QTableView *captureGrid(const QString &name, QAbstractItemModel *model, QWidget *parent);
// The grid's current row; -1 when there is none.
int currentGridRow(const QTableView *grid);

} // namespace vk
