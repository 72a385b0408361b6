#pragma once

#include "session/appcontext.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vk {

class CapturePage;
class MenuPage;
class SampleDataRunner;
class TDlgHilfeHTML;
class TechInfoPage;
class PeriodLinks;
class PageWidget;
class Prompter;
class ProfileFile;

// The pages of the main window, in their order.
enum class Page {
    Menu,
    InvNeu,
    Zaehlliste,
    InvErf,
    Diffliste,
    Uebernahme,
    InvProtokoll,
    Auswertungen,
    AuswertungenHilfe,
    Sql,
    DekDifferenzen,
    Fortschritt,
};
inline constexpr int kPageCount = 12;

// The main window: top bar with period and branch, the page control with
// the menu and the function pages, and the status bar. It owns the
// run-wide context and runs the start-up sequence.
class TFrmMain : public QMainWindow
{
    Q_OBJECT

public:
    TFrmMain(Prompter &prompter, const QString &programFolder, const QStringList &arguments,
             const QString &connectionName = QStringLiteral("dbVARNIK"), QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The start-up sequence up to the prepared window. False when the
    // program has to end (unknown database type, no connection, failed
    // or cancelled login); nothing is saved then.
    bool startUp();

    AppContext &context() { return *m_ctx; }
    Page currentPage() const;
    void showPage(Page page);
    QWidget *pageWidget(Page page) const;
    MenuPage *menuPage() const { return m_menu; }

    // Route from the menu to a page, with the checks made before it opens.
    void openFromMenu(Page page);
    void showTechnicalInfo();
    void showHelp();
    // The help window on a document of the help folder.
    void showHelpDocument(const QString &fileName);
    // The help page of a screen (F1).
    static QString helpPageFor(Page page);
    // The capture page's article search and mobile scanner.
    void searchArticle();
    void captureFromMobileScanner();
    TDlgHilfeHTML *helpWindow() const;

    // Offers a newer copy from the update folder; true when the updater was
    // started and the program has to end.
    bool checkForUpdate();
    // How the updater is started (tests replace it).
    void setUpdaterLauncher(std::function<bool(const QString &, const QStringList &)> launcher);
    void setProgramFile(const QString &file) { m_programFile = file; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTopBar();
    void buildStatusBar();
    void createPages();
    void addPage(Page page, QWidget *widget);
    void connectMenu();
    bool login();
    void applyLogin();
    void applyStartupLists();
    void updatePeriodBar();
    void inventoryOpened();
    void routeHintsToStatusBar();
    bool handlePreviewKey(QKeyEvent *event);
    void askToClose();
    void restoreUserSettings();
    void saveUserSettings();
    QList<PageWidget *> functionPages() const;

    std::unique_ptr<AppContext> m_ctx;
    QString m_programFolder;
    QString m_programFile;
    QStringList m_arguments;
    std::function<bool(const QString &, const QStringList &)> m_updaterLauncher;
    QPointer<TDlgHilfeHTML> m_help;
    TechInfoPage *m_techInfo = nullptr;
    CapturePage *m_capture = nullptr;
    SampleDataRunner *m_sampleData = nullptr;
    bool m_started = false;
    bool m_shownOnce = false;

    QStackedWidget *m_pages = nullptr;
    std::array<QWidget *, kPageCount> m_pageWidgets{};
    MenuPage *m_menu = nullptr;
    PeriodLinks *m_periodLinks = nullptr;

    QLabel *m_periodTitle = nullptr;
    QDateEdit *m_periodFrom = nullptr;
    QDateEdit *m_periodTo = nullptr;
    QLabel *m_fromUndefined = nullptr;
    QLabel *m_toUndefined = nullptr;
    QLabel *m_branchLabel = nullptr;
    QComboBox *m_branch = nullptr;
    QLabel *m_multiStore = nullptr;

    QLabel *m_statusBranch = nullptr;
    QLabel *m_statusUser = nullptr;
    QLabel *m_statusVersion = nullptr;
    QLabel *m_statusDatabase = nullptr;
};

} // namespace vk
