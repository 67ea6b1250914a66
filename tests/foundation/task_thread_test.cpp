#include "src/foundation/task_thread.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/filename.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the hooks saw: which hook ran, in what order, on which thread.
class HookLog {
  public:
    struct Call {
        std::string hook;
        std::thread::id thread;
        long tid;  // the system's number of the thread
    };

    void Add(const std::string& hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({hook, std::this_thread::get_id(), ::syscall(SYS_gettid)});
        changed_.notify_all();
    }
    // Waits until `hook` has been recorded; false after a generous deadline.
    bool WaitFor(const std::string& hook) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return Has(hook); });
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Hooks() {
        std::vector<std::string> hooks;
        for (const Call& call : Calls()) hooks.push_back(call.hook);
        return hooks;
    }

  private:
    bool Has(const std::string& hook) const {
        for (const Call& call : calls_) {
            if (call.hook == hook) return true;
        }
        return false;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

// The toolkit deletes a detached thread's object just before the thread ends;
// a test that ends in between would take the toolkit down while that thread
// still finishes its bookkeeping, so each test waits for the thread to be gone.
bool WaitForThreadEnd(long tid) {
    const wxString task = wxString::Format("/proc/self/task/%ld", tid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wxFileName::DirExists(task)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SetupHook(void* log) { static_cast<HookLog*>(log)->Add("setup"); }
void RunHook(void* log) { static_cast<HookLog*>(log)->Add("run"); }
void TeardownHook(void* log) { static_cast<HookLog*>(log)->Add("teardown"); }

// A task thread that reports when the toolkit deletes it.
class ObservedTaskThread : public TaskThread {
  public:
    using TaskThread::TaskThread;
    ~ObservedTaskThread() override { static_cast<HookLog*>(log)->Add("deleted"); }
    void* log = nullptr;
};

TEST(TaskThread, RunOnlyThreadRunsOnceOnAnotherThreadAndFreesItself) {
    HookLog log;
    auto* thread = new ObservedTaskThread(&log, RunHook, nullptr, nullptr);
    thread->log = &log;
    ASSERT_EQ(thread->Execute(), wxTHREAD_NO_ERROR);

    ASSERT_TRUE(log.WaitFor("deleted"));
    const std::vector<HookLog::Call> calls = log.Calls();
    EXPECT_TRUE(WaitForThreadEnd(calls.back().tid));
    ASSERT_EQ(log.Hooks(), (std::vector<std::string>{"run", "deleted"}));
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].thread, calls[0].thread);
}

TEST(TaskThread, SetupRunsInTheConstructorAndTeardownAfterRunOnTheSameThread) {
    HookLog log;
    auto* thread = new TaskThread(&log, RunHook, SetupHook, TeardownHook);
    // Before the thread starts, only setup has run, on this thread.
    const std::vector<HookLog::Call> beforeStart = log.Calls();
    ASSERT_EQ(beforeStart.size(), 1u);
    EXPECT_EQ(beforeStart[0].hook, "setup");
    EXPECT_EQ(beforeStart[0].thread, std::this_thread::get_id());

    ASSERT_EQ(thread->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(log.WaitFor("teardown"));
    const std::vector<HookLog::Call> calls = log.Calls();
    EXPECT_TRUE(WaitForThreadEnd(calls.back().tid));
    ASSERT_EQ(log.Hooks(), (std::vector<std::string>{"setup", "run", "teardown"}));
    EXPECT_NE(calls[1].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[2].thread, calls[1].thread);
}

TEST(TaskThread, NullRunEndsAtOnceAndStillTearsDown) {
    HookLog log;
    auto* thread = new TaskThread(&log, nullptr, SetupHook, TeardownHook);
    ASSERT_EQ(thread->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(log.WaitFor("teardown"));
    const std::vector<HookLog::Call> calls = log.Calls();
    EXPECT_TRUE(WaitForThreadEnd(calls.back().tid));
    ASSERT_EQ(log.Hooks(), (std::vector<std::string>{"setup", "teardown"}));
    EXPECT_NE(calls[1].thread, std::this_thread::get_id());
}

#if defined(__SANITIZE_THREAD__)
TEST(TaskThread, ThreadThatCannotStartTearsDownOnceOnTheCreatingThread) {
    GTEST_SKIP() << "the sanitizer owns thread creation; cannot make it fail here";
}
#else
// While set, every new thread fails to start as when the system is out of
// threads. The toolkit creates its threads through the C library's call, which
// this program's own definition below takes the place of.
std::atomic<bool> gRefuseThreads{false};

TEST(TaskThread, ThreadThatCannotStartTearsDownOnceOnTheCreatingThread) {
    HookLog log;
    auto* thread = new TaskThread(&log, RunHook, SetupHook, TeardownHook);
    gRefuseThreads = true;
    const wxThreadError result = thread->Execute();
    gRefuseThreads = false;

    EXPECT_NE(result, wxTHREAD_NO_ERROR);
    // Teardown has already run, here, so whoever setup told to wait is released.
    const std::vector<HookLog::Call> calls = log.Calls();
    ASSERT_EQ(log.Hooks(), (std::vector<std::string>{"setup", "teardown"}));
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
}
#endif

}  // namespace

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (gRefuseThreads) return EAGAIN;
    return real(thread, attr, start, arg);
}
#endif
