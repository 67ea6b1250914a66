// The download job end to end: the pool, the real library and the local fake
// network, with the progress cells, the store and the log it leaves behind.
#include "src/jobs/download_job.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <regex>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/support/silent_name_server.h"

namespace {

using testsupport::FakeResponse;

enum Hang : int;
enum Stop : int;

constexpr const char* kMediaHost = "media.example.test";
constexpr const char* kMediaPath = "/files/clip.mp4";

// A service record that runs every call of the job's progress hook under one
// mutex. A stop made while holding it finds no call half done: each call
// either ended before the stop, its refreshes queued already, or sees it.
class GatedService {
  public:
    explicit GatedService(DownloadService* real) : table_{*real, this, real} {
        table_.service.DownloadVideo = &GatedService::DownloadVideo;
    }
    GatedService(const GatedService&) = delete;
    GatedService& operator=(const GatedService&) = delete;

    DownloadService* get() { return &table_.service; }
    DownloadService* Real() const { return table_.real; }
    std::mutex& HookMutex() { return hookMutex_; }

  private:
    // The record comes first in a standard-layout struct: the record that
    // the job hands back as `service` leads to the rest.
    struct Table {
        DownloadService service;
        GatedService* self;
        DownloadService* real;
    };
    struct Call {
        GatedService* self;
        void* user;
        ProgressCallback hook;
    };

    static int DownloadVideo(void* service, const char* pageUrl, const char* mediaUrl,
                             const char* filePath, int resume, const ProxyData* proxy, void* user,
                             ProgressCallback hook) {
        const Table& table = *static_cast<const Table*>(service);
        Call call{table.self, user, hook};
        return table.real->DownloadVideo(table.real, pageUrl, mediaUrl, filePath, resume, proxy,
                                         &call, hook != nullptr ? &GatedService::Hook : nullptr);
    }
    static int Hook(void* user, double done, double total, int reserved) {
        auto* call = static_cast<Call*>(user);
        std::lock_guard<std::mutex> lock(call->self->hookMutex_);
        return call->hook(call->user, done, total, reserved);
    }

    Table table_;
    std::mutex hookMutex_;
};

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
        kDownloadService = gated.Real();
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
        QueueMarker(-1);
        testsupport::WaitFor(
            [&] { return !owner->cells.empty() && owner->cells.back().state == -1; });
        if (!owner->cells.empty() && owner->cells.back().state == -1) owner->cells.pop_back();
        return ended;
    }

    // A cell of a state no job sends, behind every refresh queued so far.
    void QueueMarker(int state) {
        auto* marker = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
        marker->state = state;
        wxQueueEvent(owner, marker);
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

    // Stops a download where it hangs and checks what the job leaves; `dns`
    // serves kNameLookup.
    void StopWhereItHangs(Hang hang, Stop stop, const testsupport::SilentNameServer* dns);

    // Serves a file slowly enough that a pause from the first cell arrives
    // while it is still running.
    void ServeSlowly(uint64_t size) {
        FakeResponse slow = FakeResponse::Generated(size);
        slow.bytesPerSecond = 256 * 1024;
        net.Serve(kMediaHost, kMediaPath, slow);
    }

    jobtest::AppFolders folders;
    // StopWhereItHangs runs its jobs through it; TearDown puts the real
    // record back once the job has ended.
    GatedService gated{kDownloadService};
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

// Where a download hangs, and how it is stopped there.
enum Hang : int { kNameLookup, kTcpConnect, kProxyConnect, kAnswer, kChunkedBody, kSizedBody };
enum Stop : int { kPause, kDelete, kClose };
const char* const kHangNames[] = {
    "name lookup never answered", "TCP connect never completes", "proxy never answers its CONNECT",
    "server never answers",       "chunked body stalls",         "body of known length stalls"};
const char* const kStopNames[] = {"pause", "delete", "close"};

// Connecting, waiting for the answer or in a body that stopped: the library
// asks the hook about once a second all the same, and each stop ends the job
// there. The deadline is only there so that a job the stop does not reach
// (it would wait for the library's own 20 s and 60 s limits, or the name
// server's 30 s) cannot hang the test; the times are printed, not judged.
void DownloadJobTest::StopWhereItHangs(Hang hang, Stop stop,
                                       const testsupport::SilentNameServer* dns) {
    SCOPED_TRACE(std::string(kHangNames[hang]) + ", " + kStopNames[stop]);
    constexpr uint64_t kSize = 400000;
    constexpr int64_t kStallAt = 60000;
    const auto deadline = std::chrono::seconds(15);
    wxRemoveFile(OutputFile());
    owner->cells.clear();
    record.removed = false;
    record.SetStatus(kDownloading);
    kConvertBreakForClose = false;
    kConfig->SetLastProcess("", 0);
    net.StallConnects(hang == kProxyConnect);
    net.ClearRequests();

    // The unanswered port and the silent name are reached directly: a proxy
    // would look the name up itself.
    std::unique_ptr<testsupport::UnansweredPort> unanswered;
    ProxyInfo proxy;
    if (hang == kNameLookup) {
        record.mediaUrl = wxString("http://") + testsupport::kSilentHost + kMediaPath;
    } else if (hang == kTcpConnect) {
        unanswered = std::make_unique<testsupport::UnansweredPort>();
        record.mediaUrl = wxString::Format("http://127.0.0.1:%d%s", unanswered->Port(), kMediaPath);
    } else {
        record.mediaUrl = wxString("http://") + kMediaHost + kMediaPath;
        proxy.address = "127.0.0.1";
        proxy.port = std::to_string(net.Port());
    }
    kConfig->SetLastProxy(proxy);
    FakeResponse response = FakeResponse::Generated(kSize);
    response.neverAnswer = hang == kAnswer;
    if (hang == kChunkedBody) response.framing = testsupport::Framing::kChunked;
    if (hang == kChunkedBody || hang == kSizedBody) response.stallAfterBytes = kStallAt;
    net.Serve(kMediaHost, kMediaPath, response);

    const int queriesBefore = dns != nullptr ? dns->Queries() : 0;
    kDownloadService = gated.get();
    ScheduleDownload(&record);
    const bool hung = testsupport::WaitFor([&] {
        switch (hang) {
            case kNameLookup:
                return dns->Queries() > queriesBefore;
            case kTcpConnect:
                return IsDownloadJobRunning(&record);
            case kProxyConnect:
                return !net.Requests().empty();
            case kAnswer:
                return !net.HttpRequests().empty();
            default:  // body bytes have been reported
                return !owner->cells.empty();
        }
    });
    ASSERT_TRUE(hung);
    testsupport::Settle(1200);  // hung for a while, not just begun
    ASSERT_TRUE(IsDownloadJobRunning(&record));

    // Made between two calls of the hook, the stop divides the refreshes
    // exactly: those of earlier calls are queued before its marker (though
    // perhaps not yet delivered), and every later call sees the stop.
    constexpr int kStopMarker = -2;
    const auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> betweenCalls(gated.HookMutex());
        switch (stop) {
            case kPause:
                record.SetStatus(kDownloadPause);
                break;
            case kDelete:
                record.removed = true;
                record.SetStatus(kDownloadPause);
                break;
            case kClose:
                kConvertBreakForClose = true;
                break;
        }
        QueueMarker(kStopMarker);
    }
    const bool ended =
        testsupport::WaitFor([&] { return !IsDownloadJobRunning(&record); },
                             static_cast<int>(std::chrono::milliseconds(deadline).count()));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%s, %s: the job ended %lld ms after the stop\n", kHangNames[hang],
                kStopNames[stop], static_cast<long long>(took.count()));
    EXPECT_TRUE(ended) << "still running " << deadline.count() << " s after the stop";
    ASSERT_TRUE(WaitForJobEnd());

    std::vector<int> after;
    bool stopSeen = false;
    for (const auto& cell : owner->cells) {
        if (stopSeen) after.push_back(cell.state);
        stopSeen = stopSeen || cell.state == kStopMarker;
    }
    ASSERT_TRUE(stopSeen);
    if (stop == kPause) {
        EXPECT_EQ(after, std::vector<int>{KbGridCellRenderCommandEvent::kPaused});
    } else {
        EXPECT_TRUE(after.empty());
    }
    // Only a size that is known gives a progress to store.
    const wxString stored = folders.StoredProcess(0);
    if (hang == kSizedBody && stop != kDelete) {
        EXPECT_TRUE(stored.EndsWith(" / 390.6KB")) << stored;
    } else {
        EXPECT_EQ(stored, "");
    }
    EXPECT_EQ(folders.LogText(), "");
    net.StallConnects(false);
}

TEST_F(DownloadJobTest, PauseDeleteAndCloseReachADownloadWhereverItHangs) {
    for (Hang hang : {kTcpConnect, kProxyConnect, kAnswer, kChunkedBody, kSizedBody}) {
        for (Stop stop : {kPause, kDelete, kClose}) StopWhereItHangs(hang, stop, nullptr);
    }
}

TEST_F(DownloadJobTest, PauseDeleteAndCloseReachADownloadWhoseNameLookupHangs) {
    testsupport::SilentNameServer dns;
    if (!dns.Ready()) GTEST_SKIP() << "no silent name server: " << dns.Why();
    for (Stop stop : {kPause, kDelete, kClose}) StopWhereItHangs(kNameLookup, stop, &dns);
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
