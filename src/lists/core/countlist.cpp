/*
 * Writes the count list as an HTML file. One article query selects the chosen range, groups and
 * storage location in the chosen order. A builder writes the list's beginning and a header, then
 * one line per article with optional piece lines below it, then the table's end. Reading and
 * writing overlap: the reading loop fills a ListedArticle with pieces and stock through
 * readArticle, and the writing of that article is posted as an ordered task. Each side keeps its
 * own fields, so the two never share mutable state. The count list and workshop layouts each have
 * a header writer and a row writer, and their blank cells must line up with the header columns.
 */
#include "countlist.h"

#include "db/database.h"
#include "db/queryops.h"
#include "listframe.h"
#include "barcode.h"
#include "listwriter.h"
#include "orderedtasks.h"

#include <QDir>

namespace vk {

namespace {

// CSS classes of the body cells; m_rowClass holds the one used for every cell the builder writes.
const QString kNormalRow = QStringLiteral("kleinnormal");
const QString kHighlightedRow = QStringLiteral("kleinhigr");
// Only this exact sort text turns on the group heading rows.
const QString kGroupSort = QStringLiteral("OBERGRUPPE,GRUPPE,ARTNR");

// The conditions after the first line of the article query.
QStringList articleConditions(const SqlFormat &format, const CountListOptions &options)
{
    // Range 0 keeps ARTIKELART 1, ranges 1 and 2 keep 2, range 3 keeps both, and any other range
    // adds no condition. Empty group, main group or storage location values add no line.
    QStringList lines;
    switch (options.range) {
    case 0:
        lines << QStringLiteral("and ARTIKELART=1");
        break;
    case 1:
    case 2: // the workshop layout lists the sale articles
        lines << QStringLiteral("and ARTIKELART=2");
        break;
    case 3:
        lines << QStringLiteral("and ARTIKELART in (1,2)");
        break;
    default:
        break;
    }
    if (!options.mainGroup.isEmpty())
        lines << QStringLiteral("and OBERGRUPPE=") + format.QuoteSqlString(options.mainGroup);
    if (!options.group.isEmpty())
        lines << QStringLiteral("and GRUPPE=") + format.QuoteSqlString(options.group);
    if (!options.storageLocation.isEmpty())
        lines << QStringLiteral("AND LAGERORT=") + format.QuoteSqlString(options.storageLocation);
    return lines;
}

// Conditions begin with "and", so they follow this where clause directly. The leading space
// separates it from the column list it is appended to.
const QString kArticleWhere = QStringLiteral(" from ~MART where LAGERARTIKEL >= 0 and INVENTURKENNZEICHEN <> 3");

class CountListBuilder
{
public:
    // The builder only holds references, so writer, context, options and data must outlive
    // writeBody.
    CountListBuilder(Database &db, ListWriter &writer, const ListContext &ctx, const CountListOptions &options,
                     ListData &data)
        : m_writer(writer)
        , m_ctx(ctx)
        , m_o(options)
        , m_data(data)
        , m_regional(db.regional())
        , m_groupRows(options.sortText() == kGroupSort)
    {
    }

    void writeBody(Query &articles)
    {
        // The filter boxes show the options' values and the context's branch; empty values are
        // passed on as they are.
        listframe::writeBeginning(m_writer, kCountListTitle, m_o.rangeText(), standText(m_ctx.standMoment(), m_regional),
                                  m_o.sortText(),
                                  {{QStringLiteral("Art.Obergruppe:"), m_o.mainGroup, QStringLiteral("30%"), QStringLiteral("70%")},
                                   {QStringLiteral("Art.gruppe:"), m_o.group, QStringLiteral("30%"), QStringLiteral("70%")},
                                   {QStringLiteral("Lagerort:"), m_o.storageLocation, {}, {}},
                                   {QStringLiteral("Filiale:"), m_ctx.branch, {}, {}}});
        if (m_o.workshopLayout())
            WriteWorkshopListHeader();
        else
            WriteCountListHeader();
        // The rows are written on a thread of their own while the next
        // articles are read: on a large store each takes about as long.
        OrderedTasks rows;
        // The reader is bound to the same query the loop advances, so each readArticle sees the
        // current row.
        const RowReader reader(articles);
        for (; !articles.eof(); articles.next()) {
            if (m_ctx.progress)
                m_ctx.progress();
            // The init-capture moves the read article into the task, so the writing side owns its
            // copy while the loop reads on.
            rows.post([this, listed = readArticle(reader)] { writeArticle(listed); });
        }
        // Called before the closing tags, so every posted row is written inside the table.
        rows.finish();
        m_writer.WriteLine(QStringLiteral("</table>"));
        m_writer.WriteLine(QStringLiteral("</td> </tr>"));
        listframe::writeEnd(m_writer);
    }

private:
    // An article with what its rows show, read from the database.
    struct ListedArticle
    {
        ArticleRow article;
        QList<PieceRow> pieces;
        StockValues stock;
        bool startsGroup = false; // sorted by groups: the first of its group
    };

    ListedArticle readArticle(const RowReader &reader)
    {
        ListedArticle listed;
        listed.article = reader.article();
        // Only GRUPPE is compared. Example: groups A, A, B give heading rows before the first and
        // third article. The empty initial value means a first article without a group gets no
        // heading.
        if (m_groupRows && listed.article.gruppe != m_previousGroup) {
            listed.startsGroup = true;
            m_previousGroup = listed.article.gruppe;
        }
        // Pieces and stock are fetched here on the reading side, not in the posted writing task.
        if (m_o.listPieces)
            listed.pieces = m_data.pieces(listed.article);
        if (m_o.showStock)
            listed.stock = stockOf(listed.article);
        return listed;
    }

    void writeArticle(const ListedArticle &listed)
    {
        if (listed.startsGroup) {
            m_writer.WriteLine(QStringLiteral("<tr>"));
            // The heading row carries just two cells, main group and group, in the ZwiSumme class.
            listframe::dataCell(m_writer, listText(listed.article.obergruppe), kLeft, QStringLiteral("ZwiSumme"));
            listframe::dataCell(m_writer, listText(listed.article.gruppe), kLeft, QStringLiteral("ZwiSumme"));
            m_writer.WriteLine(QStringLiteral("</tr>"));
        }
        if (m_o.workshopLayout())
            WriteWorkshopListRow(listed);
        else
            WriteCountListRow(listed);
    }

    void header(const QString &caption, const QString &width) { listframe::headerCell(m_writer, caption, width); }
    void cell(QStringView value, const QString &alignment, QStringView suffix = {})
    {
        m_writer.WriteTopCell(value, alignment, m_rowClass, suffix);
    }
    void emptyCell(const QString &alignment) { cell(kNbsp, alignment); }
    // A number the hand scanners read: with the option, its barcode below it.
    void numberCell(const QString &number)
    {
        // Without the option, or when the number cannot be encoded (an empty number, for
        // instance), the cell holds the text alone.
        const QString barcode = m_o.barcodes ? barcodeImageHtml(number) : QString();
        if (barcode.isEmpty())
            cell(listText(number), kLeft);
        else
            cell(listText(number), kLeft, QString(QStringLiteral("<br>") + barcode));
    }
    // The article number; quantity articles are counted by it, so it gets a barcode.
    void articleNumberCell(const ArticleRow &article)
    {
        // Serialised articles get no barcode here; their pieces carry one on the inventory number
        // instead.
        if (article.serialised)
            cell(listText(article.artnr), kLeft);
        else
            numberCell(article.artnr);
    }
    QString quantity(double value) const { return m_regional.formatQuantity(value); }
    QString period(const PieceRow &piece) const
    {
        return listDateTime(piece.datvon, m_regional) + QLatin1Char('-') + listDateTime(piece.datbis, m_regional);
    }
    StockValues stockOf(const ArticleRow &article)
    {
        // Without a branch the article row's own stock is used; with one, ListData supplies that
        // branch's stock.
        return m_ctx.branch.isEmpty() ? article.stock : m_data.branchStock(article);
    }

    // Date and signature boxes at the foot of every printed page.
    void writeSignatureFoot()
    {
        // This closes the header row and the thead, so it must follow the last header cell of
        // either layout.
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</thead>"));
        m_writer.WriteLine(QStringLiteral("<tfoot>"));
        m_writer.WriteLine(QStringLiteral("<tr>"));
        const QString klein = QStringLiteral("klein");
        const QString top = QStringLiteral("top");
        m_writer.WriteCell(kNbsp, kLeft, QString(), klein, top);
        m_writer.WriteCell(QStringLiteral("<br>Datum"), kLeft, QStringLiteral("25%"), klein, top);
        m_writer.WriteCell(QStringLiteral("<br>Unterschrift"), kLeft, QStringLiteral("25%"), klein, top);
        m_writer.WriteLine(QStringLiteral("</tr>"));
        m_writer.WriteLine(QStringLiteral("</tfoot>"));
    }

    void WriteCountListHeader()
    {
        listframe::beginSection(m_writer);
        const QString six = QStringLiteral("6%"), five = QStringLiteral("5%"), ten = QStringLiteral("10%");
        header(QStringLiteral("ArtNr."), six);
        header(QStringLiteral("Typ"), QStringLiteral("17%"));
        header(QStringLiteral("Bez."), QStringLiteral("30%"));
        if (m_o.showLastPurchase)
            header(m_o.lastPriceInsteadOfManufacturer ? QStringLiteral("Letzter EK") : QStringLiteral("Hersteller"), ten);
        if (m_o.showStorageLocation)
            header(QStringLiteral("Lagerort"), ten);
        if (m_o.showStock) {
            header(QStringLiteral("M.Best. Ges."), five);
            header(QStringLiteral("M.Best. aktuell"), five);
            header(QStringLiteral("V.Best. Ges."), five);
        }
        if (m_o.listPieces) {
            for (const char *caption : {"Lfd.Nr.", "Inv.Nr.", "Ser.Nr.", "Status"})
                header(QString::fromLatin1(caption), five);
            if (m_o.showStorageLocation)
                header(QStringLiteral("Lagerort"), five);
            if (m_o.showCurrentLocation)
                header(QStringLiteral("Standort"), five);
            if (m_ctx.multiStore)
                header(QStringLiteral("Filiale"), five);
            header(QStringLiteral("Datum von/bis"), ten);
        }
        header(QStringLiteral("Gezählt M"), five);
        header(QStringLiteral("Gezählt V"), five);
        writeSignatureFoot();
    }

    void WriteWorkshopListHeader()
    {
        listframe::beginSection(m_writer);
        const QString five = QStringLiteral("5%"), ten = QStringLiteral("10%");
        header(QStringLiteral("ArtNr."), QStringLiteral("6%"));
        header(QStringLiteral("Typ"), QStringLiteral("17%"));
        header(QStringLiteral("Bez."), QStringLiteral("30%"));
        header(QStringLiteral("Hersteller"), ten);
        if (m_o.showStorageLocation)
            header(QStringLiteral("Lagerort"), ten);
        if (m_o.showStock)
            header(QStringLiteral("Best. Ges."), five);
        if (m_o.listPieces) {
            for (const char *caption : {"Lfd.Nr.", "Inv.Nr.", "Ser.Nr.", "Status"})
                header(QString::fromLatin1(caption), five);
            if (m_o.showStorageLocation)
                header(QStringLiteral("Lagerort"), five);
            header(QStringLiteral("Standort"), five);
            header(QStringLiteral("Datum von/bis"), ten);
        }
        header(QStringLiteral("Gezählt"), five);
        writeSignatureFoot();
    }

    // Two or more pieces highlight the article's line and its first piece line.
    void startRow(const ListedArticle &listed)
    {
        m_writer.WriteLine(QStringLiteral("<tr>"));
        // An article with no pieces, or none read because the option is off, gets the normal
        // class.
        m_rowClass = listed.pieces.size() >= 2 ? kHighlightedRow : kNormalRow;
    }

    void endLine(int countColumns)
    {
        // The blank trailing cells are the count boxes: two (M and V) on the count list, one on
        // the workshop list.
        for (int i = 0; i < countColumns; ++i)
            emptyCell(kCenter);
        m_writer.WriteLine(QStringLiteral("</tr>"));
    }

    void WriteCountListRow(const ListedArticle &listed)
    {
        startRow(listed);
        const ArticleRow &article = listed.article;
        const QList<PieceRow> &pieces = listed.pieces;
        articleNumberCell(article);
        cell(listText(article.typ), kLeft);
        cell(listText(article.bezeichnung), kLeft, kNbsp);
        if (m_o.showLastPurchase) {
            if (m_o.lastPriceInsteadOfManufacturer)
                cell(m_regional.formatPrice(article.lastPrice), kRight);
            else
                cell(listText(article.hersteller), kLeft, kNbsp);
        }
        if (m_o.showStorageLocation)
            cell(listText(article.lagerort), kLeft, kNbsp);
        if (m_o.showStock) {
            const StockValues &stock = listed.stock;
            cell(quantity(stock.rentalTotal()), kRight);
            cell(quantity(stock.current), kRight);
            cell(stock.sale != 0 ? quantity(stock.sale) : kNbsp, kRight);
        }
        // Without pieces the line ends after the stock cells with the two count boxes.
        if (!m_o.listPieces)
            return endLine(2);
        // An article without pieces ends its line after the stock cells.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                m_writer.WriteLine(QStringLiteral("<tr>"));
                // Blanks stand under the article columns. Example: last purchase and storage
                // location both on give 5 left blanks, and shown stock adds 3 right ones.
                for (int c = 0; c < 3 + int(m_o.showLastPurchase) + int(m_o.showStorageLocation); ++c)
                    emptyCell(kLeft);
                if (m_o.showStock) {
                    for (int c = 0; c < 3; ++c)
                        emptyCell(kRight);
                }
            }
            const PieceRow &piece = pieces.at(i);
            writePieceCells(piece);
            if (m_o.showCurrentLocation)
                cell(listText(piece.aktstandort), kLeft, kNbsp);
            if (m_ctx.multiStore)
                cell(listText(piece.filiale), kLeft, kNbsp);
            cell(period(piece), kLeft);
            endLine(2);
            // Only the article's own line and its first piece line are highlighted; the rest use
            // the normal class.
            m_rowClass = kNormalRow;
        }
    }

    void WriteWorkshopListRow(const ListedArticle &listed)
    {
        startRow(listed);
        const ArticleRow &article = listed.article;
        const QList<PieceRow> &pieces = listed.pieces;
        articleNumberCell(article);
        cell(listText(article.typ), kLeft);
        cell(listText(article.bezeichnung), kLeft, kNbsp);
        cell(listText(article.hersteller), kLeft, kNbsp);
        if (m_o.showStorageLocation)
            cell(listText(article.lagerort), kLeft, kNbsp);
        if (m_o.showStock) {
            const double sale = listed.stock.sale;
            // A sale stock of zero shows as a blank cell instead of a number.
            cell(sale != 0 ? quantity(sale) : kNbsp, kRight);
        }
        if (!m_o.listPieces)
            return endLine(1);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                m_writer.WriteLine(QStringLiteral("<tr>"));
                // Four fixed article columns (number, type, name, manufacturer) plus the optional
                // storage location.
                for (int c = 0; c < 4 + int(m_o.showStorageLocation); ++c)
                    emptyCell(kLeft);
                if (m_o.showStock)
                    emptyCell(kRight);
            }
            const PieceRow &piece = pieces.at(i);
            writePieceCells(piece);
            // The workshop layout always shows the current location, matching its fixed Standort
            // header.
            cell(listText(piece.aktstandort), kLeft, kNbsp);
            cell(period(piece), kLeft);
            endLine(1);
            m_rowClass = kNormalRow;
        }
    }

    // Running number, numbers, status and the piece's storage location.
    void writePieceCells(const PieceRow &piece)
    {
        cell(listText(piece.lfdnr), kRight);
        // Inventory numbers get a barcode under the same option as article numbers.
        numberCell(piece.inventarnr);
        cell(listText(piece.identnr), kLeft, kNbsp);
        cell(listText(piece.status), kLeft);
        if (m_o.showStorageLocation)
            cell(listText(piece.lagerort), kLeft, kNbsp);
    }

    ListWriter &m_writer;
    const ListContext &m_ctx;
    const CountListOptions &m_o;
    ListData &m_data;
    const RegionalSettings &m_regional;
    const bool m_groupRows;
    // Written only by readArticle in the reading loop.
    QString m_previousGroup; // read side
    // Written only by the row writers in the posted tasks.
    QString m_rowClass = kNormalRow; // writing side
};

} // namespace

QStringList countListArticleQuery(const SqlFormat &format, const CountListOptions &options, ListDataMode mode)
{
    // Read ahead, the list takes only the columns it writes.
    const QString columns = mode == ListDataMode::PerArticle ? QStringLiteral("*") : articleRowColumns();
    QStringList lines{QStringLiteral("select ") + columns + kArticleWhere};
    lines += articleConditions(format, options);
    // An empty sort text leaves the article order to the database.
    if (!options.sortText().isEmpty())
        lines << QStringLiteral("ORDER BY ") + options.sortText();
    return lines;
}

QString WriteCountList(Database &db, Prompter &prompter, const ListContext &ctx, const CountListOptions &options,
                       ListDataMode mode)
{
    // "Liste Version 2" has no list of its own.
    if (options.variantPage != 0)
        return QString();
    const QString path = QDir(ctx.listFolder).filePath(kCountListFileName);
    ListWriter writer(prompter, ctx.reportFolder);
    // An empty path is returned when the file cannot be started.
    if (!writer.WriteListHead(path))
        return QString();
    const QStringList order = orderColumns(options.sortText());
    // The same conditions without ORDER BY; ListData gets the order columns separately.
    QStringList selection{QStringLiteral("select ") + selectionColumns(order) + kArticleWhere};
    selection += articleConditions(db.format(), options);
    const std::unique_ptr<ListData> data = makeListData(mode, db, ctx, selection, order, PieceReading::Shown);
    // Pieces are prepared before the article query opens and the rows are read.
    if (options.listPieces)
        data->startPieces();
    Query articles(db, QStringLiteral("qryMArt"));
    // Read once from first to last: no copy of the rows is kept.
    articles.setUnidirectional(true);
    ResetQuery(articles);
    for (const QString &line : countListArticleQuery(db.format(), options, mode))
        articles.add(line);
    OpenQuery(articles);
    // The builder gets a copy, so the caller's options keep their stock flag. The copy lives until
    // the builder is done with its reference.
    CountListOptions shown = options;
    // A blind count turns off stock in both the header and the rows, so their columns stay
    // aligned.
    if (options.blindCount)
        shown.showStock = false;
    CountListBuilder(db, writer, ctx, shown, *data).writeBody(articles);
    writer.CloseListFile();
    return path;
}

} // namespace vk
