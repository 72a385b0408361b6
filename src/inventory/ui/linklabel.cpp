/*
 * Shows a label styled by its "link" role with a pointing-hand cursor, and emits clicked() only
 * when the left button is released inside the label, so dragging off first cancels the click.
 */
#include "linklabel.h"

#include <QMouseEvent>

namespace vk {

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setProperty("role", QStringLiteral("link"));
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace vk
