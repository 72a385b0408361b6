/*
 * Serves a three-level tree of ProgressNode values (branch, storage location, main group) to Qt
 * views without parent pointers. Each index's internal id packs the node's row at every level, so
 * node() walks m_tree down from the top and parent() rebuilds the parent's id by dropping the
 * deepest level. setTree swaps the whole list inside a model reset, which drops every index, so a
 * caller finds the same rows again afterwards through pathOf and indexOfPath, which go by labels.
 * data shows counts as plain numbers, formats the share and the difference value through
 * RegionalSettings, and gives the raw share under Qt::UserRole for the bar.
 */
#include "progresstreemodel.h"

#include "common/regionalsettings.h"

namespace vk {

namespace {

// Rows at each level are counted from 1 in the id so that 0 means "none":
// 20 bits per level (10 where pointers are 32 bits) are far beyond any
// store's branches, locations and groups.
constexpr int kBits = sizeof(quintptr) >= 8 ? 20 : 10;
// With 64-bit ids a level field holds 1..1048575, so rows 0..1048574; a zero field marks the level
// as unused.
constexpr quintptr kMask = (quintptr(1) << kBits) - 1;

// Returns the row stored at level 0, 1 or 2, or -1 where that field is zero. Example: idOf(2, 0,
// -1) is 3 | (1 << 20), so part gives 2 for level 0, 0 for level 1 and -1 for level 2, which is a
// location.
int part(quintptr id, int level)
{
    return int((id >> (kBits * level)) & kMask) - 1;
}

} // namespace

ProgressTreeModel::ProgressTreeModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractItemModel(parent)
    , m_regional(regional)
{
}

void ProgressTreeModel::setTree(const QList<ProgressNode> &tree)
{
    beginResetModel();
    m_tree = tree;
    endResetModel();
}

quintptr ProgressTreeModel::idOf(int branch, int location, int group)
{
    // A row of -1 becomes field 0, so a branch's id has only its lowest field set and a location's
    // has two.
    return quintptr(branch + 1) | (quintptr(location + 1) << kBits) | (quintptr(group + 1) << (2 * kBits));
}

const ProgressNode *ProgressTreeModel::node(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const quintptr id = index.internalId();
    const int b = part(id, 0), l = part(id, 1), g = part(id, 2);
    // An id from before a reset with a shorter tree yields nullptr here instead of reading past
    // the list.
    if (b < 0 || b >= m_tree.size())
        return nullptr;
    const ProgressNode &branch = m_tree[b];
    if (l < 0)
        return &branch;
    if (l >= branch.children.size())
        return nullptr;
    const ProgressNode &location = branch.children[l];
    if (g < 0)
        return &location;
    return g < location.children.size() ? &location.children[g] : nullptr;
}

const QList<ProgressNode> *ProgressTreeModel::siblingsOf(const QModelIndex &parent) const
{
    // Under the invisible root the children are the branches themselves.
    if (!parent.isValid())
        return &m_tree;
    const ProgressNode *n = node(parent);
    return n ? &n->children : nullptr;
}

QModelIndex ProgressTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const QList<ProgressNode> *siblings = siblingsOf(parent);
    if (!siblings || row < 0 || row >= siblings->size() || column < 0 || column >= ColumnCount)
        return {};
    // At the top the row is the branch; under a branch it becomes the location; under a location
    // it becomes the group, and the parent's fields are kept.
    if (!parent.isValid())
        return createIndex(row, column, idOf(row, -1, -1));
    const quintptr pid = parent.internalId();
    if (part(pid, 1) < 0)
        return createIndex(row, column, idOf(part(pid, 0), row, -1));
    return createIndex(row, column, idOf(part(pid, 0), part(pid, 1), row));
}

QModelIndex ProgressTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const quintptr id = child.internalId();
    const int b = part(id, 0), l = part(id, 1), g = part(id, 2);
    // A branch has no level-1 field and sits at the top, so it has no parent.
    if (l < 0)
        return {};
    // A location's parent is its branch, found at row b; parents are always made in column 0.
    if (g < 0)
        return createIndex(b, 0, idOf(b, -1, -1));
    return createIndex(l, 0, idOf(b, l, -1));
}

int ProgressTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 carries children, as Qt tree views expect.
    if (parent.column() > 0)
        return 0;
    const QList<ProgressNode> *siblings = siblingsOf(parent);
    return siblings ? int(siblings->size()) : 0;
}

int ProgressTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant ProgressTreeModel::data(const QModelIndex &index, int role) const
{
    const ProgressNode *n = node(index);
    if (!n)
        return {};
    const ProgressFigures &f = n->figures;
    // Alignment is answered for every column but the place before the display text, so the numbers
    // line up on the right.
    if (role == Qt::TextAlignmentRole && index.column() != Place)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The unformatted share feeds ShareBarDelegate; the Place column and other columns give
    // nothing under this role.
    if (role == Qt::UserRole && index.column() == Share)
        return f.shareDone();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Place:
        return n->label;
    case ToCount:
        return QString::number(f.toCount);
    case Counted:
        return QString::number(f.counted);
    case Open:
        return QString::number(f.open());
    case Share:
        // A share of 0.375 is passed on as 37.5 with one decimal and shown with " %".
        return m_regional.formatNumber(f.shareDone() * 100, 1, false) + QStringLiteral(" %");
    case DifferenceValue:
        return m_regional.formatNumber(f.differenceValue, 2, true);
    case Recounts:
        return QString::number(f.openRecounts);
    default:
        return {};
    }
}

QVariant ProgressTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles' order must follow the Column enum, since the section is used as the index.
    static const char *const titles[] = {"Filiale / Lagerort / Obergruppe", "Zu zählen", "Gezählt", "Offen",
                                         "Erledigt", "Differenzwert", "Nachzählungen offen"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

QStringList ProgressTreeModel::pathOf(const QModelIndex &index) const
{
    QStringList path;
    // Starts from column 0 and climbs to the top, prepending each label so the branch ends up
    // first.
    for (QModelIndex i = index.siblingAtColumn(0); i.isValid(); i = i.parent()) {
        if (const ProgressNode *n = node(i))
            path.prepend(n->label);
    }
    return path;
}

// Follows the labels level by level and takes the first sibling with a matching label; a missing
// label gives an invalid index, and so does an empty path.
QModelIndex ProgressTreeModel::indexOfPath(const QStringList &path) const
{
    QModelIndex found;
    for (const QString &label : path) {
        const QList<ProgressNode> *siblings = siblingsOf(found);
        if (!siblings)
            return {};
        int row = -1;
        for (int i = 0; i < siblings->size(); ++i) {
            if (siblings->at(i).label == label) {
                row = i;
                break;
            }
        }
        if (row < 0)
            return {};
        found = index(row, 0, found);
    }
    return found;
}

} // namespace vk
