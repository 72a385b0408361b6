/*
 * Declares a flat, read-only Qt table model over a list of capture batches with three columns:
 * number, stock and date. The list is replaced as a whole by setBatches. The model keeps its own
 * copy of the regional settings and uses it to format the stock and date cells.
 */
#pragma once

#include "common/regionalsettings.h"
#include "inventory/core/captureassist.h"
#include "inventory/core/gridcolumn.h"

#include <QAbstractTableModel>

namespace vk {

// The batch list of the capture page: "CH.-Nr.", "Akt.Bestand", "Erf.datum".
class CaptureBatchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CaptureBatchModel(const RegionalSettings &regional, QObject *parent = nullptr);

    void setBatches(const QList<CaptureBatch> &batches);
    const QList<CaptureBatch> &batches() const { return m_batches; }

    // The grid's columns, in their order.
    static const QList<GridColumn> &columns();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RegionalSettings m_regional;
    QList<CaptureBatch> m_batches;
};

} // namespace vk
