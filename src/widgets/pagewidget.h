#pragma once

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vk {

class AppContext;
class ProfileFile;
struct MenuRestrictions;

// One page of the main window: a title bar with its title and "Zurück",
// and the page's own content below. The main window owns the pages and
// routes between them; a page only says when it wants to go back.
class PageWidget : public QWidget
{
    Q_OBJECT

public:
    PageWidget(AppContext &ctx, const QString &pageName, const QString &title,
               const QString &backButtonName, QWidget *parent = nullptr);

    AppContext &context() const { return m_ctx; }
    QString title() const;
    QPushButton *backButton() const { return m_backButton; }

    // Called by the route before the page is shown; false keeps the menu.
    virtual bool prepareToOpen() { return true; }
    // F5 while the page is shown.
    virtual void refreshPage() {}
    // Esc while the page is shown; true when the page handled it itself.
    virtual bool handleEscape() { return false; }
    // The page's keys of the user settings file.
    virtual void restoreSettings(const ProfileFile &) {}
    virtual void saveSettings(ProfileFile &) const {}
    // The lists read at start-up (groups, storage locations) are ready.
    virtual void startupListsReady() {}
    virtual void applyAccessRestrictions(const MenuRestrictions &) {}

Q_SIGNALS:
    void backRequested();

protected:
    // The content area below the title bar.
    QVBoxLayout *body() const { return m_body; }
    // Widgets added here stand in the title bar between title and "Zurück".
    QHBoxLayout *titleBar() const { return m_titleBarLayout; }
    // An action bar at the bottom, created on first use.
    QHBoxLayout *actionBar();

private:
    AppContext &m_ctx;
    QLabel *m_title;
    QPushButton *m_backButton;
    QHBoxLayout *m_titleBarLayout;
    QVBoxLayout *m_body;
    QHBoxLayout *m_actionBar = nullptr;
};

} // namespace vk
