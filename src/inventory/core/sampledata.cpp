/*
 * Fills the protocol with sample bookings. run walks the stock articles of MART that are not
 * marked excluded. For rental articles the single-piece rule decides whether each piece row is
 * booked alone, and for sale articles EINZELARTIKEL decides it. Articles of any other kind get no
 * booking. bookArticle writes one booking per piece row, or one booking of the whole book stock.
 * insertSampleBooking flips m_reduce on each call, so the alternation carries on across articles
 * and across runs of the same generator.
 */
#include "sampledata.h"

#include "codes.h"
#include "db/database.h"
#include "db/query.h"
#include "db/queryops.h"
#include "singlepiece.h"

namespace vk {

SampleDataGenerator::SampleDataGenerator(Database &db)
    : m_db(db)
{
}

int SampleDataGenerator::run(const SampleDataSetup &setup, const ArticleHook &beforeArticle)
{
    Query articles(m_db, QStringLiteral("qryMArt"));
    articles.setSql({QStringLiteral("select * from ~MART where LAGERARTIKEL >= 0 and INVENTURKENNZEICHEN <> %1")
                         .arg(InventoryMark::Excluded)});
    OpenQuery(articles);
    int written = 0;
    for (; !articles.eof(); articles.next()) {
        const QString artnr = articles.field(QStringLiteral("ARTNR")).asString();
        // The hook is asked before the article is booked; a false stops the loop, and the bookings
        // already written stay in the returned count.
        if (beforeArticle && !beforeArticle(artnr))
            break;
        switch (articles.field(QStringLiteral("ARTIKELART")).asInteger()) {
        case ArticleKind::Rental:
            written += bookArticle(setup, articles,
                                   IsSinglePieceBooking(m_db, setup.customerVariant, artnr,
                                                        SinglePieceArticle::fromQuery(articles)));
            break;
        case ArticleKind::Sale:
            written += bookArticle(setup, articles, articles.field(QStringLiteral("EINZELARTIKEL")).asInteger() != 0);
            break;
        default:
            break;
        }
    }
    return written;
}

int SampleDataGenerator::bookArticle(const SampleDataSetup &setup, const Query &article, bool singlePieces)
{
    const SqlFormat &format = m_db.format();
    Query pieces(m_db, QStringLiteral("qryMArtEinz"));
    pieces.add(QStringLiteral("select * from ~MARTEINZ where ARTNR = ") + format.QuoteSqlField(article.field(QStringLiteral("ARTNR"))));
    if (!setup.branch.isEmpty())
        pieces.add(QStringLiteral(" and FILIALE=") + format.QuoteSqlString(setup.branch));
    // Piece rows come in inventory-number order. A whole-stock booking takes its piece data from
    // the row with the lowest LFDNR.
    pieces.add(singlePieces ? QStringLiteral("order BY INVENTARNR") : QStringLiteral("order BY LFDNR"));
    OpenQuery(pieces);
    if (!singlePieces) {
        // One booking of the whole book stock; the first piece row, if any,
        // lends its number and location.
        const double stock = article.field(QStringLiteral("BESTANDSOLL")).asFloat();
        // The result is 1 or 0: 0 when the reduction skips the booking, which happens only for a
        // stock of exactly 1.
        return insertSampleBooking(setup, article, pieces, stock, 0.0) ? 1 : 0;
    }
    int written = 0;
    for (; !pieces.eof(); pieces.next()) {
        if (insertSampleBooking(setup, article, pieces, 1.0, 0.0))
            ++written;
    }
    return written;
}

bool SampleDataGenerator::insertSampleBooking(const SampleDataSetup &setup, const Query &article,
                                              const Query &piece, double rental, double sale)
{
    // The flip comes first, so on a new generator the first call books in full and the second is
    // reduced: pieces A, B and C give A booked, B skipped, C booked, and 2 written.
    m_reduce = !m_reduce;
    if (!m_reduce) {
        // Every second booking counts short: a missing piece, or two less.
        if (rental == 1.0)
            return false;
        // Only quantities above 2 shrink, so 5 becomes 3, while 2 and 0 stay as they are.
        if (rental > 2)
            rental -= 2;
        if (sale > 2)
            sale -= 2;
    }
    const SqlFormat &f = m_db.format();
    const QDateTime now = setup.now();
    // The order matches the column list of the insert below: the time is cut to 5 characters
    // ("HH:mm"), the inventory mark is None and the batch number is empty.
    const QStringList values = {
        f.QuoteSqlString(setup.inventoryName),
        QString::number(BookingKind::Current),
        f.SqlFloat(rental),
        f.SqlFloat(sale),
        f.SqlDate(now.date()),
        f.QuoteSqlString(now.time().toString(QStringLiteral("HH:mm:ss")).left(5)),
        f.QuoteSqlString(setup.userShortName),
        f.QuoteSqlField(article.field(QStringLiteral("ARTNR"))),
        f.SqlInt(piece.field(QStringLiteral("LFDNR")).asInteger()),
        f.QuoteSqlField(piece.field(QStringLiteral("INVENTARNR"))),
        f.QuoteSqlField(piece.field(QStringLiteral("IDENTNR"))),
        f.QuoteSqlField(article.field(QStringLiteral("TYP"))),
        f.QuoteSqlField(article.field(QStringLiteral("BEZEICHNUNG"))),
        f.QuoteSqlField(piece.field(QStringLiteral("LAGERORT"))),
        f.QuoteSqlField(article.field(QStringLiteral("HERSTELLER"))),
        f.QuoteSqlString(kSampleRemark),
        f.SqlInt(InventoryMark::None),
        f.QuoteSqlString(QString()),
        f.QuoteSqlString(setup.branch),
    };
    Query insert(m_db, QStringLiteral("qryProbe"));
    insert.setSql({QStringLiteral("insert into ~INVENTUR ("),
                   QStringLiteral("INVENTURNAME,BUCHART, MENGE_MIETE, MENGE_VERKAUF, BUCHDATUM, BUCHZEIT, BUCHUSER,"),
                   QStringLiteral("ARTNR, LFDNR, INVENTARNR, IDENTNR, TYP, BEZEICHNUNG,"),
                   QStringLiteral("LAGERORT, HERSTELLER, BEMERKUNG, INVENTURKENNZEICHEN, CHARGENNR, FILIALE) values ("),
                   values.join(QLatin1Char(',')) + QLatin1Char(')')});
    ExecQuery(insert);
    return true;
}

} // namespace vk
