#pragma once

#include "lists/reportengine/reportdocument.h"
#include "lists/reportengine/reportengine.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QPushButton;
class QTextBrowser;

namespace vk {

// The report window inside a page: the document, and a button bar with
// print, export, zoom and close as the report's window options allow.
class ReportViewer : public QWidget
{
    Q_OBJECT

public:
    explicit ReportViewer(QWidget *parent = nullptr);

    void showReport(const report::ReportDocument &document, const report::WindowOptions &options);
    // Closes the shown report; nothing happens when none is shown.
    void closeReport();
    bool hasReport() const { return m_hasReport; }
    const report::ReportDocument &document() const { return m_document; }
    QTextBrowser *browser() const { return m_browser; }

Q_SIGNALS:
    void printRequested();
    void exportRequested();
    void closed();

private:
    void applyZoom();

    QFrame *m_bar;
    QPushButton *m_print;
    QPushButton *m_export;
    QComboBox *m_zoom;
    QPushButton *m_close;
    QTextBrowser *m_browser;
    report::ReportDocument m_document;
    bool m_hasReport = false;
};

} // namespace vk
