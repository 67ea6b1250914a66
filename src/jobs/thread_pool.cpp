#include "src/jobs/thread_pool.h"

#include <cstdio>
#include <exception>
#include <system_error>

worker_thread::worker_thread(std::shared_ptr<pool_core> core) : m_core(std::move(core)) {}

bool worker_thread::start() {
    try {
        // The thread holds its own object alive until it has reported its end.
        m_thread = std::thread([self = shared_from_this()] { self->run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void worker_thread::join() {
    if (m_thread.joinable()) m_thread.join();
}

void worker_thread::run() {
    bool died = false;
    try {
        while (m_core->execute_task()) {
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pool task ended by an exception: %s\n", e.what());
        died = true;
    } catch (...) {
        std::fprintf(stderr, "pool task ended by an exception\n");
        died = true;
    }
    m_core->worker_ended(shared_from_this(), died);
}

bool pool_core::resize(std::size_t count) {
    std::unique_lock<std::recursive_mutex> lock(m_monitor);
    join_ended_workers(lock);
    return resize_locked(count, lock);
}

bool pool_core::resize_locked(std::size_t count, std::unique_lock<std::recursive_mutex>&) {
    if (m_terminate) return false;
    m_target_count = count;
    if (staying() > count) {
        m_task_or_end.notify_all();
        return true;
    }
    while (staying() < count) {
        auto worker = std::make_shared<worker_thread>(shared_from_this());
        if (!worker->start()) return false;
        ++m_worker_count;
        ++m_active_count;
    }
    return true;
}

bool pool_core::schedule(task_type task) {
    std::lock_guard<std::recursive_mutex> lock(m_monitor);
    m_tasks.push_back(std::move(task));
    m_task_or_end.notify_one();
    return true;
}

void pool_core::wait() {
    std::unique_lock<std::recursive_mutex> lock(m_monitor);
    m_idle_or_ended.wait(lock, [this] { return m_active_count == 0 && m_tasks.empty(); });
}

bool pool_core::execute_task() {
    task_type task;
    {
        std::unique_lock<std::recursive_mutex> lock(m_monitor);
        if (retire_if_surplus()) return false;
        while (m_tasks.empty()) {
            if (retire_if_surplus()) return false;
            --m_active_count;
            m_idle_or_ended.notify_all();
            m_task_or_end.wait(lock);
            ++m_active_count;
        }
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    task();
    return true;
}

bool pool_core::retire_if_surplus() {
    // Counted out at once, under the monitor: workers woken together by a
    // shrink must not all see the old count and all end.
    if (staying() <= m_target_count) return false;
    ++m_retiring;
    return true;
}

void pool_core::worker_ended(const std::shared_ptr<worker_thread>& worker, bool died) {
    std::unique_lock<std::recursive_mutex> lock(m_monitor);
    if (!died) --m_retiring;
    --m_worker_count;
    --m_active_count;
    // Every ended worker is kept until its thread is joined, so no thread of
    // the pool outlives it unjoined.
    m_ended.push_back(worker);
    m_idle_or_ended.notify_all();
    if (died && !m_terminate) resize_locked(staying() + 1, lock);
}

void pool_core::join_ended_workers(std::unique_lock<std::recursive_mutex>&) {
    const auto self = std::this_thread::get_id();
    std::vector<std::shared_ptr<worker_thread>> keep;
    for (auto& w : m_ended) {
        if (w->id() == self) {
            keep.push_back(w);
        } else {
            // An ended worker takes the monitor no more after reporting its end,
            // so joining it here cannot deadlock.
            w->join();
        }
    }
    m_ended.swap(keep);
}

void pool_core::terminate_all_workers(bool wait) {
    std::unique_lock<std::recursive_mutex> lock(m_monitor);
    m_terminate = true;
    m_target_count = 0;
    m_task_or_end.notify_all();
    if (!wait) return;
    // Waiting for the worker count (not only the active count) also catches
    // idle workers that have been woken but not yet ended, so every thread
    // is joined below.
    m_idle_or_ended.wait(lock, [this] { return m_worker_count == 0; });
    join_ended_workers(lock);
}

void pool_core::shutdown() {
    wait();
    terminate_all_workers(true);
}

std::size_t pool_core::size() const {
    std::lock_guard<std::recursive_mutex> lock(m_monitor);
    return staying();
}

std::size_t pool_core::active() const {
    std::lock_guard<std::recursive_mutex> lock(m_monitor);
    return m_active_count;
}

std::size_t pool_core::pending() const {
    std::lock_guard<std::recursive_mutex> lock(m_monitor);
    return m_tasks.size();
}

bool pool_core::empty() const {
    std::lock_guard<std::recursive_mutex> lock(m_monitor);
    return m_tasks.empty();
}

thread_pool::thread_pool(std::size_t initial_threads)
    : m_core(std::make_shared<pool_core>()),
      m_shutdown_controller(static_cast<void*>(nullptr),
                            [core = m_core](void*) { core->shutdown(); }) {
    m_core->resize(initial_threads);
}
