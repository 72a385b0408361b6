#pragma once

#include "widgets/pagewidget.h"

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

private:
    QPlainTextEdit *m_memo;
};

} // namespace vk
