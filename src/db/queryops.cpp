/*
 * Every open or execute runs down one path here. Owner-marked table names in the SQL are
 * rewritten, and the database's busy flag is raised around the driver call. A DbError is then
 * logged, shown once through the prompter if the database has one, and turned into SilentAbort, or
 * into LockConflict where the database retries those. DbAction keeps a per-thread stack of
 * descriptions, so DbErrorHeading can open the message with the innermost action still alive.
 */
#include "queryops.h"

#include "common/errorlog.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "database.h"
#include "ownerresolver.h"
#include "query.h"

#include <QRegularExpression>

namespace vk {

namespace {

QStringList &actionStack()
{
    // One stack per thread, so nested DbAction scopes on one thread never see another thread's
    // descriptions; scopes must end in reverse order of creation, as locals do.
    thread_local QStringList stack;
    return stack;
}

} // namespace

DbAction::DbAction(const QString &description)
{
    actionStack().append(description);
}

DbAction::~DbAction()
{
    actionStack().removeLast();
}

QString DbAction::current()
{
    return actionStack().isEmpty() ? QString() : actionStack().last();
}

QString DbErrorHeading(const QString &statement)
{
    const QString action = DbAction::current();
    if (!action.isEmpty())
        return action;
    // With no action, only a statement starting with SELECT or WITH (any case, leading blanks
    // allowed) counts as reading: "  with t as ..." reads, "UPDATE ..." writes.
    static const QRegularExpression reading(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return reading.match(statement).hasMatch()
               ? QStringLiteral("Beim Lesen aus der Datenbank ist ein Fehler aufgetreten.")
               : QStringLiteral("Beim Schreiben in die Datenbank ist ein Fehler aufgetreten.");
}

namespace {

void resolveOwners(Query &query)
{
    const Database &db = query.database();
    query.setSql(ResolveTableOwners(query.sql(), db.tablePrefix(), db.type()));
}

} // namespace

void ReportAndAbort(Query &query, const DbError &error, const QString &detail)
{
    // Thrown before logging, so an attempt that will be repeated leaves no log entry or warning.
    if (error.lockConflict() && query.database().retriesLockConflicts())
        throw LockConflict();
    const QString statement = query.sqlText();
    const QString heading = DbErrorHeading(statement);
    ErrorLog::append(heading, error.message(), statement);
    if (Prompter *prompter = query.database().prompter())
        prompter->message(MsgIcon::Warning, heading + QStringLiteral("\n\nMeldung der Datenbank:\n")
                                                + error.message() + detail);
    throw SilentAbort();
}

namespace {

// Runs the step with the busy indicator on, and restores it however it ends.
template<typename Step>
void whileBusy(const Database &db, Step step)
{
    db.setBusy(true);
    try {
        step();
    } catch (...) {
        db.setBusy(false);
        throw;
    }
    db.setBusy(false);
}

} // namespace

bool OpenSql(Query &query, const QStringList &lines)
{
    try {
        query.close();
        query.setSql(lines);
        query.disableControls();
        whileBusy(query.database(), [&] {
            resolveOwners(query);
            try {
                // Controls are re-enabled before rethrowing, so a failed open does not leave them
                // disabled; the outer catch then reports.
                query.openRaw();
            } catch (...) {
                query.enableControls();
                throw;
            }
            query.enableControls();
        });
    } catch (const DbError &e) {
        ReportAndAbort(query, e);
    }
    return true;
}

bool OpenQuery(Query &query)
{
    query.close();
    // Here the rewrite runs outside the try, on the lines the caller set.
    resolveOwners(query);
    try {
        whileBusy(query.database(), [&] { query.openRaw(); });
    } catch (const DbError &e) {
        // The warning also names the table and shows the SQL text.
        ReportAndAbort(query, e, QStringLiteral("\n\nTabelle: ") + query.name()
                                  + QStringLiteral("\n\n") + query.sqlText()
                                  + QStringLiteral("\r\r"));
    }
    return true;
}

bool ExecSql(Query &query, const QStringList &lines)
{
    query.close();
    query.setSql(lines);
    try {
        whileBusy(query.database(), [&] {
            resolveOwners(query);
            query.execRaw();
        });
    } catch (const DbError &e) {
        ReportAndAbort(query, e);
    }
    return true;
}

// Unlike the others, it neither closes the query nor raises the busy flag.
void ExecQuery(Query &query)
{
    resolveOwners(query);
    try {
        query.execRaw();
    } catch (const DbError &e) {
        ReportAndAbort(query, e);
    }
}

void ResetQuery(Query &query)
{
    query.close();
    query.sql().clear();
}

} // namespace vk
