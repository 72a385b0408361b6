#pragma once

#include "common/regionalsettings.h"
#include "gridcolumns.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace vk {

class Query;

// A read-only grid model fed from an open query: it copies the rows once
// and keeps every result column, shown or not, so that the query can close
// at once. Columns and titles come from the grid's column list.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    RecordTableModel(QList<GridColumn> columns, RegionalSettings regional, QObject *parent = nullptr);

    // Replaces the rows by those of the open query, at most maxRows.
    void load(Query &query, int maxRows);
    void clear();

    const QList<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;
    // A result column (or computed column) of the row, by name without
    // regard to case; invalid when the row or the column is missing.
    QVariant value(int row, const QString &field) const;
    RowValue rowValue(int row) const;

    // The title of this field is drawn in white.
    void setSortField(const QString &field);
    QString sortField() const { return m_sortField; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString displayText(const GridColumn &column, const QVariant &value) const;

    QList<GridColumn> m_columns;
    RegionalSettings m_regional;
    QStringList m_fields; // result columns, upper case
    QList<QVariantList> m_rows;
    QString m_sortField;
};

} // namespace vk
