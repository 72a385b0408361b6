#pragma once

#include "lists/core/pagesetup.h"

#include <QList>
#include <QPicture>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTextDocument;

namespace vk {

// The paper of a printer, in the printer's pixels.
struct PaperMetrics
{
    double dpiX = 1;
    double dpiY = 1;
    QSizeF paper;            // width and height of the whole sheet
    QPointF printableOffset; // where the printable area begins on the sheet
    QSizeF printable;        // size of the printable area

    static PaperMetrics of(const QPrinter &printer);
};

// A document laid out into printed pages: the sheet of the paper metrics,
// the margins in centimetres from the sheet's edge (at least the part the
// printer cannot print on). Pages are drawn in the printer's coordinates,
// whose origin is the corner of the printable area.
class PagedDocument
{
public:
    PagedDocument(const QTextDocument &source, QPaintDevice *device, const PaperMetrics &paper,
                  const PageSetup &margins);
    ~PagedDocument();

    int pageCount() const;
    void drawPage(QPainter &painter, int index) const;

private:
    std::unique_ptr<QTextDocument> m_document;
    PaperMetrics m_paper;
};

// The page images of a preview, one picture per page, and the paper they
// were formatted for.
class PageRecorder
{
public:
    int pageCount() const { return int(m_pages.size()); }
    const QPicture &page(int index) const { return m_pages.at(index); }
    const PaperMetrics &paper() const { return m_paper; }

    void start(const PaperMetrics &paper)
    {
        m_pages.clear();
        m_paper = paper;
    }
    void append(const QPicture &page) { m_pages.append(page); }
    void clear() { m_pages.clear(); }

private:
    QList<QPicture> m_pages;
    PaperMetrics m_paper;
};

// Called with 0 while the document is formatted and with the page number
// for each page; returning false stops the run.
using PageEvent = std::function<bool(int pageNumber)>;

// The printer set for the lists: orientation of the set-up, A4 unless the
// printer has its own paper, and the smallest margins it allows (the list
// margins are laid out on the sheet).
void preparePrinter(QPrinter &printer, const PageSetup &setup);

// Formats the document into the recorder; false when the page event stopped it.
bool recordPages(const QTextDocument &document, QPrinter &printer, const PageSetup &setup, PageRecorder &recorder,
                 const PageEvent &pageEvent);
// Prints the pages from-to (1-based; past the last page nothing) on the
// printer; false when the page event stopped it.
bool printPages(const QTextDocument &document, QPrinter &printer, const PageSetup &setup, int fromPage, int toPage,
                const PageEvent &pageEvent);

class ListPagination;

// The page set-up for a list: the orientation the user chose, or landscape
// when the list is too wide for the short side.
PageSetup listPageSetup(const ListPagination &pages, const PageSetup &setup);
// Prints the pages from-to (1-based) of a list, laying out the rest first
// so that the footers can count the pages; false when the page event stopped it.
bool printListPages(ListPagination &pages, QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent);

// Writes a list file as a PDF, with the page layout of printing.
bool printHtmlToPdf(const QString &htmlFile, const QString &pdfFile, const PageSetup &setup);

} // namespace vk
