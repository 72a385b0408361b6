#pragma once

#include <QString>
#include <QStringList>

namespace vk {

class Query;
class SqlFormat;

// Condition lines that address one row of TAVPARAM by name and variant,
// without regard to case.
QStringList paramRowCondition(const SqlFormat &format, const QString &name, const QString &variant);

// The second value of a TAVPARAM row; the default when the row is missing,
// the empty text after a database error (which is reported twice: by the
// query layer and by this reader).
QString ReadParamText2(Query &query, const QString &name, const QString &variant, const QString &def);

} // namespace vk
