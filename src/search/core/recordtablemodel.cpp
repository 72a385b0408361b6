/*
 * Keeps query results as a plain copy. load reads the field names and up to maxRows rows from an
 * open query, after which the query can be reset without touching the view. Cells are reached by
 * field name through value: it looks first in the copied result fields and only then in a computed
 * column of the configured list. This lets the grid's column list and the query's fields differ in
 * number and order. data and headerData format values with the regional settings and each column's
 * format, and mark the current sort column in the header.
 */
#include "recordtablemodel.h"

#include "db/query.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace vk {

RecordTableModel::RecordTableModel(QList<GridColumn> columns, RegionalSettings regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_regional(std::move(regional))
{
}

void RecordTableModel::load(Query &query, int maxRows)
{
    // The reset brackets make attached views drop their indexes and selections before rows vanish.
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    for (int i = 0; i < query.fieldCount(); ++i)
        m_fields << query.fieldName(i).toUpper();
    // An inactive or empty query still leaves the field names set and yields zero rows. With
    // maxRows 500 and 800 result rows, only the first 500 are copied.
    if (query.isActive() && !query.isEmpty()) {
        for (; !query.eof() && m_rows.size() < maxRows; query.next()) {
            QVariantList row;
            row.reserve(m_fields.size());
            // Each row holds one value per result field in m_fields order; value indexes rows by
            // that position.
            for (int i = 0; i < m_fields.size(); ++i)
                row << query.field(i).value();
            m_rows << row;
        }
    }
    endResetModel();
}

// Only the rows go; m_fields keeps the last field names until the next load.
void RecordTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int RecordTableModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordTableModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // A result field takes precedence over a computed column of the same name.
    const int index = m_fields.indexOf(field.toUpper());
    if (index >= 0)
        return m_rows.at(row).at(index);
    const int column = columnOf(field);
    // compute receives a RowValue for this same row, so it can read other fields of the row by
    // name.
    if (column >= 0 && m_columns.at(column).compute)
        return m_columns.at(column).compute(rowValue(row));
    return {};
}

RowValue RecordTableModel::rowValue(int row) const
{
    // Captures this and the row number, not the data. The accessor is only usable while the model
    // lives, and after load or clear it reads whatever row now has that number.
    return [this, row](const QString &field) { return value(row, field); };
}

void RecordTableModel::setSortField(const QString &field)
{
    // Unchanged names return without a signal. Otherwise every section is announced so the white
    // background and bold font move to the new column.
    if (field == m_sortField)
        return;
    m_sortField = field;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RecordTableModel::displayText(const GridColumn &column, const QVariant &value) const
{
    // Null and invalid values show as empty text in every format.
    if (value.isNull() || !value.isValid())
        return QString();
    const Field field(value, m_regional);
    switch (column.format) {
    case CellFormat::Number:
        return m_regional.formatGeneral(field.asFloat());
    case CellFormat::Money:
        return m_regional.formatNumber(field.asFloat(), 2, true);
    case CellFormat::Date:
        return field.asDate().isValid() ? m_regional.formatDate(field.asDate()) : QString();
    // Check columns get a check state from data rather than text.
    case CellFormat::Check:
        return QString();
    case CellFormat::Text:
        break;
    }
    return field.asString();
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    // The column is checked against the configured list, not the result fields, since a grid
    // column may be computed and absent from the result.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(column, value(index.row(), column.field));
    case Qt::CheckStateRole:
        if (column.format == CellFormat::Check)
            return value(index.row(), column.field).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment());
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections keep the base class behaviour.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.titleText();
    case Qt::ToolTipRole:
        return column.field;
    case Qt::BackgroundRole:
        // The comparison is exact and case sensitive: a sort field "artnr" would not mark the
        // ARTNR column.
        if (column.field == m_sortField)
            return QBrush(Qt::white);
        return QBrush(QGuiApplication::palette().color(QPalette::Button));
    case Qt::FontRole:
        if (column.field == m_sortField) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

} // namespace vk
