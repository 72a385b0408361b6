/*
 * Writes a list as an HTML document into a temporary file beside its target and renames it over
 * the target on close. WriteListHead opens the file and writes the head and the style sheet.
 * WriteLine, WriteCell and WriteTopCell then add lines, each ended by CR LF, to a fixed byte
 * block, which is written out once it holds kFlushSize bytes or more. CloseListFile flushes and
 * renames. A write error goes through fail(), which discards the temporary file and throws
 * ListWriteError, so a failed run never reaches the rename.
 */
#include "listwriter.h"

#include "common/prompter.h"
#include "common/regionalsettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vk {

// The text is scanned first and copied only when a markup character appears. "&" is replaced
// before the others, so the "&" of a new "&lt;" or "&gt;" is not escaped again. Example: "A<B & C"
// becomes "A&lt;B &amp; C".
QString listText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            QString escaped = text;
            return escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
                .replace(QLatin1Char('<'), QLatin1String("&lt;"))
                .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        }
    }
    return text;
}

namespace {

// Written in this order; each rule exactly as the lists have always used it.
const char *const kStyleLines[] = {
    "  body     { font-family: Helvetica,Arial,sans-serif;font-size:10  ;font-weight:normal;background-color:white;margin-left:1px; }",
    "  h1       { font-family: Helvetica,Arial,sans-serif;font-size:150%;font-weight:bold;color:black;font-style:normal }",
    "  h2       { font-family: Helvetica,Arial,sans-serif;font-size:200%;font-weight:bold;color:black;font-style:normal }",
    "  h3       { font-family: Helvetica,Arial,sans-serif;font-size:300%;font-weight:bolder;color:black;font-style:italic;border-bottom:solid thin black }",
    "  p,li     { font-family: Helvetica,Arial,sans-serif;font-size:100%;font-weight:normal;line-height:100%;color:black;}",
    "  a        { font-family: Helvetica,Arial,sans-serif;font-size:100%;font-weight:normal;line-height:100%;color:black;}",
    "  th       { font-family: Helvetica,Arial,sans-serif;font-size:10; color: black; font-style:normal}",
    "  td.cell       { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; font-style:normal}",
    "  td.miete         { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:palegreen; font-style:normal }",
    "  td.mietefett     { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:palegreen; font-style:normal;font-weight:bolder }",
    "  td.einzelartikel { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:lightgrey; font-style:normal }",
    "  td.verkauf   { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:lightblue; font-style:normal }",
    "  td.verkauffett   { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:lightblue; font-style:normal;font-weight:bolder }",
    "  td.fett       { font-family: Helvetica,Arial,sans-serif;font-size:14; color: black; font-style:normal;font-weight:bolder }",
    "  td.fettnormal { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; font-style:normal;font-weight:bolder }",
    "  td.minus      { font-family: Helvetica,Arial,sans-serif;font-size:14; color: white; background-color:red; font-style:normal;font-weight:bolder }",
    "  td.ok         { font-family: Helvetica,Arial,sans-serif;font-size:14; color: black; background-color:#00FF00; font-style:normal;font-weight:bolder }",
    "  td.achtung    { font-family: Helvetica,Arial,sans-serif;font-size:14; color: black; background-color:yellow; font-style:normal;font-weight:bolder }",
    "  td.klein      { font-family: Helvetica,Arial,sans-serif;font-size:10;font-style:italic; color: black }",
    "  td.kleinnormal { font-family: Helvetica,Arial,sans-serif;font-size:10;font-style:normal; color: black }",
    "  td.kleinhigr  { font-family: Helvetica,Arial,sans-serif;font-size:10; font-style:normal; color: black; background-color:#F0F8FF }",
    "  td.kleingelb  { font-family: Helvetica,Arial,sans-serif;font-size:10; font-style:normal; color: black; background-color:yellow }",
    "  td.ZwiSumme   { font-family: Helvetica,Arial,sans-serif;font-size:12; color: black; background-color:lightgrey; font-style:normal;font-weight:bolder }",
    "  td.Summe      { font-family: Helvetica,Arial,sans-serif;font-size:14; color: black; background-color:#F0F8FF; font-style:normal;font-weight:bolder }",
};

// What follows the content of a cell.
constexpr const char *kCellEnd = " </td>";

// The lines are buffered and written in blocks of about this size.
constexpr qsizetype kFlushSize = 64 * 1024;
// The buffer: a full block plus room for the piece that fills it.
constexpr qsizetype kBlockSize = 2 * kFlushSize;

// The folder is joined with '/' as given, and the alignment goes into the align attribute.
QString logoLine(const QString &folder, const QString &fileName, const char *align)
{
    return QStringLiteral("<img src=\"") + folder + QLatin1Char('/') + fileName + QStringLiteral("\"  align=\"")
           + QLatin1String(align) + QStringLiteral("\" alt=\"\" border=\"0\" > ");
}

} // namespace

ListWriter::ListWriter(Prompter &prompter, const QString &reportFolder)
    : m_prompter(prompter)
    , m_reportFolder(reportFolder)
{
}

ListWriter::~ListWriter()
{
    // A document that was never closed is discarded here without a write, and its temporary file
    // goes with it.
    abandon();
}

bool ListWriter::WriteListHead(const QString &filePath)
{
    // A document still open from an earlier call is dropped first, so its half-written content
    // never replaces its target.
    abandon();
    m_target = filePath;
    // The temporary file lies in the target's folder, under the target's name plus a random
    // suffix, so the rename at close stays within one folder.
    m_file = std::make_unique<QTemporaryFile>(filePath + QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
        m_file.reset();
        m_prompter.error(QStringLiteral("Temp. Datei ") + QDir::toNativeSeparators(filePath)
                         + QStringLiteral(" konnte nicht geöffnet werden!"));
        return false;
    }
    // The block is allocated once and kept for later documents. m_used is reset so that nothing
    // buffered from a previous document is written.
    if (!m_block)
        m_block = std::make_unique<char[]>(kBlockSize);
    m_used = 0;
    WriteLine(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"));
    WriteLine(QStringLiteral("<html>"));
    WriteLine(QStringLiteral("<head>"));
    // The one line beyond the classic head: the encoding, for browsers.
    WriteLine(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    WriteLine(QStringLiteral(" <style type=\"text/css\">"));
    for (const char *line : kStyleLines)
        WriteLine(QString::fromLatin1(line));
    WriteLine(QStringLiteral(" </style>"));
    WriteLine(QStringLiteral("</head>"));
    WriteLine(QStringLiteral("<!--------------------------------------------->"));
    WriteLine(QStringLiteral("<body>"));
    // Logo lines are written only when a report folder is set and the image exists there; either
    // logo can appear alone.
    if (!m_reportFolder.isEmpty()) {
        const QDir folder(m_reportFolder);
        if (QFileInfo::exists(folder.filePath(kLeftLogoFileName)))
            WriteLine(logoLine(m_reportFolder, kLeftLogoFileName, "left"));
        if (QFileInfo::exists(folder.filePath(kRightLogoFileName)))
            WriteLine(logoLine(m_reportFolder, kRightLogoFileName, "right"));
    }
    return true;
}

void ListWriter::WriteLine(const QString &text)
{
    // With no open document this throws ListWriteError before anything is buffered.
    requireOpen();
    append(text);
    endLine();
}

namespace {

// Composes a cell line piece by piece, so that the document can take it
// straight into its byte buffer and cellLine() can give it as text. The
// fixed pieces are ASCII and go in as bytes.
template<typename Sink>
void composeCell(Sink &&append, QStringView content, QStringView alignment, QStringView width, QStringView cssClass,
                 QStringView verticalAlignment, int rowSpan, QStringView background)
{
    // Example: class "Summe", alignment "right", vertical alignment "top", rowSpan 0 and the rest
    // empty give `   <td  class="Summe"  ALIGN=right VALIGN=top>`, then the content, then "
    // </td>".
    append(QLatin1String("   <td  class=\""));
    append(cssClass.isEmpty() ? QStringView(u"cell") : cssClass);
    append(QLatin1String("\" "));
    // A rowSpan of zero or less leaves the attribute out.
    if (rowSpan > 0) {
        append(QLatin1String(" rowspan=\""));
        append(QString::number(rowSpan));
        append(QLatin1String("\" "));
    }
    if (!width.isEmpty()) {
        append(QLatin1String(" width=\""));
        append(width);
        append(QLatin1String("\""));
    }
    if (!alignment.isEmpty()) {
        append(QLatin1String(" ALIGN="));
        append(alignment);
    }
    if (!verticalAlignment.isEmpty()) {
        append(QLatin1String(" VALIGN="));
        append(verticalAlignment);
    }
    if (!background.isEmpty()) {
        append(QLatin1String(" style=\"background-color:"));
        append(background);
        append(QLatin1String("\""));
    }
    append(QLatin1String(">"));
    append(content);
    append(QLatin1String(kCellEnd));
}

} // namespace

QString ListWriter::cellLine(const QString &content, const QString &alignment, const QString &width,
                             const QString &cssClass, const QString &verticalAlignment, int rowSpan,
                             const QString &background)
{
    QString line;
    // The same composer feeds this QString and WriteCell's byte buffer, so both produce the same
    // text.
    composeCell([&line](auto piece) { line += piece; }, content, alignment, width, cssClass,
                verticalAlignment, rowSpan, background);
    return line;
}

void ListWriter::WriteCell(const QString &content, const QString &alignment, const QString &width,
                           const QString &cssClass, const QString &verticalAlignment, int rowSpan,
                           const QString &background)
{
    requireOpen();
    // The pieces go straight into the buffer; no QString of the whole line is built.
    composeCell([this](auto piece) { append(piece); }, content, alignment, width, cssClass,
                verticalAlignment, rowSpan, background);
    endLine();
}

void ListWriter::WriteTopCell(QStringView content, const QString &alignment, const QString &cssClass,
                              QStringView suffix)
{
    requireOpen();
    // Slots never filled have empty bytes and are skipped, so an empty alignment and class cannot
    // match an unused slot.
    const auto known = std::find_if(m_cellStarts.begin(), m_cellStarts.end(), [&](const CellStart &start) {
        return !start.bytes.isEmpty() && start.alignment == alignment && start.cssClass == cssClass;
    });
    const CellStart *start = known != m_cellStarts.end() ? &*known : nullptr;
    if (!start) {
        // A new kind takes the next slot in turn. Once all eight are used, it replaces the one
        // filled longest ago.
        CellStart &made = m_cellStarts[m_nextCellStart];
        m_nextCellStart = (m_nextCellStart + 1) % m_cellStarts.size();
        made.alignment = alignment;
        made.cssClass = cssClass;
        // The line up to the content: the cell line of an empty content
        // without its end.
        const QString line = cellLine(QString(), alignment, QString(), cssClass, QStringLiteral("top"), 0, QString());
        // Cuts the length of kCellEnd (6 characters) off the empty-content line, which leaves
        // everything up to and including the ">".
        made.bytes = line.left(line.size() - int(std::strlen(kCellEnd))).toUtf8();
        start = &made;
    }
    appendBytes(start->bytes.constData(), start->bytes.size());
    append(content);
    append(suffix);
    append(QLatin1String(kCellEnd));
    endLine();
}

void ListWriter::requireOpen() const
{
    if (!m_file)
        throw ListWriteError(QStringLiteral("Die Liste ist nicht geöffnet."));
}

void ListWriter::append(QStringView text)
{
    // A UTF-16 unit takes at most three bytes.
    const qsizetype worstCase = 3 * text.size();
    // Room is reserved for the worst case, so the copy loop below never has to check the space
    // left. Flushing first empties the block.
    if (m_used + worstCase > kBlockSize) {
        flush();
        // A text larger than the whole block bypasses the buffer and is converted once. Because
        // the flush came first, the text still follows the earlier bytes in the file.
        if (worstCase > kBlockSize) {
            const QByteArray bytes = text.toUtf8();
            writeOut(bytes.constData(), bytes.size());
            return;
        }
    }
    // Most of a list is ASCII: those characters go in as they are, the rest
    // through the converter.
    char *out = m_block.get() + m_used;
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At the first non-ASCII unit, the ASCII prefix already copied is kept and the rest is
        // converted in one call. The rest fits, because its UTF-8 size stays within the worst case
        // reserved above.
        if (in[i] >= 0x80) {
            m_used += i;
            const QByteArray rest = text.sliced(i).toUtf8();
            appendBytes(rest.constData(), rest.size());
            return;
        }
        out[i] = char(in[i]);
    }
    m_used += text.size();
}

void ListWriter::append(QLatin1String ascii)
{
    appendBytes(ascii.data(), ascii.size());
}

void ListWriter::appendBytes(const char *bytes, qsizetype size)
{
    // As in append: flush to make room, and a piece bigger than the block goes directly to the
    // file after the buffered bytes.
    if (m_used + size > kBlockSize) {
        flush();
        if (size > kBlockSize) {
            writeOut(bytes, size);
            return;
        }
    }
    std::memcpy(m_block.get() + m_used, bytes, size_t(size));
    m_used += size;
}

void ListWriter::writeOut(const char *bytes, qsizetype size)
{
    // A short write counts as a failure; fail() then throws with the file's error string.
    if (m_file->write(bytes, size) != size)
        fail();
}

void ListWriter::endLine()
{
    appendBytes("\r\n", 2);
    // Flushing at kFlushSize, half the block, leaves room for the next piece. Larger pieces are
    // handled by append and appendBytes.
    if (m_used >= kFlushSize)
        flush();
}

void ListWriter::flush()
{
    // Nothing buffered means no write call.
    if (m_used == 0)
        return;
    writeOut(m_block.get(), m_used);
    m_used = 0;
}

void ListWriter::CloseListFile()
{
    // Closing without an open document does nothing.
    if (!m_file)
        return;
    flush();
    // The file object's own buffer is flushed too, so a write error shows up here, before the
    // rename.
    if (!m_file->flush())
        fail();
    m_file->close();
    // Replaces the previous document in one step, as a rename does. The
    // paths go in as UTF-16: as wide strings they would pass through the
    // locale, which may not know an umlaut of the user's folder.
    std::error_code error;
    // With the error_code overload, a failed rename is reported through error instead of throwing,
    // and fail() turns it into ListWriteError with that message.
    std::filesystem::rename(std::filesystem::path(m_file->fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), error);
    if (error)
        fail(QString::fromLocal8Bit(error.message()));
    // The file now stands at the target path, so auto-removal is turned off before the object is
    // destroyed.
    m_file->setAutoRemove(false);
    m_file.reset();
}

void ListWriter::fail(const QString &reason)
{
    const QString message = QStringLiteral("Fehler beim Schreiben der Datei ") + QDir::toNativeSeparators(m_target)
                            + QStringLiteral(":\n") + (reason.isEmpty() ? m_file->errorString() : reason);
    abandon();
    throw ListWriteError(message);
}

void ListWriter::abandon()
{
    // Buffered bytes are dropped, not written.
    m_used = 0;
    // The temporary file goes with it: the half-written document is discarded.
    m_file.reset();
}

QString listLongTime(const QTime &time)
{
    // Uses a 24-hour clock with seconds, e.g. 9:05:03 in the morning gives "09:05:03".
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString listDateTime(const QDateTime &value, const RegionalSettings &regional)
{
    // An invalid value or date gives an empty column.
    if (!value.isValid() || !value.date().isValid())
        return QString();
    QString text = regional.formatDate(value.date());
    // Midnight counts as no time: 14:05:09 gives the date plus " 14:05:09", while 00:00:00 gives
    // the date alone.
    if (value.time().isValid() && value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + listLongTime(value.time());
    return text;
}

} // namespace vk
