/*
 * Builds the difference list, which compares each selected article's book stock with its inventory
 * bookings in the period. It then adds a section for current bookings that match no piece or
 * article, and a block of totals per main group. A ListData answers every lookup.
 * DifferenceListBuilder turns each article row into a DifferenceRow through evaluate, writes it,
 * and adds the shown differences to ListTotals at the frozen average prices. WriteDifferenceList
 * calls these in a fixed order: beginning, article section, bookings without article, totals, end.
 * DifferenceListArticles runs the same evaluation without writing anything, so
 * articlesAboveThreshold can pick articles for a recount.
 */
#include "differencelist.h"

#include "averageprices.h"
#include "db/database.h"
#include "db/queryops.h"
#include "listframe.h"
#include "listtotals.h"
#include "listwriter.h"

#include <QDir>

namespace vk {

namespace {

// The cell classes. kNormal is the default for data cells. kCounted marks the counted columns and
// a difference of zero. kMissing marks a non-zero difference and the status of a piece without a
// current booking.
const QString kNormal = QStringLiteral("kleinnormal");
const QString kCounted = QStringLiteral("kleinhigr");
const QString kMissing = QStringLiteral("kleingelb");

// Lines 5 to 10 of the article query: the conditions.
QStringList articleConditions(const SqlFormat &format, const ListContext &ctx, const DifferenceListOptions &options)
{
    // A null article number fails this comparison, so articles without a number never reach either
    // the article query or the ListData selection.
    QStringList lines{QStringLiteral("where MART.ARTNR > ") + format.QuoteSqlString(QString()),
                      QStringLiteral("and MART.INVENTURKENNZEICHEN <> 3")};
    // Range 0 takes article kinds 1 and 2, and range 1 only kind 2. Any other range adds no kind
    // condition at all.
    if (options.range == 0)
        lines << QStringLiteral("and MART.ARTIKELART in (1,2)");
    else if (options.range == 1)
        lines << QStringLiteral("and MART.ARTIKELART=2");
    // An empty main group or storage location means no filter on that column.
    if (!options.mainGroup.isEmpty())
        lines << QStringLiteral("and MART.OBERGRUPPE=") + format.QuoteSqlString(options.mainGroup);
    if (!options.storageLocation.isEmpty())
        lines << QStringLiteral("AND MART.LAGERORT=") + format.QuoteSqlString(options.storageLocation);
    // This keeps only the storage locations of articles that have a booking under this period's
    // inventory name. Inside the subquery the alias MART names the joined article table, not the
    // outer one. Empty locations are left out, and the grouping returns each location once.
    if (options.onlyCapturedLocations) {
        lines << QStringLiteral("AND MART.LAGERORT in (") << QStringLiteral("select MART.LAGERORT from ~INVENTUR INVENTUR")
              << QStringLiteral("left outer join ~MART MART on MART.ARTNR=INVENTUR.ARTNR")
              << QStringLiteral("where INVENTURNAME = ") + format.QuoteSqlString(ctx.period.name)
                     + QStringLiteral(" and MART.LAGERORT > ") + format.QuoteSqlString(QString())
              << QStringLiteral("group by MART.LAGERORT)");
    }
    // Both the article query and the ListData selection append these lines after their "from", so
    // the prefetched tables cover exactly the articles that get rows.
    return lines;
}

// The evaluation of one article: what its row shows.
struct DifferenceRow
{
    // Set when the counted side differs on rental or sale. evaluate clears it again for counted
    // articles when only missing captures are asked for.
    bool show = false;
    double rentalBook = 0;
    double rentalCurrent = 0;
    double rentalCounted = 0;
    // Each difference is counted minus book. For example, 9 counted against a reference of 10
    // gives -1.
    double rentalDifference = 0;
    double saleBook = 0;
    double saleCounted = 0;
    double saleDifference = 0;
    QDateTime countDate;
};

// A count date is one past the platform's day 1 (31.12.1899).
bool hasCountDate(const QDateTime &date)
{
    // A null or invalid date, or one on or before 31.12.1899, means the article was not counted.
    return date.isValid() && date.date() > QDate(1899, 12, 31);
}

// True when every character is a space, is below a space, or is a control character. So an empty
// number, or one of spaces and tabs, counts as having no number. " A" does not.
bool blankNumber(const PieceRow &piece)
{
    for (QChar c : piece.inventarnr) {
        if (c.unicode() > 0x20 && c.category() != QChar::Other_Control)
            return false;
    }
    return true;
}

// Keeps references to the database, writer, context, options and list data, and all of them must
// outlive it. m_prices is filled only by WriteDifferenceArticles, and m_articlesWritten decides
// whether writeTotals writes anything.
class DifferenceListBuilder
{
public:
    // ListTotals is told whether the rental columns are shown, so its header and sums match the
    // article rows.
    DifferenceListBuilder(Database &db, ListWriter &writer, const ListContext &ctx,
                          const DifferenceListOptions &options, ListData &data)
        : m_db(db)
        , m_writer(writer)
        , m_ctx(ctx)
        , m_o(options)
        , m_data(data)
        , m_regional(db.regional())
        , m_totals(options.rentalColumns())
    {
    }

    void writeBeginning()
    {
        // The first filter row also gives the widths, 30% and 70%, of the caption and value cells.
        listframe::writeBeginning(m_writer, kDifferenceListTitle, m_o.rangeText(),
                                  standText(m_ctx.standMoment(), m_regional), m_o.sortText(),
                                  {{QStringLiteral("Art.Obergruppe:"), m_o.mainGroup, QStringLiteral("30%"), QStringLiteral("70%")},
                                   {QStringLiteral("Lagerort:"), m_o.storageLocation, {}, {}},
                                   {QStringLiteral("Filiale:"), m_ctx.branch, {}, {}}});
    }

    void WriteDifferenceArticles(Query &articles)
    {
        // The differences are valued at the prices frozen for the branch
        // the stock values are taken from.
        m_prices = AveragePrices::read(m_db, m_ctx.period.name, m_ctx.branch);
        WriteDifferenceHeader();
        // The reader looks up the column indexes once for the whole query. A column it cannot find
        // gives a null field instead of an error.
        const RowReader reader(articles);
        const int currentPrice = reader.column("DEKPREIS");
        for (; !articles.eof(); articles.next()) {
            if (m_ctx.progress)
                m_ctx.progress();
            WriteDifferenceRow(reader.article(), reader.field(currentPrice).asFloat());
        }
        listframe::endSection(m_writer);
        // Without the article section this stays false, and writeTotals then writes nothing.
        m_articlesWritten = true;
    }

    // The list ends with the sums of the article rows' differences; the
    // bookings without article have neither main group nor price.
    void writeTotals()
    {
        if (!m_articlesWritten)
            return;
        // The totals open with a caption row, followed by a section whose header cells come from
        // ListTotals.
        m_writer.WriteLine(QStringLiteral("<tr>"));
        listframe::dataCell(m_writer, QStringLiteral("<br><b>Summen der Artikel-Differenzen, Wert zum DEK</b><br>"),
                            kLeft, QStringLiteral("fett"));
        m_writer.WriteLine(QStringLiteral("</tr>"));
        listframe::beginSection(m_writer);
        m_totals.writeHeaderCells(m_writer);
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</thead>"));
        m_totals.writeRows(m_writer, m_regional);
        listframe::endSection(m_writer);
    }

    // The articles that get a row, with their differences, without writing.
    QList<ArticleDifference> collectDifferences(Query &articles)
    {
        QList<ArticleDifference> differences;
        const RowReader reader(articles);
        for (; !articles.eof(); articles.next()) {
            if (m_ctx.progress)
                m_ctx.progress();
            const ArticleRow article = reader.article();
            const DifferenceRow row = evaluate(article);
            if (row.show)
                differences.append({article.artnr, row.rentalDifference, row.saleDifference,
                                    articles.field(QStringLiteral("DEKPREIS")).asFloat()});
        }
        return differences;
    }

    // Lists the current bookings whose number matches no piece, or whose article does not exist
    // when the booking has no number. The section reuses the article header, so its columns line
    // up with the article rows.
    void WriteBookingsWithoutArticle()
    {
        m_writer.WriteLine(QStringLiteral("<tr>"));
        listframe::dataCell(m_writer, QStringLiteral("<br><b>Inventur-Erfassung ohne Artikel</b><br>"), kLeft,
                            QStringLiteral("fett"));
        m_writer.WriteLine(QStringLiteral("</tr>"));
        WriteDifferenceHeader();
        // Frees the prefetched article tables before the pass over all bookings. Any article
        // lookup after this reloads them, so this section has to follow the article section.
        m_data.articlesDone();
        m_data.forEachCurrentBooking([this](const CurrentBooking &booking) {
            if (!booking.hasPiece)
                writeBookingWithoutArticle(booking);
        });
        listframe::endSection(m_writer);
    }

private:
    void header(const QString &caption, const QString &width, const QString &cssClass = QStringLiteral("klein"))
    {
        listframe::headerCell(m_writer, caption, width, cssClass);
    }
    void cell(const QString &value, const QString &alignment, const QString &cssClass = kNormal)
    {
        listframe::dataCell(m_writer, value, alignment, cssClass);
    }
    QString quantity(double value) const { return m_regional.formatQuantity(value); }
    QString differenceClass(double difference) const { return difference != 0 ? kMissing : kCounted; }
    // Counts the article cells before the piece columns: 6 descriptive, 4 rental and 3 sale cells
    // make 13. Without the rental columns it is 9.
    int articleColumns() const { return m_o.rentalColumns() ? 13 : 9; }

    // The number and order of these header cells must match the cells written by
    // WriteDifferenceRow, writePieces and writeBookingWithoutArticle. The piece part has 8 cells.
    void WriteDifferenceHeader()
    {
        listframe::beginSection(m_writer);
        const QString five = QStringLiteral("5%");
        header(QStringLiteral("Lagerort"), QStringLiteral("4%"));
        header(QStringLiteral("ArtNr."), QStringLiteral("6%"));
        header(QStringLiteral("Typ"), QStringLiteral("17%"));
        header(QStringLiteral("Bez."), QStringLiteral("30%"));
        header(QStringLiteral("Hersteller"), five);
        header(QStringLiteral("Zähl-Datum"), five);
        if (m_o.rentalColumns()) {
            header(QStringLiteral("M.Best. Ges."), five);
            header(QStringLiteral("M.Best. aktuell"), five);
            header(QStringLiteral("M.Gezählt"), five, kCounted);
            header(QStringLiteral("M.Best. Diff."), five, kMissing);
        }
        header(QStringLiteral("V.Best."), five);
        header(QStringLiteral("V.Gezählt"), five, kCounted);
        header(QStringLiteral("V.Best. Diff."), five, kMissing);
        if (!m_o.noPieces) {
            for (const char *caption : {"Lfd.Nr.", "Inv.Nr.", "Ser.Nr.", "Status", "Lagerort", "Standort", "Filiale"})
                header(QString::fromLatin1(caption), five);
            header(QStringLiteral("Datum von/bis"), QStringLiteral("10%"));
        }
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</thead>"));
    }

    DifferenceRow evaluate(const ArticleRow &article)
    {
        // With a branch, the book stock is the branch's stock row; without one it comes from the
        // article row itself.
        const StockValues stock = m_ctx.branch.isEmpty() ? article.stock : m_data.branchStock(article);
        DifferenceRow row;
        row.rentalBook = stock.rentalTotal();
        row.rentalCurrent = stock.current;
        row.saleBook = stock.sale;
        if (article.serialised) {
            // Numbers of bookings and pieces, whatever their dates.
            const SerialCounts c = m_data.serialCounts(article);
            row.countDate = c.countDate;
            // Only the totals are compared. If the counts split differently between rental and
            // sale while the totals match, no row is shown. Example: 5 expected pieces (3 rental,
            // 2 sale in stock) and 4 bookings, 3 with rental and 1 with sale. That shows, with
            // rental difference 0 and sale difference -1.
            if (c.bookings != c.expected) {
                row.show = true;
                row.rentalCounted = c.rentalCounted;
                row.rentalDifference = c.rentalCounted - c.rentalExpected;
                row.saleCounted = c.saleCounted;
                row.saleDifference = c.saleCounted - c.saleExpected;
            }
        } else {
            evaluateQuantities(article, stock, row);
        }
        // "Nur fehlende Erfassungen": only articles without a count date.
        if (row.show && m_o.onlyMissingCaptures && hasCountDate(row.countDate))
            row.show = false;
        return row;
    }

    // Takes the booking of the article's first piece if that piece has a number; otherwise takes
    // the booking made without a number under the article and the piece's running number, or 0
    // when there is no piece. A missing booking counts as 0 for both rental and sale.
    void evaluateQuantities(const ArticleRow &article, const StockValues &stock, DifferenceRow &row)
    {
        const std::optional<PieceRow> first = m_data.firstPiece(article);
        const QString batch = m_data.batchProbe(article);
        // Without a piece number the article is counted under its article
        // number (and the piece's running number): an empty number alone
        // would find the bookings of any article made without one.
        std::optional<PeriodBooking> booking;
        if (first && !blankNumber(*first))
            booking = m_data.periodBooking(article, *first, batch);
        else
            booking = m_data.articleBooking(article, first ? first->lfdnrValue.value_or(0) : 0, batch);
        const double rental = booking ? booking->rental : 0;
        const double sale = booking ? booking->sale : 0;
        row.countDate = booking ? booking->date : QDateTime();
        // Without a batch, with the current rental stock asked for, the reference is the current
        // plus the unavailable stock. For example, current 8 and unavailable 2 give 10, so a count
        // of 9 shows -1. Otherwise the reference is the stock's rental total.
        const double rentalReference =
            batch.isEmpty() && m_o.currentRentalStock ? stock.current + stock.notAvailable : stock.rentalTotal();
        if (rental != rentalReference) {
            row.show = true;
            row.rentalCounted = rental;
            row.rentalDifference = rental - rentalReference;
        }
        // The test uses the article's sale stock even for a batch article. Only the shown book
        // value and the difference use the batch's stock.
        if (sale != stock.sale) {
            row.show = true;
            row.saleCounted = sale;
            if (batch.isEmpty()) {
                row.saleDifference = sale - stock.sale;
            } else {
                // Batch articles compare the sale side with the stock of the batch.
                row.saleBook = m_data.batchStock(article, booking);
                row.saleDifference = sale - row.saleBook;
            }
        }
    }

    void WriteDifferenceRow(const ArticleRow &article, double currentPrice)
    {
        // A row that is not shown adds nothing to the totals and writes no cells.
        const DifferenceRow row = evaluate(article);
        if (!row.show)
            return;
        // The totals are kept per main group, and each difference is valued at the frozen price
        // for this branch, with the current purchase price from the query passed along.
        m_totals.add(article.obergruppe, row.rentalDifference, row.saleDifference,
                     m_prices.price(article.artnr, m_ctx.branch, currentPrice));
        m_writer.WriteLine(QStringLiteral("<tr>"));
        cell(listText(article.lagerort), kLeft);
        cell(listText(article.artnr), kLeft);
        cell(listText(article.typ) + kNbsp, kLeft);
        cell(listText(article.bezeichnung) + kNbsp, kLeft);
        cell(listText(article.hersteller) + kNbsp, kLeft);
        cell(listDateTime(row.countDate, m_regional) + kNbsp, kLeft);
        if (m_o.rentalColumns()) {
            cell(quantity(row.rentalBook), kRight);
            cell(quantity(row.rentalCurrent), kRight);
            cell(quantity(row.rentalCounted), kRight, kCounted);
            cell(quantity(row.rentalDifference), kRight, differenceClass(row.rentalDifference));
        }
        cell(quantity(row.saleBook), kRight);
        cell(quantity(row.saleCounted), kRight, kCounted);
        cell(quantity(row.saleDifference), kRight, differenceClass(row.saleDifference));
        if (m_o.noPieces)
            return; // the line stays open; the next "<tr>" starts the next one
        writePieces(article);
    }

    // The first listed piece fills the rest of the article's row. Each further piece opens a new
    // row, first filling the article columns with empty cells. Counted pieces are skipped when
    // that option is set. If no piece is listed, the article row is not closed here, just as with
    // noPieces.
    void writePieces(const ArticleRow &article)
    {
        bool firstListed = true;
        for (const PieceRow &piece : m_data.expectedPieces(article)) {
            const bool counted = m_data.pieceCounted(piece);
            if (counted && m_o.leaveOutCountedPieces)
                continue;
            if (!firstListed) {
                m_writer.WriteLine(QStringLiteral("<tr>"));
                for (int column = 1; column <= articleColumns(); ++column)
                    cell(kNbsp, column >= 9 && column <= 11 ? kRight : kLeft);
            }
            firstListed = false;
            cell(listText(piece.lfdnr), kRight);
            cell(listText(piece.inventarnr), kLeft);
            cell(listText(piece.identnr) + kNbsp, kLeft);
            // A counted piece shows its status followed by ":gez" in the normal class. An
            // uncounted piece shows its bare status marked as missing.
            if (counted)
                cell(listText(piece.status) + QStringLiteral(":gez"), kLeft);
            else
                cell(listText(piece.status), kLeft, kMissing);
            // Serialised pieces show their own storage location; other articles show the article's
            // location on every piece.
            cell(listText(article.serialised ? piece.lagerort : article.lagerort) + kNbsp, kLeft);
            cell(listText(piece.aktstandort) + kNbsp, kLeft);
            cell(listText(piece.filiale) + kNbsp, kLeft);
            cell(listDateTime(piece.datvon, m_regional) + QLatin1Char('-') + listDateTime(piece.datbis, m_regional),
                 kLeft);
            m_writer.WriteLine(QStringLiteral("</tr>"));
        }
    }

    // Such a booking has no book stock, so the book cells show 0. Counted and difference both show
    // the booked quantity: for example, a sale of 3 gives 3 counted and a difference of 3. The
    // status column reads "Art.fehlt".
    void writeBookingWithoutArticle(const CurrentBooking &booking)
    {
        m_writer.WriteLine(QStringLiteral("<tr>"));
        cell(QString(), kLeft);
        cell(listText(booking.artnr) + kNbsp, kLeft);
        cell(listText(booking.typ) + kNbsp, kLeft);
        cell(listText(booking.bezeichnung) + kNbsp, kLeft);
        cell(listText(booking.hersteller) + kNbsp, kLeft);
        cell(QString(), kLeft);
        if (m_o.rentalColumns()) {
            cell(quantity(0), kRight);
            cell(quantity(0), kRight);
            cell(quantity(booking.rental), kRight, kCounted);
            cell(quantity(booking.rental), kRight, kMissing);
        }
        cell(quantity(0), kRight);
        cell(quantity(booking.sale), kRight, kCounted);
        cell(quantity(booking.sale), kRight, kMissing);
        if (!m_o.noPieces) {
            cell(kNbsp, kRight);
            cell(listText(booking.inventarnr) + kNbsp, kRight);
            cell(listText(booking.identnr) + kNbsp, kRight);
            cell(QStringLiteral("Art.fehlt"), kRight);
            for (int i = 0; i < 4; ++i)
                cell(kNbsp, kRight);
        }
        m_writer.WriteLine(QStringLiteral("</tr>"));
    }

    Database &m_db;
    ListWriter &m_writer;
    const ListContext &m_ctx;
    const DifferenceListOptions &m_o;
    ListData &m_data;
    const RegionalSettings &m_regional;
    AveragePrices m_prices;
    ListTotals m_totals;
    bool m_articlesWritten = false;
};

} // namespace

// The selected columns are the ones RowReader::article reads, plus DEKPREIS, which
// WriteDifferenceArticles looks up as the current price.
QStringList differenceListArticleQuery(const SqlFormat &format, const ListContext &ctx,
                                       const DifferenceListOptions &options)
{
    QStringList lines{QStringLiteral("select MART.ARTNR, MART.LAGERARTIKEL,"),
                      QStringLiteral("MART.TYP, MART.BEZEICHNUNG, MART.HERSTELLER, MART.LAGERORT,"),
                      QStringLiteral("MART.BESTANDSOLL, MART.BESTANDNICHTDISP, MART.BESTANDAKT, MART.BESTANDAKTVERK, MART.EINZELARTIKEL,"
                                     " MART.OBERGRUPPE, MART.DEKPREIS"),
                      QStringLiteral("from ~MART MART")};
    lines += articleConditions(format, ctx, options);
    // The sort text goes into the statement unchanged. orderColumns splits the same text for the
    // ListData selection, so both follow one order.
    if (!options.sortText().isEmpty())
        lines << QStringLiteral("ORDER BY ") + options.sortText();
    return lines;
}

QList<ArticleDifference> DifferenceListArticles(Database &db, Prompter &prompter, const ListContext &ctx,
                                                const DifferenceListOptions &options, ListDataMode mode)
{
    // The ListData selection holds the article number, the serialised flag and each sort column.
    // openPieces orders by these columns, so the piece groups come in the order the articles are
    // read.
    const QStringList order = orderColumns(options.sortText());
    QStringList selection{QStringLiteral("select ") + selectionColumns(order, QStringLiteral("MART."))
                          + QStringLiteral(" from ~MART MART")};
    selection += articleConditions(db.format(), ctx, options);
    const std::unique_ptr<ListData> data = makeListData(mode, db, ctx, selection, order, PieceReading::Compared);
    // Nothing is written: the writer stays closed.
    ListWriter writer(prompter, ctx.reportFolder);
    DifferenceListBuilder builder(db, writer, ctx, options, *data);
    Query articles(db, QStringLiteral("qryMArtDiffListe"));
    articles.setUnidirectional(true);
    ResetQuery(articles);
    QStringList lines = differenceListArticleQuery(db.format(), ctx, options);
    // Inserts MART.DEKPREIS after the article number on the first line, which collectDifferences
    // reads by name.
    lines.first().replace(QStringLiteral("select MART.ARTNR,"), QStringLiteral("select MART.ARTNR, MART.DEKPREIS,"));
    for (const QString &line : std::as_const(lines))
        articles.add(line);
    OpenQuery(articles);
    return builder.collectDifferences(articles);
}

// The comparison is strict. For example, a rental difference of -2 and a sale difference of 1 make
// a quantity of 3; at an average price of 4.5 that is worth 13.5. A threshold of 13.5 by value
// leaves the article out, and 13.4 takes it.
QStringList articlesAboveThreshold(const QList<ArticleDifference> &differences, double threshold, bool byValue)
{
    QStringList articles;
    for (const ArticleDifference &difference : differences) {
        if ((byValue ? difference.value() : difference.quantity()) > threshold)
            articles << difference.articleNumber;
    }
    return articles;
}

QString WriteDifferenceList(Database &db, Prompter &prompter, const ListContext &ctx,
                            const DifferenceListOptions &options, ListDataMode mode)
{
    const QString path = QDir(ctx.listFolder).filePath(kDifferenceListFileName);
    ListWriter writer(prompter, ctx.reportFolder);
    // A list head that cannot be created ends the list with an empty path. The writer has then
    // shown its message.
    if (!writer.WriteListHead(path))
        return QString();
    const QStringList order = orderColumns(options.sortText());
    QStringList selection{QStringLiteral("select ") + selectionColumns(order, QStringLiteral("MART."))
                          + QStringLiteral(" from ~MART MART")};
    selection += articleConditions(db.format(), ctx, options);
    // Created only after the head is written, so a failed head opens no statements.
    const std::unique_ptr<ListData> data = makeListData(mode, db, ctx, selection, order, PieceReading::Compared);
    DifferenceListBuilder builder(db, writer, ctx, options, *data);
    builder.writeBeginning();
    if (options.articleSection) {
        Query articles(db, QStringLiteral("qryMArtDiffListe"));
        // Read once from first to last: no copy of the rows is kept.
        articles.setUnidirectional(true);
        ResetQuery(articles);
        for (const QString &line : differenceListArticleQuery(db.format(), ctx, options))
            articles.add(line);
        OpenQuery(articles);
        builder.WriteDifferenceArticles(articles);
    }
    // This section is independent of the article section and can stand alone. The totals that
    // follow still contain only the article rows.
    if (options.bookingsWithoutArticle)
        builder.WriteBookingsWithoutArticle();
    builder.writeTotals();
    listframe::writeEnd(writer);
    writer.CloseListFile();
    return path;
}

} // namespace vk
