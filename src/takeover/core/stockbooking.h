#pragma once

#include "inventory/core/singlepiece.h"

#include <QString>
#include <QVariant>

namespace vk {

// The article of a booking, as far as the take-over needs it.
struct BookedArticle
{
    int kind = 0;            // ARTIKELART; a missing article counts as 0
    int batchObligation = 0; // CHARGENZWANG
    SinglePieceArticle singlePiece;
};

// A current booking with its article and the quantity of the article out
// on rental, read together before anything is written.
struct StockBooking
{
    qint64 protnr = 0;
    QVariant artnr;   // kept raw: one statement formats it as a field
    QVariant date;    // BUCHDATUM
    QVariant user;    // BUCHUSER
    QString inventarnr;
    int lfdnr = 0;    // LFDNR
    QString batch;    // CHARGENNR
    int mark = 0;     // INVENTURKENNZEICHEN
    double rental = 0;        // MENGE_MIETE
    double rentalBlocked = 0; // MENGE_MIETE_BESTANDNICHTDISP
    double sale = 0;          // MENGE_VERKAUF
    // Whether the join found the article by the same key the statements'
    // literal gives; otherwise article and rental are read by the literal.
    bool joined = false;
    BookedArticle article;
    double outOnRental = 0;
    QString literal;    // the article number as the statements give it
    QString comparable; // comparableKey of the article number

    QString artnrText() const { return artnr.toString(); }
    // Booked without an inventory number: its piece is found by article
    // and running number (none for an article without piece rows).
    bool byArticle() const { return inventarnr.trimmed().isEmpty(); }
};

} // namespace vk
