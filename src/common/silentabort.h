#pragma once

#include <exception>

namespace vk {

// Ends the current user action without a word after its error was already
// shown. Thrown by the query layer, caught where the application delivers
// events, so it never reaches the event loop.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace vk
