#pragma once

#include "sqldialect.h"

#include <QList>
#include <QString>

namespace vk {

class Prompter;
class SqlFormat;

// The column a search runs in: its name as the query returns it and its
// data kind (Text, SmallInt or Float; Integer counts as SmallInt, every
// other kind as Text).
struct SearchColumn
{
    QString fieldName;
    ColumnKind kind = ColumnKind::Text;
};

// The marker a caller types to get a condition that is never true.
inline const QString kEmptySearchMarker = QStringLiteral("##LEERSTRING##");

// One SQL condition, connector first, for what the user typed into a search
// field: "*" and "?" are jokers, a trailing "+" or "-" on a number asks for
// at least or at most. Typed text reaches the statement only through the
// literal formatters of format, whose database type decides the form.
// Input that cannot be used gives a condition that is never true.
QString BuildSearchCondition(const SqlFormat &format, const SearchColumn &column, const QString &searchText,
                             const QString &connector, const QString &tablePrefix);

// One column of the IntelliSuche.
struct IntelliSearchColumn
{
    QString caption;
    QString expression; // such as "MART.ARTNR"
    bool ticked = false;
};

struct FieldListCondition
{
    QString condition; // without connector; empty when no column is ticked
    int columnCount = 0;
};

// Rows in which any ticked column contains the text anywhere, without
// regard to case. Without a ticked column the condition is empty and the
// prompter (when given) tells the user to tick one.
FieldListCondition BuildFieldListCondition(const SqlFormat &format, const QList<IntelliSearchColumn> &columns,
                                           const QString &searchText, Prompter *prompter);

} // namespace vk
