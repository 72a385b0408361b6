#pragma once

#include "widgets/pagewidget.h"

class QLabel;
class QPlainTextEdit;

namespace vk {

// "Hilfe zu Auswertungen": how the report run builds its selection, and the
// technical connection data of this installation.
class TechInfoPage : public PageWidget
{
    Q_OBJECT

public:
    TechInfoPage(AppContext &ctx, QWidget *parent = nullptr);
    // Fills MemoTechInfo from the running installation.
    void refreshInfo();
    // Opens the error log with the system's program for text files.
    void openErrorLog();

private:
    QPlainTextEdit *m_memo;
    QLabel *m_logFile;
};

} // namespace vk
