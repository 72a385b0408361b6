#pragma once

#include "search/core/celllooks.h"

#include <QStyledItemDelegate>
#include <functional>

namespace vk {

// Draws each cell with the look a rule gives it; for the selected row the
// rule's background replaces the selection colour.
class CellLookDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using LookRule = std::function<CellLook(const QModelIndex &index, bool highlighted)>;

    CellLookDelegate(LookRule rule, QObject *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    LookRule m_rule;
};

} // namespace vk
