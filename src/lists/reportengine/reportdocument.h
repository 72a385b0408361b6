#pragma once

#include "reportdefinition.h"

#include <QString>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace vk::report {

// The finished report: an HTML document to show and print, and the detail
// rows of the main report as CSV for a spreadsheet.
struct ReportDocument
{
    QString title;
    QString html;
    QString csv;
    PageOrientation orientation = PageOrientation::Portrait;
    int recordCount = 0;
};

// The document laid out for a page of the device's size.
std::unique_ptr<QTextDocument> textDocument(const ReportDocument &report);

// Prints the document on the device (a printer or a PDF writer), in the
// report's orientation.
void printReport(const ReportDocument &report, QPagedPaintDevice &device);

enum class ExportFormat { Pdf, Html, Csv };

// The format a file name asks for by its extension; Pdf for any other.
ExportFormat exportFormatFor(const QString &fileName);

// Writes the document; throws ReportError when the file cannot be written.
void exportReport(const ReportDocument &report, const QString &fileName);

} // namespace vk::report
