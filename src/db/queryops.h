#pragma once

#include <QStringList>

namespace vk {

class DbError;
class Query;

// The five operations through which every statement runs. They rewrite the
// owner-marked table names, show that the database works, and turn a
// database error into one warning followed by the silent cancellation
// (SilentAbort): a call that returns has succeeded.

// Replaces the query's SQL by the lines and opens it.
bool OpenSql(Query &query, const QStringList &lines);
// Opens a query whose lines the caller has set.
bool OpenQuery(Query &query);
// Replaces the query's SQL by the lines and executes it.
bool ExecSql(Query &query, const QStringList &lines);
// Executes a query whose lines the caller has set.
void ExecQuery(Query &query);
// Closes the query and clears its lines.
void ResetQuery(Query &query);

// What the program is doing, said first in every database error message
// while the scope lives (innermost scope wins): "Beim Lesen der Filialen
// ist ein Fehler aufgetreten." Without one the message says whether the
// program was reading or writing.
class DbAction
{
public:
    explicit DbAction(const QString &description);
    ~DbAction();
    DbAction(const DbAction &) = delete;
    DbAction &operator=(const DbAction &) = delete;

    static QString current();
};

// The German sentence that opens the message of a database error of the
// statement: the current action, or reading/writing.
QString DbErrorHeading(const QString &statement);

// Shows the database error once and cancels silently; a lock conflict
// inside a retried action is thrown on for the retry instead.
[[noreturn]] void ReportAndAbort(Query &query, const DbError &error, const QString &detail = QString());

} // namespace vk
