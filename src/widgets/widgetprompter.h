/*
 * Declares the Prompter that shows real Qt dialogs; it holds nothing but the parent widget they
 * open over. The parent is not owned. setParent can change it later, for example once the main
 * window exists, and a null parent gives top-level dialogs.
 */
#pragma once

#include "common/prompter.h"

class QWidget;

namespace vk {

// The prompter of the running program: Qt message boxes and dialogs.
class WidgetPrompter : public Prompter
{
public:
    explicit WidgetPrompter(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    MsgResult message(MsgIcon icon, const QString &text, MsgButtons buttons,
                      const QString &caption) override;
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &initial) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString existingFolder(const QString &caption, const QString &folder) override;
    void beep() override;
    bool choosePrinter(QPrinter &printer, const QString &caption) override;

private:
    // Not owned; it must outlive any dialog opened over it.
    QWidget *m_parent;
};

} // namespace vk
