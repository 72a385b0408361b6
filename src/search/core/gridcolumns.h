#pragma once

#include "db/sqldialect.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace vk {

// How a grid shows a column's value.
enum class CellFormat {
    Text,
    Number, // general float format
    Money,  // "0,.00"
    Check,  // 1 = ticked
    Date,
};

// Reads a column of the same row by name.
using RowValue = std::function<QVariant(const QString &field)>;

// One column of a grid: the result column it shows, its title ("~" breaks
// the line), its width in characters and how it is shown. A computed column
// has no result column of its own.
struct GridColumn
{
    QString field;
    QString title;
    int width = 10;
    CellFormat format = CellFormat::Text;
    ColumnKind kind = ColumnKind::Text; // data kind, for searching in it
    QVariant (*compute)(const RowValue &row) = nullptr;
};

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
