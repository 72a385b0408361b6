#pragma once

#include "lists/reportengine/reportdocument.h"
#include "lists/reportengine/reportengine.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vk {

class Prompter;

// The item index of cboAuswertungBereich.
enum class ReportRange { All = 0, Rental = 1, Sale = 2, Workshop = 3 };

// The filters of the reports page.
struct ReportFilters
{
    ReportRange range = ReportRange::All;
    bool stockArticlesOnly = true;
    QString mainGroup;
    QString group;
    QString location;
    QString locationSelection; // text of editAuswertungLagerorte
    QString inventoryName;
};

// What the tables of a report tell about it.
struct ReportTableKinds
{
    bool pieces = false;      // MARTEINZ
    bool orders = false;      // MAUFKO
    bool branchStock = false; // MARTFILBESTAND
    bool bookings = false;    // INVENTUR, unless a later INVENTURWERT cleared it
    bool values = false;      // INVENTURWERT
};

// Points every table whose name has an owner part at the configured owner
// (prefix + last part in lower case) or, without a prefix, drops the first
// owner part; then tells what the tables are, in report order.
ReportTableKinds RedirectReportTables(report::ReportEngine &engine, const QString &tablePrefix);

// Sets "Titel" and "Filiale" in every subreport and then the main report,
// which stays selected; reports without these formulas are left as they are.
void SetReportFormulaValues(report::ReportEngine &engine, const QString &inventoryName, const QString &branch);

// The condition the page's filters add to the report's selection formula.
// Every value is written as a string literal of the formula language.
QString ReportSelectionCondition(const ReportFilters &filters, const ReportTableKinds &kinds,
                                 const QString &reportPath, const QString &branch, bool customerVariant);

// The report's own selection, in parentheses, and the condition.
QStringList CombinedSelectionFormula(const QStringList &ownSelection, const QString &condition);

// The storage-location codes of a selection text: quoted entries ("A01")
// and, for typed text, anything between commas.
QStringList parseLocationSelection(const QString &text);

// The selection text of codes: each a blank, the quoted code and a comma.
QString locationSelectionText(const QStringList &codes);

// The error shown when the report's connection cannot be made.
QString reportConnectionFailure(const QString &serverName, const report::LogonInfo &logon, const QString &error);

// Everything a run needs beside the engine.
struct ReportRunRequest
{
    QString folder;   // the file list's directory
    QString fileName; // the chosen file; empty when the list has none
    ReportFilters filters;
    QString branch;   // the main window's branch choice
    bool customerVariant = false;
    QString tablePrefix;
    QDate runDate = QDate::currentDate();
    report::LogonInfo logon; // how the form logs on to the database
    QString serverName;      // the server a failed logon names
    // Called once the file is found, before it is loaded: closes a report
    // window that is still open.
    std::function<void()> beforeLoad;
};

// Runs the chosen report form with the page's filters: checks the file,
// loads it, logs on, points the tables, sets the formula values and the
// selection, and executes. Every refusal and fault is shown through the
// prompter; nullopt then. A database error ends in SilentAbort.
std::optional<report::ReportDocument> RunReportForm(report::ReportEngine &engine, const ReportRunRequest &request,
                                                    Prompter &prompter);

} // namespace vk
