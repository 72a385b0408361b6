/*
 * Builds the demo database of the host system from the command line. It checks the options, then
 * selects exactly one target (a new SQLite file, a MariaDB server or an existing Firebird
 * database) and opens it. It removes the host tables already there, or refuses to go on, then
 * creates the host schema and fills it with demo data. At the end it prints the row counts and the
 * time taken, and for SQLite it may also write a settings file. Option and connection errors
 * travel as Failure to main, which prints them and exits with 1; a SilentAbort from the database
 * layer ends the run the same way.
 */
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "demodb/demodata.h"
#include "demodb/hostschema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

using namespace vk;

namespace {

// Ends the run with a message on standard error.
struct Failure
{
    // Printed to standard error exactly as given, so it must read as a complete sentence for the
    // user.
    QString message;
};

void printLine(FILE *stream, const QString &text)
{
    // Converts to the local 8-bit encoding, so umlauts in the German messages follow the console's
    // code page.
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// Zero is accepted, so "--bookings 0" is valid. An unset option yields fallback, and text such as
// "abc" or "-3" throws instead of being clamped.
int positiveNumber(const QCommandLineParser &parser, const QString &option, int fallback)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0)
        throw Failure{QStringLiteral("--%1 erwartet eine Zahl ab 0, nicht \"%2\".").arg(option, parser.value(option))};
    return value;
}

// "host:port:database:user:password"; the database part may contain colons
// itself (a Firebird path), so user and password are taken from the end.
ConnectionConfig serverConfig(const QString &address, DatabaseType type)
{
    // Example: "db:3050:C:/data/x.fdb:sys:pw" splits into six parts, and mid(2, 2) joins "C" and
    // "/data/x.fdb" back to "C:/data/x.fdb".
    const QStringList parts = address.split(QLatin1Char(':'));
    bool portOk = false;
    ConnectionConfig config;
    config.type = type;
    // With fewer than five parts nothing is filled in and portOk stays false, so the check below
    // throws.
    if (parts.size() >= 5) {
        config.host = parts.at(0);
        config.port = parts.at(1).toInt(&portOk);
        config.databaseName = parts.mid(2, parts.size() - 4).join(QLatin1Char(':'));
        config.user = parts.at(parts.size() - 2);
        config.password = parts.last();
    }
    // A non-numeric port also ends up here, because toInt leaves portOk false.
    if (!portOk || config.host.isEmpty() || config.databaseName.isEmpty())
        throw Failure{QStringLiteral("Ungültige Verbindungsangabe \"%1\"; "
                                     "erwartet wird host:port:datenbank:benutzer:kennwort.")
                          .arg(address)};
    return config;
}

ConnectionConfig sqliteConfig(const QString &file, bool force)
{
    // A missing file needs no --force; only an existing one has to be replaced explicitly.
    if (QFile::exists(file)) {
        if (!force)
            throw Failure{
                QStringLiteral("Die Datei \"%1\" existiert bereits. Mit --force wird sie überschrieben.").arg(file)};
        // The empty suffix removes the store itself, and the others remove SQLite's write-ahead
        // companions, so none of the old store's files stay beside the new one.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(file + suffix) && !QFile::remove(file + suffix))
                throw Failure{QStringLiteral("Die Datei \"%1\" kann nicht gelöscht werden.").arg(file + suffix)};
        }
    }
    ConnectionConfig config;
    config.type = DatabaseType::Sqlite;
    config.databaseName = file;
    return config;
}

// The MariaDB database is created when it does not exist yet.
void ensureMariaDbDatabase(const ConnectionConfig &config, Prompter &prompter)
{
    // The database name is cleared because the database may not exist yet, so the connection goes
    // to the server alone.
    ConnectionConfig server = config;
    server.databaseName.clear();
    // A separately named connection that ends with this function; run opens the real database
    // afterwards.
    Database admin(QStringLiteral("vkdemodb_server"));
    admin.setPrompter(&prompter);
    if (!admin.open(server))
        throw Failure{QStringLiteral("Keine Verbindung zum MariaDB-Server: ") + admin.lastError()};
    Query query(admin, QStringLiteral("qryServer"));
    // The database name goes into the statement as given in the connection argument.
    ExecSql(query, {QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                        .arg(config.databaseName)});
}

void replaceOrRefuseExistingTables(Database &db, bool force)
{
    // Runs after the connection is open and before createHostSchema, so a forced run starts from
    // empty host tables.
    const QStringList present = existingHostTables(db);
    // Nothing present means nothing to refuse or drop, so --force makes no difference here.
    if (present.isEmpty())
        return;
    if (!force)
        throw Failure{QStringLiteral("Die Datenbank enthält bereits Tabellen des Hostsystems (%1). "
                                     "Mit --force werden sie ersetzt.")
                          .arg(present.join(QStringLiteral(", ")))};
    dropHostSchema(db);
}

ConnectionConfig targetConfig(const QCommandLineParser &parser, Prompter &prompter)
{
    // Counts the set target options; both none and more than one are rejected.
    const int targets = int(parser.isSet(QStringLiteral("sqlite"))) + int(parser.isSet(QStringLiteral("mysql")))
                        + int(parser.isSet(QStringLiteral("firebird")));
    if (targets != 1)
        throw Failure{QStringLiteral("Bitte genau eines von --sqlite, --mysql oder --firebird angeben.")};
    const bool force = parser.isSet(QStringLiteral("force"));
    if (parser.isSet(QStringLiteral("sqlite")))
        return sqliteConfig(parser.value(QStringLiteral("sqlite")), force);
    // Firebird databases are never created here, so the path must already exist on the server.
    if (parser.isSet(QStringLiteral("firebird")))
        return serverConfig(parser.value(QStringLiteral("firebird")), DatabaseType::Interbase);
    // MariaDB is reached through the MySql driver type, and its database is created before run
    // opens it.
    ConnectionConfig config = serverConfig(parser.value(QStringLiteral("mysql")), DatabaseType::MySql);
    ensureMariaDbDatabase(config, prompter);
    return config;
}

DemoOptions demoOptions(const QCommandLineParser &parser)
{
    DemoOptions options;
    options.articles = positiveNumber(parser, QStringLiteral("articles"), options.articles);
    options.piecesPerSingleArticle = positiveNumber(parser, QStringLiteral("pieces"), options.piecesPerSingleArticle);
    options.sampleBookings = positiveNumber(parser, QStringLiteral("bookings"), options.sampleBookings);
    // The password key goes through the same non-negative check as the counts.
    options.passwordKey = positiveNumber(parser, QStringLiteral("key"), options.passwordKey);
    // The demo store keeps stock per branch: it runs in multi-store mode,
    // or the hidden branch rows would be stock nobody sees.
    options.multiStore = true;
    options.bookEveryPiece = parser.isSet(QStringLiteral("book-every-piece"));
    options.reportFolder = parser.value(QStringLiteral("reports"));
    options.scriptFolder = parser.value(QStringLiteral("scripts"));
    return options;
}

// The settings file of a demo installation on the SQLite store: the program
// folder is the file's own, the store is found relative to it when it lies
// there. Written once, like the host's installation does; an existing file
// is the user's and stays as it is.
void writeDemoSettings(const QCommandLineParser &parser)
{
    // Without --settings, or when the file already exists, nothing is written.
    const QString file = parser.value(QStringLiteral("settings"));
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file))
        return;
    const QFileInfo settingsInfo(file);
    const QDir folder = settingsInfo.absoluteDir();
    // run allows --settings only together with --sqlite, so this path always names the store just
    // created.
    const QString store = QFileInfo(parser.value(QStringLiteral("sqlite"))).absoluteFilePath();
    // Example: settings in /demo and store /demo/data/demo.db give "data/demo.db"; a store at
    // /other/demo.db gives "../other/demo.db", and the check below writes the absolute path
    // instead.
    const QString relativeStore = folder.relativeFilePath(store);
    // An empty value stays empty rather than becoming the current directory, which QDir would
    // return for it.
    const auto absolute = [](const QString &path) { return path.isEmpty() ? path : QDir(path).absolutePath(); };

    ProfileFile ini(file);
    // The program folder is written with a trailing separator.
    ini.writeString(QStringLiteral("Path"), QStringLiteral("Prog"), QDir::toNativeSeparators(folder.absolutePath() + QLatin1Char('/')));
    if (parser.isSet(QStringLiteral("help-folder")))
        ini.writeString(QStringLiteral("Path"), QStringLiteral("Help"),
                        QDir::toNativeSeparators(absolute(parser.value(QStringLiteral("help-folder")))));
    if (parser.isSet(QStringLiteral("reports")))
        ini.writeString(QStringLiteral("Path"), QStringLiteral("Reports"),
                        QDir::toNativeSeparators(absolute(parser.value(QStringLiteral("reports")))));
    ini.writeString(QStringLiteral("Options"), QStringLiteral("Database"), QStringLiteral("DEMO"));
    ini.writeString(QStringLiteral("Options"), QStringLiteral("DatabaseDriverName"), QStringLiteral("SQLITE"));
    ini.writeString(QStringLiteral("Options"), QStringLiteral("DatabaseUser"), QStringLiteral("VARNIK"));
    ini.writeString(QStringLiteral("Alias DEMO"), QStringLiteral("Database"),
                    relativeStore.startsWith(QLatin1String("..")) ? QDir::toNativeSeparators(store)
                                                                  : QDir::toNativeSeparators(relativeStore));
    // By this point the database is already complete, but a failed save still makes main return 1.
    if (!ini.save())
        throw Failure{QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden.").arg(file)};
    printLine(stdout, QStringLiteral("Einstellungsdatei \"%1\" geschrieben.").arg(file));
}

void setUpParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Erzeugt die Demo-Datenbank"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("sqlite"), QStringLiteral("SQLite-Datei, die angelegt wird."), QStringLiteral("datei")},
        {QStringLiteral("mysql"), QStringLiteral("MariaDB: host:port:datenbank:benutzer:kennwort."),
         QStringLiteral("verbindung")},
        {QStringLiteral("firebird"),
         QStringLiteral("Firebird (Datenbank muss bestehen): host:port:/pfad.fdb:benutzer:kennwort."),
         QStringLiteral("verbindung")},
        {QStringLiteral("articles"), QStringLiteral("Anzahl der Artikel (Vorgabe 300)."), QStringLiteral("n")},
        {QStringLiteral("pieces"),
         QStringLiteral("Mittlere Anzahl Einzelartikel je Einzelartikel-Artikel (Vorgabe 10)."), QStringLiteral("n")},
        {QStringLiteral("bookings"), QStringLiteral("Anzahl aktueller Inventur-Erfassungen (Vorgabe 0)."),
         QStringLiteral("n")},
        {QStringLiteral("multistore"),
         QStringLiteral("Filialbestände führen (MULTILAGER); immer an, da die Demo-Daten Filialbestände haben.")},
        {QStringLiteral("book-every-piece"),
         QStringLiteral("Jeden gezählten Einzelartikel erfassen statt jeden dritten (für --bookings).")},
        {QStringLiteral("key"), QStringLiteral("Schlüssel der Kennwörter."), QStringLiteral("n")},
        {QStringLiteral("reports"), QStringLiteral("Ordner der Auswertungen."), QStringLiteral("ordner")},
        {QStringLiteral("scripts"), QStringLiteral("Ordner der SQL-Scripts."), QStringLiteral("ordner")},
        {QStringLiteral("force"), QStringLiteral("Bestehende Datei oder Tabellen ersetzen.")},
        {QStringLiteral("settings"),
         QStringLiteral("Einstellungsdatei (VARNIK.INI) der Demo-Installation schreiben, wenn sie fehlt (nur mit --sqlite)."),
         QStringLiteral("datei")},
        {QStringLiteral("help-folder"), QStringLiteral("Ordner der Hilfeseiten für die Einstellungsdatei."),
         QStringLiteral("ordner")},
    });
}

int run(const QCommandLineParser &parser)
{
    ConsolePrompter prompter;
    const DemoOptions options = demoOptions(parser);
    // Checked before connecting, so a wrong combination of options drops and creates nothing.
    if (parser.isSet(QStringLiteral("settings")) && !parser.isSet(QStringLiteral("sqlite")))
        throw Failure{QStringLiteral("--settings gibt es nur zusammen mit --sqlite.")};
    const ConnectionConfig config = targetConfig(parser, prompter);
    Database db;
    db.setPrompter(&prompter);
    if (!db.open(config))
        throw Failure{QStringLiteral("Keine Verbindung zur Datenbank \"%1\": %2").arg(config.databaseName, db.lastError())};
    replaceOrRefuseExistingTables(db, parser.isSet(QStringLiteral("force")));
    // Started after any old tables are dropped, so the time printed covers only schema creation
    // and data filling.
    QElapsedTimer timer;
    timer.start();
    createHostSchema(db);
    const DemoRowCounts counts = fillDemoData(db, options);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        printLine(stdout, QStringLiteral("%1: %2 Zeilen").arg(it.key(), -16).arg(it.value()));
    printLine(stdout, QStringLiteral("Demo-Datenbank \"%1\" in %2 s erzeugt.")
                          .arg(config.databaseName)
                          .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    // Written last, so a run that fails while filling data leaves no settings file behind.
    writeDemoSettings(parser);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vkdemodb"));
    QCommandLineParser parser;
    setUpParser(parser);
    // Handles --help and unknown options itself and exits there, before run is ever called.
    parser.process(app);
    try {
        return run(parser);
    } catch (const Failure &failure) {
        printLine(stderr, failure.message);
    } catch (const SilentAbort &) {
        // The database's message is already on standard error.
        printLine(stderr, QStringLiteral("Die Demo-Datenbank wurde nicht vollständig erzeugt."));
    }
    // Reached only through one of the two catch blocks; a successful run returns 0 from inside the
    // try.
    return 1;
}
