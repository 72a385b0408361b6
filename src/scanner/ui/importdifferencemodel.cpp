#include "importdifferencemodel.h"

#include "common/regionalsettings.h"

#include <QColor>

namespace vk {

namespace {

struct ColumnInfo
{
    const char *name;
    const char *title; // "~" starts a new title line
    int width;
};

const ColumnInfo kColumns[ImportDifferenceModel::ColumnCount] = {
    {"ARTNR", "Art.Nr.~lt. Soll-Tabelle", 14},
    {"ARTNR_1", "Art.Nr.~lt. Artikel-~Stammdaten", 13},
    {"BEZEICHNUNG", "Bezeichnung", 39},
    {"TYP", "Typ", 20},
    {"FILIALE", "Filiale", 5},
    {"BESTAND_SOLL_M", "SOLL~Miete", 10},
    {"MARTFILBESTAND_BESTANDSOLL", "Ist-Bestand~dispon.~bar", 10},
    {"MARTFILBESTAND_BESTANDNICHTDISP", "Ist-Bestand~nicht-~dispon.", 10},
    {"MARTFILBESTAND_GESBESTAND", "Ist-Bestand~Miete~Gesamt", 10},
    {"BESTAND_SOLL_V", "SOLL~Verkauf", 10},
    {"BESTANDAKTVERK", "Ist~Verkauf", 10},
};

const QColor kFaultColour(255, 255, 119);

} // namespace

ImportDifferenceModel::ImportDifferenceModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

QString ImportDifferenceModel::columnName(int column)
{
    return QString::fromLatin1(kColumns[column].name);
}

int ImportDifferenceModel::displayWidth(int column)
{
    return kColumns[column].width;
}

bool ImportDifferenceModel::isFaultyCell(const ImportDifference &row, int column)
{
    switch (column) {
    case BESTANDAKTVERK: return row.sale < 0;
    case MARTFILBESTAND_GESBESTAND: return row.rentalTotal < 0;
    case ARTNR_1: return row.articleMissing();
    default: return false;
    }
}

int ImportDifferenceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportDifferenceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportDifferenceModel::displayValue(const ImportDifference &row, int column) const
{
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
        return index.column() >= BESTAND_SOLL_M ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ImportDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumns[section].title).replace(QLatin1Char('~'), QLatin1Char('\n'));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

void ImportDifferenceModel::setRows(const QList<ImportDifference> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

} // namespace vk
