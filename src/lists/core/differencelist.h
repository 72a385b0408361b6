#pragma once

#include "listdata.h"
#include "listoptions.h"

#include <QString>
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

inline const QString kDifferenceListTitle = QStringLiteral("Inventur-Differenzliste");

} // namespace vk
