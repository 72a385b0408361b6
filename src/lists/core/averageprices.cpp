/*
 * Reads the DEKPREIS value rows of one inventory into two hashes, company rows by article number
 * and branch rows by article number plus branch. Lookups then try the branch row, then the company
 * row, then the current price.
 */
#include "averageprices.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "inventory/core/codes.h"

namespace vk {

AveragePrices AveragePrices::read(Database &db, const QString &inventoryName)
{
    // A null branch pointer means no branch condition, so every branch's rows are read.
    return read(db, inventoryName, nullptr);
}

AveragePrices AveragePrices::read(Database &db, const QString &inventoryName, const QString &onlyBranch)
{
    // The address of the reference stays valid for the whole call.
    return read(db, inventoryName, &onlyBranch);
}

AveragePrices AveragePrices::read(Database &db, const QString &inventoryName, const QString *onlyBranch)
{
    const SqlFormat &f = db.format();
    QStringList lines{QStringLiteral("select ARTNR, FILIALE, DEKPREIS from ~INVENTURWERT"),
                      QStringLiteral("where INVENTURNAME=") + f.QuoteSqlString(inventoryName)};
    // With a branch, the company rows are read too, so price() can fall back on them.
    if (onlyBranch)
        lines << QStringLiteral("and FILIALE in (") + f.QuoteSqlString(*onlyBranch) + QLatin1Char(',')
                     + f.QuoteSqlString(kCompanyBranch) + QLatin1Char(')');
    Query q(db, QStringLiteral("qryInventurWertDek"));
    // The rows are walked once from first to last.
    q.setUnidirectional(true);
    OpenSql(q, lines);
    AveragePrices prices;
    for (; !q.eof(); q.next()) {
        const Field artnr = q.field(0);
        const Field price = q.field(2);
        // A row without a price leaves the article to the next source.
        if (artnr.isNull() || price.isNull())
            continue;
        const QString branch = q.field(1).asString();
        // Company rows go into their own hash; every other branch value is keyed with its article.
        if (branch == kCompanyBranch)
            prices.m_company.insert(artnr.asString(), price.asFloat());
        else
            prices.m_branches.insert(branchKey(artnr.asString(), branch), price.asFloat());
    }
    return prices;
}

QString AveragePrices::branchKey(const QString &artnr, const QString &branch)
{
    // The separator character keeps "A"+"BC" and "AB"+"C" apart as keys.
    return artnr + QChar(0x1F) + branch;
}

double AveragePrices::price(const QString &artnr, const QString &branch, double current) const
{
    // No branch rows or no branch given skips straight to the company lookup. For example, article
    // 4711 in branch 02 takes the 02 row, else the company row, else current.
    if (!m_branches.isEmpty() && !branch.isEmpty()) {
        const auto it = m_branches.constFind(branchKey(artnr, branch));
        if (it != m_branches.cend())
            return *it;
    }
    const auto it = m_company.constFind(artnr);
    return it != m_company.cend() ? *it : current;
}

} // namespace vk
