#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLineEdit;

namespace vk {

class AppContext;
class LinkLabel;
struct MenuRestrictions;

// The links "Inventur verlängern" and "Inventurname ändern" of the menu page
// with their small input panels, which extend and rename the current period.
class PeriodLinks : public QWidget
{
    Q_OBJECT

public:
    explicit PeriodLinks(AppContext &ctx, QWidget *parent = nullptr);

    // Hides the links the access level hides, and their panels.
    void applyAccessRestrictions(const MenuRestrictions &restrictions);

private:
    LinkLabel *link(const QString &name, const QString &text, const QString &hint);
    QFrame *panel(const QString &name, const QString &heading, QHBoxLayout **row);
    void addPanelButtons(QFrame *panel, QHBoxLayout *row, const QString &namePrefix, void (PeriodLinks::*accept)());
    QFrame *buildExtendPanel();
    QFrame *buildRenamePanel();
    void showPanel(QFrame *shown, QWidget *focus);
    void showExtendPanel();
    void showRenamePanel();
    void extendPeriod();
    void renameInventory();
    void reloadPeriod();

    AppContext &m_ctx;
    LinkLabel *m_extendLink;
    LinkLabel *m_renameLink;
    QFrame *m_extendPanel;
    QFrame *m_renamePanel;
    // A text field, not a date field: typing over the proposed date gives
    // exactly the typed date, which a field of day, month and year sections
    // changes while it is typed.
    QLineEdit *m_newEnd = nullptr;
    QLineEdit *m_newName = nullptr;
};

} // namespace vk
