// The download job's progress hook: texts, rate samples, stop branch.
#include <gtest/gtest.h>

#include <cstdint>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_job.h"
#include "src/jobs/job_states.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/gui_wait.h"

namespace {

// Binary units: the hook's texts divide by 1024, so 1 * MiB shows as 1.0MB and 512 * KiB as
// 512.0KB.
constexpr double KiB = 1024.0;
constexpr double MiB = 1024.0 * 1024.0;
constexpr double GiB = 1024.0 * MiB;

// The time the job's clock reads, set by hand in each test; one unit is one second in the rates
// shown, as 1000 to 1001 turns 512 KiB into 512.0KB/s.
std::int64_t gNow = 0;
std::int64_t TestClock() { return gNow; }

// A clock that pauses this task as it is read, as the user's Pause does
// (the status first, then the sample cleared): the moment between a
// report's look at the status and its sample.
DownloadUserData* gPausedByTheClock = nullptr;
// Only a task still downloading is switched to paused, and only then is its sample cleared; the
// report still gets gNow and carries on as if nothing happened.
std::int64_t PausingClock() {
    if (gPausedByTheClock->ReplaceStatus(kDownloading, kDownloadPause))
        gPausedByTheClock->ResetLastSample();
    return gNow;
}

class DownloadProgressTest : public testing::Test {
  protected:
    // The hook reads time through the test clock, and the stored task "first" gives row 0 a place
    // for StoredProcess to read; TearDown hands the job nullptr to drop the test clock and
    // destroys the owner window.
    void SetUp() override {
        SetDownloadJobClock(&TestClock);
        kConvertBreakForClose = false;
        folders.AddStoredTask("first");
        owner = new jobtest::CellCollector();
        record.owner = owner;
        record.row = 0;
        record.SetStatus(kDownloading);
    }
    void TearDown() override {
        jobtest::DestroyWindow(owner);
        SetDownloadJobClock(nullptr);
        kConvertBreakForClose = false;
    }

    // Every cell refresh queued so far, in order: a marker queued behind them
    // arrives last, so nothing queued earlier can still be on its way.
    std::vector<jobtest::Cell> Cells() {
        // State -1 is one no job sends, so its arrival means every earlier refresh has been
        // delivered; it is then popped and the collector cleared, so each call returns only the
        // cells new since the last.
        auto* marker = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
        marker->state = -1;
        wxQueueEvent(owner, marker);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return !owner->cells.empty() && owner->cells.back().state == -1; }));
        std::vector<jobtest::Cell> cells = owner->cells;
        cells.pop_back();
        owner->cells.clear();
        return cells;
    }

    wxString OnlyText() {
        const auto cells = Cells();
        EXPECT_EQ(cells.size(), 1u);
        // An empty text when nothing arrived lets the test go on after the size check has failed.
        return cells.empty() ? wxString() : cells[0].text;
    }

    jobtest::AppFolders folders;
    jobtest::CellCollector* owner = nullptr;
    DownloadUserData record;
};

TEST_F(DownloadProgressTest, RateAndRemainingTimeOfTenMiBExample) {
    // Bytes go from 512 KiB to 1 MiB in one second, a rate of 512 KiB/s; the 9 MiB left take 18
    // seconds, and 1 of 10 MiB is 10 percent.
    record.SetLastSample({1000, static_cast<std::int64_t>(512 * KiB)});
    gNow = 1001;
    // 0 lets the library go on; each stop branch tested below returns -1.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 1 * MiB, 10 * MiB, 0), 0);

    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].state, KbGridCellRenderCommandEvent::kProgress);
    EXPECT_EQ(cells[0].text, "1.0MB / 10.0MB, 512.0KB/s, 18 seconds remaining");
    EXPECT_EQ(cells[0].percent, 10);
    EXPECT_EQ(cells[0].row, 0);
    EXPECT_EQ(cells[0].column, 3);
    EXPECT_EQ(cells[0].record, &record);
}

TEST_F(DownloadProgressTest, FirstReportsCarryNoRateUntilASecondPassed) {
    gNow = 5000;
    // With no sample yet, this report takes one at 100 KiB and time 5000; the report in the same
    // second does not renew it.
    ZarodIvoruzazDoProgress(&record, 100 * KiB, 1 * MiB, 0);
    EXPECT_EQ(OnlyText(), "100.0KB / 1.0MB");
    ZarodIvoruzazDoProgress(&record, 200 * KiB, 1 * MiB, 0);
    EXPECT_EQ(OnlyText(), "200.0KB / 1.0MB");

    gNow = 5001;
    // 300 − 100 = 200 KiB in one second; 724 KiB left at 200 KiB/s is 3.6, shown as 3.
    ZarodIvoruzazDoProgress(&record, 300 * KiB, 1 * MiB, 0);
    EXPECT_EQ(OnlyText(), "300.0KB / 1.0MB, 200.0KB/s, 3 seconds remaining");
}

TEST_F(DownloadProgressTest, ResumedTaskShowsOldRateUntilNewSample) {
    record.SetSpeedText(", 1.0MB/s, 9 seconds remaining");
    record.ResetLastSample();
    gNow = 7000;
    // Without a sample, the report reuses the speed text kept on the record from before.
    ZarodIvoruzazDoProgress(&record, 1 * MiB, 10 * MiB, 0);
    EXPECT_EQ(OnlyText(), "1.0MB / 10.0MB, 1.0MB/s, 9 seconds remaining");
}

TEST_F(DownloadProgressTest, SampleAfterAGapGivesRatePerSecond) {
    // Four seconds without a report (a stalled transfer): the sample is
    // still renewed and the rate divided by the seconds elapsed.
    record.SetLastSample({1000, 0});
    gNow = 1004;
    // 4 MiB over 1004 − 1000 is 1 MiB/s; the 96 MiB left take 96 s, shown in whole minutes as 1.
    ZarodIvoruzazDoProgress(&record, 4 * MiB, 100 * MiB, 0);
    EXPECT_EQ(OnlyText(), "4.0MB / 100.0MB, 1.0MB/s, 1 minutes remaining");
    const auto sample = record.GetLastSample();
    EXPECT_EQ(sample.time, 1004);
    EXPECT_EQ(sample.bytes, static_cast<std::int64_t>(4 * MiB));

    // The rate keeps following the transfer afterwards.
    gNow = 1005;
    // Measured from the renewed sample: 2 MiB in one second, 94 MiB left, 47 seconds.
    ZarodIvoruzazDoProgress(&record, 6 * MiB, 100 * MiB, 0);
    EXPECT_EQ(OnlyText(), "6.0MB / 100.0MB, 2.0MB/s, 47 seconds remaining");
}

TEST_F(DownloadProgressTest, APauseWhileAReportIsUnderWayLeavesTheSampleCleared) {
    // A later start measures its rate from its own first report, not from a
    // sample of before the pause.
    const struct {
        const char* name;
        DownloadUserData::RateSample before;
    } cases[] = {{"no sample yet", {0, 0}}, {"a sample to renew", {1000, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.SetStatus(kDownloading);
        record.SetLastSample(c.before);
        gPausedByTheClock = &record;
        SetDownloadJobClock(&PausingClock);
        gNow = 1002;
        // The clock, read inside this call, pauses the task after the report has checked the
        // status; the sample must still end cleared, even in the second case where the report
        // would renew it at 1002.
        ZarodIvoruzazDoProgress(&record, 1 * MiB, 10 * MiB, 0);
        SetDownloadJobClock(&TestClock);
        EXPECT_EQ(record.GetStatus(), kDownloadPause);
        EXPECT_EQ(record.GetLastSample().time, 0);
        // Drains whatever cell the report queued, so the next case starts with none.
        Cells();
    }
}

TEST_F(DownloadProgressTest, RateOfFileBeyondFourGiB) {
    record.SetLastSample({1000, static_cast<std::int64_t>(3 * GiB)});
    gNow = 1001;
    // Counts beyond 32 bits: 2 MiB in one second, 2046 MiB left is 1023 s, shown as 17 minutes.
    ZarodIvoruzazDoProgress(&record, 3 * GiB + 2 * MiB, 5 * GiB, 0);
    EXPECT_EQ(OnlyText(), "3.0GB / 5.0GB, 2.0MB/s, 17 minutes remaining");
}

TEST_F(DownloadProgressTest, LastByteIsReportedAsProgressOnlyTheJobFinishesTheTask) {
    // The file is finished only once the library says it is written (the
    // job's end); the last byte alone is progress.
    gNow = 9000;
    // Done equal to total still gives a progress cell at 100 percent, the status stays downloading
    // and nothing is stored.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 2 * MiB, 2 * MiB, 0), 0);
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].state, KbGridCellRenderCommandEvent::kProgress);
    EXPECT_EQ(cells[0].percent, 100);
    EXPECT_EQ(cells[0].text, "2.0MB / 2.0MB");
    EXPECT_EQ(record.GetStatus(), kDownloading);
    EXPECT_EQ(folders.StoredProcess(0), "");
}

TEST_F(DownloadProgressTest, PauseStoresPercentAndSizesAndAborts) {
    record.SetStatus(kDownloadPause);
    // 84 of 200 MiB is 42 percent, stored as percent, colon, then the sizes; a pause queues no
    // cell from the hook.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 84 * MiB, 200 * MiB, 0), -1);
    EXPECT_EQ(folders.StoredProcess(0), "42:84.0MB / 200.0MB");
    EXPECT_TRUE(Cells().empty());
    EXPECT_EQ(record.GetStatus(), kDownloadPause);
}

TEST_F(DownloadProgressTest, ProgressIsStoredUnderTheTasksCurrentRow) {
    folders.AddStoredTask("second");
    record.row = 1;
    record.SetStatus(kDownloadPause);
    // The store is written under record.row, so row 1 gets 25 percent and row 0 stays empty.
    ZarodIvoruzazDoProgress(&record, 1 * MiB, 4 * MiB, 0);
    EXPECT_EQ(folders.StoredProcess(0), "");
    EXPECT_EQ(folders.StoredProcess(1), "25:1.0MB / 4.0MB");
}

TEST_F(DownloadProgressTest, RemovedTaskStoresNothingAndAborts) {
    record.removed = true;
    // Removed first, then paused, as the task window does; -1 comes back with nothing stored.
    record.SetStatus(kDownloadPause);
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 1 * MiB, 4 * MiB, 0), -1);
    EXPECT_EQ(folders.StoredProcess(0), "");
    EXPECT_TRUE(Cells().empty());
}

TEST_F(DownloadProgressTest, CloseFlagStoresProgressAndAborts) {
    kConvertBreakForClose = true;
    // Close stores 3 of 4 MiB as 75 percent and leaves the status downloading.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 3 * MiB, 4 * MiB, 0), -1);
    EXPECT_EQ(folders.StoredProcess(0), "75:3.0MB / 4.0MB");
    EXPECT_TRUE(Cells().empty());
    EXPECT_EQ(record.GetStatus(), kDownloading);
}

TEST_F(DownloadProgressTest, StopFlagsActWhileTheSizeIsUnknownAndKeepTheStoredProgress) {
    // Connecting, waiting for the answer or a body of unknown length: the
    // library reports a total of 0, and every stop still aborts at once.
    struct Case {
        const char* name;
        bool pause;
        bool close;
        bool removed;
        double done;
    };
    const Case cases[] = {
        {"pause while connecting", true, false, false, 0},
        {"pause of a resumed task before the answer", true, false, false, 84 * MiB},
        {"pause in a body of unknown length", true, false, false, 3 * MiB},
        {"close while connecting", false, true, false, 0},
        {"close in a body of unknown length", false, true, false, 3 * MiB},
        {"delete while connecting", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kConfig->SetLastProcess("42:84.0MB / 200.0MB", 0);
        record.SetStatus(c.pause ? kDownloadPause : kDownloading);
        record.removed = c.removed;
        kConvertBreakForClose = c.close;
        // With a total of 0 there is no percent to store, so the progress stored earlier stays as
        // it was while each stop still returns -1.
        EXPECT_EQ(ZarodIvoruzazDoProgress(&record, c.done, 0, 0), -1);
        EXPECT_EQ(folders.StoredProcess(0), "42:84.0MB / 200.0MB");
        EXPECT_TRUE(Cells().empty());
    }
}

TEST_F(DownloadProgressTest, WhileTheSizeIsUnknownTheCellShowsTheBytesSoFar) {
    gNow = 3000;
    // No bytes and no size: nothing to show, so no cell is queued.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 0, 0, 0), 0);
    EXPECT_TRUE(Cells().empty()) << "nothing has arrived yet";

    // The size unknown, the text holds only the bytes so far and the percent stays 0.
    EXPECT_EQ(ZarodIvoruzazDoProgress(&record, 1.5 * MiB, 0, 0), 0);
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].state, KbGridCellRenderCommandEvent::kProgress);
    EXPECT_EQ(cells[0].text, "1.5MB");
    EXPECT_EQ(cells[0].percent, 0);
    EXPECT_EQ(record.GetStatus(), kDownloading);
    EXPECT_EQ(folders.StoredProcess(0), "");
    // No rate sample is taken without a size to go with it.
    EXPECT_EQ(record.GetLastSample().time, 0);
}

TEST_F(DownloadProgressTest, PausedStateIsReportedOnlyForTasksNotRemoved) {
    // A task not removed gets one paused cell with empty text and percent 0; once removed, nothing
    // is queued.
    HandleStopConvert(&record);
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].state, KbGridCellRenderCommandEvent::kPaused);
    EXPECT_EQ(cells[0].text, "");
    EXPECT_EQ(cells[0].percent, 0);

    record.removed = true;
    HandleStopConvert(&record);
    EXPECT_TRUE(Cells().empty());
}

TEST_F(DownloadProgressTest, LogEntryHoldsStatusEmptyTextAndCode) {
    WriteMsgToLogFile("Fail", "", 2);
    const std::string log = folders.LogText();
    ASSERT_GE(log.size(), 11u);
    // "# HH:MM:SS " then the message.
    EXPECT_EQ(log.substr(0, 2), "# ");
    // Index 10 skips "# " and the eight characters of HH:MM:SS, leaving a space, the status, the
    // text in brackets and the code in brackets.
    EXPECT_EQ(log.substr(10), " Fail [] [2]\n");
}

}  // namespace
