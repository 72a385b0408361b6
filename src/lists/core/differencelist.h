#pragma once

#include "listdata.h"
#include "listoptions.h"

#include <QList>
#include <QString>
#include <cmath>
#include <QStringList>

namespace vk {

class Database;
class Prompter;
class SqlFormat;

// The difference list ("Differenzliste"): the articles whose counts differ
// from the book stock or that were not counted, with their missing pieces,
// and the current bookings whose number belongs to no piece.
//
// Writes the list into the list folder and returns the file's path; an
// empty text when the list file could not be created (the message has
// been shown). A database error ends it with SilentAbort after its
// message, a write error raises ListWriteError; the list file is closed
// either way.
QString WriteDifferenceList(Database &db, Prompter &prompter, const ListContext &ctx,
                            const DifferenceListOptions &options, ListDataMode mode = ListDataMode::Prefetched);

// The article query of the difference list, line by line.
QStringList differenceListArticleQuery(const SqlFormat &format, const ListContext &ctx,
                                       const DifferenceListOptions &options);

// An article that gets a row in the difference list, with its differences.
struct ArticleDifference
{
    QString articleNumber;
    double rentalDifference = 0;
    double saleDifference = 0;
    double averagePrice = 0; // MART.DEKPREIS

    // Pieces or quantity that differ, whichever way.
    double quantity() const { return std::abs(rentalDifference) + std::abs(saleDifference); }
    // What the difference is worth at the average purchase price.
    double value() const { return quantity() * averagePrice; }
};

// The articles the difference list shows, evaluated as the list does,
// without writing it (the recount request by threshold).
QList<ArticleDifference> DifferenceListArticles(Database &db, Prompter &prompter, const ListContext &ctx,
                                                const DifferenceListOptions &options,
                                                ListDataMode mode = ListDataMode::Prefetched);

// The articles whose difference is above the threshold: by value, or by quantity.
QStringList articlesAboveThreshold(const QList<ArticleDifference> &differences, double threshold, bool byValue);

inline const QString kDifferenceListTitle = QStringLiteral("Inventur-Differenzliste");

} // namespace vk
