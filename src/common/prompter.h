#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace vk {

enum class MsgIcon { None, Information, Warning, Error, Question };
// RetryQuit: "Wiederholen" (Retry) and "Beenden" (any other answer).
// YesNoDefaultNo: Enter answers No, for questions whose Yes a stray Enter
// (a scanner's) must not give.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryQuit, YesNoDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

// Every message box, question, input box and file dialog of the program goes
// through this interface, so that tests can answer and read each of them.
class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual MsgResult message(MsgIcon icon, const QString &text,
                              MsgButtons buttons = MsgButtons::Ok,
                              const QString &caption = QString()) = 0;
    virtual std::optional<QString> inputText(const QString &caption, const QString &label,
                                             const QString &initial) = 0;
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // A folder chosen by the user; empty when cancelled.
    virtual QString existingFolder(const QString &caption, const QString &folder) = 0;
    virtual void beep() = 0;
    // The print dialog: printer, range and copies; false when cancelled.
    virtual bool choosePrinter(QPrinter &printer, const QString &caption) = 0;

    void information(const QString &text) { message(MsgIcon::Information, text); }
    void warning(const QString &text) { message(MsgIcon::Warning, text); }
    void error(const QString &text) { message(MsgIcon::Error, text); }
    // Any answer but Yes counts as No.
    bool confirm(const QString &text, MsgIcon icon = MsgIcon::Question)
    {
        return message(icon, text, MsgButtons::YesNo) == MsgResult::Yes;
    }
};

// Used where no user is present: questions and dialogs are left unanswered
// (input and file dialogs cancelled); what becomes of a message is the
// subclass's choice.
class UnattendedPrompter : public Prompter
{
public:
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(const QString &, const QString &) override { return {}; }
    void beep() override {}
    // Prints as the printer is set up.
    bool choosePrinter(QPrinter &, const QString &) override { return true; }
};

// A worker thread's prompter: no window may open there, so the last message
// (a failed statement's) is kept for the owning thread to show, and every
// message is answered Cancel.
class KeptMessagePrompter : public UnattendedPrompter
{
public:
    MsgResult message(MsgIcon icon, const QString &text, MsgButtons, const QString &) override
    {
        m_icon = icon;
        m_text = text;
        return MsgResult::Cancel;
    }
    QString text() const { return m_text; }
    MsgIcon icon() const { return m_icon; }
    // Forgets the last message: a worker that keeps its prompter clears it
    // before each run, so that an old failure is not told again.
    void clear() { m_text.clear(); }

private:
    MsgIcon m_icon = MsgIcon::Warning;
    QString m_text;
};

// Command-line runs: messages go to standard error, questions are answered No.
class ConsolePrompter : public UnattendedPrompter
{
public:
    MsgResult message(MsgIcon icon, const QString &text, MsgButtons buttons,
                      const QString &caption) override;
    const QStringList &messages() const { return m_messages; }

private:
    QStringList m_messages;
};

} // namespace vk
