#pragma once

#include <QDate>
#include <QString>

namespace vk {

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

// Reads the period at start-up; the report folder falls back to the
// settings file's one.
InventoryPeriod ReadInventoryPeriod(Query &query, const QString &defaultReportFolder);

} // namespace vk
