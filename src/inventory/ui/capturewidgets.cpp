/*
 * Helpers that create the labels, buttons and grids of the capture page and its panels, each
 * parented to the given widget so Qt deletes it with that parent.
 */
#include "capturewidgets.h"

#include "widgets/rowgrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace vk {

QLabel *fieldLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *pushButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QTableView *captureGrid(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    QTableView *grid = createRowGrid(name, model, parent);
    grid->setAlternatingRowColors(true);
    // Without this, Tab would move from cell to cell instead of leaving the grid.
    grid->setTabKeyNavigation(false);
    return grid;
}

int currentGridRow(const QTableView *grid)
{
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

} // namespace vk
