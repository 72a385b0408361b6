#pragma once

#include <QStyledItemDelegate>

namespace vk {

// Draws the share done of a row (a number 0..1 under Qt::UserRole) as a
// bar with its percentage.
class ShareBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vk
