/*
 * Holds the scanned and imported rows in a list and shows them as a twelve-column Qt table model.
 * Quantities and dates are formatted through the regional settings given to the constructor, which
 * are kept by reference and so must outlive the model. Column metadata comes from one static list
 * indexed by the Column enum, so names, widths, alignment and header titles all read the same
 * entries. append and removeAt tell views about each row unless suspendUpdates is active; then one
 * model reset spans the whole batch until the matching resumeUpdates. sortBy orders the rows by a
 * semicolon-separated list of field names, using compare one column after another.
 */
#include "scantablemodel.h"

#include "common/regionalsettings.h"

#include <algorithm>

namespace vk {

namespace {

// The columns in the order of Column.
const QList<GridColumn> &scanColumns()
{
    // The entries must stay in the order of the Column enum, because every lookup indexes this
    // list with an enum value; the width 0 of BUCHUSER marks the column the grid does not show.
    static const QList<GridColumn> columns{
        numberColumn("BUCHNR", "Buch.-~Nr.", 6),    textColumn("INVENTARNR", "Gescannte~Inv.Nr.", 13),
        numberColumn("MENGE", "Menge", 5),          textColumn("ARTNR", "Art.Nr.", 17),
        numberColumn("LFDNR", "Lfd.~Nr", 4),        textColumn("TYP", "Typ", 22),
        textColumn("BEZEICHNUNG", "Bez.", 32),      textColumn("HERSTELLER", "Herst.", 9),
        textColumn("BUCHDATUM", "Buch.~Datum", 10), textColumn("BUCHZEIT", "Buch.~zeit", 5),
        textColumn("ARTIKELART", "Art", 11),        textColumn("BUCHUSER", "Buch.~Benutzer", 0),
    };
    return columns;
}

// Ordering for optional fields: an empty value sorts before any filled one, and two empty values
// are equal. For example, a empty and b = 3 gives 0 - 1 = -1.
template<typename T>
int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Case is ignored, so "abc" and "ABC" are equal and keep their relative order under the stable
// sort.
int compareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Invalid dates are handled like empty optionals: they sort before every valid date and are equal
// to each other.
int compareDate(const QDate &a, const QDate &b)
{
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

ScanTableModel::ScanTableModel(const RegionalSettings &regional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_regional(regional)
{
}

const QList<GridColumn> &ScanTableModel::columns()
{
    return scanColumns();
}

QString ScanTableModel::columnName(int column)
{
    // An out-of-range column gives an empty name instead of failing in at().
    return column >= 0 && column < ColumnCount ? scanColumns().at(column).field : QString();
}

// The name is trimmed and compared without regard to case, so " buchdatum" finds BUCHDATUM; an
// unknown name gives -1, which sortBy skips.
int ScanTableModel::columnByName(const QString &name)
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (name.trimmed().compare(scanColumns().at(c).field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// There is no range check here, so column must lie in 0..ColumnCount-1.
int ScanTableModel::displayWidth(int column)
{
    return scanColumns().at(column).width;
}

// A missing kind counts as 0 and shows "Fehler"; negative codes and codes above 4 give empty text.
QString ScanTableModel::articleKindText(const std::optional<int> &kind)
{
    switch (kind.value_or(0)) {
    case 0: return QStringLiteral("Fehler");
    case 1: return QStringLiteral("Miete");
    case 2: return QStringLiteral("Verkauf");
    case 3: return QStringLiteral("Dienstl.");
    case 4: return QStringLiteral("Arb.zeit");
    default: return QString();
    }
}

int ScanTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScanTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScanTableModel::displayValue(const ScanRow &row, int column) const
{
    // An empty number becomes a null QVariant, so the cell shows blank rather than 0.
    const auto number = [](const std::optional<int> &value) { return value ? QVariant(*value) : QVariant(); };
    switch (column) {
    case BUCHNR: return number(row.bookingNumber);
    case INVENTARNR: return row.inventoryNumber;
    case MENGE: return row.quantity ? m_regional.formatGeneral(*row.quantity) : QString();
    case ARTNR: return row.articleNumber;
    case LFDNR: return number(row.runningNumber);
    case TYP: return row.type;
    case BEZEICHNUNG: return row.description;
    case HERSTELLER: return row.manufacturer;
    case BUCHDATUM: return m_regional.formatDate(row.bookingDate);
    case BUCHZEIT: return row.bookingTime;
    case ARTIKELART: return articleKindText(row.articleKind);
    case BUCHUSER: return row.user;
    default: return QVariant();
    }
}

QVariant ScanTableModel::data(const QModelIndex &index, int role) const
{
    // Only display text is served, plus the alignment of number columns; every other role gets an
    // empty variant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return displayValue(m_rows.at(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && scanColumns().at(index.column()).format == CellFormat::Number)
        return int(scanColumns().at(index.column()).alignment());
    return QVariant();
}

QVariant ScanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class default.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return scanColumns().at(section).titleText();
    return QVariant();
}

void ScanTableModel::append(const ScanRow &row)
{
    // While updates are suspended, the row is added silently; the reset that suspendUpdates opened
    // tells the views when resumeUpdates closes it.
    if (m_suspended > 0) {
        m_rows.append(row);
        return;
    }
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void ScanTableModel::removeAt(int row)
{
    // Out-of-range rows are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_suspended == 0)
        beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    if (m_suspended == 0)
        endRemoveRows();
}

void ScanTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ScanTableModel::suspendUpdates()
{
    // The calls nest through a counter. Only the first suspend opens a reset, and only the resume
    // that brings the counter back to 0 closes it. Two suspends followed by two resumes give one
    // beginResetModel and one endResetModel.
    if (m_suspended++ == 0)
        beginResetModel();
}

void ScanTableModel::resumeUpdates()
{
    // A resume without a pending suspend leaves the counter at 0 and does nothing.
    if (m_suspended > 0 && --m_suspended == 0)
        endResetModel();
}

// Returns a negative, zero or positive value, as the helpers above do; an unknown column compares
// as equal.
int ScanTableModel::compare(const ScanRow &a, const ScanRow &b, int column)
{
    switch (column) {
    case BUCHNR: return compareOptional(a.bookingNumber, b.bookingNumber);
    case INVENTARNR: return compareText(a.inventoryNumber, b.inventoryNumber);
    case MENGE: return compareOptional(a.quantity, b.quantity);
    case ARTNR: return compareText(a.articleNumber, b.articleNumber);
    case LFDNR: return compareOptional(a.runningNumber, b.runningNumber);
    case TYP: return compareText(a.type, b.type);
    case BEZEICHNUNG: return compareText(a.description, b.description);
    case HERSTELLER: return compareText(a.manufacturer, b.manufacturer);
    case BUCHDATUM: return compareDate(a.bookingDate, b.bookingDate);
    case BUCHZEIT: return compareText(a.bookingTime, b.bookingTime);
    case ARTIKELART: return compareOptional(a.articleKind, b.articleKind);
    case BUCHUSER: return compareText(a.user, b.user);
    default: return 0;
    }
}

void ScanTableModel::sortBy(const QString &columnList)
{
    QList<int> columns;
    // For "BUCHDATUM;BUCHZEIT", both names resolve to columns. Unknown names are dropped, and if
    // none is left, the rows and the views stay untouched.
    for (const QString &name : columnList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int column = columnByName(name);
        if (column >= 0)
            columns.append(column);
    }
    if (columns.isEmpty())
        return;
    beginResetModel();
    // The first column with a non-zero comparison decides the order. Rows equal in every listed
    // column keep their previous order because the sort is stable. BUCHZEIT is compared as text.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&columns](const ScanRow &a, const ScanRow &b) {
        for (const int column : columns) {
            if (const int order = compare(a, b, column))
                return order < 0;
        }
        return false;
    });
    endResetModel();
}

} // namespace vk
