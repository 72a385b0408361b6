#pragma once

#include "stocktakeover.h"
#include "keylist.h"
#include "valuesbykey.h"

#include <QSet>
#include <QVariant>

namespace vk {

// The writes of a transaction's bookings gathered: each column group of
// the articles by one statement with the values of the last booking, the
// bookings marked booked by one, the piece stamps by one per run of
// bookings with the same date and user (a later stamp of a piece must
// stay the later one).
class StockTakeOver::GatheredWrites : public StockTakeOver::Writes
{
public:
    explicit GatheredWrites(StockTakeOver &t)
        : m_t(t)
    {
    }

    void setMark(const StockBooking &b) override { m_marks.set(m_t.artnr(b), {m_t.m_f.SqlInt(b.mark)}); }
    void setRentalStock(const StockBooking &b, double out) override;
    void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) override;
    // A batch that existed before the transaction or was inserted in it
    // gets the count of its last booking; a new one is inserted at once
    // with the count of its first.
    void bookBatch(const StockBooking &b) override;

    // Which of the batches the transaction's bookings name exist already:
    // the database compares the numbers, by one statement for many.
    void readBatches(std::span<const StockBooking> chunk);
    void stampPiece(const StockBooking &b) override;
    void stampBranchPieces(const StockBooking &b) override
    {
        stampRun(b).articles.add(m_t.branchPiecesArtnr(b));
    }
    // A booking with rental and sale part is marked twice in a row.
    void markBooked(const StockBooking &b) override;
    const QList<qint64> &booked() const { return m_booked; }

    void write();

private:
    struct StampRun
    {
        QVariant rawDate;
        QVariant rawUser;
        QString date;
        QString user;
        KeyList pieces;   // by INVENTARNR
        KeyList articles; // every piece of the article in the branch
        QStringList piecesOfArticles; // by article and running number
    };

    // Bookings with the same date and user as the one before stay in its
    // run without formatting them again.
    StampRun &stampRun(const StockBooking &b)
    {
        if (m_stamps.isEmpty() || m_stamps.last().rawDate != b.date || m_stamps.last().rawUser != b.user)
            m_stamps.append({b.date, b.user, m_t.stampDate(b), m_t.stampUser(b), {}, {}, {}});
        return m_stamps.last();
    }

    // "update ~TABLE set COLUMN=case ARTNR when ... then ... end" for each
    // column; the else keeps the column's type for the engines that derive
    // the type of a case from its branches.
    void writeColumns(const QString &table, const QStringList &columns, const ValuesByKey &values,
                      const QString &condition = QString());

    // The statement head followed by " in (...)" with the keys.
    void writeForKeys(const QString &head, const KeyList &keys);
    void writeStamps(const QString &head, const KeyList &keys);

    StockTakeOver &m_t;
    ValuesByKey m_marks;
    ValuesByKey m_rental;
    ValuesByKey m_sale;
    ValuesByKey m_branchRental;
    ValuesByKey m_branchSale;
    KeyList m_branchSums;
    KeyList m_branchSaleSums;
    KeyList m_batchSums;
    ValuesByKey m_batchCounts;
    QSet<QString> m_existingBatches;
    QList<qint64> m_booked;
    QList<StampRun> m_stamps;
};

} // namespace vk
