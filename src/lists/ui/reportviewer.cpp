/*
 * Shows a report document as HTML in a text browser, below a bar with print, export, zoom and
 * close. Print and export only emit signals for the owner to handle. showReport and closeReport
 * switch the widget's visibility and keep the copied document and the has-report flag in step.
 * Zoom scales the browser document's default font.
 */
#include "reportviewer.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vk {

namespace {

// The document's base size is 9 points; headings and notes are relative to it.
constexpr double kBasePointSize = 9.0;

struct ZoomStep
{
    const char *text;
    int percent;
};

// Zoom choices in combo order. Each percent is stored as item data for applyZoom, and the first
// entry is the one showReport resets to.
const ZoomStep kZoomSteps[] = {
    {"Seitenbreite", 100}, {"75 %", 75}, {"125 %", 125}, {"150 %", 150}, {"200 %", 200},
};

QPushButton *barButton(const QString &text, const QString &name, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rptFenster"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("panRptButtonBar"));
    m_bar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(6, 3, 6, 3);
    m_print = barButton(QStringLiteral("Drucken..."), QStringLiteral("btnRptDrucken"),
                        QStringLiteral("Report drucken"), m_bar);
    m_export = barButton(QStringLiteral("Exportieren..."), QStringLiteral("btnRptExport"),
                         QStringLiteral("Report als PDF-, HTML- oder CSV-Datei speichern"), m_bar);
    m_zoom = new QComboBox(m_bar);
    m_zoom->setObjectName(QStringLiteral("cboRptZoom"));
    m_zoom->setToolTip(QStringLiteral("Vergrößerung der Anzeige"));
    for (const ZoomStep &step : kZoomSteps)
        m_zoom->addItem(QString::fromUtf8(step.text), step.percent);
    m_close = barButton(QStringLiteral("Schließen"), QStringLiteral("btnRptSchliessen"),
                        QStringLiteral("Report-Anzeige schließen"), m_bar);
    row->addWidget(m_print);
    row->addWidget(m_export);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Zoom:"), m_bar));
    row->addWidget(m_zoom);
    row->addStretch(1);
    row->addWidget(m_close);
    layout->addWidget(m_bar);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("rptAnzeige"));
    // Clicked links are not followed, so the shown report stays in place.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_browser, 1);

    connect(m_print, &QPushButton::clicked, this, &ReportViewer::printRequested);
    connect(m_export, &QPushButton::clicked, this, &ReportViewer::exportRequested);
    connect(m_close, &QPushButton::clicked, this, &ReportViewer::closeReport);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportViewer::applyZoom);
    // Hidden until showReport is called.
    hide();
}

void ReportViewer::showReport(const report::ReportDocument &document, const report::WindowOptions &options)
{
    m_document = document;
    m_hasReport = true;
    m_bar->setVisible(options.buttonBar);
    m_close->setVisible(options.closeButton);
    // On the first show, each bar widget's tool tip is saved in the "hint" property. A report with
    // tool tips off then clears them, and a later report with tool tips on restores them.
    for (QWidget *w : m_bar->findChildren<QWidget *>()) {
        if (!w->property("hint").isValid())
            w->setProperty("hint", w->toolTip());
        w->setToolTip(options.toolTips ? w->property("hint").toString() : QString());
    }
    // Resets to the first step. applyZoom is called explicitly below, because setting an index
    // that is already current emits no signal.
    m_zoom->setCurrentIndex(0);
    m_browser->setHtml(document.html);
    applyZoom();
    show();
}

void ReportViewer::closeReport()
{
    // Returns early when nothing is shown, so closed is emitted once per shown report and extra
    // calls are harmless.
    if (!m_hasReport)
        return;
    m_hasReport = false;
    m_document = {};
    m_browser->clear();
    hide();
    Q_EMIT closed();
}

void ReportViewer::applyZoom()
{
    QFont font = m_browser->document()->defaultFont();
    font.setFamily(QStringLiteral("Arial"));
    // The percent comes from the item data, so 150 gives 9 × 150 / 100 = 13.5 points.
    font.setPointSizeF(kBasePointSize * m_zoom->currentData().toInt() / 100.0);
    m_browser->document()->setDefaultFont(font);
}

} // namespace vk
