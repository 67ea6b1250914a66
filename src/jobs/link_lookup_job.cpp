#include "src/jobs/link_lookup_job.h"

#include <wx/window.h>

#include <ctime>
#include <map>
#include <mutex>

#include "src/foundation/custom_events.h"
#include "src/foundation/file_util.h"
#include "src/foundation/name_filter.h"
#include "src/foundation/task_thread.h"
#include "src/jobs/job_proxy.h"
#include "src/jobs/job_states.h"
#include "src/jobs/job_thread_start.h"
#include "src/jobs/rvo_get_video_info_command_event.h"

namespace {

constexpr int kNewTaskDialogId = 1007;

// The receiver of each running lookup, keyed by its user data. Resolved on
// the main thread by the setup hook, so the lookup thread never searches the
// toolkit's window list, which the main thread may be changing. The dialog
// outlives the lookup: it closes only after the lookup marked its end.
std::mutex gReceiversMutex;
std::map<const void*, wxEvtHandler*> gReceivers;  // guarded by gReceiversMutex

wxEvtHandler* ReceiverOf(const void* user) {
    std::lock_guard<std::mutex> lock(gReceiversMutex);
    auto it = gReceivers.find(user);
    return it != gReceivers.end() ? it->second : nullptr;
}

void Queue(const void* user, RvoGetVideoInfoCommandEvent* report) {
    wxEvtHandler* receiver = ReceiverOf(user);
    if (receiver == nullptr) {
        delete report;
        return;
    }
    wxQueueEvent(receiver, report);
}

RvoGetVideoInfoCommandEvent* NewReport(int status) {
    auto* report = new RvoGetVideoInfoCommandEvent(wxEVT_REFRESH_VIDEOINFO, kNewTaskDialogId);
    report->status = status;
    return report;
}

}  // namespace

bool StartLinkLookup(wxString* pageUrl) {
    return StartJobThread(new TaskThread(pageUrl, DoGetVideo, DoPreGet, DoAfterGet));
}

void DoPreGet(void* user) {
    kThreadFinished[1].store(0, std::memory_order_release);
    wxWindow* dialog = wxWindow::FindWindowById(kNewTaskDialogId);
    {
        std::lock_guard<std::mutex> lock(gReceiversMutex);
        gReceivers[user] = dialog != nullptr ? dialog->GetEventHandler() : nullptr;
    }
    Queue(user, NewReport(0));
}

void DoGetVideo(void* user) {
    const wxString pageUrl = user != nullptr ? *static_cast<const wxString*>(user) : wxString();
    ProxyData* proxy = NewJobProxyData();
    const wxString previewPath = FileUtil::GetTempPngPath(
        wxString::Format(wxT("%lld"), static_cast<long long>(std::time(nullptr))));

    ClipcoreUrl* list = nullptr;
    if (kDownloadService != nullptr && kDownloadService->GetVideoUrl != nullptr) {
        list = kDownloadService->GetVideoUrl(kDownloadService, pageUrl.utf8_str().data(),
                                             previewPath.utf8_str().data(), proxy, user,
                                             GetVideoProgress);
    }
    FreeJobProxyData(proxy);

    auto freeList = [&list] {
        if (list != nullptr && kDownloadService != nullptr &&
            kDownloadService->FreeUrlList != nullptr) {
            kDownloadService->FreeUrlList(list);
        }
        list = nullptr;
    };

    if (kLoadBreakForClose.load()) {
        freeList();
        // No report will name the picture the library may have saved.
        FileUtil::RemoveTempPreview(previewPath);
        return;
    }

    RvoGetVideoInfoCommandEvent* report = NewReport(1);
    if (list != nullptr) {
        // Read leniently: a title in a legacy encoding is still the video's
        // name, not a lookup that found nothing.
        wxString title = FromUtf8Lenient(list->title);
        report->title = FilterInValidChar(title);
        // Blanks and dots name no video: the dialog treats such a title as
        // one that the filters left empty and asks the user for a name.
        if (IsBlankName(report->title)) report->title.clear();
        report->imagePath = previewPath;
        for (const ClipcoreUrl* node = list; node != nullptr; node = node->next) {
            report->formats.Add(FromUtf8Lenient(node->format));
            report->urls.Add(FromUtf8Lenient(node->url));
            report->extensions.Add(FromUtf8Lenient(node->extension));
        }
    }
    Queue(user, report);
    freeList();
}

void DoAfterGet(void* user) {
    Queue(user, NewReport(2));
    {
        std::lock_guard<std::mutex> lock(gReceiversMutex);
        gReceivers.erase(user);
    }
    // Last: the dialog may be destroyed as soon as it sees the 1.
    kThreadFinished[1].store(1, std::memory_order_release);
}

int GetVideoProgress(void*, double, double, int) { return kLoadBreakForClose.load() ? -1 : 0; }
