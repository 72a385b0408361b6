#include "columnlayout.h"

#include <QHeaderView>
#include <QStringList>
#include <algorithm>

namespace vk {

namespace {

const QString kEntrySeparator = QStringLiteral(";;");

} // namespace

QString columnLayoutText(const QHeaderView *header, const std::function<QString(int column)> &fieldOf)
{
    QStringList entries;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        entries << fieldOf(column) + QLatin1Char(',') + QString::number(header->sectionSize(column));
    }
    return entries.join(kEntrySeparator);
}

void applyColumnLayoutText(QHeaderView *header, const QString &layout,
                           const std::function<int(const QString &field)> &columnOf)
{
    int visual = 0;
    for (const QString &entry : layout.split(kEntrySeparator, Qt::SkipEmptyParts)) {
        const int column = columnOf(entry.section(QLatin1Char(','), 0, 0).trimmed());
        bool ok = false;
        const int width = entry.section(QLatin1Char(','), 1, 1).toInt(&ok);
        if (column < 0 || header->visualIndex(column) < visual)
            continue; // unknown, or named twice
        header->moveSection(header->visualIndex(column), visual++);
        if (ok && width > 0)
            header->resizeSection(column, std::clamp(width, kMinStoredColumnWidth, kMaxStoredColumnWidth));
    }
}

} // namespace vk
