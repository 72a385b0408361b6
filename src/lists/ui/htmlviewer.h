#pragma once

#include "lists/core/pagesetup.h"
#include "pagedocument.h"

#include <QTextBrowser>

class QPrinter;
class QTextDocument;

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
// margins, formats its document into preview pages and prints them.
class HtmlViewer : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HtmlViewer(QWidget *parent = nullptr);

    // Loads the file; false (and the old document stays) when it cannot be read.
    bool loadFile(const QString &filePath);
    QString fileName() const { return m_fileName; }

    // Margins of printing; the orientation stands for the printer's.
    PageSetup printSetup;

    // Formats the document into the recorder for the printer's paper and
    // the margins; false when the page event stopped it.
    bool printPreview(QPrinter &printer, PageRecorder &recorder, const PageEvent &pageEvent);
    // Prints the pages from-to (1-based) on the printer; false when stopped.
    bool printPages(QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent);

private:
    QString m_fileName;
};

// Shows the list file in the viewer, scrolled to the top.
void ShowListFile(HtmlViewer *viewer, const QString &filePath);
// Puts the text on the clipboard as plain text.
void CopyTextToClipboard(const QString &text);

} // namespace vk
