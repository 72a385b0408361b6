#pragma once

#include <QString>

namespace vk {

// Whether every character of the text is ASCII.
bool isAscii(const QString &text);

// An article number as the databases may compare it: without case,
// accents and blanks at the end. Keys alike in this form are kept in one
// transaction, and such a transaction is taken over booking by booking.
QString comparableKey(const QString &key);

} // namespace vk
