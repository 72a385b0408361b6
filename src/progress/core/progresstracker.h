#pragma once

#include "countprogress.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace vk {

// Keeps a count's progress between the refreshes of the page, so that a
// refresh asks the database only what changed.
//
// A full read takes the places of the pieces and quantity articles with
// their book stocks, and every booking that counts. After that a refresh
// makes one grouped pass over the booking keys that compares a checksum
// per block of keys with the bookings kept, reads again only the blocks
// that differ (a replaced or cancelled booking, one committed late) and the
// bookings added since, and works out the figures in memory. Pieces and
// book stocks are read anew only by a full read: when asked for, when the
// context changes, after a take-over seen in the bookings, and every few
// minutes, so that pieces added during the count show up by themselves.
class ProgressTracker
{
public:
    enum class Read { Full, Changes };

    // Statement errors end it like any statement (message through the
    // connection's prompter, then SilentAbort); the next refresh reads all.
    CountProgress refresh(Database &db, const ProgressContext &ctx, Read read = Read::Changes);

    // How the last refresh read.
    Read lastRead() const { return m_lastRead; }
    // Blocks of booking keys read again by the last refresh.
    int lastChangedBlocks() const { return m_lastChangedBlocks; }

    // Bookings per block of keys in the checksum pass.
    static constexpr qint64 kBlockSize = 1024;
    // The longest time between two full reads.
    static constexpr int kFullReadSeconds = 300;

private:
    struct Booking
    {
        qint64 protnr = 0;
        int number = -1;  // compared inventory number; -1: none (counts no piece)
        int article = -1; // compared article number (with the booking's branch in several stores)
        int user = -1;    // compared BUCHUSER
        int time = -1;    // BUCHZEIT as written; -1: none
        qint64 day = 0;   // BUCHDATUM as Julian day; 0: none
        double quantity = 0;
        qint8 kind = 0;      // BUCHART
        bool inBranch = true; // FILIALE is the branch shown (or none is)
    };
    struct QuantityArticle
    {
        int place = 0;
        double book = 0;
        double price = 0;
    };
    struct QuantitySum
    {
        double quantity = 0;
        int bookings = 0;
    };
    struct BlockSum
    {
        qint64 rows = 0;
        qint64 keys = 0;
        qint64 kinds = 0;
        friend bool operator==(const BlockSum &, const BlockSum &) = default;
    };

    bool sameContext(const ProgressContext &ctx) const;
    void readAll(Database &db, const ProgressContext &ctx);
    void readPieces(Database &db);
    void readQuantityArticles(Database &db);
    // Reads the bookings of the condition in key order and keeps them.
    std::vector<Booking> readBookings(Database &db, const QString &extraCondition);
    // False when the changes call for a full read.
    bool readChanges(Database &db);
    QHash<qint64, BlockSum> blockSumsInDatabase(Database &db);
    QHash<qint64, BlockSum> blockSumsKept() const;
    void count(const Booking &booking, int sign);
    CountProgress figures(Database &db) const;
    QList<CounterActivity> counters() const;

    int textId(const QString &text);
    int placeId(const ProgressKey &key);

    bool m_loaded = false;
    ProgressContext m_ctx;
    QDateTime m_fullReadAt;
    Read m_lastRead = Read::Full;
    int m_lastChangedBlocks = 0;

    QHash<QString, int> m_textIds;
    QStringList m_texts;

    QList<ProgressKey> m_places;
    QHash<ProgressKey, int> m_placeIds;
    std::vector<qint64> m_toCount;       // per place
    std::vector<qint64> m_piecesCounted; // per place

    // By text id: numbers, articles and the other texts share one range.
    template <typename T>
    T &slot(std::vector<T> &byText, int id)
    {
        if (size_t(id) >= byText.size())
            byText.resize(std::max(size_t(id) + 1, size_t(m_texts.size())));
        return byText[size_t(id)];
    }
    std::vector<QVarLengthArray<int, 1>> m_piecesOfNumber; // number -> place of each piece
    std::vector<int> m_bookingsOfNumber;
    QMultiHash<int, QuantityArticle> m_quantityArticles; // article -> its stock rows
    std::vector<QuantitySum> m_quantities;               // article -> counted

    std::vector<Booking> m_bookings; // ordered by PROTNR
    qint64 m_lastKey = 0;
    QHash<int, QString> m_userNames; // compared BUCHUSER -> as first read
    QHash<QString, int> m_rawUserIds; // BUCHUSER as read -> compared
};

} // namespace vk
