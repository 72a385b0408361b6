/*
 * Tests OrderedTasks, which runs posted callables one after another on a thread other than the
 * poster's. Order is kept, a full queue makes post wait, an exception thrown by a task reaches the
 * poster from post or finish, and destroying the object without finish drops tasks not yet
 * started.
 */
#include "lists/core/orderedtasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vk::test {

TEST(OrderedTasks, RunEveryTaskInOrderOffThePostersThread)
{
    // More tasks than may wait at once, so that posting waits for room.
    std::vector<int> order;
    std::atomic<bool> onPosterThread = false;
    const std::thread::id poster = std::this_thread::get_id();
    // Room for 10 against 1000 tasks, so post has to wait for the worker.
    OrderedTasks tasks(10);
    for (int i = 0; i < 1000; ++i) {
        tasks.post([&, i] {
            onPosterThread = onPosterThread || std::this_thread::get_id() == poster;
            order.push_back(i);
        });
    }
    tasks.finish();
    // order is a plain vector; it is read only after finish has waited for the worker.
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(onPosterThread);
}

TEST(OrderedTasks, AFailingTaskEndsTheWorkAndReachesThePoster)
{
    std::atomic<int> ran = 0;
    OrderedTasks tasks;
    bool thrown = false;
    try {
        for (int i = 0; i < 100000; ++i) {
            tasks.post([&ran, i] {
                if (i == 5)
                    throw std::runtime_error("Platte voll");
                ++ran;
            });
        }
        tasks.finish();
    } catch (const std::runtime_error &e) {
        thrown = true;
        EXPECT_STREQ(e.what(), "Platte voll");
    }
    EXPECT_TRUE(thrown);
    // Tasks 0 to 4 ran before task 5 threw, giving 5.
    EXPECT_EQ(ran.load(), 5) << "no task runs after the failing one";
    EXPECT_THROW(tasks.finish(), std::runtime_error) << "the failure stays";
}

TEST(OrderedTasks, LeavingEarlyDropsTheWaitingTasks)
{
    // The poster leaves (by its own exception) while tasks still wait: the
    // running one ends, the rest never start and nothing runs afterwards.
    std::atomic<int> ran = 0;
    {
        OrderedTasks tasks;
        // 640 tasks of 2 ms each need at least 1.28 s, far longer than posting takes, so some
        // still wait when the block ends.
        for (int i = 0; i < 640; ++i) {
            tasks.post([&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++ran;
            });
        }
    }
    const int atLeaving = ran.load();
    EXPECT_LT(atLeaving, 640);
    // The 20 ms pause gives any task started late time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), atLeaving);
}

} // namespace vk::test
