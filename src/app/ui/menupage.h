#pragma once

#include <QHash>
#include <QWidget>

class QAction;
class QGridLayout;
class QMenu;
class QPushButton;

namespace vk {

struct MenuRestrictions;

// The start page: a button with its explanation for each function, and the
// context menu "Inventur" whose function keys act while the page has the focus.
class MenuPage : public QWidget
{
    Q_OBJECT

public:
    explicit MenuPage(QWidget *parent = nullptr);

    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *popupMenu() const { return m_popup; }

    // Puts a widget (the period links) below the buttons.
    void addFooter(QWidget *widget);

    void applyAccessRestrictions(const MenuRestrictions &restrictions);
    // Entries follow the button whose action they call: disabled while the
    // button is disabled or hidden.
    void updateActions();

Q_SIGNALS:
    void helpRequested();

private:
    QPushButton *addButton(const QString &name, const QString &caption, const QString &explanation);
    void hideButton(const QString &name);
    QAction *addEntry(const QString &name, const QString &text, const QKeySequence &key, QPushButton *button);

    QGridLayout *m_grid;
    QMenu *m_popup;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_actions;
    QHash<QAction *, QPushButton *> m_actionButtons;
    // The explanation of each button and why it is locked, for its hint.
    QHash<QPushButton *, QString> m_explanations;
    QHash<QPushButton *, QString> m_lockReasons;
    void updateHints();
};

} // namespace vk
