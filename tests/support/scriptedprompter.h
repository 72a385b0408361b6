#pragma once

#include "common/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <optional>

namespace vk::test {

// A prompter whose answers a test scripts and whose messages it reads.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        MsgIcon icon;
        QString text;
        MsgButtons buttons;
    };

    MsgResult message(MsgIcon icon, const QString &text, MsgButtons buttons,
                      const QString &caption) override;
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &initial) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;
    // Folder dialogs take their answers from the same queue as file dialogs.
    QString existingFolder(const QString &, const QString &) override;
    void beep() override { ++beeps; }
    // Accepts unless printerAccepts is false; prints into printToFile when set.
    bool choosePrinter(QPrinter &printer, const QString &caption) override;
    bool printerAccepts = true;
    QString printToFile;
    int printDialogs = 0;

    // Answers for the next questions, in order; without one a question with
    // Yes/No gets No and any other box its first button.
    void answer(MsgResult result) { m_answers.enqueue(result); }
    void answerInput(std::optional<QString> text) { m_inputs.enqueue(text); }
    void answerFile(const QString &fileName) { m_files.enqueue(fileName); }
    // What the last save dialog proposed: the path and the filter.
    QString proposedSavePath;
    QString saveFilter;

    QList<Shown> shown;
    int beeps = 0;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); beeps = 0; }

private:
    QQueue<MsgResult> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
};

} // namespace vk::test
