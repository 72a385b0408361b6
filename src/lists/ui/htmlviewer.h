#pragma once

#include "lists/core/pagesetup.h"
#include "listscreenlayout.h"
#include "pagedocument.h"

#include <QAbstractScrollArea>
#include <memory>

class QPrinter;
class QTextDocument;
class QTimer;

namespace vk {

// Reads a list file into the document as the lists are meant to look: the
// encoding its head names (Windows-1252 without one), image paths of the
// file's folder, and the document read as web browsers read it.
bool loadListDocument(QTextDocument *document, const QString &filePath);
// The list document as web browsers read it, in the forms the rich-text
// engine knows: font sizes without a unit are pixels (given in points, a
// pixel being 1/96 inch, so they print at their size), unquoted widths,
// the title opened with h1 and closed with h2 is one heading, and a table's
// foot stands at its end.
QString asBrowsersReadIt(const QString &html);

// The HTML viewer of a list page: shows the list file, keeps the print
// margins, and prints a document that is no list file (a report) through
// the preview. A list is laid out row by row as it is read (see
// ListScreenLayout): its first screen is shown at once and the rest comes
// in on the event loop while the window answers; only the rows in view are
// held. Rows are selected with the mouse or found by their text, and copied
// as text with the cells separated by tabs.
// A copy of a list file that a viewer shows from; removed with it.
class ListCopy
{
public:
    explicit ListCopy(const QString &fileName)
        : m_fileName(fileName)
    {
    }
    ~ListCopy();
    ListCopy(const ListCopy &) = delete;
    ListCopy &operator=(const ListCopy &) = delete;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

class HtmlViewer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit HtmlViewer(QWidget *parent = nullptr);
    ~HtmlViewer() override;

    // Loads the file; false (and the old document stays) when it cannot be
    // read. A list is shown from the copy given, or else from one made here.
    bool loadFile(const QString &filePath, std::unique_ptr<ListCopy> copy = {});
    // The file shown: a list is shown from a copy of the file loaded.
    QString fileName() const { return m_fileName; }

    // Margins of printing; the orientation stands for the printer's.
    PageSetup printSetup;

    // The document shown and printed when the viewer holds no list file.
    QTextDocument *document() const { return m_document; }
    // Shows and prints the document (not owned) instead of a list.
    void setDocument(QTextDocument *document);

    // Formats the document into the recorder for the printer's paper and
    // the margins; false when the page event stopped it.
    bool printPreview(QPrinter &printer, PageRecorder &recorder, const PageEvent &pageEvent);
    // Prints the pages from-to (1-based) on the printer; false when stopped.
    bool printPages(QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent);

    // Whether the whole list has been read.
    bool isComplete() const;
    // The rows of the list laid out so far.
    int rowCount() const { return m_layout.rowCount(); }
    QString rowText(int row) { return m_layout.rowText(row); }
    // The first row in view, -1 when the title fills the view.
    int firstVisibleRow() const;
    // Whether the row is wholly in view.
    bool isRowVisible(int row) const;
    // The selected rows, -1 none.
    int selectedRow() const { return m_selectFrom; }
    // Finds the next row holding the text (after the selected row, or from
    // the first in view; from the top again at the end), reading on through
    // the list where needed; selects and shows it. False when no row has it.
    bool find(const QString &text);
    // Scrolls to the end of the list, also while it is still read.
    void scrollToEnd();

    // The whole text: the title lines, then a line per row.
    QString toPlainText() const;
    void selectAll();
    // Copies the selected rows (a document: all of it) to the clipboard.
    void copy();

Q_SIGNALS:
    // The first rows of a newly loaded list were drawn.
    void firstScreenPainted();
    // The whole list has been read and laid out.
    void listComplete();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void readMore();
    void updateScrollBars();
    void showRow(int row);
    int rowAtViewport(int y) const;
    void setDocumentWidth();

    QString m_fileName;
    std::unique_ptr<ListCopy> m_shown;
    ListScreenLayout m_layout;
    std::unique_ptr<QTextDocument> m_ownDocument;
    QTextDocument *m_document;
    QTimer *m_readTimer;
    int m_selectFrom = -1;
    int m_selectTo = -1;
    int m_anchor = -1;
    bool m_painted = false;
    bool m_followEnd = false;
};

// Shows the list file in the viewer, scrolled to the top, from the copy
// given or else from one made here.
void ShowListFile(HtmlViewer *viewer, const QString &filePath, std::unique_ptr<ListCopy> copy = {});
// The viewer's own copy of a list file, so that what it shows stays when
// the list file is written anew; nullptr when it cannot be made. Made in
// any thread, for the viewer's.
std::unique_ptr<ListCopy> CopyListForShowing(const QString &filePath);
// Puts the text on the clipboard as plain text.
void CopyTextToClipboard(const QString &text);

} // namespace vk
