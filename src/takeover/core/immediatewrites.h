#pragma once

#include "stocktakeover.h"

namespace vk {

// Each write by its own statement, as soon as it is due.
class StockTakeOver::ImmediateWrites : public StockTakeOver::Writes
{
public:
    explicit ImmediateWrites(StockTakeOver &t)
        : m_t(t)
    {
    }

    void setMark(const StockBooking &b) override;
    void setRentalStock(const StockBooking &b, double out) override;
    void setSaleStock(const StockBooking &b, bool ofBranch, bool sumOverBranches) override;
    void bookBatch(const StockBooking &b) override;
    void stampPiece(const StockBooking &b) override;
    void stampBranchPieces(const StockBooking &b) override;
    void markBooked(const StockBooking &b) override;

private:
    StockTakeOver &m_t;
};

} // namespace vk
