#pragma once

#include "search/core/articlesearch.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace vk {

// The article search's group filter: the chosen main group, group and
// sub-group, the tree of the article groups to choose them from, and
// "Auswahl verwenden" to switch the choice off for a while. The dialog
// reads the choice and searches again when it changes.
class GroupTreePanel : public QWidget
{
    Q_OBJECT

public:
    explicit GroupTreePanel(QWidget *parent = nullptr);

    // The tree anew: "*" for every group, then the main groups in order.
    void setGroups(const QList<GroupNode> &mainGroups);
    // Opens the tree down to the given groups and makes the deepest found current.
    void expandTo(const QString &mainGroup, const QString &group, const QString &subGroup);

    // The choice as stored, without searching.
    void setChoice(const QString &mainGroup, const QString &group, const QString &subGroup);
    // The groups of an article: chosen, opened in the tree and in use.
    void chooseFromArticle(const QString &mainGroup, const QString &group, const QString &subGroup);

    QString mainGroup() const;
    QString group() const;
    QString subGroup() const;
    // Whether the choice filters the articles.
    bool choiceInUse() const;

    // Puts a widget of the dialog between the chosen groups and the tree.
    void insertBelowChoice(QWidget *widget);

Q_SIGNALS:
    // The articles the choice lets through have changed.
    void choiceChanged();
    // "Aus Artikel": the dialog answers with chooseFromArticle.
    void fromArticleRequested();

private:
    void nodeClicked(QTreeWidgetItem *item);
    void useChoice();
    void showChoice();

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_mainGroup = nullptr;
    QLabel *m_group = nullptr;
    QLabel *m_subGroup = nullptr;
    QLabel *m_groupLine = nullptr;
    QLabel *m_subGroupLine = nullptr;
    QPushButton *m_fromArticle = nullptr;
    QPushButton *m_collapse = nullptr;
    QCheckBox *m_useChoice = nullptr;
    QTreeWidget *m_tree = nullptr;
};

} // namespace vk
