/*
 * Turns scanner transfers and booking files into scan rows. Transfer bytes pass one by one through
 * ScannerRecordSplitter, which cuts a record at every "/" and decodes it as Windows-1252;
 * ParseScannerRecord then reads the record's backslash-separated fields into a ScanRow and
 * collects one error line per unreadable field. Booking files are split into number and quantity
 * line pairs by ParseBookingFile, and ScanRowFromBookingFile turns each pair into a row.
 * notTextReason and unreadableRowsReason judge a whole input, while scanNumberFault marks single
 * numbers that cannot be booked, which leaves that row's inventory number empty.
 */
#include "scanrecord.h"

#include "common/profilefile.h"
#include "common/regionalsettings.h"
#include "common/texthelpers.h"

#include <QFile>
#include <cmath>

namespace vk {

namespace {

constexpr quint8 kRecordStart = '/';
constexpr QChar kFieldSeparator = QLatin1Char('\\');

bool isBlankOrControl(QChar c)
{
    // Code points up to 0x20 are the space and every C0 control character, including tab, CR and
    // LF.
    return c.unicode() <= 0x20;
}

QString trimmedRecord(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The fields of one record, read from the front: each ends at the next
// backslash; without one it reads as empty and the text stays for the next.
class FieldReader
{
public:
    explicit FieldReader(QString text)
        : m_rest(std::move(text))
    {
    }
    QString next()
    {
        // A field with no backslash after it returns empty and leaves m_rest untouched, so the
        // last field stays for rest(); for example, with "12:30" left, next() gives empty and
        // rest() gives "12:30".
        const qsizetype separator = m_rest.indexOf(kFieldSeparator);
        if (separator < 0)
            return QString();
        const QString field = m_rest.left(separator);
        m_rest.remove(0, separator + 1);
        return field;
    }
    QString rest() const { return m_rest; }

private:
    QString m_rest;
};

// Points before the third and the fifth character: DDMMYY reads DD.MM.YY.
QString withDatePoints(QString field)
{
    // Each insert position is clamped to the current length, so short input still gets both
    // points: "120506" becomes "12.05.06", "1205" becomes "12.05." and "12052006" becomes
    // "12.05.2006".
    field.insert(std::min<qsizetype>(2, field.size()), QLatin1Char('.'));
    field.insert(std::min<qsizetype>(5, field.size()), QLatin1Char('.'));
    return field;
}

// A scanned quantity: empty counts as "0", text that is no number as 1.
double scannedQuantity(const QString &field, const RegionalSettings &regional)
{
    // An empty field parses as "0" and text that does not parse gives 1.0; the caller also turns 0
    // into 1, so an empty or zero quantity field books 1.
    const QString text = field.isEmpty() ? QStringLiteral("0") : field;
    return regional.parseDouble(text).value_or(1.0);
}

// Control characters (C0, DEL) and the C1 range, where the decoder puts
// the bytes Windows-1252 has no character for.
bool isNonTextChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool hasNonTextChar(const QString &text, bool tabIsText)
{
    for (const QChar c : text)
        if (isNonTextChar(c) && !(tabIsText && c == QLatin1Char('\t')))
            return true;
    return false;
}

} // namespace

bool isTextNumber(const QString &number)
{
    return !hasNonTextChar(number, false);
}

QString visibleText(const QString &text)
{
    QString visible;
    visible.reserve(text.size());
    for (const QChar c : text) {
        if (isNonTextChar(c))
            visible += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            visible += c;
    }
    return visible;
}

QString scanNumberFault(const QString &number)
{
    // The not-text check runs first, so a long number that also holds control characters reports
    // the control characters, and only in its visible form.
    if (!isTextNumber(number))
        return QStringLiteral("Die Nummer \"") + visibleText(number)
               + QStringLiteral("\" enthält Steuerzeichen oder Zeichen, die kein Text sind.");
    if (number.size() > kScanNumberLength)
        return QStringLiteral("Die Nummer \"") + number
               + QStringLiteral("\" ist länger als %1 Zeichen.").arg(kScanNumberLength);
    return QString();
}

QString notTextReason(const QByteArray &content)
{
    // Any NUL byte refuses the data before any line is counted.
    if (content.contains('\0'))
        return QStringLiteral("Die Daten enthalten Null-Bytes und sind kein Text.");
    int lines = 0;
    int unreadable = 0;
    for (const QByteArray &line : content.split('\n')) {
        const QString text = decodeWindows1252(line).remove(QLatin1Char('\r'));
        // CR is removed before the line is judged, so CRLF line ends are not counted as control
        // characters; blank lines count toward neither total.
        if (text.trimmed().isEmpty())
            continue;
        ++lines;
        if (hasNonTextChar(text, true))
            ++unreadable;
    }
    // The data is refused only when more than half of its non-blank lines are unreadable: 3 of 5
    // refuses, 2 of 4 does not, and data with no non-blank line is never refused.
    if (lines > 0 && unreadable * 2 > lines)
        return QStringLiteral("%1 von %2 Zeilen der Daten sind kein lesbarer Text.").arg(unreadable).arg(lines);
    return QString();
}

QString unreadableRowsReason(const QList<ScanRow> &rows)
{
    qsizetype faulty = 0;
    for (const ScanRow &row : rows)
        if (!row.fault.isEmpty())
            ++faulty;
    // The same more-than-half rule applies to rows: 2 faulty rows of 3 refuse, 1 of 2 does not,
    // and an empty list is never refused.
    if (faulty * 2 > rows.size())
        return QStringLiteral("%1 von %2 Nummern der Daten sind nicht lesbar.").arg(faulty).arg(rows.size());
    return QString();
}

std::optional<QString> ScannerRecordSplitter::add(quint8 byte)
{
    std::optional<QString> record;
    // The "/" first closes the text collected so far and is then appended to start the new buffer,
    // so every record keeps its leading "/", which ParseScannerRecord later drops.
    if (byte == kRecordStart)
        record = takeCollected();
    m_collected.append(char(byte));
    return record;
}

std::optional<QString> ScannerRecordSplitter::finish()
{
    return takeCollected();
}

QString ScannerRecordSplitter::collected() const
{
    return decodeWindows1252(m_collected);
}

std::optional<QString> ScannerRecordSplitter::takeCollected()
{
    // The record is decoded and trimmed before the emptiness test, so stray blanks or CR/LF
    // between records never make a record; bytes received before the first "/" still come out as a
    // record when they trim to something.
    const QString record = trimmedRecord(decodeWindows1252(m_collected));
    m_collected.clear();
    if (record.isEmpty())
        return std::nullopt;
    return record;
}

QStringList SplitScannerStream(const QByteArray &bytes)
{
    QStringList records;
    ScannerRecordSplitter splitter;
    for (const char byte : bytes) {
        if (auto record = splitter.add(quint8(byte)))
            records.append(*record);
    }
    // The last record has no "/" after it, so only finish returns it.
    if (auto record = splitter.finish())
        records.append(*record);
    return records;
}

ParsedScanRecord ParseScannerRecord(const QString &rawRecord, const RegionalSettings &regional)
{
    ParsedScanRecord parsed;
    ScanRow &row = parsed.row;
    // Each failure adds one message and leaves that field of the row unset; parsing always goes on
    // with the next field.
    const auto fail = [&parsed](const char *errorText, const QString &field) {
        parsed.errors.append(QString::fromUtf8(errorText) + field + QLatin1Char('!'));
    };

    // mid(1) drops the record's first character, the "/" that the splitter kept.
    FieldReader fields(rawRecord.mid(1));
    const QString bookingNumber = fields.next();
    try {
        // A ConversionError leaves bookingNumber empty, the table's empty cell.
        row.bookingNumber = StrToIntLoose(bookingNumber, regional);
    } catch (const ConversionError &) {
        fail("Fehler in Lfd.Nr:", bookingNumber);
    }
    fields.next(); // the scanner's booking kind means nothing here

    double quantity = scannedQuantity(fields.next(), regional);
    // A zero quantity, which includes an empty field, is booked as 1.
    if (quantity == 0)
        quantity = 1;
    row.quantity = quantity;

    // A number that cannot be booked is not kept in a shortened or
    // cleaned form: the row stays an error line.
    const QString number = fields.next();
    row.fault = scanNumberFault(number);
    if (!row.fault.isEmpty())
        fail("Fehler in Nr:", visibleText(number));
    else
        row.inventoryNumber = number;

    const QString date = withDatePoints(fields.next());
    // An invalid date leaves bookingDate invalid, which the row shows as an empty cell.
    const QDate bookingDate = regional.parseDate(date);
    if (bookingDate.isValid())
        row.bookingDate = bookingDate;
    else
        fail("Fehler in Buch.datum:", date);

    // Everything after the date field is the time; left(5) keeps hours and minutes, so "12:30:15"
    // becomes "12:30".
    row.bookingTime = fields.rest().left(5);
    return parsed;
}

QList<BookingFileEntry> ParseBookingFile(const QByteArray &content, const RegionalSettings &regional)
{
    QStringList lines;
    QString line;
    const QString text = decodeWindows1252(content);
    // CR, LF and a CRLF pair each end one line, so empty lines stay lines and the alternation of
    // number and quantity lines is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line.append(c);
        }
    }
    // A last line with no line end is kept only when it is not empty.
    if (!line.isEmpty())
        lines.append(line);

    QList<BookingFileEntry> entries;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        BookingFileEntry entry;
        // position is the pair index even when earlier pairs were skipped, so each entry keeps its
        // place in the file.
        entry.position = int(i / 2);
        entry.number = lines.at(i);
        if (entry.number.trimmed().isEmpty())
            continue;
        // A number on the last line with no quantity line after it parses "0" and gets quantity 0.
        const QString quantityText = i + 1 < lines.size() ? lines.at(i + 1) : QStringLiteral("0");
        entry.quantity = std::nearbyint(regional.parseDouble(quantityText).value_or(1.0));
        entries.append(entry);
    }
    return entries;
}

std::optional<QList<BookingFileEntry>> ReadBookingFile(const QString &fileName, const RegionalSettings &regional)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseBookingFile(file.readAll(), regional);
}

QList<ScanRow> SampleScanRows(const QString &userShortName)
{
    const auto sample = [&userShortName](const char *number, const char *time) {
        ScanRow row;
        row.inventoryNumber = QString::fromLatin1(number);
        row.quantity = 1;
        row.bookingDate = QDate(2006, 12, 12);
        row.bookingTime = QString::fromLatin1(time);
        row.user = userShortName;
        return row;
    };
    return {sample("100024", "12:12"), sample("100029", "12:13"), sample("017324", "12:12")};
}

CheckedBookingFile ReadCheckedBookingFile(const QString &fileName, const RegionalSettings &regional)
{
    CheckedBookingFile checked;
    QFile file(fileName);
    // A file that cannot be opened returns opened false with no refusal and no entries.
    if (!file.open(QIODevice::ReadOnly))
        return checked;
    checked.opened = true;
    const QByteArray content = file.readAll();
    // The whole content is judged before any parsing; a refusal leaves the entries empty.
    checked.refusal = notTextReason(content);
    if (checked.refusal.isEmpty())
        checked.entries = ParseBookingFile(content, regional);
    return checked;
}

std::optional<ScanRow> ScanRowFromBookingFile(const BookingFileEntry &entry, const QDateTime &now, QString *warning)
{
    // Only a number that is text and too long stops the import with a warning, which needs a
    // non-null warning pointer; a number holding control characters goes on and becomes a fault
    // row.
    if (isTextNumber(entry.number) && entry.number.size() > kScanNumberLength) {
        *warning = QStringLiteral("Beim Import der Nummern ist ein Fehler aufgetreten.\r\n\r\n")
                   + QStringLiteral("Die Nummer \"") + entry.number
                   + QStringLiteral("\" ist länger als %1 Zeichen.").arg(kScanNumberLength);
        return std::nullopt;
    }
    ScanRow row;
    row.bookingNumber = entry.position;
    row.quantity = entry.quantity;
    // A number that cannot be booked leaves inventoryNumber empty and sets the fault, the same as
    // for a scanned row.
    row.fault = scanNumberFault(entry.number);
    if (row.fault.isEmpty())
        row.inventoryNumber = entry.number;
    row.bookingDate = now.date();
    // Every row of one import is stamped with the same moment, and unlike scanned rows its time
    // includes the seconds.
    row.bookingTime = now.time().toString(QStringLiteral("HH:mm:ss"));
    return row;
}

} // namespace vk
