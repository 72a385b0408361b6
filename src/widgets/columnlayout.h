#pragma once

#include "common/preference.h"

#include <QString>
#include <functional>

class QHeaderView;

namespace vk {

// The section of the per-user settings file that keeps the grids' column
// layouts, one key per grid.
inline const QString kGridLayoutSection = QStringLiteral("VkInventurGrdProt");
// The key of one grid's layout in that section.
inline Preference<QString> gridLayoutKey(const QString &grid)
{
    return {kGridLayoutSection, grid, QString()};
}

// The widths a stored column layout may give a column; anything outside
// comes from a damaged file.
inline constexpr int kMinStoredColumnWidth = 8;
inline constexpr int kMaxStoredColumnWidth = 2000;

// How a settings text spells a column layout.
struct ColumnLayoutFormat
{
    QString entrySeparator;
    QChar widthSeparator;
    bool skipHidden = false; // hidden columns are left out of the text
};

// The pages' grids: "FIELD,width" joined by ";;", every column.
inline const ColumnLayoutFormat kGridLayoutFormat{QStringLiteral(";;"), QLatin1Char(','), false};

// The column order and widths of a grid as one settings text: an entry
// "FIELD,width" per column in the order the columns are shown.
QString columnLayoutText(const QHeaderView *header, const std::function<QString(int column)> &fieldOf,
                         const ColumnLayoutFormat &format = kGridLayoutFormat);

// Applies such a text: the columns it names move to the front in its order
// and take its widths (kept within the stored limits); unknown fields and
// fields named twice are passed over; columns it does not name keep their
// order behind it.
void applyColumnLayoutText(QHeaderView *header, const QString &layout,
                           const std::function<int(const QString &field)> &columnOf,
                           const ColumnLayoutFormat &format = kGridLayoutFormat);

} // namespace vk
