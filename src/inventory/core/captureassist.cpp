/*
 * Reads the data the capture page shows beside an article: its batches from MARTCHARGEN, and the
 * open production-order positions from FERAGPOS and FERAGKOP that will still consume it. It can
 * also archive a production order. Each read opens the given query, copies the rows into plain
 * structs and closes the query, so the same Query can be passed to these functions one after
 * another.
 */
#include "captureassist.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"

namespace vk {

QList<CaptureBatch> loadCaptureBatches(Query &query, const QString &articleNumber)
{
    // Ordering by ID descending puts the batches entered last first; ERFDAT plays no part in the
    // order.
    OpenSql(query, {QStringLiteral("select CHARGENNR,AKTBESTAND,ERFDAT from ~MARTCHARGEN where ARTNR=")
                    + query.database().format().QuoteSqlString(articleNumber) + QStringLiteral(" order by ID DESC")});
    QList<CaptureBatch> batches;
    for (; !query.eof(); query.next()) {
        batches.append({query.field(QStringLiteral("CHARGENNR")).asString(),
                        query.field(QStringLiteral("AKTBESTAND")).asFloat(),
                        query.field(QStringLiteral("ERFDAT")).asDate()});
    }
    query.close();
    return batches;
}

double productionReservation(Query &query, const QString &articleNumber)
{
    // Only positions still short count, each adding its target minus its actual quantity: a
    // position with 10 required and 4 consumed adds 6. Positions with a set mark of 3 or more, or
    // a status of 100 or more, are left out, so orders archived with 101 never count.
    OpenSql(query, {QStringLiteral("SELECT SUM(GESSOLLMENGE-GESISTMENGE) AS GESMENGE FROM ~FERAGPOS WHERE ARTNR=")
                    + query.database().format().QuoteSqlString(articleNumber)
                    + QStringLiteral(" AND GESSOLLMENGE > GESISTMENGE AND SETKENNZCH < 3 AND STATUSNR < 100")});
    const double reserved = query.field(QStringLiteral("GESMENGE")).asFloat();
    query.close();
    return reserved;
}

QList<ProductionPosition> productionPositions(Query &query, const QString &articleNumber)
{
    // The left outer join keeps a position whose order head is missing; its head fields then come
    // back empty. Unlike the reservation, this list also drops status 5 but does not filter on the
    // set mark.
    OpenSql(query,
            {QStringLiteral("SELECT  FERAGPOS.AUFTRNR, FERAGPOS.POSNR, FERAGPOS.STATUSNR, "
                            "FERAGPOS.GESSOLLMENGE,FERAGPOS.GESISTMENGE ,"),
             QStringLiteral("FERAGKOP.AUFTRBEZ , FERAGKOP.FERTIGARTNR ,"),
             QStringLiteral("FERAGKOP.MENGESOLL , FERAGKOP.MENGEFERTIG ,GESSOLLMENGE-GESISTMENGE AS RESTMENGE,"),
             QStringLiteral("FERAGKOP.BEGINNSOLLDAT , FERAGKOP.FERTIGSOLLDAT"),
             QStringLiteral("FROM ~FERAGPOS FERAGPOS"),
             QStringLiteral("left outer join ~FERAGKOP FERAGKOP on FERAGKOP.AUFTRNR=FERAGPOS.AUFTRNR"),
             QStringLiteral("WHERE ARTNR=") + query.database().format().QuoteSqlString(articleNumber),
             QStringLiteral("AND GESSOLLMENGE > GESISTMENGE AND FERAGPOS.STATUSNR <> 5 and FERAGPOS.STATUSNR < 100"),
             QStringLiteral("ORDER BY FERAGPOS.AUFTRNR")});
    QList<ProductionPosition> positions;
    for (; !query.eof(); query.next()) {
        ProductionPosition p;
        p.orderNumber = query.field(QStringLiteral("AUFTRNR")).asInteger();
        p.position = query.field(QStringLiteral("POSNR")).asInteger();
        p.status = query.field(QStringLiteral("STATUSNR")).asInteger();
        p.required = query.field(QStringLiteral("GESSOLLMENGE")).asFloat();
        p.consumed = query.field(QStringLiteral("GESISTMENGE")).asFloat();
        p.rest = query.field(QStringLiteral("RESTMENGE")).asFloat();
        p.finishedDescription = query.field(QStringLiteral("AUFTRBEZ")).asString();
        p.finishedArticle = query.field(QStringLiteral("FERTIGARTNR")).asString();
        p.orderQuantity = query.field(QStringLiteral("MENGESOLL")).asFloat();
        p.finishedQuantity = query.field(QStringLiteral("MENGEFERTIG")).asFloat();
        p.plannedStart = query.field(QStringLiteral("BEGINNSOLLDAT")).asDate();
        p.plannedFinish = query.field(QStringLiteral("FERTIGSOLLDAT")).asDate();
        positions.append(p);
    }
    query.close();
    return positions;
}

void archiveProductionOrder(Query &query, int orderNumber)
{
    if (orderNumber <= 0)
        return;
    // The two updates run as separate statements on the caller's query. Status 101 takes the order
    // out of both reads above, which only take statuses below 100.
    const QString number = query.database().format().SqlInt(orderNumber);
    ExecSql(query, {QStringLiteral("update ~FERAGKOP set STATUSNR=101 where AUFTRNR=") + number});
    ExecSql(query, {QStringLiteral("update ~FERAGPOS set STATUSNR=101 where AUFTRNR=") + number});
}

} // namespace vk
