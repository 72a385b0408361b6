#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace vk {

class Prompter;
class Query;
class RegionalSettings;

// The current inventory period, shared by all workstations through the
// parameter row "INVENTUR"/"DATE".
struct InventoryPeriod
{
    QDate from;           // invalid: "Unbestimmt!"
    QDate to;             // invalid: no defined period
    QString name;         // INVENTURNAME of new bookings, at most 20 characters
    QString reportFolder;
    QString scriptFolder;

    bool isDefined() const { return to.isValid(); }
    // Both ends inclusive.
    bool contains(const QDate &day) const { return from.isValid() && to.isValid() && day >= from && day <= to; }
    // "Inventur \"name\" von:" or "Inventur von:".
    QString title() const;
};

// The longest inventory name INVENTUR.INVENTURNAME takes.
inline constexpr int kInventoryNameLength = 20;

// Reads the period at start-up; the report folder falls back to the
// settings file's one.
InventoryPeriod ReadInventoryPeriod(Query &query, const QString &defaultReportFolder);

// The end date offered when the period is extended: the day after the
// current end, or after today while the period has no end.
QDate proposedPeriodEnd(const InventoryPeriod &period, const QDate &today);

// The end date typed to extend the period: a whole date in the short date
// format (two-digit years allowed), or day and month alone ("31.01",
// "31.1.") completed with the year of the period's current end (of today
// while it has none). nullopt with the message in *refusal for text that is
// no date and for a date before the period's start.
std::optional<QDate> typedPeriodEnd(const QString &text, const InventoryPeriod &period, const QDate &today,
                                    const RegionalSettings &regional, QString *refusal);

// Writes the new end date into the period row, as the workstation shows
// dates. The caller has checked it against the start date.
void ExtendInventoryPeriod(Query &query, const QDate &newEnd);

enum class RenameResult {
    Declined,  // the user answered the question with No
    NameInUse, // bookings carry the new name already; the warning was shown
    Renamed,
};

// Asks, refuses a name that bookings already carry, then renames the period
// row and the bookings of the old name. INVENTURWERT keeps the old name.
RenameResult RenameInventory(Query &query, Prompter &prompter, const QString &oldName, const QString &newName);

} // namespace vk
