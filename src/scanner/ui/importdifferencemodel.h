#pragma once

#include "inventory/core/gridcolumn.h"
#include "scanner/core/importdifferences.h"

#include <QAbstractTableModel>

namespace vk {

class RegionalSettings;

// The difference rows of the import's step 1 (query qryINVENTURWERT):
// negative stock and missing articles have light yellow cells.
class ImportDifferenceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ARTNR,
        ARTNR_1,
        BEZEICHNUNG,
        TYP,
        FILIALE,
        BESTAND_SOLL_M,
        MARTFILBESTAND_BESTANDSOLL,
        MARTFILBESTAND_BESTANDNICHTDISP,
        MARTFILBESTAND_GESBESTAND,
        BESTAND_SOLL_V,
        BESTANDAKTVERK,
        ColumnCount
    };

    explicit ImportDifferenceModel(const RegionalSettings &regional, QObject *parent = nullptr);

    // The grid's columns, in the order of Column.
    static const QList<GridColumn> &columns();
    static QString columnName(int column);
    static int displayWidth(int column);
    // Whether the cell is marked as faulty.
    static bool isFaultyCell(const ImportDifference &row, int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<ImportDifference> &rows() const { return m_rows; }
    void setRows(const QList<ImportDifference> &rows);

private:
    QVariant displayValue(const ImportDifference &row, int column) const;

    const RegionalSettings &m_regional;
    QList<ImportDifference> m_rows;
};

} // namespace vk
