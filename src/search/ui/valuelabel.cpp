/*
 * Sets up a read-only value field: a sunken styled panel one text line high that keeps its height
 * when the layout grows, with its object name and tool tip set from the constructor's arguments.
 */
#include "valuelabel.h"

namespace vk {

ValueLabel::ValueLabel(const QString &name, const QString &hint, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(name);
    setToolTip(hint);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setMinimumWidth(90);
    // The six pixels above the font's line height leave room for the sunken frame around one line
    // of text.
    setMinimumHeight(fontMetrics().height() + 6);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace vk
