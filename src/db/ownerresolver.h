#pragma once

#include "databasetype.h"

#include <QString>
#include <QStringList>

namespace vk {

// The table name written after the "~" marker at markerIndex (0-based) of
// the statement, in the case the database type wants; empty when a blank
// follows the marker.
QString ExtractMarkedTableName(const QString &statement, qsizetype markerIndex, DatabaseType type);

// Replaces each "~" marker that stands where table names are written by the
// table prefix; markers in conditions and values stay.
QString ResolveTableOwners(const QString &statement, const QString &tablePrefix, DatabaseType type);

// The same on statement lines: each line followed by CR LF makes the text.
QStringList ResolveTableOwners(const QStringList &lines, const QString &tablePrefix, DatabaseType type);

} // namespace vk
