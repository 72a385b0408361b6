#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vk {

// Runs tasks one after the other, in the order posted, on a thread of its
// own: a list writes the rows it has read while the next ones come from the
// database. A task touches nothing the poster still uses.
//
// A task that throws ends the work: the tasks after it are dropped and the
// exception comes back to the poster at its next post() or finish(). The
// destructor drops what has not started and waits for the running task,
// so the poster may leave by an exception of its own at any time.
class OrderedTasks
{
public:
    // post() waits while maxWaiting tasks or more wait to run.
    explicit OrderedTasks(int maxWaiting = 4096);
    ~OrderedTasks();
    OrderedTasks(const OrderedTasks &) = delete;
    OrderedTasks &operator=(const OrderedTasks &) = delete;

    void post(std::function<void()> task);
    // Waits until every posted task has run; throws what a task threw.
    void finish();

private:
    using Batch = std::vector<std::function<void()>>;

    // Hands the collected tasks over; the lock is taken once per batch.
    void handOver();
    void rethrowFailure();
    void run();

    const int m_maxWaiting;
    Batch m_collecting; // the poster's, not yet handed over
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Batch> m_batches;
    std::deque<Batch> m_spent; // run, to be released by the poster
    int m_waiting = 0;
    bool m_running = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace vk
