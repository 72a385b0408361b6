#pragma once

#include <QString>

namespace vk {

// INVENTUR.BUCHART
namespace BookingKind {
inline constexpr int Current = 1;   // counted, not yet taken over
inline constexpr int Booked = 2;    // taken over, or marked when a new inventory began
inline constexpr int Cancelled = 4; // storno; stays in the table, counts nowhere
// Claimed by a take-over inside its transaction; never seen outside it.
inline constexpr int BeingTakenOver = 9;
} // namespace BookingKind

// MART.ARTIKELART
namespace ArticleKind {
inline constexpr int Rental = 1;
inline constexpr int Sale = 2;
inline constexpr int Service = 3;
inline constexpr int WorkingTime = 4;
} // namespace ArticleKind

// MARTEINZ.KENNZMIETEVERKAUF
namespace PieceStock {
inline constexpr int Sale = 1;
inline constexpr int Rental = 2;
} // namespace PieceStock

// INVENTUR.INVENTURKENNZEICHEN and MART.INVENTURKENNZEICHEN
namespace InventoryMark {
inline constexpr int None = 0;
inline constexpr int CheckWriteOff = 1; // "Ausbuchen prüfen"
inline constexpr int Excluded = 3;      // article takes no part in the inventory
} // namespace InventoryMark

// The branch value of INVENTURWERT rows that cover the whole company.
inline const QString kCompanyBranch = QStringLiteral("KONZR");

// "ME"/"MM" rental (single pieces or quantity), "VM" sale, "DI" service,
// "AZ" working time; empty for other kinds.
QString articleKindCode(int articleKind, bool singlePieces);
// "M" rental, "V" sale; empty where the kind cannot be counted.
QString articleKindCaptureLetter(int articleKind);
// "-" or "Ausbuchen prüfen".
QString inventoryMarkText(int mark);

} // namespace vk
