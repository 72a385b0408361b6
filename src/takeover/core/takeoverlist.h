#pragma once

#include "lists/core/listoptions.h"

#include <QString>
#include <QStringList>

namespace vk {

class Database;
class Prompter;
class SqlFormat;

// The keys of the page "Übernahme" in section InvSettings, each with its
// type and its default; the page and the command line read them here.
namespace takeOverKeys {
inline const Preference<int> sort{kInvSettingsSection, QStringLiteral("cboUebernameListeSort"), 0};
inline const Preference<int> mainGroup{kInvSettingsSection, QStringLiteral("cboInvUebernahmeObergruppe"), 0};
inline const Preference<bool> insertMissing{kInvSettingsSection, QStringLiteral("chkUebernahmeChkFehlendeArt"), true};
} // namespace takeOverKeys

// The choices of the page "Übernahme" that the protocol list follows.
struct TakeOverListOptions
{
    QString mainGroup; // cboInvUebernahmeObergruppe; empty: all
    QString group;     // cboInvUebernahmeGruppe; empty: all
    int sort = 0;      // cboUebernameListeSort; an index outside the items: no order
    bool companyWide = true; // chkUebernahmeKonzern: all branches
    bool customerVariant = false;

    // "ARTNR", "Bezeichnung", "Lagerort, Bezeichnung".
    static const QStringList &sortItems();
    bool byStorageLocation() const { return sort == 2; }
};

// The take-over protocol ("Übernahme-Protokoll"): every current booking of
// the current inventory with the book stock the take-over replaces and the
// counted stock that replaces it, rental and sale apart. Single pieces show
// no quantities, as their take-over changes no stock.
//
// Writes the list file "invtemp.htm" into the list folder and returns its
// path; an empty text when the file could not be created (the message has
// been shown). A database error ends it with SilentAbort after its message,
// a write error raises ListWriteError; the list file is closed either way.
QString BuildTakeOverList(Database &db, Prompter &prompter, const ListContext &ctx,
                          const TakeOverListOptions &options);

// The booking query of the list, line by line.
QStringList takeOverListQuery(const SqlFormat &format, const ListContext &ctx, const TakeOverListOptions &options);

} // namespace vk
