#include "src/jobs/update_check.h"

#include <curl/curl.h>
#include <expat.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/window.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "clipcore/curl_proxy.h"
#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_option.h"
#include "src/foundation/task_thread.h"
#include "src/jobs/job_proxy.h"
#include "src/jobs/job_thread_start.h"

namespace {

// The name/version pairs of one reply.
struct ProductPairs {
    wxArrayString names;
    wxArrayString versions;
};

// Splits a version text into its dot-separated pieces, blanks around it ignored.
wxArrayString VersionPieces(const wxString& version) {
    wxString text = version;
    text.Trim(true).Trim(false);
    wxArrayString pieces;
    if (text.empty()) return pieces;
    wxString piece;
    for (wxUniChar c : text) {
        if (c == '.') {
            pieces.Add(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.Add(piece);
    return pieces;
}

// Compares two version pieces: the leading digits by value (without any
// limit on their length), then whatever follows them as text.
int ComparePiece(const wxString& a, const wxString& b) {
    auto digits = [](const wxString& s) {
        size_t n = 0;
        while (n < s.length() && s[n] >= '0' && s[n] <= '9') ++n;
        return n;
    };
    const size_t da = digits(a);
    const size_t db = digits(b);
    wxString na = a.Left(da);
    wxString nb = b.Left(db);
    while (!na.empty() && na[0] == '0') na.Remove(0, 1);
    while (!nb.empty() && nb[0] == '0') nb.Remove(0, 1);
    if (na.length() != nb.length()) return na.length() < nb.length() ? -1 : 1;
    const int byValue = na.Cmp(nb);
    if (byValue != 0) return byValue < 0 ? -1 : 1;
    const int rest = a.Mid(da).Cmp(b.Mid(db));
    return rest < 0 ? -1 : (rest > 0 ? 1 : 0);
}

}  // namespace

int CompareVersion(const wxString& first, const wxString& second) {
    const wxArrayString a = VersionPieces(first);
    const wxArrayString b = VersionPieces(second);
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const wxString pa = i < a.size() ? a[i] : wxString("0");
        const wxString pb = i < b.size() ? b[i] : wxString("0");
        const int c = ComparePiece(pa, pb);
        if (c != 0) return c;
    }
    return 0;
}

void StartElement(void* userData, const char* name, const char** atts) {
    if (userData == nullptr || name == nullptr || std::strcmp(name, "product") != 0) return;
    auto* pairs = static_cast<ProductPairs*>(userData);
    // Attributes come as name, value, name, value, ... ending with a null.
    // Only values matter: the first of each two is a product name, the second
    // its version; an unpaired last attribute is ignored.
    for (const char** a = atts; a != nullptr && a[0] != nullptr; a += 4) {
        if (a[2] == nullptr) break;
        pairs->names.Add(wxString::FromUTF8(a[1]));
        pairs->versions.Add(wxString::FromUTF8(a[3]));
    }
}

void EndElement(void*, const char*) {}

void CharacterDataHandler(void*, const char*, int) {}

wxString GetVersionNo(wxString& reply, wxString name) {
    const wxScopedCharBuffer bytes = reply.utf8_str();
    return GetVersionNoFromBytes(std::string(bytes.data(), bytes.length()), name);
}

wxString GetVersionNoFromBytes(const std::string& reply, const wxString& name) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return wxString();
    ProductPairs pairs;
    XML_SetUserData(parser, &pairs);
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, CharacterDataHandler);

    // Not marked as the final piece: a reply cut short still yields the pairs
    // of the elements it holds; only a well-formedness error empties the result.
    const XML_Status status = XML_Parse(parser, reply.data(), static_cast<int>(reply.size()), 0);
    XML_ParserFree(parser);
    if (status == XML_STATUS_ERROR) return wxString();

    for (size_t i = 0; i < pairs.names.size(); ++i) {
        if (pairs.names[i] == name) return pairs.versions[i];
    }
    return wxString();
}

std::size_t WriteToBuffer(void* data, std::size_t size, std::size_t count, void* reply) {
    if (reply == nullptr) return 0;
    const std::size_t n = size * count;
    static_cast<std::string*>(reply)->append(static_cast<const char*>(data), n);
    return n;
}

namespace {

std::mutex gLimitsMutex;
UpdateCheckLimits gLimits;  // guarded by gLimitsMutex

// Hands the result to the main thread, which looks the receiver up in the
// toolkit's window list (never touched from the checking thread) and queues
// the event to it; when there is no such window the result is dropped.
void DeliverResult(const char* target, const wxString& version) {
    if (wxTheApp == nullptr) return;
    const std::string name = target != nullptr ? target : "";
    wxTheApp->CallAfter([name, version] {
        wxWindow* receiver = nullptr;
        if (name == "process") {
            receiver = wxWindow::FindWindowById(1008);
        } else if (name == "winmain") {
            receiver = wxWindow::FindWindowById(2002);
        } else if (wxTheApp != nullptr) {
            receiver = wxTheApp->GetTopWindow();
        }
        if (receiver == nullptr) return;
        auto* event = new wxCommandEvent(wxEVT_CHECK_FOR_UPDATE, 0);
        event->SetString(version);
        wxQueueEvent(receiver->GetEventHandler(), event);
    });
}

// The transfer's progress hook: a check that exit cancelled ends at
// libcurl's next call (about once a second also while nothing arrives).
int AbortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// Fetches the reply; false (and nothing sent) when the handle cannot be made,
// an option is refused or the proxy cannot be applied. Only the proxy's
// address and port are used: the check never sends proxy credentials.
bool FetchReply(const std::string& url, const std::string& proxyAddress,
                const std::string& proxyPort, const std::atomic<bool>* cancelled,
                std::string& reply) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return false;
    // A cancelled check must end at once also in a name lookup, which libcurl
    // otherwise waits for to give up (the resolver's whole time-out).
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);

    const UpdateCheckLimits limits = GetUpdateCheckLimits();
    bool ok =
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToBuffer) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply) == CURLE_OK &&
        // A stalled server ends the check instead of keeping the
        // waiting dialog open for ever.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.totalSeconds) == CURLE_OK;
    if (ok && cancelled != nullptr) {
        ok = curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
             curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled) == CURLE_OK &&
             curl_easy_setopt(handle, CURLOPT_XFERINFODATA, cancelled) == CURLE_OK;
    }

    ProxyData proxy{};
    proxy.type = 1;
    proxy.address = strdup(proxyAddress.c_str());
    proxy.port = strdup(proxyPort.c_str());
    if (ok && !proxyPort.empty()) {
        // A port without an address applies nothing: then no request at all.
        ok = ApplyCurlProxy(handle, &proxy);
    }

    if (ok) {
        const CURLcode code = curl_easy_perform(handle);
        if (code != CURLE_OK) {
            std::printf("error num: %d\n", static_cast<int>(code));
            std::fflush(stdout);
            reply.clear();
            ok = false;
        }
    }
    curl_easy_cleanup(handle);
    std::free(proxy.address);
    std::free(proxy.port);
    return ok;
}

// The saved proxy's address and port in their ASCII form; empty when there is
// no store.
void SavedProxy(std::string& address, std::string& port) {
    const ProxyInfo saved = kConfig != nullptr ? kConfig->GetLastProxy() : ProxyInfo();
    const wxCharBuffer a = saved.address.ToAscii();
    const wxCharBuffer p = saved.port.ToAscii();
    address = a.data() != nullptr ? a.data() : "";
    port = p.data() != nullptr ? p.data() : "";
}

// The version published for this product at `url`, or empty.
wxString CheckVersion(const std::string& url, const std::string& proxyAddress,
                      const std::string& proxyPort, const std::atomic<bool>* cancelled) {
    std::string reply;
    if (!FetchReply(url, proxyAddress, proxyPort, cancelled, reply) || reply.empty()) {
        return wxString();
    }
    return GetVersionNoFromBytes(reply, GetWholeProductAlias());
}

// One check started by StartUpdateCheck, with everything it needs taken from
// the stores on the main thread when it starts: the application deletes the
// stores at exit, maybe while the check still runs.
struct UpdateCheckRun {
    const char* target = nullptr;
    std::string url;
    std::string proxyAddress;
    std::string proxyPort;
    std::atomic<bool> cancelled{false};  // set by exit
    bool delivered = false;              // the checking thread's own
};

// The checks that run now. Exit cancels them and waits for them a bounded
// time; a cancelled check delivers nothing, so no checking thread reaches for
// the application object once exit has begun.
class RunningChecks {
  public:
    void Add(UpdateCheckRun* run) {
        std::lock_guard<std::mutex> lock(mutex_);
        runs_.insert(run);
    }

    // Delivers the run's result unless it was cancelled. The delivery happens
    // under the lock that the cancel takes, so it is either before exit began
    // or not at all.
    void Deliver(UpdateCheckRun* run, const wxString& version) {
        std::lock_guard<std::mutex> lock(mutex_);
        run->delivered = true;
        if (!run->cancelled.load()) DeliverResult(run->target, version);
    }

    // The run's thread ends (or never started).
    void Remove(UpdateCheckRun* run) {
        std::lock_guard<std::mutex> lock(mutex_);
        runs_.erase(run);
        ended_.notify_all();
    }

    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return runs_.size();
    }

    bool CancelAndWait(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (UpdateCheckRun* run : runs_) run->cancelled.store(true);
        return ended_.wait_for(lock, bound, [this] { return runs_.empty(); });
    }

  private:
    std::mutex mutex_;  // guards runs_ and every delivery of a run's result
    std::condition_variable ended_;
    std::set<UpdateCheckRun*> runs_;
};

// Never destroyed: a check that outlives exit's bounded wait still finds it.
RunningChecks& Running() {
    static auto* checks = new RunningChecks;
    return *checks;
}

void RunUpdateCheck(void* user) {
    auto* run = static_cast<UpdateCheckRun*>(user);
    const wxString version =
        CheckVersion(run->url, run->proxyAddress, run->proxyPort, &run->cancelled);
    Running().Deliver(run, version);
}

// Runs when the thread ends, or at once when it could not start: then the
// check has failed, and the receiver still hears so.
void EndUpdateCheck(void* user) {
    auto* run = static_cast<UpdateCheckRun*>(user);
    if (!run->delivered) Running().Deliver(run, wxString());
    Running().Remove(run);
    delete run;
}

}  // namespace

void SetUpdateCheckLimits(const UpdateCheckLimits& limits) {
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    gLimits = limits;
}

UpdateCheckLimits GetUpdateCheckLimits() {
    std::lock_guard<std::mutex> lock(gLimitsMutex);
    return gLimits;
}

void DoGetVersionNoForUpdate(void* user) {
    const char* target = static_cast<const char*>(user);
    // kOption is read-only after start-up.
    const wxString url = kOption != nullptr ? kOption->updateUrl : wxString();
    const wxScopedCharBuffer urlBytes = url.utf8_str();
    std::string address;
    std::string port;
    SavedProxy(address, port);
    DeliverResult(target, CheckVersion(std::string(urlBytes.data(), urlBytes.length()), address,
                                       port, nullptr));
}

bool StartUpdateCheck(const char* target) {
    auto* run = new UpdateCheckRun;
    run->target = target;
    const wxString url = kOption != nullptr ? kOption->updateUrl : wxString();
    const wxScopedCharBuffer urlBytes = url.utf8_str();
    run->url.assign(urlBytes.data(), urlBytes.length());
    SavedProxy(run->proxyAddress, run->proxyPort);
    Running().Add(run);
    return StartJobThread(new TaskThread(run, RunUpdateCheck, nullptr, EndUpdateCheck));
}

bool EndUpdateChecks(std::chrono::milliseconds bound) { return Running().CancelAndWait(bound); }

bool EndUpdateChecksThenRelease(std::chrono::milliseconds bound,
                                const std::function<void()>& release) {
    if (!EndUpdateChecks(bound)) return false;
    release();
    return true;
}

std::size_t RunningUpdateChecks() { return Running().Count(); }
