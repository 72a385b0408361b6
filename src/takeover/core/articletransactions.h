#pragma once

#include "takeover.h"

#include "db/database.h"
#include "db/queryops.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace vk {

// How a transaction makes sure its bookings are still current: by
// checking them when it marks them at its end, or by claiming them first.
// A check that fails rolls the transaction back, and it runs again
// claiming first.
enum class ChunkWay { CheckWhenMarking, ClaimFirst };

// Splits the bookings, in their order, into transactions of whole articles
// and hands the bookings of each to takeOverChunk, which returns how many
// of them it counts as taken over, or nullopt when the transaction must be
// rolled back and run again claiming first. An error rolls back the
// articles of its transaction, never a part of one, and what was committed
// before stays.
template<typename Booking, typename ArticleOf, typename TakeOverChunk>
int takeOverByArticles(Database &db, const TakeOverRun &run, const QList<Booking> &bookings, ArticleOf articleOf,
                       TakeOverChunk takeOverChunk, const std::function<void()> &committed = {})
{
    int counted = 0;
    qsizetype next = 0;
    while (next < bookings.size()) {
        const qsizetype first = next;
        for (int articles = 0; articles < qMax(1, run.articlesPerTransaction) && next < bookings.size(); ++articles) {
            const QString article = articleOf(bookings.at(next));
            do
                ++next;
            while (next < bookings.size() && articleOf(bookings.at(next)) == article);
        }
        const std::span<const Booking> chunk(bookings.constData() + first, next - first);
        const auto runChunk = [&](ChunkWay way) {
            std::optional<int> countedHere;
            // A lock conflict with a capturing workstation ends the transaction;
            // it is taken over again, claiming what is still current then.
            RetryOnLockConflict(db, [&] {
                Transaction transaction(db);
                countedHere = takeOverChunk(chunk, way);
                if (countedHere) {
                    transaction.commit();
                    if (committed)
                        committed();
                }
            });
            return countedHere;
        };
        // Rolling back inside an outer transaction would undo more than this one.
        std::optional<int> countedHere = runChunk(db.inTransaction() ? ChunkWay::ClaimFirst : ChunkWay::CheckWhenMarking);
        if (!countedHere)
            countedHere = runChunk(ChunkWay::ClaimFirst);
        counted += countedHere.value_or(0);
    }
    return counted;
}

// Takes over each booking of a chunk by its own statements; returns how
// many takeOverOne counted.
template<typename Booking, typename TakeOverOne>
int takeOverOneByOne(const TakeOverRun &run, std::span<const Booking> bookings, TakeOverOne takeOverOne)
{
    int counted = 0;
    for (const Booking &b : bookings) {
        if (run.progress)
            run.progress();
        if (takeOverOne(b))
            ++counted;
    }
    return counted;
}

} // namespace vk
