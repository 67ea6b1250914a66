// The pool task of one download: never two jobs on one record.
#include "src/jobs/download_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "src/foundation/download_user_data.h"
#include "src/jobs/job_states.h"

namespace {

// A stand-in download job: counts its runs and how many run at once for one
// record, and blocks until the test lets the current run end.
struct FakeJob {
    std::mutex mutex;
    std::condition_variable changed;
    int runs = 0;
    int running = 0;
    int maxRunning = 0;
    int released = 0;  // runs allowed to end
    // Status the running job leaves behind when it ends (as a download ending
    // finished or paused would).
    wxString statusAtEnd;

    static FakeJob* current;

    static void Run(void* userData) {
        FakeJob& job = *current;
        auto* record = static_cast<DownloadUserData*>(userData);
        std::unique_lock<std::mutex> lock(job.mutex);
        const int mine = job.runs++;
        ++job.running;
        if (job.running > job.maxRunning) job.maxRunning = job.running;
        job.changed.notify_all();
        job.changed.wait(lock, [&] { return job.released > mine; });
        --job.running;
        if (!job.statusAtEnd.empty()) record->SetStatus(job.statusAtEnd);
        job.changed.notify_all();
    }

    template <class Pred>
    bool WaitUntil(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), pred);
    }

    int Runs() {
        std::lock_guard<std::mutex> lock(mutex);
        return runs;
    }

    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        ++released;
        changed.notify_all();
    }
};

FakeJob* FakeJob::current = nullptr;

// Waits until only the blocked job is left in the pool: the extra jobs have
// been taken and have ended.
bool OnlyOneJobLeft() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (kDownloadThreadPool.pending() != 0 || kDownloadThreadPool.active() != 1) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class DownloadPoolTest : public testing::Test {
  protected:
    void SetUp() override {
        FakeJob::current = &job;
        _DoMenuConvert = &FakeJob::Run;
        kConvertBreakForClose = false;
        kDownloadThreadPool.size_controller().resize(3);
        record.SetStatus(kDownloading);
    }
    void TearDown() override {
        kDownloadThreadPool.wait();
        _DoMenuConvert = nullptr;
        FakeJob::current = nullptr;
        kConvertBreakForClose = false;
    }

    FakeJob job;
    DownloadUserData record;
};

TEST_F(DownloadPoolTest, ResumeDuringRunningJobRunsOnceMoreAfterIt) {
    ScheduleDownload(&record);
    ASSERT_TRUE(job.WaitUntil([&] { return job.running == 1; }));
    EXPECT_TRUE(IsDownloadJobRunning(&record));

    // A pause and a resume before the job noticed the pause: a second job.
    ScheduleDownload(&record);
    ScheduleDownload(&record);
    // The extra jobs end at once on the other workers instead of starting a
    // second download of the same file.
    ASSERT_TRUE(OnlyOneJobLeft());
    EXPECT_EQ(job.Runs(), 1);

    job.Release();
    ASSERT_TRUE(job.WaitUntil([&] { return job.runs == 2; }));
    job.Release();
    kDownloadThreadPool.wait();

    EXPECT_EQ(job.runs, 2);
    EXPECT_EQ(job.maxRunning, 1);
    EXPECT_FALSE(IsDownloadJobRunning(&record));
}

TEST_F(DownloadPoolTest, NoSecondRunWhenFirstJobFinishedTheFile) {
    job.statusAtEnd = kDownloadFinished;
    ScheduleDownload(&record);
    ASSERT_TRUE(job.WaitUntil([&] { return job.running == 1; }));
    ScheduleDownload(&record);
    ASSERT_TRUE(OnlyOneJobLeft());
    job.Release();
    kDownloadThreadPool.wait();
    EXPECT_EQ(job.runs, 1);
    EXPECT_FALSE(IsDownloadJobRunning(&record));
}

TEST_F(DownloadPoolTest, FinishedOrRemovedTaskIsNotDownloadedAgain) {
    record.SetStatus(kDownloadFinished);
    ScheduleDownload(&record);
    kDownloadThreadPool.wait();

    DownloadUserData removed;
    removed.removed = true;
    removed.SetStatus(kDownloadPause);
    ScheduleDownload(&removed);
    kDownloadThreadPool.wait();
    EXPECT_EQ(job.runs, 0);
}

TEST_F(DownloadPoolTest, JobsOfDifferentRecordsRunSideBySide) {
    DownloadUserData other;
    other.SetStatus(kDownloading);
    ScheduleDownload(&record);
    ScheduleDownload(&other);
    EXPECT_TRUE(job.WaitUntil([&] { return job.running == 2; }));
    job.Release();
    job.Release();
    kDownloadThreadPool.wait();
    EXPECT_EQ(job.runs, 2);
}

TEST_F(DownloadPoolTest, NoSecondRunWhenProgramCloses) {
    ScheduleDownload(&record);
    ASSERT_TRUE(job.WaitUntil([&] { return job.running == 1; }));
    ScheduleDownload(&record);
    ASSERT_TRUE(OnlyOneJobLeft());
    kConvertBreakForClose = true;
    job.Release();
    kDownloadThreadPool.wait();
    EXPECT_EQ(job.runs, 1);
}

}  // namespace
