#pragma once

#include "listdata.h"
#include "listoptions.h"

#include <QString>
#include <QStringList>

namespace vk {

class Database;
class Prompter;
class SqlFormat;

// The count list ("Zählliste"): one row per article with its pieces and
// empty boxes for the counted quantities, in the standard or the workshop
// layout.
//
// Writes the list into the list folder and returns the file's path; an
// empty text when nothing was written: "Liste Version 2" is the chosen
// layout (it has no list), or the list file could not be created (the
// message has been shown). A database error ends it with SilentAbort after
// its message, a write error raises ListWriteError; the list file is
// closed either way.
QString WriteCountList(Database &db, Prompter &prompter, const ListContext &ctx, const CountListOptions &options,
                       ListDataMode mode = ListDataMode::Prefetched);

// The article query of the count list, line by line.
QStringList countListArticleQuery(const SqlFormat &format, const CountListOptions &options, ListDataMode mode);

inline const QString kCountListTitle = QStringLiteral("Inventur-Zählliste");

} // namespace vk
