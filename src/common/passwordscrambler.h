#pragma once

#include <QString>

namespace vk {

// The key with which the host system scrambles passwords, unless the
// settings file names another one.
inline constexpr int kDefaultPasswordKey = 17;

// Position-dependent shift the host system stores passwords with: upper-case
// (a to z), then each character code plus the length, its position (from 1)
// and the key, modulo 256, on the Windows code page. More than 20 characters
// give the empty text.
QString ScramblePassword(const QString &text, int key = kDefaultPasswordKey);
QString UnscramblePassword(const QString &text, int key = kDefaultPasswordKey);

} // namespace vk
