#pragma once

#include "db/connectionconfig.h"
#include "common/regionalsettings.h"
#include "reportdefinition.h"
#include "reportdocument.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vk {
class Database;
class Prompter;
}

namespace vk::report {

// The buttons the report window offers; the program switches them all on.
struct WindowOptions
{
    bool buttonBar = false;
    bool drillDown = false;
    bool cancelButton = false;
    bool closeButton = false;
    bool toolTips = false;
};

struct ExportOptions
{
    QString fileName; // proposed by the export; a report may bring its own
};

// The logon a report runs with. Empty values keep those of the program's
// connection; see ReportEngine::testConnection.
struct LogonInfo
{
    QString serverName;
    QString userName;
    QString password;
    QString databaseName;
    bool propagateToSubreports = false;
};

// The report engine: loads a report form, lets the program point its
// tables, set formula values and extend its record selection, logs on to
// the database and runs the report into a document. Subreports share the
// main report's connection.
class ReportEngine
{
public:
    // programConnection and dataSourceName describe the program's own
    // connection: the report logs on to it unless the logon names other
    // values. Database errors of a run show through the prompter.
    ReportEngine(const ConnectionConfig &programConnection, const QString &dataSourceName,
                 const RegionalSettings &regional, Prompter *prompter);
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // Shown while the database works.
    void setBusyHook(std::function<void(bool)> hook);

    // The design title of the engine, used as the print job's name.
    QString reportTitle() const { return m_reportTitle; }
    void setReportTitle(const QString &title) { m_reportTitle = title; }

    // Loads the report file; an empty name unloads it, so setting the empty
    // name and then the path reads the file again. Throws ReportError.
    void setReportName(const QString &path);
    QString reportName() const { return m_reportName; }
    bool isLoaded() const { return !m_reportName.isEmpty(); }

    WindowOptions &windowOptions() { return m_window; }
    const WindowOptions &windowOptions() const { return m_window; }
    ExportOptions &exportOptions() { return m_export; }

    LogonInfo &logon() { return m_logon; }
    // Opens the report's connection with the logon: a server name must be
    // the program's data source (its alias) or its host; user, password and
    // database name replace the program's where they are set; a database
    // name "<CRWDC>Database=NAME;..." gives NAME. False with
    // lastErrorText() when no connection could be made.
    bool testConnection();
    QString lastErrorText() const { return m_lastError; }

    // Tables of the selected (sub)report, as the report names them.
    void setPropagateTables(bool on) { m_propagateTables = on; }
    int tableCount() const;
    QString tableName(int index) const;
    // Points the table elsewhere; with propagation on, a change in the main
    // report also points the subreports' tables of the same name.
    void setTableName(int index, const QString &name);

    // 1 + the number of subreports; 0 selects the main report.
    int subreportCount() const;
    void selectSubreport(int index);
    int selectedSubreport() const { return m_selected; }

    // False when the selected report has no formula of that name.
    bool setFormulaText(const QString &name, const QString &text);
    QString formulaText(const QString &name) const;

    QStringList selectionFormula() const;
    void setSelectionFormula(const QStringList &lines);

    // Runs the report with its subreports. A database error has been shown
    // through the prompter when this throws SilentAbort; any other fault
    // throws ReportError. runDate is the print date and CurrentDate.
    ReportDocument execute(const QDate &runDate = QDate::currentDate());

    // The definition as it stands, with the program's changes.
    const ReportDefinition &definition() const { return m_definition; }

private:
    ReportDefinition &selected();
    const ReportDefinition &selected() const;
    void requireLoaded() const;
    bool ensureConnection();

    ConnectionConfig m_programConnection;
    QString m_dataSourceName;
    RegionalSettings m_regional;
    Prompter *m_prompter;
    std::function<void(bool)> m_busyHook;
    QString m_reportTitle = QStringLiteral("Inventur");

    QString m_reportName;
    ReportDefinition m_definition;
    int m_selected = 0;
    bool m_propagateTables = false;
    WindowOptions m_window;
    ExportOptions m_export;
    LogonInfo m_logon;
    LogonInfo m_connectedWith;
    QString m_lastError;
    std::unique_ptr<Database> m_connection;
};

// The database name of a logon: "<CRWDC>" followed by "Key=Value;..."
// pairs gives the value of "Database"; any other text is the name itself.
QString logonDatabaseName(const QString &databaseName);

} // namespace vk::report
