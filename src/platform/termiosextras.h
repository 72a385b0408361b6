#pragma once

// Part of the platform adapter, POSIX builds only.
#include "platform.h"

#include <termios.h>

namespace vk::platform {

// The terminal input settings Qt SerialPort leaves as it found them: parity
// checking, raw bytes without stripping or marking, flow restarted by XON
// only, the XON/XOFF characters and reads that return at once. Speed,
// framing and handshake stay as they are.
void serialExtrasToTermios(const SerialExtras &extras, termios &tio);

} // namespace vk::platform
