/*
 * Answers the program's prompts from queues that a test fills beforehand, and records the boxes
 * and input labels shown, so that a test can both steer the dialogs and check them afterwards.
 */
#include "scriptedprompter.h"

#include <QPrinter>

namespace vk::test {

// Records the box first; a queued answer is used whatever the buttons, otherwise Ok and OkCancel
// give Ok and any other set gives No.
MsgResult ScriptedPrompter::message(MsgIcon icon, const QString &text, MsgButtons buttons, const QString &)
{
    shown.append({icon, text, buttons});
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        return MsgResult::Ok;
    default:
        return MsgResult::No;
    }
}

std::optional<QString> ScriptedPrompter::inputText(const QString &, const QString &label, const QString &)
{
    // Recorded like an OkCancel box; with no queued input the prompt counts as cancelled.
    shown.append({MsgIcon::None, label, MsgButtons::OkCancel});
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

bool ScriptedPrompter::choosePrinter(QPrinter &printer, const QString &)
{
    ++printDialogs;
    // A set path switches the printer to PDF output into that file.
    if (!printToFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToFile);
    }
    return printerAccepts;
}

QString ScriptedPrompter::openFileName(const QString &, const QString &, const QString &)
{
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompter::saveFileName(const QString &, const QString &folder, const QString &filter)
{
    // Kept even when no file name is queued, so a test can check what a cancelled dialog proposed.
    proposedSavePath = folder;
    saveFilter = filter;
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedPrompter::existingFolder(const QString &, const QString &)
{
    // Shares m_files with the file dialogs, so answers must be queued in the order the dialogs
    // come.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

} // namespace vk::test
