/*
 * Turns the rows of a list's pieces query into one group per article, either on the caller's
 * connection or on a second connection and thread. The reader keeps the key of the row ahead, so
 * each call to next collects a run of rows with equal keys. The feed's thread runs a reader, packs
 * groups into batches and hands them over under m_mutex, waiting while too many batches wait. The
 * consumer's next drains the batches and then reports how the thread ended. The destructor sets
 * m_stopping so that a waiting thread returns, and then joins it.
 */
#include "piecegroups.h"

#include "common/prompter.h"
#include "common/silentabort.h"
#include "db/database.h"
#include "db/queryops.h"
#include "db/sqldialect.h"

#include <QUuid>

namespace vk {

namespace {

bool blankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

// Groups handed from the reading thread at once, and how many such
// batches may wait for the list.
constexpr std::size_t kGroupsPerBatch = 256;
// At most 64 batches of 256 groups each (16384 groups) wait in m_batches; after that the reading
// thread blocks in handOver.
constexpr std::size_t kWaitingBatches = 64;

} // namespace

bool keyKeptByJoin(const QString &text, bool isNull)
{
    if (isNull || text.contains(QLatin1Char('\'')))
        return false;
    // Examples: "A1" and "" give true; " A1", "A1\t" and "O'Neil" give false.
    return text.isEmpty() || (!blankOrControl(text.front()) && !blankOrControl(text.back()));
}

// --- on one connection

PieceGroupReader::PieceGroupReader(Database &db, const PieceGroupQuery &pieces)
    : m_pieces(pieces)
    , m_query(db, QStringLiteral("qryListeStuecke"))
{
    m_query.setUnidirectional(true);
}

void PieceGroupReader::open()
{
    OpenSql(m_query, m_pieces.sql);
    m_reader = std::make_unique<RowReader>(m_query);
    m_keyColumn = m_reader->column("VK_ARTNR");
    m_pieceColumn = m_reader->column("VK_STUECK");
    m_branchColumn = m_reader->column("VK_FILIALE");
    // Reading the first key here lets next begin every group with m_key already set. An empty
    // result leaves the key unread.
    if (!m_query.eof())
        readKey();
}

bool PieceGroupReader::next(PieceGroup &group)
{
    if (m_query.eof())
        return false;
    // The key of the row at hand was read when the group before ended.
    group.artnr = m_key;
    group.artnrNull = m_keyNull;
    group.pieces.clear();
    do {
        if (rowHasPiece()) {
            PieceRow piece = m_reader->piece();
            // The counted flag is set only for keys a join could have matched; other pieces keep
            // what piece() gave. A null countedNumbers marks every tested piece as uncounted.
            if (m_pieces.testCounted && keyKeptByJoin(piece.inventarnr, piece.inventarnrNull))
                piece.counted = m_pieces.countedNumbers && m_pieces.countedNumbers->contains(piece.inventarnr);
            if (group.pieces.isEmpty())
                group.pieces.reserve(4); // a few per article, as a rule
            group.pieces.append(std::move(piece));
        }
        m_query.next();
        if (m_query.eof())
            break;
        // The key read here belongs to the next row, and when it differs the loop ends and that
        // row starts the next group. Rows of one article must therefore come together, because the
        // same key further on opens a group of its own.
        readKey();
    } while (m_keyNull == group.artnrNull && m_key == group.artnr);
    return true;
}

void PieceGroupReader::readKey()
{
    const Field key = m_reader->field(m_keyColumn);
    m_key = key.asString();
    m_keyNull = key.isNull();
}

bool PieceGroupReader::rowHasPiece() const
{
    // A piece (of the chosen branch) rather than an article without one.
    return !m_query.isNull(m_pieceColumn)
           && (m_branchColumn < 0 || m_reader->field(m_branchColumn).asInteger() == 1);
}

// --- on a connection and a thread of its own

bool PieceGroupFeed::usableFor(const Database &db)
{
    return db.dialect().isServer() && !db.inTransaction();
}

PieceGroupFeed::PieceGroupFeed(Database &db, PieceGroupQuery pieces)
    : m_db(db)
    , m_pieces(std::move(pieces))
{
    // Set here and cleared by answered, either when next first gets a batch or an end, or in the
    // destructor.
    m_db.setBusy(true);
    // The connection settings are copied into the lambda, so run works from its own copies rather
    // than from db.
    m_thread = std::thread([this, config = db.config(), prefix = db.tablePrefix(), regional = db.regional()] {
        run(config, prefix, regional);
    });
}

PieceGroupFeed::~PieceGroupFeed()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Clearing the batches frees room, and m_stopping makes a handOver that waits for room
        // return false, so join can finish.
        m_batches.clear();
    }
    m_changed.notify_all();
    m_thread.join();
    answered();
}

void PieceGroupFeed::answered()
{
    if (m_busy) {
        m_busy = false;
        m_db.setBusy(false);
    }
}

PieceGroupFeed::Result PieceGroupFeed::next(PieceGroup &group)
{
    if (m_position < m_current.size()) {
        group = std::move(m_current[m_position++]);
        return Result::Group;
    }
    State state;
    QString message;
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        // Batches are taken before the state is looked at, so every group handed over before an
        // end or a failure is delivered first.
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_state != State::Reading; });
        if (!m_batches.empty()) {
            m_current = std::move(m_batches.front());
            m_batches.pop_front();
            m_position = 0;
        }
        state = m_state;
        message = m_message;
        failure = m_failure;
    }
    // The notification comes after the unlock, and a batch taken frees room for a handOver waiting
    // on the thread.
    m_changed.notify_all();
    answered();
    if (m_position < m_current.size()) {
        group = std::move(m_current[m_position++]);
        return Result::Group;
    }
    switch (state) {
    case State::NoConnection:
        return Result::NoConnection;
    case State::Failed:
        if (failure)
            std::rethrow_exception(failure);
        // A SilentAbort caught on the thread is shown here, on the consumer's side, through db's
        // prompter with the text the thread's prompter kept.
        if (Prompter *prompter = m_db.prompter())
            prompter->message(MsgIcon::Warning, message);
        throw SilentAbort();
    default:
        return Result::End;
    }
}

void PieceGroupFeed::run(const ConnectionConfig &config, const QString &tablePrefix, const RegionalSettings &regional)
{
    KeptMessagePrompter prompter;
    // The UUID keeps this connection's name apart from that of any other open at the same time.
    Database connection(QStringLiteral("dbVARNIK_Stuecke_") + QUuid::createUuid().toString(QUuid::Id128));
    connection.setPrompter(&prompter);
    connection.setRegionalSettings(regional);
    if (!connection.open(config))
        return end(State::NoConnection);
    connection.setTablePrefix(tablePrefix);
    try {
        PieceGroupReader reader(connection, m_pieces);
        reader.open();
        Batch batch;
        PieceGroup group;
        while (reader.next(group)) {
            batch.push_back(std::move(group));
            // A false handOver means the destructor is stopping, and the thread then returns
            // without calling end.
            if (batch.size() >= kGroupsPerBatch && !handOver(batch))
                return;
        }
        if (!batch.empty() && !handOver(batch))
            return;
        end(State::Ended);
    } catch (const SilentAbort &) {
        end(State::Failed, prompter.text());
    } catch (...) {
        // Any other exception is kept, and next rethrows it on the consumer's thread.
        end(State::Failed, QString(), std::current_exception());
    }
}

bool PieceGroupFeed::handOver(Batch &batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || m_batches.size() < kWaitingBatches; });
    if (m_stopping)
        return false;
    m_batches.push_back(std::move(batch));
    // The moved-from vector is cleared so that the loop refills it from a known empty state.
    batch.clear();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void PieceGroupFeed::end(State state, const QString &message, std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        m_state = state;
        m_message = message;
        m_failure = failure;
    }
    m_changed.notify_all();
}

} // namespace vk
