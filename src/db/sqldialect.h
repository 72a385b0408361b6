#pragma once

#include "connectionconfig.h"
#include "databasetype.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace vk {

class RegionalSettings;

enum class ColumnKind { Text, SmallInt, Integer, Float, DateTime, Identity };

// Upper case as the servers' UPPER makes it: each character by itself, so
// "ß" stays and no text changes its length.
QString SqlUpper(const QString &text);

// Everything in which the database types differ lives here: the Qt driver
// and its set-up, the case of table names, text and date literals, and the
// column types for creating the host tables.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect &forType(DatabaseType type);

    virtual DatabaseType type() const = 0;
    virtual QString defaultDriver() const = 0;

    // Called before the connection opens: connect options, file paths.
    virtual void prepareConnection(QSqlDatabase &db, const ConnectionConfig &config) const;
    // Called right after it opened; false with an error text when the
    // session could not be set up.
    virtual bool setUpSession(QSqlDatabase &db, QString *error) const;

    // Table names written after the owner marker.
    virtual QString tableNameCase(const QString &name) const { return name.toUpper(); }

    // A database server, reached over the network: a second connection
    // lets it work on one statement while the program reads another's rows.
    virtual bool isServer() const { return true; }

    // A SELECT that returns the storage engine of the table (schema may be
    // empty: the connection's) when that engine has no transactions, and
    // no row otherwise. Empty where every table has transactions.
    virtual QString engineWithoutTransactionsSql(const QString &, const QString &) const { return {}; }

    // Whether dates come back as ISO text rather than as date values.
    virtual bool storesDatesAsText() const { return false; }
    // With dates as text: for each column of a result just run, whether its
    // table declares it a date (true) or another type (false); nullopt for
    // a computed column, which declares nothing.
    virtual QList<std::optional<bool>> declaredDateColumns(const QSqlQuery &) const { return {}; }

    // Whether a backslash in a text literal is an escape character.
    virtual bool backslashEscapes() const { return false; }
    // A LIKE pattern in which the characters the engine treats as special,
    // beyond the jokers "%" and "_", stand for themselves.
    virtual QString likeLiteralChars(const QString &pattern) const { return pattern; }
    // A SELECT of the column from the table (written with its owner marker)
    // whose rows stay locked until the transaction ends: another transaction
    // locking them waits. Where writing transactions wait for each other
    // anyway, a plain SELECT.
    virtual QString lockRowsSelect(const QString &table, const QString &column, const QString &condition) const
    {
        return QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ")
               + condition + QStringLiteral(" FOR UPDATE");
    }
    // Whether every statement run outside a transaction costs one of its own
    // on the server, begun and committed around it (Qt's Firebird driver
    // does so): reads that belong together are then cheaper in one.
    virtual bool statementsOutsideTransactionsCommit() const { return false; }
    // Written after ORDER BY: the statement returns at most that many rows.
    virtual QString rowLimitClause(int rows) const
    {
        return QStringLiteral("FETCH FIRST %1 ROWS ONLY").arg(rows);
    }

    // Literal of a date (only the date part counts).
    virtual QString dateLiteral(const QDate &date, const RegionalSettings &regional) const = 0;
    // Literal written for "no date".
    virtual QString noDateLiteral() const { return QStringLiteral("NULL"); }
    // Literal for a null or zero date column read from a dataset.
    virtual QString nullDateFieldLiteral(const RegionalSettings &) const { return noDateLiteral(); }

    // Column type for creating tables; Identity is the database-assigned key.
    virtual QString columnType(ColumnKind kind, int width) const = 0;
    // Statements that make a table's key database-assigned, beyond the type.
    virtual QStringList identityStatements(const QString &, const QString &) const { return {}; }
    // The clause that returns the key of an inserted row, empty where the
    // driver reports it on its own.
    virtual QString returningClause(const QString &) const { return {}; }
    // The most items of one "in (...)" list for which the engine still finds
    // each row by the column's index. Past 256 items Firebird 3 gives that up
    // and walks another index (or the table) in every statement, which makes
    // a take-over's updates grow with the square of the bookings.
    virtual int indexedInListItems() const { return 1000; }
    // Appended to an ordered SELECT to read only count rows from offset on;
    // empty where the driver hands out rows one by one as they are read, so
    // that an open query needs no windows.
    virtual QString rowWindowClause(qint64, int) const { return {}; }
    // The whole-number quotient of an integer expression.
    virtual QString integerQuotient(const QString &expression, int divisor) const
    {
        return QStringLiteral("(%1)/%2").arg(expression).arg(divisor);
    }
    // A text as the engine's default comparison sees it: texts alike in this
    // form are equal in a join. Used where rows are matched in memory the
    // way a join of the server would match them.
    virtual QString comparedText(const QString &text) const { return text; }
};

} // namespace vk
