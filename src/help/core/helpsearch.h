#pragma once

#include <QString>
#include <QStringList>

namespace vk {

// File names (not paths) of the help pages in the folder, without its
// subfolders, that contain the term without regard to case; sorted.
QStringList searchHelpPages(const QString &folder, const QString &term);

} // namespace vk
