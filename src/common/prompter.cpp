/*
 * Answers messages on the console: each text is kept in order, printed to standard error, and
 * given a fixed answer by its buttons.
 */
#include "prompter.h"

#include <cstdio>

namespace vk {

MsgResult ConsolePrompter::message(MsgIcon, const QString &text, MsgButtons buttons, const QString &)
{
    m_messages << text;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::No;
    }
}

} // namespace vk
