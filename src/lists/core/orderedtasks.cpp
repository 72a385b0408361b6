/*
 * Runs posted tasks on one worker thread in the order they were posted. post() collects tasks into
 * batches of 64. handOver() queues a batch, blocking while m_maxWaiting or more tasks are queued
 * or running. finish() hands over the rest and waits until all have run. A task's exception stops
 * the worker and drops the queued batches. It is rethrown on the posting thread at the next
 * hand-over or finish.
 */
#include "orderedtasks.h"

#include <algorithm>

namespace vk {

namespace {

// Tasks handed over at once: few enough to keep the thread busy early.
constexpr std::size_t kBatchSize = 64;

} // namespace

// A limit below one becomes one, so a hand-over cannot block forever on an empty queue.
OrderedTasks::OrderedTasks(int maxWaiting)
    : m_maxWaiting(std::max(maxWaiting, 1))
    , m_thread([this] { run(); })
{
}

OrderedTasks::~OrderedTasks()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Batches not yet started are dropped. The worker returns at its next wake-up, after any
        // batch it is already running.
        m_batches.clear();
    }
    m_work.notify_one();
    m_thread.join();
}

void OrderedTasks::post(std::function<void()> task)
{
    m_collecting.push_back(std::move(task));
    if (m_collecting.size() >= kBatchSize)
        handOver();
}

void OrderedTasks::finish()
{
    handOver();
    std::unique_lock lock(m_mutex);
    // Waits until the worker is idle with nothing queued, or until a task has failed.
    m_room.wait(lock, [this] { return m_failure || (m_batches.empty() && !m_running); });
    std::deque<Batch> spent;
    spent.swap(m_spent);
    lock.unlock();
    spent.clear();
    rethrowFailure();
}

void OrderedTasks::handOver()
{
    std::deque<Batch> spent;
    {
        std::unique_lock lock(m_mutex);
        // The limit counts tasks, not batches. Because it is checked before a batch is added, the
        // count can exceed it by up to one batch.
        m_room.wait(lock, [this] { return m_failure || m_waiting < m_maxWaiting; });
        // After a failure the collected tasks are discarded, not queued.
        if (!m_failure && !m_collecting.empty()) {
            m_waiting += int(m_collecting.size());
            m_batches.push_back(std::move(m_collecting));
        }
        spent.swap(m_spent);
    }
    m_collecting.clear();
    m_work.notify_one();
    spent.clear();
    rethrowFailure();
}

void OrderedTasks::rethrowFailure()
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OrderedTasks::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_batches.empty(); });
        if (m_stopping)
            return;
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_running = true;
        // The lock is released while the tasks run, so the poster can keep collecting and handing
        // over.
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (const std::function<void()> &task : batch)
                task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_running = false;
        // Frees room for handOver(), which m_room.notify_all below wakes.
        m_waiting -= int(batch.size());
        // The poster's thread releases what it allocated for the tasks:
        // freeing it here would contend for the allocator's lock.
        m_spent.push_back(std::move(batch));
        if (failure) {
            m_failure = failure;
            // Queued batches are discarded, since tasks after a failed one must not run out of
            // order.
            m_batches.clear();
        }
        m_room.notify_all();
        if (failure)
            return;
    }
}

} // namespace vk
