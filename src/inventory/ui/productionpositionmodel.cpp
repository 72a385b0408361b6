/*
 * Provides a read-only table model over a list of ProductionPosition, replaced as a whole by
 * setPositions. The static columns list gives the column count, the header titles and the
 * alignment. data maps each column index to one field of the row, formatting numbers and dates
 * through the regional settings it holds a reference to.
 */
#include "productionpositionmodel.h"

namespace vk {

const QList<GridColumn> &ProductionPositionModel::columns()
{
    // Built once, on the first call. The order here must match the cases in data(), because column
    // i shows case i.
    static const QList<GridColumn> columns{
        numberColumn("", "Soll", 7),
        numberColumn("", "Ist", 7),
        numberColumn("", "Rest", 7),
        textColumn("", "Fert.Artikel", 32),
        numberColumn("", "Fert.Auftrag", 8),
        numberColumn("", "PosNr", 5),
        textColumn("", "Beginn Soll", 11),
        textColumn("", "Fert.-Art.Nr.", 11),
        numberColumn("", "Fertig-Mnge", 10),
        numberColumn("", "Soll-Mnge", 10),
        numberColumn("", "Sts", 3),
    };
    return columns;
}

ProductionPositionModel::ProductionPositionModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

void ProductionPositionModel::setPositions(const QList<ProductionPosition> &positions)
{
    // A full reset, because the whole list is replaced at once; views drop their current
    // selection.
    beginResetModel();
    m_positions = positions;
    endResetModel();
}

int ProductionPositionModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no rows and no columns.
    return parent.isValid() ? 0 : int(m_positions.size());
}

int ProductionPositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant ProductionPositionModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end of the list give an empty value.
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    const ProductionPosition &p = m_positions.at(index.row());
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column < columns().size() ? QVariant(columns().at(column).alignment()) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    // "Soll", "Ist" and "Rest" in the format "0,.00".
    auto amount = [this](double value) { return m_regional.formatNumber(value, 2, true); };
    switch (column) {
    case 0:
        return amount(p.required);
    case 1:
        return amount(p.consumed);
    case 2:
        return amount(p.rest);
    case 3:
        return p.finishedDescription;
    case 4:
        return p.orderNumber;
    case 5:
        return p.position;
    case 6:
        return m_regional.formatDate(p.plannedStart);
    case 7:
        return p.finishedArticle;
    case 8:
        return m_regional.formatGeneral(p.finishedQuantity);
    case 9:
        return m_regional.formatGeneral(p.orderQuantity);
    case 10:
        return p.status;
    default:
        return {};
    }
}

QVariant ProductionPositionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are given; rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns().size())
        return {};
    return columns().at(section).titleText();
}

} // namespace vk
