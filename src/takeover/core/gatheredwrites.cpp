/*
 * Collects the writes of a chunk of bookings in keyed lists and sends them by few statements once
 * all bookings are seen. StockTakeOver calls the per-booking methods while it takes over a chunk.
 * readBatches must run before them, so that bookBatch knows which batches already exist, and write
 * must run after the last booking. Statements go through the owning StockTakeOver's exec and
 * execStamp. Batch lookups use its shared read query, which is reset after each statement.
 */
#include "gatheredwrites.h"

#include "db/queryops.h"
#include "db/sqldialect.h"

namespace vk {

// With a branch, the rental values go to the branch rows and the article is remembered, so that
// write recomputes its stock from all branch rows once per article. Without a branch they go
// straight to the article row.
void StockTakeOver::GatheredWrites::setRentalStock(const StockBooking &b, double out)
{
    (m_t.branchChosen() ? m_branchRental : m_rental).set(m_t.artnr(b), m_t.rentalStock(b, out));
    if (m_t.branchChosen())
        m_branchSums.add(m_t.artnr(b));
}

// ofBranch picks the target table. sumOverBranches decides whether write later recomputes the
// article's sale stock from its branch rows.
void StockTakeOver::GatheredWrites::setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches)
{
    (ofBranch ? m_branchSale : m_sale).set(m_t.artnr(b), {m_t.m_f.SqlFloat(b.sale)});
    if (sumOverBranches)
        m_branchSaleSums.add(m_t.artnr(b));
}

void StockTakeOver::GatheredWrites::bookBatch(const StockBooking &b)
{
    const QString batch = m_t.batchCondition(b);
    // A batch known to exist only has its count kept; write sets all such counts by one case
    // statement per slice.
    if (m_existingBatches.contains(batch)) {
        m_batchCounts.set(batch, {m_t.m_f.SqlFloat(b.sale)});
    } else {
        // Inserted right away and remembered, so a later booking of the same batch in this chunk
        // updates it instead of inserting it a second time.
        m_t.insertBatch(b);
        m_existingBatches.insert(batch);
    }
    // Every batch booking makes write recompute the article's sale stock from its batches.
    m_batchSums.add(m_t.artnr(b));
}

void StockTakeOver::GatheredWrites::readBatches(std::span<const StockBooking> chunk)
{
    KeyList batches;
    for (const StockBooking &b : chunk) {
        // This is the same filter that leads takeOverSale to bookBatch, so only batches that may
        // be booked are looked up.
        if (b.article.kind <= 2 && b.article.singlePiece.singleArticle == 0 && isBatchBooking(b, b.article))
            batches.add(m_t.batchCondition(b));
    }
    // Example: 250 batch conditions give three statements, for the conditions 0 to 99, 100 to 199
    // and 200 to 249.
    constexpr qsizetype kPerStatement = 100;
    for (qsizetype from = 0; from < batches.keys().size(); from += kPerStatement) {
        QStringList lines;
        const qsizetype to = qMin(batches.keys().size(), from + kPerStatement);
        // PAAR carries the overall index i of the condition, so each result row maps back to its
        // key whichever statement returned it. The first select of a statement has no union all in
        // front.
        for (qsizetype i = from; i < to; ++i)
            lines << (i == from ? QString() : QStringLiteral("union all "))
                         + QStringLiteral("select %1 as PAAR, count(*) as ANZAHL from ~MARTCHARGEN where ").arg(i)
                         + batches.keys().at(i);
        OpenSql(m_t.m_read, lines);
        for (; !m_t.m_read.eof(); m_t.m_read.next()) {
            if (m_t.m_read.field(QStringLiteral("ANZAHL")).asInteger() > 0)
                m_existingBatches.insert(batches.keys().at(m_t.m_read.field(QStringLiteral("PAAR")).asInteger()));
        }
        // Reset before the next statement, since each OpenSql needs a closed query.
        ResetQuery(m_t.m_read);
    }
}

void StockTakeOver::GatheredWrites::stampPiece(const StockBooking &b)
{
    // Not by the empty number, which the pieces of other articles share.
    if (b.byArticle()) {
        QStringList &pieces = stampRun(b).piecesOfArticles;
        const QString piece = m_t.pieceOfArticle(b);
        // Only pieces with a running number above zero are queued. A condition equal to the one
        // queued just before is not repeated.
        if (b.lfdnr > 0 && (pieces.isEmpty() || pieces.last() != piece))
            pieces << piece;
        return;
    }
    // Stamped by inventory number, gathered into the run's key list for one in-list statement per
    // slice.
    stampRun(b).pieces.add(m_t.text(b.inventarnr));
}

void StockTakeOver::GatheredWrites::markBooked(const StockBooking &b)
{
    if (m_booked.isEmpty() || m_booked.last() != b.protnr)
        m_booked << b.protnr;
}

void StockTakeOver::GatheredWrites::write()
{
    const QString sale = QStringLiteral("BESTANDAKTVERK");
    const QString martfil = QStringLiteral("MARTFILBESTAND");
    const QString mart = QStringLiteral("MART");
    // The column writes come first. The branch sums then read the branch rows written just before,
    // and the batch sums read the batch counts updated above them, so each sum includes its new
    // parts.
    writeColumns(mart, {QStringLiteral("INVENTURKENNZEICHEN")}, m_marks);
    writeColumns(mart, rentalColumns(), m_rental);
    writeColumns(mart, {sale}, m_sale);
    writeColumns(martfil, rentalColumns(), m_branchRental, m_t.branchCondition());
    writeColumns(martfil, {sale}, m_branchSale, m_t.branchCondition());
    writeForKeys(QStringLiteral("update ~MART set ") + sumOverBranches("BESTANDSOLL") + QStringLiteral(", ")
                     + sumOverBranches("BESTANDAKT") + QStringLiteral(" where ARTNR"),
                 m_branchSums);
    writeForKeys(saleSumOverBranches(), m_branchSaleSums);
    for (const auto &[from, to] : m_batchCounts.slices()) {
        // Shape: case when <batch condition> then <count> ... else AKTBESTAND end, then BEMERKUNG,
        // then where (<condition>) or (<condition>). Only the slice's batches are touched, each
        // getting its own count.
        QString counts = QStringLiteral("update ~MARTCHARGEN set AKTBESTAND=case");
        for (qsizetype i = from; i < to; ++i)
            counts += QStringLiteral(" when ") + m_batchCounts.keys().at(i) + QStringLiteral(" then ")
                      + m_batchCounts.values(i).at(0);
        m_t.exec({counts + QStringLiteral(" else AKTBESTAND end,"), QStringLiteral(" BEMERKUNG=") + m_t.batchRemark(),
                  QStringLiteral(" where (") + m_batchCounts.keys().mid(from, to - from).join(QStringLiteral(") or ("))
                      + QLatin1Char(')')});
    }
    writeForKeys(sumOfBatches(), m_batchSums);
    // Runs are stamped in the order they were gathered. Where two runs touch the same piece, the
    // later run's date and user are the ones left.
    for (const StampRun &run : std::as_const(m_stamps)) {
        const QString set = m_t.stampSet(run.date, run.user);
        writeStamps(set + QStringLiteral(" where INVENTARNR"), run.pieces);
        writeStamps(set + QStringLiteral(" where FILIALE=") + m_t.branch() + QStringLiteral(" and ARTNR"),
                    run.articles);
        for (const QString &piece : run.piecesOfArticles)
            m_t.execStamp({set + QStringLiteral(" where ") + piece});
    }
}

void StockTakeOver::GatheredWrites::writeColumns(const QString &table, const QStringList &columns, const ValuesByKey &values,
                  const QString &condition)
{
    for (const auto &[from, to] : values.slices()) {
        QStringList lines{QStringLiteral("update ~") + table + QStringLiteral(" set")};
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // Example: for BESTANDAKTVERK with keys 'A' and 'B' this builds BESTANDAKTVERK=case
            // ARTNR when 'A' then 5 when 'B' then 3 else BESTANDAKTVERK end, followed by where
            // ARTNR in ('A','B'). For several columns, the i-th value of each key goes with the
            // i-th column.
            QString line = (c == 0 ? QString() : QStringLiteral(",")) + columns.at(c) + QStringLiteral("=case ARTNR");
            for (qsizetype i = from; i < to; ++i)
                line += QStringLiteral(" when ") + values.keys().at(i) + QStringLiteral(" then ") + values.values(i).at(c);
            lines << line + QStringLiteral(" else ") + columns.at(c) + QStringLiteral(" end");
        }
        lines << QStringLiteral(" where ARTNR in (") + values.keys().mid(from, to - from).join(QLatin1Char(','))
                     + QLatin1Char(')') + condition;
        m_t.exec(lines);
    }
}

void StockTakeOver::GatheredWrites::writeForKeys(const QString &head, const KeyList &keys)
{
    // Each slice holds at most the dialect's in-list item count and at most 20000 characters of
    // keys, counted with their separators.
    for (const auto &[from, to] : keys.slices(m_t.m_db.dialect().indexedInListItems()))
        m_t.exec({head + QStringLiteral(" in (") + keys.keys().mid(from, to - from).join(QLatin1Char(','))
                  + QLatin1Char(')')});
}

void StockTakeOver::GatheredWrites::writeStamps(const QString &head, const KeyList &keys)
{
    for (const auto &[from, to] : keys.slices(m_t.m_db.dialect().indexedInListItems()))
        m_t.execStamp({head + QStringLiteral(" in (") + keys.keys().mid(from, to - from).join(QLatin1Char(','))
                       + QLatin1Char(')')});
}

} // namespace vk
