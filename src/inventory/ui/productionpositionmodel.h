/*
 * Declares a table model over a list of ProductionPosition values, shown with its own copy of the
 * regional settings. setPositions replaces the list that rowCount, data and headerData read, and
 * the static columns() gives the grid's column order.
 */
#pragma once

#include "common/regionalsettings.h"
#include "inventory/core/captureassist.h"
#include "inventory/core/gridcolumn.h"

#include <QAbstractTableModel>

namespace vk {

// The open production-order positions of a component article.
class ProductionPositionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ProductionPositionModel(const RegionalSettings &regional, QObject *parent = nullptr);

    // Replaces the whole list at once; the model keeps its own copy in m_positions.
    void setPositions(const QList<ProductionPosition> &positions);
    const QList<ProductionPosition> &positions() const { return m_positions; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The grid's columns, in their order.
    static const QList<GridColumn> &columns();

private:
    // Held by value, so later changes to the caller's settings object do not reach this model.
    RegionalSettings m_regional;
    QList<ProductionPosition> m_positions;
};

} // namespace vk
