/*
 * Runs the program's jobs that need no window. The arguments are parsed into a HeadlessRequest,
 * and runHeadless then reads the settings, opens the database and logs in with "/U" and "/P".
 * After that it either builds one list into files or books a scanner file. Help and argument
 * errors are answered before anything is opened. The start-up steps share one AppContext and must
 * run in the order runHeadless calls them: the login needs the connection, and the user folders
 * need the logged-in user's short name. File names go to standard output, messages to standard
 * error, and the return value is the process exit code.
 */
#include "headlessrun.h"

#include "session/appcontext.h"
#include "session/startup.h"
#include "common/errorlog.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "platform/platform.h"
#include "db/query.h"
#include "lists/core/countlist.h"
#include "lists/core/differencelist.h"
#include "lists/core/listexport.h"
#include "lists/core/listoptions.h"
#include "lists/core/pagesetup.h"
#include "lists/ui/listpage.h"
#include "lists/ui/pagedocument.h"
#include "progress/core/progresslists.h"
#include "scanner/core/scanbooking.h"
#include "scanner/core/scanrecord.h"
#include "takeover/core/takeoverlist.h"
#include "inventory/core/blindcount.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>

namespace vk {

namespace {

const QStringList kHeadlessSwitches = {QStringLiteral("--list="), QStringLiteral("--import="),
                                       QStringLiteral("--help"), QStringLiteral("--out="),
                                       QStringLiteral("--pdf="), QStringLiteral("--xlsx="),
                                       QStringLiteral("--csv="), QStringLiteral("--branch=")};

// Encodes in the local 8-bit encoding and appends the newline here, so callers pass text without
// one.
void printOut(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}

// Like printOut but on standard error, where every failure message of a headless run goes, so
// scripts can keep standard output for the resulting file name.
void printError(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Progress only where someone watches it.
void progress(const QString &text)
{
    // When standard error is redirected to a file or pipe, progress lines are dropped, so a log
    // holds only the failure messages.
    if (platform::isTerminal(stderr))
        printError(text);
}

// Keeps the order of ctx.storageLocations, which readLists fills sorted by storage location; names
// that occur more than once are kept each time.
QStringList storageLocationNames(const AppContext &ctx)
{
    QStringList names;
    for (const StorageLocation &location : ctx.storageLocations)
        names << location.name;
    return names;
}

// Logs in with "/U" and "/P" as the automatic login does; false after the message.
bool logIn(AppContext &ctx)
{
    const CommandLine &cmd = ctx.commandLine;
    // There is no dialog to ask for a missing part, so both the short name and the password must
    // come from the command line.
    if (!cmd.autoPassword || cmd.presetUser.isEmpty()) {
        ctx.prompter().message(MsgIcon::Error, QStringLiteral("Ohne Fenster ist eine Anmeldung mit /U=<Kurzname> "
                                                              "und /P=<Kennwort> nötig."));
        return false;
    }
    // One query serves both the user lookup and the loading of the full user record.
    Query query(ctx.db(), QStringLiteral("qry1"));
    const auto user = findUser(query, cmd.presetUser, false);
    if (!user) {
        ctx.prompter().message(MsgIcon::Error, QStringLiteral("Falsche Anmeldung!\r\nBitte Kurznamen überprüfen!"));
        return false;
    }
    // A wrong password ends here, before ctx.user is set, so no later step runs for that user.
    if (!passwordMatches(*user, *cmd.autoPassword, ctx.settings.passwordKey)) {
        ctx.prompter().message(MsgIcon::Error,
                               QStringLiteral("Falsche Anmeldung!\r\nBitte korrektes Passwort angeben!"));
        return false;
    }
    // ctx.user is set only after both checks pass; prepareUserFolders and the list writers read
    // its short name, default branch and access level.
    ctx.user = loadLoggedInUser(query, *user);
    return true;
}

QString writeList(AppContext &ctx, const HeadlessRequest &request, const ProfileFile &userSettings)
{
    // Each writer returns the path of the HTML file it wrote, or an empty string on failure, which
    // runList treats as "not created".
    ListContext list = listContextFrom(ctx);
    // The user's default branch filters only with several stores; a branch
    // given on the command line always does.
    list.branch = request.branchGiven ? request.branch : (ctx.multiStore ? ctx.user.defaultBranch : QString());
    // The progress callback does nothing, since there is no window to update.
    list.progress = [] {};
    if (request.list == QLatin1String("count")) {
        CountListOptions options = CountListOptions::fromSettings(userSettings, ctx.mainGroups, storageLocationNames(ctx));
        Query query(ctx.db(), QStringLiteral("qryParam"));
        // Whether the count list is printed blind comes from blindCountingFor with the logged-in
        // user's access level.
        options.blindCount = blindCountingFor(query, ctx.user.accessLevel);
        return WriteCountList(ctx.db(), ctx.prompter(), list, options);
    }
    if (request.list == QLatin1String("progress"))
        return WriteProgressList(ctx.db(), ctx.prompter(), list);
    if (request.list == QLatin1String("open")) {
        OpenPositionsFilter filter;
        // The open-positions list uses the barcode filter that the count list settings store in
        // the user's settings file.
        filter.barcodes = countListKeys::barcodes.read(userSettings);
        return WriteOpenPositionsList(ctx.db(), ctx.prompter(), list, filter);
    }
    if (request.list == QLatin1String("diff"))
        return WriteDifferenceList(ctx.db(), ctx.prompter(), list,
                                   DifferenceListOptions::fromSettings(userSettings, ctx.mainGroups,
                                                                       storageLocationNames(ctx)));
    // Any other list name ends up here; parseHeadlessArguments lets only "takeover" get this far
    // besides the four names above.
    TakeOverListOptions options;
    const int group = takeOverKeys::mainGroup.read(userSettings);
    // The stored main group is a 1-based index into ctx.mainGroups, in the order readLists sorted
    // them: with groups A, B, C, a value of 2 picks B, while 0 or 4 gives an empty group.
    options.mainGroup = group >= 1 && group <= ctx.mainGroups.size() ? ctx.mainGroups.at(group - 1) : QString();
    options.sort = takeOverKeys::sort.read(userSettings);
    // An empty branch, whether given or derived, makes the takeover list company-wide.
    options.companyWide = list.branch.isEmpty();
    options.customerVariant = ctx.customerVariant;
    return BuildTakeOverList(ctx.db(), ctx.prompter(), list, options);
}

int runList(AppContext &ctx, const HeadlessRequest &request)
{
    // The user's .CFG file, whose path prepareUserFolders set, feeds the list options and the page
    // setup.
    ProfileFile userSettings(ctx.userSettingsFile);
    userSettings.load();
    progress(QStringLiteral("Erzeuge die Liste ..."));
    const QString file = writeList(ctx, request, userSettings);
    if (file.isEmpty()) {
        printError(QStringLiteral("Die Liste wurde nicht erzeugt."));
        return 1;
    }
    if (!request.outFile.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so any old copy is removed first; if
        // the removal fails, the copy fails and is reported.
        QFile::remove(request.outFile);
        if (!QFile::copy(file, request.outFile)) {
            printError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(request.outFile));
            return 1;
        }
    }
    if (!request.pdfFile.isEmpty()) {
        progress(QStringLiteral("Drucke in ") + request.pdfFile + QStringLiteral(" ..."));
        // The PDF is printed from the generated HTML using the user's page setup and regional
        // settings, so "--pdf" works without "--out".
        if (!printHtmlToPdf(file, request.pdfFile, PageSetup::read(userSettings, ctx.regional()))) {
            printError(QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden.").arg(request.pdfFile));
            return 1;
        }
    }
    // Titles for the exporter; the mapping follows writeList's dispatch, with every other name
    // treated as the takeover list.
    const QString listName = request.list == QLatin1String("count")      ? kCountListName
                             : request.list == QLatin1String("diff")     ? kDifferenceListName
                             : request.list == QLatin1String("progress") ? kProgressTitle
                             : request.list == QLatin1String("open")     ? kOpenPositionsTitle
                                                                         : kTakeOverListName;
    ListExport exporter(ctx.regional());
    // Workbook first, then CSV; an empty target skips that format. The first failed export ends
    // the run with 1, and files already written stay.
    for (const auto &[target, format] : {std::pair{request.xlsxFile, ListExportFormat::Workbook},
                                         std::pair{request.csvFile, ListExportFormat::Csv}}) {
        if (target.isEmpty())
            continue;
        if (!exporter.write(file, listName, target, format)) {
            printError(exporter.errorText());
            return 1;
        }
    }
    // The only line on standard output: the copy's path when "--out" was given, otherwise the
    // generated file's path, so a script can pick up the result.
    printOut(request.outFile.isEmpty() ? file : request.outFile);
    return 0;
}

int runImport(AppContext &ctx, const HeadlessRequest &request)
{
    const CheckedBookingFile file = ReadCheckedBookingFile(request.importFile, ctx.regional());
    if (!file.opened) {
        printError(QStringLiteral("Die Datei \"") + request.importFile + QStringLiteral("\" konnte nicht geöffnet werden!"));
        return 1;
    }
    // A file that is not text is refused before anything is booked.
    if (!file.refusal.isEmpty()) {
        printError(QStringLiteral("Die Datei \"") + request.importFile
                   + QStringLiteral("\" ist keine Buchungsdatei, es wurde nichts gebucht: ") + file.refusal);
        return 1;
    }
    Query query(ctx.db(), QStringLiteral("qryImport"));
    QList<ScanRow> rows;
    QStringList errors;
    // Every row of the file gets this one timestamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (const BookingFileEntry &entry : file.entries) {
        QString warning;
        auto row = ScanRowFromBookingFile(entry, now, &warning);
        // A rejected entry is logged with its 1-based position (entry.position 0 reads "Buchung
        // 1"), and its warning is folded onto one line for the summary.
        if (!row) {
            ErrorLog::append(QStringLiteral("Buchungsdatei %1: Buchung %2 abgewiesen").arg(request.importFile).arg(entry.position + 1),
                             warning, entry.number);
            errors << warning.replace(QLatin1String("\r\n"), QLatin1String(" ")).simplified();
            continue;
        }
        // A row that carries a fault is reported and not booked.
        if (!row->fault.isEmpty()) {
            errors << QStringLiteral("Buchung %1: ").arg(entry.position + 1) + row->fault;
            continue;
        }
        EnrichScanRow(query, *row, ctx.user.shortName);
        // A row without an article kind is still booked; it is only reported.
        if (!row->articleKind)
            errors << QStringLiteral("Buchung %1: \"%2\" ist keinem Artikel zugeordnet.")
                          .arg(row->bookingNumber.value_or(0) + 1)
                          .arg(row->inventoryNumber);
        rows << *row;
    }
    ScanBookingTarget target;
    target.inventoryName = ctx.period().name;
    target.user = ctx.user.shortName;
    // Unlike the lists, an import without "--branch" always uses the user's default branch, even
    // with a single store.
    target.branch = request.branchGiven ? request.branch : ctx.user.defaultBranch;
    target.multiStore = ctx.multiStore;
    // BookScannedRows returns how many rows it booked; rejected and faulty entries were never
    // added to rows.
    const int booked = BookScannedRows(query, rows, target);
    printOut(QStringLiteral("%1 Buchungen übernommen.").arg(booked));
    // Control characters of a line are shown, not sent to the terminal.
    for (const QString &error : errors)
        printOut(QStringLiteral("Fehler: ") + visibleText(error));
    // Rejected entries still give exit code 0; only a file that cannot be opened or is refused
    // gives 1.
    return 0;
}

} // namespace

bool isHeadlessCall(const QStringList &arguments)
{
    // Any argument starting with "--" selects the mode without a window, unknown ones too. A typo
    // such as "--lst=count" therefore ends in the argument error with exit code 2 rather than
    // opening the window.
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

HeadlessRequest parseHeadlessArguments(const QStringList &arguments)
{
    HeadlessRequest request;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('/')))
            continue; // "/K", "/U", "/P" are read by the start-up
        // Everything after the first '=': "--out=a=b.html" gives "a=b.html", and an argument
        // without '=' gives an empty value.
        const QString value = argument.section(QLatin1Char('='), 1);
        // "--help" must match exactly; "--helpx" falls through to the unknown-argument branch.
        if (argument == QLatin1String("--help")) {
            request.help = true;
        } else if (argument.startsWith(QLatin1String("--list="))) {
            // Lower-cased, so "--list=COUNT" is accepted; an unknown name stores the whole
            // argument as the error.
            request.list = value.toLower();
            if (!QStringList{QStringLiteral("count"), QStringLiteral("diff"), QStringLiteral("takeover"),
                            QStringLiteral("progress"), QStringLiteral("open")}.contains(request.list))
                request.error = argument;
        } else if (argument.startsWith(QLatin1String("--out="))) {
            request.outFile = value;
        } else if (argument.startsWith(QLatin1String("--pdf="))) {
            request.pdfFile = value;
        } else if (argument.startsWith(QLatin1String("--xlsx="))) {
            request.xlsxFile = value;
        } else if (argument.startsWith(QLatin1String("--csv="))) {
            request.csvFile = value;
        } else if (argument.startsWith(QLatin1String("--branch="))) {
            request.branchGiven = true;
            request.branch = value;
        } else if (argument.startsWith(QLatin1String("--import="))) {
            request.importFile = value;
        } else if (request.error.isEmpty()) {
            request.error = argument;
        }
    }
    // Both absent or both given is an error, for example "--list=count --import=a.txt".
    // "--import=" with nothing after it counts as absent, and "--help" needs neither.
    if (request.error.isEmpty() && !request.help && request.list.isEmpty() == request.importFile.isEmpty())
        request.error = QStringLiteral("genau eines von --list und --import");
    return request;
}

QString headlessUsage()
{
    return QStringLiteral(
        "Aufruf ohne Fenster:\n"
        "  VkInventur [/K=<INI-Datei ohne .INI>] /U=<Kurzname> /P=<Kennwort> --list=count|diff|takeover|progress|open\n"
        "             [--out=<HTML-Datei>] [--pdf=<PDF-Datei>] [--xlsx=<Excel-Datei>] [--csv=<CSV-Datei>]\n"
        "             [--branch=<Filiale>]\n"
        "  VkInventur [/K=...] /U=<Kurzname> /P=<Kennwort> --import=<Buchungsdatei> [--branch=<Filiale>]\n"
        "  VkInventur --help\n\n"
        "  --list=count      Zählliste, --list=diff Differenzliste, --list=takeover Übernahme-Protokoll,\n"
        "                    mit den Listen-Einstellungen des Benutzers (Abschnitt InvSettings);\n"
        "  --list=progress   Zählfortschritt, --list=open offene Positionen (noch nicht gezählt).\n"
        "  --out=DATEI       schreibt die Liste als HTML in DATEI.\n"
        "  --pdf=DATEI       druckt die Liste in DATEI (Seiteneinrichtung des Benutzers).\n"
        "  --xlsx=DATEI      speichert die Liste als Excel-Arbeitsmappe in DATEI.\n"
        "  --csv=DATEI       speichert die Liste als CSV (Semikolon, Dezimalkomma, UTF-8) in DATEI.\n"
        "  --branch=FILIALE  Filiale statt der Standard-Filiale des Benutzers (leer: alle).\n"
        "  --import=DATEI    bucht eine Buchungsdatei des mobilen Scanners.\n");
}

int runHeadless(const QStringList &arguments, const QString &programFolder)
{
    const HeadlessRequest request = parseHeadlessArguments(arguments);
    // Help is answered before argument errors are checked: "--help --x" prints the usage and exits
    // with 0.
    if (request.help) {
        printOut(headlessUsage());
        return 0;
    }
    if (!request.error.isEmpty()) {
        printError(QStringLiteral("Unbekanntes oder fehlendes Argument: ") + request.error + QStringLiteral("\n"));
        printError(headlessUsage());
        // Exit code 2 tells scripts the call itself was wrong, as opposed to 1 for a run that
        // failed.
        return 2;
    }
    // The AppContext gets a ConsolePrompter; the start-up steps, the login and the list writers
    // send their messages through it.
    ConsolePrompter prompter;
    AppContext ctx(prompter);
    try {
        Startup startup(ctx, programFolder);
        // Settings must be read before the connection is opened; each step reports its own failure
        // before returning false.
        if (!startup.readSettings(arguments) || !startup.connect())
            return 1;
        startup.readBranches();
        if (!logIn(ctx))
            return 1;
        // The user folders are built from ctx.user, so this step can only follow a successful
        // logIn.
        startup.prepareUserFolders();
        startup.readLists();
        // parseHeadlessArguments guarantees exactly one job, so an empty list name means import.
        return request.list.isEmpty() ? runImport(ctx, request) : runList(ctx, request);
    } catch (const SilentAbort &) {
        return 1; // the database's message is on standard error
    } catch (const std::exception &e) {
        printError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

} // namespace vk
