/*
 * Paints a cell that carries a share under Qt::UserRole as a style progress bar, with the cell's
 * display text centred on it, and leaves every other cell to the standard painting. The bar's
 * range runs in thousandths so that a tenth of a percent still moves it.
 */
#include "sharebardelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

namespace vk {

void ShareBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant share = index.data(Qt::UserRole);
    if (!share.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The bar leaves a 2-pixel margin, so the selection colour is filled first to show around it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(2, 2, -2, -2);
    bar.minimum = 0;
    bar.maximum = 1000;
    // Example: 0.3754 becomes 375 of 1000; shares below 0 or above 1 are clamped to an empty or
    // full bar.
    bar.progress = qBound(0, qRound(share.toDouble() * 1000), 1000);
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.palette = option.palette;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

} // namespace vk
