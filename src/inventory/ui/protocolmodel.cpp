/*
 * Builds the protocol grid's table model: a fixed column list, and rows read lazily from one
 * forward-only query. open() sets up the statement and reads the first batch; the view then pulls
 * more batches through canFetchMore and fetchMore, and ensureRow lets callers force reading up to
 * a given row. Where the SQL dialect offers a row-window clause, the statement is run again for
 * successive, growing windows, and fetchMore moves across them on its own. Each row read is stored
 * as one QVariant per protocol column, so data() and value() work only on stored rows, never on
 * the open query.
 */
#include "protocolmodel.h"

#include "db/database.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/codes.h"
#include "inventory/core/protocol.h"

#include <QColor>

namespace vk {

namespace {

using Kind = ProtocolColumn::Kind;

// Each window runs the whole statement again (with a chosen order: a full
// sort by the server), so windows grow fast, up to this many rows.
constexpr int kWindowGrowth = 16;
// Upper bound on a window's size. Starting from kBatchRows, the sizes go 200, 3200, 51200, then
// 102400 (51200 × 16 is capped here) and stay there.
constexpr int kLargestWindow = 102400;

// Looked up through columnOf, so the match is case-insensitive.
const QString kProtNr = QStringLiteral("PROTNR");
const QString kBookingKind = QStringLiteral("BUCHART");

// The rental and sale quantities are drawn bold in every row.
bool isBoldColumn(const QString &field)
{
    return field == QLatin1String("MENGE_MIETE") || field == QLatin1String("MENGE_VERKAUF");
}

} // namespace

// Built once on first call. The list's order is the model's column order; m_fieldIndex and every
// stored row are parallel to it, and the page takes default widths and saved layouts from it.
const QList<ProtocolColumn> &protocolColumns()
{
    static const QList<ProtocolColumn> columns = {
        {QStringLiteral("ARTNR"), QStringLiteral("Art.Nr."), 16},
        {QStringLiteral("BEZEICHNUNG"), QStringLiteral("Bez."), 27},
        {QStringLiteral("TYP"), QStringLiteral("Typ"), 18},
        {QStringLiteral("PROTNR"), QStringLiteral("Prot.~Nr."), 6, Kind::Integer},
        {QStringLiteral("INVENTARNR"), QStringLiteral("Inv.~Nr."), 10},
        {QStringLiteral("BEMERKUNG"), QStringLiteral("Bem."), 27},
        {QStringLiteral("BUCHDATUM"), QStringLiteral("Buch.~Datum"), 10, Kind::Date},
        {QStringLiteral("BUCHUSER"), QStringLiteral("Buch.~Benutzer"), 10},
        {QStringLiteral("BUCHZEIT"), QStringLiteral("Buch.~zeit"), 6},
        {QStringLiteral("BESTAND_SOLL_M"), QStringLiteral("Soll Miete"), 7, Kind::Float},
        {QStringLiteral("MENGE_MIETE"), QStringLiteral("Menge~Miete"), 7, Kind::Float},
        {QStringLiteral("BESTAND_SOLL_V"), QStringLiteral("Soll Verk."), 8, Kind::Float},
        {QStringLiteral("MENGE_VERKAUF"), QStringLiteral("Menge~Verk."), 7, Kind::Float},
        {QStringLiteral("INVENTURKENNZEICHEN"), QStringLiteral("Kennzch."), 8, Kind::Mark},
        {QStringLiteral("FILIALE"), QStringLiteral("FILIALE"), 6},
        {QStringLiteral("CHARGENNR"), QStringLiteral("CH-Nr."), 6},
        {QStringLiteral("HERSTELLER"), QStringLiteral("Hersteller"), 9},
        {QStringLiteral("IDENTNR"), QStringLiteral("Ser.Nr."), 8},
        {QStringLiteral("LAGERORT"), QStringLiteral("Lager-~ort"), 8},
        {QStringLiteral("BUCHART"), QStringLiteral("Buch.~art"), 4, Kind::Integer},
        {QStringLiteral("LFDNR"), QStringLiteral("Lfd.~Nr."), 5, Kind::Integer},
        {QStringLiteral("MENGE_MIETE_BESTANDSOLL"), QStringLiteral("Menge~Miete-disp."), 8, Kind::Float},
        {QStringLiteral("MENGE_MIETE_BESTANDNICHTDISP"), QStringLiteral("Menge~Miete-nicht disp."), 12, Kind::Float},
        {QStringLiteral("INVENTURNAME"), QStringLiteral("Inv.Name"), 20},
        // Not read from the statement: the page hands over the recount bookings.
        {QStringLiteral("NACHZAEHLUNG"), QStringLiteral("Nach-~zählung"), 8, Kind::Recount},
    };
    return columns;
}

ProtocolModel::ProtocolModel(Database &db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(db)
    , m_query(db, QStringLiteral("qryInventur"))
{
    // The query reads each row once; the model keeps what it has read.
    m_query.setUnidirectional(true);
}

// Fixed pixel size, so the page's width calculation (character count × width of '0') matches what
// the cells draw.
QFont ProtocolModel::gridFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

QColor ProtocolModel::titleBackground()
{
    // The host's title colour 15263976 (BGR).
    return QColor(0xE8, 0xE8, 0xE8);
}

void ProtocolModel::clear()
{
    // Closes the query before the rows go; m_atEnd = true makes canFetchMore false until open()
    // runs again.
    ResetQuery(m_query);
    m_atEnd = true;
    // Without this return an empty model would call beginRemoveRows with last = -1, an invalid
    // range.
    if (m_rows.isEmpty())
        return;
    // Rows go, the columns stay: the view keeps the user's column layout.
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

void ProtocolModel::open(const QStringList &statement)
{
    clear();
    m_statement = statement;
    // The dialect is asked for a test window (start 0, one row); an empty clause means it has
    // none, and the statement then runs whole in a single pass.
    m_windowed = !m_db.dialect().rowWindowClause(0, 1).isEmpty();
    m_windowStart = 0;
    m_windowSize = kBatchRows;
    // The query must be open before mapFields, which reads field names from its result.
    openWindow();
    // Mapped once per open; later windows run the same statement, so the field positions are
    // reused.
    mapFields();
    fetchMore();
}

void ProtocolModel::openWindow()
{
    // Set before the query is reopened, so if OpenQuery leaves by an exception the model reports
    // no further rows.
    m_atEnd = true;
    m_windowRows = 0;
    ResetQuery(m_query);
    // Without windowing the clause is empty and the full statement runs.
    const QString window = m_windowed ? m_db.dialect().rowWindowClause(m_windowStart, m_windowSize) : QString();
    m_query.setSql(ProtocolStatementWindow(m_statement, window));
    OpenQuery(m_query);
    m_atEnd = m_query.eof();
}

bool ProtocolModel::advanceWindow()
{
    // A window that came back short was the last one.
    if (!m_windowed || m_windowRows < m_windowSize)
        return false;
    // The next window starts right after the last one. Example: start 0/size 200 → start 200/size
    // 3200 → start 3400/size 51200 → start 54600/size 102400.
    m_windowStart += m_windowSize;
    m_windowSize = qMin(m_windowSize * kWindowGrowth, kLargestWindow);
    openWindow();
    // A full window followed by an empty one ends the result here, because openWindow set m_atEnd
    // from eof.
    return !m_atEnd;
}

void ProtocolModel::mapFields()
{
    m_fieldIndex.clear();
    for (const ProtocolColumn &column : protocolColumns()) {
        int index = -1;
        // The first field whose name matches case-insensitively wins; columns with no field in the
        // result, such as NACHZAEHLUNG, keep -1.
        for (int i = 0; i < m_query.fieldCount() && index < 0; ++i) {
            if (m_query.fieldName(i).compare(column.field, Qt::CaseInsensitive) == 0)
                index = i;
        }
        m_fieldIndex << index;
    }
}

QList<QVariant> ProtocolModel::readCurrentRow() const
{
    QList<QVariant> row;
    row.reserve(m_fieldIndex.size());
    // Absent fields give a null QVariant, so every stored row has exactly protocolColumns().size()
    // entries, which data() relies on when it calls at(column).
    for (int index : m_fieldIndex)
        row << (index >= 0 ? m_query.field(index).value() : QVariant());
    return row;
}

bool ProtocolModel::canFetchMore(const QModelIndex &parent) const
{
    // A flat table: only the root has children to fetch.
    return !parent.isValid() && !m_atEnd;
}

void ProtocolModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    QList<QList<QVariant>> batch;
    // Reads up to kBatchRows rows and crosses into the next window when the current query runs
    // dry.
    while (batch.size() < kBatchRows) {
        if (m_query.eof() && !advanceWindow())
            break;
        batch << readCurrentRow();
        // Counts this window's rows, so advanceWindow can tell a short (last) window from a full
        // one.
        ++m_windowRows;
        m_query.next();
    }
    // A window that is full and at eof leaves m_atEnd false; the next call then opens the
    // following window, and if that window is empty the batch stays empty and m_atEnd becomes
    // true.
    if (m_query.eof() && (!m_windowed || m_windowRows < m_windowSize))
        m_atEnd = true;
    // No insert notice for an empty batch; beginInsertRows would otherwise get last < first.
    if (batch.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    m_rows << batch;
    endInsertRows();
}

bool ProtocolModel::ensureRow(int row)
{
    // Whole batches are read, so more rows than asked for may arrive.
    while (row >= m_rows.size() && canFetchMore())
        fetchMore();
    // A negative row, or one beyond the end of the result, gives false.
    return row >= 0 && row < m_rows.size();
}

int ProtocolModel::columnOf(const QString &field) const
{
    const QList<ProtocolColumn> &columns = protocolColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // Case-insensitive linear search; unknown names give -1.
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ProtocolModel::fieldName(int column) const
{
    // An out-of-range column gives an empty name.
    return column >= 0 && column < protocolColumns().size() ? protocolColumns().at(column).field : QString();
}

QVariant ProtocolModel::value(int row, const QString &field) const
{
    const int column = columnOf(field);
    // Reads only stored rows; a row the view has not fetched yet gives a null value.
    if (row < 0 || row >= m_rows.size() || column < 0)
        return QVariant();
    return m_rows.at(row).at(column);
}

int ProtocolModel::protNr(int row) const
{
    // Converted through Field with the database's regional settings.
    return Field(value(row, kProtNr), m_db.regional()).asInteger();
}

int ProtocolModel::bookingKind(int row) const
{
    return Field(value(row, kBookingKind), m_db.regional()).asInteger();
}

int ProtocolModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProtocolModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(protocolColumns().size());
}

QString ProtocolModel::displayText(int column, const QVariant &value) const
{
    const Field field(value, m_db.regional());
    const Kind kind = protocolColumns().at(column).kind;
    // Marks are translated before the null check, so a null mark still goes through
    // inventoryMarkText.
    if (kind == Kind::Mark)
        return inventoryMarkText(field.asInteger());
    if (field.isNull())
        return QString();
    switch (kind) {
    case Kind::Integer:
        return QString::number(field.asInteger());
    case Kind::Float:
        return m_db.regional().formatGeneral(field.asFloat());
    case Kind::Date:
        return m_db.regional().formatDate(field.asDate());
    default:
        return field.asString();
    }
}

QVariant ProtocolModel::data(const QModelIndex &index, int role) const
{
    // Rows not read yet and columns past the list give no data.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= protocolColumns().size())
        return QVariant();
    const ProtocolColumn &column = protocolColumns().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The recount column has no stored value; it is answered from m_recountBookings by the
        // row's PROTNR.
        if (column.kind == Kind::Recount)
            return m_recountBookings.contains(protNr(index.row())) ? QStringLiteral("Nachzählung") : QString();
        return displayText(index.column(), m_rows.at(index.row()).at(index.column()));
    case Qt::ForegroundRole:
        // Bookings that are no longer current are greyed out.
        return bookingKind(index.row()) == BookingKind::Current ? QColor(Qt::black) : QColor(Qt::gray);
    case Qt::FontRole: {
        QFont font = gridFont();
        font.setBold(isBoldColumn(column.field));
        return font;
    }
    case Qt::TextAlignmentRole:
        // Numeric columns are right-aligned, every other kind left-aligned.
        if (column.kind == Kind::Integer || column.kind == Kind::Float)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ProtocolModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= protocolColumns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        // Example: "Prot.~Nr." shows as "Prot." over "Nr.".
        return QString(protocolColumns().at(section).title).replace(QLatin1Char('~'), QLatin1Char('\n'));
    case Qt::FontRole:
        return gridFont();
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::BackgroundRole:
        return titleBackground();
    case Qt::ToolTipRole:
        // The tooltip shows the database field behind the title.
        return protocolColumns().at(section).field;
    default:
        return QVariant();
    }
}

} // namespace vk
