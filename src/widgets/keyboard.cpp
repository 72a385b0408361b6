/*
 * Lets Enter and Shift+Enter move through tab order and Esc close a window, and gives focus to a
 * control only when it can take it. HandleEnterAsTab finds the next control with tabNeighbour,
 * which walks the focus chain of the window.
 */
#include "keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace vk {

namespace {

// Walks each widget's meta-object chain up through its superclasses, so a listed base kind also
// covers its subclasses. QAbstractSpinBox, for example, matches a QSpinBox.
bool inheritsAny(const QWidget *w, const QList<const QMetaObject *> &kinds)
{
    for (const QMetaObject *kind : kinds) {
        for (const QMetaObject *mo = w->metaObject(); mo; mo = mo->superClass()) {
            if (mo == kind)
                return true;
        }
    }
    return false;
}

// The next (or previous) control in tab order that can take the focus.
QWidget *tabNeighbour(QWidget *window, QWidget *from, bool forward)
{
    // Without a focused widget, the search starts from the window itself.
    QWidget *w = from ? from : window;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // The search stops after a full round of the chain or at its end. The result is then
        // nullptr and the focus stays where it is, so the loop cannot run forever when no control
        // qualifies.
        if (!w || w == from || w == window)
            return nullptr;
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && !w->focusProxy())
            return w;
    }
}

void moveFocus(QWidget *window, QWidget *from, bool forward)
{
    if (QWidget *next = tabNeighbour(window, from, forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace

bool HandleEnterAsTab(QWidget *window, QKeyEvent *event, bool escCloses, const QList<QWidget *> &leaveAlone,
                      const QList<const QMetaObject *> &leaveAloneKinds)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (leaveAlone.contains(focus) || inheritsAny(focus, leaveAloneKinds)))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Removing KeypadModifier lets the keypad's Enter key count the same as the main Return key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        moveFocus(window, focus, true);
        return true;
    }
    if (enter && mods == Qt::ShiftModifier) {
        moveFocus(window, focus, false);
        return true;
    }
    if (event->key() == Qt::Key_Escape && escCloses) {
        window->close();
        return true;
    }
    // Any other key is not consumed and reaches the widget as usual.
    return false;
}

bool TryFocus(QWidget *control, bool selectText)
{
    // A disabled, hidden or unfocusable control is left alone, and false is returned.
    if (!control || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    // Only line edits and spin boxes get their text selected. For other controls selectText has no
    // effect.
    if (selectText) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
            spin->selectAll();
    }
    return true;
}

} // namespace vk
