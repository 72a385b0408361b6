/*
 * Defines the bench tool's cases and runs one of them per child process. runCaseInChild warms the
 * file cache of the store the case reads, builds the application object, and dispatches to one run
 * function per case group. Each run function measures one variant: Main, Reference or Floor, the
 * floor being the least reading or writing the case needs. It measures through timed(), which
 * counts statements with the connection's busy hook. Results go out through printResultLine, and
 * failures become exit code 1. benchCases holds keys and descriptions of all cases, and the
 * start-up settings helpers write and remove the INI the start-up case loads.
 */
#include "benchcases.h"

#include "caserunner.h"

#include "session/appcontext.h"
#include "db/startupsettings.h"
#include "common/profilefile.h"
#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqldialect.h"
#include "inventory/core/capturebooking.h"
#include "inventory/core/capturelookup.h"
#include "inventory/core/inventoryperiod.h"
#include "inventory/core/protocol.h"
#include "inventory/ui/protocolmodel.h"
#include "inventory/ui/protocolpage.h"
#include "lists/core/countlist.h"
#include "lists/core/differencelist.h"
#include "lists/core/listoptions.h"
#include "lists/ui/countlistpage.h"
#include "lists/ui/htmlviewer.h"
#include "lists/ui/listpagination.h"
#include "lists/ui/pagedocument.h"
#include "takeover/core/takeover.h"
#include "takeover/core/takeoverlist.h"
#include "progress/core/countprogress.h"
#include "progress/core/progresstracker.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace vk::bench {

namespace {

// Answers every question with Yes (the take-over asks first) and shows
// every message on standard error.
class BenchPrompter : public ConsolePrompter
{
public:
    // Yes/No questions in all three forms get Yes and OK/Cancel gets Ok, so no run stops on a
    // question; any other button set goes to ConsolePrompter.
    MsgResult message(MsgIcon icon, const QString &text, MsgButtons buttons, const QString &caption) override
    {
        if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel || buttons == MsgButtons::YesNoDefaultNo)
            return MsgResult::Yes;
        if (buttons == MsgButtons::OkCancel)
            return MsgResult::Ok;
        return ConsolePrompter::message(icon, text, buttons, caption);
    }
};

// Elapsed nanoseconds as fractional milliseconds: 1,234,567 ns gives 1.234567 ms.
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sorts a copy; for an even count it picks the upper of the two middle values, e.g. {4, 1, 3, 2}
// sorts to 1 2 3 4 and index 2 gives 3. An empty list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One child's connection to its store, with the statements counted from
// startCounting() on.
class ChildDatabase
{
public:
    // A failed open is reported and turned into SilentAbort, which runCaseInChild catches and ends
    // with exit code 1.
    ChildDatabase(const ConnectionConfig &config, Prompter &prompter)
        : m_db(QStringLiteral("dbVARNIK"))
    {
        m_db.setPrompter(&prompter);
        if (!m_db.open(config)) {
            prompter.message(MsgIcon::Error, QStringLiteral("Keine Verbindung: ") + m_db.lastError());
            throw SilentAbort();
        }
    }
    Database &db() { return m_db; }
    // Resets the count and installs a hook that adds one for each busy=true call, so statements()
    // counts only what runs after this call; the hook captures this.
    void startCounting()
    {
        m_statements = 0;
        m_db.setBusyHook([this](bool busy) { m_statements += busy ? 1 : 0; });
    }
    qint64 statements() const { return m_statements; }

private:
    Database m_db;
    qint64 m_statements = 0;
};

// Reads the inventory period with an empty name argument.
InventoryPeriod readPeriod(Database &db)
{
    Query q(db, QStringLiteral("qryBench"));
    return ReadInventoryPeriod(q, QString());
}

// Reads every field of every row, as a document writer at least has to.
qint64 streamRows(Database &db, const QStringList &statement, int maxRows = -1)
{
    // Unidirectional, so rows are read once and not kept; a negative maxRows reads all. Converting
    // each field to a string and summing the lengths makes every value be fetched.
    Query q(db, QStringLiteral("qryFloor"));
    q.setSql(statement);
    q.setUnidirectional(true);
    OpenQuery(q);
    qint64 rows = 0;
    qint64 characters = 0;
    for (; !q.eof() && (maxRows < 0 || rows < maxRows); q.next()) {
        for (int i = 0; i < q.fieldCount(); ++i)
            characters += q.field(i).asString().size();
        ++rows;
    }
    ResetQuery(q);
    std::fprintf(stderr, "  %lld Zeilen gelesen (%lld Zeichen)\n", static_cast<long long>(rows),
                 static_cast<long long>(characters));
    return rows;
}

// --- the lists

CountListOptions countOptions()
{
    // Used by the count, preview, PDF and display cases with every optional column on; runDisplay
    // sets the page's widgets from these same values so both measure the same list.
    CountListOptions o;
    o.range = 3; // "Alle"
    o.listPieces = true;
    o.showStorageLocation = true;
    o.showCurrentLocation = true;
    o.showLastPurchase = true;
    o.showStock = true;
    o.lastPriceInsteadOfManufacturer = true;
    return o;
}

// Both sections with pieces, and counted pieces are not left out.
DifferenceListOptions differenceOptions()
{
    DifferenceListOptions o;
    o.range = 2; // "Alle Bereiche"
    o.articleSection = true;
    o.bookingsWithoutArticle = true;
    o.noPieces = false;
    o.leaveOutCountedPieces = false;
    return o;
}

// Columns and filter shared by both floor queries, so the floors read the same articles and pieces
// as the lists.
const QString kFloorArticleColumns = QStringLiteral(
    "select M.ARTNR, M.TYP, M.BEZEICHNUNG, M.HERSTELLER, M.LAGERORT, M.OBERGRUPPE, M.GRUPPE, M.BESTANDSOLL,"
    " M.BESTANDNICHTDISP, M.BESTANDAKT, M.BESTANDAKTVERK, M.LEKPREIS, M.EINZELARTIKEL,"
    " E.LFDNR, E.INVENTARNR, E.IDENTNR, E.STATUS, E.STATUSNR, E.KENNZMIETEVERKAUF, E.LAGERORT as E_LAGERORT,"
    " E.AKTSTANDORT, E.FILIALE, E.DATVON, E.DATBIS");
const QString kFloorArticleWhere = QStringLiteral(
    "where M.LAGERARTIKEL >= 0 and M.INVENTURKENNZEICHEN <> 3 and M.ARTIKELART in (1,2)");

// Floor of the count list: one ordered read of the articles joined with their pieces.
QStringList countListFloor()
{
    return {kFloorArticleColumns, QStringLiteral("from ~MART M left outer join ~MARTEINZ E on E.ARTNR=M.ARTNR"),
            kFloorArticleWhere, QStringLiteral("order by M.ARTNR, E.INVENTARNR")};
}

// Floor of the difference list: the count list floor plus the period's current bookings, joined by
// inventory number.
QStringList differenceListFloor(const SqlFormat &f, const InventoryPeriod &period)
{
    return {kFloorArticleColumns + QStringLiteral(", I.PROTNR, I.BUCHART, I.MENGE_MIETE, I.MENGE_VERKAUF, I.BUCHDATUM, I.CHARGENNR"),
            QStringLiteral("from ~MART M left outer join ~MARTEINZ E on E.ARTNR=M.ARTNR"),
            // The current bookings as a derived table, so that the join goes by the inventory number.
            // BUCHART+0: the index on its few values must not be taken; Firebird would intersect it
            // with the inventory-number index for every piece (eight times the whole read at 5,000 articles).
            QStringLiteral("left outer join (select PROTNR, BUCHART, INVENTARNR, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM,"
                           " CHARGENNR from ~INVENTUR where BUCHART+0=1 and INVENTURNAME=")
                + f.QuoteSqlString(period.name) + QStringLiteral(") I on I.INVENTARNR=E.INVENTARNR"),
            kFloorArticleWhere, QStringLiteral("order by M.ARTNR, E.INVENTARNR")};
}

// now is taken when the context is built, before any timing starts.
ListContext listContext(const InventoryPeriod &period, const QString &folder)
{
    ListContext ctx;
    ctx.listFolder = folder;
    ctx.period = period;
    ctx.now = QDateTime::currentDateTime();
    return ctx;
}

// The protocol list as it was built before the bookings came joined with
// their article: one article read per booking (and the batch stock where
// the article keeps batches), without writing the document.
qint64 takeOverListPerBooking(Database &db, const ListContext &ctx)
{
    // Reads the current bookings in article and running-number order, then the article row of
    // each; the article query is reset after each read so it can be reopened. A booking without an
    // article row counts as without batches. Returns the number of bookings.
    const SqlFormat &f = db.format();
    Query bookings(db, QStringLiteral("qryInventur"));
    bookings.setSql({QStringLiteral("select * from ~INVENTUR where BUCHART=1 and INVENTURNAME=") + f.QuoteSqlString(ctx.period.name),
                     QStringLiteral("ORDER BY ARTNR, LFDNR")});
    bookings.setUnidirectional(true);
    OpenQuery(bookings);
    Query article(db, QStringLiteral("qryMArt"));
    qint64 rows = 0;
    for (; !bookings.eof(); bookings.next()) {
        const QString artnr = bookings.field(QStringLiteral("ARTNR")).asString();
        OpenSql(article, {QStringLiteral("select * FROM ~MART WHERE ARTNR=") + f.QuoteSqlString(artnr)});
        const bool batches = !article.isEmpty() && article.field(QStringLiteral("CHARGENZWANG")).asInteger() == 1;
        ResetQuery(article);
        const QString batch = bookings.field(QStringLiteral("CHARGENNR")).asString();
        // Batch stock is read only for batch-keeping articles with a batch number; the value is
        // dropped, only the statement counts.
        if (batches && !batch.isEmpty()) {
            OpenSql(article, {QStringLiteral("select AKTBESTAND from ~MARTCHARGEN where ARTNR=") + f.QuoteSqlString(artnr),
                              QStringLiteral("and CHARGENNR=") + f.QuoteSqlString(batch)});
            ResetQuery(article);
        }
        ++rows;
    }
    ResetQuery(bookings);
    return rows;
}

// One result: milliseconds and the number of statements run.
struct Measured
{
    double ms = 0;
    qint64 statements = 0;
};

// Counting starts before the timer, so every statement of work is counted; an exception from work
// passes through with no result.
Measured timed(ChildDatabase &connection, const std::function<void()> &work)
{
    connection.startCounting();
    QElapsedTimer timer;
    timer.start();
    work();
    return {msSince(timer), connection.statements()};
}

// Opens its own connection to the demo store and writes into a temporary folder removed when the
// function returns. Reference maps to the per-article data mode and Main to prefetched data; Floor
// uses neither. The default branch serves the take-over list, the only other id runCaseInChild
// sends here.
Measured runList(CaseId id, Variant variant, const BenchStores &stores, Prompter &prompter)
{
    ChildDatabase connection(stores.config(Store::Demo), prompter);
    Database &db = connection.db();
    const InventoryPeriod period = readPeriod(db);
    QTemporaryDir folder(QDir(stores.dataFolder()).filePath(QStringLiteral("lists-XXXXXX")));
    const ListContext ctx = listContext(period, folder.path());
    const ListDataMode mode = variant == Variant::Reference ? ListDataMode::PerArticle : ListDataMode::Prefetched;
    return timed(connection, [&] {
        switch (id) {
        case CaseId::CountList:
            if (variant == Variant::Floor)
                streamRows(db, countListFloor());
            else
                WriteCountList(db, prompter, ctx, countOptions(), mode);
            break;
        case CaseId::DifferenceList:
            if (variant == Variant::Floor)
                streamRows(db, differenceListFloor(db.format(), period));
            else
                WriteDifferenceList(db, prompter, ctx, differenceOptions(), mode);
            break;
        default:
            if (variant == Variant::Floor)
                streamRows(db, takeOverListQuery(db.format(), ctx, TakeOverListOptions()));
            else if (variant == Variant::Reference)
                takeOverListPerBooking(db, ctx);
            else
                BuildTakeOverList(db, prompter, ctx, TakeOverListOptions());
            break;
        }
    });
}

// One refresh of the progress page by itself: the page has read everything
// when it was shown, and since then counters have booked and replaced
// bookings. The changes are made in a transaction that is rolled back, so
// the store stays as it is. The reference reads everything again, as the
// single read of the lists does; the floor is one plain count of the
// bookings that count.
constexpr int kProgressNewBookings = 20;

QStringList captureNumbers(Database &db, int count);
BookingRow bookingFor(const CaptureLookup &found, const QString &number, const InventoryPeriod &period);

// Floor and Reference time one read each. Main first does the full read untimed, as when the page
// is shown. Inside a transaction it then books 20 capture numbers and replaces one earlier count,
// times a single refresh and rolls back.
Measured runProgress(Variant variant, const BenchStores &stores, Prompter &prompter)
{
    ChildDatabase connection(stores.config(Store::Demo), prompter);
    Database &db = connection.db();
    ProgressContext ctx;
    ctx.period = readPeriod(db);
    if (variant == Variant::Floor) {
        return timed(connection, [&] {
            streamRows(db, {QStringLiteral("select count(*) from ~INVENTUR INVENTUR where ")
                                + countedBookingsCondition(db.format(), ctx, QStringLiteral("INVENTUR"))});
        });
    }
    if (variant == Variant::Reference) {
        return timed(connection, [&] {
            if (ReadCountProgress(db, ctx).tree(false).isEmpty())
                throw std::runtime_error("no progress figures");
        });
    }
    ProgressTracker tracker;
    QElapsedTimer fullRead;
    fullRead.start();
    tracker.refresh(db, ctx, ProgressTracker::Read::Full);
    std::fprintf(stderr, "  erstes Lesen beim Zeigen der Seite: %.0f ms\n", msSince(fullRead));
    // Everything up to the rollback is undone, so each run finds the demo store as before.
    db.beginTransaction();
    Query query(db, QStringLiteral("qryErfassung"));
    for (const QString &number : captureNumbers(db, kProgressNewBookings)) {
        // Each number is looked up as the capture does it and booked with bookingFor's values.
        const CaptureLookup found = lookUpCaptureNumber(query, number, CaptureOptions());
        insertBooking(db, bookingFor(found, number, ctx.period));
    }
    // One earlier count replaced.
    ExecSql(query, {QStringLiteral("update ~INVENTUR set BUCHART=4 where PROTNR=(select min(PROTNR) from ~INVENTUR where ")
                    + countedBookingsCondition(db.format(), ctx, QStringLiteral("INVENTUR")) + QStringLiteral(")")});
    const Measured measured = timed(connection, [&] {
        if (tracker.refresh(db, ctx).tree(false).isEmpty())
            throw std::runtime_error("no progress figures");
    });
    // A refresh that fell back to a full read would not measure the incremental path, so that run
    // fails instead of giving a time.
    if (tracker.lastRead() != ProgressTracker::Read::Changes)
        throw std::runtime_error("the refresh read everything");
    std::fprintf(stderr, "  Blöcke neu gelesen: %d\n", tracker.lastChangedBlocks());
    db.rollbackTransaction();
    return measured;
}

// --- the lists on paper

// The count list's first page as the preview shows it: the layout of that
// page and its picture at the size of a screen.
void drawFirstPreviewPage(const QString &document)
{
    // Lays out only the first page and draws it onto a 1200×850 image, scaled so the whole sheet
    // fits and shifted by the printable offset. The image is dropped; only the time counts. A
    // document that cannot be opened throws.
    ListPagination pages;
    if (!pages.open(document))
        throw std::runtime_error("no list document");
    // The PDF printer only supplies paper metrics for the layout; nothing is printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const PageSetup setup = listPageSetup(pages, PageSetup());
    preparePrinter(printer, setup);
    pages.setPaper(PaperMetrics::of(printer), setup);
    pages.layoutNextPage();
    QImage screen(1200, 850, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    const PaperMetrics &paper = pages.paper();
    painter.scale(screen.width() / paper.paper.width(), screen.height() / paper.paper.height());
    painter.translate(paper.printableOffset);
    pages.drawPage(painter, 0);
}

// Floor times the writing of the documents; the other variants write them untimed and time what
// follows. Preview draws the count list's first page, Pdf prints both documents and logs their
// sizes in KB. The difference list is written only for Pdf, and Main and Reference run alike here.
Measured runPaper(CaseId id, Variant variant, const BenchStores &stores, Prompter &prompter)
{
    ChildDatabase connection(stores.config(Store::Demo), prompter);
    Database &db = connection.db();
    const InventoryPeriod period = readPeriod(db);
    QTemporaryDir folder(QDir(stores.dataFolder()).filePath(QStringLiteral("lists-XXXXXX")));
    const ListContext ctx = listContext(period, folder.path());
    QString countList;
    QString differenceList;
    // Both documents; the floor is writing them, the rest is measured after.
    auto writeDocuments = [&] {
        countList = WriteCountList(db, prompter, ctx, countOptions(), ListDataMode::Prefetched);
        if (id == CaseId::Pdf)
            differenceList = WriteDifferenceList(db, prompter, ctx, differenceOptions(), ListDataMode::Prefetched);
    };
    if (variant == Variant::Floor)
        return timed(connection, writeDocuments);
    writeDocuments();
    if (id == CaseId::Preview)
        return timed(connection, [&] { drawFirstPreviewPage(countList); });
    return timed(connection, [&] {
        for (const QString &document : {countList, differenceList}) {
            const QString pdf = document + QStringLiteral(".pdf");
            if (!printHtmlToPdf(document, pdf, PageSetup()))
                throw std::runtime_error("PDF not written");
            std::fprintf(stderr, "  %s: %lld KB PDF\n", QFileInfo(document).fileName().toLocal8Bit().constData(),
                         static_cast<long long>(QFileInfo(pdf).size() / 1024));
        }
    });
}

// --- the list on the page

// "Anzeige aktualisieren" of the count list page with the options of the
// count list case: from the request to the first screen painted; the whole
// list laid out and the longest pause of a timer that ticks meanwhile (the
// time the window cannot answer) go to the log. The floor is writing the
// document.
Measured runDisplay(Variant variant, const BenchStores &stores, Prompter &prompter)
{
    // Floor times writing the count list on its own connection. The other variants build the real
    // CountListPage on an AppContext whose user settings file lies in the temporary folder. They
    // set its widgets to countOptions() and show it before the clock starts.
    QTemporaryDir folder(QDir(stores.dataFolder()).filePath(QStringLiteral("display-XXXXXX")));
    if (variant == Variant::Floor) {
        ChildDatabase connection(stores.config(Store::Demo), prompter);
        Database &db = connection.db();
        const ListContext ctx = listContext(readPeriod(db), folder.path());
        return timed(connection, [&] { WriteCountList(db, prompter, ctx, countOptions(), ListDataMode::Prefetched); });
    }
    AppContext ctx(prompter);
    if (!ctx.db().open(stores.config(Store::Demo))) {
        prompter.message(MsgIcon::Error, QStringLiteral("Keine Verbindung: ") + ctx.db().lastError());
        throw SilentAbort();
    }
    ctx.setPeriod(readPeriod(ctx.db()));
    ctx.listFolder = folder.path();
    ctx.userSettingsFile = QDir(folder.path()).filePath(QStringLiteral("BENCH.CFG"));
    CountListPage page(ctx);
    page.resize(1280, 800);
    page.startupListsReady();
    const CountListOptions o = countOptions();
    // The combo index is the range value itself, 3 for all.
    page.findChild<QComboBox *>(QStringLiteral("cboZaehlBereich"))->setCurrentIndex(o.range);
    const std::pair<const char *, bool> boxes[] = {
        {"chkZaehlEinzelart", o.listPieces},          {"chkZaehlBest", o.showStock},
        {"chkZaehlLagerort", o.showStorageLocation},  {"chkZaehlAktStandort", o.showCurrentLocation},
        {"chkZaehlLetztenEK", o.showLastPurchase},    {"chkEKPreisStattLieferant", o.lastPriceInsteadOfManufacturer}};
    for (const auto &[name, on] : boxes)
        page.findChild<QCheckBox *>(QString::fromLatin1(name))->setChecked(on);
    page.show();
    QCoreApplication::processEvents();
    HtmlViewer *viewer = page.viewer();

    QElapsedTimer clock;
    double firstScreen = -1;
    double written = -1;
    double complete = -1;
    double longestPause = 0;
    double longestPauseEnd = 0;
    double longestPauseShown = 0;
    double longestPauseShownEnd = 0;
    QElapsedTimer sinceTick;
    // Ticks every 5 ms, so a gap much longer than that is time the event loop was blocked.
    // longestPause covers the whole run, longestPauseShown only ticks after the click handler
    // returned and set written.
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double pause = sinceTick.nsecsElapsed() / 1e6;
        sinceTick.restart();
        if (pause > longestPause) {
            longestPause = pause;
            longestPauseEnd = msSince(clock);
        }
        if (written >= 0 && pause > longestPauseShown) {
            longestPauseShown = pause;
            longestPauseShownEnd = msSince(clock);
        }
    });
    QEventLoop loop;
    // The first painted screen is the value returned.
    QObject::connect(viewer, &HtmlViewer::firstScreenPainted, [&] { firstScreen = msSince(clock); });
    // The loop ends when the viewer reports the whole list.
    QObject::connect(viewer, &HtmlViewer::listComplete, [&] {
        complete = msSince(clock);
        loop.quit();
    });
    // Queued so the clock, the tick and the click all start inside loop.exec(); written is how
    // long the click handler took, writing the document included.
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        tick.start();
        page.btnAnzZaehllisteClick();
        written = msSince(clock);
        // Ticks from here on are the window's while the list comes in.
        sinceTick.restart();
    });
    loop.exec();
    tick.stop();
    // A list that completed without the first-screen signal is an error, not a time.
    if (firstScreen < 0)
        throw std::runtime_error("the list was not shown");
    std::fprintf(stderr,
                 "  %d Zeilen, %lld KB; geschrieben und erster Bildschirm nach %.0f ms, erster Bildschirm gemalt "
                 "nach %.0f ms, ganze Liste nach %.0f ms; längste Pause des Fensters %.0f ms (bis %.0f ms; nach dem "
                 "Schreiben %.0f ms, bis %.0f ms)\n",
                 viewer->rowCount(), static_cast<long long>(QFileInfo(viewer->fileName()).size() / 1024), written,
                 firstScreen, complete, longestPause, longestPauseEnd, longestPauseShown, longestPauseShownEnd);
    // The page writes the list on a connection of its own: its statements
    // are not counted here.
    return {firstScreen, 0};
}

// --- the take-over

Measured runTakeOver(Variant variant, BenchStores stores, Prompter &prompter)
{
    // Restores the take-over store before connecting, so each run starts from the same bookings.
    // Floor reads the current bookings in take-over order, Reference sets statementByStatement,
    // and the logged count is -1 when the take-over gave none.
    stores.restoreTakeOverStore(prompter);
    ChildDatabase connection(stores.config(Store::TakeOverWork), prompter);
    Database &db = connection.db();
    const InventoryPeriod period = readPeriod(db);
    if (variant == Variant::Floor) {
        return timed(connection, [&] {
            streamRows(db, {QStringLiteral("select * from ~INVENTUR where BUCHART=1 and INVENTURNAME=")
                                + db.format().QuoteSqlString(period.name),
                            QStringLiteral("order by ARTNR, LFDNR")});
        });
    }
    TakeOverRun run;
    run.userShortName = QStringLiteral("ADMIN");
    run.inventoryName = period.name;
    run.statementByStatement = variant == Variant::Reference;
    std::optional<int> taken;
    const Measured measured = timed(connection, [&] { taken = TakeOverCountedStock(db, prompter, run); });
    std::fprintf(stderr, "  %d Erfassungen übernommen\n", taken.value_or(-1));
    return measured;
}

// --- the capture

// Inventory numbers of pieces spread over the whole store.
QStringList captureNumbers(Database &db, int count)
{
    // Reads all inventory numbers in order and picks count of them at index (i·7919 + 13) mod
    // size, in 64 bits so the product cannot overflow. With 1000 numbers, i = 0, 1, 2 give 13, 932
    // and 851. The same store always yields the same numbers; fewer numbers than count give
    // repeats, and none give an empty list.
    Query q(db, QStringLiteral("qryBench"));
    OpenSql(q, {QStringLiteral("select INVENTARNR from ~MARTEINZ where INVENTARNR is not null order by INVENTARNR")});
    QStringList all;
    for (; !q.eof(); q.next())
        all << q.field(0).asString();
    ResetQuery(q);
    QStringList chosen;
    for (int i = 0; i < count && !all.isEmpty(); ++i)
        chosen << all.at(qsizetype((qint64(i) * 7919 + 13) % all.size()));
    return chosen;
}

// Fills a booking from the lookup with the current date, bookingTime() and user ZAEHL. The
// inventory number falls back to the scanned number when the lookup found none, and
// batch-obligated articles get the fixed batch CH-BENCH.
BookingRow bookingFor(const CaptureLookup &found, const QString &number, const InventoryPeriod &period)
{
    BookingRow row;
    row.inventoryName = period.name;
    row.rental = found.quantities.rental;
    row.rentalAvailable = found.quantities.available;
    row.rentalNotAvailable = found.quantities.notAvailable;
    row.sale = found.quantities.sale;
    row.date = QDate::currentDate();
    row.time = bookingTime();
    row.user = QStringLiteral("ZAEHL");
    row.articleNumber = found.articleNumber;
    row.runningNumber = found.runningNumber;
    row.inventoryNumber = found.number.isEmpty() ? number : found.number;
    row.serialNumber = found.serialNumber;
    row.type = found.type;
    row.description = found.description;
    row.manufacturer = found.manufacturer;
    if (found.batchObligation)
        row.batch = QStringLiteral("CH-BENCH");
    return row;
}

// Odd, so median() picks a true middle value: index 10, the 11th of 21.
constexpr int kCaptureBookings = 21;

// Times each booking on its own, with one query reused across all of them. Reports the median time
// and the mean statements per booking, rounded: 130 statements give (130 + 10) / 21 = 6. Main and
// Reference both take the capture path.
Measured runCapture(Variant variant, const BenchStores &stores, Prompter &prompter)
{
    ChildDatabase connection(stores.config(Store::Million), prompter);
    Database &db = connection.db();
    const InventoryPeriod period = readPeriod(db);
    const QStringList numbers = captureNumbers(db, kCaptureBookings);
    Query query(db, QStringLiteral("qryErfassung"));
    QList<double> times;
    qint64 statements = 0;
    for (const QString &number : numbers) {
        const Measured one = timed(connection, [&] {
            if (variant == Variant::Floor) {
                // The article row and one insert.
                OpenSql(query, {QStringLiteral("select * from ~MART where ARTNR=(select ARTNR from ~MARTEINZ where INVENTARNR=")
                                + db.format().QuoteSqlString(number) + QStringLiteral(")")});
                BookingRow row;
                row.inventoryName = period.name;
                row.articleNumber = query.field(QStringLiteral("ARTNR")).asString();
                row.inventoryNumber = number;
                row.date = QDate::currentDate();
                row.time = bookingTime();
                row.user = QStringLiteral("ZAEHL");
                ResetQuery(query);
                insertBooking(db, row);
                return;
            }
            const CaptureLookup found = lookUpCaptureNumber(query, number, CaptureOptions());
            const CaptureSaveResult saved =
                saveCapturedBooking(query, bookingFor(found, number, period), false, found.batchObligation);
            // A failed save is only logged; its time still enters the median.
            if (saved != CaptureSaveResult::Saved)
                std::fprintf(stderr, "  %s: nicht gespeichert\n", number.toLocal8Bit().constData());
        });
        times << one.ms;
        statements += one.statements;
    }
    return {median(times), (statements + kCaptureBookings / 2) / kCaptureBookings};
}

// --- the protocol

Measured runProtocol(Variant variant, const BenchStores &stores, Prompter &prompter)
{
    // Floor reads the first kBatchRows rows of the protocol statement, windowed by the engine's
    // clause where one exists, else cut off by streamRows. Main opens a ProtocolPage and times
    // prepareToOpen, show, pending events and a forced grid repaint. The hook is set after the
    // page is built, so construction is outside both figures.
    if (variant == Variant::Floor) {
        ChildDatabase connection(stores.config(Store::Million), prompter);
        Database &db = connection.db();
        ProtocolFilter filter;
        filter.inventoryName = readPeriod(db).name;
        QStringList statement = ProtocolStatement(filter, db);
        const QString window = db.dialect().rowWindowClause(0, ProtocolModel::kBatchRows);
        if (!window.isEmpty())
            statement = ProtocolStatementWindow(statement, window);
        return timed(connection, [&] { streamRows(db, statement, ProtocolModel::kBatchRows); });
    }
    AppContext ctx(prompter);
    if (!ctx.db().open(stores.config(Store::Million))) {
        prompter.message(MsgIcon::Error, QStringLiteral("Keine Verbindung: ") + ctx.db().lastError());
        throw SilentAbort();
    }
    ctx.setPeriod(readPeriod(ctx.db()));
    ProtocolPage page(ctx);
    page.resize(1024, 640);
    qint64 statements = 0;
    ctx.db().setBusyHook([&statements](bool busy) { statements += busy ? 1 : 0; });
    QElapsedTimer timer;
    timer.start();
    page.prepareToOpen();
    page.show();
    QCoreApplication::processEvents();
    page.grid()->viewport()->repaint();
    const double ms = msSince(timer);
    std::fprintf(stderr, "  %d Zeilen im Raster\n", page.model()->rowCount());
    return {ms, statements};
}

// One folder per engine, so the settings of different engines do not overwrite each other.
QString startupFolder(const BenchStores &stores)
{
    return QDir(stores.dataFolder()).filePath(QStringLiteral("startup-") + engineKey(stores.engine()));
}

QString startupSettingsBase(const BenchStores &stores)
{
    return QDir(startupFolder(stores)).filePath(QStringLiteral("BENCH"));
}

// --- the start-up floor: the settings file, the connection and the period row

Measured runStartupFloor(const BenchStores &stores, Prompter &prompter)
{
    // Times loading the INI from writeStartupSettings, reading the settings, connecting and
    // reading the period, on a Database of its own. Unreadable settings or a failed connection end
    // the case with SilentAbort, and statements are counted from before the connection opens.
    QElapsedTimer timer;
    timer.start();
    ProfileFile ini(startupSettingsBase(stores) + QStringLiteral(".INI"));
    ini.load();
    QString badName;
    const auto settings = readStartupSettings(ini, stores.dataFolder() + QDir::separator(), &badName);
    if (!settings)
        throw SilentAbort();
    Database db(QStringLiteral("dbVARNIK"));
    db.setPrompter(&prompter);
    qint64 statements = 0;
    db.setBusyHook([&statements](bool busy) { statements += busy ? 1 : 0; });
    if (!db.open(connectionConfigFor(ini, *settings, QFileInfo(ini.fileName()).absolutePath())))
        throw SilentAbort();
    readPeriod(db);
    return {msSince(timer), statements};
}

} // namespace

// Floor breaks out to the return after the switch, so every path returns a string; a value outside
// the three also gives floor.
QString variantKey(Variant variant)
{
    switch (variant) {
    case Variant::Main:
        return QStringLiteral("main");
    case Variant::Reference:
        return QStringLiteral("reference");
    case Variant::Floor:
        break;
    }
    return QStringLiteral("floor");
}

// Compares the key with each variant's key; with no match it returns false and leaves *variant as
// it was.
bool variantFromKey(const QString &key, Variant *variant)
{
    for (Variant v : {Variant::Main, Variant::Reference, Variant::Floor}) {
        if (variantKey(v) == key) {
            *variant = v;
            return true;
        }
    }
    return false;
}

// Built once, on first use. Each entry gives the id, the key findCase matches, a title, and
// descriptions of the main, reference and floor variants. An empty reference description goes with
// cases whose run function has no Reference path of its own.
const QList<CaseInfo> &benchCases()
{
    static const QList<CaseInfo> cases{
        {CaseId::CountList, QStringLiteral("count"), QStringLiteral("Zählliste (Alle, alle Optionen)"),
         QStringLiteral("WriteCountList, Daten vorab gelesen"),
         QStringLiteral("WriteCountList, Anweisungen je Artikel"),
         QStringLiteral("MART left join MARTEINZ der Listenartikel, alle Felder gelesen"), true},
        {CaseId::DifferenceList, QStringLiteral("diff"), QStringLiteral("Differenzliste (beide Teile, Einzelart.)"),
         QStringLiteral("WriteDifferenceList, Daten vorab gelesen"),
         QStringLiteral("WriteDifferenceList, Anweisungen je Artikel"),
         QStringLiteral("MART left join MARTEINZ left join aktuelle INVENTUR-Erfassungen"), true},
        {CaseId::TakeOverList, QStringLiteral("tolist"), QStringLiteral("Übernahme-Protokoll"),
         QStringLiteral("BuildTakeOverList (Erfassungen mit Artikel verbunden)"),
         QStringLiteral("je Erfassung ein Artikel-Select (+ Chargenbestand), ohne Dokument"),
         QStringLiteral("die Abfrage der Liste (INVENTUR join MART), alle Felder gelesen"), true},
        {CaseId::TakeOver, QStringLiteral("takeover"), QStringLiteral("Übernahme der Erfassungen"),
         QStringLiteral("TakeOverCountedStock"),
         QStringLiteral("TakeOverCountedStock, statementByStatement"),
         QStringLiteral("aktuelle Erfassungen aus INVENTUR lesen"), true},
        {CaseId::Capture, QStringLiteral("capture"), QStringLiteral("Erfassung einer Buchung"),
         QStringLiteral("lookUpCaptureNumber + saveCapturedBooking, Median von 21"), QString(),
         QStringLiteral("Artikel-Select + ein INSERT in INVENTUR"), false},
        {CaseId::Protocol, QStringLiteral("protocol"), QStringLiteral("Protokollseite öffnen"),
         QStringLiteral("ProtocolPage bis zum ersten Bildschirm (200 Zeilen)"), QString(),
         QStringLiteral("die ersten 200 Zeilen der Protokollabfrage"), false},
        {CaseId::Preview, QStringLiteral("preview"), QStringLiteral("Vorschau der Zählliste, erste Seite"),
         QStringLiteral("erste Seite gesetzt und gezeichnet (Dokument geschrieben)"), QString(),
         QStringLiteral("die Zählliste schreiben"), false},
        {CaseId::Pdf, QStringLiteral("pdf"), QStringLiteral("Zählliste und Differenzliste als PDF"),
         QStringLiteral("printHtmlToPdf beider Listen (Dokumente geschrieben)"), QString(),
         QStringLiteral("beide Listen schreiben"), true},
        {CaseId::Display, QStringLiteral("display"), QStringLiteral("Zählliste auf der Seite, erster Bildschirm"),
         QStringLiteral("Anzeige aktualisieren bis zum ersten gemalten Bildschirm"), QString(),
         QStringLiteral("die Zählliste schreiben"), true},
        {CaseId::Startup, QStringLiteral("startup"), QStringLiteral("Start bis Hauptfenster"),
         QStringLiteral("VkInventur /U /P bis das Hauptfenster gezeigt ist"), QString(),
         QStringLiteral("Prozessstart, INI lesen, verbinden, Inventurzeitraum lesen"), false, true},
        {CaseId::Progress, QStringLiteral("progress"), QStringLiteral("Zählfortschritt, eine Aktualisierung"),
         QStringLiteral("ProgressTracker nach 20 neuen und 1 ersetzten Erfassung, und Baum"),
         QStringLiteral("ReadCountProgress, alles neu gelesen (Stücke, Mengenartikel, Zähler), und Baum"),
         QStringLiteral("select count(*) der zählenden Erfassungen (Buchungsart 1, 2 im Zeitraum)"), false},
    };
    return cases;
}

// Linear search by key, nullptr for an unknown key; the pointer stays valid because the list is a
// function-level static.
const CaseInfo *findCase(const QString &key)
{
    for (const CaseInfo &c : benchCases()) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

// An id not in the list gives the first entry, the count list case.
const CaseInfo &caseInfo(CaseId id)
{
    for (const CaseInfo &c : benchCases()) {
        if (c.id == id)
            return c;
    }
    return benchCases().first();
}

// Writes BENCH.INI in the engine's start-up folder, its BENCH alias pointing at the demo store;
// user, password, host and port are written only for engines other than SQLite. Lines end in CRLF
// and are encoded as Latin-1. The base path without extension comes back even when the file could
// not be opened.
QString writeStartupSettings(const BenchStores &stores)
{
    const QString folder = startupFolder(stores);
    QDir().mkpath(folder);
    const ConnectionConfig config = stores.config(Store::Demo);
    QStringList lines{QStringLiteral("[Path]"), QStringLiteral("Prog=") + folder + QDir::separator(),
                      QStringLiteral("[Options]"), QStringLiteral("Database=BENCH")};
    lines << QStringLiteral("DatabaseDriverName=") + databaseTypeName(config.type);
    if (config.type != DatabaseType::Sqlite)
        lines << QStringLiteral("DatabaseUser=") + config.user << QStringLiteral("DatabasePW=") + config.password;
    lines << QStringLiteral("[Alias BENCH]") << QStringLiteral("Database=") + config.databaseName;
    if (config.type != DatabaseType::Sqlite)
        lines << QStringLiteral("Host=") + config.host << QStringLiteral("Port=%1").arg(config.port);
    const QString base = startupSettingsBase(stores);
    QFile file(base + QStringLiteral(".INI"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The file holds the database password, so only the owner may read and write it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    return base;
}

// Removes the INI that writeStartupSettings wrote for this engine.
void removeStartupSettings(const BenchStores &stores)
{
    QFile::remove(startupSettingsBase(stores) + QStringLiteral(".INI"));
}

namespace {

// The store a case reads as it is; none for the take-over, whose store is
// copied anew for each run, and for the start-up, measured from cold.
std::optional<Store> storeRead(CaseId id)
{
    // The Preview to Display group reads the demo store like the lists; TakeOver and Startup fall
    // through to nullopt, so no cache is warmed for them.
    switch (id) {
    case CaseId::CountList:
    case CaseId::DifferenceList:
    case CaseId::TakeOverList:
        return Store::Demo;
    case CaseId::Capture:
    case CaseId::Protocol:
        return Store::Million;
    case CaseId::Preview:
    case CaseId::Pdf:
    case CaseId::Progress:
    case CaseId::Display:
        return Store::Demo;
    case CaseId::TakeOver:
    case CaseId::Startup:
        break;
    }
    return std::nullopt;
}

} // namespace

// Runs one case in this process and returns its exit code: 0 after the result line, 1 after a
// SilentAbort or std::exception, whose text goes to standard error. Other exception types are not
// caught here.
int runCaseInChild(CaseId id, Variant variant, const BenchStores &stores, int argc, char *argv[])
{
    // A QApplication is built only for the Main variant of the four widget cases; every other run
    // gets a QCoreApplication.
    const bool widgets = (id == CaseId::Protocol || id == CaseId::Preview || id == CaseId::Pdf || id == CaseId::Display)
                         && variant == Variant::Main;
    // The platform must be set before the application object exists; offscreen runs the widgets
    // without a display, and a value already set is kept.
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    BenchPrompter prompter;
    try {
        Measured measured;
        // Warmed before anything is timed, so every variant reads from the same warm cache.
        if (const std::optional<Store> store = storeRead(id))
            stores.warmFileCache(*store);
        switch (id) {
        case CaseId::CountList:
        case CaseId::DifferenceList:
        case CaseId::TakeOverList:
            measured = runList(id, variant, stores, prompter);
            break;
        case CaseId::TakeOver:
            measured = runTakeOver(variant, stores, prompter);
            break;
        case CaseId::Capture:
            measured = runCapture(variant, stores, prompter);
            break;
        case CaseId::Protocol:
            measured = runProtocol(variant, stores, prompter);
            break;
        case CaseId::Startup:
            measured = runStartupFloor(stores, prompter);
            break;
        case CaseId::Preview:
        case CaseId::Pdf:
            measured = runPaper(id, variant, stores, prompter);
            break;
        case CaseId::Display:
            measured = runDisplay(variant, stores, prompter);
            break;
        case CaseId::Progress:
            measured = runProgress(variant, stores, prompter);
            break;
        }
        // Printed only when the case finished; a throw skips it and ends with 1.
        printResultLine(measured.ms, measured.statements);
        return 0;
    } catch (const SilentAbort &) {
        std::fprintf(stderr, "vkbench: Fall abgebrochen (Meldung siehe oben)\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vkbench: %s\n", e.what());
    }
    return 1;
}

} // namespace vk::bench
