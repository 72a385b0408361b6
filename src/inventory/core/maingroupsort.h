#pragma once

#include <QString>

namespace vk {

// ORDER BY of the main groups (ARTGRUPP) as the host configures it in
// TAVPARAM "ArtOberGruppen"/"Sort"; a value that is no plain column list
// falls back to SORTKENNZ.
QString mainGroupSortColumns(const QString &configured);

} // namespace vk
