#pragma once

#include "db/sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vk {

class Database;

// The host system's tables as far as this program and its demo data use
// them: columns with their types and widths, keys and lookup indexes.
struct HostColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int width = 0; // text columns only
};

struct HostIndex
{
    QStringList columns;
    bool unique = false;
};

struct HostTable
{
    QString name;
    QList<HostColumn> columns;
    QStringList primaryKey; // empty where a database-assigned key column is the key
    QList<HostIndex> indexes;

    const HostColumn *column(const QString &columnName) const;
};

// Every host table, in the order they are created.
const QList<HostTable> &hostTables();
const HostTable *findHostTable(const QString &name);

// The statements that create one table and its indexes, with "~"-marked
// table names.
QStringList createTableStatements(const HostTable &table, const SqlDialect &dialect);

// Creates all host tables through the query layer, so the table prefix and
// the engine's case of table names apply. A database error has been shown
// through the database's prompter when this throws SilentAbort.
void createHostSchema(Database &db);

// Host tables that exist in the connected database (names as in hostTables()).
QStringList existingHostTables(Database &db);
// Drops the host tables that exist.
void dropHostSchema(Database &db);

} // namespace vk
