#pragma once

#include "inventory/core/gridcolumn.h"
#include "scanner/core/scanrecord.h"

#include <QAbstractTableModel>

namespace vk {

class RegionalSettings;

// The in-memory table memScan: the scanned and imported rows, in the order
// of the last sort.
class ScanTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        BUCHNR,
        INVENTARNR,
        MENGE,
        ARTNR,
        LFDNR,
        TYP,
        BEZEICHNUNG,
        HERSTELLER,
        BUCHDATUM,
        BUCHZEIT,
        ARTIKELART,
        BUCHUSER,
        ColumnCount
    };

    explicit ScanTableModel(const RegionalSettings &regional, QObject *parent = nullptr);

    // The grid's columns, in the order of Column.
    static const QList<GridColumn> &columns();
    static QString columnName(int column);
    static int columnByName(const QString &name);
    // Width in characters; 0 for the column the grid does not show.
    static int displayWidth(int column);
    // The kind column's text: "Miete", "Verkauf", "Dienstl.", "Arb.zeit" or "Fehler".
    static QString articleKindText(const std::optional<int> &kind);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<ScanRow> &rows() const { return m_rows; }
    void append(const ScanRow &row);
    void removeAt(int row);
    void clear();

    // A bulk change: views are told once, when it ends.
    void suspendUpdates();
    void resumeUpdates();

    // Sorts ascending by the columns of the list ("BUCHDATUM;BUCHZEIT");
    // texts without regard to case, empty cells first.
    void sortBy(const QString &columnList);

private:
    QVariant displayValue(const ScanRow &row, int column) const;
    static int compare(const ScanRow &a, const ScanRow &b, int column);

    const RegionalSettings &m_regional;
    QList<ScanRow> m_rows;
    int m_suspended = 0;
};

} // namespace vk
