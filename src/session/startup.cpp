/*
 * Runs the start-up steps that need no window against the shared AppContext. readSettings must
 * come first, since it fills the settings file name and the StartupSettings that connect reads.
 * After connect, readBranches can fill the branch list before the login. prepareUserFolders needs
 * the logged-in user's short name, and readLists fills the period, the main groups, the storage
 * locations and the multi-store flag. The static message builders put together the texts for a
 * missing settings file and a failed connection.
 */
#include "startup.h"

#include "appcontext.h"
#include "common/errorlog.h"
#include "common/filehelpers.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/maingroupsort.h"

#include <QDir>
#include <QFileInfo>

namespace vk {

Startup::Startup(AppContext &ctx, const QString &programFolder)
    : m_ctx(ctx)
    , m_programFolder(withTrailingSeparator(programFolder))
{
}

bool Startup::readSettings(const QStringList &arguments)
{
    // The program folder's VARNIK.INI is the default; a settings file named on the command line
    // replaces it.
    m_ctx.settingsFile = m_programFolder + QStringLiteral("VARNIK.INI");
    m_ctx.commandLine = parseCommandLine(arguments);
    if (!m_ctx.commandLine.settingsFile.isEmpty())
        m_ctx.settingsFile = m_ctx.commandLine.settingsFile;
    // Without its settings file the program would try a database nobody
    // configured and fail with a driver's text that names no file.
    if (!QFileInfo(m_ctx.settingsFile).isFile()) {
        const QString text = missingSettingsFileMessage(m_ctx.settingsFile);
        ErrorLog::append(QStringLiteral("Programmstart: Einstellungsdatei fehlt"), text);
        m_ctx.prompter().message(MsgIcon::Error, text);
        return false;
    }
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    QString badName;
    const auto settings = readStartupSettings(ini, m_programFolder, &badName);
    // readStartupSettings gives nullopt for an unknown database type and names it through badName,
    // which both the log entry and the message use.
    if (!settings) {
        ErrorLog::append(QStringLiteral("Programmstart: unbekannter Datenbanktyp in ") + m_ctx.settingsFile,
                         unknownDatabaseTypeMessage(badName));
        m_ctx.prompter().message(MsgIcon::None, unknownDatabaseTypeMessage(badName));
        return false;
    }
    m_ctx.settings = *settings;
    m_ctx.customerVariant = settings->customerVariant;
    // forceGermanFormats overrides the regional settings the database started with.
    if (settings->forceGermanFormats)
        m_ctx.setRegionalSettings(RegionalSettings::german());
    return true;
}

bool Startup::connect()
{
    // The settings file is read again, since readSettings keeps only the parsed StartupSettings,
    // and connectionConfigFor needs the raw entries and the file's own folder.
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    const QString folder = QFileInfo(m_ctx.settingsFile).absolutePath();
    Database &db = m_ctx.db();
    db.setTablePrefix(m_ctx.settings.tablePrefix);
    const ConnectionConfig config = connectionConfigFor(ini, m_ctx.settings, folder);
    // The password is handed to the error log before the first failed attempt can be logged.
    ErrorLog::addSecret(config.password);
    // Each failure is logged and offers "Wiederholen"; the loop ends only when the connection
    // opens or the user picks anything but Retry.
    while (!db.open(config)) {
        const QString text = connectionFailedMessage(m_ctx.settingsFile, m_ctx.settings, config, db.lastError());
        ErrorLog::append(QStringLiteral("Programmstart: Verbindung zur Datenbank fehlgeschlagen"), db.lastError(),
                         connectionSummary(m_ctx.settings, config));
        if (m_ctx.prompter().message(MsgIcon::Error, text, MsgButtons::RetryQuit) != MsgResult::Retry)
            return false;
    }
    // Said once here; each refused action says it again.
    if (!db.transactionsRefused().isEmpty())
        m_ctx.prompter().warning(db.transactionsRefused());
    return true;
}

QString Startup::missingSettingsFileMessage(const QString &settingsFile)
{
    const QString absolute = QFileInfo(settingsFile).absoluteFilePath();
    QString text = QStringLiteral("Die Einstellungsdatei \"%1\" wurde nicht gefunden.").arg(settingsFile);
    // A relative name such as the one after /K gets a second line with the absolute path that was
    // searched; a name already absolute gets none.
    if (QDir::toNativeSeparators(absolute) != QDir::toNativeSeparators(settingsFile))
        text += QStringLiteral("\nGesucht wurde: %1").arg(QDir::toNativeSeparators(absolute));
    text += QStringLiteral("\n\nSie sagt dem Programm, mit welcher Datenbank es arbeitet. Bitte prüfen Sie den "
                           "Namen hinter /K in der Verknüpfung (ohne \".INI\") oder legen Sie die Datei an."
                           "\n\nDas Programm wird beendet.");
    return text;
}

QString Startup::connectionSummary(const StartupSettings &settings, const ConnectionConfig &config)
{
    // An empty driver in the config stands for the dialect's default driver, so the summary names
    // the driver actually used.
    const QString driver = config.driver.isEmpty() ? SqlDialect::forType(config.type).defaultDriver() : config.driver;
    QString where;
    if (config.type == DatabaseType::Sqlite) {
        where = QStringLiteral("Datei ") + QDir::toNativeSeparators(config.databaseName);
    } else {
        where = QStringLiteral("Server ") + (config.host.isEmpty() ? QStringLiteral("(lokal)") : config.host);
        // A port of zero or less is left out; a blank host prints as "(lokal)".
        if (config.port > 0)
            where += QLatin1Char(':') + QString::number(config.port);
        where += QStringLiteral(", Datenbank ") + config.databaseName;
    }
    return QStringLiteral("Alias %1, Typ %2, Treiber %3, %4, Benutzer %5")
        .arg(settings.alias, settings.driverName, driver, where, config.user);
}

QString Startup::connectionFailedMessage(const QString &settingsFile, const StartupSettings &settings,
                                         const ConnectionConfig &config, const QString &engineText)
{
    const QString driver = config.driver.isEmpty() ? SqlDialect::forType(config.type).defaultDriver() : config.driver;
    QString text = QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\n\n");
    text += QStringLiteral("Einstellungsdatei: ") + QDir::toNativeSeparators(settingsFile) + QLatin1Char('\n');
    text += QStringLiteral("Alias: ") + settings.alias + QLatin1Char('\n');
    text += QStringLiteral("Datenbanktyp: ") + settings.driverName + QStringLiteral(" (Treiber ") + driver
            + QStringLiteral(")\n");
    if (config.type == DatabaseType::Sqlite) {
        text += QStringLiteral("Datenbankdatei: ") + QDir::toNativeSeparators(config.databaseName) + QLatin1Char('\n');
    } else {
        text += QStringLiteral("Server: ") + (config.host.isEmpty() ? QStringLiteral("(lokal)") : config.host);
        if (config.port > 0)
            text += QStringLiteral(", Port ") + QString::number(config.port);
        text += QLatin1Char('\n');
        text += QStringLiteral("Datenbank: ") + config.databaseName + QLatin1Char('\n');
    }
    text += QStringLiteral("Benutzer: ") + config.user + QStringLiteral("\n\nMeldung der Datenbank:\n");
    QString engine = engineText;
    // The engine's text can echo the connection string; a password with non-blank characters is
    // replaced there by "***" wherever it occurs.
    if (!config.password.trimmed().isEmpty())
        engine.replace(config.password, QStringLiteral("***"));
    text += engine;
    text += QStringLiteral("\n\n\"Wiederholen\" versucht es noch einmal, \"Beenden\" beendet das Programm.");
    return text;
}

void Startup::readBranches()
{
    const DbAction action(QStringLiteral("Beim Programmstart konnten die Filialen nicht gelesen werden."));
    Query q(m_ctx.db(), QStringLiteral("qry1"));
    // Sorted by FILIALE, so the branch list comes out in the order of the top bar.
    OpenSql(q, {QStringLiteral("select FILIALE FROM ~FILIALEN ORDER BY FILIALE")});
    // Cleared first, so a second call replaces the list instead of appending to it.
    m_ctx.branches.clear();
    for (; !q.eof(); q.next())
        m_ctx.branches << q.field(QStringLiteral("FILIALE")).asString();
    ResetQuery(q);
}

void Startup::prepareUserFolders()
{
    const QString userFolder = m_ctx.settings.userFolder;
    EnsureDirectory(userFolder, m_ctx.prompter());
    // Needs the logged-in user: the short name becomes the folder and, with ".CFG", the settings
    // file beside it.
    const QString base = withTrailingSeparator(userFolder) + m_ctx.user.shortName;
    m_ctx.userSettingsFile = base + QStringLiteral(".CFG");
    m_ctx.listFolder = base;
    // From here on the per-user folder stands for the user folder.
    m_ctx.settings.userFolder = base;
    EnsureDirectory(base, m_ctx.prompter());
    // Support finds a user's failures beside that user's files; what failed
    // before this point, or when the folder could not be made, stays in the
    // system's data folder.
    if (QFileInfo(base).isDir())
        ErrorLog::setFileName(ErrorLog::fileNameIn(QFileInfo(base).absoluteFilePath()));
}

void Startup::readLists()
{
    const DbAction action(QStringLiteral("Beim Programmstart konnten Inventurzeitraum, Artikelgruppen, Lagerorte "
                                         "oder Parameter nicht gelesen werden."));
    Query q(m_ctx.db(), QStringLiteral("qry1"));
    // The period is set before the lists, and setPeriod emits periodChanged even though the lists
    // are not yet refilled.
    m_ctx.setPeriod(ReadInventoryPeriod(q, m_ctx.settings.reportsFolder));

    const SqlFormat &f = m_ctx.db().format();
    const QStringList sortRow = paramRowCondition(f, QStringLiteral("ArtOberGruppen"), QStringLiteral("Sort"));
    // paramRowCondition gives two lines for the parameter row; the first is joined to the SELECT
    // and the second follows as its own line.
    OpenSql(q, {QStringLiteral("SELECT PARAMTEXT1 FROM ~TAVPARAM ") + sortRow.at(0), sortRow.at(1)});
    // The stored sort setting is turned into the column list of the ORDER BY for the main groups.
    const QString sort = mainGroupSortColumns(q.field(QStringLiteral("PARAMTEXT1")).asString());
    OpenSql(q, {QStringLiteral("SELECT GRUPPENBEZ FROM ~ARTGRUPP ORDER BY ") + sort});
    m_ctx.mainGroups.clear();
    for (; !q.eof(); q.next())
        m_ctx.mainGroups << q.field(QStringLiteral("GRUPPENBEZ")).asString();

    // Ordered by LAGERORT, so storage locations of all branches come out mixed by name.
    OpenSql(q, {QStringLiteral("select FILIALE, LAGERORT FROM ~LAGORT ORDER BY LAGERORT")});
    m_ctx.storageLocations.clear();
    for (; !q.eof(); q.next())
        m_ctx.storageLocations.append({q.field(QStringLiteral("FILIALE")).asString(),
                                       q.field(QStringLiteral("LAGERORT")).asString()});

    // Multi-store mode is on when a MULTILAGER row has variant "1", compared upper-cased; it
    // decides whether branchFilter returns the chosen branch.
    OpenSql(q, {QStringLiteral("SELECT PARAMNAME,PARAMVARIANTE FROM ~TAVPARAM"),
                QStringLiteral("where UPPER(PARAMNAME)=") + f.QuoteSqlString(QStringLiteral("MULTILAGER")),
                QStringLiteral("and UPPER(PARAMVARIANTE)=") + f.QuoteSqlString(QStringLiteral("1"))});
    m_ctx.multiStore = !q.isEmpty();
    ResetQuery(q);
}

} // namespace vk
