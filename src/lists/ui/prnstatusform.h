#pragma once

#include "pagedocument.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPrinter;
class QPushButton;

namespace vk {

class HtmlViewer;

// "Druck-Status": shown while a list is formatted into preview pages or
// printed; "Abbruch" stops the run at the next page.
class TPrnStatusForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrnStatusForm(QWidget *parent = nullptr);

    // Formats the viewer's document into the recorder; true when cancelled.
    bool PreviewWithStatus(HtmlViewer *viewer, QPrinter &printer, PageRecorder &recorder);
    // Prints the pages from-to of the viewer's document; true when cancelled.
    bool PrintWithStatus(HtmlViewer *viewer, QPrinter &printer, int fromPage, int toPage);

    // Runs a paged job under the window; true when cancelled.
    bool RunWithStatus(const std::function<void(const PageEvent &)> &run);

    // The page event of the viewer: false asks it to stop.
    bool PageProgress(int pageNumber);
    void CancelButtonClick();

    bool cancelled() const { return m_cancelled; }

private:
    template<typename Run>
    bool runWithStatus(Run run);

    QLabel *m_status;
    QPushButton *m_cancel;
    bool m_cancelled = false;
};

} // namespace vk
