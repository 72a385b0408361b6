#pragma once

#include "db/sqldialect.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace vk {

// How a grid shows a column's value.
enum class CellFormat {
    Text,
    Number, // general float format
    Money,  // "0,.00"
    Check,  // 1 = ticked
    Date,
};

// Reads a column of the same row by name.
using RowValue = std::function<QVariant(const QString &field)>;

// One column of a grid: the result column it shows, its title ("~" breaks
// the line), its width in characters (0: the grid does not show it) and how
// it is shown. A computed column has no result column of its own. Every
// grid of rows describes its columns so: the article search, the scanner's
// table and the import's differences.
struct GridColumn
{
    QString field;
    QString title;
    int width = 10;
    CellFormat format = CellFormat::Text;
    ColumnKind kind = ColumnKind::Text; // data kind, for searching in it
    QVariant (*compute)(const RowValue &row) = nullptr;

    // The title as the header shows it.
    QString titleText() const { return QString(title).replace(QLatin1Char('~'), QLatin1Char('\n')); }
    // Numbers stand on the right, everything else on the left.
    Qt::Alignment alignment() const
    {
        return (format == CellFormat::Number || format == CellFormat::Money ? Qt::AlignRight : Qt::AlignLeft)
               | Qt::AlignVCenter;
    }
};

// The columns by their kind of data; field and title as written in the source.
inline GridColumn textColumn(const char *field, const char *title, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, CellFormat::Text, ColumnKind::Text};
}

inline GridColumn numberColumn(const char *field, const char *title, int width, CellFormat format = CellFormat::Number)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, format, ColumnKind::Float};
}

inline GridColumn smallIntColumn(const char *field, const char *title, int width, CellFormat format = CellFormat::Text)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, format, ColumnKind::SmallInt};
}

inline GridColumn dateColumn(const char *field, const char *title, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, CellFormat::Date, ColumnKind::DateTime};
}

} // namespace vk
