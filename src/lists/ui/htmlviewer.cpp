#include "htmlviewer.h"

#include "common/profilefile.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextDocument>
#include <QUrl>

namespace vk {

namespace {

QString decodeListFile(const QByteArray &bytes)
{
    // The lists name UTF-8 in their head; older files carry no name and
    // are in the Windows code page.
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForHtml(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return decodeWindows1252(bytes);
}

void setViewerDefaults(QTextDocument *document)
{
    document->setDefaultFont(QFont(QStringLiteral("Arial"), 11));
    document->setDefaultStyleSheet(QStringLiteral("pre { font-family: \"Courier New\"; }"));
}

} // namespace

namespace {

QString withBrowserFontSizes(const QString &html)
{
    static const QRegularExpression style(QStringLiteral("<style[^>]*>.*?</style>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // A number without unit is pixels; a percentage is of the body's size.
    static const QRegularExpression size(QStringLiteral("(font-size\\s*:\\s*)(\\d+(?:\\.\\d+)?)(%?)(?![\\d.a-zA-Z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodySize(QStringLiteral("body\\s*\\{[^}]*font-size\\s*:\\s*(\\d+(?:\\.\\d+)?)(?![\\d.%a-zA-Z])"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch block = style.match(html);
    if (!block.hasMatch())
        return html;
    const QString sheet = block.captured(0);
    const QRegularExpressionMatch body = bodySize.match(sheet);
    const double bodyPixels = body.hasMatch() ? body.captured(1).toDouble() : 16.0;
    QString adapted;
    qsizetype last = 0;
    for (auto it = size.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double value = m.captured(2).toDouble();
        const double pixels = m.captured(3).isEmpty() ? value : value * bodyPixels / 100.0;
        adapted += QStringView(sheet).mid(last, m.capturedStart(2) - last);
        adapted += QString::number(pixels * 0.75) + QStringLiteral("pt");
        last = m.capturedEnd(3);
    }
    adapted += QStringView(sheet).mid(last);
    QString result = html;
    result.replace(block.capturedStart(0), block.capturedLength(0), adapted);
    return result;
}

// Moves each "<tfoot>...</tfoot>" block to the end of its table.
QString withFootsAtTheEnd(QString html)
{
    const QString open = QStringLiteral("<tfoot>");
    const QString close = QStringLiteral("</tfoot>");
    const QString tableEnd = QStringLiteral("</table>");
    for (qsizetype from = 0;;) {
        const qsizetype begin = html.indexOf(open, from, Qt::CaseInsensitive);
        if (begin < 0)
            break;
        const qsizetype end = html.indexOf(close, begin, Qt::CaseInsensitive);
        if (end < 0)
            break;
        const qsizetype afterFoot = end + close.size();
        const qsizetype table = html.indexOf(tableEnd, afterFoot, Qt::CaseInsensitive);
        if (table < 0)
            break;
        const QString foot = html.mid(begin, afterFoot - begin);
        html.insert(table, foot);
        html.remove(begin, foot.size());
        from = table;
    }
    return html;
}

// Column widths in percent that do not add up to their table are brought
// to it in proportion, as browsers do; the first row sets the columns, the
// widths of later rows are dropped.
QString withColumnsFillingTheirTables(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(table|tr|td)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\swidth=\"(\\d+(?:\\.\\d+)?)%\""),
                                          QRegularExpression::CaseInsensitiveOption);
    struct Width
    {
        qsizetype start;  // of the attribute, with its blank
        qsizetype length;
        double percent;
        bool firstRow;
    };
    struct Table
    {
        int rows = 0;
        QList<Width> widths;
    };
    struct Edit
    {
        qsizetype start;
        qsizetype length;
        QString text;
    };
    QList<Table> open;
    QList<Edit> edits;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("table")) {
            if (!closing) {
                open.append(Table());
                continue;
            }
            if (open.isEmpty())
                continue;
            const Table table = open.takeLast();
            double sum = 0;
            for (const Width &w : table.widths)
                sum += w.firstRow ? w.percent : 0;
            if (sum <= 0 || qFuzzyCompare(sum, 100.0))
                continue;
            for (const Width &w : table.widths) {
                const QString text = w.firstRow ? QStringLiteral(" width=\"%1%\"").arg(w.percent * 100 / sum, 0, 'f', 1) : QString();
                edits.append({w.start, w.length, text});
            }
        } else if (!open.isEmpty() && !closing) {
            Table &table = open.last();
            if (name == QLatin1String("tr")) {
                ++table.rows;
            } else {
                const QRegularExpressionMatch w = width.match(m.captured(0));
                if (w.hasMatch())
                    table.widths.append({m.capturedStart(0) + w.capturedStart(0), w.capturedLength(0),
                                         w.captured(1).toDouble(), table.rows <= 1});
            }
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start > b.start; });
    QString result = html;
    for (const Edit &e : edits)
        result.replace(e.start, e.length, e.text);
    return result;
}

} // namespace

QString asBrowsersReadIt(const QString &html)
{
    static const QRegularExpression unquotedWidth(QStringLiteral("(\\swidth=)(\\d+%?)(?=[\\s>])"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression title(QStringLiteral("<h1>([^<]*)</h2>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression titleSize(QStringLiteral("h1\\s*\\{[^}]*font-size\\s*:\\s*([\\d.]+pt)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString result = withBrowserFontSizes(html);
    result.replace(unquotedWidth, QStringLiteral("\\1\"\\2\""));
    // Headings keep their own size in the rich-text engine: the title is a
    // bold paragraph of the heading's size.
    const QRegularExpressionMatch size = titleSize.match(result);
    result.replace(title, QStringLiteral("<p style=\"font-size:%1; font-weight:bold\">\\1</p>")
                              .arg(size.hasMatch() ? size.captured(1) : QStringLiteral("11.25pt")));
    return withColumnsFillingTheirTables(withFootsAtTheEnd(result));
}

bool loadListDocument(QTextDocument *document, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setViewerDefaults(document);
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath() + QLatin1Char('/')));
    document->setHtml(asBrowsersReadIt(decodeListFile(file.readAll())));
    return true;
}

HtmlViewer::HtmlViewer(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);
    setViewerDefaults(document());
}

bool HtmlViewer::loadFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_fileName = filePath;
    document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath() + QLatin1Char('/')));
    setHtml(asBrowsersReadIt(decodeListFile(file.readAll())));
    clearHistory();
    return true;
}

bool HtmlViewer::printPreview(QPrinter &printer, PageRecorder &recorder, const PageEvent &pageEvent)
{
    return recordPages(*document(), printer, printSetup, recorder, pageEvent);
}

bool HtmlViewer::printPages(QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent)
{
    return vk::printPages(*document(), printer, printSetup, fromPage, toPage, pageEvent);
}

void ShowListFile(HtmlViewer *viewer, const QString &filePath)
{
    viewer->loadFile(filePath);
    viewer->verticalScrollBar()->setValue(0);
}

void CopyTextToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace vk
