#include "src/jobs/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Tasks that block until the test lets them go, with counts the test can wait on.
class Gates {
  public:
    explicit Gates(int n) : m_open(n, false), m_started(n, false) {}

    thread_pool::task_type Task(int i) {
        return [this, i] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_started[i] = true;
            ++m_running;
            if (m_running > m_maxRunning) m_maxRunning = m_running;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open[i]; });
            --m_running;
            ++m_done;
            m_changed.notify_all();
        };
    }

    void Open(int i) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open[i] = true;
        m_changed.notify_all();
    }

    // Waits (with a generous deadline against a hung test) until `pred` holds.
    template <class Pred>
    bool WaitUntil(Pred pred) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return pred(*this); });
    }

    int Started() const {
        int n = 0;
        for (bool s : m_started) n += s;
        return n;
    }
    bool StartedTask(int i) const { return m_started[i]; }
    int running() const { return m_running; }
    int done() const { return m_done; }
    int maxRunning() const { return m_maxRunning; }

    int StartedLocked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Started();
    }
    int MaxRunningLocked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maxRunning;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_open;
    std::vector<bool> m_started;
    int m_running = 0;
    int m_maxRunning = 0;
    int m_done = 0;
};

// Waits for a pool figure that changes without telling the test.
template <class Pred>
bool Eventually(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ThreadPool, SixthTaskOnFiveWorkersStartsWhenOneEnds) {
    thread_pool pool(5);
    Gates gates(6);
    for (int i = 0; i < 6; ++i) pool.schedule(gates.Task(i));

    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.Started() == 5; }));
    // First in, first out: the five oldest run, the sixth waits.
    EXPECT_FALSE(gates.StartedTask(5));
    EXPECT_EQ(pool.pending(), 1u);

    gates.Open(2);
    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.StartedTask(5); }));
    for (int i = 0; i < 6; ++i) gates.Open(i);
    pool.wait();
    EXPECT_EQ(gates.MaxRunningLocked(), 5);
}

TEST(ThreadPool, ShrinkingUnderLoadLetsRunningTasksFinish) {
    thread_pool pool(5);
    Gates gates(8);
    for (int i = 0; i < 8; ++i) pool.schedule(gates.Task(i));
    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.Started() == 5; }));

    EXPECT_TRUE(pool.size_controller().resize(2));
    // Nothing running is interrupted: all five workers stay while busy.
    EXPECT_EQ(pool.size(), 5u);

    for (int i = 0; i < 3; ++i) gates.Open(i);
    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.done() == 3; }));
    ASSERT_TRUE(Eventually([&] { return pool.size() == 2; }));
    // Two tasks still run on the two remaining workers, so no queued task started.
    EXPECT_EQ(gates.StartedLocked(), 5);

    gates.Open(3);
    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.StartedTask(5); }));
    EXPECT_FALSE(gates.StartedTask(6));
    for (int i = 0; i < 8; ++i) gates.Open(i);
    pool.wait();
    EXPECT_EQ(pool.size(), 2u);
}

TEST(ThreadPool, ShrinkingIdlePoolEndsOnlyTheSurplus) {
    // Idle workers woken together by a shrink must not all end.
    for (int round = 0; round < 50; ++round) {
        thread_pool pool(5);
        ASSERT_TRUE(pool.size_controller().resize(3));
        Gates gates(3);
        for (int i = 0; i < 3; ++i) pool.schedule(gates.Task(i));
        const bool allStarted = gates.WaitUntil([](Gates& g) { return g.Started() == 3; });
        // A surplus worker that has not run yet still counts until it ends.
        const bool settled = Eventually([&] { return pool.size() == 3; });
        // Let the tasks go before any check can end the test, so the pool
        // can always be shut down.
        for (int i = 0; i < 3; ++i) gates.Open(i);
        pool.wait();
        ASSERT_TRUE(allStarted) << round;
        ASSERT_TRUE(settled) << round;
    }
}

TEST(ThreadPool, GrowingStartsQueuedTasksAtOnce) {
    thread_pool pool(1);
    Gates gates(4);
    for (int i = 0; i < 4; ++i) pool.schedule(gates.Task(i));
    ASSERT_TRUE(gates.WaitUntil([](Gates& g) { return g.Started() == 1; }));

    EXPECT_TRUE(pool.size_controller().resize(4));
    EXPECT_EQ(pool.size(), 4u);
    // No task has ended, yet all four run: the new workers took the queue.
    EXPECT_TRUE(gates.WaitUntil([](Gates& g) { return g.running() == 4; }));
    for (int i = 0; i < 4; ++i) gates.Open(i);
    pool.wait();
}

TEST(ThreadPool, TasksStartInScheduleOrder) {
    thread_pool pool(1);
    std::mutex mutex;
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        pool.schedule([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
        });
    }
    pool.wait();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
}

TEST(ThreadPool, WaitOnIdlePoolReturns) {
    thread_pool pool(3);
    pool.wait();
    thread_pool empty(0);
    empty.wait();
    EXPECT_EQ(pool.active(), 0u);
}

TEST(ThreadPool, WaitReturnsOnlyAfterEveryTaskEnded) {
    thread_pool pool(3);
    std::atomic<int> done{0};
    for (int i = 0; i < 12; ++i) {
        pool.schedule([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
        });
    }
    pool.wait();
    EXPECT_EQ(done.load(), 12);
    EXPECT_TRUE(pool.empty());
}

TEST(ThreadPool, ResizeAfterShutdownFailsAndChangesNothing) {
    thread_pool pool(2);
    pool.shutdown();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_FALSE(pool.size_controller().resize(4));
    EXPECT_EQ(pool.size(), 0u);
}

TEST(ThreadPool, WorkerWhoseTaskThrowsIsReplaced) {
    thread_pool pool(2);
    pool.schedule([] { throw std::runtime_error("task failed"); });
    pool.wait();
    ASSERT_TRUE(Eventually([&] { return pool.size() == 2; }));

    // The pool still runs two tasks at once.
    Gates gates(2);
    pool.schedule(gates.Task(0));
    pool.schedule(gates.Task(1));
    EXPECT_TRUE(gates.WaitUntil([](Gates& g) { return g.running() == 2; }));
    gates.Open(0);
    gates.Open(1);
    pool.wait();
}

TEST(ThreadPool, LastHandleRunsQueuedTasksBeforeEnding) {
    std::atomic<int> done{0};
    {
        thread_pool pool(2);
        thread_pool copy = pool;
        for (int i = 0; i < 10; ++i) copy.schedule([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 10);
}

TEST(ThreadPool, TasksWaitInQueueUntilPoolGetsWorkers) {
    thread_pool pool(0);
    std::atomic<int> done{0};
    pool.schedule([&] { ++done; });
    EXPECT_EQ(pool.pending(), 1u);
    EXPECT_EQ(done.load(), 0);
    pool.size_controller().resize(1);
    pool.wait();
    EXPECT_EQ(done.load(), 1);
}

}  // namespace
