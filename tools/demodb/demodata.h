#pragma once

#include "common/passwordscrambler.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace vk {

class Database;

struct DemoOptions
{
    int articles = 300;
    // Average number of pieces of an individual-piece article.
    int piecesPerSingleArticle = 10;
    // Writes the parameter row that switches multi-store mode on.
    bool multiStore = false;
    int passwordKey = kDefaultPasswordKey;
    // Decides the inventory period and all dates of the data.
    QDate today = QDate::currentDate();
    QString reportFolder;
    QString scriptFolder;
    // Current bookings (kind 1) of counted pieces; none by default.
    int sampleBookings = 0;
    // Books every counted piece instead of every third one, so that a large
    // store can have about as many bookings as pieces.
    bool bookEveryPiece = false;
};

// The period the demo data opens: from the first day of today's month to
// the last day of the next month, named "INV" + year.
struct DemoPeriod
{
    QDate from;
    QDate to;
    QString name;
};
DemoPeriod demoInventoryPeriod(const QDate &today);

// Rows written per table.
using DemoRowCounts = QMap<QString, int>;

// Fills the host tables (created by createHostSchema) with a demo store.
// The same options give the same rows on every machine and engine; the
// first n articles do not depend on how many follow. Runs in one
// transaction, rolled back when a statement fails (the error has then been
// shown through the database's prompter and SilentAbort is thrown).
DemoRowCounts fillDemoData(Database &db, const DemoOptions &options);

} // namespace vk
