/*
 * Shows HTML lists in a scroll area in one of two ways, chosen in every method by
 * m_layout.isOpen(). A list file is first copied aside. If ListScreenLayout opens the copy, its
 * rows are laid out incrementally: the first screen at once, the rest in short timer turns.
 * Selection, search, copy and plain-text export then work on those rows. Any other HTML is loaded
 * whole into a QTextDocument after asBrowsersReadIt adapts it to the rich-text engine. The copy
 * lives in m_shown and is deleted with it.
 */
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
#include <QTemporaryFile>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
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

// Applied in the constructor and before each load, so lists without their own styles show Arial 11
// with preformatted text in Courier New.
void setViewerDefaults(QTextDocument *document)
{
    document->setDefaultFont(QFont(QStringLiteral("Arial"), 11));
    document->setDefaultStyleSheet(QStringLiteral("pre { font-family: \"Courier New\"; }"));
}

} // namespace

namespace {

// Converts the font sizes of the first style block to points, at 0.75 point per pixel. Example:
// font-size:14 becomes 10.5pt; with body { font-size: 15 }, a size of 80% is 12 pixels and becomes
// 9pt. Sizes with a unit, such as 14px or 1em, are left alone because the lookahead rejects a
// following letter. Without a body size, percentages are taken of 16 pixels.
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
        // Copies the text up to the number, then the converted value. last skips past the optional
        // percent sign, so the sign is dropped.
        adapted += QStringView(sheet).mid(last, m.capturedStart(2) - last);
        adapted += QString::number(pixels * 0.75) + QStringLiteral("pt");
        last = m.capturedEnd(3);
    }
    adapted += QStringView(sheet).mid(last);
    QString result = html;
    // Only the style block is replaced; the rest of the html is kept as it was.
    result.replace(block.capturedStart(0), block.capturedLength(0), adapted);
    return result;
}

// Moves each "<tfoot>...</tfoot>" block to the end of its table.
QString withFootsAtTheEnd(QString html)
{
    const QString open = QStringLiteral("<tfoot>");
    const QString close = QStringLiteral("</tfoot>");
    const QString tableEnd = QStringLiteral("</table>");
    // After a move, from points at the "</table>" that just received the foot, so the moved block
    // is never found again.
    for (qsizetype from = 0;;) {
        const qsizetype begin = html.indexOf(open, from, Qt::CaseInsensitive);
        if (begin < 0)
            break;
        const qsizetype end = html.indexOf(close, begin, Qt::CaseInsensitive);
        // An unclosed foot, or a foot with no table end after it, ends the pass and leaves the
        // rest unchanged.
        if (end < 0)
            break;
        const qsizetype afterFoot = end + close.size();
        const qsizetype table = html.indexOf(tableEnd, afterFoot, Qt::CaseInsensitive);
        if (table < 0)
            break;
        const QString foot = html.mid(begin, afterFoot - begin);
        // Inserting before removing keeps begin valid, because begin lies before table. After the
        // removal, the moved block ends exactly at the old table offset.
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
    // Only table, tr and td tags are followed; a th cell's width is not collected.
    static const QRegularExpression tag(QStringLiteral("<(/?)(table|tr|td)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("\\swidth=\"(\\d+(?:\\.\\d+)?)%\""),
                                          QRegularExpression::CaseInsensitiveOption);
    struct Width
    {
        qsizetype start;  // of the attribute, with its blank
        qsizetype length;
        double percent;
        // True for cells before the first tr and inside it, since rows is at most 1 there.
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
    // open is a stack, so each nested table collects its own widths. A closing tag with no open
    // table is skipped.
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
            // Tables with no first-row percentages, or whose first row already adds up to 100,
            // stay as they are, later-row widths included. Example: 30, 30 and 20 add up to 80 and
            // become 37.5, 37.5 and 25.0.
            if (sum <= 0 || qFuzzyCompare(sum, 100.0))
                continue;
            for (const Width &w : table.widths) {
                // Widths of later rows are replaced by empty text, which removes the attribute.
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
    // Edits are applied from the last offset to the first, so each replacement leaves the offsets
    // still to be edited valid.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start > b.start; });
    QString result = html;
    for (const Edit &e : edits)
        result.replace(e.start, e.length, e.text);
    return result;
}

} // namespace

QString asBrowsersReadIt(const QString &html)
{
    // Turns width=50% into width="50%", because withColumnsFillingTheirTables only matches quoted
    // percentages.
    static const QRegularExpression unquotedWidth(QStringLiteral("(\\swidth=)(\\d+%?)(?=[\\s>])"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression title(QStringLiteral("<h1>([^<]*)</h2>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression titleSize(QStringLiteral("h1\\s*\\{[^}]*font-size\\s*:\\s*([\\d.]+pt)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Sizes are converted first, so the heading's size is already in points when titleSize looks
    // for it.
    QString result = withBrowserFontSizes(html);
    result.replace(unquotedWidth, QStringLiteral("\\1\"\\2\""));
    // Headings keep their own size in the rich-text engine: the title is a
    // bold paragraph of the heading's size.
    const QRegularExpressionMatch size = titleSize.match(result);
    // Without a point size in the h1 rule, the title paragraph gets 11.25pt.
    result.replace(title, QStringLiteral("<p style=\"font-size:%1; font-weight:bold\">\\1</p>")
                              .arg(size.hasMatch() ? size.captured(1) : QStringLiteral("11.25pt")));
    // Feet are moved before widths are scaled; each pass works on the result of the one before.
    return withColumnsFillingTheirTables(withFootsAtTheEnd(result));
}

// Returns false and leaves the document untouched when the file cannot be opened.
bool loadListDocument(QTextDocument *document, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setViewerDefaults(document);
    // The trailing slash makes relative image and link paths resolve inside the list's folder;
    // without it, the folder's last name would count as a file and be dropped.
    document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath() + QLatin1Char('/')));
    document->setHtml(asBrowsersReadIt(decodeListFile(file.readAll())));
    return true;
}

namespace {

// The rest of a list is laid out in turns this short, so the window
// answers input in between.
constexpr int kTurnMs = 15;

} // namespace

// The list is read from a copy of its own while it is shown: the list
// writer replaces its file in one step, which Windows refuses while the
// file is open, and another list may be written to the same file (the
// count list and the take-over protocol share one) while each viewer keeps
// the document it loaded.

ListCopy::~ListCopy()
{
    // The copy is deleted when its ListCopy is destroyed, so a viewer holding it in m_shown keeps
    // the file exactly as long as it shows it.
    QFile::remove(m_fileName);
}

// Returns null when the list does not exist, when no name can be reserved or when the copy fails.
std::unique_ptr<ListCopy> CopyListForShowing(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return nullptr;
    QString folder = QFileInfo(filePath).absolutePath();
    // When the list's folder is not writable, the copy goes to the system's temporary folder.
    if (!QFileInfo(folder).isWritable())
        folder = QDir::tempPath();
    // A free name; the copy itself is the system's (copy-on-write where the
    // file system has it), far quicker for a whole store's list than
    // reading and writing it here.
    QString name;
    {
        // The temporary file is closed and removed when this block ends, which leaves the reserved
        // name free for QFile::copy; that call does not overwrite an existing file.
        QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral("vkanzeige-XXXXXX.htm")));
        if (!reserve.open())
            return nullptr;
        name = reserve.fileName();
    }
    if (!QFile::copy(filePath, name)) {
        // Removes whatever a failed copy may have left behind.
        QFile::remove(name);
        return nullptr;
    }
    return std::make_unique<ListCopy>(name);
}

HtmlViewer::HtmlViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_ownDocument(std::make_unique<QTextDocument>())
    , m_document(m_ownDocument.get())
    , m_readTimer(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    // Base takes the window colour, so the viewport matches the page around it.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setViewerDefaults(m_document);
    // With interval 0, readMore runs whenever the event loop has no other events waiting.
    m_readTimer->setInterval(0);
    connect(m_readTimer, &QTimer::timeout, this, &HtmlViewer::readMore);
}

HtmlViewer::~HtmlViewer() = default;

// Fails without changing anything when filePath cannot be opened; the open only tests that the
// file can be read.
bool HtmlViewer::loadFile(const QString &filePath, std::unique_ptr<ListCopy> copy)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    m_readTimer->stop();
    // Drops everything that belonged to the previous list before the new one is read: the timer,
    // the selection, the first-paint flag and end-following.
    m_selectFrom = m_selectTo = m_anchor = -1;
    m_painted = false;
    m_followEnd = false;
    m_fileName = filePath;
    m_document = m_ownDocument.get();
    m_document->clear();
    m_layout.close();
    // A copy made by the caller is used as it is; otherwise one is made here.
    m_shown = copy ? std::move(copy) : CopyListForShowing(filePath);
    if (m_shown && m_layout.open(m_shown->fileName())) {
        // From here on m_fileName names the copy, and toPlainText reads the list again from there.
        m_fileName = m_shown->fileName();
        m_layout.setViewportWidth(viewport()->width());
        // The first screen and the rows that set the column widths; the
        // rest on the event loop.
        m_layout.readThrough(viewport()->height() + 1);
        m_layout.readRows(ListScreenLayout::kSampleRows);
        if (!m_layout.isComplete())
            m_readTimer->start();
        else
            QTimer::singleShot(0, this, &HtmlViewer::listComplete);
    } else {
        // Other HTML is shown as a whole.
        m_shown.reset();
        // The copy is not used here: the original file is read as a whole document.
        loadListDocument(m_document, filePath);
        setDocumentWidth();
    }
    updateScrollBars();
    // Both scroll bars go back to the start for the new content.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    return true;
}

// A null document falls back to the viewer's own one. Closing the layout sends every later call
// down the document path.
void HtmlViewer::setDocument(QTextDocument *document)
{
    m_readTimer->stop();
    m_layout.close();
    m_shown.reset();
    m_fileName.clear();
    m_document = document ? document : m_ownDocument.get();
    setDocumentWidth();
    updateScrollBars();
    viewport()->update();
}

bool HtmlViewer::printPreview(QPrinter &printer, PageRecorder &recorder, const PageEvent &pageEvent)
{
    // Both print methods print m_document with the viewer's printSetup.
    return recordPages(*m_document, printer, printSetup, recorder, pageEvent);
}

bool HtmlViewer::printPages(QPrinter &printer, int fromPage, int toPage, const PageEvent &pageEvent)
{
    return vk::printPages(*m_document, printer, printSetup, fromPage, toPage, pageEvent);
}

bool HtmlViewer::isComplete() const
{
    // A document shown whole always counts as complete.
    return !m_layout.isOpen() || m_layout.isComplete();
}

void HtmlViewer::readMore()
{
    if (!m_layout.isOpen() || m_layout.isComplete()) {
        m_readTimer->stop();
        return;
    }
    // Checked before reading. When the laid-out rows end above the bottom of the view, the rows
    // read now land on screen and need a repaint; otherwise only the scroll bars change. Example:
    // scroll 0, a 600-pixel view and 400 pixels laid out means a repaint.
    const double shownTo = verticalScrollBar()->value() + viewport()->height();
    const bool inView = m_layout.height() < shownTo || m_followEnd;
    m_layout.readMore(kTurnMs);
    updateScrollBars();
    // Keeps the view at the bottom while the maximum grows.
    if (m_followEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    if (inView)
        viewport()->update();
    // On completion the timer stops, end-following ends and listComplete is emitted once.
    if (m_layout.isComplete()) {
        m_readTimer->stop();
        m_followEnd = false;
        Q_EMIT listComplete();
    }
}

void HtmlViewer::setDocumentWidth()
{
    // Only the document path wraps to the viewport; the layout gets its width in updateScrollBars.
    if (!m_layout.isOpen())
        m_document->setTextWidth(viewport()->width());
}

void HtmlViewer::updateScrollBars()
{
    const QSize view = viewport()->size();
    double width = 0;
    double height = 0;
    if (m_layout.isOpen()) {
        m_layout.setViewportWidth(view.width());
        width = m_layout.neededWidth();
        height = m_layout.height();
    } else {
        const QSizeF size = m_document->size();
        width = size.width();
        height = size.height();
    }
    // The range is the content size less the view, never below 0. Example: a height of 1234.4 in a
    // 500-pixel view gives 1235 - 500 = 735.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width)) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
}

void HtmlViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    setDocumentWidth();
    updateScrollBars();
}

void HtmlViewer::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scroll);
    // The painter moves by minus the scroll offset and the dirty rectangle moves the other way, so
    // both are in content coordinates.
    const QRectF area = QRectF(event->rect()).translated(scroll);
    if (!m_layout.isOpen()) {
        m_document->drawContents(&painter, area);
        return;
    }
    QColor selection = palette().color(QPalette::Highlight);
    // Alpha 70 of 255 keeps the selected rows' text readable under the highlight.
    selection.setAlpha(70);
    m_layout.paint(painter, area, scroll.y(), palette().color(QPalette::Base), m_selectFrom, m_selectTo, selection);
    // Emitted once per loaded list, on the first paint that has any rows; loadFile resets
    // m_painted.
    if (!m_painted && m_layout.rowCount() > 0) {
        m_painted = true;
        Q_EMIT firstScreenPainted();
    }
}

int HtmlViewer::rowAtViewport(int y) const
{
    // Adds the scroll offset to turn a viewport y into a content y.
    return m_layout.rowAt(y + verticalScrollBar()->value());
}

int HtmlViewer::firstVisibleRow() const
{
    // Returns the first row whose top lies inside the view. A row cut off at the top gives way to
    // the next one, and a negative rowAt counts as row 0. Returns -1 when no row starts within the
    // view.
    if (m_layout.rowCount() == 0)
        return -1;
    const int top = verticalScrollBar()->value();
    int row = m_layout.rowAt(top);
    if (row < 0)
        row = 0;
    else if (m_layout.rowTop(row) < top)
        ++row;
    return row < m_layout.rowCount() && m_layout.rowTop(row) < top + viewport()->height() ? row : -1;
}

bool HtmlViewer::isRowVisible(int row) const
{
    // Only a row that lies wholly inside the view counts as visible.
    if (row < 0 || row >= m_layout.rowCount())
        return false;
    const int top = verticalScrollBar()->value();
    return m_layout.rowTop(row) >= top && m_layout.rowBottom(row) <= top + viewport()->height();
}

// For a row near the top the computed value is negative, and the scroll bar clamps it to 0.
void HtmlViewer::showRow(int row)
{
    if (isRowVisible(row))
        return;
    // A third from the top, with the rows above it for orientation.
    verticalScrollBar()->setValue(int(m_layout.rowTop(row) - viewport()->height() / 3));
}

bool HtmlViewer::find(const QString &text)
{
    if (!m_layout.isOpen() || text.isEmpty())
        return false;
    // The search goes on after the selection's last row, or starts at the first visible row when
    // nothing is selected.
    const int from = m_selectFrom >= 0 ? m_selectTo + 1 : std::max(0, firstVisibleRow());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int found = m_layout.find(text, from);
    // The rows not read yet are read now.
    while (found < 0 && !m_layout.isComplete()) {
        // Only the rows read in this turn are searched, in turns four times longer than the
        // background ones.
        const int next = m_layout.rowCount();
        m_layout.readMore(kTurnMs * 4);
        found = m_layout.find(text, next);
    }
    if (found < 0 && from > 0) {
        found = m_layout.find(text, 0);
        // The wrapped search accepts only matches above from, because the rows from there on were
        // already searched.
        if (found >= from)
            found = -1;
    }
    QApplication::restoreOverrideCursor();
    updateScrollBars();
    // If the search read the list to its end, one readMore call stops the timer and emits
    // listComplete.
    if (m_layout.isComplete() && m_readTimer->isActive())
        readMore();
    if (found < 0)
        return false;
    // The match becomes the single selected row and the anchor, so the next find continues below
    // it and shift-click extends from it.
    m_selectFrom = m_selectTo = m_anchor = found;
    m_followEnd = false;
    showRow(found);
    viewport()->update();
    return true;
}

void HtmlViewer::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // The list still coming in: stay at its end.
    m_followEnd = !isComplete();
}

QString HtmlViewer::toPlainText() const
{
    // Reads the list file again instead of the laid-out rows, so rows not yet read are included.
    // Returns an empty string when the file cannot be read.
    if (!m_layout.isOpen())
        return m_document->toPlainText();
    ListTableReader reader;
    if (!reader.open(m_fileName))
        return {};
    QStringList lines{reader.title()};
    lines += reader.headLines();
    ListRow row;
    while (reader.next(row)) {
        // A row's cells and its foot each become one tab-separated line; an empty part adds no
        // line.
        for (const QList<ListCell> *cells : {&row.cells, &row.foot}) {
            if (cells->isEmpty())
                continue;
            QStringList texts;
            for (const ListCell &cell : *cells)
                texts.append(cell.text);
            lines.append(texts.join(QLatin1Char('\t')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void HtmlViewer::selectAll()
{
    // Selects the rows read so far; does nothing on the document path.
    if (m_layout.isOpen() && m_layout.rowCount() > 0) {
        m_selectFrom = 0;
        m_selectTo = m_layout.rowCount() - 1;
        viewport()->update();
    }
}

void HtmlViewer::copy()
{
    if (!m_layout.isOpen()) {
        CopyTextToClipboard(m_document->toPlainText());
        return;
    }
    if (m_selectFrom < 0)
        return;
    QStringList lines;
    // The head text goes with the rows only when every row read so far is selected.
    if (m_selectFrom == 0 && m_selectTo == m_layout.rowCount() - 1)
        lines.append(m_layout.headText());
    for (int row = m_selectFrom; row <= m_selectTo; ++row)
        lines.append(m_layout.rowText(row));
    CopyTextToClipboard(lines.join(QLatin1Char('\n')));
}

void HtmlViewer::keyPressEvent(QKeyEvent *event)
{
    // Any key stops following the end of a list that is still coming in.
    m_followEnd = false;
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Home and End move only the vertical scroll bar; other keys get the scroll area's default
    // handling.
    if (event->key() == Qt::Key_Home || event == QKeySequence::MoveToStartOfDocument) {
        verticalScrollBar()->setValue(0);
        return;
    }
    if (event->key() == Qt::Key_End || event == QKeySequence::MoveToEndOfDocument) {
        scrollToEnd();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void HtmlViewer::mousePressEvent(QMouseEvent *event)
{
    m_followEnd = false;
    // Clicks other than the left button, and any click on the document path, get default handling.
    if (event->button() != Qt::LeftButton || !m_layout.isOpen())
        return QAbstractScrollArea::mousePressEvent(event);
    const int row = rowAtViewport(event->position().toPoint().y());
    // A click off the rows clears the selection and its anchor. Shift-click extends the selection
    // from an existing anchor; any other click starts a new one.
    if (row < 0) {
        m_selectFrom = m_selectTo = m_anchor = -1;
    } else if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        m_selectFrom = std::min(m_anchor, row);
        m_selectTo = std::max(m_anchor, row);
    } else {
        m_selectFrom = m_selectTo = m_anchor = row;
    }
    viewport()->update();
}

void HtmlViewer::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging extends the selection only when a press has set an anchor.
    if (!(event->buttons() & Qt::LeftButton) || m_anchor < 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    // A negative row counts as row 0.
    const int row = std::max(0, rowAtViewport(event->position().toPoint().y()));
    m_selectFrom = std::min(m_anchor, row);
    m_selectTo = std::max(m_anchor, row);
    viewport()->update();
}

void HtmlViewer::wheelEvent(QWheelEvent *event)
{
    // Scrolling by wheel stops following the end.
    m_followEnd = false;
    QAbstractScrollArea::wheelEvent(event);
}

void ShowListFile(HtmlViewer *viewer, const QString &filePath, std::unique_ptr<ListCopy> copy)
{
    // The result of the load is not checked; the view is put back at the top either way.
    viewer->loadFile(filePath, std::move(copy));
    viewer->verticalScrollBar()->setValue(0);
}

void CopyTextToClipboard(const QString &text)
{
    // Sets the system clipboard, not the X11 selection.
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace vk
