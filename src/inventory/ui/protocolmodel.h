#pragma once

#include "db/query.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace vk {

class Database;

// One column of the protocol grid: its field, its title ("~" breaks the
// line) and its width in characters.
struct ProtocolColumn
{
    enum class Kind { Text, Integer, Float, Date, Mark, Recount };

    QString field;
    QString title;
    int widthChars;
    Kind kind = Kind::Text;
};

// The columns of the grid, in their order.
const QList<ProtocolColumn> &protocolColumns();

// The bookings of the protocol grid. Rows are read from the open query as
// the view asks for them, so that a large protocol shows its first rows at
// once; where the engine's driver would read a whole result first, the
// statement is read in growing windows of rows instead.
class ProtocolModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Rows read per request of the view.
    static constexpr int kBatchRows = 200;

    explicit ProtocolModel(Database &db, QObject *parent = nullptr);

    // Empties the grid, then opens the statement and reads the first rows.
    // A database error has been shown when SilentAbort leaves; the grid
    // stays empty then.
    void open(const QStringList &statement);
    // Empties the grid and closes the query.
    void clear();
    // The statement last opened, without any window.
    QStringList statement() const { return m_statement; }
    // Reads further rows until the row exists or the result ends.
    bool ensureRow(int row);

    int columnOf(const QString &field) const;
    QString fieldName(int column) const;
    int protNr(int row) const;
    int bookingKind(int row) const;
    // The bookings that answered a recount (their PROTNR): the column
    // NACHZAEHLUNG marks them. Set before open().
    void setRecountBookings(const QSet<int> &protocolNumbers) { m_recountBookings = protocolNumbers; }

    // The stored value of the row's field (null where the field is null).
    QVariant value(int row, const QString &field) const;

    static QFont gridFont();
    static QColor titleBackground();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

private:
    void openWindow();
    void mapFields();
    QList<QVariant> readCurrentRow() const;
    bool advanceWindow();
    QString displayText(int column, const QVariant &value) const;

    Database &m_db;
    Query m_query;
    QStringList m_statement;
    QList<QList<QVariant>> m_rows;
    QList<int> m_fieldIndex; // record index of each column's field, -1 when absent
    qint64 m_windowStart = 0;
    int m_windowSize = 0;
    int m_windowRows = 0;
    bool m_windowed = false;
    bool m_atEnd = true;
    QSet<int> m_recountBookings;
};

} // namespace vk
