#pragma once
// The download pool: a fixed set of worker threads that take tasks from one
// first-in, first-out queue. Each task runs to its end on the worker that took
// it; nothing interrupts a running task, so the worker count bounds how many
// downloads run at the same time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class pool_core;

// One worker thread. It shares ownership of the core; the core keeps a worker
// only after it has ended, until its thread has been joined.
class worker_thread : public std::enable_shared_from_this<worker_thread> {
  public:
    explicit worker_thread(std::shared_ptr<pool_core> core);
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Starts the thread; false when the system refuses a new thread.
    bool start();
    void join();
    std::thread::id id() const { return m_thread.get_id(); }

  private:
    void run();

    std::shared_ptr<pool_core> m_core;
    std::thread m_thread;
};

class pool_core : public std::enable_shared_from_this<pool_core> {
  public:
    using task_type = std::function<void()>;

    pool_core() = default;
    pool_core(const pool_core&) = delete;
    pool_core& operator=(const pool_core&) = delete;

    bool resize(std::size_t count);
    bool schedule(task_type task);
    void wait();
    void shutdown();

    std::size_t size() const;
    std::size_t active() const;
    std::size_t pending() const;
    bool empty() const;

  private:
    friend class worker_thread;

    // Fetches the next task and runs it outside the monitor; false when the
    // calling worker is surplus and must end. An exception from the task
    // passes through.
    bool execute_task();
    // True when the calling worker is surplus; it is then counted out.
    bool retire_if_surplus();
    std::size_t staying() const { return m_worker_count - m_retiring; }
    void worker_ended(const std::shared_ptr<worker_thread>& worker, bool died);
    bool resize_locked(std::size_t count, std::unique_lock<std::recursive_mutex>& lock);
    void terminate_all_workers(bool wait);
    // Joins the ended workers other than the calling thread.
    void join_ended_workers(std::unique_lock<std::recursive_mutex>& lock);

    // The monitor is recursive because a dying worker resizes the pool while
    // it already holds it. It guards every field below.
    mutable std::recursive_mutex m_monitor;
    std::condition_variable_any m_task_or_end;
    std::condition_variable_any m_idle_or_ended;
    std::size_t m_worker_count = 0;  // threads started and not yet ended
    std::size_t m_retiring = 0;      // of those, surplus workers on their way out
    std::size_t m_target_count = 0;
    std::size_t m_active_count = 0;
    std::deque<task_type> m_tasks;
    bool m_terminate = false;
    // Workers whose thread body has returned (or is about to) and whose thread
    // object still has to be joined.
    std::vector<std::shared_ptr<worker_thread>> m_ended;
};

// A handle on a pool. Copies share one core; when the last handle goes, the
// pool waits for its tasks and ends all its workers.
class thread_pool {
  public:
    using task_type = pool_core::task_type;

    class size_controller_type {
      public:
        explicit size_controller_type(std::shared_ptr<pool_core> core) : m_core(std::move(core)) {}
        // Sets the number of workers. Growing creates the new workers at once;
        // shrinking lets running tasks finish and ends the surplus workers as
        // they look for their next task. False once the pool is shutting down
        // or when a thread cannot be created (the workers made so far stay).
        bool resize(std::size_t count) { return m_core->resize(count); }
        std::size_t size() const { return m_core->size(); }

      private:
        std::shared_ptr<pool_core> m_core;
    };

    explicit thread_pool(std::size_t initial_threads = 0);

    size_controller_type size_controller() { return size_controller_type(m_core); }
    // Appends a task to the queue and wakes one idle worker; always true.
    bool schedule(task_type task) { return m_core->schedule(std::move(task)); }
    // Blocks until the queue is empty and no worker is active.
    void wait() const { m_core->wait(); }
    // Waits for the tasks, then ends and joins every worker. Later resizes fail.
    void shutdown() { m_core->shutdown(); }

    std::size_t size() const { return m_core->size(); }
    std::size_t active() const { return m_core->active(); }
    std::size_t pending() const { return m_core->pending(); }
    bool empty() const { return m_core->empty(); }

  private:
    std::shared_ptr<pool_core> m_core;
    // Its deleter shuts the pool down when the last handle is destroyed.
    std::shared_ptr<void> m_shutdown_controller;
};
