#pragma once

#include <QStringList>

namespace vk {

class AppContext;

// The lines of the technical connection data; the password is never shown.
QStringList technicalInfoLines(const AppContext &ctx);

} // namespace vk
