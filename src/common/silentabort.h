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

// The user cancelled a long run. Ends the run like SilentAbort, so that
// its clean-up (rolled-back transaction, discarded list file) takes place;
// a caller that wants to say what was kept catches it first.
class RunCancelled : public SilentAbort
{
public:
    const char *what() const noexcept override { return "run cancelled"; }
};

} // namespace vk
