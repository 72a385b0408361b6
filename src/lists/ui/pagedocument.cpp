/*
 * Lays out rich text onto printer pages and prints, records or exports them. PaperMetrics reads
 * the printer's sheet and printable area in device pixels. PagedDocument clones a text document,
 * turns the page set-up margins into root-frame margins and draws one page at a time, shifted into
 * the printer's coordinates. recordPages keeps each page as a QPicture for a preview, while
 * printPages and printListPages paint a page range straight onto the printer and ask the page
 * event before each page. printHtmlToPdf uses the list pagination when the file opens as a list
 * and the whole-document layout otherwise.
 */
#include "pagedocument.h"

#include "htmlviewer.h"
#include "listpagination.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <limits>

namespace vk {

namespace {

// Lengths of a document (margins, widths) are given at this resolution and
// scaled to the device by the layout.
constexpr double kDocumentDpi = 96.0;

// Centimetres to device pixels: 2 cm at 600 dpi gives 2 / 2.54 * 600 ≈ 472.4.
double centimetresToPixels(double cm, double dpi)
{
    return cm / 2.54 * dpi;
}

} // namespace

PaperMetrics PaperMetrics::of(const QPrinter &printer)
{
    PaperMetrics m;
    // Clamped to 1 so that later divisions by the resolution never divide by zero.
    m.dpiX = std::max(1, printer.logicalDpiX());
    m.dpiY = std::max(1, printer.logicalDpiY());
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    m.paper = paper.size();
    // The printer's origin is the printable corner, so drawPage and the preview shift by this
    // offset to place the sheet.
    m.printableOffset = printable.topLeft() - paper.topLeft();
    m.printable = printable.size();
    return m;
}

PagedDocument::PagedDocument(const QTextDocument &source, QPaintDevice *device, const PaperMetrics &paper,
                             const PageSetup &margins)
    : m_document(source.clone())
    , m_paper(paper)
{
    m_document->documentLayout()->setPaintDevice(device);
    // The sheet is the page; the margins keep the text off the edge and
    // out of the part the printer cannot reach.
    const QPointF offset = paper.printableOffset;
    // A printer that reports no printable area is treated as printing the whole sheet.
    const QSizeF printable = paper.printable.isEmpty() ? paper.paper : paper.printable;
    // Each margin is the larger of the set-up margin and the unprintable strip on that side: 2 cm
    // at 600 dpi is 472.4 px, which beats a 100 px offset.
    const double left = std::max(centimetresToPixels(margins.marginLeft, paper.dpiX), offset.x());
    const double right = std::max(centimetresToPixels(margins.marginRight, paper.dpiX),
                                  paper.paper.width() - offset.x() - printable.width());
    const double top = std::max(centimetresToPixels(margins.marginTop, paper.dpiY), offset.y());
    const double bottom = std::max(centimetresToPixels(margins.marginBottom, paper.dpiY),
                                   paper.paper.height() - offset.y() - printable.height());
    QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
    // Frame margins are in document units, so device pixels are scaled back: 472.4 * 96 / 600 ≈
    // 75.6.
    frame.setLeftMargin(left * kDocumentDpi / paper.dpiX);
    frame.setRightMargin(right * kDocumentDpi / paper.dpiX);
    frame.setTopMargin(top * kDocumentDpi / paper.dpiY);
    frame.setBottomMargin(bottom * kDocumentDpi / paper.dpiY);
    frame.setPadding(0);
    m_document->rootFrame()->setFrameFormat(frame);
    // The page size is the whole sheet, so page n of the layout begins n sheet heights down.
    m_document->setPageSize(paper.paper);
}

PagedDocument::~PagedDocument() = default;

int PagedDocument::pageCount() const
{
    return m_document->pageCount();
}

void PagedDocument::drawPage(QPainter &painter, int index) const
{
    const double pageHeight = m_paper.paper.height();
    painter.save();
    // Brings page index to the top of the painter and moves it by the printable offset; for index
    // 2 the layout's y of 2 * height lands on the sheet's top edge.
    painter.translate(-m_paper.printableOffset.x(), -m_paper.printableOffset.y() - index * pageHeight);
    const QRectF sheet(0, index * pageHeight, m_paper.paper.width(), pageHeight);
    // Clip and paint context keep the text of neighbouring pages out.
    painter.setClipRect(sheet);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = sheet;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void preparePrinter(QPrinter &printer, const PageSetup &setup)
{
    // PDF output has no paper of its own and gets A4; a real printer keeps the size it reports.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPageLayout layout = printer.pageLayout();
    // The smallest margins make the page rect as large as the printer allows; the list margins are
    // then set by PagedDocument or the pagination.
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}

bool recordPages(const QTextDocument &document, QPrinter &printer, const PageSetup &setup, PageRecorder &recorder,
                 const PageEvent &pageEvent)
{
    const PaperMetrics paper = PaperMetrics::of(printer);
    // The recorder keeps the paper even when the run stops, since the preview scales by it.
    recorder.start(paper);
    // Event 0 comes before the clone and the layout, which can take a while.
    if (!pageEvent(0))
        return false;
    const PagedDocument paged(document, &printer, paper, setup);
    const int count = paged.pageCount();
    for (int i = 0; i < count; ++i) {
        if (!pageEvent(i + 1)) {
            // A stopped run leaves no partial set of pages behind.
            recorder.clear();
            return false;
        }
        QPicture picture;
        QPainter painter(&picture);
        paged.drawPage(painter, i);
        painter.end();
        recorder.append(picture);
    }
    return true;
}

bool printPages(const QTextDocument &document, QPrinter &printer, const PageSetup &setup, int fromPage, int toPage,
                const PageEvent &pageEvent)
{
    if (!pageEvent(0))
        return false;
    const PagedDocument paged(document, &printer, PaperMetrics::of(printer), setup);
    // The range is cut to the pages there are; a range wholly past the end prints nothing.
    const int first = std::max(1, fromPage);
    const int last = std::min(toPage, paged.pageCount());
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return true;
    for (int page = first; page <= last; ++page) {
        if (!pageEvent(page)) {
            printer.abort();
            return false;
        }
        // No new page before the first one, or an empty sheet would come out first.
        if (page > first)
            printer.newPage();
        paged.drawPage(painter, page - 1);
    }
    painter.end();
    return true;
}

PageSetup listPageSetup(const ListPagination &pages, const PageSetup &setup)
{
    PageSetup chosen = setup;
    if (!setup.orientationChosen)
        chosen.landscape = pages.wantsLandscape(setup);
    return chosen;
}

bool printListPages(ListPagination &pages, QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent)
{
    if (!pageEvent(0))
        return false;
    // Everything is laid out before printing so the page footers know the total.
    while (!pages.isComplete()) {
        pages.layoutNextPage();
        // Every hundred pages a chance to stop.
        if (pages.pageCount() % 100 == 0 && !pageEvent(0))
            return false;
    }
    const int first = std::max(1, fromPage);
    const int last = std::min(toPage, pages.pageCount());
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        if (!pageEvent(page)) {
            printer.abort();
            return false;
        }
        if (page > first)
            printer.newPage();
        pages.drawPage(painter, page - 1);
    }
    return painter.end();
}

bool printHtmlToPdf(const QString &htmlFile, const QString &pdfFile, const PageSetup &setup)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    ListPagination pages;
    // A file that opens as a list takes the list pagination; the page event always answers true,
    // so nothing stops this run.
    if (pages.open(htmlFile)) {
        const PageSetup chosen = listPageSetup(pages, setup);
        preparePrinter(printer, chosen);
        pages.setPaper(PaperMetrics::of(printer), chosen);
        return printListPages(pages, printer, 1, std::numeric_limits<int>::max(), [](int) { return true; });
    }
    // Other HTML: laid out as a whole.
    QTextDocument document;
    if (!loadListDocument(&document, htmlFile))
        return false;
    preparePrinter(printer, setup);
    QPainter painter;
    // Laid out after preparePrinter, so the metrics have the paper and orientation just set.
    const PagedDocument paged(document, &printer, PaperMetrics::of(printer), setup);
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < paged.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        paged.drawPage(painter, i);
    }
    return painter.end();
}

} // namespace vk
