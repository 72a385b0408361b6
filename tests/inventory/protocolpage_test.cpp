/*
 * Drives ProtocolPage and SampleDataRunner as a user would, on the protocol fixture, once for each
 * engine. ProtocolPageTest opens an AppContext on the test database with user TEST, period INV2024
 * and fixed main groups and storage locations. It then shows a page and waits until the page is
 * active, because several checks depend on focus. Helpers find widgets by object name, read cells
 * through the page's model, and click check boxes and column titles with QTest.
 * SampleDataRunnerTest empties INVENTUR, prepares the articles and records each status text the
 * runner emits, together with whether its abort button was showing at that moment.
 */
#include "session/appcontext.h"
#include "common/profilefile.h"
#include "common/silentabort.h"
#include "inventory/ui/protocolmodel.h"
#include "inventory/ui/protocolpage.h"
#include "inventory/ui/sampledatarunner.h"
#include "protocolfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace vk;
using namespace vk::test;

namespace {

class ProtocolPageTest : public ProtocolFixture
{
protected:
    void SetUp() override
    {
        ProtocolFixture::SetUp();
        // If the base setup skipped or failed there is no database, so nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A UUID in the connection name gives each test's context its own connection.
        ctx = std::make_unique<AppContext>(prompter, QStringLiteral("gui_") + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(ctx->db().open(config)) << ctx->db().lastError().toStdString();
        // TEST matches the BUCHUSER of the fixture bookings and the name of the settings file used
        // in the layout test.
        ctx->user.shortName = QStringLiteral("TEST");
        InventoryPeriod period;
        period.from = QDate(2024, 5, 1);
        period.to = QDate(2024, 6, 30);
        period.name = kInventoryName;
        // The period covers the May 2024 fixture bookings and the bookings the refresh test adds.
        ctx->setPeriod(period);
        ctx->mainGroups = {QStringLiteral("OG1"), QStringLiteral("OG2")};
        // Each pair is branch then location, the same order as in the fixture bookings.
        ctx->storageLocations = {{QStringLiteral("F1"), QStringLiteral("L1")}, {QStringLiteral("F2"), QStringLiteral("L1")},
                                 {QStringLiteral("F1"), QStringLiteral("L2")}, {QStringLiteral("F1"), QStringLiteral("L3")}};
        page = makePage();
    }

    void TearDown() override
    {
        // The page is freed before the context it was built on, and both before the fixture tears
        // down its database.
        page.reset();
        ctx.reset();
        ProtocolFixture::TearDown();
    }

    std::unique_ptr<ProtocolPage> makePage()
    {
        auto p = std::make_unique<ProtocolPage>(*ctx);
        p->startupListsReady();
        p->resize(1280, 560);
        p->show();
        p->activateWindow();
        // Waiting for activation lets the focus changes in the tests reach the widgets; EXPECT is
        // used rather than ASSERT because the function returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(p.get()));
        return p;
    }

    template<typename W>
    W *child(const QString &name) const
    {
        W *w = page->findChild<W *>(name);
        // Throwing makes a wrong object name fail the test with that name instead of dereferencing
        // null.
        if (!w)
            throw std::runtime_error("no widget " + name.toStdString());
        return w;
    }

    ProtocolModel *model() const { return page->model(); }
    int column(const char *field) const { return model()->columnOf(QString::fromLatin1(field)); }
    QVariant cell(int row, const char *field, int role = Qt::DisplayRole) const
    {
        return model()->data(model()->index(row, column(field)), role);
    }
    // Linear search over the loaded rows; returns -1 when the number is not shown.
    int rowOf(const QString &inventarnr) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->value(row, QStringLiteral("INVENTARNR")).toString() == inventarnr)
                return row;
        }
        return -1;
    }
    QStringList shownNumbers() const
    {
        QStringList numbers;
        for (int row = 0; row < model()->rowCount(); ++row)
            numbers << model()->value(row, QStringLiteral("INVENTARNR")).toString();
        return numbers;
    }
    void clickBox(const QString &name)
    {
        auto *box = child<QCheckBox>(name);
        // Clicks 6 px from the left edge, on the indicator, at mid height, so the box toggles as
        // it would under a real mouse.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void clickTitle(const char *field)
    {
        QHeaderView *header = page->grid()->horizontalHeader();
        const int section = column(field);
        // Scrolling the column into view first keeps sectionViewportPosition inside the header
        // viewport; 4 px in lands on the section rather than its left border.
        page->grid()->scrollTo(model()->index(0, section));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
    }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<ProtocolPage> page;
};

TEST_P(ProtocolPageTest, OpensWithCurrentBookingsGreyRowsAndBoldQuantities)
{
    // prepareToOpen loads with 'only current' checked, so the five kind-1 bookings show.
    ASSERT_TRUE(page->prepareToOpen());
    EXPECT_EQ(page->objectName(), QStringLiteral("tsInvProtokoll"));
    EXPECT_EQ(page->title(), QStringLiteral("Inventur-Protokoll"));
    EXPECT_EQ(page->backButton()->objectName(), QStringLiteral("btnZurueckProt"));
    EXPECT_EQ(model()->rowCount(), 5);
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("chkInvProtAnzeigeNurAktuelle"))->isChecked());

    // Unchecking shows all seven INVENTUR bookings, including I03 (kind 2) and I04 (kind 4).
    clickBox(QStringLiteral("chkInvProtAnzeigeNurAktuelle"));
    ASSERT_EQ(model()->rowCount(), 7);
    for (int row = 0; row < model()->rowCount(); ++row) {
        const bool current = model()->bookingKind(row) == 1;
        for (int c = 0; c < model()->columnCount(); ++c) {
            const QModelIndex index = model()->index(row, c);
            // Kind-1 rows are black and every other kind is grey, in every column.
            EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), current ? QColor(Qt::black) : QColor(Qt::gray))
                << "row " << row << " column " << c;
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            const QString field = model()->fieldName(c);
            EXPECT_EQ(font.bold(), field == QLatin1String("MENGE_MIETE") || field == QLatin1String("MENGE_VERKAUF"))
                << field.toStdString();
            EXPECT_EQ(font.pixelSize(), 12);
            EXPECT_EQ(font.family(), QStringLiteral("Arial"));
        }
    }
    EXPECT_EQ(model()->bookingKind(rowOf(QStringLiteral("I03"))), 2);
    EXPECT_EQ(model()->bookingKind(rowOf(QStringLiteral("I04"))), 4);

    const int i02 = rowOf(QStringLiteral("I02"));
    // I02 is the only fixture booking with a non-zero mark; a mark of 0 shows as '-'.
    EXPECT_EQ(cell(i02, "INVENTURKENNZEICHEN").toString(), QStringLiteral("Ausbuchen prüfen"));
    EXPECT_EQ(cell(rowOf(QStringLiteral("I01")), "INVENTURKENNZEICHEN").toString(), QStringLiteral("-"));
    EXPECT_EQ(cell(i02, "BUCHDATUM").toString(), QStringLiteral("01.05.2024"));
    // The 1.5 written by insertBooking is shown with a decimal comma.
    EXPECT_EQ(cell(i02, "MENGE_MIETE").toString(), QStringLiteral("1,5"));
    // A2 has no INVENTURWERT row, so its book value shows 0.
    EXPECT_EQ(cell(i02, "BESTAND_SOLL_M").toString(), QStringLiteral("0"));
    EXPECT_EQ(cell(i02, "BUCHZEIT").toString(), QStringLiteral("09:00"));
    // TYP holds the text the fixture passed as typ.
    EXPECT_EQ(cell(i02, "TYP").toString(), QStringLiteral("BOHRER KLEIN"));
    EXPECT_EQ(cell(i02, "MENGE_MIETE", Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);

    EXPECT_EQ(model()->headerData(column("PROTNR"), Qt::Horizontal).toString(), QStringLiteral("Prot.\nNr."));
    EXPECT_EQ(model()->headerData(column("MENGE_MIETE_BESTANDNICHTDISP"), Qt::Horizontal).toString(),
              QStringLiteral("Menge\nMiete-nicht disp."));
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xE8, 0xE8, 0xE8));
    const QStringList fields = {"ARTNR", "BEZEICHNUNG", "TYP", "PROTNR", "INVENTARNR", "BEMERKUNG", "BUCHDATUM",
                                "BUCHUSER", "BUCHZEIT", "BESTAND_SOLL_M", "MENGE_MIETE", "BESTAND_SOLL_V",
                                "MENGE_VERKAUF", "INVENTURKENNZEICHEN", "FILIALE", "CHARGENNR", "HERSTELLER", "IDENTNR",
                                "LAGERORT", "BUCHART", "LFDNR", "MENGE_MIETE_BESTANDSOLL",
                                "MENGE_MIETE_BESTANDNICHTDISP", "INVENTURNAME", "NACHZAEHLUNG"};
    // The model has exactly these 25 columns, in this order.
    ASSERT_EQ(model()->columnCount(), fields.size());
    for (int c = 0; c < fields.size(); ++c)
        EXPECT_EQ(model()->fieldName(c), fields.at(c));
    // Widths follow the characters: "Art.Nr." 16, "Prot. Nr." 6.
    EXPECT_GT(page->grid()->columnWidth(column("ARTNR")), 2 * page->grid()->columnWidth(column("PROTNR")));

    // On SQLite only, a screenshot with I02 selected is saved to the temp directory.
    if (GetParam() == DatabaseType::Sqlite) {
        page->grid()->setCurrentIndex(model()->index(rowOf(QStringLiteral("I02")), 0));
        const QString file = QDir::temp().filePath(QStringLiteral("vk-protocolpage.png"));
        EXPECT_TRUE(page->grab().save(file));
    }
}

TEST_P(ProtocolPageTest, TitleClickChoosesSortAndSearchColumn)
{
    page->prepareToOpen();
    auto *sort = child<QComboBox>(QStringLiteral("cboProtSort"));
    auto *searchColumn = child<QLabel>(QStringLiteral("labOrderByProt"));
    // Before any title click, the search column is INVENTARNR and the sort drop-down holds its
    // four predefined items, with none selected.
    EXPECT_EQ(searchColumn->text(), QStringLiteral("INVENTARNR"));
    EXPECT_EQ(sort->count(), 4);
    EXPECT_EQ(sort->currentText(), QString());

    // Clicking the TYP title appends TYP to the sort list, selects it and makes it the search
    // column.
    clickTitle("TYP");
    EXPECT_EQ(searchColumn->text(), QStringLiteral("TYP"));
    EXPECT_EQ(sort->count(), 5);
    EXPECT_EQ(sort->currentText(), QStringLiteral("TYP"));
    // The current bookings sorted by TYP: ABC-XYZ, BOHRER GROSS, BOHRER KLEIN, HAMMER, O'NEIL.
    EXPECT_EQ(shownNumbers(), QString::fromLatin1("I06 I01 I02 I05 I07").split(u' '));

    // A second click adds no item; a computed column changes nothing.
    clickTitle("TYP");
    EXPECT_EQ(sort->count(), 5);
    clickTitle("BESTAND_SOLL_M");
    EXPECT_EQ(searchColumn->text(), QStringLiteral("TYP"));
    EXPECT_EQ(sort->currentText(), QStringLiteral("TYP"));

    // The search looks in the chosen column; the field writes upper case; Enter starts it.
    auto *search = child<QLineEdit>(QStringLiteral("EditSearch"));
    auto *hint = child<QLabel>(QStringLiteral("labProtHinweis"));
    // The hint shows only while the search field has focus.
    EXPECT_FALSE(hint->isVisible());
    search->setFocus();
    EXPECT_TRUE(hint->isVisible());
    // With '*' as a wildcard, 'BOHR*GR' matches BOHRER GROSS but not BOHRER KLEIN.
    QTest::keyClicks(search, QStringLiteral("bohr*gr"));
    EXPECT_EQ(search->text(), QStringLiteral("BOHR*GR"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("I01")});
    page->grid()->setFocus();
    EXPECT_FALSE(hint->isVisible());

    // A hostile text is only a search text.
    search->setText(QStringLiteral("X' OR '1'='1"));
    // No row matches and no message comes up, because the quotes stay part of the search text.
    page->refreshPage();
    EXPECT_TRUE(shownNumbers().isEmpty());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
}

TEST_P(ProtocolPageTest, RefreshButtonsAndF5ReadNewBookings)
{
    page->prepareToOpen();
    EXPECT_EQ(model()->rowCount(), 5);
    const auto addBooking = [this](const char *number) {
        insertBooking(QStringLiteral("INVENTUR"), {QString::fromLatin1(number), 1, QStringLiteral("A1"), QStringLiteral("NEU"),
                                                   QStringLiteral("L1"), QStringLiteral("F1"), QDate(2024, 5, 9),
                                                   QStringLiteral("10:00")});
    };
    // N1 is a current booking at L1/F1 dated inside the period, so each refresh shows one more
    // row.
    addBooking("N1");
    EXPECT_EQ(model()->rowCount(), 5) << "the grid shows the last refresh";
    page->refreshPage();
    EXPECT_EQ(model()->rowCount(), 6);
    addBooking("N2");
    // The button and the tool button refresh the list just as refreshPage does.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("btnAnzProt")), Qt::LeftButton);
    EXPECT_EQ(model()->rowCount(), 7);
    addBooking("N3");
    QTest::mouseClick(child<QToolButton>(QStringLiteral("LMDSpeedButton7")), Qt::LeftButton);
    EXPECT_EQ(model()->rowCount(), 8);

    // Filters apply on the next refresh.
    child<QComboBox>(QStringLiteral("cboProtFilterLagerort"))->setCurrentText(QStringLiteral("L2"));
    EXPECT_EQ(model()->rowCount(), 8);
    page->refreshPage();
    // Only the current fixture bookings at location L2 remain; all the added N bookings are at L1.
    EXPECT_EQ(shownNumbers(), QStringList({QStringLiteral("I02"), QStringLiteral("I05")}));
}

TEST_P(ProtocolPageTest, PopUpCancelsTheSelectedBookingAfterAsking)
{
    page->prepareToOpen();
    QAction *cancel = page->findChild<QAction *>(QStringLiteral("popInvProtStorno"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Diesen Eintrag stornieren"));
    const int row = rowOf(QStringLiteral("I02"));
    ASSERT_GE(row, 0);
    page->grid()->setCurrentIndex(model()->index(row, 0));

    // Answering No leaves the booking's kind and the list unchanged.
    prompter.answer(MsgResult::No);
    cancel->trigger();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().text, QStringLiteral("Wollen Sie jetzt wirklich diesen Protokoll-Eintrag\r\nstornieren?"));
    EXPECT_EQ(prompter.shown.first().buttons, MsgButtons::YesNo);
    EXPECT_EQ(bookingKind(QStringLiteral("I02")), 1);
    EXPECT_EQ(model()->rowCount(), 5);

    // Answering Yes sets BUCHART to 4 and refreshes the list.
    prompter.answer(MsgResult::Yes);
    cancel->trigger();
    EXPECT_EQ(bookingKind(QStringLiteral("I02")), 4);
    EXPECT_EQ(model()->rowCount(), 4) << "refreshed: only current bookings";
    EXPECT_EQ(rowOf(QStringLiteral("I02")), -1);
    // The current row stays at the same index, clamped to the last of the four remaining rows.
    EXPECT_EQ(page->grid()->currentIndex().row(), qMin(row, 3));

    // Shown in grey once all kinds are listed.
    clickBox(QStringLiteral("chkInvProtAnzeigeNurAktuelle"));
    EXPECT_EQ(cell(rowOf(QStringLiteral("I02")), "ARTNR", Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    // Archive rows are not INVENTUR's: no question, nothing changes.
    clickBox(QStringLiteral("chkProtInventurArchiv"));
    // With the archive box checked, the two archive rows are listed.
    ASSERT_EQ(model()->rowCount(), 2);
    page->grid()->setCurrentIndex(model()->index(0, 0));
    prompter.clear();
    prompter.answer(MsgResult::Yes);
    cancel->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty());
    // Only I04 and the cancelled I02 have kind 4; the archive row was not changed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR where BUCHART=4")), 2);
}

TEST_P(ProtocolPageTest, GroupDropDownsFollowTheMainGroup)
{
    auto *mainGroup = child<QComboBox>(QStringLiteral("cboProtFilterObergruppe"));
    auto *group = child<QComboBox>(QStringLiteral("cboProtFilterGruppe"));
    const auto items = [](QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    // The main groups come from ctx->mainGroups, after an empty item.
    EXPECT_EQ(items(mainGroup), QStringList({QString(), QStringLiteral("OG1"), QStringLiteral("OG2")}));
    // The group list is filled when it gets focus.
    group->setFocus();
    EXPECT_EQ(items(group), QStringList{QString()}) << "no main group: only the empty item";

    mainGroup->setFocus();
    mainGroup->setCurrentIndex(1);
    group->setFocus();
    // Upper-case matching takes "Og1" too.
    EXPECT_EQ(items(group), QStringList({QString(), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}));
    // Index 2 is G2, whose only article A2 is booked as I02.
    group->setCurrentIndex(2);
    page->refreshPage();
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("I02")});

    mainGroup->setFocus();
    // OG2 has the single group G1. Its article B1 has the current booking I05; I04 is kind 4 and
    // stays hidden.
    mainGroup->setCurrentIndex(2);
    EXPECT_EQ(group->currentText(), QString()) << "a new main group clears the group";
    group->setFocus();
    EXPECT_EQ(items(group), QStringList({QString(), QStringLiteral("G1")}));
    page->refreshPage();
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("I05")});
}

TEST_P(ProtocolPageTest, MainGroupAndColumnLayoutAreKeptPerUser)
{
    // The file sits in the fixture's temp directory and is named after the user.
    const QString file = tempDir.filePath(QStringLiteral("TEST.CFG"));
    QHeaderView *header = page->grid()->horizontalHeader();
    child<QComboBox>(QStringLiteral("cboProtFilterObergruppe"))->setCurrentIndex(2);
    // INVENTARNR is moved to the first visual place and BEZEICHNUNG widened to 333 px before
    // saving.
    header->moveSection(header->visualIndex(column("INVENTARNR")), 0);
    header->resizeSection(column("BEZEICHNUNG"), 333);
    {
        ProfileFile settings(file);
        page->saveSettings(settings);
        ASSERT_TRUE(settings.save());
    }
    ProfileFile stored(file);
    stored.load();
    // The main group is stored as its index, and the Columns entry lists the fields in visual
    // order.
    EXPECT_EQ(stored.readInteger(QStringLiteral("InvSettings"), QStringLiteral("cboProtFilterObergruppe"), -1), 2);
    EXPECT_TRUE(stored.readString(QStringLiteral("VkInventurGrdProt"), QStringLiteral("Columns"))
                    .startsWith(QStringLiteral("INVENTARNR,")));

    // A new page replaces the old one, so the checks below read what restoreSettings applied.
    page = makePage();
    page->restoreSettings(stored);
    header = page->grid()->horizontalHeader();
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboProtFilterObergruppe"))->currentText(), QStringLiteral("OG2"));
    EXPECT_EQ(header->logicalIndex(0), column("INVENTARNR"));
    // Moving INVENTARNR to the front shifts ARTNR, which was first, to place 1.
    EXPECT_EQ(header->logicalIndex(1), column("ARTNR"));
    EXPECT_EQ(header->sectionSize(column("BEZEICHNUNG")), 333);

    // Unknown fields are skipped; columns the layout does not name follow in their order.
    ProfileFile partial;
    // Entries are FIELD,width separated by ';;', and GONE names no model field.
    partial.writeString(QStringLiteral("VkInventurGrdProt"), QStringLiteral("Columns"),
                        QStringLiteral("GONE,50;;TYP,90;;ARTNR,80"));
    page = makePage();
    page->restoreSettings(partial);
    header = page->grid()->horizontalHeader();
    EXPECT_EQ(header->logicalIndex(0), column("TYP"));
    EXPECT_EQ(header->logicalIndex(1), column("ARTNR"));
    // After the named TYP and ARTNR, the other columns follow in model order, skipping those
    // already placed: BEZEICHNUNG, then PROTNR.
    EXPECT_EQ(header->logicalIndex(2), column("BEZEICHNUNG"));
    EXPECT_EQ(header->logicalIndex(3), column("PROTNR"));
    EXPECT_EQ(header->sectionSize(column("TYP")), 90);
    // The partial file has no main group entry, so the drop-down stays on the empty item.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cboProtFilterObergruppe"))->currentIndex(), 0);
}

// --- Sample data from the menu -------------------------------------------

class SampleDataRunnerTest : public ProtocolPageTest
{
protected:
    void SetUp() override
    {
        ProtocolPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // With INVENTUR empty, the counts below measure only what the runner books.
        exec(QStringLiteral("delete from ~INVENTUR"));
        // Every MART article becomes a stock item with nominal stock 3, and the tests expect all
        // three to be booked.
        exec(QStringLiteral("update ~MART set LAGERARTIKEL=1, INVENTURKENNZEICHEN=0, EINZELARTIKEL=0, BESTANDSOLL=3"));
        menu = std::make_unique<QWidget>();
        // menu hosts the runner's abort button, and the tests check the button's visibility
        // relative to it.
        runner = std::make_unique<SampleDataRunner>(*ctx, menu.get());
        QObject::connect(runner.get(), &SampleDataRunner::statusText, [this](const QString &text) {
            statusTexts << text;
            // The flag stays set once any status text arrives while the abort button is visible.
            buttonShownDuringRun = buttonShownDuringRun || runner->abortButton()->isVisibleTo(menu.get());
        });
        menu->show();
    }
    void TearDown() override
    {
        // The runner is freed before the menu widget it was given.
        runner.reset();
        menu.reset();
        ProtocolPageTest::TearDown();
    }

    std::unique_ptr<QWidget> menu;
    std::unique_ptr<SampleDataRunner> runner;
    QStringList statusTexts;
    bool buttonShownDuringRun = false;
};

TEST_P(SampleDataRunnerTest, AsksThenBooksWhileAbbruchShows)
{
    QPushButton *abort = runner->abortButton();
    EXPECT_EQ(abort->objectName(), QStringLiteral("btnAbbruch"));
    EXPECT_EQ(abort->text(), QStringLiteral("Abbruch"));
    EXPECT_FALSE(abort->isVisibleTo(menu.get()));

    // With no Yes answer set, the question is declined, so nothing is booked and the run returns
    // 0.
    EXPECT_EQ(runner->run(), 0) << "declined";
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Mit dieser Programmfunktion \"Probedaten\" werden Artikeldaten\r\n")));
    EXPECT_TRUE(prompter.lastText().endsWith(QStringLiteral("\r\n\r\nWollen Sie das wirklich?")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR")), 0);

    prompter.answer(MsgResult::Yes);
    // Three articles give three bookings; the button showed during the run, and afterwards it is
    // hidden and the override cursor is gone.
    EXPECT_EQ(runner->run(), 3);
    EXPECT_TRUE(buttonShownDuringRun);
    EXPECT_FALSE(abort->isVisibleTo(menu.get()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Four texts in all: three announcements such as the one for A1, then a final empty text.
    EXPECT_EQ(statusTexts.size(), 4);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Eingetragen wird A1...")));
    EXPECT_EQ(statusTexts.last(), QString());
    // Three quantity bookings of 3, the second two less.
    EXPECT_EQ(count(QStringLiteral("select sum(MENGE_MIETE) from ~INVENTUR")), 7);

    // The switch goes on across runs: this run starts on the reduced turn.
    prompter.answer(MsgResult::Yes);
    EXPECT_EQ(runner->run(), 3);
    // The second run adds 1 + 3 + 1 = 5.
    EXPECT_EQ(count(QStringLiteral("select sum(MENGE_MIETE) from ~INVENTUR")), 7 + 5);
}

TEST_P(SampleDataRunnerTest, AbbruchStopsAtTheNextArticle)
{
    int announced = 0;
    int clickAt = 2;
    // The click comes from inside the status handler at the second non-empty announcement, while
    // the run is still going.
    QObject::connect(runner.get(), &SampleDataRunner::statusText, [&](const QString &text) {
        if (!text.isEmpty() && ++announced == clickAt)
            QTest::mouseClick(runner->abortButton(), Qt::LeftButton);
    });
    prompter.answer(MsgResult::Yes);
    // Only the first article is booked: the abort takes effect before the second booking is
    // written.
    EXPECT_EQ(runner->run(), 1);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ~INVENTUR")), 1);
    EXPECT_FALSE(runner->abortButton()->isVisibleTo(menu.get()));

    // The next run starts without the abort.
    announced = 0;
    // ++announced never reaches -1, so no click happens, even though the handler stays connected.
    clickAt = -1;
    prompter.answer(MsgResult::Yes);
    EXPECT_EQ(runner->run(), 3);
}

TEST_P(SampleDataRunnerTest, DatabaseErrorRestoresButtonAndCursor)
{
    // Dropping MARTEINZ makes one of the run's statements fail.
    exec(QStringLiteral("drop table ~MARTEINZ"));
    prompter.answer(MsgResult::Yes);
    // The failure ends in SilentAbort after a warning; the runner still hides the button, leaves
    // the running state and restores the cursor.
    EXPECT_THROW(runner->run(), SilentAbort);
    EXPECT_FALSE(runner->abortButton()->isVisibleTo(menu.get()));
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(prompter.shown.last().icon, MsgIcon::Warning);
}

// Both suites run once per engine from testEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ProtocolPageTest, ::testing::ValuesIn(testEngines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, SampleDataRunnerTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
