#pragma once

#include "countprogress.h"
#include "lists/core/listoptions.h"

#include <QList>
#include <QString>
#include <optional>

namespace vk {

class Database;
class Prompter;

// The place a list of open positions is asked for: a branch, a storage
// location or a main group of the progress tree; an unset field takes any.
struct OpenPositionsFilter
{
    std::optional<QString> branch;
    std::optional<QString> location;
    std::optional<QString> mainGroup;
    // Inventory numbers of the pieces and article numbers of quantity
    // articles also as Code 128 barcodes, as on the count list.
    bool barcodes = false;

    static OpenPositionsFilter forNode(const ProgressNode &node);
};

// A piece or quantity article not yet counted.
struct OpenPosition
{
    QString artnr, typ, bezeichnung;
    QString lfdnr;      // the piece's running number; empty for a quantity article
    QString inventarnr; // the piece's number
    QString branch, location, mainGroup;
    QString lastPlace;  // the piece's current location (AKTSTANDORT)
};

// The progress context of a list run.
ProgressContext progressContextFrom(const ListContext &ctx);

// What is not yet counted at the place, ordered by branch, location,
// article and inventory number.
QList<OpenPosition> ReadOpenPositions(Database &db, const ProgressContext &ctx, const OpenPositionsFilter &filter);

// The list "Offene Positionen" and the list "Zählfortschritt", written into
// the list folder like the other lists; the file's path, or an empty text
// when the file could not be created (the message has been shown). A
// database error ends them with SilentAbort, a write error raises
// ListWriteError.
QString WriteOpenPositionsList(Database &db, Prompter &prompter, const ListContext &ctx,
                               const OpenPositionsFilter &filter = {});
QString WriteProgressList(Database &db, Prompter &prompter, const ListContext &ctx);

inline const QString kOpenPositionsTitle = QStringLiteral("Offene Positionen");
inline const QString kProgressTitle = QStringLiteral("Zählfortschritt");
inline const QString kOpenPositionsFileName = QStringLiteral("invtempoffen.htm");
inline const QString kProgressFileName = QStringLiteral("invtempfortschritt.htm");

} // namespace vk
