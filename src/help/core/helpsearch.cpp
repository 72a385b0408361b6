#include "helpsearch.h"

#include "common/profilefile.h"

#include <QDir>
#include <QFile>

namespace vk {

QStringList searchHelpPages(const QString &folder, const QString &term)
{
    QStringList hits;
    if (term.isEmpty())
        return hits;
    const QDir dir(folder);
    const QStringList pages = dir.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")},
                                            QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &page : pages) {
        QFile file(dir.filePath(page));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        // Help pages come as UTF-8 or in the Windows code page.
        const QString text = QString::fromUtf8(data).contains(QChar::ReplacementCharacter)
                                 ? decodeWindows1252(data)
                                 : QString::fromUtf8(data);
        if (text.contains(term, Qt::CaseInsensitive))
            hits << page;
    }
    return hits;
}

} // namespace vk
