#pragma once

#include "common/preference.h"
#include "inventory/core/inventoryperiod.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vk {

class Database;
class SqlFormat;

// What the progress of a count is read for: the period, the branch that
// filters (empty: all) and whether the store keeps stock per branch.
struct ProgressContext
{
    InventoryPeriod period;
    QString branch;
    bool multiStore = false;
    QDateTime now; // invalid: the current moment
    QDateTime moment() const { return now.isValid() ? now : QDateTime::currentDateTime(); }
};

// The place of a row: branch, storage location and main group; an empty
// text stands for none (a NULL column reads the same).
struct ProgressKey
{
    QString branch;
    QString location;
    QString mainGroup;

    friend bool operator==(const ProgressKey &a, const ProgressKey &b)
    {
        return a.branch == b.branch && a.location == b.location && a.mainGroup == b.mainGroup;
    }
};
size_t qHash(const ProgressKey &key, size_t seed = 0);

// The figures of one place or of a sum of places.
struct ProgressFigures
{
    qint64 toCount = 0;      // pieces and quantity articles that belong there
    qint64 counted = 0;      // of them with a current or taken-over booking in the period
    double differenceValue = 0; // (counted - book) x average purchase price, of the counted
    qint64 openRecounts = 0;

    qint64 open() const { return toCount - counted; }
    // 0..1; a place with nothing to count is done.
    double shareDone() const { return toCount > 0 ? double(counted) / double(toCount) : 1.0; }
    void add(const ProgressFigures &other);
};

// One counter (user) of the period.
struct CounterActivity
{
    QString user;             // BUCHUSER
    qint64 today = 0;         // bookings today
    qint64 lastHour = 0;      // bookings in the hour before now
    QDateTime lastBooking;    // BUCHDATUM + BUCHZEIT of the latest
};

// A node of the tree branch -> storage location -> main group.
struct ProgressNode
{
    enum class Level { Branch, Location, MainGroup };
    Level level = Level::Branch;
    ProgressKey key;     // the fields below the node's level are empty
    QString label;       // what the tree shows
    ProgressFigures figures;
    QList<ProgressNode> children;
};

struct CountProgress
{
    QHash<ProgressKey, ProgressFigures> places;
    // Whether the store keeps recount marks; without, the column is hidden.
    bool recountsKnown = false;
    QList<CounterActivity> counters; // ordered by user
    QDateTime readAt;

    // The tree of the places, each level ordered by its text; the branch
    // level holds one node for all in a store without branches.
    QList<ProgressNode> tree(bool multiStore) const;
    ProgressFigures total() const;
};

// Reads the progress with a few grouped statements. A database error ends
// it like any statement (message through the connection's prompter, then
// SilentAbort).
CountProgress ReadCountProgress(Database &db, const ProgressContext &ctx);

// The recounts still open per place; nullopt while the store keeps no
// recount marks (the column is left out then).
std::optional<QHash<ProgressKey, qint64>> openRecounts(Database &db, const ProgressContext &ctx);

// The bookings that count, on the table alias: current or taken over
// (kinds 1 and 2; a cancelled one does not), dated in the period.
QString countedBookingsCondition(const SqlFormat &format, const ProgressContext &ctx, const QString &alias);
// The numbers of counted pieces as the derived table GEZ (column
// INVENTARNR), each once. A booking without number counts no piece: a
// piece whose number is empty would otherwise match every such booking.
QString countedNumbersTable(const SqlFormat &format, const ProgressContext &ctx);
// Articles that take part in an inventory (on MART).
QString inventoryArticlesCondition();
// Pieces expected in stock (on MARTEINZ): rental pieces and sale pieces not sold.
QString expectedPiecesCondition();
// The book stock of a quantity article on the table alias holding its stock
// (MART, or MARTFILBESTAND with stock per branch).
QString quantityBookStock(const QString &stockAlias);

// The text the tree shows for an empty key field.
QString progressLabel(ProgressNode::Level level, const QString &text);

// The keys of the progress page in section InvSettings.
namespace progressKeys {
// Seconds between two refreshes while the page is shown; 0 or less: only by hand.
inline const Preference<int> refreshSeconds{kInvSettingsSection, QStringLiteral("ZaehlFortschrittSekunden"), 10};
} // namespace progressKeys

} // namespace vk
