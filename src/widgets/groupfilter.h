#pragma once

#include <QObject>

class QComboBox;

namespace vk {

class AppContext;

// The main-group and group drop-downs of a page: the main groups are the
// list read at start-up; the groups are rebuilt from AGRUPPEN each time the
// focus enters the group drop-down.
class GroupFilter : public QObject
{
    Q_OBJECT

public:
    enum class Matching {
        UpperCase, // groups of the main group without regard to case; a new main group clears the group
        Exact,     // the reports page: exact match, the group stays
    };

    GroupFilter(AppContext &ctx, QComboBox *mainGroup, QComboBox *group, Matching matching,
                QObject *parent = nullptr);

    // An empty first item, then the main groups of the start-up list.
    void fillMainGroups();
    // An empty first item, then the groups of the chosen main group.
    void refillGroups();

    QString mainGroup() const;
    QString group() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    QComboBox *m_mainGroup;
    QComboBox *m_group;
    Matching m_matching;
};

} // namespace vk
