/*
 * Holds one loaded report definition and the database connection it runs on. setReportName loads a
 * definition and selects the main report. Table, formula and selection edits then go to whichever
 * (sub)report selectSubreport chose. execute reuses the open connection while the logon matches
 * the one it was opened with; otherwise it reopens through testConnection, then runs the whole
 * definition. Each connection gets the engine's regional settings, prompter and busy hook, and a
 * later busy hook is also handed to an open connection.
 */
#include "reportengine.h"

#include "db/database.h"
#include "reporterror.h"
#include "reportrun.h"

#include <atomic>

namespace vk::report {

namespace {

// All four text fields must match; propagateToSubreports is not compared, so changing only that
// flag does not reopen the connection.
bool sameLogon(const LogonInfo &a, const LogonInfo &b)
{
    return a.serverName == b.serverName && a.userName == b.userName && a.password == b.password
           && a.databaseName == b.databaseName;
}

// A process-wide atomic counter starting at 1 gives each Database its own numbered name, even when
// two engines open connections at once.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("rptVARNIK_%1").arg(++counter);
}

} // namespace

// The marker test ignores case. Without the marker the name is only trimmed. With it,
// "<CRWDC>Server=x; Database = Lager ;" splits at ';' into "Server=x", " Database = Lager " and
// "", and the second pair gives "Lager". The first matching pair wins. Pairs with no '=' or a
// leading '=' are skipped (eq > 0). If no pair names Database the result is empty, and
// testConnection then keeps the program's database.
QString logonDatabaseName(const QString &databaseName)
{
    static const QString marker = QStringLiteral("<CRWDC>");
    if (!databaseName.startsWith(marker, Qt::CaseInsensitive))
        return databaseName.trimmed();
    const QStringList pairs = databaseName.mid(marker.size()).split(QLatin1Char(';'));
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && pair.left(eq).trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            return pair.mid(eq + 1).trimmed();
    }
    return QString();
}

ReportEngine::ReportEngine(const ConnectionConfig &programConnection, const QString &dataSourceName,
                           const RegionalSettings &regional, Prompter *prompter)
    : m_programConnection(programConnection)
    , m_dataSourceName(dataSourceName)
    , m_regional(regional)
    , m_prompter(prompter)
{
}

ReportEngine::~ReportEngine() = default;

void ReportEngine::setBusyHook(std::function<void(bool)> hook)
{
    m_busyHook = std::move(hook);
    if (m_connection)
        m_connection->setBusyHook(m_busyHook);
}

// An empty path unloads the report but leaves the export file name as it was.
void ReportEngine::setReportName(const QString &path)
{
    if (path.isEmpty()) {
        m_reportName.clear();
        m_definition = ReportDefinition();
        m_selected = 0;
        return;
    }
    // loadReportFile may throw. Loading into a local first means a failed load leaves the previous
    // definition, name and selection untouched.
    ReportDefinition definition = loadReportFile(path);
    m_definition = std::move(definition);
    m_reportName = path;
    m_selected = 0;
    // The report's export file name replaces any earlier one, even when the report brings an empty
    // name.
    m_export.fileName = m_definition.exportFileName;
}

void ReportEngine::requireLoaded() const
{
    if (!isLoaded())
        throw ReportError(QStringLiteral("Es ist kein Report geladen."));
}

// Index 0 is the main report and index n is subreports[n - 1]. operator[] is unchecked, so this
// relies on selectSubreport's range check and on setReportName resetting m_selected to 0.
ReportDefinition &ReportEngine::selected()
{
    return m_selected == 0 ? m_definition : m_definition.subreports[m_selected - 1];
}

const ReportDefinition &ReportEngine::selected() const
{
    return m_selected == 0 ? m_definition : m_definition.subreports.at(m_selected - 1);
}

bool ReportEngine::testConnection()
{
    // The old connection is dropped first. A failed test therefore leaves no connection, and the
    // next execute tries again.
    m_connection.reset();
    ConnectionConfig config = m_programConnection;
    const QString server = m_logon.serverName.trimmed();
    // An empty server name is accepted. Any other name must equal the data source name or the
    // program's host, ignoring case.
    if (!server.isEmpty() && server.compare(m_dataSourceName, Qt::CaseInsensitive) != 0
        && server.compare(config.host, Qt::CaseInsensitive) != 0) {
        m_lastError = QStringLiteral("Der Datenbank-Server \"%1\" ist nicht bekannt.").arg(server);
        return false;
    }
    if (!m_logon.userName.isEmpty())
        config.user = m_logon.userName;
    if (!m_logon.password.isEmpty())
        config.password = m_logon.password;
    const QString database = logonDatabaseName(m_logon.databaseName);
    if (!database.isEmpty())
        config.databaseName = database;

    auto connection = std::make_unique<Database>(newConnectionName());
    connection->setRegionalSettings(m_regional);
    connection->setPrompter(m_prompter);
    connection->setBusyHook(m_busyHook);
    if (!connection->open(config)) {
        // Falls back to a generic text when the database gives no error text, so lastErrorText()
        // is not empty after a failure.
        m_lastError = connection->lastError().isEmpty() ? QStringLiteral("Unbekannter Fehler beim Verbinden.")
                                                        : connection->lastError();
        return false;
    }
    m_connection = std::move(connection);
    // Records the logon that was used; ensureConnection compares it with the current logon.
    m_connectedWith = m_logon;
    m_lastError.clear();
    return true;
}

bool ReportEngine::ensureConnection()
{
    // A connection that has closed, or a logon edited since the last open, leads to a fresh
    // testConnection.
    if (m_connection && m_connection->isOpen() && sameLogon(m_connectedWith, m_logon))
        return true;
    return testConnection();
}

int ReportEngine::tableCount() const
{
    return isLoaded() ? int(selected().tables.size()) : 0;
}

QString ReportEngine::tableName(int index) const
{
    requireLoaded();
    if (index < 0 || index >= tableCount())
        throw ReportError(QStringLiteral("Der Report hat keine Tabelle Nr. %1.").arg(index));
    return selected().tables.at(index).name;
}

void ReportEngine::setTableName(int index, const QString &name)
{
    // tableName checks the index and throws before anything changes.
    const QString old = tableName(index);
    // Propagation only starts from the main report. It matches the old name ignoring case and
    // renames every such table in every subreport. The main report's own table is renamed last.
    if (m_propagateTables && m_selected == 0) {
        for (ReportDefinition &sub : m_definition.subreports) {
            for (ReportTable &t : sub.tables) {
                if (t.name.compare(old, Qt::CaseInsensitive) == 0)
                    t.name = name;
            }
        }
    }
    selected().tables[index].name = name;
}

int ReportEngine::subreportCount() const
{
    return isLoaded() ? 1 + int(m_definition.subreports.size()) : 0;
}

void ReportEngine::selectSubreport(int index)
{
    requireLoaded();
    if (index < 0 || index >= subreportCount())
        throw ReportError(QStringLiteral("Der Report hat keinen Unterbericht Nr. %1.").arg(index));
    m_selected = index;
}

bool ReportEngine::setFormulaText(const QString &name, const QString &text)
{
    if (!isLoaded())
        return false;
    ReportFormula *formula = selected().formula(name);
    if (!formula)
        return false;
    formula->text = text;
    return true;
}

QString ReportEngine::formulaText(const QString &name) const
{
    if (!isLoaded())
        return QString();
    const ReportFormula *formula = selected().formula(name);
    return formula ? formula->text : QString();
}

QStringList ReportEngine::selectionFormula() const
{
    return isLoaded() ? selected().selection : QStringList();
}

void ReportEngine::setSelectionFormula(const QStringList &lines)
{
    requireLoaded();
    selected().selection = lines;
}

// Runs m_definition as a whole, whatever subreport is selected; the selection only steers the
// editing calls.
ReportDocument ReportEngine::execute(const QDate &runDate)
{
    requireLoaded();
    if (!ensureConnection())
        throw ReportError(QStringLiteral("Keine Verbindung zur Datenbank: ") + m_lastError);
    return runReportDefinition(m_definition, *m_connection, runDate, m_regional);
}

} // namespace vk::report
