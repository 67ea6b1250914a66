#include "src/jobs/download_job.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <ctime>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/foundation/name_filter.h"
#include "src/jobs/job_proxy.h"
#include "src/jobs/job_states.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"

namespace {

std::int64_t RealClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::atomic<DownloadJobClock> gClock{&RealClock};

// What one job learns from its own progress hook. The library calls the hook
// on the job's thread, so a thread-local pointer reaches it without a lock.
struct RunningJob {
    DownloadUserData* record = nullptr;
    // The bytes done at the hook's first call (those already on disk): until
    // the figure moves, no body byte has arrived yet.
    double firstDone = -1;
    bool stoppedForPause = false;
    // Every byte of the file has arrived; only the library's own end of the
    // transfer (the last write) is still to come.
    bool lastByteArrived = false;
};
thread_local RunningJob* tRunningJob = nullptr;

// The job whose transfer calls the hook for `record`, or null when the hook
// is called outside a job.
RunningJob* JobOf(const DownloadUserData* record) {
    return tRunningJob != nullptr && tRunningJob->record == record ? tRunningJob : nullptr;
}

// Cell refreshes go to the task's owner, which the task window set on the
// main thread; no window is looked up here.
void QueueCellRefresh(DownloadUserData* record, int state, const wxString& text, int percent) {
    if (record->owner == nullptr) return;
    auto* event = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
    event->SetString(text);
    event->SetInt(percent);
    event->userData = record;
    event->row = record->row.load();
    event->column = 3;
    event->state = state;
    wxQueueEvent(record->owner, event);
}

void StoreProgress(DownloadUserData* record, const wxString& text) {
    std::lock_guard<std::mutex> lock(TaskOrderMutex());
    if (record->removed.load() || kConfig == nullptr) return;
    kConfig->SetLastProcess(text, record->row.load());
}

// The rate part of the progress text: ", <rate>/s, <time> remaining".
wxString SpeedText(std::int64_t bytes, std::int64_t seconds, double done, double total) {
    const double rate = static_cast<double>(bytes) / static_cast<double>(seconds);
    double remaining = (total - done) / rate;
    if (!(remaining >= 0)) remaining = 0;
    if (remaining > INT_MAX) remaining = INT_MAX;
    return wxT(", ") + TWGetFormatSizeFromBytes(static_cast<std::uint64_t>(rate)) + wxT("/s, ") +
           GetFormatTimeFromSeconds(static_cast<int>(remaining)) + wxT(" remaining");
}

std::uint64_t WholeBytes(double bytes) { return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0; }

// While the size is unknown there is no percentage: once body bytes flow the
// cell shows how much has arrived, at 0 %. Before that (connecting, waiting
// for the answer) it keeps what it shows, for a resumed task the progress of
// its last pause.
void ReportBytesSoFar(DownloadUserData* record, const RunningJob* job, double done) {
    const bool bodyFlows = job != nullptr ? done != job->firstDone : done > 0;
    if (!bodyFlows || record->removed.load()) return;
    QueueCellRefresh(record, KbGridCellRenderCommandEvent::kProgress,
                     TWGetFormatSizeFromBytes(WholeBytes(done)), 0);
}

// The library has written the whole file: the task is finished, also when a
// pause came after the hook's last call. A deleted task gets nothing, and
// while the program closes only the store hears of it.
void FinishTask(DownloadUserData* record) {
    if (record->removed.load()) return;
    record->SetStatus(kDownloadFinished);
    StoreProgress(record, wxT("100:Finished"));
    if (kConvertBreakForClose.load()) return;
    QueueCellRefresh(record, KbGridCellRenderCommandEvent::kFinished, wxT("Finished"), 100);
    WriteMsgToLogFile(wxT("Finished"), wxEmptyString, 0);
}

}  // namespace

std::mutex& TaskOrderMutex() {
    static std::mutex mutex;
    return mutex;
}

void SetDownloadJobClock(DownloadJobClock clock) {
    gClock.store(clock != nullptr ? clock : &RealClock);
}

void ZARODIVORUZAZ_DoMenuConvert(void* userData) {
    auto* record = static_cast<DownloadUserData*>(userData);
    if (record == nullptr) return;

    // A name too long for the file system is shortened here exactly as the
    // task window's search for a free file number shortened it.
    const wxString path =
        TaskOutputPath(record->outputDir, record->name, record->type, record->suffix);

    RunningJob job;
    job.record = record;
    tRunningJob = &job;

    ProxyData* proxy = NewJobProxyData();
    int result = CLIPCORE_DOWNLOAD_FAILED;
    if (kDownloadService != nullptr && kDownloadService->DownloadVideo != nullptr) {
        result = kDownloadService->DownloadVideo(
            kDownloadService, record->pageUrl.utf8_str().data(), record->mediaUrl.utf8_str().data(),
            path.utf8_str().data(), 1, proxy, record, ZarodIvoruzazDoProgress);
    }
    FreeJobProxyData(proxy);
    tRunningJob = nullptr;

    // Only the library's result says that the file is complete: a last write
    // that fails after the last byte arrived is a failure like any other.
    if (result == CLIPCORE_DOWNLOAD_DONE) {
        FinishTask(record);
        return;
    }
    if (kConvertBreakForClose.load()) return;
    // A job stopped by a pause ends as paused even when the task was resumed
    // before it got here: it did not fail, and the resume's own job follows.
    if (job.stoppedForPause || record->GetStatus() == kDownloadPause) {
        HandleStopConvert(record);
        return;
    }
    WriteMsgToLogFile(wxT("Fail"), wxEmptyString, result);
    QueueCellRefresh(record, KbGridCellRenderCommandEvent::kFailed, wxEmptyString, 0);
}

int ZarodIvoruzazDoProgress(void* userData, double done, double total, int /*reserved*/) {
    auto* record = static_cast<DownloadUserData*>(userData);
    if (record == nullptr) return 0;
    RunningJob* job = JobOf(record);
    if (job != nullptr && job->firstDone < 0) job->firstDone = done;
    const bool sizeKnown = total > 0;

    int percent = sizeKnown ? static_cast<int>(100.0 * done / total) : 0;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;

    // The stop flags come first, in every call: while connecting, while
    // waiting for the answer and while a body of unknown length arrives, a
    // pause, a delete or the close reach the transfer within the library's
    // next call. Only a file whose every byte has arrived is let through, so
    // that it ends finished.
    const bool closing = kConvertBreakForClose.load();
    const bool complete = job != nullptr && job->lastByteArrived;
    if (!complete && (closing || record->GetStatus() == kDownloadPause)) {
        // Without a size there is nothing truer to store than what the store
        // already holds (the progress of the last pause, or nothing).
        if (sizeKnown) {
            StoreProgress(record, wxString::Format(wxT("%d:"), percent) +
                                      TWGetFormatSizeFromBytes(WholeBytes(done)) + wxT(" / ") +
                                      TWGetFormatSizeFromBytes(WholeBytes(total)));
        }
        if (!closing && job != nullptr) job->stoppedForPause = true;
        return -1;
    }

    if (!sizeKnown) {
        ReportBytesSoFar(record, job, done);
        return 0;
    }

    // The transfer library may report the last byte more than once; it is
    // shown once. The task is finished by the job, once the library says
    // that the file is written.
    if (done >= total && job != nullptr) {
        if (job->lastByteArrived) return 0;
        job->lastByteArrived = true;
    }

    // Rate sample: taken at the first report, renewed once a second or more
    // has passed. After a gap of several seconds (a stalled transfer) the
    // bytes are divided by the seconds elapsed, so the text stays a rate per
    // second and keeps following the transfer.
    const std::int64_t now = gClock.load()();
    const std::int64_t doneBytes = static_cast<std::int64_t>(WholeBytes(done));
    // A pause made since the status was read above clears the sample; it
    // stays cleared.
    const DownloadUserData::RateSample sample = record->GetLastSample();
    if (sample.time == 0) {
        record->SetLastSampleWhile(kDownloading, {now, doneBytes});
    } else if (now - sample.time >= 1) {
        const std::int64_t delta = doneBytes - sample.bytes;
        if (delta > 0) record->SetSpeedText(SpeedText(delta, now - sample.time, done, total));
        record->SetLastSampleWhile(kDownloading, {now, doneBytes});
    }

    const wxString text = TWGetFormatSizeFromBytes(WholeBytes(done)) + wxT(" / ") +
                          TWGetFormatSizeFromBytes(WholeBytes(total)) + record->GetSpeedText();
    if (!record->removed.load()) {
        QueueCellRefresh(record, KbGridCellRenderCommandEvent::kProgress, text, percent);
    }
    return 0;
}

void HandleStopConvert(void* userData) {
    auto* record = static_cast<DownloadUserData*>(userData);
    if (record == nullptr || record->removed.load()) return;
    QueueCellRefresh(record, KbGridCellRenderCommandEvent::kPaused, wxEmptyString, 0);
}

void WriteMsgToLogFile(wxString status, wxString text, int code) {
    FileUtil::WriteToLogFile(status + wxT(" [") + text + wxT("] [") +
                             wxString::Format(wxT("%d"), code) + wxT("]\n"));
}

void DoPreConvert(void*) { kThreadFinished[0].store(0, std::memory_order_release); }

void DoAfterConvert(void*) { kThreadFinished[0].store(1, std::memory_order_release); }

int DrawProgressBar(void*, int, int) { return 0; }

void SendDisableWindowEvent() {
    // The top window is looked up on the main thread, where the window list lives.
    if (wxTheApp == nullptr) return;
    wxTheApp->CallAfter([] {
        wxWindow* top = wxTheApp->GetTopWindow();
        if (top == nullptr) return;
        auto* event = new wxCommandEvent(wxEVT_DISABLE_CONVERT, top->GetId());
        wxQueueEvent(top->GetEventHandler(), event);
    });
}
