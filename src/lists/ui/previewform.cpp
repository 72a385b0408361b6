/*
 * Shows printed pages in a dialog with zoom, paging, a grid and zoom and hand tools, and prints
 * from there. Two PagePaintBox sheets inside a scroll area pass their painting and mouse to the
 * form, which draws either a list laid out by ListPagination, made a page at a time by a
 * zero-interval timer, or the QPicture pages TPrnStatusForm recorded for other HTML. The
 * recorder's paper metrics size and scale the sheets in both cases. An application-wide event
 * filter, installed on first show and removed on close, routes keys and hover hints. A change of
 * page set-up ends the dialog with RetryResult, so that PrintWithPreview builds a fresh one.
 */
#include "previewform.h"

#include "common/profilefile.h"
#include "dlggopage.h"
#include "prnstatusform.h"
#include "dlgseiteeinrichten.h"
#include "htmlviewer.h"
#include "listpagination.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vk {

// One sheet of the page area; the preview draws it and takes its mouse.
class PagePaintBox : public QWidget
{
public:
    // The form is not owned here; it outlives the box, which sits inside the form's own widget
    // tree.
    PagePaintBox(TPreviewForm *form, const QString &name, QWidget *parent)
        : QWidget(parent)
        , m_form(form)
    {
        setObjectName(name);
        setToolTip(QStringLiteral("Vorschau"));
        // Opaque: PBPaint fills the whole box white first, so Qt need not clear it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The form picks the page from which of its two boxes this is.
        m_form->PBPaint(this, painter);
    }
    void mousePressEvent(QMouseEvent *event) override { m_form->PBMousePress(this, event); }
    void mouseMoveEvent(QMouseEvent *event) override { m_form->PBMouseMove(this, event); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_form->PBMouseRelease(this, event); }

private:
    TPreviewForm *m_form;
};

namespace {

// Indices of the zoom box items, which buildToolBar adds in this order; fixed steps begin at
// FirstStep.
enum ZoomItem { FitPage = 0, FitWidth = 1, Individual = 2, FirstStep = 3 };

// A magnifying glass, the cursor of the zoom tool.
QCursor zoomCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A wide white stroke under a narrow black one keeps the cursor visible on dark and light
    // ground.
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(QPointF(12, 12), 8, 8);
    painter.drawLine(QPointF(18, 18), QPointF(28, 28));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(QPointF(12, 12), 8, 8);
    painter.drawLine(QPointF(18, 18), QPointF(28, 28));
    painter.end();
    // The hotspot is the centre of the lens.
    return QCursor(pixmap, 12, 12);
}

PrintDialogRunner standardPrintDialog()
{
    return [](QPrinter &printer, QWidget *parent, int *fromPage, int *toPage) {
        printer.setFromTo(1, 1);
        QPrintDialog dialog(&printer, parent);
        // The dialog accepts 1 to 9999; the print functions cut the range to the pages there are.
        dialog.setMinMax(1, 9999);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Without a page range all pages are meant: 1 to 9999, cut later to the real count.
        const bool range = printer.printRange() == QPrinter::PageRange;
        *fromPage = range ? printer.fromPage() : 1;
        *toPage = range ? printer.toPage() : 9999;
        return true;
    };
}

// Grid lines are placed to the nearest pixel, a half to the even one.
int roundEven(double value)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5
    // gives 4.
    return int(std::nearbyint(value));
}

} // namespace

TPreviewForm::TPreviewForm(QWidget *owner, HtmlViewer *viewer, const QString &userSettingsFile,
                           const RegionalSettings &regional)
    : QDialog(owner)
    , m_viewer(viewer)
    , m_settingsFile(userSettingsFile)
    , m_regional(regional)
    , m_printer(QPrinter::HighResolution)
    , m_printDialog(standardPrintDialog())
    , m_zoomCursor(zoomCursor())
    , m_handCursor(Qt::OpenHandCursor)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Vorschau"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    buildToolBar(toolBar);
    layout->addWidget(toolBar);
    buildPageArea();
    layout->addWidget(m_scrollBox, 1);
    auto *statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setFrameShape(QFrame::StyledPanel);
    buildStatusBar(statusBar);
    layout->addWidget(statusBar);
    buildPopupMenu();

    // Zoom to the page, grid in inches; no tool until the user picks one.
    m_zoomBox->setCurrentIndex(FitPage);
    m_unitsBox->setCurrentIndex(0);
    m_pb1->setCursor(m_zoomCursor);
    m_pb2->setCursor(m_zoomCursor);

    // Most of the screen, also where no window manager maximises it.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);

    // The remembered margins and orientation; without a remembered
    // orientation a document keeps its own.
    const bool ownLandscape = m_viewer->printSetup.landscape;
    m_viewer->printSetup = PageSetup::load(m_settingsFile, m_regional);
    if (!m_viewer->printSetup.orientationChosen)
        m_viewer->printSetup.landscape = ownLandscape;
    auto pages = std::make_unique<ListPagination>();
    // A viewer file that opens as a list gets the list pagination and its orientation; any other
    // document, or no file, is formatted whole by formatPages.
    if (!m_viewer->fileName().isEmpty() && pages->open(m_viewer->fileName())) {
        m_listSetup = listPageSetup(*pages, m_viewer->printSetup);
        preparePrinter(m_printer, m_listSetup);
        pages->setPaper(PaperMetrics::of(m_printer), m_listSetup);
        m_pages = std::move(pages);
        // Zero interval: the timer fires whenever the event loop is idle, so pages are made
        // between user events; m_pageMaker exists just when m_pages does.
        m_pageMaker = new QTimer(this);
        m_pageMaker->setInterval(0);
        connect(m_pageMaker, &QTimer::timeout, this, &TPreviewForm::makeMorePages);
    } else {
        preparePrinter(m_printer, m_viewer->printSetup);
    }
    // Both paths keep the paper in the recorder, after preparePrinter has set it; ScrollBox1Resize
    // and PBPaint size and scale the sheets by it.
    m_recorder.start(PaperMetrics::of(m_printer));
}

int TPreviewForm::pageCount() const
{
    // The list count grows while the timer makes pages.
    return m_pages ? m_pages->pageCount() : m_recorder.pageCount();
}

bool TPreviewForm::allPagesMade() const
{
    return !m_pages || m_pages->isComplete();
}

void TPreviewForm::makePagesThrough(int index)
{
    // index is 0-based; nothing to do once that page exists or the list is done.
    if (!m_pages || index < m_pages->pageCount() || m_pages->isComplete())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pages->layoutThrough(index);
    QApplication::restoreOverrideCursor();
    // When laying out ahead finished the list, the idle timer has nothing left to do.
    if (m_pages->isComplete())
        m_pageMaker->stop();
}

void TPreviewForm::makeMorePages()
{
    if (!m_pages || m_closed)
        return;
    // Short turns keep the window answering while the pages are made.
    QElapsedTimer turn;
    turn.start();
    while (!m_pages->isComplete() && turn.elapsed() < 30)
        m_pages->layoutNextPage();
    if (m_pages->isComplete()) {
        m_pageMaker->stop();
        // The footers can count the pages now.
        m_pb1->update();
        m_pb2->update();
    }
    // Label and buttons follow the growing count after every turn.
    showPageLabel();
    UpdatePageButtons();
}

TPreviewForm::~TPreviewForm()
{
    // The filter sits on the application, so it must be removed before this object goes.
    if (m_hintsInstalled)
        qApp->removeEventFilter(this);
}

std::unique_ptr<TPreviewForm> TPreviewForm::create(QWidget *owner, HtmlViewer *viewer,
                                                   const QString &userSettingsFile, const RegionalSettings &regional,
                                                   bool *cancelled)
{
    auto preview = std::make_unique<TPreviewForm>(owner, viewer, userSettingsFile, regional);
    *cancelled = preview->formatPages();
    return preview;
}

bool TPreviewForm::formatPages()
{
    TPrnStatusForm status(this);
    // Other HTML is formatted whole into the recorder under the status window.
    if (!m_pages)
        return status.PreviewWithStatus(m_viewer, m_printer, m_recorder);
    // The first page under the status window, the rest while the preview shows.
    const bool cancelled = status.RunWithStatus([this](const PageEvent &event) {
        // Event 0 opens the run; one page is laid out and reported as page 1 unless the run was
        // stopped first.
        if (event(0) && m_pages->layoutNextPage())
            event(1);
    });
    // The timer starts only for a preview that will be shown; a cancelled form is thrown away.
    if (!cancelled && !m_pages->isComplete())
        m_pageMaker->start();
    return cancelled;
}

QToolButton *TPreviewForm::toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // No focus, so keys stay with the page area and the window filter.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TPreviewForm::buildToolBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    m_prevPageBut = toolButton(bar, QStringLiteral("PrevPageBut"), QStringLiteral("◀"), QStringLiteral("Vorherige Seite"));
    m_nextPageBut = toolButton(bar, QStringLiteral("NextPageBut"), QStringLiteral("▶"), QStringLiteral("Nächste Seite"));
    m_prevPageBut->setEnabled(false);
    m_printBut = toolButton(bar, QStringLiteral("PrintBut"), QStringLiteral("&Drucken"), QString());
    m_seiteEinrichten = toolButton(bar, QStringLiteral("btnSeiteEinrichten"), QStringLiteral("Seite einrichten"),
                                   QStringLiteral("Seitenrändern, Seitenausrichtung usw. einstellen"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setToolTip(QStringLiteral("Zoom"));
    // The order must match ZoomItem: three modes, then the fixed steps from FirstStep on, which
    // ScrollBox1Resize reads from kZoomSteps.
    m_zoomBox->addItems({QStringLiteral("An Seite anpassen"), QStringLiteral("An Breite anpassen"),
                         QStringLiteral("Individuell"), QStringLiteral("25%"), QStringLiteral("50%"),
                         QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                         QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"),
                         QStringLiteral("400%")});
    m_zoomBox->setFocusPolicy(Qt::NoFocus);
    m_fitPageBut = toolButton(bar, QStringLiteral("FitPageBut"), QStringLiteral("Seite"), QStringLiteral("An Seite anpassen"));
    m_fitWidthBut = toolButton(bar, QStringLiteral("FitWidthBut"), QStringLiteral("Breite"), QStringLiteral("An Breite anpassen"));
    m_fitPageBut->setCheckable(true);
    m_fitWidthBut->setCheckable(true);
    m_gridBut = toolButton(bar, QStringLiteral("GridBut"), QStringLiteral("Gitter"), QStringLiteral("Gitter ein/aus"));
    m_gridBut->setCheckable(true);
    m_unitsBox = new QComboBox(bar);
    m_unitsBox->setObjectName(QStringLiteral("UnitsBox"));
    m_unitsBox->setToolTip(QStringLiteral("Einheit"));
    m_unitsBox->addItems({QStringLiteral("Zoll"), QStringLiteral("cm")});
    m_unitsBox->setFocusPolicy(Qt::NoFocus);
    m_zoomCursorBut = toolButton(bar, QStringLiteral("ZoomCursorBut"), QStringLiteral("Zoom"), QStringLiteral("Zoom-Tool ein/aus"));
    m_handCursorBut = toolButton(bar, QStringLiteral("HandCursorBut"), QStringLiteral("Hand"), QStringLiteral("Verschieben ein/aus"));
    m_zoomCursorBut->setCheckable(true);
    m_handCursorBut->setCheckable(true);
    m_onePageBut = toolButton(bar, QStringLiteral("OnePageBut"), QStringLiteral("&1"), QStringLiteral("Eine Seite anzeigen"));
    m_twoPageBut = toolButton(bar, QStringLiteral("TwoPageBut"), QStringLiteral("&2"), QStringLiteral("Zwei Seiten nebeneinander anzeigen"));
    m_onePageBut->setCheckable(true);
    m_twoPageBut->setCheckable(true);
    m_onePageBut->setChecked(true);
    // The group keeps one-page and two-page exclusive.
    auto *pages = new QButtonGroup(this);
    pages->addButton(m_onePageBut);
    pages->addButton(m_twoPageBut);
    m_closeBut = toolButton(bar, QStringLiteral("CloseBut"), QStringLiteral("Schli&eßen"), QString());

    for (QWidget *w : std::initializer_list<QWidget *>{m_prevPageBut, m_nextPageBut, m_printBut, m_seiteEinrichten})
        row->addWidget(w);
    row->addSpacing(12);
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomBox, m_fitPageBut, m_fitWidthBut, m_gridBut, m_unitsBox})
        row->addWidget(w);
    row->addSpacing(12);
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomCursorBut, m_handCursorBut, m_onePageBut, m_twoPageBut})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(m_closeBut);

    connect(m_prevPageBut, &QToolButton::clicked, this, &TPreviewForm::previousPage);
    connect(m_nextPageBut, &QToolButton::clicked, this, &TPreviewForm::nextPage);
    connect(m_printBut, &QToolButton::clicked, this, &TPreviewForm::PrintButClick);
    connect(m_seiteEinrichten, &QToolButton::clicked, this, &TPreviewForm::SeiteEinrichtenClick);
    // Every zoom change, by the user or in code, lays the sheets out again.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &TPreviewForm::ScrollBox1Resize);
    connect(m_fitPageBut, &QToolButton::clicked, this, [this] { selectZoomItem(FitPage); });
    connect(m_fitWidthBut, &QToolButton::clicked, this, [this] { selectZoomItem(FitWidth); });
    connect(m_gridBut, &QToolButton::toggled, this, [this] {
        m_pb1->update();
        m_pb2->update();
    });
    // The unit matters only while the grid is shown.
    connect(m_unitsBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_gridBut->isChecked()) {
            m_pb1->update();
            m_pb2->update();
        }
    });
    connect(m_zoomCursorBut, &QToolButton::clicked, this, [this] { setTool(m_zoomCursorBut); });
    connect(m_handCursorBut, &QToolButton::clicked, this, [this] { setTool(m_handCursorBut); });
    // "&2" shows two sheets side by side, fitted to the page.
    connect(m_twoPageBut, &QToolButton::clicked, this, [this] { selectZoomItem(FitPage); });
    // The event filter on this button has already set the zoom to fit the page, since a filter
    // sees the release before the button handles it and emits clicked.
    connect(m_onePageBut, &QToolButton::clicked, this, &TPreviewForm::ScrollBox1Resize);
    m_onePageBut->installEventFilter(this);
    connect(m_closeBut, &QToolButton::clicked, this, &QDialog::reject);
}

void TPreviewForm::buildPageArea()
{
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // Not resizable: ScrollBox1Resize sizes the contain panel itself, larger than the viewport
    // when zoomed in.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_containPanel = new QWidget;
    m_containPanel->setObjectName(QStringLiteral("ContainPanel"));
    m_containPanel->setAutoFillBackground(true);
    m_containPanel->setFocusPolicy(Qt::StrongFocus);
    // Dark ground around the sheets; the page panels take the base colour.
    QPalette shadow = m_containPanel->palette();
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Dark));
    m_containPanel->setPalette(shadow);
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QFrame(m_containPanel);
        panel->setObjectName(i == 0 ? QStringLiteral("PagePanel") : QStringLiteral("PagePanel2"));
        panel->setAutoFillBackground(true);
        QPalette window = panel->palette();
        window.setColor(QPalette::Window, window.color(QPalette::Base));
        panel->setPalette(window);
        auto *box = new PagePaintBox(this, i == 0 ? QStringLiteral("PB1") : QStringLiteral("PB2"), panel);
        auto *fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(box);
        (i == 0 ? m_pagePanel : m_pagePanel2) = panel;
        (i == 0 ? m_pb1 : m_pb2) = box;
    }
    // The second sheet shows only in two-page mode.
    m_pagePanel2->hide();
    m_scrollBox->setWidget(m_containPanel);
    // Resizes of the scroll area reach eventFilter and refit the sheets.
    m_scrollBox->installEventFilter(this);
    m_containPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget *w : std::initializer_list<QWidget *>{m_containPanel, m_pb1, m_pb2}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu opens at the click on the panel or on either sheet.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { m_popup->popup(w->mapToGlobal(pos)); });
    }
}

void TPreviewForm::buildStatusBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    m_firstPageSpeed = toolButton(bar, QStringLiteral("FirstPageSpeed"), QStringLiteral("|◀"), QStringLiteral("Zur ersten Seite"));
    m_prevPageSpeed = toolButton(bar, QStringLiteral("PrevPageSpeed"), QStringLiteral("◀"), QStringLiteral("Zur vorherigen Seite"));
    m_nextPageSpeed = toolButton(bar, QStringLiteral("NextPageSpeed"), QStringLiteral("▶"), QStringLiteral("Zur nächsten Seite"));
    m_lastPageSpeed = toolButton(bar, QStringLiteral("LastPageSpeed"), QStringLiteral("▶|"), QStringLiteral("Zur letzten Seite"));
    m_pageNumSpeed = toolButton(bar, QStringLiteral("PageNumSpeed"), QStringLiteral("…"), QStringLiteral("Zu Seite N gehen"));
    m_curPageLabel = new QLabel(bar);
    m_curPageLabel->setObjectName(QStringLiteral("CurPageLabel"));
    m_curPageLabel->setToolTip(QStringLiteral("Aktuelle Seitennummer"));
    m_curPageLabel->setMinimumWidth(120);
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    m_zoomLabel->setToolTip(QStringLiteral("Zoom Level (100% = normal)"));
    m_zoomLabel->setMinimumWidth(60);
    m_hintLabel = new QLabel(bar);
    m_hintLabel->setObjectName(QStringLiteral("HintLabel"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_firstPageSpeed, m_prevPageSpeed, m_curPageLabel,
                                                       m_nextPageSpeed, m_lastPageSpeed, m_pageNumSpeed})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(m_zoomLabel);
    row->addSpacing(12);
    row->addWidget(m_hintLabel, 1);
    connect(m_firstPageSpeed, &QToolButton::clicked, this, &TPreviewForm::firstPage);
    connect(m_prevPageSpeed, &QToolButton::clicked, this, &TPreviewForm::previousPage);
    connect(m_nextPageSpeed, &QToolButton::clicked, this, &TPreviewForm::nextPage);
    connect(m_lastPageSpeed, &QToolButton::clicked, this, &TPreviewForm::lastPage);
    connect(m_pageNumSpeed, &QToolButton::clicked, this, &TPreviewForm::PageNumSpeedClick);
}

void TPreviewForm::buildPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    auto add = [this](const QString &text, const QKeySequence &keys, auto slot) {
        QAction *action = m_popup->addAction(text);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the dialog too, so the shortcut works while the menu is closed.
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Seite einrichten"), QKeySequence(Qt::CTRL | Qt::Key_R), &TPreviewForm::SeiteEinrichtenClick);
    add(QStringLiteral("Alles markieren"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { m_viewer->selectAll(); });
    add(QStringLiteral("Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { m_viewer->copy(); });
    m_popup->addSeparator();
    add(QStringLiteral("Erste Seite"), QKeySequence(Qt::CTRL | Qt::Key_E), &TPreviewForm::firstPage);
    add(QStringLiteral("Vorherige Seite"), QKeySequence(Qt::CTRL | Qt::Key_V), &TPreviewForm::previousPage);
    add(QStringLiteral("Nächste Seite"), QKeySequence(Qt::CTRL | Qt::Key_N), &TPreviewForm::nextPage);
    add(QStringLiteral("Letzte Seite"), QKeySequence(Qt::CTRL | Qt::Key_L), &TPreviewForm::lastPage);
}

void TPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show sets things up; later shows keep page and zoom.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The grid unit becomes centimetres on first show.
    m_unitsBox->setCurrentIndex(1);
    ShowPage(0);
    // Application-wide, so keys and hover hints from any child widget reach the form; done and the
    // destructor remove it.
    qApp->installEventFilter(this);
    m_hintsInstalled = true;
    UpdatePageButtons();
    // Fitted now that the scroll area has its real size.
    ScrollBox1Resize();
    m_containPanel->setFocus();
}

void TPreviewForm::selectZoomItem(int item)
{
    // Choosing the current item emits no change, so the layout is called directly.
    if (m_zoomBox->currentIndex() == item)
        ScrollBox1Resize();
    else
        m_zoomBox->setCurrentIndex(item); // lays out through its change
}

void TPreviewForm::ScrollBox1Resize()
{
    // An empty box, index -1, counts as fit to page.
    int item = m_zoomBox->currentIndex();
    if (item < 0)
        item = FitPage;
    m_fitPageBut->setChecked(item == FitPage);
    m_fitWidthBut->setChecked(item == FitWidth);
    double screenDpi = logicalDpiX();
    if (screenDpi == 0)
        screenDpi = 1;
    const PaperMetrics &paper = m_recorder.paper();
    const QSize client = m_scrollBox->maximumViewportSize();
    // Stays 1 for an item past the end of the steps.
    double factor = 1.0;
    // Screen pixels per paper inch: a 820 px high viewport, 96 dpi and an A4 sheet of 11.69 in
    // give (820 - 20) / 96 / 11.69 ≈ 0.713, an 800 px sheet with 10 px above and below.
    if (item == FitPage)
        factor = (client.height() - 20) / screenDpi / (paper.paper.height() / paper.dpiY);
    else if (item == FitWidth)
        factor = (client.width() - 20) / screenDpi / (paper.paper.width() / paper.dpiX);
    else if (item == Individual)
        factor = m_zoom;
    else if (item - FirstStep < int(std::size(kZoomSteps)))
        factor = kZoomSteps[item - FirstStep];
    // Only the fit to the page shows two sheets; any other zoom goes back to one.
    if (item != FitPage)
        m_onePageBut->setChecked(true);

    // Sheet size on screen: paper inches times screen dpi times the factor.
    const int pageHeight = int(screenDpi * factor * paper.paper.height() / paper.dpiY);
    const int pageWidth = int(screenDpi * factor * paper.paper.width() / paper.dpiX);
    const bool twoPages = m_twoPageBut->isChecked();
    m_pagePanel->resize(pageWidth, pageHeight);
    m_pagePanel2->resize(pageWidth, pageHeight);
    m_pagePanel2->setVisible(twoPages);

    const int needed = pageWidth + 20 + (twoPages ? pageWidth + 20 : 0);
    // The panel covers at least the viewport, so a small sheet can be centred in it.
    const int containHeight = std::max(pageHeight + 20, client.height() - 1);
    const int containWidth = std::max(needed, client.width() - 1);
    m_containPanel->resize(containWidth, containHeight);
    // Centred when there is room, else 10 px from the edge; the second sheet sits 20 px right of
    // the first.
    const int top = pageHeight + 20 < containHeight ? containHeight / 2 - pageHeight / 2 : 10;
    const int left = needed < containWidth ? containWidth / 2 - (needed - 20) / 2 : 10;
    m_pagePanel->move(left, top);
    m_pagePanel2->move(left + pageWidth + 20, top);

    // Both bars on when either direction overflows, both off otherwise.
    const bool bars = client.width() < pageWidth + 20 || client.height() < pageHeight + 20;
    const Qt::ScrollBarPolicy policy = bars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    m_scrollBox->setHorizontalScrollBarPolicy(policy);
    m_scrollBox->setVerticalScrollBarPolicy(policy);

    // Kept so that Individual and the zoom tool go on from the zoom shown.
    m_zoom = factor;
    m_zoomLabel->setText(m_regional.formatNumber(factor * 100, 0, true) + QLatin1Char('%'));
}

void TPreviewForm::PBPaint(PagePaintBox *box, QPainter &painter)
{
    painter.fillRect(box->rect(), Qt::white);
    const PaperMetrics &paper = m_recorder.paper();
    if (paper.paper.isEmpty())
        return;
    // The second sheet shows the page after the current one.
    const int page = box == m_pb1 ? m_currentPage : m_currentPage + 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The whole sheet, in printer pixels, is scaled to the box.
    painter.scale(box->width() / paper.paper.width(), box->height() / paper.paper.height());
    const QTransform sheet = painter.transform();
    // Pages are drawn in printer coordinates whose origin is the printable corner, so the origin
    // moves by the printable offset within the sheet.
    painter.translate(paper.printableOffset);
    // A list page comes straight from the pagination; a recorded page only if it exists, so a
    // second sheet past the last page stays blank.
    if (m_pages)
        m_pages->drawPage(painter, page);
    else if (page < m_recorder.pageCount())
        painter.drawPicture(0, 0, m_recorder.page(page));
    if (m_gridBut->isChecked()) {
        // The grid is measured from the sheet corner, not the printable area, and ignores the
        // page's clip.
        painter.setTransform(sheet);
        painter.setClipping(false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is a cosmetic pen: one screen pixel however the sheet is scaled.
        painter.setPen(QPen(QColor(192, 192, 192), 0));
        // In cm there are 2.54 lines per inch: an A4 width of 8.27 in gives 21 columns, the first
        // at dpiX / 2.54.
        const double unit = m_unitsBox->currentIndex() == 1 ? 2.54 : 1.0;
        const int columns = roundEven(paper.paper.width() / paper.dpiX * unit);
        for (int i = 1; i <= columns; ++i) {
            const int x = roundEven(i * paper.dpiX / unit);
            painter.drawLine(x, 0, x, int(paper.paper.height()));
        }
        const int rows = roundEven(paper.paper.height() / paper.dpiY * unit);
        for (int i = 1; i <= rows; ++i) {
            const int y = roundEven(i * paper.dpiY / unit);
            painter.drawLine(0, y, int(paper.paper.width()), y);
        }
    }
    painter.restore();
}

void TPreviewForm::PBMousePress(PagePaintBox *, QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_zoomCursorBut->isChecked()) {
        // The old sizes, at least 1, turn the pressed point into a fraction of the sheet.
        const int oldWidth = std::max(1, m_pagePanel->width());
        const int oldHeight = std::max(1, m_pagePanel->height());
        // Each click scales by 1.5, up while under 20, down while over 0.1.
        if (event->button() == Qt::LeftButton && m_zoom < 20)
            m_zoom *= 1.5;
        else if (event->button() == Qt::RightButton && m_zoom > 0.1)
            m_zoom /= 1.5;
        {
            // Individual is set without a signal so ScrollBox1Resize runs once, below, with the
            // new m_zoom.
            const QSignalBlocker block(m_zoomBox);
            m_zoomBox->setCurrentIndex(Individual);
        }
        ScrollBox1Resize();
        // Keep the pressed point in the middle of the page area.
        const QSize area = m_scrollBox->viewport()->size();
        // The same fraction of the new sheet goes to the middle of the viewport: 300 of an old 600
        // px width is a half, which on a 900 px sheet is 450, less half the viewport width.
        m_scrollBox->horizontalScrollBar()->setValue(int(m_pagePanel->width() * (double(pos.x()) / oldWidth))
                                                     - area.width() / 2);
        m_scrollBox->verticalScrollBar()->setValue(int(m_pagePanel->height() * (double(pos.y()) / oldHeight))
                                                   - area.height() / 2);
    } else if (m_handCursorBut->isChecked()) {
        // The hand tool drags from here until the button is released.
        m_pressPoint = pos;
        m_dragging = true;
    }
}

void TPreviewForm::PBMouseMove(PagePaintBox *, QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    QScrollBar *h = m_scrollBox->horizontalScrollBar();
    QScrollBar *v = m_scrollBox->verticalScrollBar();
    // Scrolls by how far the pointer has moved from the press point, so the sheet follows the
    // hand.
    h->setValue(h->value() + m_pressPoint.x() - pos.x());
    v->setValue(v->value() + m_pressPoint.y() - pos.y());
}

void TPreviewForm::PBMouseRelease(PagePaintBox *, QMouseEvent *)
{
    m_dragging = false;
}

void TPreviewForm::setTool(QToolButton *pressed)
{
    // At most one tool is active.
    QToolButton *other = pressed == m_zoomCursorBut ? m_handCursorBut : m_zoomCursorBut;
    // Unchecking a tool leaves both tools off.
    if (pressed->isChecked())
        other->setChecked(false);
    // The zoom cursor shows unless the hand tool is on.
    const QCursor &cursor = pressed == m_handCursorBut && pressed->isChecked() ? m_handCursor : m_zoomCursor;
    m_pb1->setCursor(cursor);
    m_pb2->setCursor(cursor);
}

void TPreviewForm::ShowPage(int page)
{
    // In two-page mode the following page is made too, so the second sheet has it.
    makePagesThrough(page + (m_twoPageBut->isChecked() ? 1 : 0));
    // Clamped to the pages made; with none yet the page is 0.
    m_currentPage = std::clamp(page, 0, std::max(0, pageCount() - 1));
    showPageLabel();
    m_pb1->update();
    m_pb2->update();
}

void TPreviewForm::showPageLabel()
{
    // While pages are still made, their count is not known yet.
    m_curPageLabel->setText(allPagesMade()
                                ? QStringLiteral("Seite %1 von %2").arg(m_currentPage + 1).arg(pageCount())
                                : QStringLiteral("Seite %1 von …").arg(m_currentPage + 1));
}

void TPreviewForm::UpdatePageButtons()
{
    const int count = pageCount();
    // Forward stays enabled while pages may still come, even on the last page made so far.
    const bool forward = m_currentPage + 1 < count || !allPagesMade();
    const bool back = m_currentPage > 0;
    m_nextPageBut->setEnabled(forward);
    m_nextPageSpeed->setEnabled(forward);
    m_lastPageSpeed->setEnabled(forward);
    m_prevPageBut->setEnabled(back);
    m_prevPageSpeed->setEnabled(back);
    m_firstPageSpeed->setEnabled(back);
    m_pageNumSpeed->setEnabled(count > 1 || !allPagesMade());
}

void TPreviewForm::nextPage()
{
    // Made first, so the count below includes the next page if there is one.
    makePagesThrough(m_currentPage + 1);
    if (m_currentPage < pageCount() - 1)
        ShowPage(m_currentPage + 1);
    UpdatePageButtons();
}

void TPreviewForm::previousPage()
{
    if (m_currentPage > 0)
        ShowPage(m_currentPage - 1);
    UpdatePageButtons();
}

void TPreviewForm::firstPage()
{
    ShowPage(0);
    UpdatePageButtons();
}

void TPreviewForm::lastPage()
{
    // Asks for a page beyond any real one, so the list is laid out as far as it goes.
    makePagesThrough(std::numeric_limits<int>::max() - 1);
    ShowPage(std::max(0, pageCount() - 1));
    UpdatePageButtons();
}

void TPreviewForm::PageNumSpeedClick()
{
    TDlgGoPage dialog(this);
    // Pages not made yet can be asked for: they are made then.
    dialog.setMaximum(allPagesMade() ? pageCount() : 99999);
    dialog.setValue(m_currentPage + 1);
    // A number past the end is clamped by ShowPage.
    if (dialog.exec() == QDialog::Accepted)
        ShowPage(dialog.value() - 1);
    UpdatePageButtons();
}

void TPreviewForm::PrintButClick()
{
    int fromPage = 1;
    int toPage = 9999;
    // A cancelled dialog prints nothing.
    if (!m_printDialog(m_printer, this, &fromPage, &toPage))
        return;
    TPrnStatusForm status(this);
    if (!m_pages) {
        // Other HTML is printed from the viewer under the status window.
        status.PrintWithStatus(m_viewer, m_printer, fromPage, toPage);
        return;
    }
    // Laid out anew for the paper of the printer chosen; the preview goes on.
    ListPagination pages;
    // A separate pagination, so the preview's own pages and timer go on unchanged.
    if (!pages.open(m_viewer->fileName()))
        return;
    // The list set-up chosen at start, on the paper of the printer now chosen.
    pages.setPaper(PaperMetrics::of(m_printer), m_listSetup);
    status.RunWithStatus(
        [&](const PageEvent &event) { printListPages(pages, m_printer, fromPage, toPage, event); });
}

void TPreviewForm::SeiteEinrichtenClick()
{
    TDlgSeiteEinrichten dialog(this);
    PageSetup setup = m_viewer->printSetup;
    // The orientation offered is the printer's, which includes one the list chose for itself.
    setup.landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    dialog.setPageSetup(setup);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_viewer->printSetup = dialog.pageSetup();
    preparePrinter(m_printer, m_viewer->printSetup);
    // RetryResult makes PrintWithPreview build a new preview with the new set-up.
    done(RetryResult);
}

void TPreviewForm::saveSettings()
{
    PageSetup setup = m_viewer->printSetup;
    // An orientation the list chose for itself is not the user's choice.
    if (setup.orientationChosen)
        setup.landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    setup.save(m_settingsFile, m_regional);
}

void TPreviewForm::done(int result)
{
    // The clean-up runs once per form, however often done is called.
    if (!m_closed) {
        m_closed = true;
        saveSettings();
        if (m_hintsInstalled) {
            qApp->removeEventFilter(this);
            m_hintsInstalled = false;
        }
        // The recorded pages are freed when the dialog closes.
        m_recorder.clear();
        // The timer is stopped; makeMorePages also checks m_closed.
        if (m_pageMaker)
            m_pageMaker->stop();
    }
    QDialog::done(result);
}

void TPreviewForm::ShowApplicationHint(QWidget *widget)
{
    // The nearest widget up to the form that has a tooltip gives the hint; none clears it.
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) {
            m_hintLabel->setText(w->toolTip());
            return;
        }
    }
    m_hintLabel->clear();
}

bool TPreviewForm::handleKey(QKeyEvent *event)
{
    // Only plain or keypad keys; any other combination, such as a shortcut, passes on.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_PageUp:
        previousPage();
        return true;
    case Qt::Key_PageDown:
        nextPage();
        return true;
    case Qt::Key_End:
        lastPage();
        return true;
    case Qt::Key_Home:
        firstPage();
        return true;
    case Qt::Key_F12:
        PrintButClick();
        return true;
    default:
        return false;
    }
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the scroll area refits the sheets; the event is not consumed.
    if (watched == m_scrollBox && event->type() == QEvent::Resize) {
        ScrollBox1Resize();
        return false;
    }
    if (watched == m_onePageBut && event->type() == QEvent::MouseButtonRelease) {
        // Released with the mouse, "&1" also fits the page.
        const QSignalBlocker block(m_zoomBox);
        m_zoomBox->setCurrentIndex(FitPage);
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events of other windows are left alone.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    // Keys handled here are consumed, so the focused widget does not act on them too.
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::Enter)
        ShowApplicationHint(widget);
    return QDialog::eventFilter(watched, event);
}

void PrintWithPreview(QWidget *owner, HtmlViewer *viewer, const QString &userSettingsFile,
                      const RegionalSettings &regional)
{
    // Each pass builds a fresh form; only a set-up change, RetryResult, comes round again.
    for (;;) {
        bool cancelled = false;
        const std::unique_ptr<TPreviewForm> preview =
            TPreviewForm::create(owner, viewer, userSettingsFile, regional, &cancelled);
        if (cancelled)
            return;
        if (preview->exec() != TPreviewForm::RetryResult)
            return;
    }
}

} // namespace vk
