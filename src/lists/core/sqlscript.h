#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vk {

class Database;
class Prompter;

// Cuts a script into statements at terminator lines: a line starting with
// "/" (but not "/*") or with "GO" in any case. Lines starting with "/*" or
// "--" and empty lines are left out; every other line belongs to the
// statement as it is. Lines after the last terminator are no statement.
QList<QStringList> SplitSqlScript(const QStringList &lines);

// Runs the statements of a script one after the other, exactly as written
// (no owner markers are replaced, nothing is formatted), and collects the
// outcome of each: rows affected, a tab-separated result table, or the
// error. An error does not stop the script.
class SqlScriptRunner
{
public:
    SqlScriptRunner(Database &db, Prompter &prompter);

    // Called with true before a statement runs and false after it.
    void setRunningHook(std::function<void(bool)> hook) { m_running = std::move(hook); }

    // The result lines of the whole script.
    QStringList run(const QStringList &scriptLines);
    // The result lines of one statement.
    QStringList runStatement(const QStringList &statement);

private:
    Database &m_db;
    Prompter &m_prompter;
    std::function<void(bool)> m_running;
};

// The result area's lines for a refused or failed statement.
QStringList sqlErrorLines(const QString &error);

} // namespace vk
