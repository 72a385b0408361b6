#pragma once

#include "common/regionalsettings.h"
#include "pagedocument.h"

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;

namespace vk {

class HtmlViewer;
class ListPagination;
class PagePaintBox;

// Asks where and which pages to print: false when cancelled; the range is
// 1-based, "to" is 9999 for all pages.
using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent, int *fromPage, int *toPage)>;

// "Vorschau": the printed pages of a list viewer's document, one or two at
// a time, with zoom, a measuring grid, page navigation, zoom and move
// tools, the page set-up and printing.
class TPreviewForm : public QDialog
{
    Q_OBJECT

public:
    // The result after a page set-up: the caller formats and shows a new preview.
    static constexpr int RetryResult = 4;

    TPreviewForm(QWidget *owner, HtmlViewer *viewer, const QString &userSettingsFile,
                 const RegionalSettings &regional = RegionalSettings::german());
    ~TPreviewForm() override;

    // Creates the preview and formats the viewer's document under the status
    // window; *cancelled tells whether "Abbruch" stopped the formatting.
    static std::unique_ptr<TPreviewForm> create(QWidget *owner, HtmlViewer *viewer, const QString &userSettingsFile,
                                                const RegionalSettings &regional, bool *cancelled);
    // Formats the pages under the status window; true when cancelled.
    bool formatPages();

    void ShowPage(int page);
    void UpdatePageButtons();
    void ScrollBox1Resize();

    int currentPage() const { return m_currentPage; }
    // The pages made so far; a list's pages are made while the preview shows.
    int pageCount() const;
    // Whether the count of pages is final.
    bool allPagesMade() const;
    double zoomFactor() const { return m_zoom; }
    const PageRecorder &recorder() const { return m_recorder; }
    QPrinter &printer() { return m_printer; }

    // The dialog that asks for the printer and the page range (tests give their own).
    void setPrintDialogRunner(PrintDialogRunner runner) { m_printDialog = std::move(runner); }

    void PrintButClick();
    void SeiteEinrichtenClick();
    void PageNumSpeedClick();

    // Drawing and mouse of the paint boxes.
    void PBPaint(PagePaintBox *box, QPainter &painter);
    void PBMousePress(PagePaintBox *box, QMouseEvent *event);
    void PBMouseMove(PagePaintBox *box, QMouseEvent *event);
    void PBMouseRelease(PagePaintBox *box, QMouseEvent *event);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar(QWidget *bar);
    void buildPageArea();
    void buildStatusBar(QWidget *bar);
    void buildPopupMenu();
    QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint);
    void selectZoomItem(int item);
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    void setTool(QToolButton *pressed);
    bool handleKey(QKeyEvent *event);
    void ShowApplicationHint(QWidget *widget);
    void saveSettings();
    // Makes the list's pages up to index (when not made yet).
    void makePagesThrough(int index);
    // Makes pages for a moment, then lets the window answer again.
    void makeMorePages();
    void showPageLabel();

    HtmlViewer *m_viewer;
    QString m_settingsFile;
    RegionalSettings m_regional;
    QPrinter m_printer;
    PageRecorder m_recorder;
    // A list document is laid out row by row, page by page; other HTML as a whole.
    std::unique_ptr<ListPagination> m_pages;
    PageSetup m_listSetup;
    QTimer *m_pageMaker = nullptr;
    int m_currentPage = 0;
    double m_zoom = 1.0;
    QPoint m_pressPoint;
    bool m_dragging = false;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_hintsInstalled = false;
    PrintDialogRunner m_printDialog;
    QCursor m_zoomCursor;
    QCursor m_handCursor;

    QToolButton *m_prevPageBut;
    QToolButton *m_nextPageBut;
    QToolButton *m_printBut;
    QToolButton *m_seiteEinrichten;
    QComboBox *m_zoomBox;
    QToolButton *m_fitPageBut;
    QToolButton *m_fitWidthBut;
    QToolButton *m_gridBut;
    QComboBox *m_unitsBox;
    QToolButton *m_zoomCursorBut;
    QToolButton *m_handCursorBut;
    QToolButton *m_onePageBut;
    QToolButton *m_twoPageBut;
    QToolButton *m_closeBut;
    QToolButton *m_firstPageSpeed;
    QToolButton *m_prevPageSpeed;
    QToolButton *m_nextPageSpeed;
    QToolButton *m_lastPageSpeed;
    QToolButton *m_pageNumSpeed;
    QLabel *m_curPageLabel;
    QLabel *m_zoomLabel;
    QLabel *m_hintLabel;
    QScrollArea *m_scrollBox;
    QWidget *m_containPanel;
    QFrame *m_pagePanel;
    QFrame *m_pagePanel2;
    PagePaintBox *m_pb1;
    PagePaintBox *m_pb2;
    QMenu *m_popup;
};

// Prints a list viewer's document through the preview: formats it, shows
// the preview, and starts again after a page set-up.
void PrintWithPreview(QWidget *owner, HtmlViewer *viewer, const QString &userSettingsFile,
                      const RegionalSettings &regional);

// The zoom factors of the zoom list's fixed items ("25%" to "400%").
inline constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace vk
