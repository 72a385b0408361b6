/*
 * Tests TFrmMain's start-up, login, error messages and log, menu access rights, keyboard handling,
 * updates, help and page sizes against a temporary program folder. SetUp writes VARNIK.INI and
 * fills a SQLite demo store; start and startWith then build a window on that folder with
 * command-line arguments and keep startUp's result in the started flag. Every message goes through
 * a ScriptedPrompter, whose queued answers drive the dialogs and whose shown list records their
 * texts. Log lines are read from the fallback file present before login and from the user's file
 * after it, and TearDown restores the fallback name for the next test.
 */
#include "app/ui/dlganmeldung.h"
#include "app/ui/frmmain.h"
#include "app/ui/menupage.h"
#include "help/ui/dlghilfehtml.h"
#include "common/errorlog.h"
#include "common/profilefile.h"
#include "support/scriptedprompter.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUuid>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// A program folder with VARNIK.INI and a small SQLite demo store.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The passwords of earlier tests (ADMIN among them) would hide the user names.
        ErrorLog::clearSecrets();
        // The log before any login: the test program's stand-in for the
        // system's data folder. A login moves it into the test's user folder.
        fallbackLog = ErrorLog::fileName();
        // Counts the lines earlier tests left in the shared fallback log, so logLines can skip
        // them.
        logLinesBefore = int(linesOf(fallbackLog).size());
        // Minimal settings: alias DEMO with the SQLite driver and demo.db in the program folder;
        // tests needing other settings overwrite the file before starting.
        writeIni("[Options]\r\nDatabase=DEMO\r\nDatabaseDriverName=SQLITE\r\n[Alias DEMO]\r\nDatabase=demo.db\r\n");
        // A separate connection named fixture builds the schema and the demo data; the prompter is
        // attached before that, so any message during set-up goes to the script.
        Database db(QStringLiteral("fixture"));
        ConnectionConfig config;
        config.databaseName = dir.filePath(QStringLiteral("demo.db"));
        ASSERT_TRUE(db.open(config));
        db.setPrompter(&prompter);
        createHostSchema(db);
        DemoOptions options;
        options.articles = 40;
        // Left false, this gives a single-store demo, on which the hidden branch box of the first
        // test relies.
        options.multiStore = multiStore;
        fillDemoData(db, options);
    }

    void writeIni(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("VARNIK.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    std::unique_ptr<TFrmMain> start(const QString &user, const QString &password)
    {
        // The /U= and /P= arguments make the start log in automatically without the login dialog.
        return startWith({QStringLiteral("/U=") + user, QStringLiteral("/P=") + password});
    }

    std::unique_ptr<TFrmMain> startWith(const QStringList &arguments)
    {
        // The trailing separator marks the program folder; a fresh UUID makes the last argument
        // differ for every window, even several in one test.
        auto window = std::make_unique<TFrmMain>(prompter, dir.path() + QDir::separator(), arguments,
                                                 QStringLiteral("main_") + QUuid::createUuid().toString(QUuid::Id128));
        // Kept in the fixture rather than returned, so a failed start still hands back the window
        // and leaves the prompter to inspect.
        started = window->startUp();
        return window;
    }

    // A login moves the log into the user's folder; restoring the fallback name keeps later tests
    // from writing into this test's temporary folder.
    void TearDown() override { ErrorLog::setFileName(fallbackLog); }

    static QStringList linesOf(const QString &fileName)
    {
        QFile f(fileName);
        // A missing or unreadable file yields no lines, which callers treat as an empty log.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Empty pieces are dropped, so "a\nb\n" gives two lines and sizes count entries.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The lines of the error log written since the test began, wherever
    // the log was at the time.
    QStringList logLines() const
    {
        // Skips the lines present before the test; if a login moved the log, the user's file is
        // read in full, since it lies in this test's own folder.
        QStringList lines = linesOf(fallbackLog).mid(logLinesBefore);
        if (ErrorLog::fileName() != fallbackLog)
            lines += linesOf(ErrorLog::fileName());
        return lines;
    }

    QString userLog() const { return dir.filePath(QStringLiteral("User/ADMIN/VkInventur-Fehler.log")); }

    QString fallbackLog;
    int logLinesBefore = 0;

    template<typename T>
    T *child(QWidget *w, const QString &name)
    {
        // A missing child is a non-fatal failure that names it; the result may then be null.
        T *found = w->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    // Removed with its contents when the fixture is destroyed after each test.
    QTemporaryDir dir;
    // Answers queued with answer() are consumed in order; shown records every message with its
    // icon and buttons.
    test::ScriptedPrompter prompter;
    // Read in SetUp only, when the demo data is filled.
    bool multiStore = false;
    bool started = false;
};

} // namespace

TEST_F(MainWindow, StartsOnTheDemoStoreWithBranchesAndPeriod)
{
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started) << prompter.lastText().toStdString();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VARNIK-Inventur"));
    auto *branch = child<QComboBox>(w.get(), QStringLiteral("cboFiliale"));
    // More than two entries: the empty first entry plus the demo's branches.
    ASSERT_GT(branch->count(), 2);
    EXPECT_EQ(branch->itemText(0), QString());
    EXPECT_FALSE(branch->isVisible()); // single-store demo
    EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("panUser"))->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("panVers"))->text(), QStringLiteral("2.7.140801"));
    EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("panDB"))->text(), QStringLiteral("DEMO"));
    const InventoryPeriod &period = w->context().period();
    ASSERT_TRUE(period.isDefined());
    EXPECT_EQ(child<QDateEdit>(w.get(), QStringLiteral("deditInvBis"))->date(), period.to);
    EXPECT_FALSE(child<QLabel>(w.get(), QStringLiteral("labInvBisUnbestimmt"))->isVisible());
    EXPECT_TRUE(child<QLabel>(w.get(), QStringLiteral("labInventurName"))->text().startsWith(QStringLiteral("Inventur \"")));
    EXPECT_EQ(w->currentPage(), Page::Menu);
    EXPECT_FALSE(w->context().mainGroups.isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("User/ADMIN"))).exists());
    // A clean start shows no message at all.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(MainWindow, WrongAutomaticLoginEndsTheProgram)
{
    // An unknown user and a wrong password each end the start with their own message, and the
    // window object is still returned.
    auto w = start(QStringLiteral("NIEMAND"), QStringLiteral("x"));
    EXPECT_FALSE(started);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Falsche Anmeldung!\r\nBitte Kurznamen überprüfen!"));
    w = start(QStringLiteral("ADMIN"), QStringLiteral("falsch"));
    EXPECT_FALSE(started);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Falsche Anmeldung!\r\nBitte korrektes Passwort angeben!"));
    // Lower-case typing of an upper-case stored password counts.
    w = start(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    EXPECT_TRUE(started);
}

TEST_F(MainWindow, UnknownDatabaseTypeEndsWithTheMessage)
{
    // Replaces the fixture's settings with an unsupported driver name, which the message quotes
    // back.
    writeIni("[Options]\r\nDatabaseDriverName=SYBASE\r\n");
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    EXPECT_FALSE(started);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Fehler bei der Initialisierung des Datenbanktypes.\nDer Datenbanktyp "
                                                  "SYBASE ist nicht zulässig. Bitte ändern Sie die INI-Datei."));
}

// A mistyped /K names the file it looked for and ends, instead of trying
// a database nobody configured.
TEST_F(MainWindow, MissingSettingsFileNamesTheFileAndEnds)
{
    // A name without extension: the program appends .INI, as the expected message shows.
    const QString missing = dir.filePath(QStringLiteral("VERTIPPT"));
    auto w = startWith({QStringLiteral("/K=") + missing, QStringLiteral("/U=ADMIN"), QStringLiteral("/P=admin")});
    EXPECT_FALSE(started);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Error);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Die Einstellungsdatei \"") + missing
                                               + QStringLiteral(".INI\" wurde nicht gefunden.")))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().endsWith(QStringLiteral("Das Programm wird beendet.")));
    // No user is known yet: the line stays in the system's data folder.
    EXPECT_EQ(ErrorLog::fileName(), fallbackLog);
    // Exactly one new line in the fallback log for this start.
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(missing + QStringLiteral(".INI"))) << log.first().toStdString();

    // Without /K the default VARNIK.INI of the program folder is looked for.
    QFile::remove(dir.filePath(QStringLiteral("VARNIK.INI")));
    // Forgets the first start's messages so the second start's stand alone.
    prompter.clear();
    w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    EXPECT_FALSE(started);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("VARNIK.INI\" wurde nicht gefunden.")));
}

// A server that does not answer: the message says where the program tried
// to connect and why it failed, never with the password; "Wiederholen"
// tries again, "Beenden" ends.
TEST_F(MainWindow, ConnectionFailureNamesTheConnectionAndOffersRetry)
{
    // Port 1 on the loopback: nothing listens there.
    writeIni("[Options]\r\nDatabase=LAGER\r\nDatabaseDriverName=MYSQL\r\nDatabaseName=varnik_lager\r\n"
             "DatabaseUser=VARNIK\r\nDatabasePW=Geheim!42\r\n"
             "[Alias LAGER]\r\nHost=127.0.0.1\r\nPort=1\r\n");
    // Retry leads to a second attempt and a second message; No then ends, hence two messages and
    // two log lines.
    prompter.answer(MsgResult::Retry);
    prompter.answer(MsgResult::No);
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    EXPECT_FALSE(started);
    ASSERT_EQ(prompter.shown.size(), 2);
    for (const auto &shown : prompter.shown) {
        EXPECT_EQ(shown.buttons, MsgButtons::RetryQuit);
        const QString &text = shown.text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.")));
        EXPECT_TRUE(text.contains(QStringLiteral("Einstellungsdatei: ")
                                  + QDir::toNativeSeparators(dir.filePath(QStringLiteral("VARNIK.INI")))));
        EXPECT_TRUE(text.contains(QStringLiteral("Alias: LAGER\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Datenbanktyp: MYSQL (Treiber QMYSQL)\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Server: 127.0.0.1, Port 1\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Datenbank: varnik_lager\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Benutzer: VARNIK\n")));
        // The engine's own text follows its heading.
        const QString engine = text.section(QStringLiteral("Meldung der Datenbank:\n"), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_FALSE(engine.trimmed().isEmpty()) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\"Wiederholen\"")));
        // DatabasePW from the INI must appear neither in the message nor in the log.
        EXPECT_FALSE(text.contains(QStringLiteral("Geheim!42")));
    }
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    for (const QString &line : log) {
        EXPECT_TRUE(line.contains(QStringLiteral("Verbindung zur Datenbank fehlgeschlagen")));
        // The log names the connection compactly, with host and port joined by a colon.
        EXPECT_TRUE(line.contains(QStringLiteral("Alias LAGER, Typ MYSQL, Treiber QMYSQL, Server 127.0.0.1:1")))
            << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Geheim!42")));
    }
}

// A database error says first what the program was doing, and lands in the log.
TEST_F(MainWindow, DatabaseErrorAtStartSaysWhatFailedAndIsLogged)
{
    {
        // Dropping LAGORT through a separate connection makes the start fail while reading the
        // store locations; the inner scope ends that connection's lifetime before the window
        // starts.
        Database db(QStringLiteral("breaker"));
        ConnectionConfig config;
        config.databaseName = dir.filePath(QStringLiteral("demo.db"));
        ASSERT_TRUE(db.open(config));
        QSqlQuery(db.handle()).exec(QStringLiteral("DROP TABLE LAGORT"));
    }
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    EXPECT_FALSE(started);
    EXPECT_TRUE(prompter.lastText().startsWith(
        QStringLiteral("Beim Programmstart konnten Inventurzeitraum, Artikelgruppen, Lagerorte oder Parameter nicht "
                       "gelesen werden.\n\nMeldung der Datenbank:\n")))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("LAGORT")));
    // After login the log lives in the user's own folder.
    EXPECT_EQ(ErrorLog::fileName(), userLog());
    // The fallback log gained no line: the error came after login, when the log had already moved.
    EXPECT_EQ(linesOf(fallbackLog).size(), logLinesBefore);
    const QStringList log = linesOf(userLog());
    ASSERT_EQ(log.size(), 1);
    const QStringList fields = log.first().split(QLatin1Char('\t'));
    // A tab-separated entry of six fields: the user second, the failed statement fifth, the
    // engine's message sixth.
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[1], QStringLiteral("ADMIN"));
    EXPECT_EQ(fields[4], QStringLiteral("select FILIALE, LAGERORT FROM LAGORT ORDER BY LAGERORT"));
    EXPECT_TRUE(fields[5].contains(QStringLiteral("LAGORT")));
}

// A greyed-out menu button says why; the function keys stand in the hints.
TEST_F(MainWindow, MenuHintsNameTheKeyAndWhyAButtonIsLocked)
{
    // ZAEHL may capture but not take over quantities, so one button is enabled and the other
    // locked.
    auto w = start(QStringLiteral("ZAEHL"), QStringLiteral("zaehl"));
    ASSERT_TRUE(started) << prompter.lastText().toStdString();
    auto *capture = child<QPushButton>(w.get(), QStringLiteral("btnMenInvErf"));
    ASSERT_TRUE(capture->isEnabled());
    EXPECT_EQ(capture->toolTip(), QStringLiteral("Erfassen von Inventurdaten (Taste F5)"));
    EXPECT_TRUE(child<QPushButton>(w.get(), QStringLiteral("btnMenInvDiff"))->toolTip().endsWith(QStringLiteral("(Taste F8)")));
    auto *takeOver = child<QPushButton>(w.get(), QStringLiteral("btnInvUebernahmeMengenListe"));
    ASSERT_FALSE(takeOver->isEnabled());
    EXPECT_TRUE(takeOver->toolTip().startsWith(QStringLiteral("Mengenartikel:")));
    EXPECT_TRUE(takeOver->toolTip().endsWith(
        QStringLiteral("\n\nGesperrt: Ihre Zugriffsberechtigung erlaubt diese Funktion nicht.")))
        << takeOver->toolTip().toStdString();
    // An administrator sees no lock.
    auto admin = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    EXPECT_FALSE(child<QPushButton>(admin.get(), QStringLiteral("btnInvUebernahmeMengenListe"))
                     ->toolTip()
                     .contains(QStringLiteral("Gesperrt")));
}

TEST_F(MainWindow, FunctionKeysEscapeAndClosingWritesUserSettings)
{
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QWidget *menu = w->pageWidget(Page::Menu);
    menu->setFocus();
    // F7 from the menu opens the protocol page; the key goes to whichever widget holds the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_EQ(w->currentPage(), Page::InvProtokoll);
    EXPECT_EQ(w->findChild<QStackedWidget *>(QStringLiteral("LMDPageControl1"))->currentWidget()->objectName(),
              QStringLiteral("tsInvProtokoll"));
    // Focus may have moved into the new page or be gone; the window itself is the fallback target.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    EXPECT_EQ(w->currentPage(), Page::Menu);
    // F5 on the take-over page does nothing.
    w->openFromMenu(Page::Uebernahme);
    EXPECT_EQ(w->currentPage(), Page::Uebernahme);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_F5);
    EXPECT_EQ(w->currentPage(), Page::Uebernahme);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    ASSERT_EQ(w->currentPage(), Page::Menu);

    // Esc on the menu asks; No stays.
    prompter.answer(MsgResult::No);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Sie haben ESC gedrückt. Wollen Sie das Programm beenden?"));
    EXPECT_TRUE(w->isVisible());
    const QString cfg = dir.filePath(QStringLiteral("User/ADMIN.CFG"));
    // The settings file does not exist yet, so it can only come from the closing below.
    EXPECT_FALSE(QFile::exists(cfg));
    // Yes to the same question closes the window and writes ADMIN.CFG with the form's size.
    prompter.answer(MsgResult::Yes);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    ProfileFile saved(cfg);
    ASSERT_TRUE(saved.load());
    EXPECT_TRUE(saved.hasKey(QStringLiteral("FrmMain"), QStringLiteral("Width")));
}

TEST_F(MainWindow, AccessLevelsRestrictTheMenu)
{
    // One row per access level with what it expects of the menu; the evaluation and close buttons
    // stay enabled for every level.
    struct Case
    {
        QString user, password;
        bool newInventoryVisible, captureEnabled, countListEnabled;
    };
    const Case cases[] = {
        {QStringLiteral("ADMIN"), QStringLiteral("admin"), true, true, true},
        {QStringLiteral("ZAEHL"), QStringLiteral("zaehl"), false, true, true},
        {QStringLiteral("GAST"), QStringLiteral("gast"), false, false, false},
    };
    for (const Case &c : cases) {
        auto w = start(c.user, c.password);
        ASSERT_TRUE(started) << c.user.toStdString();
        MenuPage *menu = w->menuPage();
        // isHidden rather than isVisible, because the window is never shown and isVisible would be
        // false for every button.
        EXPECT_EQ(!menu->button(QStringLiteral("btnMenInvNeu"))->isHidden(), c.newInventoryVisible);
        EXPECT_EQ(menu->button(QStringLiteral("btnMenInvErf"))->isEnabled(), c.captureEnabled);
        EXPECT_EQ(menu->action(QStringLiteral("popMenErfassung"))->isEnabled(), c.captureEnabled);
        EXPECT_EQ(menu->button(QStringLiteral("btnMenInvZaehlliste"))->isEnabled(), c.countListEnabled);
        EXPECT_EQ(menu->action(QStringLiteral("popMenNeueInventur"))->isEnabled(), c.newInventoryVisible);
        EXPECT_TRUE(menu->button(QStringLiteral("btnMenuAuswertungen"))->isEnabled());
        EXPECT_TRUE(menu->button(QStringLiteral("btnMenClose"))->isEnabled());
    }
}

TEST_F(MainWindow, LoginDialogChecksNameAndPassword)
{
    // Built without arguments and never started, so nothing logs in automatically; the test sets
    // the alias and opens the database itself.
    auto w = std::make_unique<TFrmMain>(prompter, dir.path() + QDir::separator(), QStringList{},
                                        QStringLiteral("dlg_") + QUuid::createUuid().toString(QUuid::Id128));
    // Connect without logging in, then drive the dialog by hand.
    AppContext &ctx = w->context();
    ctx.settings.alias = QStringLiteral("DEMO");
    ConnectionConfig config;
    config.databaseName = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(ctx.db().open(config));
    TDlgAnmeldung dialog(ctx);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *name = child<QLineEdit>(&dialog, QStringLiteral("fldKurzname"));
    auto *password = child<QLineEdit>(&dialog, QStringLiteral("fldPasswort"));
    auto *ok = child<QPushButton>(&dialog, QStringLiteral("btnOk"));
    EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("labVersion"))->text(), QStringLiteral("2.7. Rel 140801"));
    EXPECT_EQ(child<QLineEdit>(&dialog, QStringLiteral("EditDatabase"))->text(), QStringLiteral("DEMO"));
    EXPECT_TRUE(ok->isEnabled());

    // An apostrophe in the name is simply no valid user.
    QTest::keyClicks(name, QStringLiteral("o'x"));
    // The name field turns typed text into upper case.
    EXPECT_EQ(name->text(), QStringLiteral("O'X"));
    QTest::keyClicks(password, QStringLiteral("a"));
    QTest::keyClick(password, Qt::Key_Backspace);
    // An emptied password disables OK, so an empty password cannot be submitted.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(password, QStringLiteral("a"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Das Kennwort oder der Benutzer ist falsch!\r\nBitte Kurzname (O'X) und Passwort überprüfen!"));
    EXPECT_EQ(prompter.shown.size(), 1);
    // An unknown name clears the name field and leaves the dialog open.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    prompter.clear();
    QTest::keyClicks(name, QStringLiteral("admin"));
    password->setText(QStringLiteral("falsch"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // Known user, wrong password: a different message, and only the password field is cleared.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Das Kennwort ist falsch, bitte korrekt eingeben!"));
    EXPECT_TRUE(password->text().isEmpty());

    prompter.clear();
    password->setText(QStringLiteral("admin"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    // Accepted with ADMIN, the upper-cased form of the typed name.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << prompter.lastText().toStdString() << " name=" << name->text().toStdString();
    ASSERT_TRUE(dialog.user());
    EXPECT_EQ(dialog.user()->shortName, QStringLiteral("ADMIN"));
}

// An installed program three days old and a newer copy of it in the update folder.
static void placeNewerCopy(TFrmMain &window, const QTemporaryDir &dir, const QString &updates)
{
    // The installed file is empty but dated three days back, so the copy written just now is
    // newer.
    const QString program = dir.filePath(QStringLiteral("VkInventur"));
    QFile installed(program);
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    ASSERT_TRUE(installed.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    installed.close();
    QDir().mkpath(updates);
    QFile copy(updates + QStringLiteral("/VkInventur"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    // Points the window at the placed file as its program file.
    window.setProgramFile(program);
}

TEST_F(MainWindow, NewerCopyInTheUpdateFolderStartsTheUpdaterAndEndsWithoutSaving)
{
    const QString updates = dir.filePath(QStringLiteral("Update"));
    writeIni("[Path]\r\nUpdate=" + updates.toUtf8() + "\r\n[Options]\r\nDatabase=DEMO\r\nDatabaseDriverName=SQLITE\r\n"
             "UpdateAgeVkInventur=5\r\n[Alias DEMO]\r\nDatabase=demo.db\r\n");
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    placeNewerCopy(*w, dir, updates);
    // Stops the test if the helper's assertions failed, since an ASSERT inside a helper only
    // returns from the helper.
    ASSERT_FALSE(HasFatalFailure());
    QString startedProgram;
    QStringList startedArguments;
    // Replaces the real process start: the launcher records program and arguments and reports
    // success.
    w->setUpdaterLauncher([&](const QString &p, const QStringList &a) {
        startedProgram = p;
        startedArguments = a;
        return true;
    });
    // The update question is the program's own dialog: answer it with Yes.
    QTimer::singleShot(0, [] {
        if (auto *tip = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("btnJa")), Qt::LeftButton);
    });
    w->show();
    // Gives the queued click and what follows it time to run.
    QTest::qWait(50);
    EXPECT_TRUE(startedProgram.endsWith(QStringLiteral("NEUVER")));
    // The fourth argument names the newer copy with /N=.
    EXPECT_EQ(startedArguments.value(3), QStringLiteral("/N=") + updates + QStringLiteral("/VkInventur"));
    ProfileFile ini(dir.filePath(QStringLiteral("VARNIK.INI")));
    ini.load();
    // After the updater starts, the age setting in VARNIK.INI reads -1.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Options"), QStringLiteral("UpdateAgeVkInventur"), 0), -1);
    EXPECT_FALSE(w->isVisible());
    // No ADMIN.CFG: the program ends for the update without writing user settings.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("User/ADMIN.CFG"))));
}

// The update folder holds a newer copy but no updater: the program says so
// and goes on with the installed version.
TEST_F(MainWindow, UpdaterThatCannotStartIsReportedAndTheProgramKeepsRunning)
{
    const QString updates = dir.filePath(QStringLiteral("Update"));
    writeIni("[Path]\r\nUpdate=" + updates.toUtf8() + "\r\n[Options]\r\nDatabase=DEMO\r\nDatabaseDriverName=SQLITE\r\n"
             "[Alias DEMO]\r\nDatabase=demo.db\r\n");
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    placeNewerCopy(*w, dir, updates);
    ASSERT_FALSE(HasFatalFailure());
    // No launcher is replaced here, so the window tries the real start from the update folder,
    // which holds only the copy.
    QTimer::singleShot(0, [] {
        if (auto *tip = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            QTest::mouseClick(tip->findChild<QPushButton *>(QStringLiteral("btnJa")), Qt::LeftButton);
    });
    w->show();
    QTest::qWait(50);
    ASSERT_FALSE(prompter.shown.isEmpty());
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Das Update-Programm \"")
                                               + QDir::toNativeSeparators(updates)))
        << prompter.lastText().toStdString();
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("konnte nicht gestartet werden")));
    EXPECT_TRUE(w->isVisible());
    // The failed start also lands in the error log.
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("Update-Programm nicht gestartet")));
    w->close();
    // Closed the usual way, the user settings are written.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("User/ADMIN.CFG"))));
}

TEST_F(MainWindow, HelpOpensTheDocumentAndTechnicalInfoShowsTheConnection)
{
    // VK_DEMO_HELP_FOLDER is a string literal spliced into the INI text.
    writeIni("[Path]\r\nHelp=" VK_DEMO_HELP_FOLDER "\r\n[Options]\r\nDatabase=DEMO\r\nDatabaseDriverName=SQLITE\r\n"
             "[Alias DEMO]\r\nDatabase=demo.db\r\n");
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    w->show();
    QString shown;
    // The click returns only after the help window closes, so this timer, queued beforehand, reads
    // its text and closes it; afterwards helpWindow is null.
    QTimer::singleShot(0, [&] {
        if (TDlgHilfeHTML *help = w->helpWindow()) {
            shown = help->browser()->toPlainText();
            help->close();
        }
    });
    QTest::mouseClick(child<QPushButton>(w.get(), QStringLiteral("btnMenHilfe")), Qt::LeftButton);
    EXPECT_TRUE(shown.contains(QStringLiteral("Ablauf einer Inventur")));
    EXPECT_EQ(w->helpWindow(), nullptr);

    w->showTechnicalInfo();
    // Technical info is a page of the evaluations area, so Escape goes back to Auswertungen.
    EXPECT_EQ(w->currentPage(), Page::AuswertungenHilfe);
    const QString info = child<QPlainTextEdit>(w.get(), QStringLiteral("MemoTechInfo"))->toPlainText();
    EXPECT_TRUE(info.contains(QStringLiteral("Server-Typ........: SQLITE")));
    EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("labFehlerprotokoll"))->text(),
              QDir::toNativeSeparators(userLog()));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(w->currentPage(), Page::Auswertungen);

    // F1 on a screen opens that screen's page of the manual.
    const std::pair<Page, const char *> screens[] = {
        {Page::InvProtokoll, "Protokoll.htm"}, {Page::Zaehlliste, "Zaehlliste.htm"},
        {Page::Diffliste, "Differenzliste.htm"}, {Page::Sql, "SQLScripts.htm"},
        {Page::Auswertungen, "Auswertungen.htm"}, {Page::InvNeu, "NeueInventur.htm"},
        {Page::Fortschritt, "Zaehlfortschritt.htm"}};
    for (const auto &[page, file] : screens) {
        w->showPage(page);
        QString source;
        QTimer::singleShot(0, [&] {
            if (TDlgHilfeHTML *help = w->helpWindow()) {
                source = help->browser()->source().fileName();
                help->close();
            }
        });
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_EQ(source.toStdString(), file);
        // Each expected file must also exist in the demo help folder.
        EXPECT_TRUE(QFile::exists(QStringLiteral(VK_DEMO_HELP_FOLDER "/") + QString::fromLatin1(file))) << file;
    }
}

// Every route of the menu opens its page on the demo store; with
// VK_RENDER_DIR set, each page is saved as a picture to look at.
// Counting stations are often laptops: no page may make the window wider
// or taller than a 1366 × 768 screen, less its task bar and the window's
// title bar.
TEST_F(MainWindow, EveryPageFitsALaptopScreen)
{
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Width 1366; height 768 less 40 for the task bar and 30 for the title bar, which gives 698.
    const QSize screen(1366, 768 - 40 - 30);
    auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("LMDPageControl1"));
    ASSERT_TRUE(pages);
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *page = pages->widget(i);
        // The larger of size hint and explicit minimum is what a layout cannot shrink below.
        const QSize needed = page->minimumSizeHint().expandedTo(page->minimumSize());
        EXPECT_LE(needed.width(), screen.width()) << page->objectName().toStdString();
        EXPECT_LE(needed.height(), screen.height()) << page->objectName().toStdString();
    }
    const QSize window = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(window.width(), screen.width());
    EXPECT_LE(window.height(), screen.height());

    // A place kept from a larger screen comes back onto this one.
    w->close();
    // Closing and destroying the window writes ADMIN.CFG, whose saved place is then replaced by
    // one of 2400 × 1500 at 100, 50.
    w.reset();
    ProfileFile cfg(dir.filePath(QStringLiteral("User/ADMIN.CFG")));
    cfg.load();
    for (const auto &[key, value] : {std::pair{"Left", 100}, {"Top", 50}, {"Width", 2400}, {"Height", 1500}})
        cfg.writeInteger(QStringLiteral("FrmMain"), QString::fromLatin1(key), value);
    ASSERT_TRUE(cfg.save());
    w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The test screen is smaller than the window can be: it may stand out
    // only by what it needs at least.
    const QRect available = w->screen()->availableGeometry();
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_TRUE(available.contains(w->geometry().topLeft())) << w->geometry().x() << "," << w->geometry().y();
    // Example: with 1280 pixels available, a minimum of 900 allows up to 1280, while a minimum of
    // 1400 allows up to 1400.
    EXPECT_LE(w->width(), std::max(available.width(), least.width()));
    EXPECT_LE(w->height(), std::max(available.height(), least.height()));
}

TEST_F(MainWindow, EveryRouteOpensItsPage)
{
    auto w = start(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(started);
    // Gives every rendered picture the same window size.
    w->resize(1200, 800);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QString renderDir = qEnvironmentVariable("VK_RENDER_DIR");
    const std::pair<Page, const char *> routes[] = {
        {Page::Zaehlliste, "tsZaehlliste"},   {Page::InvErf, "tsInvErf"},
        {Page::InvProtokoll, "tsInvProtokoll"}, {Page::Diffliste, "tsDiffliste"},
        {Page::Uebernahme, "tsUebernameProtkoll"}, {Page::Auswertungen, "tsAuswertungen"},
        {Page::Sql, "tsSQL"},                 {Page::DekDifferenzen, "tsDekDifferenzen"},
        {Page::Fortschritt, "tsZaehlFortschritt"},
    };
    for (const auto &[page, name] : routes) {
        w->showPage(Page::Menu);
        // A Yes is queued before each opening in case the page asks a question on the way.
        prompter.answer(MsgResult::Yes);
        w->openFromMenu(page);
        EXPECT_EQ(w->currentPage(), page) << name << " " << prompter.lastText().toStdString();
        EXPECT_EQ(w->findChild<QStackedWidget *>(QStringLiteral("LMDPageControl1"))->currentWidget()->objectName(),
                  QString::fromLatin1(name));
        if (!renderDir.isEmpty())
            w->grab().save(QDir(renderDir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
    w->showPage(Page::Menu);
    prompter.answer(MsgResult::Yes);
    // The new-inventory page is opened after the loop, as the last route.
    w->openFromMenu(Page::InvNeu);
    EXPECT_EQ(w->currentPage(), Page::InvNeu);
    if (!renderDir.isEmpty())
        w->grab().save(QDir(renderDir).filePath(QStringLiteral("tsInvNeu.png")));
}
