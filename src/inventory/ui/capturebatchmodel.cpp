/*
 * A flat table model that shows a list of CaptureBatch in three columns. The panel reads the same
 * column definitions to set the grid's widths. setBatches replaces the whole list through a model
 * reset.
 */
#include "capturebatchmodel.h"

namespace vk {

const QList<GridColumn> &CaptureBatchModel::columns()
{
    // Built once. The order here must match the switch in data, which addresses the columns by
    // position.
    static const QList<GridColumn> columns{
        textColumn("CHARGENNR", "CH.-Nr.", 18),
        numberColumn("AKTBESTAND", "Akt.Bestand", 11),
        dateColumn("ERFDAT", "Erf.datum", 14),
    };
    return columns;
}

CaptureBatchModel::CaptureBatchModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

void CaptureBatchModel::setBatches(const QList<CaptureBatch> &batches)
{
    beginResetModel();
    m_batches = batches;
    endResetModel();
}

int CaptureBatchModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_batches.size());
}

int CaptureBatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant CaptureBatchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_batches.size())
        return {};
    const CaptureBatch &batch = m_batches.at(index.row());
    // Only number columns get an alignment; value returns a default column for an out-of-range
    // index, so this check cannot read past the list.
    if (role == Qt::TextAlignmentRole && columns().value(index.column()).format == CellFormat::Number)
        return QVariant(columns().at(index.column()).alignment());
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return batch.number;
    case 1:
        // The stock is shown with two decimal places, formatted by the regional settings.
        return m_regional.formatNumber(batch.stock, 2, true);
    case 2:
        return m_regional.formatDate(batch.received);
    default:
        return {};
    }
}

QVariant CaptureBatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns().size())
        return {};
    return columns().at(section).titleText();
}

} // namespace vk
