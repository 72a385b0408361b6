#pragma once

#include "gridcolumns.h"

#include <QColor>
#include <QDate>
#include <QString>

namespace vk {

// How one cell is drawn beyond the grid's defaults; invalid colours keep
// the default.
struct CellLook
{
    QColor background;
    QColor text;
    bool bold = false;
    bool italic = false;
    QString fontFamily;
    int pointSize = 0;
};

// The article list: sale rows and sets tinted, stock problems in red, the
// short kind code as a button-coloured badge. highlighted is the selected
// row; buttonColour the palette's.
CellLook articleCellLook(const RowValue &row, const QString &field, bool highlighted, bool multiStore,
                         const QColor &buttonColour);

// The piece list: sale pieces tinted, status colours, pieces that cannot be
// scheduled in grey, overdue return dates in yellow. The highlighted row
// keeps the grid's selection colours.
CellLook pieceCellLook(const RowValue &row, const QString &field, bool highlighted, const QDate &today);

} // namespace vk
