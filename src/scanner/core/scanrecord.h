#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace vk {

class RegionalSettings;

// One row of scanned or imported bookings (the in-memory table memScan).
// Empty optionals and texts are the table's empty cells.
struct ScanRow
{
    std::optional<int> bookingNumber; // BUCHNR
    QString inventoryNumber;          // INVENTARNR, as scanned
    std::optional<double> quantity;   // MENGE
    QString articleNumber;            // ARTNR of the piece found
    std::optional<int> runningNumber; // LFDNR of the piece found
    QString type;                     // TYP
    QString description;              // BEZEICHNUNG
    QString manufacturer;             // HERSTELLER
    QDate bookingDate;                // BUCHDATUM; invalid: empty
    QString bookingTime;              // BUCHZEIT
    std::optional<int> articleKind;   // ARTIKELART; empty: no article ("Fehler")
    QString user;                     // BUCHUSER
    int recoveryEntry = -1;           // its entry in the recovery file; -1: none
    // Why the row is not booked: its number could not be read as one. An
    // error line of the transfer or file; empty for a row that is booked.
    QString fault;
};

// The widest number the table and INVENTUR.INVENTARNR take.
inline constexpr int kScanNumberLength = 20;

// Whether a scanned or imported number is text a booking can carry: no
// control character and no byte the code page has no character for.
bool isTextNumber(const QString &number);

// The text with its control characters and code-page gaps written as
// "\x01", so that an error line shows what was read and moves no cursor.
QString visibleText(const QString &text);

// Why the number cannot be booked (too long, not text); empty when it can.
QString scanNumberFault(const QString &number);

// Why received or imported bytes are no booking data at all: they hold NUL
// bytes, or most of their lines are not text. Empty when they are text.
QString notTextReason(const QByteArray &content);

// Why rows of a transfer or file are refused as a whole: most of their
// numbers could not be read. Empty when the readable rows may be booked.
QString unreadableRowsReason(const QList<ScanRow> &rows);

// Collects the bytes of a transfer into raw booking records: every "/"
// begins a record; there is no terminator. Bytes are Windows-1252 text.
class ScannerRecordSplitter
{
public:
    // Takes one byte. A "/" closes the text collected before it, which is
    // returned trimmed (blanks and control characters at both ends); text
    // that trims to nothing is no record.
    std::optional<QString> add(quint8 byte);
    // The record still open at the end of the transfer.
    std::optional<QString> finish();
    // What has been collected since the last "/", the "/" included.
    QString collected() const;

private:
    std::optional<QString> takeCollected();

    QByteArray m_collected;
};

// All raw records of a received byte stream.
QStringList SplitScannerStream(const QByteArray &bytes);

struct ParsedScanRecord
{
    ScanRow row;
    // One line per field that could not be stored: error text + field + "!".
    QStringList errors;
};

// Decodes one raw record: its first character (the "/") is dropped, then
// the six fields separated by backslashes: booking number, booking kind
// (ignored), quantity, number, date DDMMYY or DDMMYYYY, time.
ParsedScanRecord ParseScannerRecord(const QString &rawRecord, const RegionalSettings &regional);

// One pair of lines of a booking file: the number line and the quantity.
struct BookingFileEntry
{
    int position = 0; // pair index from 0 (BUCHNR)
    QString number;
    double quantity = 0;
};

// The line pairs of a booking file (Windows-1252 text). A missing last
// quantity counts as "0", a quantity that is no number as 1; quantities are
// rounded to whole numbers, halves to the even neighbour. Pairs whose
// number line is blank (such as trailing empty lines) are skipped.
QList<BookingFileEntry> ParseBookingFile(const QByteArray &content, const RegionalSettings &regional);

// nullopt when the file cannot be opened for reading.
std::optional<QList<BookingFileEntry>> ReadBookingFile(const QString &fileName, const RegionalSettings &regional);

// A booking file read and judged: not opened, refused as a whole (refusal
// says why; no entries), or its entries.
struct CheckedBookingFile
{
    bool opened = false;
    QString refusal;
    QList<BookingFileEntry> entries;
};
CheckedBookingFile ReadCheckedBookingFile(const QString &fileName, const RegionalSettings &regional);

// A booking file's pair as a scanned row, not yet completed; nullopt with
// the warning text when its number is longer than a number may be. A
// number that is not text gives a row whose fault says so.
std::optional<ScanRow> ScanRowFromBookingFile(const BookingFileEntry &entry, const QDateTime &now,
                                              QString *warning);

// The three fixed rows of the test button, not yet completed.
QList<ScanRow> SampleScanRows(const QString &userShortName);

} // namespace vk
