/*
 * Writes the take-over protocol as an HTML list: the current bookings of one inventory, each with
 * its article's previous stock and the counted quantities, then the stock changes valued at the
 * average purchase price and totalled by main group. takeOverListQuery builds one statement that
 * brings the article, and in multi-store mode its branch stock row, along with each booking.
 * BuildTakeOverList runs that statement forward only and drives TakeOverListBuilder in the order
 * head, rows, totals, end. Where a joined key cannot be trusted, the builder reads the article,
 * branch row or batch again through a single shared query. The list only reads; it changes no
 * stock.
 */
#include "takeoverlist.h"

#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "lists/core/averageprices.h"
#include "lists/core/listframe.h"
#include "lists/core/listtotals.h"
#include "lists/core/listwriter.h"
#include "literalkeys.h"
#include "inventory/core/singlepiece.h"

#include <QDir>

namespace vk {

namespace {

// CSS classes of the cells; "achtung" marks the first two cells of rows whose booking or article
// has INVENTURKENNZEICHEN 1.
const QString kCell = QStringLiteral("cell");
const QString kRental = QStringLiteral("miete");
const QString kRentalBold = QStringLiteral("mietefett");
const QString kSale = QStringLiteral("verkauf");
const QString kSaleBold = QStringLiteral("verkauffett");
const QString kSinglePiece = QStringLiteral("einzelartikel");
const QString kAttention = QStringLiteral("achtung");

// The stock columns of an article or of its branch row.
struct ListStock
{
    double available = 0;    // BESTANDSOLL
    double notAvailable = 0; // BESTANDNICHTDISP
    double sale = 0;         // BESTANDAKTVERK
};

// What a row shows of the booking's article.
struct ListArticle
{
    // From the join: ARTNR is null when the left outer join found no article; from a separate
    // read: whether that read returned a row.
    bool found = false;
    bool joined = false; // read with the booking, so its branch row came along
    QString artnr;
    QString storageLocation;
    QString mainGroup;
    double averagePrice = 0; // DEKPREIS now
    // ARTIKELART: rental cells stay empty for kind 2, rental changes count only for kind 1, and
    // sale changes only for kinds 1 and 2.
    int kind = 0;
    int batchObligation = 0;
    int mark = 0;
    // Filled with EINZELARTIKEL and the two rental stock columns; IsSinglePieceBooking decides
    // from it whether a row shows stock at all.
    SinglePieceArticle singlePiece;
    ListStock stock;
};

// Call writeHead, writeRows, writeTotals and writeEnd in that order. The builder keeps references
// to the database, writer, context and options, so these must outlive it.
class TakeOverListBuilder
{
public:
    // m_read is opened and reset again for every lookup a row needs.
    TakeOverListBuilder(Database &db, ListWriter &writer, const ListContext &ctx, const TakeOverListOptions &options)
        : m_db(db)
        , m_f(db.format())
        , m_writer(writer)
        , m_ctx(ctx)
        , m_o(options)
        , m_regional(db.regional())
        , m_read(db, QStringLiteral("qryMArt"))
        , m_totals(true, 2)
    {
    }

    // Writes 15 header cells: seven text columns, six rental columns and two sale columns.
    // writeRow must write exactly 15 cells per row to keep the columns in line.
    void writeHead()
    {
        m_writer.WriteLine(QStringLiteral("<h2>Übernahme-Protokoll</h2>"));
        m_writer.WriteLine(QStringLiteral("<p>Stand: ") + standText(m_ctx.standMoment(), m_regional) + QStringLiteral(" </p>"));
        m_writer.WriteLine(QStringLiteral("<table align=\"left\" border=\"1\" width=\"100%\">"));
        m_writer.WriteLine(QStringLiteral("<thead>"));
        m_writer.WriteLine(QStringLiteral("<tr>"));
        const QString ten = QStringLiteral("10%"), five = QStringLiteral("5%"), klein = QStringLiteral("klein");
        // The first column follows the option; writeRow fills it with the article's storage
        // location or the booking's branch to match.
        header(m_o.byStorageLocation() ? QStringLiteral("Lagerort") : QStringLiteral("Filiale"), ten, klein);
        header(QStringLiteral("ArtNr."), ten, klein);
        header(QStringLiteral("Inv.Nr."), ten, klein);
        header(QStringLiteral("CH.Nr."), ten, klein);
        header(QStringLiteral("Bez."), QStringLiteral("30%"), klein);
        header(QStringLiteral("Inv.Datum"), five, klein);
        header(QStringLiteral("Inv.User"), five, klein);
        for (const char *caption : {"Bish. Bestand Miete", "Bish. dispon.", "Bish. nicht d.", "Neuer Bestand Miete",
                                    "Neu dispon.", "Neu nicht d."})
            header(QString::fromLatin1(caption), ten, kRental);
        header(QStringLiteral("Bish. Bestand Verk"), ten, kSale);
        header(QStringLiteral("Neuer Bestand Verk"), ten, kSale);
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</thead>"));
    }

    // The average prices are read once for the whole inventory. Then the cursor is walked forward
    // once, calling the progress callback before each row.
    void writeRows(Query &bookings)
    {
        // Bookings of every branch: the value rows of all of them.
        m_prices = AveragePrices::read(m_db, m_ctx.period.name);
        for (; !bookings.eof(); bookings.next()) {
            if (m_ctx.progress)
                m_ctx.progress();
            writeRow(bookings);
            m_rowsWritten = true;
        }
    }

    // The protocol's table ends; the totals table follows and is closed
    // by the end of the document.
    void writeTotals()
    {
        // A list without bookings stays the title, "Stand" and the header.
        if (!m_rowsWritten)
            return;
        m_writer.WriteLine(QStringLiteral("</table>"));
        m_writer.WriteLine(QStringLiteral("<p><b>Summen der Bestandsänderungen, Wert zum DEK</b></p>"));
        m_writer.WriteLine(QStringLiteral("<table align=\"left\" border=\"1\" width=\"100%\">"));
        m_writer.WriteLine(QStringLiteral("<thead>"));
        m_writer.WriteLine(QStringLiteral("<tr>"));
        // Totals were collected per main group by writeRow, only from found, non-single-piece
        // articles.
        m_totals.writeHeaderCells(m_writer);
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</thead>"));
        m_totals.writeRows(m_writer, m_regional);
    }

    void writeEnd() { listframe::writeEnd(m_writer); }

private:
    void header(const QString &caption, const QString &width, const QString &cssClass)
    {
        m_writer.WriteCell(caption, kCenter, width, cssClass, kCenter);
    }
    void textCell(const QString &content, const QString &cssClass = QString())
    {
        m_writer.WriteCell(content, kLeft, QString(), cssClass, kCenter);
    }
    void centredCell(const QString &content, const QString &cssClass)
    {
        m_writer.WriteCell(content, kCenter, QString(), cssClass, kCenter);
    }
    void quantityCell(double value, const QString &cssClass)
    {
        centredCell(m_regional.formatNumber(value, 2, true), cssClass);
    }
    void emptyCells(int count, const QString &cssClass)
    {
        for (int i = 0; i < count; ++i)
            centredCell(kNbsp, cssClass);
    }
    // Quotes a value as an SQL string literal in the database's format for the lookup statements
    // built here.
    QString text(const QString &value) const { return m_f.QuoteSqlString(value); }

    // The prefix is "MART_" for the joined columns and empty for a row of m_read. The rental stock
    // columns fill both singlePiece and stock.
    static ListArticle articleFrom(const Query &q, const QString &prefix)
    {
        const auto column = [&q, &prefix](const char *name) { return q.field(prefix + QString::fromLatin1(name)); };
        ListArticle a;
        a.found = !column("ARTNR").isNull();
        a.artnr = column("ARTNR").asString();
        a.storageLocation = column("LAGERORT").asString();
        a.mainGroup = column("OBERGRUPPE").asString();
        a.averagePrice = column("DEKPREIS").asFloat();
        a.kind = column("ARTIKELART").asInteger();
        a.batchObligation = column("CHARGENZWANG").asInteger();
        a.mark = column("INVENTURKENNZEICHEN").asInteger();
        a.singlePiece.singleArticle = column("EINZELARTIKEL").asInteger();
        a.singlePiece.rentalAvailable = column("BESTANDSOLL").asFloat();
        a.singlePiece.rentalBlocked = column("BESTANDNICHTDISP").asFloat();
        a.stock = {a.singlePiece.rentalAvailable, a.singlePiece.rentalBlocked, column("BESTANDAKTVERK").asFloat()};
        return a;
    }

    // The booking's article: from the join where its key matches as the
    // literal would, else read by the literal.
    ListArticle article(const Query &booking, const Field &artnr)
    {
        // Joined values are used only when literalKeepsKey accepts the key. Otherwise the article
        // is read by a quoted literal, so the row shows the same article a literal lookup finds.
        if (literalKeepsKey(artnr.asString(), artnr.isNull())) {
            ListArticle a = articleFrom(booking, QStringLiteral("MART_"));
            a.joined = true;
            return a;
        }
        OpenSql(m_read, {QStringLiteral("select * FROM ~MART WHERE ARTNR=") + text(artnr.asString())});
        ListArticle a = articleFrom(m_read, QString());
        // Whether the statement returned a row overrides the ARTNR null check made by articleFrom.
        a.found = !m_read.isEmpty();
        // Reset so that the next lookup can reopen the shared query.
        ResetQuery(m_read);
        return a;
    }

    // The article's stock row of the booking's branch (zeros without one):
    // the take-over writes each booking into its own branch's row.
    ListStock branchStock(const Query &booking, const ListArticle &a)
    {
        // The FIL_ columns exist only in the multi-store query, and this method is called only in
        // multi-store mode. Without a usable join, the row is read by article and branch.
        if (a.joined && a.found && literalKeepsKey(a.artnr, false)) {
            const auto column = [&booking](const char *name) {
                return booking.field(QStringLiteral("FIL_") + QString::fromLatin1(name)).asFloat();
            };
            return {column("BESTANDSOLL"), column("BESTANDNICHTDISP"), column("BESTANDAKTVERK")};
        }
        OpenSql(m_read, {QStringLiteral("select * FROM ~MARTFILBESTAND"), QStringLiteral("WHERE ARTNR=") + text(a.artnr),
                         QStringLiteral("AND FILIALE=") + text(booking.field(QStringLiteral("FILIALE")).asString())});
        const ListStock stock{m_read.field(QStringLiteral("BESTANDSOLL")).asFloat(),
                              m_read.field(QStringLiteral("BESTANDNICHTDISP")).asFloat(),
                              m_read.field(QStringLiteral("BESTANDAKTVERK")).asFloat()};
        ResetQuery(m_read);
        return stock;
    }

    // Current stock of one batch of an article in MARTCHARGEN; used for batch-obligated articles
    // outside multi-store mode.
    double batchStock(const QString &artnr, const QString &batch)
    {
        OpenSql(m_read, {QStringLiteral("select AKTBESTAND from ~MARTCHARGEN where ARTNR=") + text(artnr),
                         QStringLiteral("and CHARGENNR=") + text(batch)});
        const double stock = m_read.field(QStringLiteral("AKTBESTAND")).asFloat();
        ResetQuery(m_read);
        return stock;
    }

    void writeRow(const Query &b)
    {
        const auto field = [&b](const char *name) { return b.field(QString::fromLatin1(name)); };
        const Field artnrField = field("ARTNR");
        const QString artnr = artnrField.asString();
        const ListArticle a = article(b, artnrField);
        // Either mark set to 1 is enough: the booking's own or the article's.
        const QString markClass = field("INVENTURKENNZEICHEN").asInteger() == 1 || a.mark == 1 ? kAttention : QString();

        m_writer.WriteLine(QStringLiteral("<tr>"));
        textCell(listText(m_o.byStorageLocation() ? a.storageLocation : field("FILIALE").asString()), markClass);
        // Single-piece bookings show no batch number and no stock figures.
        const bool singlePiece = IsSinglePieceBooking(m_db, m_o.customerVariant, artnr, a.singlePiece);
        if (!a.found) {
            // The text takes the description's column, so that the columns stay in line.
            textCell(QStringLiteral("-"), markClass);
            textCell(listText(field("INVENTARNR").asString()), kCell);
            centredCell(kNbsp, kCell);
            textCell(QStringLiteral("Artikel nicht gefunden!"), kCell);
        } else {
            // With sort 0, the bookings of one article are adjacent, so its number appears only on
            // the first of them. Missing articles do not update m_previousArtnr.
            textCell(artnr == m_previousArtnr ? kNbsp : listText(artnr), markClass);
            m_previousArtnr = artnr;
            textCell(listText(field("INVENTARNR").asString()), kCell);
            if (singlePiece)
                centredCell(kNbsp, kCell);
            else
                textCell(listText(field("CHARGENNR").asString()), kCell);
            textCell(listText(field("BEZEICHNUNG").asString()), kCell);
        }
        textCell(listDateTime(field("BUCHDATUM").asDateTime(), m_regional), kCell);
        textCell(listText(field("BUCHUSER").asString()), kCell);

        // Single-piece rows return before m_totals.add, so they add nothing to the totals.
        if (singlePiece) {
            // Its take-over only stamps the piece: no stock changes.
            emptyCells(6, kSinglePiece);
            emptyCells(2, kCell);
            m_writer.WriteLine(QStringLiteral("</tr>"));
            return;
        }
        // What the row shows will change: new minus previous stock, the
        // rental side of rental articles, the sale side of rental and sale
        // articles (the take-over leaves other kinds and missing articles be).
        double rentalChange = 0;
        double saleChange = 0;
        const double counted = field("MENGE_MIETE").asFloat();
        const double countedAvailable = field("MENGE_MIETE_BESTANDSOLL").asFloat();
        const double countedNotAvailable = field("MENGE_MIETE_BESTANDNICHTDISP").asFloat();
        // Filled only in multi-store mode; everywhere below, its presence means the branch row
        // replaces the article stock.
        std::optional<ListStock> branch;
        if (m_ctx.multiStore)
            branch = branchStock(b, a);
        // For kind 2, rentalChange stays 0.
        if (a.kind == 2) {
            emptyCells(6, kRental);
        } else {
            const ListStock book = branch.value_or(a.stock);
            // Single-store lists have always shown the available stock alone here.
            const double previous = branch ? book.available + book.notAvailable : book.available;
            // Example: 8 counted against 7 previous adds +1 to the rental change.
            if (a.found && a.kind == 1)
                rentalChange = counted - previous;
            quantityCell(previous, kRentalBold);
            quantityCell(book.available, kRental);
            quantityCell(book.notAvailable, kRental);
            quantityCell(counted, kRentalBold);
            quantityCell(countedAvailable, kRental);
            quantityCell(countedNotAvailable, kRental);
        }
        const double countedSale = field("MENGE_VERKAUF").asFloat();
        // Without its batch number the take-over cannot book the sale stock.
        std::optional<double> previousSale;
        // The previous sale stock comes from the branch row in multi-store mode, from the batch
        // for batch-obligated articles, and from the article otherwise. A batch-obligated booking
        // without a batch number leaves it unknown.
        if (branch) {
            previousSale = branch->sale;
        } else if (a.batchObligation == 1) {
            const QString batch = field("CHARGENNR").asString();
            if (!batch.isEmpty())
                previousSale = batchStock(artnr, batch);
        } else {
            previousSale = a.stock.sale;
        }
        if (previousSale)
            quantityCell(*previousSale, kSale);
        else
            centredCell(QStringLiteral("CH-Nr. fehlt!"), kSale);
        quantityCell(countedSale, kSaleBold);
        m_writer.WriteLine(QStringLiteral("</tr>"));
        // An unknown previous sale stock leaves saleChange 0. Example: 10 counted against 12
        // previous gives −2.
        if (previousSale && a.found && a.kind >= 1 && a.kind <= 2)
            saleChange = countedSale - *previousSale;
        // Missing articles add nothing. The price is looked up by article and booking branch, with
        // the article's DEKPREIS passed along.
        if (a.found)
            m_totals.add(a.mainGroup, rentalChange, saleChange,
                         m_prices.price(artnr, field("FILIALE").asString(), a.averagePrice));
    }

    Database &m_db;
    const SqlFormat &m_f;
    ListWriter &m_writer;
    const ListContext &m_ctx;
    const TakeOverListOptions &m_o;
    const RegionalSettings &m_regional;
    // Shared by article, branchStock and batchStock; each opens it and resets it before returning,
    // so these calls must not overlap.
    Query m_read;
    QString m_previousArtnr;
    AveragePrices m_prices;
    ListTotals m_totals;
    // Set by writeRows; when no row was written, writeTotals writes nothing.
    bool m_rowsWritten = false;
};

} // namespace

// The index of an item is the value of options.sort handled in takeOverListQuery.
const QStringList &TakeOverListOptions::sortItems()
{
    static const QStringList items{QStringLiteral("ARTNR"), QStringLiteral("Bezeichnung"),
                                   QStringLiteral("Lagerort, Bezeichnung")};
    return items;
}

// Returns the statement as separate lines. Only the sort values 0 to 2 add an ORDER BY; any other
// value leaves the order to the database.
QStringList takeOverListQuery(const SqlFormat &f, const ListContext &ctx, const TakeOverListOptions &options)
{
    // The article and its branch row come with the booking instead of two
    // statements per row.
    QString columns = QStringLiteral(
        "select INVENTUR.*,0.0 as BESTAND_SOLL_M,0.0 as BESTAND_SOLL_V,"
        " MART.ARTNR as MART_ARTNR, MART.LAGERORT as MART_LAGERORT, MART.ARTIKELART as MART_ARTIKELART,"
        " MART.CHARGENZWANG as MART_CHARGENZWANG, MART.INVENTURKENNZEICHEN as MART_INVENTURKENNZEICHEN,"
        " MART.EINZELARTIKEL as MART_EINZELARTIKEL, MART.BESTANDSOLL as MART_BESTANDSOLL,"
        " MART.BESTANDNICHTDISP as MART_BESTANDNICHTDISP, MART.BESTANDAKTVERK as MART_BESTANDAKTVERK,"
        " MART.OBERGRUPPE as MART_OBERGRUPPE, MART.DEKPREIS as MART_DEKPREIS");
    // The FIL_ columns that branchStock reads exist only when ctx.multiStore is set.
    if (ctx.multiStore)
        columns += QStringLiteral(", MARTFILBESTAND.BESTANDSOLL as FIL_BESTANDSOLL,"
                                  " MARTFILBESTAND.BESTANDNICHTDISP as FIL_BESTANDNICHTDISP,"
                                  " MARTFILBESTAND.BESTANDAKTVERK as FIL_BESTANDAKTVERK");
    QStringList lines{columns + QStringLiteral(" from ~INVENTUR INVENTUR"),
                      QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR")};
    // Matches the branch row of the article and of the booking's own branch; without a match, the
    // FIL_ columns are null.
    if (ctx.multiStore)
        lines << QStringLiteral("left outer join ~MARTFILBESTAND MARTFILBESTAND on MARTFILBESTAND.ARTNR=MART.ARTNR"
                                " and MARTFILBESTAND.FILIALE=INVENTUR.FILIALE");
    // Only current bookings (kind 1) of the context's inventory.
    lines << QStringLiteral("where INVENTUR.BUCHART=1 and INVENTUR.INVENTURNAME=") + f.QuoteSqlString(ctx.period.name);
    // A chosen branch narrows the list only when the list is not company-wide.
    if (!ctx.branch.isEmpty() && !options.companyWide)
        lines << QStringLiteral(" and INVENTUR.FILIALE=") + f.QuoteSqlString(ctx.branch);
    // These filters on MART columns sit in the where clause, so once a group is chosen, bookings
    // without an article drop out: null never equals the group.
    if (!options.mainGroup.isEmpty())
        lines << QStringLiteral(" and MART.OBERGRUPPE=") + f.QuoteSqlString(options.mainGroup);
    if (!options.group.isEmpty())
        lines << QStringLiteral(" and MART.GRUPPE=") + f.QuoteSqlString(options.group);
    switch (options.sort) {
    case 0:
        lines << QStringLiteral(" ORDER BY INVENTUR.ARTNR,INVENTUR.LFDNR");
        break;
    case 1:
        lines << QStringLiteral(" ORDER BY INVENTUR.BEZEICHNUNG");
        break;
    case 2:
        lines << QStringLiteral(" ORDER BY MART.LAGERORT, INVENTUR.BEZEICHNUNG");
        break;
    default:
        break;
    }
    return lines;
}

// Returns the file's path in the list folder, or an empty string when the list head cannot be
// written.
QString BuildTakeOverList(Database &db, Prompter &prompter, const ListContext &ctx, const TakeOverListOptions &options)
{
    const QString path = QDir(ctx.listFolder).filePath(kCountListFileName);
    ListWriter writer(prompter, ctx.reportFolder);
    if (!writer.WriteListHead(path))
        return QString();
    TakeOverListBuilder builder(db, writer, ctx, options);
    builder.writeHead();
    Query bookings(db, QStringLiteral("qryInventur"));
    ResetQuery(bookings);
    for (const QString &line : takeOverListQuery(db.format(), ctx, options))
        bookings.add(line);
    // The rows are read once, forward only, which is all writeRows needs.
    bookings.setUnidirectional(true);
    OpenQuery(bookings);
    builder.writeRows(bookings);
    // The bookings query is closed before the totals are written.
    ResetQuery(bookings);
    builder.writeTotals();
    builder.writeEnd();
    writer.CloseListFile();
    return path;
}

} // namespace vk
