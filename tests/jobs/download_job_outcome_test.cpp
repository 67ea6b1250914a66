// How a download ends, decided from the library's progress calls and its
// result alone: a scripted library stands in for the real one, so each case
// shows one order of events exactly (a pause between two calls, a last write
// that fails after the last byte, a size that is never known).
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <vector>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_job.h"
#include "src/jobs/job_states.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/gui_wait.h"

namespace {

using Cells = KbGridCellRenderCommandEvent;
using Step = std::function<void(DownloadUserData&)>;

// One call of the hook, after `before` ran (what the main thread does
// meanwhile: a pause, a delete, the close).
struct Call {
    double done;
    double total;
    Step before;
};

// What the library does: the calls in order, then its result. A hook that
// answers -1 ends the transfer at once with 2, as an abort does; what the
// main thread does meanwhile (`beforeResult`) happens in either case.
struct Script {
    std::vector<Call> calls;
    Step beforeResult;
    int result;
};

const Script* gScript = nullptr;
std::vector<int> gAnswers;

int ScriptedDownload(void*, const char*, const char*, const char*, int, const ProxyData*,
                     void* user, ProgressCallback progress) {
    auto& record = *static_cast<DownloadUserData*>(user);
    for (const Call& call : gScript->calls) {
        if (call.before) call.before(record);
        const int answer = progress(user, call.done, call.total, 0);
        gAnswers.push_back(answer);
        if (answer == -1) break;
    }
    if (gScript->beforeResult) gScript->beforeResult(record);
    return !gAnswers.empty() && gAnswers.back() == -1 ? CLIPCORE_DOWNLOAD_FAILED : gScript->result;
}

void Pause(DownloadUserData& record) { record.SetStatus(kDownloadPause); }
void Resume(DownloadUserData& record) { record.SetStatus(kDownloading); }
void Close(DownloadUserData&) { kConvertBreakForClose = true; }
void Delete(DownloadUserData& record) {
    record.removed = true;
    record.SetStatus(kDownloadPause);
}

// How the task stands once the job has ended.
struct Outcome {
    const char* status;     // the record's
    const char* stored;     // the task's stored progress
    std::vector<int> ends;  // the cell states other than progress, in order
    int lastPercent;        // of the last cell, -1 when none is expected
    const char* log;        // the log's entries without their time, "" for none
};

const Outcome kFinishedTask = {
    "Finished", "100:Finished", {Cells::kFinished}, 100, "Finished [] [0]"};
const Outcome kFailedTask = {"Downloading", "", {Cells::kFailed}, 0, "Fail [] [2]"};

struct Case {
    const char* name;
    Script script;
    std::vector<int> answers;
    Outcome outcome;
};

class DownloadJobOutcome : public testing::Test {
  protected:
    void SetUp() override {
        service.DownloadVideo = ScriptedDownload;
        saved = kDownloadService;
        kDownloadService = &service;
    }
    void TearDown() override {
        kDownloadService = saved;
        gScript = nullptr;
        kConvertBreakForClose = false;
    }

    DownloadService service{};
    DownloadService* saved = nullptr;
};

TEST_F(DownloadJobOutcome, TheLibrarysResultDecidesHowTheTaskEnds) {
    const double k = 1000;
    const std::vector<Case> cases = {
        {"a complete file of known size",
         {{{0, k, nullptr}, {k / 2, k, nullptr}, {k, k, nullptr}}, nullptr, 0},
         {0, 0, 0},
         kFinishedTask},
        {"a size that is never known (chunked)",
         {{{0, 0, nullptr}, {300, 0, nullptr}, {k, 0, nullptr}}, nullptr, 0},
         {0, 0, 0},
         kFinishedTask},
        {"a last report short of the total",
         {{{0, 2 * k, nullptr}, {1.5 * k, 2 * k, nullptr}}, nullptr, 0},
         {0, 0},
         kFinishedTask},
        {"a file complete before any report", {{}, nullptr, 0}, {}, kFinishedTask},
        {"the last byte reported three times",
         {{{k, k, nullptr}, {k, k, nullptr}, {k, k, nullptr}}, nullptr, 0},
         {0, 0, 0},
         kFinishedTask},
        {"the last write fails after the last byte",
         {{{0, k, nullptr}, {k, k, nullptr}}, nullptr, CLIPCORE_DOWNLOAD_FAILED},
         {0, 0},
         kFailedTask},
        {"a transfer cut in the middle",
         {{{0, k, nullptr}, {300, k, nullptr}}, nullptr, CLIPCORE_DOWNLOAD_FAILED},
         {0, 0},
         kFailedTask},
        {"a pause after the last byte",
         {{{k, k, nullptr}, {k, k, Pause}}, nullptr, 0},
         {0, 0},
         kFinishedTask},
        {"a pause after the hook's last call",
         {{{k / 2, k, nullptr}, {k, k, nullptr}}, Pause, 0},
         {0, 0},
         kFinishedTask},
        {"a pause while connecting",
         {{{0, 0, nullptr}, {0, 0, Pause}}, nullptr, 0},
         {0, -1},
         {"Pause", "", {Cells::kPaused}, 0, ""}},
        {"a pause in a body of unknown length",
         {{{0, 0, nullptr}, {300, 0, nullptr}, {600, 0, Pause}}, nullptr, 0},
         {0, 0, -1},
         {"Pause", "", {Cells::kPaused}, 0, ""}},
        {"a pause with a known size",
         {{{0, k, nullptr}, {420, k, Pause}}, nullptr, 0},
         {0, -1},
         {"Pause", "42:420.0B / 1000.0B", {Cells::kPaused}, 0, ""}},
        {"a pause, then a start before the job ended",
         {{{0, k, nullptr}, {420, k, Pause}}, Resume, 0},
         {0, -1},
         {"Downloading", "42:420.0B / 1000.0B", {Cells::kPaused}, 0, ""}},
        {"the close while waiting for the answer",
         {{{0, 0, nullptr}, {0, 0, Close}}, nullptr, 0},
         {0, -1},
         {"Downloading", "", {}, -1, ""}},
        {"the close after the last byte",
         {{{k, k, nullptr}, {k, k, Close}}, nullptr, 0},
         {0, 0},
         {"Finished", "100:Finished", {}, 100, ""}},
        {"a delete after the last byte",
         {{{k, k, nullptr}, {k, k, Delete}}, nullptr, 0},
         {0, 0},
         {"Pause", "", {}, 100, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kConvertBreakForClose = false;
        jobtest::AppFolders folders;
        folders.AddStoredTask("clip");
        auto* owner = new jobtest::CellCollector();
        DownloadUserData record;
        record.owner = owner;
        record.row = 0;
        record.SetStatus(kDownloading);
        record.outputDir = folders.dir();
        record.name = "clip";

        gScript = &c.script;
        gAnswers.clear();
        ZARODIVORUZAZ_DoMenuConvert(&record);

        // Every cell queued so far arrives before a marker queued behind them.
        auto* marker = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
        marker->state = -1;
        wxQueueEvent(owner, marker);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !owner->cells.empty() && owner->cells.back().state == -1; }));
        owner->cells.pop_back();

        EXPECT_EQ(gAnswers, c.answers);
        EXPECT_EQ(record.GetStatus(), wxString(c.outcome.status));
        EXPECT_EQ(folders.StoredProcess(0), wxString(c.outcome.stored));
        std::vector<int> ends;
        for (const auto& cell : owner->cells) {
            if (cell.state != Cells::kProgress) ends.push_back(cell.state);
        }
        EXPECT_EQ(ends, c.outcome.ends);
        if (c.outcome.lastPercent >= 0 && !owner->cells.empty()) {
            EXPECT_EQ(owner->cells.back().percent, c.outcome.lastPercent);
        }
        if (!ends.empty() && ends.back() == Cells::kFinished) {
            EXPECT_EQ(owner->cells.back().text, "Finished");
        }
        // The last byte is shown once, however often the library reports it.
        int full = 0;
        for (const auto& cell : owner->cells) {
            full += cell.state == Cells::kProgress && cell.percent == 100;
        }
        EXPECT_LE(full, 1);
        const std::string log = folders.LogText();
        if (std::string(c.outcome.log).empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_TRUE(std::regex_match(
                log, std::regex("# \\d\\d:\\d\\d:\\d\\d " +
                                std::regex_replace(std::string(c.outcome.log),
                                                   std::regex(R"([\[\]])"), R"(\$&)") +
                                "\n")))
                << log;
        }
        jobtest::DestroyWindow(owner);
    }
}

}  // namespace
