/*
 * Runs a SQL script statement by statement and turns each outcome into lines for a result area.
 * SplitSqlScript cuts the script at terminator lines, run passes each piece to runStatement, and
 * runStatement executes it on a freshly reset qrySQL query. Each statement yields the affected row
 * count, a tab-separated result table or error lines. A DbError is caught per statement, so later
 * statements still run.
 */
#include "sqlscript.h"

#include "common/prompter.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

namespace {

// Underlines are cut from this string to the length of their field name, so a name longer than the
// string gets a shorter underline.
const QString kDashes = QStringLiteral("----------------------------------");

bool isTerminator(const QString &line)
{
    return (line.startsWith(QLatin1Char('/')) && !line.startsWith(QLatin1String("/*")))
           || line.left(2).toUpper() == QLatin1String("GO");
}

// Field names and underlines, then one line per row; every cell ends with
// a tab, so the lines paste into a spreadsheet.
QStringList resultTable(Query &query)
{
    QString header;
    QString underline;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const QString name = query.fieldName(i);
        header += name + QLatin1Char('\t');
        underline += kDashes.left(name.size()) + QLatin1Char('\t');
    }
    QStringList lines{header, underline};
    for (; !query.eof(); query.next()) {
        QString line;
        for (int i = 0; i < query.fieldCount(); ++i)
            line += query.field(i).asString() + QLatin1Char('\t');
        lines << line;
    }
    return lines;
}

bool isSkipped(const QString &line)
{
    return line.isEmpty() || line.startsWith(QLatin1String("/*")) || line.startsWith(QLatin1String("--"));
}

} // namespace

QList<QStringList> SplitSqlScript(const QStringList &lines)
{
    QList<QStringList> statements;
    QStringList buffer;
    for (const QString &line : lines) {
        if (isSkipped(line))
            continue;
        // The terminator itself is dropped; two terminators in a row hand on an empty statement.
        if (isTerminator(line)) {
            statements << buffer;
            buffer.clear();
            continue;
        }
        buffer << line;
    }
    return statements;
}

QStringList sqlErrorLines(const QString &error)
{
    // The error text is followed by a line break of its own.
    return {QStringLiteral("Fehler:"), error, QString()};
}

SqlScriptRunner::SqlScriptRunner(Database &db, Prompter &prompter)
    : m_db(db)
    , m_prompter(prompter)
{
}

QStringList SqlScriptRunner::run(const QStringList &scriptLines)
{
    QStringList result;
    for (const QStringList &statement : SplitSqlScript(scriptLines))
        result += runStatement(statement);
    return result;
}

QStringList SqlScriptRunner::runStatement(const QStringList &statement)
{
    static const QString refused = QStringLiteral("Das DELETE-Kommando (löschen) wird nicht unterstützt!");
    Query query(m_db, QStringLiteral("qrySQL"));
    ResetQuery(query);
    query.setSql(statement);
    if (m_running)
        m_running(true);
    QStringList result;
    // Only the first line, uppercased, decides: DELETE anywhere in it refuses the statement,
    // SELECT opens a result set, anything else is executed and reported by affected rows.
    const QString firstLine = statement.value(0).toUpper();
    try {
        if (firstLine.contains(QLatin1String("DELETE"))) {
            m_prompter.message(MsgIcon::Error, refused);
            throw DbError(refused);
        }
        if (query.sqlText().trimmed().isEmpty())
            throw DbError(QStringLiteral("Die SQL-Anweisung ist leer."));
        m_db.setBusy(true);
        if (!firstLine.contains(QLatin1String("SELECT"))) {
            query.execRaw();
            result << QStringLiteral("--- Erfolgreich, %1 Datensätze betroffen --------------").arg(query.rowsAffected());
        } else {
            query.openRaw();
            if (query.fieldCount() == 0)
                throw DbError(QStringLiteral("Die Anweisung liefert keine Datenmenge."));
            result += resultTable(query);
        }
        m_db.setBusy(false);
    } catch (const DbError &e) {
        // The busy flag is cleared on this path too, so a failing statement does not leave the
        // database marked busy, and the error joins the result instead of ending the script.
        m_db.setBusy(false);
        m_prompter.beep();
        result += sqlErrorLines(e.message());
    }
    ResetQuery(query);
    if (m_running)
        m_running(false);
    return result;
}


} // namespace vk
