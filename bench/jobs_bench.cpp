// Ten downloads at once as the program makes them, from a loopback server:
// the program's windows are built in this process (as the tests build them)
// with ten saved tasks, the pool has ten workers, and Start All starts them.
// Everything the program pays for is in: the task window's grid painting the
// progress the jobs queue to it, and the configuration store recording each
// finished task in its file.
//   bench_jobs URL_PREFIX COUNT OUT_DIR
// Downloads URL_PREFIX0.bin ... URL_PREFIX<COUNT-1>.bin into OUT_DIR/job<i>.bin
// and prints one line per download and a line "own SECONDS": from the Start
// All command until every row shows "Finished", its finish is in the store's
// file and no job runs any more (see bench/README.md).
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_job.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/window/base/gm_grid.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kStartAllId = 2019;

struct Counts {
    long progress = 0;
    Clock::time_point first;
    Clock::time_point last;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs the main loop (painting included) until `done` holds, looking every
// millisecond.
class LoopUntil : public wxTimer {
  public:
    explicit LoopUntil(std::function<bool()> done) : done_(std::move(done)) {}
    void Run() {
        Start(1);
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        loop.Run();
    }
    void Notify() override {
        if (!done_()) return;
        Stop();
        wxEventLoopBase::GetActive()->Exit();
    }

  private:
    std::function<bool()> done_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s URL_PREFIX COUNT OUT_DIR\n", argv[0]);
        return 64;
    }
    const std::string prefix = argv[1];
    const int count = std::atoi(argv[2]);
    const wxString outDir = wxString::FromUTF8(argv[3]);

    if (!benchsupport::StartToolkit(argv)) return 1;

    int result = 0;
    {
        // Saved paused, without a proxy: the downloads go straight to the
        // loopback server.
        std::vector<VideoInfo> tasks;
        for (int i = 0; i < count; ++i) {
            VideoInfo t;
            t.Website = wxString::FromUTF8(prefix + "page");
            t.Url = wxString::FromUTF8(prefix + std::to_string(i) + ".bin");
            t.Name = wxString::Format("job%d", i);
            t.Suffix = ".bin";
            t.Output = outDir;
            tasks.push_back(t);
        }
        apptest::ProgramRun run;
        run.WriteConfig(apptest::ConfigText(outDir, "", "", tasks));
        MainFrameZARODIVORUZAZ* frame = run.Start();
        if (frame == nullptr) return 1;
        SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
        kDownloadThreadPool.size_controller().resize(count);

        std::map<const void*, Counts> counts;
        window->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_CELL), [&](wxCommandEvent& e) {
            auto& cell = static_cast<KbGridCellRenderCommandEvent&>(e);
            if (cell.state == KbGridCellRenderCommandEvent::kProgress) {
                Counts& c = counts[cell.userData];
                const auto now = Clock::now();
                if (c.progress++ == 0) c.first = now;
                c.last = now;
            }
            e.Skip();  // the window shows it as always
        });

        const std::vector<DownloadUserData*> records = window->GetRows();
        auto finished = [&] {
            for (int row = 0; row < count; ++row) {
                if (apptest::ProgressText(window, row) != "Finished") return false;
            }
            return std::none_of(records.begin(), records.end(),
                                [](DownloadUserData* r) { return IsDownloadJobRunning(r); });
        };
        const auto start = Clock::now();
        wxCommandEvent startAll(wxEVT_MENU, kStartAllId);
        startAll.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(startAll);
        LoopUntil(finished).Run();
        window->GetGrid()->Update();
        const auto end = Clock::now();

        const std::vector<wxString> stored = apptest::StoredProcesses(run.configFile());
        std::vector<double> rates;
        for (int i = 0; i < count; ++i) {
            const Counts& c = counts[records[i]];
            const double span = Seconds(c.last - c.first);
            rates.push_back(span > 0 ? c.progress / span : 0);
            std::printf(
                "download %d: %ld progress refreshes over %.3f s (%.0f/s), stored %s\n", i,
                c.progress, span, rates.back(),
                i < static_cast<int>(stored.size()) ? stored[i].utf8_string().c_str() : "nothing");
            if (i >= static_cast<int>(stored.size()) || stored[i] != "100:Finished") result = 1;
        }
        std::sort(rates.begin(), rates.end());
        std::printf(
            "own %.6f s; progress refreshes per download per second: median %.0f, min %.0f, "
            "max %.0f\n",
            Seconds(end - start), rates[rates.size() / 2], rates.front(), rates.back());
        std::fflush(stdout);
        run.RequestClose();
        run.Finish();
    }
    benchsupport::EndToolkit();
    return result;
}
