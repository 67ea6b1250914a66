// Benchmarks of the running program (not part of ctest):
//
//   app_bench start [RUNS]     start to main frame shown, the staged program
//                              launched as a process (no saved tasks), and
//                              for comparison a bare toolkit frame of the
//                              same size (bench_bare_frame)
//   app_bench memory [TASKS]   resident memory of the program with TASKS
//                              (default 1000, 0 allowed) restored tasks, and
//                              its start
//   app_bench stall [MB] [N] [LIMIT]
//                              the longest gap of a 10 ms timer on the main
//                              thread while ten downloads of MB MiB each
//                              (default 400) run at full loopback speed, N
//                              rounds (default 5); the windows are built in
//                              this process. LIMIT (MiB/s per download)
//                              slows the fake site down, for comparison.
//
// Run under a display (scripts/with-session.sh). Every program started here
// has a proxy saved that points at 127.0.0.1: the start-up update check goes
// to a closed local port (start, memory) or to the in-process fake network
// (stall). Nothing leaves the machine.
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::ClosedPort;
using benchsupport::Median;
using benchsupport::Ms;
const char kTitle[] = "Calverin Clip Grabber";

// A data home whose configuration holds `tasks` and a proxy on a closed port.
void WriteDataHome(const wxString& home, const std::vector<VideoInfo>& tasks) {
    wxFileName::Mkdir(apptest::UserDir(home), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    apptest::WriteFile(apptest::ConfigFile(home),
                       apptest::ConfigText("", "127.0.0.1", std::to_string(ClosedPort()), tasks));
}

struct Launch {
    double shownMs = 0;
    long residentKiB = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Starts the program, times it to its mapped main window, waits until its
// resident memory has been steady for a second, closes it.
Launch LaunchOnce(const wxString& home, const std::string& path = "") {
    Launch result;
    const auto begin = Clock::now();
    apptest::LaunchedProgram program(home.utf8_string(), path);
    if (!program.WaitForWindow(kTitle, 60000)) return result;
    result.shownMs = Ms(Clock::now() - begin);
    long last = -1;
    auto steadySince = Clock::now();
    apptest::WaitUntil(
        [&] {
            const long now = program.ResidentKiB();
            if (now != last) {
                last = now;
                steadySince = Clock::now();
            }
            return Clock::now() - steadySince > std::chrono::seconds(3);
        },
        20000);
    result.residentKiB = program.ResidentKiB();
    result.peakKiB = program.PeakResidentKiB();
    program.CloseWindow();
    result.ok = program.WaitExit(60000) == 0;
    return result;
}

int BenchStart(int runs, const std::string& bare) {
    std::vector<double> times;
    std::vector<double> bareTimes;
    std::vector<double> resident;
    std::vector<double> bareResident;
    // Alternating, so that a busy moment of the machine hits both alike.
    for (int i = 0; i < runs; ++i) {
        apptest::TempDir home;
        WriteDataHome(home.path(), {});
        const Launch launch = LaunchOnce(home.path());
        const Launch frame = LaunchOnce(home.path(), bare);
        if (!launch.ok || !frame.ok) {
            std::printf("run %d failed\n", i + 1);
            return 1;
        }
        times.push_back(launch.shownMs);
        bareTimes.push_back(frame.shownMs);
        resident.push_back(launch.residentKiB / 1024.0);
        bareResident.push_back(frame.residentKiB / 1024.0);
        std::printf("run %2d: program %.1f ms (resident %.1f MiB), bare frame %.1f ms (%.1f MiB)\n",
                    i + 1, launch.shownMs, resident.back(), frame.shownMs, bareResident.back());
    }
    std::printf("start to main frame shown: median %.1f ms, best %.1f ms, worst %.1f ms\n",
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    std::printf("bare toolkit frame:        median %.1f ms, best %.1f ms, worst %.1f ms\n",
                Median(bareTimes), *std::min_element(bareTimes.begin(), bareTimes.end()),
                *std::max_element(bareTimes.begin(), bareTimes.end()));
    std::printf("resident after start: program %.1f MiB, bare frame %.1f MiB (medians)\n",
                Median(resident), Median(bareResident));
    return 0;
}

int BenchMemory(int count) {
    apptest::TempDir home;
    // Thumbnails as the site serves them: 120 x 90 JPEG, twenty different ones.
    const wxString previews = apptest::UserDir(home.path()) + "/TempJpg";
    wxFileName::Mkdir(previews, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (int i = 0; i < 20; ++i) {
        wxImage still(120, 90);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 120; ++x) {
                still.SetRGB(x, y, (x * 2 + i * 12) % 256, (y * 3 + i * 7) % 256,
                             (x + y + i * 30) % 256);
            }
        }
        still.SaveFile(previews + wxString::Format("/%d.jpeg", i), wxBITMAP_TYPE_JPEG);
    }
    std::vector<VideoInfo> tasks;
    for (int i = 0; i < count; ++i) {
        VideoInfo t;
        t.Website = wxString::Format("http://www.youtube.com/watch?v=v%04d", i);
        t.Name = wxString::Format("Saved video number %d ", i);
        t.Image = previews + wxString::Format("/%d.jpeg", i % 20);
        t.Url = wxString::Format("http://media.fixture.example/v%04d", i);
        t.Type = "640x360 mp4";
        t.Suffix = ".mp4";
        t.Output = home.path();
        t.Process = i % 3 == 0 ? wxString("100:Finished")
                               : wxString::Format("%d:%d.0MB / 40.0MB", i % 100, (i % 100) * 2 / 5);
        tasks.push_back(t);
    }
    WriteDataHome(home.path(), tasks);
    const Launch launch = LaunchOnce(home.path());
    if (!launch.ok) {
        std::printf("the program failed\n");
        return 1;
    }
    std::printf(
        "%d restored tasks: main frame shown after %.1f ms, resident %.1f MiB "
        "(peak %.1f MiB)\n",
        count, launch.shownMs, launch.residentKiB / 1024.0, launch.peakKiB / 1024.0);
    return 0;
}

// Ticks every 10 ms on the main thread and keeps the gaps between ticks.
class StallMeter : public wxTimer {
  public:
    std::vector<double> gaps;
    std::vector<double> at;  // when each gap ended, in ms since the first tick
    std::function<bool()> done;

    void Notify() override {
        const auto now = Clock::now();
        if (!started_) first_ = now;
        if (started_) {
            gaps.push_back(Ms(now - last_));
            at.push_back(Ms(now - first_));
        }
        started_ = true;
        last_ = now;
        if (done && done()) {
            Stop();
            wxEventLoopBase::GetActive()->Exit();
        }
    }

  private:
    bool started_ = false;
    Clock::time_point first_;
    Clock::time_point last_;
};

int BenchStall(int megabytes, int rounds, int limitMBps) {
    testsupport::EnsureCurlGlobalInit();
    const std::uint64_t size = static_cast<std::uint64_t>(megabytes) * 1024 * 1024;
    testsupport::FakeNetwork net;
    testsupport::FakeResponse video = testsupport::FakeResponse::Generated(size);
    // For comparison only: each download held to this rate.
    if (limitMBps > 0) video.bytesPerSecond = static_cast<std::uint64_t>(limitMBps) * 1024 * 1024;
    net.ServePath("media.fixture.example", "/video", video);

    // The files go to memory when there is room, so the disk does not decide;
    // each round's files are removed before the next.
    const wxString outParent =
        wxFileName::DirExists("/dev/shm") ? wxString("/dev/shm") : wxFileName::GetTempDir();
    const wxString out = wxFileName::CreateTempFileName(outParent + "/clipbench");
    wxRemoveFile(out);
    wxFileName::Mkdir(out);

    apptest::ProgramRun run;
    run.WriteConfig(apptest::ConfigText(out, "127.0.0.1", std::to_string(net.Port()), {}));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    if (frame == nullptr) return 1;
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    // Ten at once, as with the largest task number of the settings.
    kDownloadThreadPool.size_controller().resize(10);

    long refreshes = 0;
    window->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_CELL),
                 [&refreshes](wxCommandEvent& e) {
                     ++refreshes;
                     e.Skip();
                 });

    std::vector<double> gaps;
    double seconds = 0;
    for (int round = 0; round < rounds; ++round) {
        StallMeter meter;
        const int first = round * 10;
        meter.done = [window, first] {
            if (window->GetItemCount() < first + 10) return false;
            for (int row = first; row < first + 10; ++row) {
                if (apptest::ProgressText(window, row) != "Finished") return false;
            }
            return true;
        };
        const auto begin = Clock::now();
        // The ten tasks are added as ten New commands would add them; the
        // timer measures the loop from then on, while they download.
        {
            for (int i = first; i < first + 10; ++i) {
                VideoInfo t;
                t.Website = wxString::Format("http://www.youtube.com/watch?v=s%d", i);
                t.Name = wxString::Format("stall %d ", i);
                t.Url = wxString::Format("http://media.fixture.example/video?n=%d", i);
                t.Type = "1280x720 mp4";
                t.Suffix = ".mp4";
                t.Output = out;
                kConfig->SetLastVideoInfo(t);
                wxArrayString fields;
                for (const wxString& f : {t.Website, t.Url, t.Name, t.Image, t.Process, t.Output,
                                          t.Type, t.Suffix, kDownloading}) {
                    fields.Add(f);
                }
                window->Append(fields);
            }
        }
        meter.Start(10);
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        loop.Run();
        const double roundMs = Ms(Clock::now() - begin);
        seconds += roundMs / 1000.0;
        gaps.insert(gaps.end(), meter.gaps.begin(), meter.gaps.end());
        const auto longest = std::max_element(meter.gaps.begin(), meter.gaps.end());
        if (longest != meter.gaps.end()) {
            std::printf("round %d: %.0f ms, longest gap %.1f ms ending %.0f ms into the round\n",
                        round + 1, roundMs, *longest, meter.at[longest - meter.gaps.begin()]);
        }
        wxArrayString files;
        wxDir::GetAllFiles(out, &files);
        for (const wxString& file : files) wxRemoveFile(file);
    }

    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.empty() ? 0 : gaps.back();
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
    const long over50 = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; });
    std::printf(
        "%d rounds of ten downloads of %d MiB: %.1f s, %.0f MiB/s together; %ld cell "
        "refreshes (%.0f per second)\n",
        rounds, megabytes, seconds, 10.0 * rounds * megabytes / seconds, refreshes,
        refreshes / seconds);
    std::printf(
        "10 ms timer: %zu ticks, gap median %.1f ms, 99th percentile %.1f ms, longest "
        "%.1f ms, %ld gaps over 50 ms\n",
        gaps.size(), Median(gaps), p99, worst, over50);

    run.RequestClose();
    run.Finish();
    wxFileName::Rmdir(out, wxPATH_RMDIR_RECURSIVE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int value = argc > 2 ? std::atoi(argv[2]) : 0;
    if (!benchsupport::StartToolkit(argv)) return 1;
    int result = 2;
    if (mode == "start") {
        result = BenchStart(value > 0 ? value : 10, BENCH_BARE_FRAME);
    } else if (mode == "memory") {
        result = BenchMemory(argc > 2 ? value : 1000);
    } else if (mode == "stall") {
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 0;
        const int limit = argc > 4 ? std::atoi(argv[4]) : 0;
        result = BenchStall(value > 0 ? value : 400, rounds > 0 ? rounds : 5, limit);
    } else {
        std::fprintf(stderr,
                     "usage: %s start [RUNS] | memory [TASKS] | stall [MB] [ROUNDS] [LIMIT]\n",
                     argv[0]);
    }
    benchsupport::EndToolkit();
    return result;
}
