#pragma once

#include "serialtypes.h"

#include <termios.h>

namespace vk {

// The terminal settings of a control block: data and stop bits, parity,
// handshake, the XON/XOFF characters, raw bytes and reads that return at
// once. The line speed is set apart (not every rate has a constant).
void controlBlockToTermios(const SerialControlBlock &block, termios &tio);

} // namespace vk
