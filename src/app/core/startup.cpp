/*
 * Brings an AppContext from nothing to a working state through steps the caller runs in order.
 * readSettings picks and reads the INI file, and connect opens the database with those settings.
 * readBranches loads the branch names, prepareUserFolders derives per-user paths once a login has
 * set the user, and readLists loads the inventory period, main groups, storage locations and the
 * multi-store flag. Every step writes into the shared context; readSettings and connect report a
 * failure by a message and return false.
 */
#include "startup.h"

#include "appcontext.h"
#include "common/filehelpers.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "db/paramtable.h"
#include "db/query.h"
#include "db/queryops.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vk {

Startup::Startup(AppContext &ctx, const QString &programFolder)
    : m_ctx(ctx)
    , m_programFolder(withTrailingSeparator(programFolder))
{
}

bool Startup::readSettings(const QStringList &arguments)
{
    m_ctx.settingsFile = m_programFolder + QStringLiteral("VARNIK.INI");
    m_ctx.commandLine = parseCommandLine(arguments);
    // A settings file given on the command line replaces the default INI in the program folder.
    if (!m_ctx.commandLine.settingsFile.isEmpty())
        m_ctx.settingsFile = m_ctx.commandLine.settingsFile;
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    QString badName;
    const auto settings = readStartupSettings(ini, m_programFolder, &badName);
    // If the database type is unknown, the context keeps its old settings and the message names
    // the unknown value.
    if (!settings) {
        m_ctx.prompter().message(MsgIcon::None, unknownDatabaseTypeMessage(badName));
        return false;
    }
    m_ctx.settings = *settings;
    m_ctx.customerVariant = settings->customerVariant;
    if (settings->forceGermanFormats)
        m_ctx.setRegionalSettings(RegionalSettings::german());
    return true;
}

bool Startup::connect()
{
    ProfileFile ini(m_ctx.settingsFile);
    ini.load();
    // The folder of the INI file is passed along with the INI file to build the connection
    // configuration.
    const QString folder = QFileInfo(m_ctx.settingsFile).absolutePath();
    Database &db = m_ctx.db();
    // The table prefix is set before open, so it is in place for the first statement.
    db.setTablePrefix(m_ctx.settings.tablePrefix);
    if (!db.open(connectionConfigFor(ini, m_ctx.settings, folder))) {
        m_ctx.prompter().message(MsgIcon::Error, db.lastError());
        return false;
    }
    // Said once here; each refused action says it again.
    if (!db.transactionsRefused().isEmpty())
        m_ctx.prompter().warning(db.transactionsRefused());
    return true;
}

void Startup::readBranches()
{
    Query q(m_ctx.db(), QStringLiteral("qry1"));
    OpenSql(q, {QStringLiteral("select FILIALE FROM ~FILIALEN ORDER BY FILIALE")});
    // Cleared first, so a repeated call replaces the branch names instead of appending them again.
    m_ctx.branches.clear();
    for (; !q.eof(); q.next())
        m_ctx.branches << q.field(QStringLiteral("FILIALE")).asString();
    ResetQuery(q);
}

void Startup::prepareUserFolders()
{
    const QString userFolder = m_ctx.settings.userFolder;
    EnsureDirectory(userFolder, m_ctx.prompter());
    // Example: user folder "D:/Inv/" and user "ABC" give "D:/Inv/ABC.CFG" for the settings and
    // "D:/Inv/ABC" for the lists; the .CFG file sits beside the per-user folder. Run this step
    // once, since a second call would start from "D:/Inv/ABC" and append the name again.
    const QString base = withTrailingSeparator(userFolder) + m_ctx.user.shortName;
    m_ctx.userSettingsFile = base + QStringLiteral(".CFG");
    m_ctx.listFolder = base;
    // From here on the per-user folder stands for the user folder.
    m_ctx.settings.userFolder = base;
    EnsureDirectory(base, m_ctx.prompter());
}

QString Startup::mainGroupSortColumns(const QString &configured)
{
    static const QRegularExpression columnList(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only a comma-separated list of column names, each optionally followed by ASC or DESC, is put
    // into ORDER BY. "SORTKENNZ DESC, GRUPPENBEZ" is used trimmed, while an empty text or "1; x"
    // falls back to SORTKENNZ.
    return columnList.match(configured).hasMatch() ? configured.trimmed() : QStringLiteral("SORTKENNZ");
}

void Startup::readLists()
{
    Query q(m_ctx.db(), QStringLiteral("qry1"));
    m_ctx.setPeriod(ReadInventoryPeriod(q, m_ctx.settings.reportsFolder));

    const SqlFormat &f = m_ctx.db().format();
    const QStringList sortRow = paramRowCondition(f, QStringLiteral("ArtOberGruppen"), QStringLiteral("Sort"));
    OpenSql(q, {QStringLiteral("SELECT PARAMTEXT1 FROM ~TAVPARAM ") + sortRow.at(0), sortRow.at(1)});
    const QString sort = mainGroupSortColumns(q.field(QStringLiteral("PARAMTEXT1")).asString());
    // The order of this list matters: the takeover list's stored main group is a 1-based index
    // into it.
    OpenSql(q, {QStringLiteral("SELECT GRUPPENBEZ FROM ~ARTGRUPP ORDER BY ") + sort});
    m_ctx.mainGroups.clear();
    for (; !q.eof(); q.next())
        m_ctx.mainGroups << q.field(QStringLiteral("GRUPPENBEZ")).asString();

    OpenSql(q, {QStringLiteral("select FILIALE, LAGERORT FROM ~LAGORT ORDER BY LAGERORT")});
    m_ctx.storageLocations.clear();
    for (; !q.eof(); q.next())
        m_ctx.storageLocations.append({q.field(QStringLiteral("FILIALE")).asString(),
                                       q.field(QStringLiteral("LAGERORT")).asString()});

    OpenSql(q, {QStringLiteral("SELECT PARAMNAME,PARAMVARIANTE FROM ~TAVPARAM"),
                QStringLiteral("where UPPER(PARAMNAME)=") + f.QuoteSqlString(QStringLiteral("MULTILAGER")),
                QStringLiteral("and UPPER(PARAMVARIANTE)=") + f.QuoteSqlString(QStringLiteral("1"))});
    // The flag is true when at least one parameter row has the name MULTILAGER and variant 1,
    // compared case-insensitively.
    m_ctx.multiStore = !q.isEmpty();
    ResetQuery(q);
}

} // namespace vk
