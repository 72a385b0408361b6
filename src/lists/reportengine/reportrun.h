#pragma once

#include "reportdefinition.h"
#include "reportdocument.h"

#include <QDate>

namespace vk {
class Database;
class RegionalSettings;
}

namespace vk::report {

// Runs the report and its subreports on the connection and lays out the
// document. Throws ReportError; database errors end in SilentAbort after
// the connection's prompter has shown them.
ReportDocument runReportDefinition(const ReportDefinition &report, Database &connection, const QDate &runDate,
                                   const RegionalSettings &regional);

// The table name as it goes into a statement: owner parts as given, the
// table's own name in the case the database wants. Throws ReportError for
// anything that is no table name.
QString tableNameForSql(const QString &name, Database &connection);

} // namespace vk::report
