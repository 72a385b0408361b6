#pragma once

#include <QString>
#include <QStringList>

namespace vk {

class Database;

// Storage-location templates are rows of TAVPARAMTEXT of this program part.
inline constexpr int kLocationTemplatePart = 99999;

// The template names, ordered.
QStringList LocationTemplateNames(Database &db);

// The selection text of the template; empty when there is none.
QString LoadLocationTemplate(Database &db, const QString &name);

// Stores the selection under the name, replacing a template of that name.
void SaveLocationTemplate(Database &db, const QString &name, const QString &selection);

// The inventory names of INVENTURWERT, ordered.
QStringList InventoryNames(Database &db);

// The storage locations the picker offers: every LAGERORT once, except
// those the selection already holds.
QStringList PickerLocations(Database &db, const QString &selection);

// The code a picker entry stands for: after its first "(", at most three
// characters, up to a parenthesis.
QString PickedLocationCode(const QString &entry);

// The selection with the code appended as one more entry.
QString AppendPickedLocation(const QString &selection, const QString &code);

} // namespace vk
