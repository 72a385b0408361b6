#pragma once

#include <QApplication>

namespace vk {

class Prompter;

// Delivers events like QApplication, and ends a user action quietly where a
// query was cancelled after its error was shown. Any other exception that
// reaches the event loop is shown as a message instead of ending the program.
class VkApplication : public QApplication
{
public:
    VkApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    void setPrompter(Prompter *prompter) { m_prompter = prompter; }

private:
    Prompter *m_prompter = nullptr;
};

// German for Qt's own texts (file and print dialogs, standard buttons) and
// for the widgets' formats (calendar, date edits, spin boxes), whatever the
// system's language. False when Qt's German catalogue is not installed;
// the program's own texts are German anyway.
bool useGermanLanguage();

// Shows the hourglass cursor while the database of the prompter's run works.
void showBusyCursor(bool busy);

} // namespace vk
