/*
 * Command-line entry of the benchmark, in one of two roles. Given --child it measures a single
 * variant of one case in this process and returns that case's exit status. Otherwise it parses the
 * options, prepares the stores of each chosen engine and runs every repetition of every variant as
 * a child process of this program, or of the application itself for the start-up case's main
 * variant. After each engine it prints that engine's table; at the end it prints the targets and
 * the total time.
 */
#include "benchcases.h"
#include "benchreport.h"
#include "benchstores.h"
#include "caserunner.h"

#include "common/prompter.h"
#include "common/silentabort.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace vk;
using namespace vk::bench;

namespace {

void progress(const QString &text)
{
    std::fprintf(stderr, "vkbench: %s\n", text.toLocal8Bit().constData());
}

// The settings every measurement of a run shares, filled once from the command line.
struct Run
{
    QString self;           // this program
    QString program;        // VkInventur
    QString dataFolder;
    Scale scale;
    int repetitions = 0;    // 0: 3 for the long cases, 5 for the others
    int timeoutSeconds = 1800;
    bool references = true; // the statement-by-statement ways, slow on a large store
};

// Everything grows with the article count: the minimum of 50 articles gives 100 take-over bookings
// and 1,000 protocol rows.
Scale scaleFor(int articles)
{
    Scale scale;
    scale.articles = articles;
    // 50,000 articles: 100,000 bookings taken over, 1,000,000 protocol rows.
    scale.takeOverBookings = 2 * articles;
    scale.protocolRows = 20 * articles;
    return scale;
}

VariantFigures measure(const Run &run, Engine engine, const CaseInfo &info, Variant variant)
{
    VariantFigures figures;
    // A --reps above 0 applies to every case; otherwise long-running cases get 3 repetitions and
    // the rest 5.
    const int repetitions = run.repetitions > 0 ? run.repetitions : info.longRunning ? 3 : 5;
    for (int r = 1; r <= repetitions; ++r) {
        ChildResult result;
        // The start-up case's main variant runs the application itself, with the settings file
        // written for these stores and a login; QT_QPA_PLATFORM=offscreen lets it run with no
        // display.
        if (info.id == CaseId::Startup && variant == Variant::Main) {
            const BenchStores stores(engine, run.dataFolder, run.scale);
            result = runChild(run.program,
                              {QStringLiteral("/K=") + writeStartupSettings(stores), QStringLiteral("/U=ADMIN"),
                               QStringLiteral("/P=admin")},
                              {{"VK_BENCH_EXIT_WHEN_SHOWN", "1"}, {"QT_QPA_PLATFORM", "offscreen"}},
                              run.timeoutSeconds);
        } else {
            // Every other variant runs this program again with --child, passing engine, data
            // folder and article count so the child rebuilds the same Scale through scaleFor and
            // finds the same stores.
            result = runChild(run.self,
                              {QStringLiteral("--child"), info.key, QStringLiteral("--variant"), variantKey(variant),
                               QStringLiteral("--engine"), engineKey(engine), QStringLiteral("--data"), run.dataFolder,
                               QStringLiteral("--articles"), QString::number(run.scale.articles)},
                              {}, run.timeoutSeconds);
        }
        // The first failure ends the variant's repetitions; the times already taken stay, but the
        // failure text makes the figures unmeasured.
        if (!result.ok) {
            figures.failure = result.failure;
            progress(QStringLiteral("%1 %2 %3: %4").arg(engineTitle(engine), info.key, variantKey(variant), result.failure));
            break;
        }
        // The parent's time to the result line is used when the case is timed from the start or
        // the child reported no ms=; otherwise the child's own time.
        const double ms = info.timedFromStart || !result.reportedMs ? result.msToResultLine : *result.reportedMs;
        figures.ms << ms;
        figures.statements << result.statements;
        // Peak memory is the highest of all repetitions, not their median.
        figures.peakMb = std::max(figures.peakMb, result.peakMb);
        progress(QStringLiteral("%1 %2 %3 %4/%5: %6 ms, %7 Anweisungen, %8 MB")
                     .arg(engineTitle(engine), info.key, variantKey(variant))
                     .arg(r)
                     .arg(repetitions)
                     .arg(ms, 0, 'f', 2)
                     .arg(result.statements)
                     .arg(result.peakMb, 0, 'f', 0));
    }
    return figures;
}

// Measures each case's variants in the order main, reference, floor; the reference only when the
// case has one and --no-reference was not given.
EngineFigures measureEngine(const Run &run, Engine engine, const QList<const CaseInfo *> &cases)
{
    EngineFigures figures{engine, {}};
    const BenchStores stores(engine, run.dataFolder, run.scale);
    for (const CaseInfo *info : cases) {
        CaseFigures c{info->id, {}, std::nullopt, {}};
        c.main = measure(run, engine, *info, Variant::Main);
        if (!info->referenceText.isEmpty() && run.references)
            c.reference = measure(run, engine, *info, Variant::Reference);
        // The start-up floor needs the settings file in place, so it is written before and removed
        // after that variant.
        if (info->id == CaseId::Startup)
            writeStartupSettings(stores);
        c.floor = measure(run, engine, *info, Variant::Floor);
        if (info->id == CaseId::Startup)
            removeStartupSettings(stores);
        figures.cases << c;
    }
    return figures;
}

void setUpParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Misst Listen, Übernahme, Erfassung, Protokoll und Programmstart auf einer großen Demo-Datenbank."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("engine"), QStringLiteral("sqlite, mariadb, firebird oder all (Vorgabe all)."), QStringLiteral("name"),
         QStringLiteral("all")},
        {QStringLiteral("articles"), QStringLiteral("Artikel der Demo-Datenbank (Vorgabe 50000)."), QStringLiteral("n"),
         QStringLiteral("50000")},
        {QStringLiteral("data"), QStringLiteral("Ordner der zwischengespeicherten Datenbanken."), QStringLiteral("ordner"),
         QStringLiteral("vkbench-data")},
        {QStringLiteral("reps"), QStringLiteral("Wiederholungen je Messung (Vorgabe 3 bzw. 5)."), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("cases"),
         QStringLiteral("Fälle, mit Komma getrennt: count,diff,tolist,takeover,capture,protocol,preview,pdf,display,startup,progress."),
         QStringLiteral("liste")},
        {QStringLiteral("program"), QStringLiteral("Das Programm VkInventur für den Start-Fall."), QStringLiteral("datei")},
        {QStringLiteral("no-reference"),
         QStringLiteral("Ohne die Referenzen (Anweisungen je Artikel), etwa für einen Lauf in vierfacher Größe.")},
        {QStringLiteral("timeout"), QStringLiteral("Höchstdauer einer Messung in Sekunden (Vorgabe 1800)."),
         QStringLiteral("s"), QStringLiteral("1800")},
        {QStringLiteral("child"), QStringLiteral("(intern) einen Fall messen."), QStringLiteral("fall")},
        {QStringLiteral("variant"), QStringLiteral("(intern) main, reference oder floor."), QStringLiteral("art"),
         QStringLiteral("main")},
    });
}

// Returns 2 for an unknown case, variant or engine; otherwise the status of the measured case.
int runChildCase(const QCommandLineParser &parser, const Scale &scale, int argc, char *argv[])
{
    const CaseInfo *info = findCase(parser.value(QStringLiteral("child")));
    Variant variant;
    Engine engine;
    if (!info || !variantFromKey(parser.value(QStringLiteral("variant")), &variant)
        || !engineFromKey(parser.value(QStringLiteral("engine")), &engine)) {
        progress(QStringLiteral("Unbekannter Fall, Art oder Datenbank."));
        return 2;
    }
    return runCaseInChild(info->id, variant, BenchStores(engine, parser.value(QStringLiteral("data")), scale), argc,
                          argv);
}

} // namespace

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    setUpParser(parser);
    QStringList arguments;
    // The arguments are taken from argv directly, as no application object exists yet to supply
    // them.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments)) {
        progress(parser.errorText());
        return 2;
    }
    const int articles = parser.value(QStringLiteral("articles")).toInt();
    // Below 50 articles the run ends with status 2 before anything is built.
    if (articles < 50) {
        progress(QStringLiteral("--articles erwartet mindestens 50."));
        return 2;
    }
    const Scale scale = scaleFor(articles);
    // A child makes its own application object: the protocol page needs widgets.
    if (parser.isSet(QStringLiteral("child")))
        return runChildCase(parser, scale, argc, argv);

    QCoreApplication app(argc, argv);
    // Help is shown only once the application object exists; showHelp ends the process.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    Run run;
    run.self = QCoreApplication::applicationFilePath();
    run.dataFolder = QDir(parser.value(QStringLiteral("data"))).absolutePath();
    run.scale = scale;
    run.repetitions = parser.value(QStringLiteral("reps")).toInt();
    // Timeouts under 10 s, or a value that does not parse, become 10 s.
    run.timeoutSeconds = std::max(10, parser.value(QStringLiteral("timeout")).toInt());
    run.references = !parser.isSet(QStringLiteral("no-reference"));
    run.program = parser.isSet(QStringLiteral("program"))
                      ? QFileInfo(parser.value(QStringLiteral("program"))).absoluteFilePath()
                      : QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../src/app/VkInventur"));

    QList<const CaseInfo *> cases;
    const QStringList chosen = parser.value(QStringLiteral("cases")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Cases run in the order benchCases lists them, whatever the order given with --cases; no
    // --cases means all of them.
    for (const CaseInfo &info : benchCases()) {
        if (chosen.isEmpty() || chosen.contains(info.key))
            cases << &info;
    }
    // Any unknown key ends the run with status 2 before any engine is measured.
    for (const QString &key : chosen) {
        if (!findCase(key)) {
            progress(QStringLiteral("Unbekannter Fall \"%1\".").arg(key));
            return 2;
        }
    }
    QList<Engine> engines;
    const QString engineChoice = parser.value(QStringLiteral("engine"));
    Engine single;
    if (engineChoice == QLatin1String("all"))
        engines = allEngines();
    else if (engineFromKey(engineChoice, &single))
        engines = {single};
    else {
        progress(QStringLiteral("Unbekannte Datenbank \"%1\".").arg(engineChoice));
        return 2;
    }

    QElapsedTimer total;
    total.start();
    ConsolePrompter prompter;
    QList<EngineFigures> results;
    for (Engine engine : engines) {
        BenchStores stores(engine, run.dataFolder, run.scale);
        QString why;
        // An unreachable engine is skipped with its reason; the other engines still run.
        if (!stores.reachable(&why)) {
            progress(QStringLiteral("%1 wird übersprungen: %2").arg(engineTitle(engine), why));
            continue;
        }
        try {
            QElapsedTimer preparing;
            preparing.start();
            // A SilentAbort while building stores skips only this engine.
            stores.prepare(prompter);
            progress(QStringLiteral("%1: Datenbanken bereit nach %2 s").arg(engineTitle(engine)).arg(preparing.elapsed() / 1000));
        } catch (const SilentAbort &) {
            progress(QStringLiteral("%1: Datenbanken konnten nicht erzeugt werden.").arg(engineTitle(engine)));
            continue;
        }
        results << measureEngine(run, engine, cases);
        // Each table is printed and flushed as soon as its engine is done, so figures appear
        // before later engines finish.
        printEngineTable(results.last());
        std::fflush(stdout);
    }
    const int failed = printTargets(results);
    std::printf("\nGesamtdauer: %.1f s\n", double(total.elapsed()) / 1000.0);
    // Targets missed are figures, not a failure of the run.
    Q_UNUSED(failed);
    // Status 1 only when no engine could be measured at all.
    return results.isEmpty() ? 1 : 0;
}
