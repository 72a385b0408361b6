/*
 * Builds the group filter panel: a caption, a grid of three labels for the chosen main group,
 * group and sub-group with corner glyphs, a button bar, the "Auswahl verwenden" check box and a
 * one-column tree. setGroups fills the tree and tags each item with its level in Qt::UserRole, and
 * nodeClicked reads that tag to turn a click into a choice. setChoice only stores and redraws.
 * nodeClicked and chooseFromArticle also tick the box through useChoice, which emits choiceChanged
 * once so the dialog searches again. Toggling the box by hand redraws and emits as well.
 */
#include "grouptreepanel.h"

#include "valuelabel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

// The choice is drawn grey while it is not in use.
const QColor kChoiceOff(124, 124, 124);

// Stored as an int in Qt::UserRole of column 0 by setGroups and cast back in nodeClicked and
// expandTo, so the values must stay the same on both sides.
enum class TreeLevel { Top, MainGroup, Group, SubGroup };

} // namespace

GroupTreePanel::GroupTreePanel(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The caption is index 0 and the groups grid index 1; insertBelowChoice inserts at 2, so
    // adding anything before the tree bar shifts where the dialog's widget lands.
    m_layout->addWidget(new QLabel(QStringLiteral("Artikelgruppe:"), this));

    // Main group, group and sub-group, each a step further in.
    auto *groups = new QGridLayout;
    groups->setHorizontalSpacing(2);
    groups->setVerticalSpacing(2);
    m_mainGroup = new ValueLabel(QStringLiteral("labOberGruppe"), QStringLiteral("Obergruppe"), this);
    m_group = new ValueLabel(QStringLiteral("labGruppe"), QStringLiteral("Gruppe"), this);
    m_subGroup = new ValueLabel(QStringLiteral("labUntGruppe"), QStringLiteral("Untergruppe"), this);
    m_groupLine = new QLabel(QStringLiteral("└"), this);
    m_groupLine->setObjectName(QStringLiteral("labLinieGruppe"));
    m_subGroupLine = new QLabel(QStringLiteral("└"), this);
    m_subGroupLine->setObjectName(QStringLiteral("labLinieUntGruppe"));
    // The main group spans three columns, the group starts one column in and the sub-group two, so
    // the 14-pixel first columns give the indentation, with each "└" right-aligned in the column
    // before its label.
    groups->addWidget(m_mainGroup, 0, 0, 1, 3);
    groups->addWidget(m_groupLine, 1, 0, Qt::AlignRight);
    groups->addWidget(m_group, 1, 1, 1, 2);
    groups->addWidget(m_subGroupLine, 2, 1, Qt::AlignRight);
    groups->addWidget(m_subGroup, 2, 2);
    groups->setColumnMinimumWidth(0, 14);
    groups->setColumnMinimumWidth(1, 14);
    groups->setColumnStretch(2, 1);
    m_layout->addLayout(groups);

    auto *treeBar = new QHBoxLayout;
    m_fromArticle = new QPushButton(QStringLiteral("Aus Artikel"), this);
    m_fromArticle->setObjectName(QStringLiteral("btnOpenbaumAusArtikel"));
    m_fromArticle->setToolTip(
        QStringLiteral("Artikelbaum aus selektiertem Artikel öffnen, alle Artikel dieser Gruppe anzeigen"));
    // Not auto-default, so inside the dialog these buttons never become the button that Enter
    // presses.
    m_fromArticle->setAutoDefault(false);
    m_collapse = new QPushButton(QStringLiteral("Zuklappen"), this);
    m_collapse->setObjectName(QStringLiteral("btnCloseBaum"));
    m_collapse->setToolTip(QStringLiteral("Artikelgruppenbaum wieder schließen"));
    m_collapse->setAutoDefault(false);
    m_useChoice = new QCheckBox(QStringLiteral("Auswahl verwenden"), this);
    m_useChoice->setObjectName(QStringLiteral("chkAuswahlVerwenden"));
    m_useChoice->setToolTip(QStringLiteral("Ermöglicht das kurzfristige Aus-/Einschalten der Baum-Auswahl."));
    // Starts ticked, so a stored choice filters from the first search on.
    m_useChoice->setChecked(true);
    treeBar->addWidget(m_fromArticle);
    treeBar->addWidget(m_collapse);
    treeBar->addStretch(1);
    m_layout->addLayout(treeBar);
    m_layout->addWidget(m_useChoice);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeBaum"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_layout->addWidget(m_tree, 1);

    connect(m_tree, &QTreeWidget::itemClicked, this, &GroupTreePanel::nodeClicked);
    connect(m_fromArticle, &QPushButton::clicked, this, &GroupTreePanel::fromArticleRequested);
    // Only folds the tree; the chosen groups and the check box stay as they are.
    connect(m_collapse, &QPushButton::clicked, m_tree, &QTreeWidget::collapseAll);
    // A hand toggle redraws the labels grey or black and lets the dialog search again with or
    // without the choice.
    connect(m_useChoice, &QCheckBox::toggled, this, [this] {
        showChoice();
        Q_EMIT choiceChanged();
    });
}

void GroupTreePanel::insertBelowChoice(QWidget *widget)
{
    // Behind the caption and the grid of the chosen groups.
    m_layout->insertWidget(2, widget);
}

void GroupTreePanel::setGroups(const QList<GroupNode> &mainGroups)
{
    // Repainting is off while the items are rebuilt; clear() deletes the old items, so pointers to
    // them must not be kept.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    auto addNode = [](QTreeWidgetItem *item, const QString &text, TreeLevel level) {
        item->setText(0, text);
        item->setData(0, Qt::UserRole, int(level));
        // Texts starting with '+' or '-' are drawn bold; any other leading character stays plain.
        if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
        return item;
    };
    // "*" is tagged Top; clicking it clears all three levels.
    addNode(new QTreeWidgetItem(m_tree), QStringLiteral("*"), TreeLevel::Top);
    for (const GroupNode &main : mainGroups) {
        QTreeWidgetItem *mainItem = addNode(new QTreeWidgetItem(m_tree), main.text, TreeLevel::MainGroup);
        for (const GroupNode &group : main.children) {
            QTreeWidgetItem *groupItem = addNode(new QTreeWidgetItem(mainItem), group.text, TreeLevel::Group);
            for (const GroupNode &sub : group.children)
                addNode(new QTreeWidgetItem(groupItem), sub.text, TreeLevel::SubGroup);
        }
    }
    m_tree->setUpdatesEnabled(true);
}

void GroupTreePanel::expandTo(const QString &mainGroup, const QString &group, const QString &subGroup)
{
    // Without a main group nothing is opened and the current item stays as it was.
    if (mainGroup.isEmpty())
        return;
    // Searches only the direct children by exact text; the first match is expanded and made
    // current, replacing the current item its parent just got.
    auto expandChild = [this](QTreeWidgetItem *parent, const QString &text) -> QTreeWidgetItem * {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text) {
                parent->child(i)->setExpanded(true);
                m_tree->setCurrentItem(parent->child(i));
                return parent->child(i);
            }
        }
        return nullptr;
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *main = m_tree->topLevelItem(i);
        // The "*" item is skipped by its tag; the loop does not stop at a match, so every main
        // group with that text is opened and the last one ends up current.
        if (main->data(0, Qt::UserRole).toInt() != int(TreeLevel::MainGroup) || main->text(0) != mainGroup)
            continue;
        main->setExpanded(true);
        m_tree->setCurrentItem(main);
        if (group.isEmpty())
            continue;
        // The sub-group is looked for only below a group that was found: expandTo("A", "X", "S")
        // with no "X" under "A" leaves "A" current and skips "S".
        if (QTreeWidgetItem *groupItem = expandChild(main, group); groupItem && !subGroup.isEmpty())
            expandChild(groupItem, subGroup);
    }
}

void GroupTreePanel::setChoice(const QString &mainGroup, const QString &group, const QString &subGroup)
{
    m_mainGroup->setText(mainGroup);
    m_group->setText(group);
    m_subGroup->setText(subGroup);
    showChoice();
}

void GroupTreePanel::chooseFromArticle(const QString &mainGroup, const QString &group, const QString &subGroup)
{
    setChoice(mainGroup, group, subGroup);
    // The labels take the arguments even when expandTo finds no matching node, so the choice can
    // name groups the tree does not show.
    expandTo(mainGroup, group, subGroup);
    // "alle Artikel dieser Gruppe anzeigen": the choice must be in use.
    useChoice();
}

QString GroupTreePanel::mainGroup() const
{
    return m_mainGroup->text();
}

QString GroupTreePanel::group() const
{
    return m_group->text();
}

QString GroupTreePanel::subGroup() const
{
    return m_subGroup->text();
}

bool GroupTreePanel::choiceInUse() const
{
    return m_useChoice->isChecked();
}

void GroupTreePanel::nodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A Group item's parent is its main group and a SubGroup's grandparent is; each level clears
    // those below it, e.g. clicking "B" under "A" gives ("A", "B", "").
    switch (static_cast<TreeLevel>(item->data(0, Qt::UserRole).toInt())) {
    case TreeLevel::Top:
        setChoice(QString(), QString(), QString());
        break;
    case TreeLevel::MainGroup:
        setChoice(item->text(0), QString(), QString());
        break;
    case TreeLevel::Group:
        setChoice(item->parent()->text(0), item->text(0), QString());
        break;
    case TreeLevel::SubGroup:
        setChoice(item->parent()->parent()->text(0), item->parent()->text(0), item->text(0));
        break;
    }
    // Every click, even on the node already chosen, ticks the box and emits choiceChanged, so the
    // dialog searches again.
    useChoice();
}

// Ticks "Auswahl verwenden" without a search of its own: the caller's
// change searches once.
void GroupTreePanel::useChoice()
{
    {
        // The blocker keeps toggled from reaching the constructor's lambda, which would emit
        // choiceChanged a second time; it is released before the single emit below.
        const QSignalBlocker quiet(m_useChoice);
        m_useChoice->setChecked(true);
    }
    showChoice();
    Q_EMIT choiceChanged();
}

void GroupTreePanel::showChoice()
{
    // The corner glyphs show only beside a non-empty group or sub-group.
    m_groupLine->setVisible(!m_group->text().isEmpty());
    m_subGroupLine->setVisible(!m_subGroup->text().isEmpty());
    // QColor::name() gives "#rrggbb", which the style sheet accepts.
    const QString colour = m_useChoice->isChecked() ? QStringLiteral("black") : kChoiceOff.name();
    for (QLabel *label : {m_mainGroup, m_group, m_subGroup})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

} // namespace vk
