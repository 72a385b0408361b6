#pragma once

#include "db/connectionconfig.h"
#include "listdata.h"

#include <QSet>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vk {

// Whether a key reaches a statement unchanged as its literal, so that a
// join may match it instead: not null, no apostrophe, no blank or control
// character at either end.
bool keyKeptByJoin(const QString &text, bool isNull);

// The pieces of one article as the pieces query of a list delivers them.
struct PieceGroup
{
    QString artnr;
    bool artnrNull = true;
    QList<PieceRow> pieces;
};

// The pieces query of a list: one group of rows per article of the
// selection, the article's key in VK_ARTNR; a row whose VK_STUECK is null
// stands for an article without pieces, VK_FILIALE (when selected) says
// whether the piece is of the chosen branch.
struct PieceGroupQuery
{
    QStringList sql;
    bool testCounted = false;         // mark each piece whether it is counted
    // The numbers with a current booking; shared by the copies of the query.
    std::shared_ptr<const TextPool> countedNumbers;
};

// Reads the pieces query group by group on the connection given.
class PieceGroupReader
{
public:
    PieceGroupReader(Database &db, const PieceGroupQuery &pieces);
    // Opens the query through the query layer (which reports its errors).
    void open();
    // The next article's group; false at the end.
    bool next(PieceGroup &group);

private:
    bool rowHasPiece() const;
    void readKey();

    const PieceGroupQuery &m_pieces;
    Query m_query;
    std::unique_ptr<RowReader> m_reader;
    int m_keyColumn = -1;
    int m_pieceColumn = -1;
    int m_branchColumn = -1;
    // The article key of the current row.
    QString m_key;
    bool m_keyNull = true;
};

// Reads the pieces query on a connection of its own and on a thread of its
// own: the server sorts and sends the pieces, and they are read into rows,
// while the list goes on with its articles. For a database server outside
// a transaction only: what the program's connection has not committed
// would not be seen.
class PieceGroupFeed
{
public:
    enum class Result { Group, End, NoConnection };

    // Starts at once; the busy indicator of db is on until the query has
    // been answered.
    PieceGroupFeed(Database &db, PieceGroupQuery pieces);
    // Stops the reading; waits for a statement under way.
    ~PieceGroupFeed();
    PieceGroupFeed(const PieceGroupFeed &) = delete;
    PieceGroupFeed &operator=(const PieceGroupFeed &) = delete;

    // NoConnection when the second connection could not be opened (before
    // any group). An error of the reading is shown through db's prompter
    // and ends the list by the silent cancellation, as the query layer
    // does for the program's own statements.
    Result next(PieceGroup &group);

    static bool usableFor(const Database &db);

private:
    using Batch = std::vector<PieceGroup>;
    enum class State { Reading, Ended, NoConnection, Failed };

    void run(const ConnectionConfig &config, const QString &tablePrefix, const RegionalSettings &regional);
    // The reading thread hands a batch over; false when it is to stop.
    bool handOver(Batch &batch);
    void end(State state, const QString &message = QString(), std::exception_ptr failure = nullptr);
    void answered();

    Database &m_db;
    const PieceGroupQuery m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    State m_state = State::Reading;
    bool m_stopping = false;
    QString m_message;
    std::exception_ptr m_failure;
    // The consumer's side.
    Batch m_current;
    std::size_t m_position = 0;
    bool m_busy = true;
    std::thread m_thread;
};

} // namespace vk
