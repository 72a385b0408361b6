#pragma once

#include <QList>

class QKeyEvent;
class QMetaObject;
class QWidget;

namespace vk {

// Enter moves to the next control in tab order, Shift+Enter to the previous
// one, Esc closes the window when escCloses is set. Nothing happens while
// one of the listed controls, or a control of one of the listed kinds, has
// the focus. True when the key was consumed.
bool HandleEnterAsTab(QWidget *window, QKeyEvent *event, bool escCloses,
                      const QList<QWidget *> &leaveAlone = {},
                      const QList<const QMetaObject *> &leaveAloneKinds = {});

// Gives the control the focus if it can take it; selects an edit's text
// when asked. Returns whether the control has the focus.
bool TryFocus(QWidget *control, bool selectText);

} // namespace vk
