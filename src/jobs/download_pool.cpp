#include "src/jobs/download_pool.h"

#include <mutex>
#include <unordered_map>

#include "src/foundation/download_user_data.h"
#include "src/jobs/job_states.h"

namespace {

// The per-record "job running" marks: present while a job holds the record;
// `again` is set when another job for the record arrived meanwhile.
// Defined before the pool so that they outlive its shutdown at exit.
std::mutex gMarksMutex;
std::unordered_map<const DownloadUserData*, bool>
    gMarks;  // record -> again; guarded by gMarksMutex

// Takes the record for the calling job; false when another job holds it (that
// job is then told to run once more).
bool EnterJob(const DownloadUserData* record) {
    std::lock_guard<std::mutex> lock(gMarksMutex);
    auto it = gMarks.find(record);
    if (it != gMarks.end()) {
        it->second = true;
        return false;
    }
    gMarks.emplace(record, false);
    return true;
}

// Gives the record back, unless another job for it arrived meanwhile: then
// true, and the caller runs the download once more.
bool LeaveJobOrRunAgain(const DownloadUserData* record) {
    std::lock_guard<std::mutex> lock(gMarksMutex);
    auto it = gMarks.find(record);
    if (it != gMarks.end() && it->second && !kConvertBreakForClose.load()) {
        it->second = false;
        return true;
    }
    gMarks.erase(record);
    return false;
}

}  // namespace

thread_pool kDownloadThreadPool(0);

void (*_DoMenuConvert)(void* userData) = nullptr;

void DoMenuConvert(void* userData) {
    auto* record = static_cast<DownloadUserData*>(userData);
    if (record == nullptr) return;
    if (!EnterJob(record)) return;
    do {
        // A finished or deleted task has nothing left to fetch.
        if (record->removed.load() || record->GetStatus() == kDownloadFinished) continue;
        if (_DoMenuConvert != nullptr) _DoMenuConvert(record);
    } while (LeaveJobOrRunAgain(record));
}

bool ScheduleDownload(DownloadUserData* record) {
    return kDownloadThreadPool.schedule([record] { DoMenuConvert(record); });
}

bool IsDownloadJobRunning(const DownloadUserData* record) {
    std::lock_guard<std::mutex> lock(gMarksMutex);
    return gMarks.count(record) != 0;
}
