/*
 * Lays a per-cell CellLook from the given rule over the style option the base delegate fills. Each
 * part of the look overrides the default only when it is set: a valid colour, a true flag, a
 * non-empty family or a positive point size. The selection state is read first and decides whether
 * colours go to the highlight roles or the normal ones.
 */
#include "celllookdelegate.h"

namespace vk {

CellLookDelegate::CellLookDelegate(LookRule rule, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rule(std::move(rule))
{
}

void CellLookDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool highlighted = option->state & QStyle::State_Selected;
    const CellLook look = m_rule(index, highlighted);
    if (look.background.isValid()) {
        if (highlighted)
            option->palette.setColor(QPalette::Highlight, look.background);
        else
            option->backgroundBrush = look.background;
    }
    if (look.text.isValid())
        option->palette.setColor(highlighted ? QPalette::HighlightedText : QPalette::Text, look.text);
    if (look.bold)
        option->font.setBold(true);
    if (look.italic)
        option->font.setItalic(true);
    if (!look.fontFamily.isEmpty())
        option->font.setFamily(look.fontFamily);
    if (look.pointSize > 0)
        option->font.setPointSize(look.pointSize);
}

} // namespace vk
