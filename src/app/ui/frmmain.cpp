/*
 * The main window of the program and the path a run takes through it. The constructor builds the
 * top bar, the page stack and the status bar. It then fills m_pageWidgets so that each Page value
 * has exactly one widget, wires the menu, and installs the window as an event filter on the whole
 * application. startUp reads settings, connects to the database, loads branches, runs the login
 * and loads the lists, and sets m_started only when all of that succeeds. The first showEvent
 * after that fills the status panels, offers an update and restores the user's settings.
 * closeEvent saves those settings, again only when m_started is set. While the program runs, every
 * key press in this window passes through eventFilter into handlePreviewKey, which handles Enter,
 * F1, Esc and F5 for the current page.
 */
#include "frmmain.h"

#include "session/startup.h"
#include "common/silentabort.h"
#include "common/errorlog.h"
#include "widgets/keyboard.h"
#include "widgets/pagewidget.h"
#include "widgets/style.h"
#include "widgets/vkapplication.h"
#include "common/preference.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "db/query.h"
#include "dlganmeldung.h"
#include "dlgshowupdatetip.h"
#include "techinfopage.h"
#include "session/updatecheck.h"
#include "help/ui/dlghilfehtml.h"
#include "inventory/ui/capturepage.h"
#include "lists/ui/countlistpage.h"
#include "lists/ui/differencelistpage.h"
#include "lists/ui/reportspage.h"
#include "lists/ui/sqlscriptspage.h"
#include "scanner/ui/dlgimport.h"
#include "scanner/ui/dlgmobdat3.h"
#include "scanner/ui/mobilescannerbooking.h"
#include "search/ui/dlgsuchmart.h"
#include "takeover/ui/dekdifferencespage.h"
#include "takeover/ui/takeoverpage.h"
#include "inventory/ui/newinventorypage.h"
#include "inventory/ui/protocolpage.h"
#include "progress/ui/progresspage.h"
#include "inventory/ui/sampledatarunner.h"
#include "inventory/ui/periodlinks.h"
#include "menupage.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vk {

namespace {

// One section name shared by the five placement keys, so the window's place is kept together in
// the user settings file.
const QString kPlacementSection = QStringLiteral("FrmMain");
// The main window's place; the defaults are where the window stands.
namespace placementKeys {
const Preference<int> left{kPlacementSection, QStringLiteral("Left"), 0};
const Preference<int> top{kPlacementSection, QStringLiteral("Top"), 0};
const Preference<int> width{kPlacementSection, QStringLiteral("Width"), 0};
const Preference<int> height{kPlacementSection, QStringLiteral("Height"), 0};
const Preference<bool> maximized{kPlacementSection, QStringLiteral("Maximized"), false};
} // namespace placementKeys

// Period bounds are shown, never edited here: the field has no spin buttons and no focus, so it is
// skipped by Tab and ignores the keyboard.
QDateEdit *readOnlyDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setToolTip(QStringLiteral("Aktuelles Inventurdatum"));
    return edit;
}

// A framed label for a permanent status bar panel. The minimum width keeps a panel visible while
// it is still empty, before startUp and showEvent give it text.
QLabel *statusPanel(const QString &name, const QString &hint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setToolTip(hint);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(70);
    label->setContentsMargins(6, 0, 6, 0);
    return label;
}

} // namespace

// m_ctx is declared first among the members, so the context exists before anything else is built.
// The default launcher starts the updater detached, so it keeps running after this program quits;
// tests swap it out through setUpdaterLauncher.
TFrmMain::TFrmMain(Prompter &prompter, const QString &programFolder, const QStringList &arguments,
                   const QString &connectionName, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(std::make_unique<AppContext>(prompter, connectionName))
    , m_programFolder(programFolder)
    , m_programFile(QCoreApplication::applicationFilePath())
    , m_arguments(arguments)
    , m_updaterLauncher([](const QString &program, const QStringList &args) { return QProcess::startDetached(program, args); })
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("VARNIK-Inventur"));
    m_ctx->db().setBusyHook(&showBusyCursor);
    m_ctx->setRegionalSettings(RegionalSettings::system());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The central widget and its layout must exist before buildTopBar, which appends itself
    // through centralWidget()->layout().
    setCentralWidget(central);
    buildTopBar();
    // The stack is added after the top bar, so the bar stays above it. Stretch factor 1 gives the
    // stack all the spare height.
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("LMDPageControl1"));
    layout->addWidget(m_pages, 1);
    buildStatusBar();
    createPages();
    // Runs after createPages, because the routes look up buttons on m_menu. It also runs after
    // buildTopBar, because it finds the top bar's help button by object name.
    connectMenu();
    restyleBars(this);
    // A period changed anywhere through the context redraws the dates in the top bar.
    connect(m_ctx.get(), &AppContext::periodChanged, this, &TFrmMain::updatePeriodBar);
    // Installed on qApp, so key presses meant for any child widget reach eventFilter before the
    // widget sees them. The destructor removes the filter again.
    qApp->installEventFilter(this);
    resize(1024, 720);
}

TFrmMain::~TFrmMain()
{
    qApp->removeEventFilter(this);
}

void TFrmMain::buildTopBar()
{
    // The help and close buttons take no focus, so Tab and Enter-as-Tab never land on them.
    auto *bar = new QFrame(centralWidget());
    bar->setObjectName(QStringLiteral("panNavBarMain"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    auto *help = new QPushButton(QStringLiteral("Hilfe"), bar);
    help->setObjectName(QStringLiteral("btnMenHilfe"));
    help->setFocusPolicy(Qt::NoFocus);
    row->addWidget(help);
    row->addSpacing(16);

    m_periodTitle = new QLabel(QStringLiteral("Inventur von:"), bar);
    m_periodTitle->setObjectName(QStringLiteral("labInventurName"));
    m_periodTitle->setProperty("role", QStringLiteral("apptitle"));
    row->addWidget(m_periodTitle);
    // Each bound pairs a date field with an "Unbestimmt!" label. updatePeriodBar shows exactly one
    // of the two, depending on whether the date is valid.
    m_periodFrom = readOnlyDateEdit(QStringLiteral("deditInvVon"), bar);
    m_fromUndefined = new QLabel(QStringLiteral("Unbestimmt!"), bar);
    m_fromUndefined->setObjectName(QStringLiteral("labInvVonUnbestimmt"));
    m_fromUndefined->setProperty("role", QStringLiteral("undefined"));
    row->addWidget(m_periodFrom);
    row->addWidget(m_fromUndefined);
    row->addWidget(new QLabel(QStringLiteral("bis:"), bar));
    m_periodTo = readOnlyDateEdit(QStringLiteral("deditInvBis"), bar);
    m_toUndefined = new QLabel(QStringLiteral("Unbestimmt!"), bar);
    m_toUndefined->setObjectName(QStringLiteral("labInvBisUnbestimmt"));
    m_toUndefined->setProperty("role", QStringLiteral("undefined"));
    row->addWidget(m_periodTo);
    row->addWidget(m_toUndefined);
    row->addStretch(1);

    m_branchLabel = new QLabel(QStringLiteral("Filiale:"), bar);
    m_branchLabel->setObjectName(QStringLiteral("labFiliale"));
    m_branch = new QComboBox(bar);
    m_branch->setObjectName(QStringLiteral("cboFiliale"));
    m_branch->setToolTip(QStringLiteral("Filiale wählen. Leer: Alle!"));
    m_branch->setMinimumWidth(90);
    m_branchLabel->setBuddy(m_branch);
    // The combo's text feeds the context directly, so the branch chosen here is what openFromMenu
    // checks before capture. The empty entry that startUp adds stands for all branches.
    connect(m_branch, &QComboBox::currentTextChanged, m_ctx.get(), &AppContext::setSelectedBranch);
    m_multiStore = new QLabel(QStringLiteral("MultiLager"), bar);
    m_multiStore->setObjectName(QStringLiteral("labMultiLager"));
    m_multiStore->setToolTip(QStringLiteral("Option \"MultiLager\" ist aktiviert! Sie müssen bei der Erfassung "
                                            "eine Filiale angeben!"));
    m_multiStore->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: 600;"));
    row->addWidget(m_branchLabel);
    row->addWidget(m_branch);
    row->addWidget(m_multiStore);
    row->addSpacing(16);
    auto *close = new QPushButton(QStringLiteral("Beenden"), bar);
    close->setObjectName(QStringLiteral("btnMenClose2"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(close);
    // The cast relies on the QVBoxLayout the constructor set on the central widget.
    static_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(bar);
    // All the labels and fields this reads were created above, so the bar can be filled before the
    // context holds a period.
    updatePeriodBar();
}

// Four panels are added in this order on the right of the status bar. applyLogin fills the branch
// and user panels, and showEvent fills the version and database panels.
void TFrmMain::buildStatusBar()
{
    auto *status = statusBar();
    status->setObjectName(QStringLiteral("panStatus"));
    m_statusBranch = statusPanel(QStringLiteral("panFiliale"),
                                 QStringLiteral("Standard-Filiale (Lager) des angemeldeten Benutzers"), status);
    m_statusUser = statusPanel(QStringLiteral("panUser"), QStringLiteral("Benutzer-Name"), status);
    m_statusVersion = statusPanel(QStringLiteral("panVers"), QStringLiteral("Programm-Version"), status);
    m_statusDatabase = statusPanel(QStringLiteral("panDB"), QStringLiteral("Verwendete Datenbank"), status);
    for (QLabel *panel : {m_statusBranch, m_statusUser, m_statusVersion, m_statusDatabase})
        status->addPermanentWidget(panel);
}

void TFrmMain::addPage(Page page, QWidget *widget)
{
    // The slot is chosen by enum value, not by stack index. The pages are added in a different
    // order from the enum, so m_pages->indexOf does not give the Page.
    m_pageWidgets[static_cast<int>(page)] = widget;
    m_pages->addWidget(widget);
    if (auto *fp = qobject_cast<PageWidget *>(widget)) {
        // Going back from the technical-info page leads to the reports page; going back from any
        // other function page leads to the menu. Widgets that are not PageWidgets get no back
        // route.
        const Page back = page == Page::AuswertungenHilfe ? Page::Auswertungen : Page::Menu;
        connect(fp, &PageWidget::backRequested, this, [this, back] { showPage(back); });
    }
}

void TFrmMain::createPages()
{
    m_menu = new MenuPage(m_pages);
    addPage(Page::Menu, m_menu);
    m_periodLinks = new PeriodLinks(*m_ctx, m_menu);
    m_menu->addFooter(m_periodLinks);
    m_sampleData = new SampleDataRunner(*m_ctx, m_menu, this);
    m_menu->addFooter(m_sampleData->abortButton());
    // The sample-data runner is started from a menu action, and its progress text goes to the
    // status bar.
    connect(m_menu->action(QStringLiteral("popMenProbeDatenErzeugen")), &QAction::triggered, m_sampleData,
            [this] { m_sampleData->run(); });
    connect(m_sampleData, &SampleDataRunner::statusText, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
    auto *newInventory = new NewInventoryPage(*m_ctx, m_pages);
    connect(newInventory, &NewInventoryPage::inventoryOpened, this, &TFrmMain::inventoryOpened);
    addPage(Page::InvNeu, newInventory);
    m_capture = new CapturePage(*m_ctx, m_pages);
    addPage(Page::InvErf, m_capture);
    connect(m_capture, &CapturePage::articleSearchRequested, this, &TFrmMain::searchArticle);
    connect(m_capture, &CapturePage::mobileScannerRequested, this, &TFrmMain::captureFromMobileScanner);
    // The import dialog lives on the stack and runs modally, so it is destroyed as soon as exec
    // returns.
    connect(m_capture, &CapturePage::importRequested, this, [this] {
        TDlgImport dialog(*m_ctx, this);
        dialog.exec();
    });
    auto *reports = new ReportsPage(*m_ctx, m_pages);
    connect(reports, &ReportsPage::technicalInfoRequested, this, &TFrmMain::showTechnicalInfo);
    connect(reports, &ReportsPage::statusMessage, this, [this](const QString &text) { statusBar()->showMessage(text); });
    addPage(Page::Auswertungen, reports);
    addPage(Page::Sql, new SqlScriptsPage(*m_ctx, m_pages));
    addPage(Page::Zaehlliste, new CountListPage(*m_ctx, m_pages));
    addPage(Page::Diffliste, new DifferenceListPage(*m_ctx, m_pages));
    addPage(Page::Uebernahme, new TakeOverPage(*m_ctx, m_pages));
    auto *dek = new DekDifferencesPage(*m_ctx, m_pages);
    // Printing from the DEK differences goes through openFromMenu, so the reports page's own
    // checks and prepareToOpen still apply.
    connect(dek, &DekDifferencesPage::printRequested, this, [this] { openFromMenu(Page::Auswertungen); });
    addPage(Page::DekDifferenzen, dek);
    addPage(Page::InvProtokoll, new ProtocolPage(*m_ctx, m_pages));
    addPage(Page::Fortschritt, new ProgressPage(*m_ctx, m_pages));
    m_techInfo = new TechInfoPage(*m_ctx, m_pages);
    addPage(Page::AuswertungenHilfe, m_techInfo);
    // After this every one of the kPageCount slots holds a widget, so pageWidget never returns
    // null for a Page value.
    m_pages->setCurrentWidget(m_menu);
}

void TFrmMain::connectMenu()
{
    // Maps the object names of the menu buttons to pages. Every button in the table opens its page
    // only through the checks in openFromMenu.
    const std::pair<const char *, Page> routes[] = {
        {"btnMenInvNeu", Page::InvNeu},           {"btnMenInvZaehlliste", Page::Zaehlliste},
        {"btnMenInvErf", Page::InvErf},           {"btnMenInvProt", Page::InvProtokoll},
        {"btnMenInvDiff", Page::Diffliste},       {"btnInvUebernahmeMengenListe", Page::Uebernahme},
        {"btnMenuAuswertungen", Page::Auswertungen}, {"btnMenuSQLScripts", Page::Sql},
        {"btnMenDekDiff", Page::DekDifferenzen}, {"btnMenFortschritt", Page::Fortschritt},
    };
    for (const auto &[name, page] : routes) {
        connect(m_menu->button(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, page = page] { openFromMenu(page); });
    }
    connect(m_menu->button(QStringLiteral("btnMenClose")), &QPushButton::clicked, this, &QWidget::close);
    connect(m_menu, &MenuPage::helpRequested, this, &TFrmMain::showHelp);
    // F1 on the menu and the top bar's help button both open the general help, not a page-specific
    // one.
    connect(findChild<QPushButton *>(QStringLiteral("btnMenHilfe")), &QPushButton::clicked, this, &TFrmMain::showHelp);
}

void TFrmMain::searchArticle()
{
    // The search dialog reports both kinds of number. The inventory number wins when it holds
    // anything but blanks, and a dialog answer with neither number changes nothing.
    TDlgSuchMArt dialog(*m_ctx, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A piece without a number of its own, or an article without pieces,
    // is counted under its article number.
    if (!dialog.selectedInventoryNumber().trimmed().isEmpty())
        m_capture->takeNumberFromSearch(dialog.selectedInventoryNumber());
    else if (!dialog.selectedArticleNumber().isEmpty())
        m_capture->takeArticleFromSearch(dialog.selectedArticleNumber(), dialog.selectedRunningNumber());
}

void TFrmMain::captureFromMobileScanner()
{
    // The capture page's current field values are copied once and handed to the scanner run. The
    // first callback then empties the capture fields and returns the focus to the number field;
    // the second wires the scanner dialog's status text and help to this window.
    const CapturePageValues values{m_capture->storageLocation(), m_capture->manufacturer(), m_capture->remark(),
                                   m_capture->inventoryMark()};
    RunMobileScanner(
        *m_ctx, values, this,
        [this] {
            m_capture->clearCaptureFields();
            m_capture->focusNumberField();
        },
        [this](TDlgMobDat3 &dialog) {
            connect(&dialog, &TDlgMobDat3::statusBarChanged, this,
                    [this](const QString &text, bool) { statusBar()->showMessage(text); });
            connect(&dialog, &TDlgMobDat3::helpRequested, this,
                    [this] { showHelpDocument(QStringLiteral("MobilerScanner.htm")); });
        });
}

void TFrmMain::showTechnicalInfo()
{
    // The page is refreshed before it is shown, so it never appears with stale data.
    m_techInfo->refreshInfo();
    showPage(Page::AuswertungenHilfe);
}

TDlgHilfeHTML *TFrmMain::helpWindow() const
{
    // m_help is a QPointer to the dialog that lives on the stack in showHelpDocument. It reads
    // null whenever no help window is open.
    return m_help;
}

void TFrmMain::showHelp()
{
    showHelpDocument(QStringLiteral("Zidez-Udadezov.mht"));
}

// Maps a page to its help file. The technical-info page shares the reports page's file. The menu
// and any value not listed get the same document showHelp opens; for example,
// helpPageFor(Page::Sql) gives "SQLScripts.htm".
QString TFrmMain::helpPageFor(Page page)
{
    switch (page) {
    case Page::InvNeu:
        return QStringLiteral("NeueInventur.htm");
    case Page::Zaehlliste:
        return QStringLiteral("Zaehlliste.htm");
    case Page::InvErf:
        return QStringLiteral("Erfassung.htm");
    case Page::Diffliste:
        return QStringLiteral("Differenzliste.htm");
    case Page::Uebernahme:
        return QStringLiteral("Uebernahme.htm");
    case Page::InvProtokoll:
        return QStringLiteral("Protokoll.htm");
    case Page::Auswertungen:
    case Page::AuswertungenHilfe:
        return QStringLiteral("Auswertungen.htm");
    case Page::Sql:
        return QStringLiteral("SQLScripts.htm");
    case Page::DekDifferenzen:
        return QStringLiteral("DEKDifferenzen.htm");
    case Page::Fortschritt:
        return QStringLiteral("Zaehlfortschritt.htm");
    case Page::Menu:
        break;
    }
    return QStringLiteral("Zidez-Udadezov.mht");
}

void TFrmMain::showHelpDocument(const QString &fileName)
{
    // A page the help folder lacks (an older installation): the overview.
    QString name = fileName;
    // If the file is missing, the name falls back to the default document. Whether the default
    // document itself exists is not checked.
    if (!QFile::exists(QDir(m_ctx->settings.helpFolder).filePath(name)))
        name = QStringLiteral("Zidez-Udadezov.mht");
    const QString document = QDir(m_ctx->settings.helpFolder).filePath(name);
    // A call made while the modal help is open, such as one from a signal, reuses that window
    // instead of stacking a second modal dialog.
    if (m_help) {
        m_help->raise();
        m_help->activateWindow();
        m_help->navigate(document);
        return;
    }
    TDlgHilfeHTML help(m_ctx->settings.helpFolder, m_ctx->prompter(), this);
    // The pointer is set before exec and clears itself when help goes out of scope at the end of
    // this call.
    m_help = &help;
    help.navigate(document);
    help.exec();
}

bool TFrmMain::checkForUpdate()
{
    // If no newer copy is found, nothing is shown and the program goes on.
    const UpdateCheck check(m_ctx->settings.updateFolder, m_programFile, m_ctx->settingsFile);
    if (!check.newerCopyAvailable(m_ctx->prompter()))
        return false;
    TDlgShowUpdateTip tip(this);
    const bool yes = tip.exec() == QDialog::Accepted;
    // One level of the override cursor is removed only once the user has answered, on both the Yes
    // and the No path.
    QApplication::restoreOverrideCursor();
    if (!yes)
        return false;
    // The dismissed copy is forgotten before the launch is attempted, so this happens even if the
    // launch then fails.
    check.forgetDismissedCopy();
    const UpdaterCommand command = check.updaterCommand();
    if (!m_updaterLauncher(command.program, command.arguments)) {
        // Ending now would leave the user with neither program nor update.
        const QString text = QStringLiteral("Das Update-Programm \"%1\" konnte nicht gestartet werden.\n\n"
                                            "Das Programm arbeitet mit der bisherigen Version weiter. Bitte "
                                            "wenden Sie sich an Ihre Systembetreuung.")
                                 .arg(QDir::toNativeSeparators(command.program));
        // The log gets the program and its arguments joined by single spaces, so a failed launch
        // can be repeated by hand.
        ErrorLog::append(QStringLiteral("Update: Update-Programm nicht gestartet"), text,
                         command.program + QLatin1Char(' ') + command.arguments.join(QLatin1Char(' ')));
        m_ctx->prompter().message(MsgIcon::Warning, text);
        return false;
    }
    return true;
}

void TFrmMain::setUpdaterLauncher(std::function<bool(const QString &, const QStringList &)> launcher)
{
    m_updaterLauncher = std::move(launcher);
}

QWidget *TFrmMain::pageWidget(Page page) const
{
    return m_pageWidgets[static_cast<int>(page)];
}

Page TFrmMain::currentPage() const
{
    // The current stack widget is looked up in the array, and its position there is the Page. For
    // example, the reports page is the fourth widget added to the stack but sits in slot 7, so the
    // result is Page::Auswertungen.
    const auto it = std::find(m_pageWidgets.cbegin(), m_pageWidgets.cend(), m_pages->currentWidget());
    return static_cast<Page>(it - m_pageWidgets.cbegin());
}

void TFrmMain::showPage(Page page)
{
    QWidget *w = pageWidget(page);
    m_pages->setCurrentWidget(w);
    // If the focus is already inside the page, it is left alone, so someone coming back finds the
    // field they left.
    if (w->isAncestorOf(QApplication::focusWidget()))
        return;
    // The first control of the page that takes the focus, else the page itself.
    for (QWidget *child : w->findChildren<QWidget *>()) {
        // Candidates are searched in findChildren order. Push buttons are skipped, so Enter never
        // fires a button that only happens to come first.
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && !child->isHidden()
            && qobject_cast<QPushButton *>(child) == nullptr) {
            child->setFocus();
            return;
        }
    }
    // A page with no suitable child takes the focus itself, so the filter still gets its keys.
    w->setFocus();
}

void TFrmMain::openFromMenu(Page page)
{
    const InventoryPeriod &period = m_ctx->period();
    switch (page) {
    case Page::Zaehlliste:
    case Page::Diffliste:
        // In the customer variant, count and difference lists are reached through the reports
        // page. Its case falls into default, so the recursion ends after one step.
        if (m_ctx->customerVariant)
            return openFromMenu(Page::Auswertungen);
        // Without a defined period the list pages open silently not at all; the grey period bar
        // tells the user why.
        if (!period.isDefined())
            return;
        break;
    case Page::InvErf:
        // Capture needs today's date inside the period. For example, a period ending yesterday
        // gives the warning and the menu stays shown.
        if (!period.contains(QDate::currentDate())) {
            m_ctx->prompter().message(MsgIcon::Warning,
                                      QStringLiteral("Sie befinden sich außerhalb des o.a. Inventurzeitraums.\r\n"
                                                     "Bitte den Zeitraum mit [Neue Inventur] festlegen (lassen)!"));
            return;
        }
        // With MultiLager, an empty branch combo blocks capture.
        if (m_ctx->multiStore && m_ctx->selectedBranch().isEmpty()) {
            m_ctx->prompter().message(MsgIcon::Warning, QStringLiteral("Bitte zuerst eine Filiale wählen!"));
            return;
        }
        break;
    case Page::InvProtokoll:
    case Page::Sql:
        if (!period.isDefined())
            return;
        break;
    default:
        break;
    }
    // A function page can still refuse through prepareToOpen, for example when it has nothing to
    // show; the page then does not open.
    if (auto *fp = qobject_cast<PageWidget *>(pageWidget(page)); fp && !fp->prepareToOpen())
        return;
    showPage(page);
}

bool TFrmMain::startUp()
{
    // The wait cursor covers settings, connection and branches, and is taken back before the login
    // dialog appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Startup startup(*m_ctx, m_programFolder);
    bool ok = false;
    try {
        // connect is tried only when the settings were read. A SilentAbort thrown by any of these
        // steps turns into the same false result.
        ok = startup.readSettings(m_arguments) && startup.connect();
        if (ok) {
            startup.readBranches();
            m_branch->clear();
            // The first, empty entry is the "all branches" choice named in the combo's tooltip.
            m_branch->addItem(QString());
            m_branch->addItems(m_ctx->branches);
        }
    } catch (const SilentAbort &) {
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    // Nothing has been saved or shown yet, so failing here leaves no state behind.
    if (!ok || !login())
        return false;
    try {
        applyLogin();
        startup.prepareUserFolders();
        startup.readLists();
    } catch (const SilentAbort &) {
        return false;
    }
    // Only after every step has succeeded do the pages get their lists and m_started become true.
    // m_started is what allows showEvent's update and restore and closeEvent's save.
    applyStartupLists();
    m_started = true;
    return true;
}

bool TFrmMain::login()
{
    Query query(m_ctx->db(), QStringLiteral("qry1"));
    const CommandLine &cmd = m_ctx->commandLine;
    std::optional<UserRecord> user;
    try {
        if (cmd.autoPassword) {
            // The command-line password is registered with ErrorLog as a secret before any lookup
            // that could log.
            ErrorLog::addSecret(*cmd.autoPassword);
            // The preset short name is looked up first. An unknown name and a wrong password give
            // different messages, and both end the login.
            user = findUser(query, cmd.presetUser, false);
            if (!user) {
                m_ctx->prompter().message(MsgIcon::Error,
                                          QStringLiteral("Falsche Anmeldung!\r\nBitte Kurznamen überprüfen!"));
                return false;
            }
            if (!passwordMatches(*user, *cmd.autoPassword, m_ctx->settings.passwordKey)) {
                m_ctx->prompter().message(MsgIcon::Error,
                                          QStringLiteral("Falsche Anmeldung!\r\nBitte korrektes Passwort angeben!"));
                return false;
            }
        } else {
            TDlgAnmeldung dialog(*m_ctx, this);
            // A cancelled dialog, or an accepted one without a user, ends the login just as a
            // wrong password does.
            if (dialog.exec() != QDialog::Accepted || !dialog.user())
                return false;
            user = dialog.user();
        }
        // Only here does the context get its logged-in user; applyLogin reads from this.
        m_ctx->user = loadLoggedInUser(query, *user);
    } catch (const SilentAbort &) {
        return false;
    }
    return true;
}

void TFrmMain::applyLogin()
{
    const LoggedInUser &user = m_ctx->user;
    ErrorLog::setUser(user.shortName);
    m_statusUser->setText(user.shortName);
    m_statusUser->setToolTip(user.shortName + QStringLiteral(" (") + user.fullName + QLatin1Char(')'));
    // Users without the right to change branch see their branch but cannot change it.
    m_branch->setEnabled(user.mayChangeBranch);
    m_statusBranch->setText(user.defaultBranch);
    // MatchFixedString compares without case, so a default branch stored as "a1" finds "A1".
    const int index = m_branch->findText(user.defaultBranch, Qt::MatchFixedString);
    // An empty default branch leaves no entry selected instead of picking the empty first entry.
    m_branch->setCurrentIndex(user.defaultBranch.isEmpty() ? -1 : index);
    // Leaving the combo's text empty may not emit currentTextChanged, so the context is set to the
    // empty branch explicitly. This also covers a default branch that is not in the list, where
    // findText gives -1.
    if (m_branch->currentIndex() < 0)
        m_ctx->setSelectedBranch(QString());
    // The same restrictions, derived from the access level, go to the menu, the period links and
    // every function page, so a blocked function stays unreachable from any of them.
    const MenuRestrictions restrictions = menuRestrictionsFor(user.accessLevel);
    m_menu->applyAccessRestrictions(restrictions);
    m_periodLinks->applyAccessRestrictions(restrictions);
    for (PageWidget *page : functionPages())
        page->applyAccessRestrictions(restrictions);
}

void TFrmMain::applyStartupLists()
{
    const bool multi = m_ctx->multiStore;
    // The MultiLager marker, the branch label and the branch combo are shown only when the option
    // is on.
    m_multiStore->setVisible(multi);
    m_branchLabel->setVisible(multi);
    m_branch->setVisible(multi);
    for (PageWidget *page : functionPages())
        page->startupListsReady();
    updatePeriodBar();
    // Runs only once every page has its widgets and tooltips, because it walks the window's
    // children once.
    routeHintsToStatusBar();
    showPage(Page::Menu);
}

QList<PageWidget *> TFrmMain::functionPages() const
{
    QList<PageWidget *> pages;
    // Keeps whichever page widgets are PageWidgets, in enum order.
    for (QWidget *w : m_pageWidgets) {
        if (auto *page = qobject_cast<PageWidget *>(w))
            pages << page;
    }
    return pages;
}

void TFrmMain::inventoryOpened()
{
    // A newly opened inventory enables the menu buttons that need one, and then returns to the
    // menu.
    for (const char *name : {"btnMenInvZaehlliste", "btnMenInvErf", "btnMenInvDiff", "btnMenInvUebernahme",
                             "btnMenInvProt"})
        m_menu->button(QString::fromLatin1(name))->setEnabled(true);
    m_menu->updateActions();
    showPage(Page::Menu);
}

void TFrmMain::updatePeriodBar()
{
    const InventoryPeriod &period = m_ctx->period();
    m_periodTitle->setText(period.title());
    const auto showDate = [](QDateEdit *edit, QLabel *undefined, const QDate &date) {
        // An invalid date keeps whatever date the field held before, but the field is hidden and
        // "Unbestimmt!" shows in its place.
        if (date.isValid())
            edit->setDate(date);
        edit->setVisible(date.isValid());
        undefined->setVisible(!date.isValid());
    };
    showDate(m_periodFrom, m_fromUndefined, period.from);
    showDate(m_periodTo, m_toUndefined, period.to);
}

// The hint of the control under the mouse shows in the status bar.
void TFrmMain::routeHintsToStatusBar()
{
    // Only widgets with a tooltip and no status tip are changed, so status tips set elsewhere
    // stay. CR LF becomes a space because the status bar shows one line, for example the two-line
    // MultiLager hint reads as one sentence.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (!w->toolTip().isEmpty() && w->statusTip().isEmpty()) {
            QString tip = w->toolTip();
            tip.replace(QLatin1String("\r\n"), QLatin1String(" "));
            w->setStatusTip(tip);
        }
    }
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs once, and only after a successful startUp, so a window shown after a failed start stays
    // blank.
    if (m_shownOnce || !m_started)
        return;
    m_shownOnce = true;
    m_statusVersion->setText(kVersionText);
    m_statusUser->setText(m_ctx->user.shortName);
    m_statusDatabase->setText(m_ctx->settings.alias);
    // The update check comes before the settings are restored, so an update that ends the program
    // touches no user settings.
    if (checkForUpdate()) {
        // The updater replaces the program: end at once, without saving anything.
        m_started = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    restoreUserSettings();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // A run that never finished startUp, or one ending for an update, saves nothing.
    if (m_started)
        saveUserSettings();
    QMainWindow::closeEvent(event);
}

void TFrmMain::restoreUserSettings()
{
    ProfileFile file(m_ctx->userSettingsFile);
    file.load();
    for (PageWidget *page : functionPages())
        page->restoreSettings(file);
    // Without a screen, a 1920x1080 area at the origin is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The current geometry serves as the default, so a missing key leaves that edge where it is.
    const QRect placed(placementKeys::left.read(file, x()), placementKeys::top.read(file, y()),
                       placementKeys::width.read(file, width()), placementKeys::height.read(file, height()));
    // A stored place off this screen, or one smaller than 200x150, is ignored and the window keeps
    // its current place.
    if (screen.intersects(placed) && placed.width() > 200 && placed.height() > 150) {
        // A place kept from a larger screen (or from a window that was once
        // wider than its screen) is brought wholly onto this one.
        QRect fitted(placed.topLeft(), placed.size().boundedTo(screen.size()));
        // The size is first bounded to the screen, then moved inside it. For example, on a
        // 1280-wide screen a place at x=1000 with width 800 keeps width 800 and moves to
        // x=1280-800=480.
        fitted.moveLeft(qBound(screen.left(), fitted.left(), screen.right() + 1 - fitted.width()));
        fitted.moveTop(qBound(screen.top(), fitted.top(), screen.bottom() + 1 - fitted.height()));
        setGeometry(fitted);
    }
    // Maximizing comes after the geometry, so the stored normal place is what restoring from
    // maximized returns to.
    if (placementKeys::maximized.read(file))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFrmMain::saveUserSettings()
{
    ProfileFile file(m_ctx->userSettingsFile);
    // The file is loaded before writing, so sections this window does not write survive the save.
    file.load();
    for (PageWidget *page : functionPages())
        page->saveSettings(file);
    // While maximized, the normal geometry is stored, so the next start can both maximize and know
    // the size to return to.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    placementKeys::left.write(file, normal.x());
    placementKeys::top.write(file, normal.y());
    placementKeys::width.write(file, normal.width());
    placementKeys::height.write(file, normal.height());
    placementKeys::maximized.write(file, isMaximized());
    // A failed save only warns, naming the file; closing goes on.
    if (!file.save())
        m_ctx->prompter().message(MsgIcon::Warning, QStringLiteral("Die Benutzereinstellungen konnten nicht in ")
                                                        + m_ctx->userSettingsFile
                                                        + QStringLiteral(" gespeichert werden."));
}

void TFrmMain::askToClose()
{
    // Esc on the menu ends the program only after the user confirms.
    if (m_ctx->prompter().confirm(QStringLiteral("Sie haben ESC gedrückt. Wollen Sie das Programm beenden?")))
        close();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only the focused widget of this window, while it is active, is handled. A key passed up to
    // parent widgets is then not handled twice, and dialogs, which are other windows, keep their
    // own keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isActiveWindow()
        && static_cast<QWidget *>(watched)->window() == this && watched == QApplication::focusWidget())
        return handlePreviewKey(static_cast<QKeyEvent *>(event));
    // When no widget has focus, the key arrives at the window itself and is handled there.
    if (event->type() == QEvent::KeyPress && watched == this && !QApplication::focusWidget())
        return handlePreviewKey(static_cast<QKeyEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TFrmMain::handlePreviewKey(QKeyEvent *event)
{
    const Page page = currentPage();
    // Enter-as-Tab applies only on the capture page, and never to Esc.
    if (event->key() != Qt::Key_Escape && page == Page::InvErf
        && HandleEnterAsTab(this, event, false, {},
                            {&QAbstractItemView::staticMetaObject, &QAbstractButton::staticMetaObject,
                             &QLineEdit::staticMetaObject}))
        return true;
    // F1 on a function page: that page's help (the menu has its own F1).
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && page != Page::Menu) {
        // F1 with modifiers, or on the menu, is left to the widgets.
        showHelpDocument(helpPageFor(page));
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        switch (page) {
        // On the menu and on the DEK differences page, Esc asks whether to end the program instead
        // of going back.
        case Page::Menu:
        case Page::DekDifferenzen:
            askToClose();
            return true;
        case Page::AuswertungenHilfe:
            showPage(Page::Auswertungen);
            return true;
        default:
            // Other pages may use Esc themselves, for example to cancel an edit. Only when a page
            // does not does Esc return to the menu.
            if (auto *fp = qobject_cast<PageWidget *>(pageWidget(page)); fp && fp->handleEscape())
                return true;
            showPage(Page::Menu);
            return true;
        }
    }
    // F5 is consumed on every function page, even one that is not a PageWidget and so refreshes
    // nothing.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier && page != Page::Menu) {
        if (auto *fp = qobject_cast<PageWidget *>(pageWidget(page)))
            fp->refreshPage();
        return true;
    }
    // False passes the key on to the widget unchanged.
    return false;
}

} // namespace vk
