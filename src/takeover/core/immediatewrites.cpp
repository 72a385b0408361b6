/*
 * Writes each part of a booking's take-over by its own statements through the owning
 * StockTakeOver, at the moment that part is taken over. Nothing is held back between bookings.
 * Sums over branches and over batches are recomputed after every write that changes one of their
 * parts. This way serves the one-by-one run and the chunks that may not be gathered.
 */
#include "immediatewrites.h"

#include "db/queryops.h"

namespace vk {

void StockTakeOver::ImmediateWrites::setMark(const StockBooking &b)
{
    m_t.exec({QStringLiteral("update ~MART set INVENTURKENNZEICHEN=") + m_t.m_f.SqlInt(b.mark)
              + QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
}

void StockTakeOver::ImmediateWrites::setRentalStock(const StockBooking &b, double out)
{
    const QStringList values = m_t.rentalStock(b, out);
    const QStringList columns = rentalColumns();
    QString stock;
    // Builds comma-separated " COLUMN=value" pairs, with the values in the order of rentalColumns.
    // Example: two columns X and Y with values 1 and 2 give " X=1, Y=2".
    for (int i = 0; i < columns.size(); ++i)
        stock += QStringLiteral(" ") + columns.at(i) + QLatin1Char('=') + values.at(i)
                 + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    if (!m_t.branchChosen()) {
        m_t.exec({QStringLiteral("update ~MART set") + stock + QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
        return;
    }
    // The branch row is written first, so the two sums over branches that follow include its new
    // value.
    m_t.exec({QStringLiteral("update ~MARTFILBESTAND set") + stock + QStringLiteral(" where ARTNR=") + m_t.artnr(b)
              + m_t.branchCondition()});
    // The article's stock is the sum over all branches.
    for (const char *column : {"BESTANDSOLL", "BESTANDAKT"})
        m_t.exec({QStringLiteral("update ~MART set ") + sumOverBranches(column),
                  QStringLiteral(" where ARTNR=") + m_t.artnr(b)});
}

void StockTakeOver::ImmediateWrites::setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches)
{
    m_t.exec({(ofBranch ? QStringLiteral("update ~MARTFILBESTAND") : QStringLiteral("update ~MART"))
              + QStringLiteral(" set BESTANDAKTVERK=") + m_t.m_f.SqlFloat(b.sale) + QStringLiteral(" where ARTNR=")
              + m_t.artnr(b) + (ofBranch ? m_t.branchCondition() : QString())});
    // Recomputed only after this branch row is written, so the new value is part of the sum.
    if (sumOverBranches)
        m_t.exec({saleSumOverBranches() + QStringLiteral("=") + m_t.artnr(b)});
}

void StockTakeOver::ImmediateWrites::bookBatch(const StockBooking &b)
{
    // Each booking looks its batch up with its own count statement, so a batch inserted by an
    // earlier booking is updated here.
    if (m_t.batchExists(b))
        m_t.exec({QStringLiteral("update ~MARTCHARGEN set AKTBESTAND=") + m_t.m_f.SqlFloat(b.sale) + QLatin1Char(',')
                  + QStringLiteral(" BEMERKUNG=") + m_t.batchRemark() + QStringLiteral(" where ")
                  + m_t.batchCondition(b)});
    else
        m_t.insertBatch(b);
    // The article's sale stock is recomputed from its batches after each batch booking, whether
    // the batch was updated or inserted.
    m_t.exec({sumOfBatches() + QLatin1Char('=') + m_t.artnr(b)});
}

void StockTakeOver::ImmediateWrites::stampPiece(const StockBooking &b)
{
    if (b.byArticle()) {
        // Not by the empty number, which the pieces of other articles share.
        if (b.lfdnr > 0)
            m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where ")
                           + m_t.pieceOfArticle(b)});
        return;
    }
    // Every other piece is stamped by its inventory number alone.
    m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where INVENTARNR=")
                   + m_t.text(b.inventarnr)});
}

void StockTakeOver::ImmediateWrites::stampBranchPieces(const StockBooking &b)
{
    // Stamps all pieces of the article in the chosen branch at once.
    m_t.execStamp({m_t.stampSet(m_t.stampDate(b), m_t.stampUser(b)) + QStringLiteral(" where ARTNR=")
              + m_t.branchPiecesArtnr(b) + m_t.branchCondition()});
}

void StockTakeOver::ImmediateWrites::markBooked(const StockBooking &b)
{
    // A booking with a rental and a sale part runs this twice; the second statement sets the same
    // value again.
    m_t.exec({QStringLiteral("update ~INVENTUR set BUCHART=2 where PROTNR=") + m_t.m_f.SqlInt(b.protnr)});
}

} // namespace vk
