/*
 * Reads and writes the blind-counting switch kept in the TAVPARAM parameter table, where a row for
 * an access level overrides the installation-wide row. Reads go through rowValue, which tells an
 * absent row apart from one that says off. Writes replace the row in one transaction that is run
 * again on a lock conflict.
 */
#include "blindcount.h"

#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

namespace {

// Case and surrounding blanks are ignored: " ja " is on, while "0", "N" and any other text are
// off.
bool switchedOn(const QString &text)
{
    const QString value = text.trimmed().toUpper();
    return value == QLatin1String("1") || value == QLatin1String("J") || value == QLatin1String("JA")
           || value == QLatin1String("TRUE");
}

// The value of the row, nullopt without one.
std::optional<bool> rowValue(Query &query, const QString &variant)
{
    OpenSql(query, {QStringLiteral("SELECT PARAMTEXT1 FROM ~TAVPARAM ")
                        + paramRowCondition(query.database().format(), kBlindCountParamName, variant).join(QString())});
    std::optional<bool> value;
    // An absent row stays nullopt so that the caller can fall back to the installation value.
    if (!query.isEmpty())
        value = switchedOn(query.field(QStringLiteral("PARAMTEXT1")).asString());
    query.close();
    return value;
}

} // namespace

QString blindCountLevelVariant(int accessLevel)
{
    return kBlindCountParamVariant + QString::number(accessLevel);
}

bool blindCountingFor(Query &query, int accessLevel)
{
    // A level row wins even when it says off: with the installation row at 1 and the level 8 row
    // at 0, level 8 counts openly.
    if (const std::optional<bool> level = rowValue(query, blindCountLevelVariant(accessLevel)))
        return *level;
    return rowValue(query, kBlindCountParamVariant).value_or(false);
}

void setBlindCounting(Query &query, bool on, std::optional<int> accessLevel)
{
    // Delete then insert leaves a single row for the variant, and the variant is stored
    // upper-cased.
    const QString variant = accessLevel ? blindCountLevelVariant(*accessLevel) : kBlindCountParamVariant;
    const SqlFormat &f = query.database().format();
    const QStringList condition = paramRowCondition(f, kBlindCountParamName, variant);
    RetryOnLockConflict(query.database(), [&] {
        Transaction transaction(query.database());
        ExecSql(query, {QStringLiteral("delete from ~TAVPARAM ") + condition.at(0), condition.at(1)});
        ExecSql(query, {QStringLiteral("insert into ~TAVPARAM (PARAMNAME,PARAMVARIANTE,PARAMTEXT1) Values ("),
                        f.QuoteSqlString(kBlindCountParamName) + QLatin1Char(',') + f.QuoteSqlString(variant.toUpper())
                            + QLatin1Char(',') + f.QuoteSqlString(on ? QStringLiteral("1") : QStringLiteral("0"))
                            + QLatin1Char(')')});
        transaction.commit();
    });
}

} // namespace vk
