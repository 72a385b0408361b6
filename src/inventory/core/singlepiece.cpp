/*
 * Decides whether a booking counts as one individual piece. The article flag alone says yes.
 * Without the flag, only the customer variant counts the article's MARTEINZ rows and compares that
 * count with its rounded rental stock.
 */
#include "singlepiece.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

#include <cmath>

namespace vk {

SinglePieceArticle SinglePieceArticle::fromQuery(const Query &article)
{
    SinglePieceArticle result;
    result.singleArticle = article.field(QStringLiteral("EINZELARTIKEL")).asInteger();
    result.rentalAvailable = article.field(QStringLiteral("BESTANDSOLL")).asFloat();
    result.rentalBlocked = article.field(QStringLiteral("BESTANDNICHTDISP")).asFloat();
    return result;
}

bool IsSinglePieceBooking(Database &db, bool customerVariant, const QString &artnr,
                          const SinglePieceArticle &article)
{
    if (article.singleArticle == 1)
        return true;
    if (!customerVariant)
        return false;
    // Some installations keep individual pieces without the article flag:
    // there every unit of the book stock has its own piece row.
    Query count(db, QStringLiteral("qryEinzelAnzahl"));
    OpenSql(count, {QStringLiteral("select count(*) AS ANZAHL from ~MARTEINZ where ARTNR = ")
                    + db.format().QuoteSqlString(artnr)});
    // Read as a 64-bit number, so a large count is not cut short.
    const qint64 pieces = count.field(QStringLiteral("ANZAHL")).value().toLongLong();
    count.close();
    // Each stock is rounded on its own, half away from zero: 2.5 and 0.4 give 3 and 0, so exactly
    // 3 piece rows are needed.
    return pieces == std::llround(article.rentalAvailable) + std::llround(article.rentalBlocked);
}

} // namespace vk
