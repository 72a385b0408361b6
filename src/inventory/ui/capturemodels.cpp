/*
 * Implements two read-only table models, one for capture batches and one for production positions.
 * Both share an anonymous table of column titles and character widths and a single header helper.
 * Each model holds a list that setBatches or setPositions replaces as a whole inside a model
 * reset. Rows map to list entries by index, and columns map to fixed case numbers in data(), which
 * must stay in step with the column tables. Only the display and alignment roles carry data, and
 * headers answer only horizontal display requests.
 */
#include "capturemodels.h"

namespace vk {

namespace {

// One grid column: its header title and a width counted in characters; columnWidthInCharacters
// hands out the position table's widths.
struct Column
{
    const char *title;
    int widthInCharacters;
};

constexpr Column kBatchColumns[] = {{"CH.-Nr.", 18}, {"Akt.Bestand", 11}, {"Erf.datum", 14}};

constexpr Column kPositionColumns[] = {
    {"Soll", 7},          {"Ist", 7},       {"Rest", 7},         {"Fert.Artikel", 32},
    {"Fert.Auftrag", 8},  {"PosNr", 5},     {"Beginn Soll", 11}, {"Fert.-Art.Nr.", 11},
    {"Fertig-Mnge", 10},  {"Soll-Mnge", 10}, {"Sts", 3},
};

// Returns the column title for horizontal display-role requests; any other orientation or role, or
// a section outside 0 to count-1, gets an empty QVariant.
QVariant header(const Column *columns, int count, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= count)
        return {};
    return QString::fromUtf8(columns[section].title);
}

} // namespace

CaptureBatchModel::CaptureBatchModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

// A reset rather than row inserts: the whole list is swapped, so attached views drop their
// selection and re-read every row.
void CaptureBatchModel::setBatches(const QList<CaptureBatch> &batches)
{
    beginResetModel();
    m_batches = batches;
    endResetModel();
}

int CaptureBatchModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: only the invisible root has rows, so any valid parent gets zero.
    return parent.isValid() ? 0 : int(m_batches.size());
}

int CaptureBatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kBatchColumns));
}

QVariant CaptureBatchModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end of the list answer with an empty QVariant instead of reading out of range.
    if (!index.isValid() || index.row() >= m_batches.size())
        return {};
    const CaptureBatch &batch = m_batches.at(index.row());
    // Alignment is answered before the display-role check; only the stock column (1) is
    // right-aligned, the others keep the view's default.
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return batch.number;
    case 1:
        // Stock uses the same two-decimal call as the "Soll", "Ist" and "Rest" amounts of the
        // position model.
        return m_regional.formatNumber(batch.stock, 2, true);
    case 2:
        return m_regional.formatDate(batch.received);
    default:
        return {};
    }
}

QVariant CaptureBatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(kBatchColumns, int(std::size(kBatchColumns)), section, orientation, role);
}

ProductionPositionModel::ProductionPositionModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

void ProductionPositionModel::setPositions(const QList<ProductionPosition> &positions)
{
    beginResetModel();
    m_positions = positions;
    endResetModel();
}

int ProductionPositionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int ProductionPositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kPositionColumns));
}

// Static lookup for sizing the grid: column 3 gives 32 characters, and any column outside 0 to 10,
// e.g. 11 or -1, falls back to 8.
int ProductionPositionModel::columnWidthInCharacters(int column)
{
    return column >= 0 && column < int(std::size(kPositionColumns)) ? kPositionColumns[column].widthInCharacters : 8;
}

QVariant ProductionPositionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_positions.size())
        return {};
    const ProductionPosition &p = m_positions.at(index.row());
    const int column = index.column();
    // Columns 3, 6 and 7 (article text, planned start, article number) are left-aligned; every
    // other column, including order number and status, is right-aligned like a number.
    const bool numeric = column != 3 && column != 6 && column != 7;
    if (role == Qt::TextAlignmentRole)
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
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
        // Finished and ordered quantities use the general format, not the fixed two decimals of
        // the amounts above.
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
    return header(kPositionColumns, int(std::size(kPositionColumns)), section, orientation, role);
}

} // namespace vk
