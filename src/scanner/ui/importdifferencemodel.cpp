/*
 * Presents ImportDifference rows as a read-only table model with eleven columns; the field names,
 * titles, widths and formats all come from one static column list indexed by the Column enum.
 * data() takes its text from displayValue, which formats the stock numbers with the regional
 * settings, and paints the cells that isFaultyCell picks light yellow. The static helpers let
 * other code read column names, widths and fault marks without a model. setRows replaces all rows
 * in one reset.
 */
#include "importdifferencemodel.h"

#include "common/regionalsettings.h"

#include <QColor>

namespace vk {

namespace {

// The columns in the order of Column; the stock columns are numbers.
const QList<GridColumn> &differenceColumns()
{
    // Built once on first use. The entries must stay in the order of Column, because every lookup
    // is at(column).
    static const QList<GridColumn> columns{
        textColumn("ARTNR", "Art.Nr.~lt. Soll-Tabelle", 14),
        textColumn("ARTNR_1", "Art.Nr.~lt. Artikel-~Stammdaten", 13),
        textColumn("BEZEICHNUNG", "Bezeichnung", 39),
        textColumn("TYP", "Typ", 20),
        textColumn("FILIALE", "Filiale", 5),
        numberColumn("BESTAND_SOLL_M", "SOLL~Miete", 10),
        numberColumn("MARTFILBESTAND_BESTANDSOLL", "Ist-Bestand~dispon.~bar", 10),
        numberColumn("MARTFILBESTAND_BESTANDNICHTDISP", "Ist-Bestand~nicht-~dispon.", 10),
        numberColumn("MARTFILBESTAND_GESBESTAND", "Ist-Bestand~Miete~Gesamt", 10),
        numberColumn("BESTAND_SOLL_V", "SOLL~Verkauf", 10),
        numberColumn("BESTANDAKTVERK", "Ist~Verkauf", 10),
    };
    return columns;
}

const QColor kFaultColour(255, 255, 119);

} // namespace

ImportDifferenceModel::ImportDifferenceModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

const QList<GridColumn> &ImportDifferenceModel::columns()
{
    return differenceColumns();
}

QString ImportDifferenceModel::columnName(int column)
{
    // The column must lie in 0 to ColumnCount - 1; nothing here checks the range.
    return differenceColumns().at(column).field;
}

int ImportDifferenceModel::displayWidth(int column)
{
    return differenceColumns().at(column).width;
}

bool ImportDifferenceModel::isFaultyCell(const ImportDifference &row, int column)
{
    switch (column) {
    // For example, a row with sale -2 gets a yellow "Ist Verkauf" cell, and a negative rentalTotal
    // marks "Ist-Bestand Miete Gesamt".
    case BESTANDAKTVERK: return row.sale < 0;
    case MARTFILBESTAND_GESBESTAND: return row.rentalTotal < 0;
    case ARTNR_1: return row.articleMissing();
    default: return false;
    }
}

int ImportDifferenceModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportDifferenceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportDifferenceModel::displayValue(const ImportDifference &row, int column) const
{
    // Every stock column goes through the regional number format, so decimal separators follow the
    // user's settings.
    const auto number = [this](double value) { return m_regional.formatGeneral(value); };
    switch (column) {
    case ARTNR: return row.artnr;
    case ARTNR_1: return row.masterArtnr;
    case BEZEICHNUNG: return row.description;
    case TYP: return row.type;
    case FILIALE: return row.branch;
    case BESTAND_SOLL_M: return number(row.bookRental);
    case MARTFILBESTAND_BESTANDSOLL: return number(row.available);
    case MARTFILBESTAND_BESTANDNICHTDISP: return number(row.notAvailable);
    case MARTFILBESTAND_GESBESTAND: return number(row.rentalTotal);
    case BESTAND_SOLL_V: return number(row.bookSale);
    case BESTANDAKTVERK: return number(row.sale);
    default: return QVariant();
    }
}

QVariant ImportDifferenceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ImportDifference &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(row, index.column());
    case Qt::BackgroundRole:
        return isFaultyCell(row, index.column()) ? QVariant(kFaultColour) : QVariant();
    case Qt::TextAlignmentRole:
        // Number columns take their column's alignment; text columns fall back to the view's
        // default.
        return differenceColumns().at(index.column()).format == CellFormat::Number
                   ? QVariant(int(differenceColumns().at(index.column()).alignment()))
                   : QVariant();
    default:
        return QVariant();
    }
}

QVariant ImportDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections go to the base class, which shows row numbers.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return differenceColumns().at(section).titleText();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

void ImportDifferenceModel::setRows(const QList<ImportDifference> &rows)
{
    // A reset rather than row inserts: views drop their selection and read every row again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

} // namespace vk
