/*
 * Drives the inventory capture page by keyboard and mouse the way a counter with a scanner would,
 * then checks both the widgets and the booking rows that get written. Each test runs once per
 * database engine. SetUp gives it a fresh AppContext on its own uniquely named connection, a
 * period around today and three storage locations; openPage then builds the page, shows it and
 * waits until the number field has focus. The helpers find children by object name and send keys
 * to whatever widget holds focus, so each focusName assertion pins down where Enter moved before
 * the next typed text lands. Questions go through the fixture's prompter, whose recorded prompts
 * and preset answers let tests read texts and choose Yes or No without real dialogs; one test
 * swaps in real message boxes.
 */
#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/widgetprompter.h"
#include "capturefixture.h"
#include "db/query.h"
#include "db/queryops.h"
#include "inventory/ui/capturepage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace vk::test {
namespace {

// Holds the context and the page for one test; the page is always built on a context that must
// outlive it.
class CapturePageTest : public CaptureFixture
{
protected:
    // If the base class skipped the test or failed fatally, SetUp returns before creating ctx, and
    // gtest then does not run the test body.
    void SetUp() override
    {
        CaptureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The random UUID suffix gives every test and engine instance its own connection name;
        // Id128 writes the 32 hex digits without braces or hyphens.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("capture_") + QUuid::createUuid().toString(QUuid::Id128));
        // An ASSERT here ends SetUp with the driver's last error as the message.
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        // This short name is what the first test later finds in BUCHUSER.
        ctx->user.shortName = QStringLiteral("ZAEHL");
        InventoryPeriod period;
        // The period runs from ten days before today to ten days after, so the current date always
        // lies inside it.
        period.from = QDate::currentDate().addDays(-10);
        period.to = QDate::currentDate().addDays(10);
        period.name = kPeriodName;
        ctx->setPeriod(period);
        // The name "Halle 1" is listed for two branches; the first test expects two entries in the
        // location box, with "Halle 1" appearing once.
        ctx->storageLocations = {{kBranch, QStringLiteral("Halle 1")},
                                 {kOtherBranch, QStringLiteral("Halle 1")},
                                 {kBranch, QStringLiteral("Regal A")}};
    }

    // The page is built on *ctx, so it is destroyed first, then the context, then the base
    // fixture's state.
    void TearDown() override
    {
        page.reset();
        ctx.reset();
        CaptureFixture::TearDown();
    }

    // Opens the page in the order the tests rely on: lists ready, then prepareToOpen must succeed,
    // then show and activate. Waiting until the window is active matters because type and enter
    // send to QApplication::focusWidget, which has nothing to send to while the window is
    // inactive. The final check makes the number field the starting point of every keyboard walk.
    void openPage()
    {
        page = std::make_unique<CapturePage>(*ctx);
        page->startupListsReady();
        ASSERT_TRUE(page->prepareToOpen());
        page->resize(1024, 680);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        ASSERT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    }

    // findChild searches all descendants. A missing name throws instead of returning null, so a
    // renamed widget fails with its name rather than crashing on a null pointer.
    template<typename W = QWidget>
    W *child(const char *name) const
    {
        W *w = page->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    // Returns an empty string when no widget has focus, which no expected widget name ever
    // matches.
    static QString focusName()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // enter and type follow the page's own focus moves, because they target the focus widget at
    // the moment they are called.
    static void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    // selectAll makes the scanned number replace whatever the field still holds from an earlier
    // lookup rather than append to it; Return starts the lookup.
    void scan(const QString &number)
    {
        auto *edit = child<QLineEdit>("editErfInvNr");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, number);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // These return the current value of the spin box or line edit with that name; a missing name
    // throws through child.
    double quantity(const char *name) const { return child<QDoubleSpinBox>(name)->value(); }
    QString text(const char *name) const { return child<QLineEdit>(name)->text(); }
    // isVisible is false while any ancestor is hidden, so this also reports whether the group
    // around a field is shown.
    bool shown(const char *name) const { return child(name)->isVisible(); }

    // ctx is null until SetUp succeeds; page stays null until openPage or a test builds one,
    // possibly on another context.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CapturePage> page;
};

TEST_P(CapturePageTest, EnterWalksThroughTheFieldsAndOkSavesTheBooking)
{
    openPage();
    auto *location = child<QComboBox>("cboErfLagerort");
    // The editable location box starts with nothing chosen even though it holds entries.
    EXPECT_EQ(location->count(), 2); // "Halle 1" once, "Regal A"
    EXPECT_TRUE(location->currentText().isEmpty());
    location->setFocus();
    EXPECT_TRUE(shown("labErfHinweisLagerort"));
    // Typing the name into the editable box and pressing Enter selects it and moves on to the
    // number field, swapping the location hint for the number hint.
    type(QStringLiteral("Regal A"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    EXPECT_FALSE(shown("labErfHinweisLagerort"));
    EXPECT_TRUE(shown("labErfHinweisInvNr"));

    // The article number finds the article's piece; the book stock is proposed.
    scan(QStringLiteral("M-100"));
    // Scanning the article number M-100 rewrites the number field with the piece's own inventory
    // number INV-100 and fills the article fields read-only.
    EXPECT_EQ(text("editErfInvNr"), QStringLiteral("INV-100"));
    EXPECT_EQ(text("editErfArtNr"), QStringLiteral("M-100"));
    EXPECT_EQ(text("editErfLfdNr"), QStringLiteral("1"));
    EXPECT_EQ(text("editErfTyp"), QStringLiteral("Gerüst"));
    EXPECT_EQ(text("editErfBezeichnung"), QStringLiteral("Gerüstrahmen 2m"));
    EXPECT_EQ(text("editErfHersteller"), QStringLiteral("Layher"));
    EXPECT_EQ(text("editErfArt"), QStringLiteral("M"));
    EXPECT_TRUE(child<QLineEdit>("editErfArtNr")->isReadOnly());
    EXPECT_TRUE(shown("grpErfMenge"));
    EXPECT_FALSE(shown("grpChargenNr"));
    EXPECT_FALSE(shown("panErfHinweisStorno"));
    EXPECT_FALSE(shown("panErfFertigung"));
    ASSERT_EQ(focusName(), QStringLiteral("editErfMenge"));
    // The proposal splits as 8 = 7 rental + 1 sale.
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 8);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMiete"), 7);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 1);

    // The spin box's text is selected on focus, so typing 9 replaces the 8; after Enter the split
    // is 9 = 9 + 0 and the proposed sale of 1 is dropped.
    type(QStringLiteral("9"));
    enter(); // leaving the total: all of it is rental
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeMiete"));
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMiete"), 9);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 0);
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeMieteDisponierbar"));
    // 7 of the 9 rental pieces are available, so leaving the field sets not-available to 9 − 7 =
    // 2.
    type(QStringLiteral("7"));
    enter(); // leaving "disponierbar": the rest is not available
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeMieteNichtDisponierbar"));
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMieteNichtDisponierbar"), 2);
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeVerkauf"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfBem"));
    // Reaching the remark without a prompt shows that the figures 9 = 9 + 0 and 9 = 7 + 2 raised
    // no warning.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    type(QStringLiteral("Ecke hinten"));
    enter();
    // Enter in the remark moves to OK, and the next Enter on OK saves.
    ASSERT_EQ(focusName(), QStringLiteral("btnErfOk"));
    EXPECT_TRUE(shown("labErfHinweisOK"));
    enter();

    // Exactly one row for INV-100 with booking kind 1; later tests show earlier rows turning to
    // kind 4 when replaced or cancelled.
    const QList<QVariantMap> rows = bookings(QStringLiteral("INV-100"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap &b = rows.first();
    EXPECT_EQ(b.value("BUCHART").toInt(), 1);
    EXPECT_EQ(b.value("INVENTURNAME").toString(), kPeriodName);
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE").toDouble(), 9);
    // The available part 7 goes to MENGE_MIETE_BESTANDSOLL and the not-available 2 to
    // MENGE_MIETE_BESTANDNICHTDISP.
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE_BESTANDSOLL").toDouble(), 7);
    EXPECT_DOUBLE_EQ(b.value("MENGE_MIETE_BESTANDNICHTDISP").toDouble(), 2);
    EXPECT_DOUBLE_EQ(b.value("MENGE_VERKAUF").toDouble(), 0);
    EXPECT_EQ(b.value("ARTNR").toString(), QStringLiteral("M-100"));
    EXPECT_EQ(b.value("LFDNR").toInt(), 1);
    EXPECT_EQ(b.value("TYP").toString(), QStringLiteral("Gerüst"));
    EXPECT_EQ(b.value("LAGERORT").toString(), QStringLiteral("Regal A"));
    EXPECT_EQ(b.value("BEMERKUNG").toString(), QStringLiteral("Ecke hinten"));
    EXPECT_EQ(b.value("BUCHUSER").toString(), QStringLiteral("ZAEHL"));
    EXPECT_EQ(b.value("INVENTURKENNZEICHEN").toInt(), 0);
    EXPECT_EQ(b.value("CHARGENNR").toString(), QString());
    // The time is stored as text of the form hours:minutes, with no seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(b.value("BUCHZEIT").toString()).hasMatch());
    // BUCHDATUM is read straight from the table; with a single booking saved, an unfiltered select
    // returns that row.
    Query q(*db, QStringLiteral("check"));
    OpenSql(q, {QStringLiteral("select BUCHDATUM from ~INVENTUR")});
    EXPECT_EQ(q.field(0).asDate(), QDate::currentDate());

    // Ready for the next number; the storage location stays.
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    // The "saved" label is shown after a successful save until the number field is left.
    EXPECT_TRUE(shown("labErfGespeichert"));
    // After saving, every text field, including serial number and remark, is emptied.
    for (const char *name : {"editErfInvNr", "editErfArtNr", "editErfLfdNr", "editErfTyp", "editErfBezeichnung",
                             "editErfHersteller", "editErfSerNr", "editErfBem"})
        EXPECT_TRUE(text(name).isEmpty()) << name;
    // All five quantity fields go back to 0, so stale figures never carry over into the next
    // piece.
    for (const char *name : {"editErfMenge", "editErfMengeMiete", "editErfMengeMieteDisponierbar",
                             "editErfMengeMieteNichtDisponierbar", "editErfMengeVerkauf"})
        EXPECT_DOUBLE_EQ(quantity(name), 0) << name;
    // The location and the article letter keep the last booking's values.
    EXPECT_EQ(location->currentText(), QStringLiteral("Regal A"));
    EXPECT_EQ(text("editErfArt"), QStringLiteral("M"));
    // The history line joins the number, the article number in parentheses, the serial label and
    // the type, followed by the rental quantity 9 with two decimals and a decimal comma.
    EXPECT_EQ(child<QPlainTextEdit>("MemoVerlauf")->toPlainText(),
              QStringLiteral("INV-100 (M-100)  Ser.Nr.: Gerüst, Miete: 9,00"));
    // The saved message goes when the number field is left.
    location->setFocus();
    // Moving focus out of the number field hides the saved label.
    EXPECT_FALSE(shown("labErfGespeichert"));
}

TEST_P(CapturePageTest, SinglePiecesAreSavedWithOneEnter)
{
    openPage();
    // Index 1 of the booking-mark box ends up in INVENTURKENNZEICHEN as 1.
    child<QComboBox>("cboErfInventurKennzeichen")->setCurrentIndex(1);
    // INV-201 is a single piece: the quantities group stays hidden and focus jumps to OK, so one
    // Enter after the scan saves it.
    scan(QStringLiteral("INV-201"));
    EXPECT_FALSE(shown("grpErfMenge"));
    ASSERT_EQ(focusName(), QStringLiteral("btnErfOk"));
    enter();
    scan(QStringLiteral("INV-202"));
    ASSERT_EQ(focusName(), QStringLiteral("btnErfOk"));
    enter();

    // value(0) gives an empty map when no row exists, so a missing booking fails the field checks
    // instead of crashing.
    const QVariantMap rental = bookings(QStringLiteral("INV-201")).value(0);
    // A single rental piece is booked as rental 1, sale 0, with its serial number SN-1 in IDENTNR.
    EXPECT_DOUBLE_EQ(rental.value("MENGE_MIETE").toDouble(), 1);
    EXPECT_DOUBLE_EQ(rental.value("MENGE_VERKAUF").toDouble(), 0);
    EXPECT_EQ(rental.value("IDENTNR").toString(), QStringLiteral("SN-1"));
    EXPECT_EQ(rental.value("INVENTURKENNZEICHEN").toInt(), 1);
    const QVariantMap sale = bookings(QStringLiteral("INV-202")).value(0);
    // INV-202 is a sale piece with running number 2, booked as sale 1.
    EXPECT_DOUBLE_EQ(sale.value("MENGE_MIETE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(sale.value("MENGE_VERKAUF").toDouble(), 1);
    EXPECT_EQ(sale.value("LFDNR").toInt(), 2);
    // The booking mark stays for the next booking; the history shows the newest first.
    EXPECT_EQ(child<QComboBox>("cboErfInventurKennzeichen")->currentIndex(), 1);
    // Each history line carries the piece's serial and type as the page joins them; the two scans
    // appear in reverse order.
    EXPECT_EQ(page->historyLines(),
              (QStringList{QStringLiteral("INV-202 (E-200)  Ser.Nr.: SN-2HR 40"),
                           QStringLiteral("INV-201 (E-200)  Ser.Nr.: SN-1HR 40")}));
}

TEST_P(CapturePageTest, ANumberNotFoundOpensTheArticleFieldsOnYes)
{
    openPage();
    scan(QStringLiteral("NEU-1"));
    // Exactly one question is asked, with No as its default button.
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().buttons, MsgButtons::YesNoDefaultNo);
    // The question's lines are separated by carriage return plus line feed.
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Die eingegebene Inventarnummer \"NEU-1\" wurde nicht gefunden!\r\n"
                             "Wenn Ihre Eingabe korrekt war, können Sie nun Artikeldaten\r\n"
                             "für das Inventurprotokoll eingeben, ansonsten müssen Sie die Eingabe wiederholen!\r\n"
                             "War Ihre Eingabe korrekt?"));
    // No: the input is to be repeated.
    EXPECT_TRUE(text("editErfInvNr").isEmpty());
    // Without a preset answer the question ends as No: the number is cleared and the article
    // fields stay locked.
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    EXPECT_TRUE(child<QLineEdit>("editErfArtNr")->isReadOnly());

    // An article looked up before must not leave its data in the new booking.
    scan(QStringLiteral("INV-300"));
    // clear drops the recorded prompts; answer presets Yes for the next question.
    prompter.clear();
    prompter.answer(MsgResult::Yes);
    scan(QStringLiteral("NEU-1"));
    ASSERT_EQ(focusName(), QStringLiteral("editErfArtNr"));
    EXPECT_FALSE(child<QLineEdit>("editErfArtNr")->isReadOnly());
    EXPECT_TRUE(shown("labErfHinweisArtikel"));
    // Article number and running number are emptied even though INV-300 had filled them just
    // before.
    EXPECT_TRUE(text("editErfArtNr").isEmpty());
    EXPECT_TRUE(text("editErfLfdNr").isEmpty());
    EXPECT_FALSE(shown("grpChargenNr"));
    EXPECT_FALSE(shown("panErfFertigung"));
    EXPECT_TRUE(shown("grpErfMenge"));

    // Enter in the now-editable article number skips the running number, which is saved as 0.
    type(QStringLiteral("X-1"));
    enter(); // the running number is not typed
    ASSERT_EQ(focusName(), QStringLiteral("editErfTyp"));
    type(QStringLiteral("Leiter"));
    enter();
    type(QStringLiteral("Alu-Leiter"));
    enter();
    type(QStringLiteral("Hymer"));
    enter();
    type(QStringLiteral("S-77"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfMenge"));
    // The article letter stays from the booking before: a sale article.
    EXPECT_EQ(text("editErfArt"), QStringLiteral("V"));
    // As a sale article, the total 3 goes on to the sale field and is saved as sale 3, rental 0.
    type(QStringLiteral("3"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeVerkauf"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfBem"));
    // The first Enter moves from the remark to OK, the second saves.
    enter();
    enter();

    const QList<QVariantMap> rows = bookings(QStringLiteral("NEU-1"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("ARTNR").toString(), QStringLiteral("X-1"));
    EXPECT_EQ(rows.first().value("LFDNR").toInt(), 0);
    EXPECT_EQ(rows.first().value("TYP").toString(), QStringLiteral("Leiter"));
    EXPECT_EQ(rows.first().value("BEZEICHNUNG").toString(), QStringLiteral("Alu-Leiter"));
    EXPECT_EQ(rows.first().value("HERSTELLER").toString(), QStringLiteral("Hymer"));
    EXPECT_EQ(rows.first().value("IDENTNR").toString(), QStringLiteral("S-77"));
    EXPECT_DOUBLE_EQ(rows.first().value("MENGE_MIETE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows.first().value("MENGE_VERKAUF").toDouble(), 3);
    EXPECT_EQ(rows.first().value("CHARGENNR").toString(), QString());
    // Back in the number field, the article fields are locked again.
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    // After saving, the article number field is read-only again, as it is for found pieces.
    EXPECT_TRUE(child<QLineEdit>("editErfArtNr")->isReadOnly());
}

// A scanned number longer than the column is refused whole: it is not cut
// to 20 characters and looked up as the piece those 20 characters name.
TEST_P(CapturePageTest, ANumberLongerThanTheColumnIsRefused)
{
    exec(QStringLiteral("update ~MARTEINZ set INVENTARNR='12345678901234567890' where INVENTARNR='INV-100'"));
    openPage();
    // The scan is 25 characters, five more than the column holds.
    scan(QStringLiteral("1234567890123456789012345"));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Warning);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("\"1234567890123456789012345\" ist länger als 20 Zeichen")))
        << prompter.lastText().toStdString();
    // A refused number leaves both fields empty and focus in the number field, so nothing is
    // looked up.
    EXPECT_TRUE(text("editErfArtNr").isEmpty());
    EXPECT_TRUE(text("editErfInvNr").isEmpty());
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));

    // The number of 20 characters itself is found.
    prompter.clear();
    // At exactly 20 characters the number passes the length check and finds the renamed piece of
    // M-100.
    scan(QStringLiteral("12345678901234567890"));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(text("editErfArtNr"), QStringLiteral("M-100"));
}

// A page left open over midnight books the date and time of the moment of
// saving, and shows that date.
TEST_P(CapturePageTest, TheCaptureDateFollowsTheClock)
{
    // The injected clock returns now by reference, so each later assignment to now changes what
    // the page reads.
    const QDate today = QDate::currentDate();
    QDateTime now(today, QTime(23, 59, 30));
    page = std::make_unique<CapturePage>(*ctx);
    page->setClock([&now] { return now; });
    page->startupListsReady();
    ASSERT_TRUE(page->prepareToOpen());
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto *date = child<QDateEdit>("deditErfDatum");
    // At 23:59:30 the date field shows today.
    EXPECT_EQ(date->date(), today);

    // The scan happens 40 seconds past midnight; the lookup refreshes the date field to tomorrow.
    now = QDateTime(today.addDays(1), QTime(0, 0, 40));
    scan(QStringLiteral("INV-201"));
    EXPECT_EQ(date->date(), today.addDays(1));
    ASSERT_EQ(focusName(), QStringLiteral("btnErfOk"));
    // The save happens at 00:01:05; BUCHZEIT keeps only hours and minutes, giving "00:01", and
    // BUCHDATUM is tomorrow.
    now = QDateTime(today.addDays(1), QTime(0, 1, 5));
    enter();

    const QList<QVariantMap> rows = bookings(QStringLiteral("INV-201"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("BUCHZEIT").toString(), QStringLiteral("00:01"));
    Query q(*db, QStringLiteral("check"));
    OpenSql(q, {QStringLiteral("select BUCHDATUM from ~INVENTUR where INVENTARNR='INV-201'")});
    EXPECT_EQ(q.field(0).asDate(), today.addDays(1));
}

// A number that is not found, scanned while the next scan follows at the
// scanner's speed: the next scan's Enter reaches the question and answers
// it No, the safe answer, so no article fields open for the wrong number.
TEST_P(CapturePageTest, AStrayEnterAnswersTheNotFoundQuestionNo)
{
    // A WidgetPrompter shows real modal message boxes, so the stray keys can reach a box. The
    // separate context opens its own connection and copies the fixture's period and user.
    WidgetPrompter boxes;
    AppContext boxContext(boxes, QStringLiteral("capture_boxes_") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(boxContext.db().open(config)) << boxContext.db().lastError().toStdString();
    boxContext.user.shortName = QStringLiteral("ZAEHL");
    boxContext.setPeriod(ctx->period());
    // The page goes before the context it works on, however the test ends.
    struct PageReset
    {
        // Refers to the fixture's page member. Locals are destroyed in reverse order, so
        // pageReset, declared after boxContext, resets the page before the context goes, even when
        // an ASSERT returns early.
        std::unique_ptr<CapturePage> &page;
        ~PageReset() { page.reset(); }
    } pageReset{page};
    page = std::make_unique<CapturePage>(boxContext);
    page->startupListsReady();
    ASSERT_TRUE(page->prepareToOpen());
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto *number = child<QLineEdit>("editErfInvNr");
    // The keys below are sent straight to the number field, so it must hold focus before the scan
    // starts.
    ASSERT_TRUE(number->hasFocus());

    // The scanner sends its characters a few milliseconds apart; the next
    // scan's characters and Enter go to whichever window has the focus then.
    QStringList questions;
    // Guards the timer so the second scan is sent only once, even if another timeout is already
    // queued.
    bool nextScanSent = false;
    // Return in the number field opens the modal question inside its own event loop, so the
    // keyClick does not return. A 1 ms timer keeps running in that loop and is what notices the
    // box.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once the question is open, the rest of the scanner's stream arrives.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || nextScanSent)
            return;
        watch.stop();
        questions << box->text();
        // Each key is delayed 3 ms and goes to the current focus widget, which is the box's button
        // while the question is open.
        for (const QChar c : QStringLiteral("4711")) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1(), Qt::NoModifier, 3);
        }
        // This Return answers the question; the box closes and the outer keyClick can return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, 3);
        nextScanSent = true;
    });
    watch.start();
    for (const QChar c : QStringLiteral("NEU-9"))
        QTest::keyClick(number, c.toLatin1(), Qt::NoModifier, 3);
    QTest::keyClick(number, Qt::Key_Return, Qt::NoModifier, 3);
    // Stops the timer in case no box ever opened, so it cannot fire during the checks.
    watch.stop();

    // nextScanSent stays false if no modal box appeared while the scan's Return was being handled.
    ASSERT_TRUE(nextScanSent) << "no question was open";
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("\"NEU-9\" wurde nicht gefunden!")));
    // No box is left open after the stray Return answered the question.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // No: the fields stay locked, the number is to be entered again.
    EXPECT_TRUE(child<QLineEdit>("editErfArtNr")->isReadOnly());
    EXPECT_FALSE(shown("labErfHinweisArtikel"));
    EXPECT_TRUE(text("editErfInvNr").isEmpty());
    // The page's focus is back in the number field (the window regains it with the box gone).
    EXPECT_EQ(page->focusWidget(), number);
}

TEST_P(CapturePageTest, ServicesAreRefused)
{
    openPage();
    // INV-400 is neither a rental nor a sale article: a warning appears, the article letter shows
    // "?" and the article fields stay empty.
    scan(QStringLiteral("INV-400"));
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("Das ist kein Miet- oder Verkaufsartikel!\r\nDafür können Sie keine Inventur erfassen!"));
    EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Warning);
    EXPECT_EQ(text("editErfArt"), QStringLiteral("?"));
    EXPECT_TRUE(text("editErfArtNr").isEmpty());
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    // OK with an empty article number does nothing and says nothing.
    prompter.clear();
    // Clicking OK with an empty article number writes no row and asks nothing.
    child<QPushButton>("btnErfOk")->click();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR")), 0);
}

TEST_P(CapturePageTest, TakingTheAdditionalQuantityReplacesTheEarlierBooking)
{
    // An earlier booking of INV-100 with quantity 3 is seeded so the lookup finds a previous
    // count.
    addBooking(1, QStringLiteral("INV-100"), 3, 0);
    openPage();
    scan(QStringLiteral("INV-100"));
    ASSERT_TRUE(shown("panErfHinweisStorno"));
    EXPECT_DOUBLE_EQ(quantity("editErfMengeBisher"), 3);
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeNeu"));
    // The earlier count is 3; with the additional 2, the panel's OK makes the total 3 + 2 = 5, all
    // of it rental.
    type(QStringLiteral("2"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("btnErfZusMengeOK"));
    enter();
    EXPECT_FALSE(shown("panErfHinweisStorno"));
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 5);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMiete"), 5);
    // The rental split follows: the part not available (2) stays, the rest is available.
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMieteDisponierbar"), 3);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeMieteNichtDisponierbar"), 2);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 0);
    // The figures agree: no warning on the way to OK.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    ASSERT_EQ(focusName(), QStringLiteral("btnErfOk"));
    enter();

    // The earlier row is kept with kind 4 and the new booking added with kind 1, so replacing
    // never deletes.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 1}));
    const QVariantMap saved = bookings(QStringLiteral("INV-100")).last();
    EXPECT_DOUBLE_EQ(saved.value("MENGE_MIETE").toDouble(), 5);
    EXPECT_DOUBLE_EQ(saved.value("MENGE_MIETE_BESTANDSOLL").toDouble(), 3);
    EXPECT_DOUBLE_EQ(saved.value("MENGE_MIETE_BESTANDNICHTDISP").toDouble(), 2);
}

TEST_P(CapturePageTest, AnArticleWithoutPiecesIsCountedByItsArticleNumber)
{
    openPage();
    // N-500 has no pieces; scanning its article number shows it as a quantity article with 9
    // proposed.
    scan(QStringLiteral("N-500"));
    // No "nicht gefunden": the article is shown as a quantity article.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(text("editErfInvNr"), QStringLiteral("N-500"));
    EXPECT_EQ(text("editErfArtNr"), QStringLiteral("N-500"));
    EXPECT_EQ(text("editErfTyp"), QStringLiteral("Kette"));
    EXPECT_EQ(text("editErfArt"), QStringLiteral("M"));
    EXPECT_TRUE(child<QLineEdit>("editErfArtNr")->isReadOnly());
    ASSERT_TRUE(shown("grpErfMenge"));
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 9);
    ASSERT_EQ(focusName(), QStringLiteral("editErfMenge"));
    // Clicking OK straight from the quantity field saves the proposal.
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(articleBookingKinds(QStringLiteral("N-500")), (QList<int>{1}));

    // Counted again (here through the article search): the earlier count is
    // the article's, and saving replaces it.
    page->takeArticleFromSearch(QStringLiteral("N-500"), std::nullopt);
    ASSERT_TRUE(shown("panErfHinweisStorno"));
    EXPECT_DOUBLE_EQ(quantity("editErfMengeBisher"), 9);
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(articleBookingKinds(QStringLiteral("N-500")), (QList<int>{4, 1}));
}

TEST_P(CapturePageTest, TheHintCancelsEveryCurrentBookingOfTheNumber)
{
    // Two earlier bookings: one for the other branch and one with batch CH-X; multiStore is off
    // here, so both count for the hint.
    addBooking(1, QStringLiteral("INV-100"), 3, 0, kOtherBranch);
    addBooking(1, QStringLiteral("INV-100"), 1, 0, kBranch, QStringLiteral("CH-X"));
    openPage();
    scan(QStringLiteral("M-100"));
    ASSERT_TRUE(shown("panErfHinweisStorno"));
    // No: nothing changes.
    QTest::mouseClick(child("htmllabErfHinweisStorno"), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Wollen Sie jetzt wirklich diesen Eintrag im\r\nInventur-Protokoll stornieren?"));
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{1, 1}));
    // Yes, by the bold title: both are cancelled and the number is looked up again.
    prompter.answer(MsgResult::Yes);
    QTest::mouseClick(child("LMDHTMLLabel1"), Qt::LeftButton);
    // Both earlier rows turn to kind 4, the hint closes and the lookup repeats with the number
    // already in the field.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{4, 4}));
    EXPECT_FALSE(shown("panErfHinweisStorno"));
    EXPECT_EQ(text("editErfInvNr"), QStringLiteral("INV-100"));
    EXPECT_EQ(text("editErfArtNr"), QStringLiteral("M-100"));
    EXPECT_EQ(focusName(), QStringLiteral("editErfMenge"));
}

TEST_P(CapturePageTest, BatchArticlesTakeTheBatchFromTheList)
{
    openPage();
    // INV-300 is a batch article: the batch list opens with focus in its grid.
    scan(QStringLiteral("INV-300"));
    ASSERT_TRUE(shown("grpChargenNr"));
    ASSERT_TRUE(shown("panChargen"));
    ASSERT_EQ(focusName(), QStringLiteral("grdErfChargen"));
    auto *batch = child<QComboBox>("editErfChargenNr");
    // The batch box holds two batches, CH-B first, with none chosen.
    EXPECT_EQ(batch->count(), 2);
    EXPECT_EQ(batch->itemText(0), QStringLiteral("CH-B"));
    EXPECT_TRUE(batch->currentText().isEmpty());

    // Esc in the list closes it into the batch field, where another number can be typed.
    EXPECT_TRUE(page->handleEscape());
    EXPECT_FALSE(shown("panChargen"));
    EXPECT_EQ(focusName(), QStringLiteral("editErfChargenNr"));
    child<QPushButton>("btnChargenAuswahl")->click();
    ASSERT_TRUE(shown("panChargen"));
    ASSERT_EQ(focusName(), QStringLiteral("grdErfChargen"));

    // Enter in the grid takes CH-B and its quantity 25 as both sale and total.
    enter(); // the newest batch is selected
    EXPECT_FALSE(shown("panChargen"));
    EXPECT_EQ(batch->currentText(), QStringLiteral("CH-B"));
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 25);
    ASSERT_EQ(focusName(), QStringLiteral("editErfMenge"));
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 25);
    // The path continues total, sale, batch field with the list closed, remark, then OK.
    enter(); // a sale article goes on to the sale field
    ASSERT_EQ(focusName(), QStringLiteral("editErfMengeVerkauf"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfChargenNr"));
    EXPECT_FALSE(shown("panChargen"));
    enter();
    ASSERT_EQ(focusName(), QStringLiteral("editErfBem"));
    enter();
    enter();

    const QVariantMap row = bookings(QStringLiteral("INV-300")).value(0);
    EXPECT_EQ(row.value("CHARGENNR").toString(), QStringLiteral("CH-B"));
    EXPECT_DOUBLE_EQ(row.value("MENGE_VERKAUF").toDouble(), 25);
    EXPECT_DOUBLE_EQ(row.value("MENGE_MIETE").toDouble(), 0);
    // The line shows the type "Mörtel", then the batch after its "CH-Nr.:" label, then the sale
    // quantity 25 with two decimals.
    EXPECT_EQ(page->historyLines().value(0), QStringLiteral("INV-300 (V-300)  Ser.Nr.: Mörtel CH-Nr.: CH-B , Verkauf: 25,00"));
}

TEST_P(CapturePageTest, ABatchArticleNeedsABatchNumber)
{
    openPage();
    scan(QStringLiteral("INV-300"));
    // Closes the batch list, leaving the batch field empty before OK.
    page->handleEscape();
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Bitte Chargen-Nummer eingeben!"));
    // A number that is not listed is saved as typed.
    child<QComboBox>("editErfChargenNr")->setFocus();
    // The page turns the typed apostrophe into an acute accent: NEU'7 is saved as NEU´7.
    type(QStringLiteral("NEU'7"));
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(bookings(QStringLiteral("INV-300")).value(0).value("CHARGENNR").toString(), QStringLiteral("NEU´7"));
}

TEST_P(CapturePageTest, ProductionReservationCanBeAddedAndOrdersArchived)
{
    openPage();
    scan(QStringLiteral("INV-300"));
    page->handleEscape();
    ASSERT_TRUE(shown("panErfFertigung"));
    // 11,0 is reserved for production; the grid lists two order positions, the first with 6,00.
    EXPECT_EQ(child<QLabel>("labErfReserviertFertigung")->text(), QStringLiteral("11,0"));
    auto *grid = child<QTableView>("grdFerAgPos");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("6,00"));

    auto *add = child<QPushButton>("btnFertResMengeAdd");
    add->click();
    // The add button puts the whole reservation onto the proposal: 40 + 11 = 51 for both sale and
    // total, then disables itself and archiving.
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 40 + 11);
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 40 + 11);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnFertResArchivieren")->isEnabled());

    // One position by double click, repeatable: the rest 8 of order 7003.
    const QModelIndex second = grid->model()->index(1, 0);
    grid->setCurrentIndex(second);
    // Each double click adds the second position's rest of 8, so two give 51 + 8 + 8 = 67.
    Q_EMIT grid->doubleClicked(second);
    Q_EMIT grid->doubleClicked(second);
    EXPECT_DOUBLE_EQ(quantity("editErfMengeVerkauf"), 51 + 16);

    // Archiving order 7001 asks, writes status 101 and shows the rest.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    auto *archive = child<QPushButton>("btnFertResArchivieren");
    // Archiving was disabled by the add above, so the test enables the button by hand.
    archive->setEnabled(true);
    prompter.answer(MsgResult::Yes);
    archive->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Wollen Sie diesen Fertigungsauftrag\r\njetzt wirklich archivieren?"));
    // orderStatus pairs the order's status with its positions' statuses; both become 101. The
    // reservation drops from 11 − 6 to 5, one row remains and add is enabled again.
    EXPECT_EQ(orderStatus(7001), (QPair<int, QList<int>>{101, {101}}));
    EXPECT_EQ(child<QLabel>("labErfReserviertFertigung")->text(), QStringLiteral("5,0"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(add->isEnabled());
    // The last listed order archived: the status-5 position keeps the panel.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    prompter.answer(MsgResult::Yes);
    archive->click();
    EXPECT_EQ(orderStatus(7003), (QPair<int, QList<int>>{101, {101, 101}}));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // Only after order 7002's positions are set to 101 directly does a fresh lookup hide the
    // panel.
    exec(QStringLiteral("update ~FERAGPOS set STATUSNR=101 where AUFTRNR=7002"));
    scan(QStringLiteral("INV-300"));
    EXPECT_FALSE(shown("panErfFertigung"));
}

TEST_P(CapturePageTest, EscapeGoesToTheNumberFieldThenBackToTheMenu)
{
    openPage();
    scan(QStringLiteral("M-100"));
    ASSERT_EQ(focusName(), QStringLiteral("editErfMenge"));
    // From a quantity field Escape returns to the number field and reports the key as used.
    EXPECT_TRUE(page->handleEscape());
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
    // In the number field or the location box, handleEscape returns false; the existing comment
    // above this test names going back to the menu as what follows.
    EXPECT_FALSE(page->handleEscape());
    child<QComboBox>("cboErfLagerort")->setFocus();
    EXPECT_FALSE(page->handleEscape());
    child<QLineEdit>("editErfBem")->setFocus();
    // From the remark, Escape again goes to the number field.
    EXPECT_TRUE(page->handleEscape());
    EXPECT_EQ(focusName(), QStringLiteral("editErfInvNr"));
}

TEST_P(CapturePageTest, MultiStoreBooksForTheChosenBranchOnly)
{
    ctx->multiStore = true;
    openPage();
    scan(QStringLiteral("INV-201"));
    // Enter on OK without a chosen branch refuses to save: no row is written and the article data
    // stay in place.
    enter();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Bitte zuerst eine Filiale wählen! Ohne Filiale kann nicht gespeichert werden!"));
    EXPECT_TRUE(bookings(QStringLiteral("INV-201")).isEmpty());
    EXPECT_EQ(text("editErfArtNr"), QStringLiteral("E-200"));

    // Choosing the branch updates the branch label at once.
    ctx->setSelectedBranch(kBranch);
    EXPECT_EQ(child<QLabel>("labErfFiliale")->text(), QStringLiteral("Filiale: F1"));
    // Another branch's count is not this branch's earlier count: no hint,
    // as saving would not replace it.
    addBooking(1, QStringLiteral("INV-100"), 3, 0, kOtherBranch);
    scan(QStringLiteral("INV-100"));
    EXPECT_FALSE(shown("panErfHinweisStorno"));
    // The other branch's booking shows no hint, and 7 is proposed.
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 7);
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(bookings(QStringLiteral("INV-100")).value(1).value("FILIALE").toString(), kBranch);
    // The other branch's row keeps kind 1 next to the new one; only this branch's counts would be
    // replaced.
    EXPECT_EQ(bookingKinds(QStringLiteral("INV-100")), (QList<int>{1, 1}));
}

TEST_P(CapturePageTest, ArticleSearchAndCustomerVariant)
{
    openPage();
    // In the standard variant the search-after-OK checkbox and import are hidden, and the mobile
    // button is shown.
    EXPECT_FALSE(shown("btnInvErfArtSuchenNachOK"));
    EXPECT_FALSE(shown("btnErfImport"));
    EXPECT_TRUE(shown("btnErfMobil"));
    QSignalSpy search(page.get(), &CapturePage::articleSearchRequested);
    QSignalSpy mobile(page.get(), &CapturePage::mobileScannerRequested);
    QTest::mouseDClick(child("editErfInvNr"), Qt::LeftButton);
    child<QPushButton>("btnSucheArtikel")->click();
    // A double click in the number field and the search button each emit articleSearchRequested,
    // giving 2.
    EXPECT_EQ(search.count(), 2);
    child<QPushButton>("btnErfMobil")->click();
    EXPECT_EQ(mobile.count(), 1);

    // The page is destroyed before the flag is changed, so openPage builds it again under the
    // customer variant.
    page.reset();
    ctx->customerVariant = true;
    openPage();
    QSignalSpy searchAgain(page.get(), &CapturePage::articleSearchRequested);
    EXPECT_TRUE(shown("btnInvErfArtSuchenNachOK"));
    EXPECT_TRUE(shown("btnErfImport"));
    // The restrictions for menu 4 disable the import button.
    page->applyAccessRestrictions(menuRestrictionsFor(4));
    EXPECT_FALSE(child("btnErfImport")->isEnabled());
    // The search hands over a piece: looked up, and the next search follows OK.
    page->takeNumberFromSearch(QStringLiteral("INV-201"));
    EXPECT_TRUE(child<QCheckBox>("btnInvErfArtSuchenNachOK")->isChecked());
    // With the customer variant an individual article shows its quantities.
    EXPECT_TRUE(shown("grpErfMenge"));
    EXPECT_DOUBLE_EQ(quantity("editErfMenge"), 3);
    child<QPushButton>("btnErfOk")->click();
    EXPECT_EQ(bookings(QStringLiteral("INV-201")).size(), 1);
    // With the box ticked, saving emits one new search request.
    EXPECT_EQ(searchAgain.count(), 1);
}

// Creates each test once per engine that testEngines returns, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CapturePageTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
} // namespace vk::test
