#pragma once

#include "takeover.h"

#include "common/prompter.h"

namespace vk {

// The working state of a take-over from the answered question to its end.
class TakeOverWorking
{
public:
    explicit TakeOverWorking(const TakeOverRun &run)
        : m_run(run)
    {
        set(true);
    }
    ~TakeOverWorking() { set(false); }
    TakeOverWorking(const TakeOverWorking &) = delete;
    TakeOverWorking &operator=(const TakeOverWorking &) = delete;

    // A message is shown outside the working state.
    void inform(Prompter &prompter, const QString &text)
    {
        set(false);
        prompter.information(text);
        set(true);
    }

private:
    void set(bool on)
    {
        if (m_run.working && m_on != on)
            m_run.working(on);
        m_on = on;
    }

    const TakeOverRun &m_run;
    bool m_on = false;
};

} // namespace vk
