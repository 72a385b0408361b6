/*
 * Reads single TAVPARAM values through a Query. paramRowCondition builds the case-insensitive
 * WHERE lines, and ReadParamText2 runs the select, falls back to the default when no row is found,
 * and reports any failure itself.
 */
#include "paramtable.h"

#include "common/prompter.h"
#include "common/silentabort.h"
#include "database.h"
#include "query.h"
#include "queryops.h"
#include "sqlformat.h"

namespace vk {

QStringList paramRowCondition(const SqlFormat &format, const QString &name, const QString &variant)
{
    // Both sides are upper-cased: the columns by UPPER() and the given texts before quoting. So
    // "abc"/"x" finds a row stored as "ABC"/"X".
    return {QStringLiteral("where UPPER(PARAMNAME)=") + format.QuoteSqlString(name.toUpper()),
            QStringLiteral(" and UPPER(PARAMVARIANTE)=") + format.QuoteSqlString(variant.toUpper())};
}

QString ReadParamText2(Query &query, const QString &name, const QString &variant, const QString &def)
{
    QString result;
    try {
        ResetQuery(query);
        query.add(QStringLiteral("SELECT PARAMNAME,PARAMVARIANTE,PARAMTEXT2 FROM ~TAVPARAM"));
        // Name and variant go through the literal formatter, so that an
        // apostrophe cannot break or change the statement.
        query.sql() << paramRowCondition(query.database().format(), name, variant);
        OpenQuery(query);
        result = query.isEmpty() ? def : query.field(QStringLiteral("PARAMTEXT2")).asString();
    } catch (const std::exception &e) {
        // A DbError gives its engine message, a SilentAbort gives no text, and any other exception
        // gives its what() text.
        QString errorText;
        if (const auto *dbError = dynamic_cast<const DbError *>(&e))
            errorText = dbError->message();
        else if (!dynamic_cast<const SilentAbort *>(&e))
            errorText = QString::fromStdString(e.what());
        if (Prompter *prompter = query.database().prompter()) {
            prompter->beep();
            prompter->message(MsgIcon::Information,
                              QStringLiteral("Beim Lesen des Text2-Parameters + \"") + name + QLatin1Char('/')
                                  + variant + QStringLiteral("\" ist ein Fehler aufgetreten!\r\n") + errorText);
        }
        result.clear();
    }
    // Runs on both the success and the error path, so the query is reset before the result is
    // returned.
    ResetQuery(query);
    return result;
}

} // namespace vk
