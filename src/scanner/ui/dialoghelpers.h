#pragma once

#include "common/silentabort.h"

#include <QApplication>
#include <QPushButton>

namespace vk {

// The hourglass while an object of this lives; restore() ends it early.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void restore()
    {
        if (m_active) {
            m_active = false;
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_active = true;
};

// Runs one step of a handler. A database error has been shown when the
// query layer cancels; that ends only the step (false), the dialog stays.
template<typename Step>
bool guarded(Step step)
{
    try {
        step();
        return true;
    } catch (const SilentAbort &) {
        return false;
    }
}

// A named button that Enter does not press by itself: the dialogs decide
// what Enter means.
inline QPushButton *namedButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace vk
