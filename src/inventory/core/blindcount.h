#pragma once

#include <QString>
#include <optional>

namespace vk {

class Query;

// "Blindzählung": the counting staff see no book quantities. The capture
// page then proposes 1 for a piece and nothing for a quantity article, and
// the count list leaves the book stocks out.
//
// Kept for the whole installation in TAVPARAM, name "INVENTUR", variant
// "BLINDZAEHLUNG", PARAMTEXT1 "1" (on) or "0" (off); a row with the variant
// "BLINDZAEHLUNG" + access level (e.g. "BLINDZAEHLUNG8") overrides it for
// the users of that level. No row: off.
inline const QString kBlindCountParamName = QStringLiteral("INVENTUR");
inline const QString kBlindCountParamVariant = QStringLiteral("BLINDZAEHLUNG");

// The variant of the override row of an access level.
QString blindCountLevelVariant(int accessLevel);

// Whether a user of the access level counts blind.
bool blindCountingFor(Query &query, int accessLevel);

// Writes the value of the installation (accessLevel nullopt) or of a level.
void setBlindCounting(Query &query, bool on, std::optional<int> accessLevel = std::nullopt);

} // namespace vk
