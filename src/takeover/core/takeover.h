#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vk {

class Database;
class Prompter;

// What a take-over takes from the run and from the page "Übernahme".
struct TakeOverRun
{
    QString branch;    // cboFiliale; empty: no branch chosen
    QString mainGroup; // cboInvUebernahmeObergruppe; empty: all
    QString group;     // cboInvUebernahmeGruppe; empty: all
    QString userShortName;
    bool customerVariant = false;
    bool multiStore = false;
    QString inventoryName;             // the current inventory
    bool companyWide = true;           // chkUebernahmeKonzern
    bool insertMissingArticles = true; // chkUebernahmeChkFehlendeArt
    QDate cutOffDate;                  // ceditUebernahmeFehlendeArtDatum
    QDateTime now;                     // invalid: the current moment
    // Called once per booking, so that a window can keep itself painted.
    std::function<void()> progress;
    // Called with true when the work begins after the question, and with
    // false when it ends or pauses for a message (hourglass cursor).
    std::function<void(bool)> working;
    // How many articles one database transaction takes over at most. An
    // article is never split: its bookings are taken over together or not
    // at all. Each commit writes the shared index pages of the bookings
    // again, so a transaction takes many: 100,000 bookings of 16,000
    // articles take about a second, and only that long are other writers
    // of a SQLite store kept waiting (they wait up to five seconds).
    int articlesPerTransaction = 20000;
    // The plain way, kept to compare with: each booking read and written by
    // its own statements, each taking effect on its own (no transaction).
    bool statementByStatement = false;

    QDateTime moment() const { return now.isValid() ? now : QDateTime::currentDateTime(); }
};

inline const QString kTakeOverQuestion =
    QStringLiteral("Wollen Sie jetzt wirklich die Inventurbestände\r\nin die Artikel-Bestände übernehmen?");
inline const QString kValueTableQuestion =
    QStringLiteral("Wollen Sie jetzt wirklich die Inventurbestände und D-EK´s\r\nin die IST-Tabelle übernehmen?");

// What a stock take-over did, for the summary at its end.
struct TakeOverSummary
{
    struct Part
    {
        QString branch;   // empty: the article stock (single-store mode)
        int bookings = 0; // bookings taken over (kind 2)
        int articles = 0; // articles whose stock or mark was written
        int pieces = 0;   // individual pieces stamped
    };
    QList<Part> parts;
    // Multi-store mode without a chosen branch: current bookings without a
    // branch, which have no branch stock to go to and stay current.
    int withoutBranch = 0;

    int bookings() const;
};

// The summary as the user reads it; says so when nothing was taken over.
QString takeOverSummaryText(const TakeOverSummary &summary);

// The standard take-over: the current bookings (kind 1) of every inventory
// name, of the chosen branch and groups, go into the article stock (MART or
// MARTFILBESTAND), the counted pieces of MARTEINZ are stamped, batches are
// booked in MARTCHARGEN, and each processed booking becomes booked (kind 2).
// Bookings of articles of kind 3 or 4 stay current.
//
// Asks first; nullopt when the user declined, else the number of bookings
// marked as booked. The articles are taken over in transactions of whole
// articles: a database error (shown, then SilentAbort) leaves every booking
// either completely taken over or still current, so that running it again
// takes over exactly the rest.
//
// With several stores and a branch chosen, that branch's bookings go into
// its stock rows, and the article's stock becomes the sum of its branch
// rows; without a branch chosen, each branch's bookings go into its own
// rows, one branch after the other. In single-store mode `branch` must be
// empty: the bookings of all branches go into the article stock.
std::optional<int> TakeOverCountedStock(Database &db, Prompter &prompter, const TakeOverRun &run,
                                        TakeOverSummary *summary = nullptr);

// The customer variant: the counted quantities go into the actual-value
// columns of INVENTURWERT; article stock is not changed. Inserts the
// missing value rows first when asked to, then fixes the actual purchase
// prices and the company totals. Asks first; nullopt when declined, else
// the number of bookings whose values were written.
std::optional<int> TakeOverIntoValueTable(Database &db, Prompter &prompter, const TakeOverRun &run);

// The identification text of a new batch row: user short name and "XXXX"
// cut to 5 characters, the date "ddmmyy", the time "hhmmsszzz" and a random
// number of ten digits; at most 30 characters.
QString MakeUniqueIdString(const QString &userShortName);
QString MakeUniqueIdString(const QString &userShortName, const QDateTime &moment, quint32 random);

} // namespace vk
