#pragma once

#include "inventory/core/gridcolumn.h"

#include <QList>
#include <QString>

namespace vk {

// The article list of the article search, in its order.
const QList<GridColumn> &articleGridColumns();
// The piece list (MARTEINZ) of the article search.
const QList<GridColumn> &pieceGridColumns();

// The column whose field is named, without regard to case; nullptr when
// there is none.
const GridColumn *findGridColumn(const QList<GridColumn> &columns, const QString &field);

// The four branch stock columns of the article query.
const QStringList &branchStockFields();
// The article stock columns that the branch columns replace in multi-store mode.
const QStringList &articleStockFields();

} // namespace vk
