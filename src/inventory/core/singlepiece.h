#pragma once

#include <QString>

namespace vk {

class Database;
class Query;

// What the single-piece rule reads of an article (MART).
struct SinglePieceArticle
{
    int singleArticle = 0;      // EINZELARTIKEL
    double rentalAvailable = 0; // BESTANDSOLL
    double rentalBlocked = 0;   // BESTANDNICHTDISP

    // The article of the query's current row; an empty query (an article
    // missing from MART) gives zeros.
    static SinglePieceArticle fromQuery(const Query &article);
};

// Whether a booking of the article counts as one individual piece: the
// article is managed as individual pieces (EINZELARTIKEL = 1), or, in the
// customer variant, it has exactly as many MARTEINZ rows as its rental book
// stock (BESTANDSOLL + BESTANDNICHTDISP, each rounded to a whole number).
// artnr is the booking's article number.
bool IsSinglePieceBooking(Database &db, bool customerVariant, const QString &artnr,
                          const SinglePieceArticle &article);

} // namespace vk
