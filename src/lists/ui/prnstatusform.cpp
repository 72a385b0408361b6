/*
 * A modal status window that runs a formatting or printing job on the calling thread, shows which
 * page is being made, and lets "Abbruch" stop it. runWithStatus clears the cancel flag and shows
 * the window. It then gives the job a callback that updates the label, handles pending events and
 * tells whether to go on. The three public runners wrap it for a given job, the viewer's preview
 * and its printing, and return true when cancelled.
 */
#include "prnstatusform.h"

#include "htmlviewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

TPrnStatusForm::TPrnStatusForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrnStatusForm"));
    setWindowTitle(QStringLiteral("Druck-Status"));
    // Only "Abbruch" takes input while a run shows the window.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(QStringLiteral("Status"), this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumWidth(220);
    layout->addWidget(m_status);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(m_cancel);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &TPrnStatusForm::CancelButtonClick);
    // The window stays at the size its layout asks for now, so later status texts do not resize
    // it.
    setFixedSize(sizeHint());
}

void TPrnStatusForm::CancelButtonClick()
{
    m_cancelled = true;
}

// Page 0 shows "Formating". A cancel click handled during processEvents makes this same call
// return false.
bool TPrnStatusForm::PageProgress(int pageNumber)
{
    if (m_cancelled)
        return false;
    m_status->setText(pageNumber == 0 ? QStringLiteral("Formating")
                                      : QStringLiteral("Page Number ") + QString::number(pageNumber));
    repaint();
    // The run holds the only thread: here the click on "Abbruch" comes in.
    QApplication::processEvents();
    return !m_cancelled;
}

template<typename Run>
bool TPrnStatusForm::runWithStatus(Run run)
{
    m_cancelled = false;
    show();
    QApplication::processEvents();
    // The destructor hides the window however the run ends, an exception included.
    struct Hide
    {
        QDialog *dialog;
        ~Hide() { dialog->hide(); }
    } hide{this};
    run([this](int page) { return PageProgress(page); });
    return m_cancelled;
}

bool TPrnStatusForm::RunWithStatus(const std::function<void(const PageEvent &)> &run)
{
    return runWithStatus(run);
}

bool TPrnStatusForm::PreviewWithStatus(HtmlViewer *viewer, QPrinter &printer, PageRecorder &recorder)
{
    return runWithStatus([&](const PageEvent &event) { viewer->printPreview(printer, recorder, event); });
}

bool TPrnStatusForm::PrintWithStatus(HtmlViewer *viewer, QPrinter &printer, int fromPage, int toPage)
{
    return runWithStatus([&](const PageEvent &event) { viewer->printPages(printer, fromPage, toPage, event); });
}

} // namespace vk
