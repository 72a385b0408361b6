/*
 * Reads, checks and writes the shared inventory period, which is kept in the TAVPARAM row
 * INVENTUR/DATE, along with the script folder in the row INVENTUR/SQLPATH. ReadInventoryPeriod
 * loads both rows into an InventoryPeriod. typedPeriodEnd checks a typed end date against that
 * period before ExtendInventoryPeriod stores it, and RenameInventory renames the period and its
 * bookings after asking through the Prompter. Dates are stored as text in the workstation's short
 * date format and parsed back with the same regional settings. Every statement runs through the
 * one Query passed in, so each result is read before the next statement reuses it.
 */
#include "inventoryperiod.h"

#include "common/prompter.h"
#include "common/regionalsettings.h"
#include "db/database.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QRegularExpression>

namespace vk {

namespace {

// These two values pick the period row; the SQLPATH row shares the parameter name.
const QString kParamName = QStringLiteral("INVENTUR");
const QString kDateVariant = QStringLiteral("DATE");

// " where UPPER(PARAMNAME)=..." / " and UPPER(PARAMVARIANTE)=...", the pair
// that continues an UPDATE of the period row.
QStringList periodRowTail(const SqlFormat &f)
{
    // paramRowCondition yields the condition in two parts. The first part gets a leading space so
    // it stays apart from the SET assignment that goes before it.
    const QStringList condition = paramRowCondition(f, kParamName, kDateVariant);
    return {QLatin1Char(' ') + condition.at(0), condition.at(1)};
}

void updatePeriodRow(Query &query, const QString &assignment)
{
    // Both the end-date extension and the rename go through here, so they change the same single
    // row that ReadInventoryPeriod reads.
    ExecSql(query, QStringList{QStringLiteral("update ~TAVPARAM set ") + assignment}
                       + periodRowTail(query.database().format()));
}

// Counts protocol rows that already carry the name, whatever their booking kind. The reset frees
// the query for the statements that follow.
int bookingsNamed(Query &query, const QString &name)
{
    OpenSql(query, {QStringLiteral("select count(*) as N from ~INVENTUR where INVENTURNAME=")
                    + query.database().format().QuoteSqlString(name)});
    const int n = query.field(QStringLiteral("N")).asInteger();
    ResetQuery(query);
    return n;
}

QString renameQuestion(const QString &oldName, const QString &newName)
{
    return QStringLiteral("Wollen Sie wirklich den Inventur-Namen von \"") + oldName + QStringLiteral("\"\r\n")
           + QStringLiteral("nach \"") + newName + QStringLiteral("\" ändern?\r\n");
}

QString nameInUseWarning(int bookings, const QString &newName)
{
    return QStringLiteral("Achtung, es gibt schon ") + QString::number(bookings)
           + QStringLiteral(" Inventurerfassungen\r\nmit dem Namen\"") + newName
           + QStringLiteral("\"!\r\n\r\nDieser Name kann nicht verwendet werden!");
}

} // namespace

QString InventoryPeriod::title() const
{
    return name.isEmpty() ? QStringLiteral("Inventur von:") : QStringLiteral("Inventur \"") + name + QStringLiteral("\" von:");
}

InventoryPeriod ReadInventoryPeriod(Query &query, const QString &defaultReportFolder)
{
    const Database &db = query.database();
    const SqlFormat &f = db.format();
    InventoryPeriod period;
    const QStringList dateRow = paramRowCondition(f, kParamName, kDateVariant);
    // The first SELECT reads the period row: PARAMTEXT1 holds the start, PARAMTEXT2 the end,
    // PARAMTEXT3 the name and BESCHREIBUNG the report folder.
    OpenSql(query, {QStringLiteral("SELECT PARAMNAME,PARAMVARIANTE,PARAMTEXT1,PARAMTEXT2,PARAMTEXT3,BESCHREIBUNG FROM ~TAVPARAM ")
                        + dateRow.at(0),
                    dateRow.at(1)});
    period.from = db.regional().parseDate(query.field(QStringLiteral("PARAMTEXT1")).asString());
    period.name = query.field(QStringLiteral("PARAMTEXT3")).asString();
    period.to = db.regional().parseDate(query.field(QStringLiteral("PARAMTEXT2")).asString());
    period.reportFolder = query.field(QStringLiteral("BESCHREIBUNG")).asString();
    // Only an empty value falls back to the default; a value of blanks is kept as it is.
    if (period.reportFolder.isEmpty())
        period.reportFolder = defaultReportFolder;
    // Reopening the same query replaces the period row's result, so all of that row's fields are
    // taken above first.
    const QStringList sqlRow = paramRowCondition(f, kParamName, QStringLiteral("SQLPATH"));
    OpenSql(query, {QStringLiteral("SELECT BESCHREIBUNG FROM ~TAVPARAM ") + sqlRow.at(0), sqlRow.at(1)});
    period.scriptFolder = query.field(QStringLiteral("BESCHREIBUNG")).asString();
    // Only the SQLPATH result is still open here; the reset leaves the query free for the caller.
    ResetQuery(query);
    return period;
}

QDate proposedPeriodEnd(const InventoryPeriod &period, const QDate &today)
{
    // The date counts on from the current end, or from today when there is none; an end on the
    // 30th proposes the 31st.
    return (period.to.isValid() ? period.to : today).addDays(1);
}

std::optional<QDate> typedPeriodEnd(const QString &text, const InventoryPeriod &period, const QDate &today,
                                    const RegionalSettings &regional, QString *refusal)
{
    // Surrounding blanks are dropped first, so both the full parse and the day-month pattern see
    // the bare text.
    const QString typed = text.trimmed();
    QDate date = regional.parseDate(typed);
    if (!date.isValid()) {
        // Day and month alone, in the order of the short date format.
        static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-]?$"));
        const QRegularExpressionMatch match = dayMonth.match(typed);
        if (match.hasMatch()) {
            // A day-month entry takes the year of the current end, so it does not jump to today's
            // year while an end exists.
            const int year = (period.to.isValid() ? period.to : today).year();
            // The field order follows the short date format. With "dd.MM.yyyy", 'M' sits at 3 and
            // 'd' at 0, so monthFirst is false and "31.1." gives first=31, second=1 and
            // QDate(year, 1, 31).
            const bool monthFirst = regional.shortDateFormat().indexOf(QLatin1Char('M'))
                                    < regional.shortDateFormat().indexOf(QLatin1Char('d'));
            const int first = match.captured(1).toInt();
            const int second = match.captured(2).toInt();
            // An impossible pair such as 31.2 builds an invalid QDate and falls through to the
            // refusal below.
            date = monthFirst ? QDate(year, first, second) : QDate(year, second, first);
        }
    }
    // The hint shows one sample date in the full short format, then the first five characters of
    // that same text.
    if (!date.isValid()) {
        *refusal = QStringLiteral("\"") + typed + QStringLiteral("\" ist kein gültiges Datum!\r\n")
                   + QStringLiteral("Bitte das Datum so eingeben: ") + regional.formatDate(QDate(2024, 1, 31))
                   + QStringLiteral(" oder ") + regional.formatDate(QDate(2024, 1, 31)).left(5);
        return std::nullopt;
    }
    // The check runs only when the start is known; with an invalid start, any valid date passes. A
    // date equal to the start is accepted.
    if (period.from.isValid() && date < period.from) {
        *refusal = QStringLiteral("Das Ende der Inventur (") + regional.formatDate(date)
                   + QStringLiteral(") darf nicht vor ihrem Beginn (") + regional.formatDate(period.from)
                   + QStringLiteral(") liegen!");
        return std::nullopt;
    }
    return date;
}

void ExtendInventoryPeriod(Query &query, const QDate &newEnd)
{
    const Database &db = query.database();
    // Only PARAMTEXT2 changes; the start, name and folders stay. The date is written in this
    // workstation's short format, the form ReadInventoryPeriod parses back.
    updatePeriodRow(query, QStringLiteral("PARAMTEXT2=") + db.format().QuoteSqlString(db.regional().formatDate(newEnd)));
}

RenameResult RenameInventory(Query &query, Prompter &prompter, const QString &oldName, const QString &newName)
{
    // The question comes first, so declining leaves both tables untouched.
    if (!prompter.confirm(renameQuestion(oldName, newName)))
        return RenameResult::Declined;
    // Only INVENTUR is counted, not the archive. A single booking that already carries the new
    // name is enough to refuse.
    if (const int bookings = bookingsNamed(query, newName); bookings >= 1) {
        prompter.message(MsgIcon::Warning, nameInUseWarning(bookings, newName), MsgButtons::Ok);
        return RenameResult::NameInUse;
    }
    const SqlFormat &f = query.database().format();
    // The period row is renamed first. The statement after it then moves every INVENTUR row of the
    // old name, whatever its booking kind.
    updatePeriodRow(query, QStringLiteral("PARAMTEXT3=") + f.QuoteSqlString(newName));
    ExecSql(query, {QStringLiteral("update ~INVENTUR set INVENTURNAME=") + f.QuoteSqlString(newName),
                    QStringLiteral(" where INVENTURNAME=") + f.QuoteSqlString(oldName)});
    return RenameResult::Renamed;
}

} // namespace vk
