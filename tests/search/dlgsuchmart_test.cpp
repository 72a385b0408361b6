/*
 * Drives the article search dialog TDlgSuchMArt through real mouse and keyboard events, once for
 * each database engine from testEngines(). The fixture builds one dialog at a time on the shared
 * context, finds its child widgets by object name, and reads grid contents through the view
 * models. Columns are located by the field name held in each header's tooltip. Tests change the
 * context (branch, multi-store, table prefix) before open() so the dialog starts from that state,
 * and they check the messages collected by prompter and the user settings file the dialog writes
 * on closing.
 */
#include "common/profilefile.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "search/ui/dlgsuchmart.h"
#include "searchfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class ArticleSearchDialog : public SearchFixture
{
protected:
    // The dialog is destroyed first, while the context and database it was built on still exist.
    void TearDown() override
    {
        dialog.reset();
        SearchFixture::TearDown();
    }

    void open()
    {
        // Move-assigning into the unique_ptr constructs the new dialog before the previous one, if
        // any, is destroyed.
        dialog = std::make_unique<TDlgSuchMArt>(*ctx);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template<typename W>
    W *widget(const QString &name) const
    {
        // Looks up a child of the current dialog by object name; callers need open() or an
        // assigned dialog first.
        return child<W>(dialog.get(), name);
    }

    QLineEdit *search() const { return widget<QLineEdit>(QStringLiteral("EditSearch")); }
    QTableView *articles() const { return widget<QTableView>(QStringLiteral("grdMain")); }
    QTableView *pieces() const { return widget<QTableView>(QStringLiteral("grdMArtEinz")); }

    static int columnOf(QTableView *grid, const QString &field)
    {
        // Matches the tooltip role, not the visible title, so the field name finds its column
        // whatever caption the header shows.
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString() == field)
                return c;
        }
        // gtest catches the exception and reports it as a failure of the running test.
        throw std::runtime_error("no column " + field.toStdString());
    }

    static QStringList column(QTableView *grid, const QString &field)
    {
        const int c = columnOf(grid, field);
        QStringList values;
        // Values come in model row order, which is the order the grid shows.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, c).data().toString();
        return values;
    }

    static QString current(QTableView *grid, const QString &field)
    {
        // With no current index row() is -1, the index is invalid, and the result is an empty
        // string.
        return grid->model()->index(grid->currentIndex().row(), columnOf(grid, field)).data().toString();
    }

    // Clears and retypes through key events instead of setText, so the dialog reacts as it does to
    // typing, one event per character; empty text sends only the clearing Backspace.
    void replaceSearch(const QString &text)
    {
        search()->selectAll();
        QTest::keyClick(search(), Qt::Key_Backspace);
        QTest::keyClicks(search(), text);
    }

    void clickTitle(QTableView *grid, const QString &field)
    {
        QHeaderView *header = grid->horizontalHeader();
        const int section = columnOf(grid, field);
        // Scrolls the column into view first, because sectionViewportPosition is relative to the
        // viewport and an off-screen section would put the click outside it.
        grid->scrollTo(grid->model()->index(0, section));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
    }

    void clickRow(QTableView *grid, int row)
    {
        // Column 0 is enough, since a click anywhere in the row makes it current.
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    void click(const QString &name)
    {
        auto *w = widget<QWidget>(name);
        const bool boxed = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
        // Check boxes and radio buttons react only to their indicator and label, which the centre
        // of a wide widget can miss, so they are clicked near the left edge.
        QTest::mouseClick(w, Qt::LeftButton, {}, boxed ? QPoint(6, w->height() / 2) : w->rect().center());
    }

    std::unique_ptr<TDlgSuchMArt> dialog;
};

// The default list: store articles that are not inactive, by ARTNR. Many tests use it as the
// unfiltered result.
const QStringList kStoreArticles{QStringLiteral("BH-100"), QStringLiteral("BH-200"), QStringLiteral("BM-300"),
                                 QStringLiteral("KL-1"),   QStringLiteral("RP-100"), QStringLiteral("XT-1"),
                                 QStringLiteral("YB-1")};

// The first opening lists the store articles that are not inactive, by
// article number; an article without INAKTIV counts as active.
TEST_P(ArticleSearchDialog, FirstOpeningListsActiveStoreArticles)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Artikel auswählen"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("ARTNR"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labBuchstabe"))->text(), QStringLiteral("*"));
    EXPECT_EQ(search()->text(), QStringLiteral("%"));
    EXPECT_EQ(dialog->focusWidget(), search());
    // The first article's pieces, by running number.
    EXPECT_EQ(column(pieces(), QStringLiteral("INVENTARNR")),
              QStringList({QStringLiteral("INV-1001"), QStringLiteral("INV-1002"), QStringLiteral("INV-1003")}));
    EXPECT_EQ(widget<QLineEdit>(QStringLiteral("editEinzelArtNr"))->text(), QStringLiteral("BH-100"));
    EXPECT_EQ(widget<QLineEdit>(QStringLiteral("editEinzelKundArtNr"))->text(), QStringLiteral("K-BH-100"));
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Only when VK_SEARCH_SNAPSHOT is set and non-empty is a picture of the dialog saved to that
    // path; nothing is checked about it.
    if (const QByteArray snapshot = qgetenv("VK_SEARCH_SNAPSHOT"); !snapshot.isEmpty())
        dialog->grab().save(QString::fromLocal8Bit(snapshot));
}

// The user types a search in the sort column, picks a piece of the second
// article and confirms; the caller reads its inventory number.
TEST_P(ArticleSearchDialog, TypedSearchAndChosenPieceGiveTheInventoryNumber)
{
    open();
    // The clicked title becomes the sort column, and the typed search then applies to TYP.
    clickTitle(articles(), QStringLiteral("TYP"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("TYP"));
    replaceSearch(QStringLiteral("bohrh"));
    // The typed lower-case text shows in upper case in the field.
    EXPECT_EQ(search()->text(), QStringLiteral("BOHRH"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200")}));

    // Arrow keys in the search field move the article grid's current row, and the piece grid
    // follows it.
    QTest::keyClick(search(), Qt::Key_Down);
    EXPECT_EQ(current(articles(), QStringLiteral("ARTNR")), QStringLiteral("BH-200"));
    EXPECT_EQ(column(pieces(), QStringLiteral("INVENTARNR")), QStringList({QStringLiteral("INV-2001")}));

    QTest::keyClick(search(), Qt::Key_Up);
    EXPECT_EQ(current(articles(), QStringLiteral("ARTNR")), QStringLiteral("BH-100"));
    // The third piece of BH-100, INV-1003, becomes the one returned.
    clickRow(pieces(), 2);
    QTest::mouseClick(widget<QPushButton>(QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->selectedInventoryNumber(), QStringLiteral("INV-1003"));
    EXPECT_EQ(dialog->selectedArticleNumber(), QStringLiteral("BH-100"));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// Shown modally, Enter in the search field closes with OK.
TEST_P(ArticleSearchDialog, EnterInTheSearchFieldConfirmsTheModalDialog)
{
    dialog = std::make_unique<TDlgSuchMArt>(*ctx);
    // exec() blocks in its own event loop, so the typing is queued with a zero timer and runs once
    // that loop is running.
    QTimer::singleShot(0, dialog.get(), [this] {
        replaceSearch(QStringLiteral("BM"));
        QTest::keyClick(search(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    // An article without pieces gives an empty inventory number.
    EXPECT_EQ(dialog->selectedArticleNumber(), QStringLiteral("BM-300"));
    EXPECT_EQ(dialog->selectedInventoryNumber(), QString());
}

TEST_P(ArticleSearchDialog, CancelGivesNoInventoryNumber)
{
    open();
    QTest::mouseClick(widget<QPushButton>(QStringLiteral("btnAbbrechen")), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->selectedInventoryNumber(), QString());
}

TEST_P(ArticleSearchDialog, DoubleClickOnAPieceConfirms)
{
    open();
    const QModelIndex second = pieces()->model()->index(1, 0);
    // A double click arrives after the press and release of its first click.
    QTest::mouseClick(pieces()->viewport(), Qt::LeftButton, {}, pieces()->visualRect(second).center());
    QTest::mouseDClick(pieces()->viewport(), Qt::LeftButton, {}, pieces()->visualRect(second).center());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedInventoryNumber(), QStringLiteral("INV-1002"));
}

// Searching starts at the minimum length; a shorter text keeps the list.
TEST_P(ArticleSearchDialog, ShortTextKeepsTheList)
{
    open();
    // With minimum length 3, "B" leaves the list unchanged and "BH-" filters it; Backspace back to
    // "BH" (two characters) keeps the filtered list instead of returning to kStoreArticles.
    widget<QSpinBox>(QStringLiteral("editSQLAbStelle"))->setValue(3);
    replaceSearch(QStringLiteral("B"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);
    QTest::keyClicks(search(), QStringLiteral("H-"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200")}));
    QTest::keyClick(search(), Qt::Key_Backspace);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200")}));
}

// Minimum length 0, an empty field and "Alle": every article that is not inactive.
TEST_P(ArticleSearchDialog, EmptySearchWithAllStockKinds)
{
    open();
    // Minimum length 0 lets the empty field run a search.
    widget<QSpinBox>(QStringLiteral("editSQLAbStelle"))->setValue(0);
    replaceSearch(QString());
    click(QStringLiteral("rbAlleArtikel"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200"), QStringLiteral("BM-300"),
                           QStringLiteral("IN-1"), QStringLiteral("KL-1"), QStringLiteral("RP-100"),
                           QStringLiteral("WS-1"), QStringLiteral("XT-1"), QStringLiteral("YB-1")}));
    click(QStringLiteral("rbWerkstattArtikel"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), QStringList({QStringLiteral("WS-1")}));
    click(QStringLiteral("rbInventarArtikel"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), QStringList({QStringLiteral("IN-1")}));
}

TEST_P(ArticleSearchDialog, StatusChoices)
{
    open();
    auto *status = widget<QComboBox>(QStringLiteral("cboSearchStatus"));
    status->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated(), which Qt sends only for user choices, so
    // the test emits it by hand; index 1 gives the default list and index 2 only OLD-1.
    Q_EMIT status->activated(1);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);
    status->setCurrentIndex(2);
    Q_EMIT status->activated(2);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), QStringList({QStringLiteral("OLD-1")}));
}

TEST_P(ArticleSearchDialog, LettersAndArticleKinds)
{
    open();
    replaceSearch(QString());
    // A letter button sets labBuchstabe and puts "*" into the search field; btnBuchstabeXY then
    // lists XT-1 and YB-1.
    QTest::mouseClick(widget<QToolButton>(QStringLiteral("btnBuchstabeB")), Qt::LeftButton);
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labBuchstabe"))->text(), QStringLiteral("B"));
    EXPECT_EQ(search()->text(), QStringLiteral("*"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200"), QStringLiteral("BM-300")}));
    QTest::mouseClick(widget<QToolButton>(QStringLiteral("btnBuchstabeXY")), Qt::LeftButton);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("XT-1"), QStringLiteral("YB-1")}));
    QTest::mouseClick(widget<QToolButton>(QStringLiteral("btnBuchstabeAlle")), Qt::LeftButton);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);

    // The radio group and the drop-down stay equal.
    click(QStringLiteral("rbArtikelartVerkauf"));
    // Choosing the radio button sets the drop-down to index 2; the reverse direction is checked
    // below with index 0 and rbArtikelartAlle.
    EXPECT_EQ(widget<QComboBox>(QStringLiteral("cboSearchArtikelArt"))->currentIndex(), 2);
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("KL-1"), QStringLiteral("XT-1"), QStringLiteral("YB-1")}));
    auto *kind = widget<QComboBox>(QStringLiteral("cboSearchArtikelArt"));
    kind->setCurrentIndex(0);
    Q_EMIT kind->activated(0);
    EXPECT_TRUE(widget<QRadioButton>(QStringLiteral("rbArtikelartAlle"))->isChecked());
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);
}

TEST_P(ArticleSearchDialog, RangeOnAStockColumnAndBranchTitle)
{
    open();
    clickTitle(articles(), QStringLiteral("BESTANDSOLL"));
    // The rows come out ordered by BESTANDSOLL, not by ARTNR, as their order shows.
    replaceSearch(QStringLiteral("4+"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("RP-100"), QStringLiteral("BH-100"), QStringLiteral("XT-1")}));
    // The branch column sorts and searches by the article's stock.
    clickTitle(articles(), QStringLiteral("FILBESTGES"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("BESTANDSOLL"));
    // The computed kind code sorts by the kind.
    clickTitle(articles(), QStringLiteral("ARTIKELART2"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("ARTIKELART"));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(ArticleSearchDialog, GroupTreeSelectsAndFilters)
{
    open();
    auto *tree = widget<QTreeWidget>(QStringLiteral("TreeBaum"));
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    // A "*" entry comes before the groups, and the "+WERKSTATT" entry is shown in bold.
    EXPECT_EQ(top, QStringList({QStringLiteral("*"), QStringLiteral("ZUBEHOER"), QStringLiteral("MASCHINEN"),
                                QStringLiteral("+WERKSTATT")}));
    EXPECT_TRUE(tree->topLevelItem(3)->font(0).bold());
    QTreeWidgetItem *machines = tree->topLevelItem(2);
    ASSERT_EQ(machines->childCount(), 2);
    QTreeWidgetItem *drilling = machines->child(0);
    EXPECT_EQ(drilling->text(0), QStringLiteral("BOHREN"));
    ASSERT_EQ(drilling->childCount(), 1); // the empty sub-group is left out
    QTreeWidgetItem *hammer = drilling->child(0);

    // visualItemRect gives an empty rectangle for an item under a collapsed parent, so the tree is
    // expanded before the click.
    tree->expandAll();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(hammer).center());
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOberGruppe"))->text(), QStringLiteral("MASCHINEN"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labGruppe"))->text(), QStringLiteral("BOHREN"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labUntGruppe"))->text(), QStringLiteral("HAMMER"));
    // With a sub-group chosen, its separator line is shown; with only a main group chosen,
    // labLinieGruppe is hidden.
    EXPECT_FALSE(widget<QLabel>(QStringLiteral("labLinieUntGruppe"))->isHidden());
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200")}));

    // "Auswahl verwenden" off: the groups are kept but not used.
    click(QStringLiteral("chkAuswahlVerwenden"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    // Clicking a tree item ticks the box again.
    EXPECT_TRUE(widget<QCheckBox>(QStringLiteral("chkAuswahlVerwenden"))->isChecked());
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labGruppe"))->text(), QString());
    EXPECT_TRUE(widget<QLabel>(QStringLiteral("labLinieGruppe"))->isHidden());
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("KL-1"), QStringLiteral("XT-1"), QStringLiteral("YB-1")}));

    // From the current article back into the tree.
    clickRow(articles(), 1);
    click(QStringLiteral("btnOpenbaumAusArtikel"));
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labGruppe"))->text(), QStringLiteral("LICHT"));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("LICHT"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("XT-1"), QStringLiteral("YB-1")}));
}

TEST_P(ArticleSearchDialog, IntelliSucheSearchesTheTickedColumns)
{
    open();
    // Opens the field list for IntelliSuche; btnIntelliSucheOk closes it and ticks
    // chkIntelliSuche.
    click(QStringLiteral("btnFelder"));
    auto *fields = widget<QTreeWidget>(QStringLiteral("fctvIntelliSuche"));
    ASSERT_TRUE(fields->isVisible());
    ASSERT_EQ(fields->topLevelItemCount(), 8);
    fields->topLevelItem(5)->setCheckState(0, Qt::Checked); // Typ
    click(QStringLiteral("btnIntelliSucheOk"));
    EXPECT_FALSE(fields->isVisible());
    EXPECT_TRUE(widget<QCheckBox>(QStringLiteral("chkIntelliSuche"))->isChecked());
    replaceSearch(QStringLiteral("hammer"));
    // "hammer" is found through the ticked TYP field.
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200")}));

    // Without a ticked column the user is told and no query runs.
    fields->topLevelItem(5)->setCheckState(0, Qt::Unchecked);
    QTest::keyClick(search(), Qt::Key_R);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("Sie haben in der IntelliSuche keine Felder")));
    EXPECT_EQ(articles()->model()->rowCount(), 0);
}

TEST_P(ArticleSearchDialog, BranchChoiceFiltersThePieces)
{
    // The branch is set before open() so that the dialog starts with it.
    ctx->setSelectedBranch(QStringLiteral("F1"));
    // Single-store mode: the branch in the hidden combo is no starting point.
    open();
    EXPECT_EQ(widget<QComboBox>(QStringLiteral("cboFiliale"))->currentText(), QString());
    EXPECT_EQ(column(pieces(), QStringLiteral("INVENTARNR")),
              QStringList({QStringLiteral("INV-1001"), QStringLiteral("INV-1002"), QStringLiteral("INV-1003")}));
    // The first dialog is destroyed before the second one is built, as multiStore must change in
    // between.
    dialog.reset();
    ctx->multiStore = true;
    open();
    auto *branch = widget<QComboBox>(QStringLiteral("cboFiliale"));
    EXPECT_EQ(branch->currentText(), QStringLiteral("F1"));
    // In multi-store mode only the branch's pieces are listed: F1 has INV-1001 and INV-1003, and
    // F2 has INV-1002.
    EXPECT_EQ(column(pieces(), QStringLiteral("INVENTARNR")),
              QStringList({QStringLiteral("INV-1001"), QStringLiteral("INV-1003")}));
    branch->setCurrentIndex(branch->findText(QStringLiteral("F2")));
    Q_EMIT branch->activated(branch->currentIndex());
    EXPECT_EQ(column(pieces(), QStringLiteral("INVENTARNR")), QStringList({QStringLiteral("INV-1002")}));
}

TEST_P(ArticleSearchDialog, MultiStoreShowsTheBranchStock)
{
    ctx->multiStore = true;
    ctx->setSelectedBranch(QStringLiteral("F1"));
    open();
    EXPECT_EQ(column(articles(), QStringLiteral("FILBESTGES")).first(), QStringLiteral("7"));
    // In multi-store mode the branch stock column replaces BESTANDSOLL.
    EXPECT_TRUE(articles()->isColumnHidden(columnOf(articles(), QStringLiteral("BESTANDSOLL"))));
    EXPECT_FALSE(articles()->isColumnHidden(columnOf(articles(), QStringLiteral("FILBESTGES"))));
    click(QStringLiteral("chkNurMitBestand"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), QStringList({QStringLiteral("BH-100")}));
}

// A failing article query leaves the dialog usable, sorted by ARTNR.
TEST_P(ArticleSearchDialog, FailingArticleQueryIsReported)
{
    open();
    clickTitle(articles(), QStringLiteral("TYP"));
    // An owner prefix that does not exist makes every article query fail.
    ctx->db().setTablePrefix(QStringLiteral("NOSUCHOWNER."));
    click(QStringLiteral("btnRefresh"));
    // One warning comes first, then the error whose text carries the failing statement with the
    // prefix.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown.at(0).icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.shown.at(1).icon, MsgIcon::Error);
    EXPECT_TRUE(prompter.shown.at(1).text.startsWith(QStringLiteral("Die Artikel-Abfrage war nicht erfolgreich:\r")));
    EXPECT_TRUE(prompter.shown.at(1).text.contains(QStringLiteral("NOSUCHOWNER.")));
    // The TYP sort chosen above falls back to ARTNR after the failure.
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("ARTNR"));
    EXPECT_EQ(articles()->model()->rowCount(), 0);
    EXPECT_TRUE(dialog->isVisible());

    // Clearing the prefix and refreshing brings the default list back, so the dialog recovers
    // without reopening.
    ctx->db().setTablePrefix(QString());
    click(QStringLiteral("btnRefresh"));
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")), kStoreArticles);
}

// What the user chose comes back at the next opening; the settings file
// cannot put text of its own into the statements.
TEST_P(ArticleSearchDialog, SettingsComeBackAndAreChecked)
{
    open();
    clickTitle(articles(), QStringLiteral("TYP"));
    replaceSearch(QStringLiteral("BOHR"));
    click(QStringLiteral("rbAlleArtikel"));
    click(QStringLiteral("chkNurMitBestand"));
    click(QStringLiteral("btnFelder"));
    widget<QTreeWidget>(QStringLiteral("fctvIntelliSuche"))->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // The tick on the first field is still saved although the field list is closed with its cancel
    // button, while chkIntelliSuche stays unticked after reopening.
    click(QStringLiteral("btnIntelliSucheAbbruch"));
    // Cancelling still writes the choices, as the file checks below show.
    QTest::mouseClick(widget<QPushButton>(QStringLiteral("btnAbbrechen")), Qt::LeftButton);

    // Reads the user settings file the dialog wrote when it closed.
    ProfileFile file(ctx->userSettingsFile);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.readString(QStringLiteral("DlgSuchMArt"), QStringLiteral("OrderBy")), QStringLiteral("TYP"));
    EXPECT_EQ(file.readString(QStringLiteral("DlgSuchMArt"), QStringLiteral("Search")), QStringLiteral("BOHR"));
    EXPECT_TRUE(file.readBool(QStringLiteral("DlgSuchMArt"), QStringLiteral("rbAlleArtikel"), false));
    EXPECT_FALSE(file.readBool(QStringLiteral("DlgSuchMArt"), QStringLiteral("rbLagerArtikel"), true));
    EXPECT_TRUE(file.readBool(QStringLiteral("DlgSuchMArtIntelliSuche"), QStringLiteral("MART.ARTNR"), false));
    EXPECT_FALSE(file.readBool(QStringLiteral("DlgSuchMArtIntelliSuche"), QStringLiteral("MART.TYP"), true));

    open();
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("TYP"));
    EXPECT_EQ(search()->text(), QStringLiteral("BOHR"));
    EXPECT_TRUE(widget<QRadioButton>(QStringLiteral("rbAlleArtikel"))->isChecked());
    EXPECT_TRUE(widget<QCheckBox>(QStringLiteral("chkNurMitBestand"))->isChecked());
    EXPECT_FALSE(widget<QCheckBox>(QStringLiteral("chkIntelliSuche"))->isChecked());
    EXPECT_EQ(widget<QTreeWidget>(QStringLiteral("fctvIntelliSuche"))->topLevelItem(0)->checkState(0), Qt::Checked);
    // BOHR in TYP, all kinds, only with stock: the three articles starting with B.
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200"), QStringLiteral("BM-300")}));
    dialog->reject();

    // Each value carries extra statement text; after reopening, the order falls back to ARTNR, the
    // group text matches no group, and no message is shown.
    file.writeString(QStringLiteral("DlgSuchMArt"), QStringLiteral("OrderBy"), QStringLiteral("ARTNR; DROP TABLE MART"));
    file.writeString(QStringLiteral("DlgSuchMArt"), QStringLiteral("OrderByEinzel"), QStringLiteral("1; DELETE FROM MARTEINZ"));
    file.writeString(QStringLiteral("DlgSuchMArt"), QStringLiteral("OberGruppe"), QStringLiteral("X' OR '1'='1"));
    file.writeString(QStringLiteral("DlgSuchMArt"), QStringLiteral("Search"), QStringLiteral("%"));
    ASSERT_TRUE(file.save());
    prompter.clear();
    open();
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labOrderBy"))->text(), QStringLiteral("ARTNR"));
    EXPECT_EQ(articles()->model()->rowCount(), 0); // no main group of that name
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    // Without the group selection, the restored settings (all kinds, only with stock, "%") list
    // every article with stock, so only KL-1 drops out of the full list.
    click(QStringLiteral("chkAuswahlVerwenden"));
    // Every kind of article with stock, among them those of the workshop.
    EXPECT_EQ(column(articles(), QStringLiteral("ARTNR")),
              QStringList({QStringLiteral("BH-100"), QStringLiteral("BH-200"), QStringLiteral("BM-300"),
                           QStringLiteral("IN-1"), QStringLiteral("RP-100"), QStringLiteral("WS-1"),
                           QStringLiteral("XT-1"), QStringLiteral("YB-1")}));
    // The invalid piece order still lists the pieces by running number.
    EXPECT_EQ(column(pieces(), QStringLiteral("LFDNR")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// Column widths the user set come back at the next opening.
TEST_P(ArticleSearchDialog, ColumnLayoutIsKept)
{
    open();
    const int typ = columnOf(articles(), QStringLiteral("TYP"));
    // The column index found here is reused after reopening, which relies on the columns keeping
    // their order.
    articles()->horizontalHeader()->resizeSection(typ, 321);
    // A refresh must not reset the width either.
    click(QStringLiteral("btnRefresh"));
    EXPECT_EQ(articles()->horizontalHeader()->sectionSize(typ), 321);
    dialog->accept();
    open();
    EXPECT_EQ(articles()->horizontalHeader()->sectionSize(typ), 321);
}

// A large store lists only the first articles; the statement limits them.
TEST_P(ArticleSearchDialog, LargeStoreListsTheFirstArticles)
{
    QSqlDatabase handle = db->handle();
    // The inserts are committed together in one transaction.
    ASSERT_TRUE(handle.transaction());
    for (int i = 0; i < TDlgSuchMArt::kArticleRowLimit + 5; ++i) {
        // Names get five digits with zero padding, e.g. i = 7 gives Z00007.
        addArticle(QStringLiteral("Z%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Zubehör %1").arg(i),
                   QStringLiteral("ZUBEHOER"), QStringLiteral("KABEL"), QString(), 2, QString(), 1);
    }
    ASSERT_TRUE(handle.commit());
    open();
    EXPECT_EQ(articles()->model()->rowCount(), TDlgSuchMArt::kArticleRowLimit);
    // The count label says the list is cut off.
    EXPECT_TRUE(widget<QLabel>(QStringLiteral("labAnzahl"))->text().contains(QStringLiteral("nur die ersten 1000")));
    replaceSearch(QStringLiteral("Z0099"));
    // "Z0099" fits the ten names Z00990 to Z00999, so the count is below the limit and the label
    // shows the plain count.
    EXPECT_EQ(articles()->model()->rowCount(), 10);
    EXPECT_EQ(widget<QLabel>(QStringLiteral("labAnzahl"))->text(), QStringLiteral("10 Artikel"));
}

// Runs every test once per engine from testEngines(), naming each instance with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ArticleSearchDialog, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
