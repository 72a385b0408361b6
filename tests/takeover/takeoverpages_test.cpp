/*
 * Drives the take-over page and the DEK-differences page as a user would, finding their widgets by
 * object name and answering their questions through the fixture's prompter, on SQLite only. SetUp
 * opens an AppContext with a connection of its own to the fixture's database, so rows written with
 * exec and addBooking are what the pages read. It also fixes the user, list folder, settings file,
 * main groups and the March 2024 period. The take-over tests build the list first, then start the
 * run and check booking kinds and article stock afterwards. DekPage seeds frozen against current
 * prices and checks listing, correction, refresh, printing, access and column layout.
 */
#include "takeoverfixture.h"

#include "session/appcontext.h"
#include "session/login.h"
#include "widgets/style.h"
#include "common/profilefile.h"
#include "lists/core/listoptions.h"
#include "lists/ui/previewform.h"
#include "lists/ui/htmlviewer.h"
#include "support/progressdriver.h"
#include "search/core/recordtablemodel.h"
#include "takeover/ui/dekdifferencespage.h"
#include "takeover/ui/takeoverpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class TakeOverPages : public TakeOverFixture
{
protected:
    void SetUp() override
    {
        TakeOverFixture::SetUp();
        // A skipped or failed base leaves no database to open, so the context is not built.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A UUID makes the connection name unique for each test.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        // Opened with the fixture's config, so both connections work on the same tables.
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        ctx->user.shortName = QStringLiteral("ADMIN");
        ctx->listFolder = tempDir.path();
        ctx->userSettingsFile = QDir(tempDir.path()).filePath(QStringLiteral("ADMIN.CFG"));
        // The main-group combos list an empty entry before these, so index 1 is BAU and index 2 is
        // ELEKTRO; SettingsAndAccessLevel relies on this.
        ctx->mainGroups = {QStringLiteral("BAU"), QStringLiteral("ELEKTRO")};
        InventoryPeriod period;
        period.from = QDate(2024, 3, 1);
        // The period's end is the date the customer variant's date field must show.
        period.to = QDate(2024, 3, 31);
        period.name = kInventoryName;
        ctx->setPeriod(period);
    }
    void TearDown() override
    {
        // The context is released first, while the fixture's database still exists.
        ctx.reset();
        TakeOverFixture::TearDown();
    }

    template<typename W>
    static W *child(const QWidget *root, const char *name)
    {
        // A missing widget throws with its name, which gtest reports as a failure of the test, so
        // no null pointer is used.
        W *w = root->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    // VK_TAKEOVER_KEEP=<folder> keeps a picture of the page there.
    static void look(QWidget *page, const char *name)
    {
        // Without VK_TAKEOVER_KEEP nothing happens. Otherwise the program style is applied and
        // pending events are processed before grabbing, so the PNG named after the page shows it
        // laid out and styled.
        const QString keep = qEnvironmentVariable("VK_TAKEOVER_KEEP");
        if (keep.isEmpty())
            return;
        applyProgramStyle(*qApp);
        restyleBars(page);
        QApplication::processEvents();
        page->grab().save(QDir(keep).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    void addStore()
    {
        // M1 is a rental article with 10 available, 1 blocked, 9 current and 2 for sale. V1 is a
        // sale article whose only stock is 5 for sale, which the take-over tests expect to become
        // the booked 8.
        ArticleRow rental{QStringLiteral("M1"), 1, 0, 0, 10, 1, 9, 2};
        rental.location = QStringLiteral("R02");
        ArticleRow sale{QStringLiteral("V1"), 2, 0, 0, 0, 0, 0, 5};
        sale.mainGroup = QStringLiteral("ELEKTRO");
        sale.group = QStringLiteral("KABEL");
        addArticle(rental);
        addArticle(sale);
        // Booking order: artnr, inventory number, rental, rental available, rental blocked, sale;
        // the returned PROTNRs let the tests read each booking's kind afterwards.
        m1 = addBooking({QStringLiteral("M1"), QStringLiteral("M1"), 12, 11, 1, 3});
        v1 = addBooking({QStringLiteral("V1"), QStringLiteral("V1"), 0, 0, 0, 8});
        // Two groups under BAU and one under ELEKTRO, so once BAU is chosen the group combo offers
        // an empty entry plus GERUEST and SCHALUNG.
        exec(QStringLiteral("insert into ~AGRUPPEN (OBERGRUPPE, GRUPPE, BEZEICHNUNG) values ('BAU', 'GERUEST', 'Gerüste')"));
        exec(QStringLiteral("insert into ~AGRUPPEN (OBERGRUPPE, GRUPPE, BEZEICHNUNG) values ('BAU', 'SCHALUNG', 'Schalung')"));
        exec(QStringLiteral("insert into ~AGRUPPEN (OBERGRUPPE, GRUPPE, BEZEICHNUNG) values ('ELEKTRO', 'KABEL', 'Kabel')"));
    }

    std::unique_ptr<AppContext> ctx;
    qint64 m1 = 0;
    qint64 v1 = 0;
};

TEST_P(TakeOverPages, ListFirstThenTheTakeOver)
{
    addStore();
    // Single-store mode: the user's branch sits in the hidden combo and
    // must take nothing away from the take-over.
    ctx->setSelectedBranch(QStringLiteral("F1"));
    TakeOverPage page(*ctx);
    page.resize(1280, 760);
    // Called before anything else is done with the page in every TakeOverPage test here.
    page.startupListsReady();
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsUebernameProtkoll"));
    EXPECT_EQ(page.title(), QStringLiteral("Übernahme"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnZurueckCheck"));
    // Three entries: an empty one and the context's two main groups.
    EXPECT_EQ(child<QComboBox>(&page, "cboInvUebernahmeObergruppe")->count(), 3);
    EXPECT_EQ(child<QComboBox>(&page, "cboUebernameListeSort")->itemText(2), QStringLiteral("Lagerort, Bezeichnung"));
    auto *start = child<QFrame>(&page, "labInvUernehmenStart");
    // Until a list has been built, the start frame stays hidden while the button panel shows; the
    // variant's panel is hidden outside the customer variant.
    ASSERT_TRUE(page.prepareToOpen());
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(child<QFrame>(&page, "panUebernahmeBtns")->isVisible());
    EXPECT_FALSE(child<QFrame>(&page, "labInvUernehmenStart2")->isVisible());

    // Building the list loads it into the viewer, and only then is the start frame revealed.
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmenListeErzeugen"), Qt::LeftButton);
    auto *viewer = child<HtmlViewer>(&page, "HTMLViewer3");
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Übernahme-Protokoll")));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("M1")));
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("V1")));
    EXPECT_TRUE(start->isVisible()) << "the way to the take-over opens after the list";
    look(&page, "uebernahme");

    QSignalSpy back(&page, &PageWidget::backRequested);
    // Queues Yes for the question the take-over asks; without it the prompter declines, as
    // DeclinedTakeOverStaysOnThePage relies on.
    prompter.answer(MsgResult::Yes);
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmen"), Qt::LeftButton);
    // Exactly two messages: the question and the summary.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.first().text, kTakeOverQuestion);
    // The summary ends it.
    EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Information);
    EXPECT_EQ(prompter.shown.last().text,
              QStringLiteral("2 Inventur-Erfassungen übernommen, 2 Artikel und 0 Einzelartikel geändert."));
    // The fixture's bookings start at kind 1; a taken-over booking reads kind 2.
    EXPECT_EQ(bookingKind(m1), 2);
    EXPECT_EQ(bookingKind(v1), 2);
    // V1's sale stock is replaced by the counted 8.
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 8.0);
    EXPECT_EQ(back.count(), 1) << "the menu follows the take-over";
    // No override cursor remains after the run.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Opened again: the list has to be built again first.
    page.prepareToOpen();
    EXPECT_FALSE(start->isVisible());
}

TEST_P(TakeOverPages, DeclinedTakeOverStaysOnThePage)
{
    addStore();
    TakeOverPage page(*ctx);
    page.startupListsReady();
    page.show();
    // The list is built through the slot directly, since the take-over is offered only after it.
    page.btnInvUernehmenListeErzeugenClick();
    QSignalSpy back(&page, &PageWidget::backRequested);
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmen"), Qt::LeftButton); // answered No
    // No Yes was queued, so the question is declined: there is no back request and M1 keeps kind
    // 1.
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(bookingKind(m1), 1);
}

TEST_P(TakeOverPages, PrintShowsTheListInThePreview)
{
    addStore();
    TakeOverPage page(*ctx);
    page.startupListsReady();
    page.show();
    page.btnInvUernehmenListeErzeugenClick();
    int pages = 0;
    // The preview is modal, so the click below returns only after it closes. This callback,
    // scheduled before the click, polls every 10 ms until the modal widget is a visible preview,
    // then records its page count and closes it with Escape. It captures itself by reference,
    // which stays valid because the test's frame outlives the click.
    std::function<void()> closePreview = [&] {
        auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) {
            QTimer::singleShot(10, closePreview);
            return;
        }
        pages = preview->pageCount();
        QTest::keyClick(preview, Qt::Key_Escape);
    };
    QTimer::singleShot(0, closePreview);
    QTest::mouseClick(child<QPushButton>(&page, "btnDruckUebernahme"), Qt::LeftButton);
    // Both bookings fit on one printed page.
    EXPECT_EQ(pages, 1);
}

TEST_P(TakeOverPages, GroupFilterChoosesWhatIsListedAndTakenOver)
{
    addStore();
    TakeOverPage page(*ctx);
    page.startupListsReady();
    page.show();
    auto *mainGroup = child<QComboBox>(&page, "cboInvUebernahmeObergruppe");
    auto *group = child<QComboBox>(&page, "cboInvUebernahmeGruppe");
    // BAU is chosen by text, so the test does not depend on the combo's order.
    mainGroup->setCurrentIndex(mainGroup->findText(QStringLiteral("BAU")));
    // The focus comes from another control: the groups are read then.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // The event is sent directly, so the group list is filled without moving real focus.
    QApplication::sendEvent(group, &focusIn);
    EXPECT_EQ(group->count(), 3) << "an empty entry and the groups of BAU";
    group->setCurrentIndex(group->findText(QStringLiteral("GERUEST")));
    // The run's filter reflects the combos at once, before any list is built.
    EXPECT_EQ(page.takeOverRun().mainGroup, QStringLiteral("BAU"));
    EXPECT_EQ(page.takeOverRun().group, QStringLiteral("GERUEST"));
    page.btnInvUernehmenListeErzeugenClick();
    const QString listed = child<HtmlViewer>(&page, "HTMLViewer3")->toPlainText();
    EXPECT_TRUE(listed.contains(QStringLiteral("M1")));
    // V1 belongs to ELEKTRO, so the filtered list leaves it out and the take-over below leaves it
    // at kind 1.
    EXPECT_FALSE(listed.contains(QStringLiteral("V1")));
    prompter.answer(MsgResult::Yes);
    page.btnInvUernehmenClick();
    EXPECT_EQ(bookingKind(m1), 2);
    EXPECT_EQ(bookingKind(v1), 1);
    // A new main group empties the group.
    mainGroup->setCurrentIndex(mainGroup->findText(QStringLiteral("ELEKTRO")));
    EXPECT_EQ(page.takeOverRun().group, QString());
}

TEST_P(TakeOverPages, CustomerVariantShowsOnlyItsPanelAndTakesOverIntoTheValueTable)
{
    addStore();
    // A value row for V1 under an empty branch; M1 has none.
    exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, BESTAND_IST_V) values ('INV2024', 'V1', '', 1)"));
    ctx->customerVariant = true;
    TakeOverPage page(*ctx);
    page.resize(1280, 760);
    page.startupListsReady();
    page.show();
    ASSERT_TRUE(page.prepareToOpen());
    // Only the variant's start panel is visible; the list buttons and the viewer are hidden.
    EXPECT_FALSE(child<QFrame>(&page, "panUebernahmeBtns")->isVisible());
    EXPECT_FALSE(child<HtmlViewer>(&page, "HTMLViewer3")->isVisible());
    EXPECT_TRUE(child<QFrame>(&page, "labInvUernehmenStart2")->isVisible());
    // Defaults of the variant: the period's end date and the company-wide box ticked.
    EXPECT_EQ(child<QDateEdit>(&page, "ceditUebernahmeFehlendeArtDatum")->date(), QDate(2024, 3, 31));
    EXPECT_TRUE(child<QCheckBox>(&page, "chkUebernahmeKonzern")->isChecked());
    look(&page, "uebernahme_variante");

    // Without inserting missing articles: only the booking with a value row.
    QTest::mouseClick(child<QCheckBox>(&page, "chkUebernahmeChkFehlendeArt"), Qt::LeftButton, {}, QPoint(8, 8));
    // By now the check box is unticked; it starts ticked, as SettingsAndAccessLevel shows for a
    // user without settings.
    QSignalSpy back(&page, &PageWidget::backRequested);
    prompter.answer(MsgResult::Yes);
    // The variant's own take-over button asks kValueTableQuestion and fills the value table's
    // actual fields, leaving the article stock as it was.
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmen2"), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.first().text, kValueTableQuestion);
    // One value is written: V1's.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Es wurden 1 Werte in die Ist-Felder der Inventurwert-Tabelle eingetragen."));
    EXPECT_EQ(bookingKind(v1), 2);
    EXPECT_EQ(bookingKind(m1), 1);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 5.0) << "article stock stays";
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(TakeOverPages, SettingsAndAccessLevel)
{
    ProfileFile file(ctx->userSettingsFile);
    // The settings file is written before the page exists; restoreSettings must read sort 2,
    // main-group index 2 (ELEKTRO) and the unticked check box.
    file.writeInteger(kInvSettingsSection, QStringLiteral("cboUebernameListeSort"), 2);
    file.writeInteger(kInvSettingsSection, QStringLiteral("cboInvUebernahmeObergruppe"), 2);
    file.writeBool(kInvSettingsSection, QStringLiteral("chkUebernahmeChkFehlendeArt"), false);
    TakeOverPage page(*ctx);
    page.startupListsReady();
    page.restoreSettings(file);
    EXPECT_EQ(page.listOptions().sort, 2);
    EXPECT_EQ(page.listOptions().mainGroup, QStringLiteral("ELEKTRO"));
    EXPECT_FALSE(page.takeOverRun().insertMissingArticles);

    // The widgets' new state is what saveSettings stores: sort 1, the main group still at index 2,
    // the check box ticked.
    child<QComboBox>(&page, "cboUebernameListeSort")->setCurrentIndex(1);
    child<QCheckBox>(&page, "chkUebernahmeChkFehlendeArt")->setChecked(true);
    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboUebernameListeSort"), 0), 1);
    EXPECT_EQ(saved.readInteger(kInvSettingsSection, QStringLiteral("cboInvUebernahmeObergruppe"), 0), 2);
    EXPECT_TRUE(saved.readBool(kInvSettingsSection, QStringLiteral("chkUebernahmeChkFehlendeArt"), false));

    // Defaults of a user without settings.
    TakeOverPage fresh(*ctx);
    fresh.startupListsReady();
    // A file that does not exist gives the defaults: the first sort, with missing articles
    // inserted.
    fresh.restoreSettings(ProfileFile(QDir(tempDir.path()).filePath(QStringLiteral("NEU.CFG"))));
    EXPECT_EQ(fresh.listOptions().sort, 0);
    EXPECT_TRUE(fresh.takeOverRun().insertMissingArticles);

    // Level 5 disables both take-over buttons but still lets the list be built; level 8 enables
    // the take-over again.
    page.applyAccessRestrictions(menuRestrictionsFor(5));
    EXPECT_FALSE(child<QPushButton>(&page, "btnInvUernehmen")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&page, "btnInvUernehmen2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&page, "btnInvUernehmenListeErzeugen")->isEnabled());
    page.applyAccessRestrictions(menuRestrictionsFor(8));
    EXPECT_TRUE(child<QPushButton>(&page, "btnInvUernehmen")->isEnabled());
}

class DekPage : public TakeOverPages
{
protected:
    void addPrices()
    {
        // Current article prices. The INV2024 frozen prices differ for D1 and D2 only, and INV2023
        // froze D3 at 6.5 against its current 7.
        const std::pair<const char *, double> prices[] = {{"D1", 3.5}, {"D2", 1234.5}, {"D3", 7}};
        for (const auto &[artnr, price] : prices) {
            ArticleRow a{QString::fromLatin1(artnr), 2};
            a.price = price;
            a.description = QStringLiteral("Preisartikel ") + QString::fromLatin1(artnr);
            addArticle(a);
        }
        const std::tuple<const char *, const char *, double> rows[] = {
            {"INV2024", "D1", 2}, {"INV2024", "D2", 1000}, {"INV2024", "D3", 7}, {"INV2023", "D3", 6.5}};
        // SqlFloat renders each price for the engine's SQL; every row is stored for branch F1, the
        // branch selected next.
        for (const auto &[name, artnr, price] : rows)
            exec(QStringLiteral("insert into ~INVENTURWERT (INVENTURNAME, ARTNR, FILIALE, DEKPREIS) values ('%1', '%2', 'F1', %3)")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(artnr), db->format().SqlFloat(price)));
        ctx->setSelectedBranch(QStringLiteral("F1"));
    }

    static QStringList articles(const DekDifferencesPage &page)
    {
        QStringList list;
        // The article numbers in the model's row order.
        for (int row = 0; row < page.model()->rowCount(); ++row)
            list << page.model()->value(row, QStringLiteral("ARTNR")).toString();
        return list;
    }
};

TEST_P(DekPage, OpensWithTheListAndCorrectsTheSelectedRow)
{
    addPrices();
    DekDifferencesPage page(*ctx);
    page.resize(1280, 600);
    page.show();
    EXPECT_EQ(page.objectName(), QStringLiteral("tsDekDifferenzen"));
    EXPECT_EQ(page.title(), QStringLiteral("DEK-Differenzen"));
    EXPECT_EQ(page.backButton()->objectName(), QStringLiteral("btnDekDiffZurueck"));
    auto *names = child<QComboBox>(&page, "cboDekDiffInventurName");
    // The current inventory is preselected even before prepareToOpen.
    EXPECT_EQ(names->currentText(), kInventoryName) << "the current inventory from the start";
    ASSERT_TRUE(page.prepareToOpen());
    // Both inventory names in ~INVENTURWERT, INV2023 and INV2024, are offered.
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->currentText(), kInventoryName);
    // D3's frozen and current price are both 7, so only D1 and D2 differ.
    EXPECT_EQ(articles(page), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
    auto *grid = child<QTableView>(&page, "grdDekDiff");
    const RecordTableModel *model = page.model();
    const int diff = model->columnOf(QStringLiteral("DEK_DIFF"));
    // For D2, 1234.5 - 1000 = 234.5, shown with a decimal comma and two decimals.
    EXPECT_EQ(model->data(model->index(1, diff)).toString(), QStringLiteral("234,50")) << "current minus frozen";
    EXPECT_EQ(model->data(model->index(1, model->columnOf(QStringLiteral("MART_DEKPREIS")))).toString(),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(model->headerData(diff, Qt::Horizontal).toString(), QStringLiteral("Differenz\nFest - Aktuell"));
    look(&page, "dekdifferenzen");

    // The second row, chosen with the mouse.
    const QRect second = grid->visualRect(model->index(1, 0));
    // Clicking the middle of row 1 in the viewport selects D2 as a user would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    // Yes to the confirmation and the reason text for the input prompt, both queued before the
    // click.
    prompter.answer(MsgResult::Yes);
    prompter.answerInput(QStringLiteral("Lieferantenpreis"));
    QTest::mouseClick(child<QPushButton>(&page, "btnDekDiffAusgleichen"), Qt::LeftButton);
    ASSERT_GE(prompter.shown.size(), 1);
    // The question names the frozen and the current DEK in German number format, separated by
    // CRLF.
    EXPECT_TRUE(prompter.shown.first().text.contains(QStringLiteral("DEK 1.000,00\r\ndurch den aktuellen Artikel-DEK 1.234,50")))
        << prompter.shown.first().text.toStdString();
    EXPECT_EQ(articles(page), QStringList{QStringLiteral("D1")}) << "the corrected row is gone";
    // The reason is stored in DEKPREIS_KORR_BEM, and the frozen price is set to the current
    // 1234.5.
    EXPECT_EQ(text(QStringLiteral("select DEKPREIS_KORR_BEM from ~INVENTURWERT where ARTNR='D2'")),
              QStringLiteral("Lieferantenpreis"));
    EXPECT_EQ(number(QStringLiteral("select DEKPREIS from ~INVENTURWERT where ARTNR='D2'")), 1234.5);
}

TEST_P(DekPage, InventoryChoiceRefreshPrintAndAccess)
{
    addPrices();
    DekDifferencesPage page(*ctx);
    page.show();
    page.prepareToOpen();
    auto *names = child<QComboBox>(&page, "cboDekDiffInventurName");
    // Choosing another inventory does not reload the grid on its own.
    names->setCurrentIndex(names->findText(QStringLiteral("INV2023")));
    EXPECT_EQ(articles(page).size(), 2) << "no reload before it is asked for";
    QTest::mouseClick(child<QPushButton>(&page, "btnDekDiffRefresh"), Qt::LeftButton);
    // INV2023 froze D3 at 6.5 against its current 7.
    EXPECT_EQ(articles(page), QStringList{QStringLiteral("D3")});
    // Setting the current price to the frozen one removes the difference, which the reload shows.
    exec(QStringLiteral("update ~MART set DEKPREIS=6.5 where ARTNR='D3'"));
    page.refreshPage(); // F5
    EXPECT_TRUE(articles(page).isEmpty());
    // Opening the page again keeps the chosen inventory.
    page.prepareToOpen();
    EXPECT_EQ(names->currentText(), QStringLiteral("INV2023"));

    QSignalSpy print(&page, &DekDifferencesPage::printRequested);
    // The page only emits the print request; no message is shown, as checked at the end.
    QTest::mouseClick(child<QPushButton>(&page, "btnDekDiffPrint"), Qt::LeftButton);
    EXPECT_EQ(print.count(), 1);

    // Level 5 disables the correction button, and level 9 enables it.
    page.applyAccessRestrictions(menuRestrictionsFor(5));
    EXPECT_FALSE(child<QPushButton>(&page, "btnDekDiffAusgleichen")->isEnabled());
    page.applyAccessRestrictions(menuRestrictionsFor(9));
    EXPECT_TRUE(child<QPushButton>(&page, "btnDekDiffAusgleichen")->isEnabled());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(DekPage, ColumnLayoutIsKeptPerUser)
{
    DekDifferencesPage page(*ctx);
    auto *header = child<QTableView>(&page, "grdDekDiff")->horizontalHeader();
    // TYP is moved to the first visual position and BEZEICHNUNG widened to 321, without the page
    // being shown.
    header->moveSection(header->visualIndex(page.model()->columnOf(QStringLiteral("TYP"))), 0);
    header->resizeSection(page.model()->columnOf(QStringLiteral("BEZEICHNUNG")), 321);
    ProfileFile saved(ctx->userSettingsFile);
    page.saveSettings(saved);
    // The VkInventurGrdProt Columns entry stays empty, so saving this grid leaves the protocol
    // grid's layout alone.
    EXPECT_TRUE(saved.readString(QStringLiteral("VkInventurGrdProt"), QStringLiteral("Columns")).isEmpty())
        << "the protocol grid's layout is its own";

    DekDifferencesPage restored(*ctx);
    restored.restoreSettings(saved);
    auto *restoredHeader = child<QTableView>(&restored, "grdDekDiff")->horizontalHeader();
    // A second page restoring the same file gets the same order and width.
    EXPECT_EQ(restoredHeader->logicalIndex(0), restored.model()->columnOf(QStringLiteral("TYP")));
    EXPECT_EQ(restoredHeader->sectionSize(restored.model()->columnOf(QStringLiteral("BEZEICHNUNG"))), 321);
}

// The pages' behaviour does not depend on the engine; the engines are tested with the core.
TEST_P(TakeOverPages, CancelledTakeOverKeepsEveryBookingWholeAndCanBeRunAgain)
{
    addStore();
    TakeOverPage page(*ctx);
    page.startupListsReady();
    page.show();
    page.btnInvUernehmenListeErzeugenClick();
    // Set to zero before the run that cancelNextRun is armed for; the flag checked after the click
    // confirms that the cancel happened.
    ctx->progressDelayMs = 0;
    QSignalSpy back(&page, &PageWidget::backRequested);
    prompter.answer(MsgResult::Yes);
    // The returned flag turns true once the run has been cancelled.
    const std::shared_ptr<bool> cancelled = cancelNextRun();
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmen"), Qt::LeftButton);
    ASSERT_TRUE(*cancelled);
    ASSERT_EQ(prompter.shown.size(), 2);
    // Apart from the question, the only message is the cancellation notice.
    EXPECT_EQ(prompter.shown.last().text, kTakeOverCancelled);
    EXPECT_EQ(bookingKind(m1), 1) << "cancelled at the first booking: nothing taken over";
    EXPECT_EQ(bookingKind(v1), 1);
    // A cancelled run keeps the page open.
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    prompter.answer(MsgResult::Yes);
    // A second confirmed run takes over both bookings, as if the first had never started.
    QTest::mouseClick(child<QPushButton>(&page, "btnInvUernehmen"), Qt::LeftButton);
    EXPECT_EQ(bookingKind(m1), 2);
    EXPECT_EQ(bookingKind(v1), 2);
    EXPECT_EQ(articleValue(QStringLiteral("V1"), "BESTANDAKTVERK"), 8.0);
    EXPECT_EQ(back.count(), 1);
}

// Both suites run on SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, TakeOverPages, ::testing::Values(DatabaseType::Sqlite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DekPage, ::testing::Values(DatabaseType::Sqlite), engineName);

} // namespace
