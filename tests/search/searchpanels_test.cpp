/*
 * GUI tests for the group tree panel and for how search grid layouts are stored.
 * GroupTreePanelTest shows a real GroupTreePanel fed a small fixed tree and finds its widgets by
 * object name through child. It drives the panel with mouse and button clicks while QSignalSpy
 * counts choiceChanged and fromArticleRequested. The layout test builds a piece grid twice over
 * one temporary folder: the first SearchGridLayouts writes what the user changed, and the second
 * reads it back into a new view.
 */
#include "common/profilefile.h"
#include "common/regionalsettings.h"
#include "search/core/gridcolumns.h"
#include "search/core/recordtablemodel.h"
#include "search/ui/grouptreepanel.h"
#include "search/ui/searchgridlayouts.h"
#include "searchfixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace vk::test {
namespace {

// Two main groups, the second with a group and two sub-groups.
QList<GroupNode> groupTree()
{
    // ZUBEHOER has one group. +WERKSTATT has BOHREN with HAMMER and SCHLAG, which gives a
    // three-level path for the click cases.
    return {{QStringLiteral("ZUBEHOER"), {{QStringLiteral("LICHT"), {}}}},
            {QStringLiteral("+WERKSTATT"),
             {{QStringLiteral("BOHREN"), {{QStringLiteral("HAMMER"), {}}, {QStringLiteral("SCHLAG"), {}}}}}}};
}

class GroupTreePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panel must be shown and exposed before any click. expandAll gives the deeper items a
        // visible rectangle, since a collapsed child has an empty visualItemRect and a click on it
        // would miss.
        panel.setGroups(groupTree());
        panel.resize(300, 500);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        tree()->expandAll();
    }

    QTreeWidget *tree() const { return child<QTreeWidget>(&panel, QStringLiteral("TreeBaum")); }
    QCheckBox *useChoice() const { return child<QCheckBox>(&panel, QStringLiteral("chkAuswahlVerwenden")); }
    QString text(const char *label) const { return child<QLabel>(&panel, QString::fromLatin1(label))->text(); }
    bool lineShown(const char *label) const { return !child<QLabel>(&panel, QString::fromLatin1(label))->isHidden(); }

    void clickNode(QTreeWidgetItem *item)
    {
        // Clicks the middle of the item's rectangle, which is given in viewport coordinates, so
        // the click goes to the viewport.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    }

    GroupTreePanel panel;
};

// A click on a node chooses it with its parents, puts the choice in use and
// asks for one search; "*" chooses every group.
TEST_F(GroupTreePanelTest, ANodeClickChoosesItsGroups)
{
    QSignalSpy changed(&panel, &GroupTreePanel::choiceChanged);
    // The tree shows a * entry ahead of the two main groups, and only +WERKSTATT is drawn bold.
    ASSERT_EQ(tree()->topLevelItemCount(), 3);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("*"));
    EXPECT_FALSE(tree()->topLevelItem(1)->font(0).bold());
    EXPECT_TRUE(tree()->topLevelItem(2)->font(0).bold());

    // Unchecking the box already counts as one change and takes the choice out of use; every click
    // below puts it back in use.
    useChoice()->setChecked(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(panel.choiceInUse());

    struct Case
    {
        QTreeWidgetItem *node;
        QString mainGroup, group, subGroup;
    };
    QTreeWidgetItem *workshop = tree()->topLevelItem(2);
    // Clicks run from the deepest node up. SCHLAG yields all three levels, BOHREN its main group
    // and group, ZUBEHOER only the main group, and * clears all three.
    const Case cases[] = {
        {workshop->child(0)->child(1), QStringLiteral("+WERKSTATT"), QStringLiteral("BOHREN"), QStringLiteral("SCHLAG")},
        {workshop->child(0), QStringLiteral("+WERKSTATT"), QStringLiteral("BOHREN"), QString()},
        {tree()->topLevelItem(1), QStringLiteral("ZUBEHOER"), QString(), QString()},
        {tree()->topLevelItem(0), QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node->text(0).toStdString());
        changed.clear();
        clickNode(c.node);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(panel.choiceInUse());
        EXPECT_EQ(panel.mainGroup(), c.mainGroup);
        EXPECT_EQ(panel.group(), c.group);
        EXPECT_EQ(panel.subGroup(), c.subGroup);
        EXPECT_EQ(text("labOberGruppe"), c.mainGroup);
        EXPECT_EQ(text("labUntGruppe"), c.subGroup);
        // Each connecting line label is expected to show exactly when its level has a value.
        EXPECT_EQ(lineShown("labLinieGruppe"), !c.group.isEmpty());
        EXPECT_EQ(lineShown("labLinieUntGruppe"), !c.subGroup.isEmpty());
    }
}

// The stored choice comes back without a search, drawn grey while not in
// use; "Aus Artikel" is the dialog's to answer, which opens the tree at the
// article's groups and puts them in use.
TEST_F(GroupTreePanelTest, StoredChoiceAndTheArticlesGroups)
{
    QSignalSpy changed(&panel, &GroupTreePanel::choiceChanged);
    QSignalSpy fromArticle(&panel, &GroupTreePanel::fromArticleRequested);
    // setChoice restores a stored choice without emitting choiceChanged, so loading it starts no
    // search.
    panel.setChoice(QStringLiteral("ZUBEHOER"), QStringLiteral("LICHT"), QString());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(lineShown("labLinieGruppe"));
    EXPECT_FALSE(lineShown("labLinieUntGruppe"));

    useChoice()->setChecked(false);
    // The group label is styled #7c7c7c while the choice is out of use and black once it is in
    // use.
    EXPECT_TRUE(child<QLabel>(&panel, QStringLiteral("labGruppe"))->styleSheet().contains(QStringLiteral("#7c7c7c")));
    useChoice()->setChecked(true);
    EXPECT_TRUE(child<QLabel>(&panel, QStringLiteral("labGruppe"))->styleSheet().contains(QStringLiteral("black")));
    useChoice()->setChecked(false);
    changed.clear();

    child<QPushButton>(&panel, QStringLiteral("btnCloseBaum"))->click();
    EXPECT_FALSE(tree()->topLevelItem(2)->isExpanded());
    // This button only emits fromArticleRequested. The panel changes nothing until
    // chooseFromArticle is called with the article's groups.
    child<QPushButton>(&panel, QStringLiteral("btnOpenbaumAusArtikel"))->click();
    EXPECT_EQ(fromArticle.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    // chooseFromArticle emits one change and puts the choice in use. It also expands +WERKSTATT
    // and BOHREN and makes HAMMER the current item.
    panel.chooseFromArticle(QStringLiteral("+WERKSTATT"), QStringLiteral("BOHREN"), QStringLiteral("HAMMER"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(panel.choiceInUse());
    EXPECT_EQ(text("labUntGruppe"), QStringLiteral("HAMMER"));
    EXPECT_TRUE(tree()->topLevelItem(2)->isExpanded());
    EXPECT_TRUE(tree()->topLevelItem(2)->child(0)->isExpanded());
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("HAMMER"));

    // A group the tree does not know leaves the main group current.
    panel.expandTo(QStringLiteral("ZUBEHOER"), QStringLiteral("KABEL"), QString());
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("ZUBEHOER"));
}

// The user's column widths and order reach the layout file under the grid's
// own section, the hidden columns left out; a mode hiding columns is not
// the user's change, and a second dialog reads the layout back.
TEST(SearchGridLayouts, KeepsWhatTheUserChanged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const RegionalSettings regional;
    // The model gets the grid as its QObject parent, so each view owns its model. The grid's
    // object name ends up in the section name TDlgSuchMArt.grdMArtEinz.
    auto makeGrid = [&regional](QTableView &grid) {
        grid.setObjectName(QStringLiteral("grdMArtEinz"));
        grid.setModel(new RecordTableModel(pieceGridColumns(), regional, &grid));
        return static_cast<RecordTableModel *>(grid.model());
    };
    QTableView grid;
    const RecordTableModel *model = makeGrid(grid);
    SearchGridLayouts layouts(folder.path());
    layouts.watch(&grid, model);
    EXPECT_TRUE(layouts.file().startsWith(folder.path()));
    EXPECT_TRUE(layouts.file().endsWith(QStringLiteral(".ini")));

    layouts.apply(&grid); // nothing stored yet
    // A column hidden inside changeQuietly is not taken as a user change, so the save after it
    // writes no file.
    layouts.changeQuietly([&] { grid.hideColumn(0); });
    layouts.save(&grid);
    EXPECT_FALSE(QFile::exists(layouts.file()));

    const int inventory = model->columnOf(QStringLiteral("INVENTARNR"));
    // Column 0 is hidden, so moving INVENTARNR to visual place 1 makes it the first shown column.
    // The stored list therefore starts INVENTARNR=222, and column 0 is left out.
    grid.horizontalHeader()->resizeSection(inventory, 222);
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(inventory), 1);
    layouts.save(&grid);
    ProfileFile file(layouts.file());
    ASSERT_TRUE(file.load());
    const QString stored = file.readString(QStringLiteral("TDlgSuchMArt.grdMArtEinz"), QStringLiteral("Columns"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("INVENTARNR=222,"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(model->columns().at(0).field + QLatin1Char('=')));

    QTableView again;
    const RecordTableModel *againModel = makeGrid(again);
    // A second layouts object over the same folder restores width 222. Since nothing is hidden in
    // this view, it puts INVENTARNR at visual place 0.
    SearchGridLayouts reread(folder.path());
    reread.watch(&again, againModel);
    reread.apply(&again);
    EXPECT_EQ(again.horizontalHeader()->sectionSize(inventory), 222);
    EXPECT_EQ(again.horizontalHeader()->logicalIndex(0), inventory);
    // Read, not changed: nothing is written back.
    ASSERT_TRUE(QFile::remove(layouts.file()));
    // The file was removed first, so any write would show up as the file reappearing.
    reread.save(&again);
    EXPECT_FALSE(QFile::exists(layouts.file()));
}

} // namespace
} // namespace vk::test
