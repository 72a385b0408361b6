#pragma once

#include <QString>
#include <optional>

namespace vk {

class Query;
class RegionalSettings;
struct BookingRow;

// The width of a piece number (INVENTARNR).
inline constexpr int kPieceNumberLength = 20;
// The width of an article number (MART.ARTNR).
inline constexpr int kArticleNumberLength = 14;

// What the number field takes, so that a longer scanned number is seen whole and refused.
inline constexpr int kNumberInputLength = 255;

// The five quantity fields of the capture page.
struct CaptureQuantities
{
    double total = 0;        // Gesamtmenge
    double rental = 0;       // davon Miete
    double available = 0;    // davon disponierbar
    double notAvailable = 0; // davon nicht disponierbar
    double sale = 0;         // davon Verkauf

    bool operator==(const CaptureQuantities &) const = default;
};

// The range of the quantity fields.
inline constexpr double kMaxCaptureQuantity = 999999;
double clampCaptureQuantity(double value);
// A quantity as its field shows it: two decimals, no grouping.
QString captureQuantityText(const RegionalSettings &regional, double value);

// What the lookup needs to know of the run.
struct CaptureOptions
{
    bool multiStore = false;
    QString branch;            // the branch chosen in the top bar
    bool customerVariant = false;
    bool blindCount = false;   // "Blindzählung": no book quantities proposed
    QString inventoryName;     // of the period: recounts asked for; empty: not looked at
};

// The outcome of looking up a typed or scanned number.
struct CaptureLookup
{
    QString number;                      // the piece's inventory number when an article number found it
    std::optional<double> previousTotal; // the number has current bookings: their rental plus sale
    bool pieceFound = false;
    // The number is the article number of an article without piece rows:
    // it is counted by quantity, booked with an empty inventory number.
    bool articleFound = false;
    int runningNumber = 0;
    QString serialNumber;
    QString articleNumber;
    QString type;
    QString description;
    QString manufacturer;
    int articleKind = 0;
    bool batchObligation = false;
    bool singlePieceBooking = false; // one piece: the quantities are not shown
    CaptureQuantities quantities;    // proposal
    // Counting blind, a quantity article: nothing is proposed, the
    // quantity must be typed.
    bool quantitiesToType = false;
    // A recount of the article was asked for and is still open.
    bool recountRequested = false;

    // Only rental and sale articles can be counted.
    bool countable() const;
    bool found() const { return pieceFound || articleFound; }
    // The booking is made without an inventory number (an article without
    // piece rows, or a piece without a number of its own): it is matched
    // by article and running number.
    bool bookedByArticle() const { return found() && number.trimmed().isEmpty(); }
};

// Looks the number up as an inventory number, else as an article number
// of a piece (the first by running number), else as the number of an
// article without piece rows; checks for earlier current bookings (of the
// chosen branch with several stores) and proposes the quantities: one
// piece, or the book stock of the article (of the branch in multi-store
// mode). An empty number reads nothing.
CaptureLookup lookUpCaptureNumber(Query &query, const QString &number, const CaptureOptions &options);

// The same for an article chosen in the article search: its piece of the
// running number when one is given, else its first piece, else the
// article itself.
CaptureLookup lookUpCaptureArticle(Query &query, const QString &articleNumber, std::optional<int> runningNumber,
                                   const CaptureOptions &options);

// Leaving the total: the whole total goes to rental ("M") or sale ("V").
void splitCaptureTotal(CaptureQuantities &quantities, const QString &letter);
// Entering the sale field: the rest of the total after the rental part.
void proposeCaptureSale(CaptureQuantities &quantities);
// Leaving the available field: the rest of the rental part.
void splitCaptureRental(CaptureQuantities &quantities);
// "Menge übernehmen": previous plus additional, all rental or all sale;
// the available part takes what the part not available leaves of rental.
void addToPreviousCapture(CaptureQuantities &quantities, double previousTotal, double additional,
                          const QString &letter);
// Adds to sale and total (reserved production quantities, batch rows keep their own rule).
void addCaptureSale(CaptureQuantities &quantities, double amount);
// A batch row taken: its stock becomes sale and total.
void takeCaptureBatch(CaptureQuantities &quantities, double batchStock);

enum class QuantityCheck {
    Consistent,
    RentalSplitMismatch, // rental differs from available + not available
    TotalMismatch,       // total differs from rental + sale
};
// Compares the values as the fields show them (two decimals).
QuantityCheck checkCaptureQuantities(const CaptureQuantities &quantities);
// The warning of a mismatch; empty when consistent.
QString quantityCheckMessage(QuantityCheck check);

// The history line of a saved booking. The quantities appear as their
// fields show them, when the quantity group was shown.
QString captureHistoryLine(const BookingRow &row, const RegionalSettings &regional, const QString &letter,
                           bool batchShown, bool quantitiesShown);

} // namespace vk
