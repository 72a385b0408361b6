#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace vk {

class Query;

// A batch of an article as the batch list shows it.
struct CaptureBatch
{
    QString number;  // CHARGENNR
    double stock = 0; // AKTBESTAND
    QDate received;  // ERFDAT
};

// The article's batches, newest first.
QList<CaptureBatch> loadCaptureBatches(Query &query, const QString &articleNumber);

// An open production-order position that consumes the article.
struct ProductionPosition
{
    int orderNumber = 0;     // AUFTRNR
    int position = 0;        // POSNR
    int status = 0;          // FERAGPOS.STATUSNR
    double required = 0;     // GESSOLLMENGE
    double consumed = 0;     // GESISTMENGE
    double rest = 0;         // RESTMENGE
    QString finishedDescription; // AUFTRBEZ
    QString finishedArticle;     // FERTIGARTNR
    double orderQuantity = 0;    // MENGESOLL
    double finishedQuantity = 0; // MENGEFERTIG
    QDate plannedStart;          // BEGINNSOLLDAT
    QDate plannedFinish;         // FERTIGSOLLDAT
};

// The quantity of the article that open production orders still need
// (positions with a set mark of 3 or more do not count); 0 when none.
double productionReservation(Query &query, const QString &articleNumber);

// The open positions of the article (status 5 left out), by order number.
QList<ProductionPosition> productionPositions(Query &query, const QString &articleNumber);

// Archives the production order: head and positions get status 101.
// Does nothing for an order number of 0 or less.
void archiveProductionOrder(Query &query, int orderNumber);

} // namespace vk
