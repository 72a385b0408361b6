#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

namespace vk {

// A web archive (".mht"): a MIME multipart/related message whose parts are
// the page and its pictures, each addressed by its Content-Location (or
// Content-ID). Unpacked into memory so a viewer can resolve the addresses.
class MhtArchive
{
public:
    struct Part
    {
        QString contentType; // e.g. "text/html", "image/png"
        QString charset;     // of text parts; empty when not given
        QByteArray data;     // decoded body
    };

    // False when the data is no multipart archive; a single HTML document
    // without MIME structure is taken as the root page.
    bool parse(const QByteArray &data);
    bool load(const QString &fileName);

    // The first HTML part (or the part named by the archive's start).
    const Part *rootPart() const;
    QString rootLocation() const { return m_rootLocation; }
    QString rootHtml() const;
    // The part with this address: Content-Location, its file name, or "cid:".
    const Part *find(const QUrl &url) const;

    static QByteArray decodeQuotedPrintable(const QByteArray &data);
    static QString decodeText(const Part &part);

private:
    void addPart(const QByteArray &headerBlock, const QByteArray &body);

    QHash<QString, Part> m_parts; // key: normalised address
    QString m_rootLocation;
    QString m_startId;
};

} // namespace vk
