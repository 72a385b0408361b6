/*
 * Uses the configured main-group sort only when it is a comma list of column names, each
 * optionally ASC or DESC; otherwise it uses SORTKENNZ.
 */
#include "maingroupsort.h"

#include <QRegularExpression>

namespace vk {

QString mainGroupSortColumns(const QString &configured)
{
    static const QRegularExpression columnList(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return columnList.match(configured).hasMatch() ? configured.trimmed() : QStringLiteral("SORTKENNZ");
}

} // namespace vk
