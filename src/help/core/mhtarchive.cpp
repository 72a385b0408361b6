/*
 * Reads an MHTML web archive: a MIME multipart file whose parts are a page and its resources.
 * parse finds the boundary in the top headers, splits the body at each delimiter and hands every
 * part to addPart, which decodes its transfer encoding, stores it under "cid:<id>" and under its
 * content location, and picks the root page. rootHtml decodes the root part into text, and find
 * resolves a URL from that page to a stored part, exactly or by file name. A file that is no
 * multipart archive is kept whole under the empty key.
 */
#include "mhtarchive.h"

#include "common/profilefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace vk {

namespace {

using Headers = QHash<QByteArray, QByteArray>;

// Header names lower-cased; folded continuation lines joined.
Headers parseHeaders(const QByteArray &block)
{
    // "Content-Type: multipart/related;" followed by the line "\tboundary=x" gives the key
    // "content-type" with the value "multipart/related; boundary=x". A repeated header replaces
    // the earlier one.
    Headers headers;
    QByteArray current;
    const auto flush = [&] {
        const qsizetype colon = current.indexOf(':');
        // Lines without a colon, or starting with one, are dropped.
        if (colon > 0)
            headers.insert(current.left(colon).trimmed().toLower(), current.mid(colon + 1).trimmed());
        current.clear();
    };
    // Splitting on LF and chopping a trailing CR accepts both line ends.
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            current += ' ' + line.trimmed();
            continue;
        }
        flush();
        current = line;
    }
    flush();
    return headers;
}

// A parameter of a header value such as boundary="..." or charset=utf-8.
QByteArray headerParameter(const QByteArray &value, const QByteArray &name)
{
    // Takes the quoted form with its quotes removed, or a bare value up to ";" or white space:
    // "text/html; charset=utf-8" gives "utf-8" for "charset". The parameter must start the value
    // or follow a ";".
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\"([^\"]*)\"|[^;\\s]+)").arg(QString::fromLatin1(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch())
        return {};
    return (m.captured(2).isEmpty() ? m.captured(1) : m.captured(2)).toLatin1();
}

// "<Part1@host>" gives "part1@host"; lower case makes every lookup ignore case.
QString normalisedAddress(QString address)
{
    address = address.trimmed();
    if (address.startsWith(QLatin1Char('<')) && address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    return address.toLower();
}

// Returns where the header block ends and sets *bodyStart just past the blank line, taking
// whichever of CRLF CRLF or LF LF comes first. Without a blank line the whole rest counts as
// headers and the body is empty.
qsizetype headerEnd(const QByteArray &data, qsizetype from, qsizetype *bodyStart)
{
    const qsizetype crlf = data.indexOf("\r\n\r\n", from);
    const qsizetype lf = data.indexOf("\n\n", from);
    if (crlf >= 0 && (lf < 0 || crlf <= lf)) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    if (lf >= 0) {
        *bodyStart = lf + 2;
        return lf;
    }
    *bodyStart = data.size();
    return data.size();
}

} // namespace

QByteArray MhtArchive::decodeQuotedPrintable(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '=') {
            out.append(c);
            continue;
        }
        // "=" at a line end is a soft break; "=XX" a byte.
        if (i + 1 < data.size() && data.at(i + 1) == '\n') {
            i += 1;
        } else if (i + 2 < data.size() && data.at(i + 1) == '\r' && data.at(i + 2) == '\n') {
            i += 2;
        } else if (i + 2 < data.size()) {
            bool ok = false;
            const int byte = data.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                i += 2;
            } else {
                out.append(c);
            }
        } else {
            out.append(c);
        }
    }
    return out;
}

// Without a charset the bytes are taken as UTF-8; the three single-byte names go to the
// Windows-1252 decoder, any other to a Qt decoder, with UTF-8 as the fallback for names Qt does
// not know.
QString MhtArchive::decodeText(const Part &part)
{
    const QString charset = part.charset.toLower();
    if (charset.isEmpty() || charset == QLatin1String("windows-1252") || charset == QLatin1String("iso-8859-1")
        || charset == QLatin1String("us-ascii"))
        return part.charset.isEmpty() ? QString::fromUtf8(part.data) : decodeWindows1252(part.data);
    QStringDecoder decoder(charset.toLatin1().constData());
    return decoder.isValid() ? decoder.decode(part.data) : QString::fromUtf8(part.data);
}

bool MhtArchive::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return parse(file.readAll());
}

bool MhtArchive::parse(const QByteArray &data)
{
    m_parts.clear();
    m_rootLocation.clear();
    qsizetype bodyStart = 0;
    // The top headers end at the first blank line; the body, and the search for the first
    // delimiter, begin after it.
    const Headers top = parseHeaders(data.left(headerEnd(data, 0, &bodyStart)));
    const QByteArray contentType = top.value("content-type");
    const QByteArray boundary = headerParameter(contentType, "boundary");
    // Without a multipart type and a boundary the file is one page, accepted only if it contains
    // "<html" in any case.
    if (!contentType.toLower().startsWith("multipart/") || boundary.isEmpty()) {
        // A plain page saved under the archive's name.
        m_parts.insert(QString(), Part{QStringLiteral("text/html"), QString(), data});
        return data.contains("<") && data.toLower().contains("<html");
    }
    // The optional start parameter names the content id of the root part.
    m_startId = normalisedAddress(QString::fromLatin1(headerParameter(contentType, "start")));
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = data.indexOf(delimiter, bodyStart);
    while (pos >= 0) {
        qsizetype partStart = pos + delimiter.size();
        // "--" right after a delimiter closes the archive.
        if (data.mid(partStart, 2) == "--")
            break; // closing delimiter
        // Skips the line break that ends the delimiter line.
        while (partStart < data.size() && (data.at(partStart) == '\r' || data.at(partStart) == '\n'))
            ++partStart;
        qsizetype next = data.indexOf(delimiter, partStart);
        if (next < 0)
            next = data.size();
        qsizetype partBody = 0;
        const qsizetype hEnd = headerEnd(data, partStart, &partBody);
        // qMax keeps the length from going negative when a part's headers run past the next
        // delimiter.
        QByteArray body = data.mid(partBody, qMax<qsizetype>(0, next - partBody));
        // The line break before a delimiter belongs to the delimiter, not to the body.
        if (body.endsWith("\r\n"))
            body.chop(2);
        else if (body.endsWith('\n'))
            body.chop(1);
        addPart(data.mid(partStart, hEnd - partStart), body);
        // Stops after the last part when no further delimiter follows.
        pos = next < data.size() ? next : -1;
    }
    const Part *root = rootPart();
    // Succeeds only when the chosen root is an HTML page.
    return root && root->contentType == QLatin1String("text/html");
}

void MhtArchive::addPart(const QByteArray &headerBlock, const QByteArray &body)
{
    const Headers headers = parseHeaders(headerBlock);
    const QByteArray encoding = headers.value("content-transfer-encoding").toLower();
    Part part;
    // A part without Content-Type counts as text/plain; only the type before ";" is kept,
    // lower-cased.
    const QByteArray type = headers.value("content-type", "text/plain");
    part.contentType = QString::fromLatin1(type.split(';').first().trimmed().toLower());
    part.charset = QString::fromLatin1(headerParameter(type, "charset"));
    // Any encoding other than base64 or quoted-printable, such as 8bit or binary, is stored as it
    // came.
    if (encoding == "base64")
        part.data = QByteArray::fromBase64(body);
    else if (encoding == "quoted-printable")
        part.data = decodeQuotedPrintable(body);
    else
        part.data = body;
    const QString location = normalisedAddress(QString::fromLatin1(headers.value("content-location")));
    const QString id = normalisedAddress(QString::fromLatin1(headers.value("content-id")));
    // A part is stored under each address it has; a later part with the same address replaces an
    // earlier one.
    if (!id.isEmpty())
        m_parts.insert(QStringLiteral("cid:") + id, part);
    if (!location.isEmpty())
        m_parts.insert(location, part);
    const bool isStart = !m_startId.isEmpty() && m_startId == id;
    // The first HTML part becomes the root, unless the part named by the start parameter comes
    // along, which wins whenever it appears.
    if ((m_rootLocation.isEmpty() && part.contentType == QLatin1String("text/html")) || isStart)
        m_rootLocation = location.isEmpty() ? QStringLiteral("cid:") + id : location;
    // The first HTML part without any address is also kept under the empty key, the fallback of
    // rootPart.
    if (location.isEmpty() && id.isEmpty() && part.contentType == QLatin1String("text/html")
        && !m_parts.contains(QString()))
        m_parts.insert(QString(), part);
}

const MhtArchive::Part *MhtArchive::rootPart() const
{
    // Falls back to the empty key, e.g. when the root was recorded as "cid:" for a part with
    // neither address.
    auto it = m_parts.constFind(m_rootLocation);
    if (it == m_parts.cend())
        it = m_parts.constFind(QString());
    return it == m_parts.cend() ? nullptr : &it.value();
}

QString MhtArchive::rootHtml() const
{
    const Part *root = rootPart();
    return root ? decodeText(*root) : QString();
}

const MhtArchive::Part *MhtArchive::find(const QUrl &url) const
{
    // Normalised the same way as the stored keys, so case and angle brackets do not matter.
    const QString full = normalisedAddress(url.toString());
    if (auto it = m_parts.constFind(full); it != m_parts.cend())
        return &it.value();
    // Relative references match the end of a location.
    const QString fileName = normalisedAddress(url.fileName());
    if (fileName.isEmpty())
        return nullptr;
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
        if (it.key().endsWith(QLatin1Char('/') + fileName) || it.key() == fileName)
            return &it.value();
    }
    return nullptr;
}

} // namespace vk
