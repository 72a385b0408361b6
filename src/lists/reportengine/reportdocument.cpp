/*
 * Turns a finished ReportDocument into printed pages or an export file. textDocument renders its
 * HTML with a 9-point Arial default font, and printReport lays that out on any paged device with
 * the report's orientation. exportReport picks HTML, CSV or PDF from the file name's suffix, PDF
 * being printReport aimed at a QPdfWriter.
 */
#include "reportdocument.h"

#include "reporterror.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace vk::report {

namespace {

void writeText(const QString &fileName, const QByteArray &bytes)
{
    // QSaveFile replaces the target only when commit succeeds, and a short write counts as
    // failure, so a failed export leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                              .arg(fileName, file.errorString()));
}

void writePdf(const ReportDocument &report, const QString &fileName)
{
    // The writer gives no error of its own: find out first whether the file can be written.
    {
        QFile probe(fileName);
        const bool existed = probe.exists();
        // Append mode tests writability without truncating an existing file; a file the probe
        // created is removed again.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(fileName, probe.errorString()));
        probe.close();
        if (!existed)
            probe.remove();
    }
    QPdfWriter writer(fileName);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("VARNIK-Inventur"));
    // 300 dpi on A4; orientation and margins come from printReport.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    printReport(report, writer);
}

} // namespace

std::unique_ptr<QTextDocument> textDocument(const ReportDocument &report)
{
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    document->setDefaultFont(font);
    document->setHtml(report.html);
    return document;
}

void printReport(const ReportDocument &report, QPagedPaintDevice &device)
{
    device.setPageOrientation(report.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
    // Margins are 15 mm left and right, 12 mm top and bottom.
    device.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    // The temporary document lives until print returns.
    textDocument(report)->print(&device);
}

ExportFormat exportFormatFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    // Any other suffix, or none, gives PDF; the suffix compares without case, so "Liste.CSV" is
    // CSV.
    return ExportFormat::Pdf;
}

void exportReport(const ReportDocument &report, const QString &fileName)
{
    switch (exportFormatFor(fileName)) {
    case ExportFormat::Html:
        writeText(fileName, report.html.toUtf8());
        break;
    case ExportFormat::Csv:
        // With the byte order mark, spreadsheets read the umlauts right.
        writeText(fileName, QByteArray("\xEF\xBB\xBF") + report.csv.toUtf8());
        break;
    case ExportFormat::Pdf:
        writePdf(report, fileName);
        break;
    }
}

} // namespace vk::report
