/*
 * Turns the numeric codes into the short texts the inventory shows: an article kind as its
 * two-letter code or capture letter, and an inventory mark as its label.
 */
#include "codes.h"

namespace vk {

QString articleKindCode(int articleKind, bool singlePieces)
{
    switch (articleKind) {
    case ArticleKind::Rental:
        return singlePieces ? QStringLiteral("ME") : QStringLiteral("MM");
    case ArticleKind::Sale:
        return QStringLiteral("VM");
    case ArticleKind::Service:
        return QStringLiteral("DI");
    case ArticleKind::WorkingTime:
        return QStringLiteral("AZ");
    default:
        return QString();
    }
}

QString articleKindCaptureLetter(int articleKind)
{
    switch (articleKind) {
    case ArticleKind::Rental:
        return QStringLiteral("M");
    case ArticleKind::Sale:
        return QStringLiteral("V");
    default:
        return QString();
    }
}

QString inventoryMarkText(int mark)
{
    // Every other mark, Excluded and unknown values included, shows as "-".
    return mark == InventoryMark::CheckWriteOff ? QStringLiteral("Ausbuchen prüfen") : QStringLiteral("-");
}

} // namespace vk
