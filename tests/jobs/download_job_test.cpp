// The download job end to end: the pool, the real library and the local fake
// network, with the progress cells, the store and the log it leaves behind.
#include "src/jobs/download_job.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdio>
#include <regex>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"

namespace {

using testsupport::FakeResponse;

constexpr const char* kMediaHost = "media.example.test";
constexpr const char* kMediaPath = "/files/clip.mp4";

class DownloadJobTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        kDownloadService = CreateClipcoreService();
        _DoMenuConvert = ZARODIVORUZAZ_DoMenuConvert;
        kDownloadThreadPool.size_controller().resize(2);
    }
    static void TearDownTestSuite() {
        kDownloadThreadPool.wait();
        FreeClipcoreService(kDownloadService);
        kDownloadService = nullptr;
        _DoMenuConvert = nullptr;
    }

    void SetUp() override {
        kConvertBreakForClose = false;
        ProxyInfo proxy;
        proxy.address = "127.0.0.1";
        proxy.port = std::to_string(net.Port());
        kConfig->SetLastProxy(proxy);
        folders.AddStoredTask("clip");

        owner = new jobtest::CellCollector();
        wxMkdir(folders.dir() + "/out");
        record.pageUrl = "http://video.example.test/watch/7";
        record.mediaUrl = wxString("http://") + kMediaHost + kMediaPath;
        // Backslashes in the folder are read as slashes.
        record.outputDir = folders.dir() + "\\out";
        record.name = "clip";
        record.type = "(1)";
        record.suffix = ".mp4";
        record.owner = owner;
        record.row = 0;
        record.SetStatus(kDownloading);
    }

    void TearDown() override {
        EXPECT_TRUE(WaitForJobEnd());
        jobtest::DestroyWindow(owner);
        kConvertBreakForClose = false;
    }

    wxString OutputFile() const { return folders.dir() + "/out/clip(1).mp4"; }

    // Runs the toolkit's events (the cells may pause or delete the task)
    // until the job has given the record back and every cell has arrived.
    bool WaitForJobEnd() {
        const bool ended = testsupport::WaitFor(
            [&] {
                return !IsDownloadJobRunning(&record) && kDownloadThreadPool.active() == 0 &&
                       kDownloadThreadPool.pending() == 0;
            },
            120000);
        auto* marker = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
        marker->state = -1;
        wxQueueEvent(owner, marker);
        testsupport::WaitFor(
            [&] { return !owner->cells.empty() && owner->cells.back().state == -1; });
        if (!owner->cells.empty() && owner->cells.back().state == -1) owner->cells.pop_back();
        return ended;
    }

    void Download() {
        ScheduleDownload(&record);
        ASSERT_TRUE(WaitForJobEnd());
    }

    // The states of the cells that arrived, in order, with repeats of the
    // progress state folded into one.
    std::vector<int> States() const {
        std::vector<int> out;
        for (const auto& c : owner->cells) {
            if (!out.empty() && out.back() == c.state && c.state == 1) continue;
            out.push_back(c.state);
        }
        return out;
    }

    // Serves a file slowly enough that a pause from the first cell arrives
    // while it is still running.
    void ServeSlowly(uint64_t size) {
        FakeResponse slow = FakeResponse::Generated(size);
        slow.bytesPerSecond = 256 * 1024;
        net.Serve(kMediaHost, kMediaPath, slow);
    }

    jobtest::AppFolders folders;
    testsupport::FakeNetwork net;
    jobtest::CellCollector* owner = nullptr;
    DownloadUserData record;
};

TEST_F(DownloadJobTest, CompleteFileEndsFinishedWithStoreAndLog) {
    const uint64_t size = 300000;
    net.Serve(kMediaHost, kMediaPath, FakeResponse::Generated(size));
    Download();

    EXPECT_EQ(jobtest::ReadFile(OutputFile()), testsupport::GeneratedBody(0, size));
    // The last byte is reported once, however often the transfer repeats it.
    int finished = 0;
    for (const auto& c : owner->cells)
        finished += c.state == KbGridCellRenderCommandEvent::kFinished;
    EXPECT_EQ(finished, 1);
    ASSERT_GE(owner->cells.size(), 2u);
    const auto& last = owner->cells.back();
    const auto& beforeLast = owner->cells[owner->cells.size() - 2];
    EXPECT_EQ(beforeLast.state, KbGridCellRenderCommandEvent::kProgress);
    EXPECT_EQ(beforeLast.text.BeforeFirst(','), "293.0KB / 293.0KB");
    EXPECT_EQ(beforeLast.percent, 100);
    EXPECT_EQ(last.state, KbGridCellRenderCommandEvent::kFinished);
    EXPECT_EQ(last.text, "Finished");
    EXPECT_EQ(last.percent, 100);
    EXPECT_EQ(record.GetStatus(), kDownloadFinished);
    EXPECT_EQ(folders.StoredProcess(0), "100:Finished");
    EXPECT_TRUE(std::regex_match(folders.LogText(),
                                 std::regex("# \\d\\d:\\d\\d:\\d\\d Finished \\[\\] \\[0\\]\n")))
        << folders.LogText();
}

TEST_F(DownloadJobTest, FileOfUnknownLengthEndsFinished) {
    // The answer never announces the size: the library's result alone says
    // that the file is complete.
    const struct {
        const char* name;
        testsupport::Framing framing;
    } cases[] = {{"chunked", testsupport::Framing::kChunked},
                 {"ended by closing the connection", testsupport::Framing::kClose}};
    const uint64_t size = 300000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxRemoveFile(OutputFile());
        owner->cells.clear();
        record.SetStatus(kDownloading);
        kConfig->SetLastProcess("", 0);
        FakeResponse unknown = FakeResponse::Generated(size);
        unknown.framing = c.framing;
        net.Serve(kMediaHost, kMediaPath, unknown);
        Download();

        EXPECT_EQ(jobtest::ReadFile(OutputFile()), testsupport::GeneratedBody(0, size));
        EXPECT_EQ(States().back(), KbGridCellRenderCommandEvent::kFinished);
        int finished = 0;
        for (const auto& cell : owner->cells) {
            finished += cell.state == KbGridCellRenderCommandEvent::kFinished;
        }
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(owner->cells.back().text, "Finished");
        EXPECT_EQ(owner->cells.back().percent, 100);
        EXPECT_EQ(record.GetStatus(), kDownloadFinished);
        EXPECT_EQ(folders.StoredProcess(0), "100:Finished");
    }
    EXPECT_TRUE(std::regex_match(
        folders.LogText(), std::regex("(# \\d\\d:\\d\\d:\\d\\d Finished \\[\\] \\[0\\]\n){2}")))
        << folders.LogText();
}

TEST_F(DownloadJobTest, LastWriteThatFailsEndsFailedAndNothingIsStoredAsFinished) {
    // Every byte arrives, and the file cannot take them: a device that is
    // always full fails the write when the library writes its last buffer.
    std::FILE* full = std::fopen("/dev/full", "ab+");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full to write to";
    std::fclose(full);
    record.outputDir = "/dev";
    record.name = "full";
    record.type = "";
    record.suffix = "";
    net.Serve(kMediaHost, kMediaPath, FakeResponse::Generated(1000));
    Download();

    ASSERT_FALSE(owner->cells.empty());
    for (const auto& c : owner->cells) EXPECT_NE(c.state, KbGridCellRenderCommandEvent::kFinished);
    EXPECT_EQ(owner->cells.back().state, KbGridCellRenderCommandEvent::kFailed);
    EXPECT_EQ(record.GetStatus(), kDownloading);
    EXPECT_EQ(folders.StoredProcess(0), "");
    EXPECT_TRUE(std::regex_match(folders.LogText(),
                                 std::regex("# \\d\\d:\\d\\d:\\d\\d Fail \\[\\] \\[2\\]\n")))
        << folders.LogText();
}

TEST_F(DownloadJobTest, BrokenConnectionEndsFailedAndKeepsStatus) {
    FakeResponse cut = FakeResponse::Generated(300000);
    cut.dropAfterBytes = 100000;
    net.Serve(kMediaHost, kMediaPath, cut);
    Download();

    ASSERT_FALSE(owner->cells.empty());
    EXPECT_EQ(owner->cells.back().state, KbGridCellRenderCommandEvent::kFailed);
    EXPECT_EQ(owner->cells.back().text, "");
    EXPECT_EQ(owner->cells.back().percent, 0);
    EXPECT_EQ(record.GetStatus(), kDownloading);
    EXPECT_EQ(folders.StoredProcess(0), "");
    EXPECT_TRUE(std::regex_match(folders.LogText(),
                                 std::regex("# \\d\\d:\\d\\d:\\d\\d Fail \\[\\] \\[2\\]\n")))
        << folders.LogText();
    // The bytes that arrived stay for a later resume.
    EXPECT_EQ(jobtest::ReadFile(OutputFile()), testsupport::GeneratedBody(0, 100000));
}

TEST_F(DownloadJobTest, FolderThatCannotBeWrittenEndsFailedWithCodeFour) {
    record.outputDir = folders.dir() + "/missing/deeper";
    net.Serve(kMediaHost, kMediaPath, FakeResponse::Generated(1000));
    Download();

    EXPECT_EQ(States(), std::vector<int>{KbGridCellRenderCommandEvent::kFailed});
    EXPECT_TRUE(std::regex_match(folders.LogText(),
                                 std::regex("# \\d\\d:\\d\\d:\\d\\d Fail \\[\\] \\[4\\]\n")))
        << folders.LogText();
    EXPECT_TRUE(net.HttpRequests().empty());
}

TEST_F(DownloadJobTest, PauseStoresProgressAndReportsPausedState) {
    ServeSlowly(2 * 1024 * 1024);
    owner->onCell = [&](const jobtest::Cell& c) {
        if (c.state == KbGridCellRenderCommandEvent::kProgress) record.SetStatus(kDownloadPause);
    };
    Download();

    EXPECT_EQ(States().back(), KbGridCellRenderCommandEvent::kPaused);
    const std::string stored = folders.StoredProcess(0).utf8_string();
    EXPECT_TRUE(std::regex_match(stored, std::regex("\\d+:\\d+\\.\\dK?B / 2\\.0MB"))) << stored;
    EXPECT_EQ(folders.LogText(), "");
    const auto size = jobtest::ReadFile(OutputFile()).size();
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, 2u * 1024 * 1024);
}

TEST_F(DownloadJobTest, PauseThenResumeCompletesFileByteExact) {
    const uint64_t size = 2 * 1024 * 1024;
    ServeSlowly(size);
    owner->onCell = [&](const jobtest::Cell& c) {
        if (c.state == KbGridCellRenderCommandEvent::kProgress) record.SetStatus(kDownloadPause);
    };
    Download();
    const auto partial = jobtest::ReadFile(OutputFile()).size();
    ASSERT_LT(partial, size);

    // Resume as the task window does, now at full speed.
    owner->onCell = nullptr;
    net.Serve(kMediaHost, kMediaPath, FakeResponse::Generated(size));
    record.ResetLastSample();
    record.SetStatus(kDownloading);
    Download();

    EXPECT_EQ(jobtest::ReadFile(OutputFile()), testsupport::GeneratedBody(0, size));
    EXPECT_EQ(record.GetStatus(), kDownloadFinished);
    EXPECT_EQ(folders.StoredProcess(0), "100:Finished");
    const auto requests = net.HttpRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(partial) + "-");
}

TEST_F(DownloadJobTest, DeletedTaskStoresAndReportsNothing) {
    ServeSlowly(2 * 1024 * 1024);
    size_t cellsAtDelete = 0;
    owner->onCell = [&](const jobtest::Cell&) {
        if (record.removed.load()) return;
        // The task window's order: removed first, then the pause.
        record.removed = true;
        record.SetStatus(kDownloadPause);
        cellsAtDelete = owner->cells.size();
    };
    Download();

    for (const auto& c : owner->cells) EXPECT_EQ(c.state, KbGridCellRenderCommandEvent::kProgress);
    EXPECT_GE(cellsAtDelete, 1u);
    EXPECT_EQ(folders.StoredProcess(0), "");
    EXPECT_EQ(folders.LogText(), "");
}

TEST_F(DownloadJobTest, CloseStoresProgressWithoutReportOrLog) {
    ServeSlowly(2 * 1024 * 1024);
    owner->onCell = [&](const jobtest::Cell&) { kConvertBreakForClose = true; };
    Download();

    for (const auto& c : owner->cells) EXPECT_EQ(c.state, KbGridCellRenderCommandEvent::kProgress);
    const std::string stored = folders.StoredProcess(0).utf8_string();
    EXPECT_TRUE(std::regex_match(stored, std::regex("\\d+:\\d+\\.\\dK?B / 2\\.0MB"))) << stored;
    EXPECT_EQ(folders.LogText(), "");
    EXPECT_EQ(record.GetStatus(), kDownloading);
}

TEST_F(DownloadJobTest, TaskPausedWhileQueuedStopsAtFirstReportAndKeepsItsStoredProgress) {
    // A pause made while the job still waits in the queue takes effect at the
    // job's first report, which comes while connecting, before any size is
    // known: the progress stored at the task's last pause stays as it was.
    net.Serve(kMediaHost, kMediaPath, FakeResponse::Generated(400000));
    kConfig->SetLastProcess("42:164.1KB / 390.6KB", 0);
    record.SetStatus(kDownloadPause);
    Download();

    EXPECT_EQ(States(), std::vector<int>{KbGridCellRenderCommandEvent::kPaused});
    EXPECT_EQ(folders.StoredProcess(0), "42:164.1KB / 390.6KB");
    EXPECT_EQ(folders.LogText(), "");
    EXPECT_EQ(record.GetStatus(), kDownloadPause);
}

}  // namespace
