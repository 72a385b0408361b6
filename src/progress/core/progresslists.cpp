/*
 * Builds the two HTML lists of a count's progress: the positions not yet counted at a place, and
 * the progress table with its counters. ReadOpenPositions runs one statement for pieces and one
 * for quantity articles, merges the rows and sorts them. Both statements are narrowed by the run's
 * branch and by an OpenPositionsFilter, which forNode can make from a tree node. Each writer reads
 * its data first, then writes the file through ListWriter and listframe. It returns the file's
 * path, or an empty text when the list head cannot be written.
 */
#include "progresslists.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "db/sqlformat.h"
#include "lists/core/barcode.h"
#include "lists/core/listframe.h"
#include "lists/core/listwriter.h"

#include <QDir>
#include <algorithm>
#include <tuple>

namespace vk {

namespace {

// CSS classes of the cells: kNormal for plain rows and main groups, kSum for the subtotal row of
// each branch.
const QString kNormal = QStringLiteral("kleinnormal");
const QString kSum = QStringLiteral("ZwiSumme");

// A column equal to the filter's text; an empty text also takes NULL,
// which the progress shows the same.
QString matches(const SqlFormat &f, const QString &column, const QString &value)
{
    // A tree node with an empty field stands for NULL and for the empty text alike, so the filter
    // takes both. A value such as Lager 1 gives a plain equality with the quoted text.
    if (value.isEmpty())
        return QStringLiteral("(") + column + QStringLiteral(" is null or ") + column + QStringLiteral("=")
               + f.QuoteSqlString(QString()) + QLatin1Char(')');
    return column + QLatin1Char('=') + f.QuoteSqlString(value);
}

// Database texts and tree labels pass through here before they go into a cell, so a character such
// as < or & shows as text and not as markup.
QString text(const QString &value)
{
    return value.toHtmlEscaped();
}

void readOpenPieces(Database &db, const ProgressContext &ctx, const OpenPositionsFilter &filter,
                    QList<OpenPosition> &positions)
{
    const SqlFormat &f = db.format();
    QStringList lines{
        QStringLiteral("select MART.ARTNR, MART.TYP, MART.BEZEICHNUNG, MART.OBERGRUPPE, MARTEINZ.LFDNR, MARTEINZ.INVENTARNR,"),
        QStringLiteral("MARTEINZ.FILIALE, MARTEINZ.LAGERORT, MARTEINZ.AKTSTANDORT"),
        QStringLiteral("from ~MARTEINZ MARTEINZ"),
        QStringLiteral("join ~MART MART on MART.ARTNR=MARTEINZ.ARTNR"),
        QStringLiteral("left outer join ") + countedNumbersTable(f, ctx),
        QStringLiteral("  on GEZ.INVENTARNR=MARTEINZ.INVENTARNR"),
        QStringLiteral("where GEZ.INVENTARNR is null and MART.EINZELARTIKEL=1 and ") + inventoryArticlesCondition(),
        QStringLiteral("and ") + expectedPiecesCondition()};
    // The run's branch narrows the pieces whether or not stock is kept per branch.
    if (!ctx.branch.isEmpty())
        lines << QStringLiteral("and MARTEINZ.FILIALE=") + f.QuoteSqlString(ctx.branch);
    // The filter's branch is applied only with stock per branch. Without it every node has an
    // empty branch key, and matching that would keep just the pieces whose FILIALE is NULL or
    // empty.
    if (filter.branch && ctx.multiStore)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("MARTEINZ.FILIALE"), *filter.branch);
    if (filter.location)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("MARTEINZ.LAGERORT"), *filter.location);
    if (filter.mainGroup)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("MART.OBERGRUPPE"), *filter.mainGroup);
    Query q(db, QStringLiteral("qryOffeneStuecke"));
    OpenSql(q, lines);
    for (; !q.eof(); q.next()) {
        OpenPosition p;
        p.artnr = q.field(0).asString();
        p.typ = q.field(1).asString();
        p.bezeichnung = q.field(2).asString();
        p.mainGroup = q.field(3).asString();
        p.lfdnr = q.field(4).asString();
        p.inventarnr = q.field(5).asString();
        // Without stock per branch the branch stays empty, as in the progress keys, so these rows
        // sort by location first.
        p.branch = ctx.multiStore ? q.field(6).asString() : QString();
        p.location = q.field(7).asString();
        p.lastPlace = q.field(8).asString();
        positions << p;
    }
}

// Appends the quantity articles that take part in the inventory, are stock articles or have a book
// stock other than zero, and have no counting booking. With stock per branch, the join gives one
// row per article and branch, and the booking must be of that branch.
void readOpenQuantities(Database &db, const ProgressContext &ctx, const OpenPositionsFilter &filter,
                        QList<OpenPosition> &positions)
{
    const SqlFormat &f = db.format();
    const QString stock = ctx.multiStore ? QStringLiteral("FILB") : QStringLiteral("MART");
    // Book stock is the sum of the three stock columns, each NULL read as 0; for example 5, NULL
    // and 2 give 7.
    const QString book = QStringLiteral("(coalesce(%1.BESTANDSOLL,0)+coalesce(%1.BESTANDNICHTDISP,0)+coalesce(%1.BESTANDAKTVERK,0))")
                             .arg(stock);
    QStringList lines{QStringLiteral("select MART.ARTNR, MART.TYP, MART.BEZEICHNUNG, MART.OBERGRUPPE, MART.LAGERORT")
                          + (ctx.multiStore ? QStringLiteral(", FILB.FILIALE") : QString()),
                      QStringLiteral("from ~MART MART")};
    if (ctx.multiStore)
        lines << QStringLiteral("join ~MARTFILBESTAND FILB on FILB.ARTNR=MART.ARTNR");
    // Counted: any booking that counts, of the article (in the branch).
    lines << QStringLiteral("where (MART.EINZELARTIKEL <> 1 or MART.EINZELARTIKEL is null) and ") + inventoryArticlesCondition()
          << QStringLiteral("and (MART.LAGERARTIKEL=1 or ") + book + QStringLiteral(" <> 0)")
          << QStringLiteral("and not exists (select 1 from ~INVENTUR INVENTUR where INVENTUR.ARTNR=MART.ARTNR and ")
                 + countedBookingsCondition(f, ctx, QStringLiteral("INVENTUR"))
                 + (ctx.multiStore ? QStringLiteral(" and INVENTUR.FILIALE=FILB.FILIALE") : QString())
                 + QLatin1Char(')');
    // Here the run's branch filters only with stock per branch, since FILB, the one branch column
    // used, is joined only then.
    if (ctx.multiStore && !ctx.branch.isEmpty())
        lines << QStringLiteral("and FILB.FILIALE=") + f.QuoteSqlString(ctx.branch);
    if (filter.branch && ctx.multiStore)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("FILB.FILIALE"), *filter.branch);
    if (filter.location)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("MART.LAGERORT"), *filter.location);
    if (filter.mainGroup)
        lines << QStringLiteral("and ") + matches(f, QStringLiteral("MART.OBERGRUPPE"), *filter.mainGroup);
    Query q(db, QStringLiteral("qryOffeneMengen"));
    OpenSql(q, lines);
    for (; !q.eof(); q.next()) {
        OpenPosition p;
        p.artnr = q.field(0).asString();
        p.typ = q.field(1).asString();
        p.bezeichnung = q.field(2).asString();
        p.mainGroup = q.field(3).asString();
        p.location = q.field(4).asString();
        p.branch = ctx.multiStore ? q.field(5).asString() : QString();
        positions << p;
    }
}

QString figuresNumber(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Builds the filter for a tree node. The branch is always set, the location is set from the
// location level down, and the main group only at the main group level. For example, a location
// node with branch key A and location key L gives branch A, location L and any main group. An
// empty key field still filters, for NULL or empty.
OpenPositionsFilter OpenPositionsFilter::forNode(const ProgressNode &node)
{
    OpenPositionsFilter filter;
    filter.branch = node.key.branch;
    if (node.level != ProgressNode::Level::Branch)
        filter.location = node.key.location;
    if (node.level == ProgressNode::Level::MainGroup)
        filter.mainGroup = node.key.mainGroup;
    return filter;
}

ProgressContext progressContextFrom(const ListContext &ctx)
{
    ProgressContext progress;
    progress.period = ctx.period;
    progress.branch = ctx.branch;
    progress.multiStore = ctx.multiStore;
    progress.now = ctx.now;
    return progress;
}

QList<OpenPosition> ReadOpenPositions(Database &db, const ProgressContext &ctx, const OpenPositionsFilter &filter)
{
    QList<OpenPosition> positions;
    readOpenPieces(db, ctx, filter, positions);
    readOpenQuantities(db, ctx, filter, positions);
    // Orders by branch, location, article number and inventory number. Each is compared by
    // QString's operator< on UTF-16 code units, so the regional sort order is not used.
    std::sort(positions.begin(), positions.end(), [](const OpenPosition &a, const OpenPosition &b) {
        return std::tie(a.branch, a.location, a.artnr, a.inventarnr) < std::tie(b.branch, b.location, b.artnr, b.inventarnr);
    });
    return positions;
}

// Reads the positions before the list head is written, so a database error ends the run before the
// file is started.
QString WriteOpenPositionsList(Database &db, Prompter &prompter, const ListContext &ctx,
                               const OpenPositionsFilter &filter)
{
    const QString path = QDir(ctx.listFolder).filePath(kOpenPositionsFileName);
    const ProgressContext progress = progressContextFrom(ctx);
    const QList<OpenPosition> positions = ReadOpenPositions(db, progress, filter);
    ListWriter writer(prompter, ctx.reportFolder);
    if (!writer.WriteListHead(path))
        return QString();
    // When the filter's branch applies, the head names it through the tree's label. Otherwise, as
    // in every single-store run, the head shows the run's branch, which may be empty.
    const QString branch = filter.branch && ctx.multiStore ? progressLabel(ProgressNode::Level::Branch, *filter.branch)
                                                           : ctx.branch;
    listframe::writeBeginning(
        writer, kOpenPositionsTitle, QString(), standText(ctx.standMoment(), db.regional()), QString(),
        {{QStringLiteral("Filiale:"), text(branch), {}, {}},
         {QStringLiteral("Lagerort:"),
          filter.location ? text(progressLabel(ProgressNode::Level::Location, *filter.location)) : QString(), {}, {}},
         {QStringLiteral("Art.Obergruppe:"),
          filter.mainGroup ? text(progressLabel(ProgressNode::Level::MainGroup, *filter.mainGroup)) : QString(),
          QStringLiteral("30%"), QStringLiteral("70%")}});
    listframe::beginSection(writer);
    const QString five = QStringLiteral("5%");
    // The branch column is left out without stock per branch, matching the rows below.
    if (ctx.multiStore)
        listframe::headerCell(writer, QStringLiteral("Filiale"), five);
    listframe::headerCell(writer, QStringLiteral("Lagerort"), QStringLiteral("8%"));
    listframe::headerCell(writer, QStringLiteral("ArtNr."), QStringLiteral("8%"));
    listframe::headerCell(writer, QStringLiteral("Typ"), QStringLiteral("17%"));
    listframe::headerCell(writer, QStringLiteral("Bez."), QStringLiteral("30%"));
    listframe::headerCell(writer, QStringLiteral("Lfd.Nr."), five);
    listframe::headerCell(writer, QStringLiteral("Inv.Nr."), QStringLiteral("10%"));
    listframe::headerCell(writer, QStringLiteral("Letzter Standort"), QStringLiteral("10%"));
    listframe::headerCell(writer, QStringLiteral("Gezählt"), five);
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    for (const OpenPosition &p : positions) {
        // The run's progress callback, when one is set, is called once per row.
        if (ctx.progress)
            ctx.progress();
        writer.WriteLine(QStringLiteral("<tr>"));
        if (ctx.multiStore)
            listframe::dataCell(writer, text(p.branch) + kNbsp, kLeft, kNormal);
        listframe::dataCell(writer, text(p.location) + kNbsp, kLeft, kNormal);
        // The number a counter scans: the piece's, or the article's for a
        // quantity article; with the option, its barcode below it.
        const auto scanned = [&filter](const QString &number) {
            const QString barcode = filter.barcodes ? barcodeImageHtml(number) : QString();
            return barcode.isEmpty() ? QString() : QStringLiteral("<br>") + barcode;
        };
        // A row without an inventory number, which is the case for each quantity article, takes
        // the barcode on its article number instead.
        listframe::dataCell(writer, text(p.artnr) + (p.inventarnr.isEmpty() ? scanned(p.artnr) : QString()), kLeft,
                            kNormal);
        listframe::dataCell(writer, text(p.typ) + kNbsp, kLeft, kNormal);
        listframe::dataCell(writer, text(p.bezeichnung) + kNbsp, kLeft, kNormal);
        listframe::dataCell(writer, text(p.lfdnr) + kNbsp, kRight, kNormal);
        listframe::dataCell(writer, text(p.inventarnr) + kNbsp + scanned(p.inventarnr), kLeft, kNormal);
        listframe::dataCell(writer, text(p.lastPlace) + kNbsp, kLeft, kNormal);
        // The Gezählt cell is written empty in every row.
        listframe::dataCell(writer, kNbsp, kCenter, kNormal);
        writer.WriteLine(QStringLiteral("</tr>"));
    }
    writer.WriteLine(QStringLiteral("<tr>"));
    // The closing row holds a single cell with the number of positions, for example 12 offene
    // Positionen.
    listframe::dataCell(writer, QStringLiteral("%1 offene Positionen").arg(positions.size()), kLeft,
                        QStringLiteral("fettnormal"));
    writer.WriteLine(QStringLiteral("</tr>"));
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return path;
}

// Writes the progress list. ReadCountProgress reads the progress before the list head is written.
// The list then holds one row per tree node, a total row, and a second section with the counters
// of the period.
QString WriteProgressList(Database &db, Prompter &prompter, const ListContext &ctx)
{
    const QString path = QDir(ctx.listFolder).filePath(kProgressFileName);
    const ProgressContext progressCtx = progressContextFrom(ctx);
    const CountProgress progress = ReadCountProgress(db, progressCtx);
    const RegionalSettings &regional = db.regional();
    ListWriter writer(prompter, ctx.reportFolder);
    if (!writer.WriteListHead(path))
        return QString();
    listframe::writeBeginning(writer, kProgressTitle, QString(), standText(ctx.standMoment(), regional), QString(),
                              {{QStringLiteral("Filiale:"), text(ctx.branch), {}, {}}});
    listframe::beginSection(writer);
    const QString ten = QStringLiteral("10%");
    listframe::headerCell(writer, QStringLiteral("Filiale"), ten);
    listframe::headerCell(writer, QStringLiteral("Lagerort"), ten);
    listframe::headerCell(writer, QStringLiteral("Obergruppe"), ten);
    listframe::headerCell(writer, QStringLiteral("Zu zählen"), ten);
    listframe::headerCell(writer, QStringLiteral("Gezählt"), ten);
    listframe::headerCell(writer, QStringLiteral("Offen"), ten);
    listframe::headerCell(writer, QStringLiteral("Erledigt"), ten);
    listframe::headerCell(writer, QStringLiteral("Differenzwert"), ten);
    // The recount column appears, in the head and in each row, only when the store keeps recount
    // marks.
    if (progress.recountsKnown)
        listframe::headerCell(writer, QStringLiteral("Nachzählungen offen"), ten);
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    const auto row = [&](const QString &branch, const QString &location, const QString &group,
                         const ProgressFigures &figures, const QString &cssClass) {
        writer.WriteLine(QStringLiteral("<tr>"));
        listframe::dataCell(writer, text(branch) + kNbsp, kLeft, cssClass);
        listframe::dataCell(writer, text(location) + kNbsp, kLeft, cssClass);
        listframe::dataCell(writer, text(group) + kNbsp, kLeft, cssClass);
        listframe::dataCell(writer, figuresNumber(figures.toCount), kRight, cssClass);
        listframe::dataCell(writer, figuresNumber(figures.counted), kRight, cssClass);
        listframe::dataCell(writer, figuresNumber(figures.open()), kRight, cssClass);
        // Share done in percent with one decimal: 3 counted of 8 gives 37.5, and a place with
        // nothing to count gives 100.
        listframe::dataCell(writer, regional.formatNumber(figures.shareDone() * 100, 1, false) + QStringLiteral(" %"),
                            kRight, cssClass);
        listframe::dataCell(writer, regional.formatNumber(figures.differenceValue, 2, true), kRight, cssClass);
        if (progress.recountsKnown)
            listframe::dataCell(writer, figuresNumber(figures.openRecounts), kRight, cssClass);
        writer.WriteLine(QStringLiteral("</tr>"));
    };
    // Depth first: each branch row is styled as a subtotal and followed by its locations in bold,
    // and each location is followed by its main groups.
    for (const ProgressNode &branch : progress.tree(ctx.multiStore)) {
        row(branch.label, QString(), QString(), branch.figures, kSum);
        for (const ProgressNode &location : branch.children) {
            row(QString(), location.label, QString(), location.figures, QStringLiteral("fettnormal"));
            for (const ProgressNode &group : location.children)
                row(QString(), QString(), group.label, group.figures, kNormal);
        }
    }
    row(QStringLiteral("Gesamt"), QString(), QString(), progress.total(), QStringLiteral("Summe"));
    listframe::endSection(writer);

    // The counters of the period.
    listframe::beginSection(writer);
    // One row per counter, in the order CountProgress keeps them, which is by user.
    listframe::headerCell(writer, QStringLiteral("Zähler"), ten);
    listframe::headerCell(writer, QStringLiteral("Buchungen heute"), ten);
    listframe::headerCell(writer, QStringLiteral("Buchungen letzte Stunde"), ten);
    listframe::headerCell(writer, QStringLiteral("Letzte Buchung"), ten);
    writer.WriteLine(QStringLiteral("</tr>"));
    writer.WriteLine(QStringLiteral("</thead>"));
    for (const CounterActivity &counter : progress.counters) {
        writer.WriteLine(QStringLiteral("<tr>"));
        listframe::dataCell(writer, text(counter.user) + kNbsp, kLeft, kNormal);
        listframe::dataCell(writer, figuresNumber(counter.today), kRight, kNormal);
        listframe::dataCell(writer, figuresNumber(counter.lastHour), kRight, kNormal);
        listframe::dataCell(writer, listDateTime(counter.lastBooking, regional) + kNbsp, kLeft, kNormal);
        writer.WriteLine(QStringLiteral("</tr>"));
    }
    listframe::endSection(writer);
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return path;
}

} // namespace vk
