#pragma once

#include "progress/core/countprogress.h"

#include <QAbstractItemModel>

namespace vk {

class RegionalSettings;

// The progress tree branch -> storage location -> main group with the
// figures of each node; the share done carries its number for the bar.
class ProgressTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { Place, ToCount, Counted, Open, Share, DifferenceValue, Recounts, ColumnCount };

    explicit ProgressTreeModel(const RegionalSettings &regional, QObject *parent = nullptr);

    // Replaces the tree; the view's expanded rows and selection are the
    // caller's to keep (by pathOf and indexOfPath).
    void setTree(const QList<ProgressNode> &tree);

    const ProgressNode *node(const QModelIndex &index) const;
    // The labels from the top down to the node: stable across refreshes.
    QStringList pathOf(const QModelIndex &index) const;
    QModelIndex indexOfPath(const QStringList &path) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A node's place: its row at each level, packed into the internal id.
    static quintptr idOf(int branch, int location, int group);
    const QList<ProgressNode> *siblingsOf(const QModelIndex &parent) const;

    const RegionalSettings &m_regional;
    QList<ProgressNode> m_tree;
};

} // namespace vk
