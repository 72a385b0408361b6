/*
 * Lists the articles whose current average purchase price no longer matches the price frozen in an
 * inventory's value row, and lets the user overwrite the frozen price with the current one. The
 * query lines are meant for a Query that LoadDekDifferences resets and opens. A correction first
 * gets the user's confirmation and a remark through the Prompter. Only then does it open a
 * transaction, so no transaction is held while the user types. Inside that one transaction, the
 * frozen price, date, user and remark go to the correction columns before the price itself is
 * replaced.
 */
#include "dekdifferences.h"

#include "common/prompter.h"
#include "common/regionalsettings.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

namespace {

QString money(double value, const RegionalSettings &regional)
{
    return regional.formatNumber(value, 2, true);
}

// The column takes 50 characters; a longer remark is cut, never inside a
// character.
QString storableRemark(const QString &remark)
{
    QString text = remark.trimmed();
    // Example: a trimmed remark of 60 characters whose 50th character is the first half of a
    // surrogate pair keeps 49 characters, so the pair is dropped whole rather than split.
    // Otherwise exactly 50 are kept, and a remark of 50 or fewer stays as it is.
    if (text.size() > kDekRemarkLength)
        text.truncate(text.at(kDekRemarkLength - 1).isHighSurrogate() ? kDekRemarkLength - 1 : kDekRemarkLength);
    return text;
}

} // namespace

// The inventory name and branch sit in the join condition, so each article is compared only with
// the value row of that inventory and branch. An article without such a row gets a null frozen
// price, the comparison is not true for it, and it is not listed.
QStringList dekDifferencesQuery(const SqlFormat &f, const QString &inventoryName, const QString &branch)
{
    return {QStringLiteral("select MART.ARTNR, MART.TYP, MART.BEZEICHNUNG, MART.DEKPREIS as MART_DEKPREIS,"),
            QStringLiteral("INVENTURWERT.ID as INVENTURWERT_ID,INVENTURWERT.DEKPREIS as INVENTURWERT_DEKPREIS,"
                           " INVENTURWERT.DEKPREIS_KORR_ORIGINAL, INVENTURWERT.DEKPREIS_KORR_AM,"
                           " INVENTURWERT.DEKPREIS_KORR_VON, INVENTURWERT.DEKPREIS_KORR_BEM"),
            QStringLiteral("from ~MART MART"),
            QStringLiteral("left outer join ~INVENTURWERT INVENTURWERT on INVENTURWERT.ARTNR=MART.ARTNR and INVENTURWERT.INVENTURNAME=")
                + f.QuoteSqlString(inventoryName),
            QStringLiteral("and INVENTURWERT.FILIALE=") + f.QuoteSqlString(branch),
            QStringLiteral("where MART.DEKPREIS <> INVENTURWERT.DEKPREIS"), QStringLiteral("order by MART.ARTNR")};
}

void LoadDekDifferences(Query &query, const QString &inventoryName, const QString &branch)
{
    ResetQuery(query);
    // The lines are added in order; the SQL text is complete only with all of them.
    for (const QString &line : dekDifferencesQuery(query.database().format(), inventoryName, branch))
        query.add(line);
    OpenQuery(query);
}

QStringList valueTableInventoryNames(Database &db)
{
    Query q(db, QStringLiteral("qry1"));
    // Distinct with order by gives each name once, sorted; an empty value table gives an empty
    // list.
    OpenSql(q, {QStringLiteral("select distinct INVENTURNAME from ~INVENTURWERT order by INVENTURNAME")});
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(QStringLiteral("INVENTURNAME")).asString();
    return names;
}

QString dekCorrectionQuestion(double frozen, double current, const RegionalSettings &regional)
{
    return QStringLiteral("Hiermit wird der festgeschrieben DEK ") + money(frozen, regional) + QStringLiteral("\r\n")
           + QStringLiteral("durch den aktuellen Artikel-DEK ") + money(current, regional) + QStringLiteral("\r\n")
           + QStringLiteral("\r\n")
           + QStringLiteral("überschrieben. Der festgeschriebene DEK wird in die Spalte \"Korr.Original\" kopiert!")
           + QStringLiteral("\r\n") + QStringLiteral("Wollen Sie das jetzt ausführen?");
}

bool CorrectFrozenDek(Database &db, Prompter &prompter, const DekDifferenceRow &row, const QString &userShortName,
                      const QDate &today)
{
    const RegionalSettings &regional = db.regional();
    const double frozen = Field(row.frozenPrice, regional).asFloat();
    const double current = Field(row.currentPrice, regional).asFloat();
    // Declining returns before anything is written or any transaction is opened.
    if (!prompter.confirm(dekCorrectionQuestion(frozen, current, regional)))
        return false;
    const std::optional<QString> remark =
        prompter.inputText(QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung eingeben"), QString());
    // Only a cancelled dialog stops here; an empty remark is still stored.
    if (!remark)
        return false;
    const SqlFormat &f = db.format();
    // The row id is formatted once as an integer field and used in the where clause of both
    // updates.
    const QString id = f.SqlIntField(Field(row.valueRowId, regional));
    Query q(db, QStringLiteral("qryDekDiffKorr"));
    // The correction columns without the new price would claim a correction
    // that never happened.
    Transaction transaction(db);
    // The frozen price is copied to DEKPREIS_KORR_ORIGINAL before the second update overwrites
    // DEKPREIS, so the old value survives the correction.
    ExecSql(q, {QStringLiteral("update ~INVENTURWERT set DEKPREIS_KORR_ORIGINAL=") + f.SqlFloat(frozen) + QLatin1Char(','),
                QStringLiteral("DEKPREIS_KORR_AM=") + f.SqlDate(today) + QLatin1Char(','),
                QStringLiteral("DEKPREIS_KORR_VON=") + f.QuoteSqlString(userShortName) + QLatin1Char(','),
                QStringLiteral("DEKPREIS_KORR_BEM=") + f.QuoteSqlString(storableRemark(*remark)),
                QStringLiteral("where ID=") + id});
    ExecSql(q, {QStringLiteral("update ~INVENTURWERT set DEKPREIS=") + f.SqlFloat(current), QStringLiteral("where ID=") + id});
    // Reached only after both updates ran; then the transaction is committed.
    transaction.commit();
    return true;
}

} // namespace vk
