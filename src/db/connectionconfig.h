#pragma once

#include "databasetype.h"

#include <QString>

namespace vk {

// Where and how to reach the database named by the settings file's alias.
struct ConnectionConfig
{
    DatabaseType type = DatabaseType::Sqlite;
    QString driver;       // Qt driver; empty: the dialect's default
    QString host;
    int port = 0;
    QString databaseName; // database name, file (SQLite, Firebird) or ODBC connection string
    QString user;
    QString password;
    QString options;      // extra driver connect options

    friend bool operator==(const ConnectionConfig &, const ConnectionConfig &) = default;
};

} // namespace vk
