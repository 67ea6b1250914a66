// Ten downloads at once through the download pool and the download job, with
// the real library, from a loopback server; counts the cell refreshes that
// the jobs queue for each download.
//   bench_jobs URL_PREFIX COUNT OUT_DIR
// Downloads URL_PREFIX0.bin ... URL_PREFIX<COUNT-1>.bin into OUT_DIR and prints
// one line per download and a summary line (see bench/README.md).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_job.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
    long progress = 0;
    long finished = 0;
    long failed = 0;
    Clock::time_point first;
    Clock::time_point last;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s URL_PREFIX COUNT OUT_DIR\n", argv[0]);
        return 64;
    }
    const std::string prefix = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string outDir = argv[3];

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxTheApp->OnInit();

    // The task window's stand-in: counts what arrives per task.
    std::map<const void*, Counts> counts;
    auto* window = new wxFrame(nullptr, 2006, "cells");
    window->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_CELL), [&](wxCommandEvent& event) {
        auto& cell = static_cast<KbGridCellRenderCommandEvent&>(event);
        Counts& c = counts[cell.userData];
        const auto now = Clock::now();
        if (c.progress + c.finished + c.failed == 0) c.first = now;
        c.last = now;
        if (cell.state == KbGridCellRenderCommandEvent::kProgress) ++c.progress;
        if (cell.state == KbGridCellRenderCommandEvent::kFinished) ++c.finished;
        if (cell.state == KbGridCellRenderCommandEvent::kFailed) ++c.failed;
    });

    kDownloadService = CreateClipcoreService();
    _DoMenuConvert = ZARODIVORUZAZ_DoMenuConvert;
    kDownloadThreadPool.size_controller().resize(count);

    std::vector<std::unique_ptr<DownloadUserData>> records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<DownloadUserData>();
        record->pageUrl = wxString::FromUTF8(prefix + "page");
        record->mediaUrl = wxString::FromUTF8(prefix + std::to_string(i) + ".bin");
        record->outputDir = wxString::FromUTF8(outDir);
        record->name = wxString::Format("job%d", i);
        record->suffix = ".bin";
        record->owner = window;
        record->row = i;
        record->SetStatus(kDownloading);
        records.push_back(std::move(record));
    }

    const auto start = Clock::now();
    for (auto& r : records) ScheduleDownload(r.get());
    auto busy = [&] {
        if (kDownloadThreadPool.active() != 0 || kDownloadThreadPool.pending() != 0) return true;
        return std::any_of(records.begin(), records.end(),
                           [](const auto& r) { return IsDownloadJobRunning(r.get()); });
    };
    while (busy()) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    const auto end = Clock::now();
    // Let the last queued refreshes arrive.
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }

    unsigned long long total = 0;
    std::vector<double> rates;
    for (int i = 0; i < count; ++i) {
        std::error_code error;
        const auto size =
            std::filesystem::file_size(outDir + "/job" + std::to_string(i) + ".bin", error);
        total += error ? 0 : size;
        const Counts& c = counts[records[i].get()];
        const double span = Seconds(c.last - c.first);
        const double rate = span > 0 ? c.progress / span : 0;
        rates.push_back(rate);
        std::printf(
            "download %d: %llu bytes, %ld progress refreshes over %.3f s (%.0f/s), "
            "finished %ld, failed %ld, status %s\n",
            i, static_cast<unsigned long long>(error ? 0 : size), c.progress, span, rate,
            c.finished, c.failed, records[i]->GetStatus().utf8_string().c_str());
    }
    std::sort(rates.begin(), rates.end());
    const double seconds = Seconds(end - start);
    std::printf(
        "total %llu bytes in %.3f s: %.1f MiB/s; progress refreshes per download per "
        "second: median %.0f, min %.0f, max %.0f\n",
        total, seconds, total / 1048576.0 / seconds, rates[rates.size() / 2], rates.front(),
        rates.back());

    kDownloadThreadPool.wait();
    FreeClipcoreService(kDownloadService);
    kDownloadService = nullptr;
    window->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
