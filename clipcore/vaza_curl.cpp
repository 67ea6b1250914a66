#include "clipcore/vaza_curl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clipcore/curl_proxy.h"
#include "clipcore/curl_trace.h"
#include "clipcore/download_file.h"
#include "clipcore/download_state.h"
#include "clipcore/download_target.h"
#include "clipcore/replacement_file.h"
#include "clipcore/text_helpers.h"
#include "ymtool/ymtool.h"

const char* const kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.31 (KHTML, like Gecko) "
    "Chrome/26.0.1410.64 Safari/537.31";

namespace {

// Larger reads than libcurl's default keep a loopback download from being
// bound by callback overhead.
constexpr long kDownloadBufferSize = 256 * 1024;

// Every transfer handle of the layer comes from here. A transfer that its
// hook aborts must end at once in every state; without QUICK_EXIT libcurl
// first waits for a name lookup in progress to give up, which with a name
// server that does not answer takes the resolver's whole time-out.
CURL* NewTransferHandle() {
    CURL* handle = curl_easy_init();
    if (handle != nullptr) curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    return handle;
}

// Acts on the caller's hook's answer for the transfer `handle`: -1 aborts
// (what the transfer-info hook returns to libcurl), -2 pauses receiving, 1
// continues; 0 otherwise.
int ApplyHookAnswer(CURL* handle, int answer) {
    switch (answer) {
        case -1:
            return -1;
        case -2:
            curl_easy_pause(handle, CURLPAUSE_RECV);
            break;
        case 1:
            curl_easy_pause(handle, CURLPAUSE_CONT);
            break;
        default:
            break;
    }
    return 0;
}

// Tells the caller's hook (done, total) and acts on its answer.
int AskHook(const ProgressContext& context, double done, double total) {
    return ApplyHookAnswer(context.handle, context.callback(context.user, done, total, 0));
}

ProgressContext* NewProgressContext(ProgressCallback callback, CURL* handle, void* user) {
    auto* context = static_cast<ProgressContext*>(std::calloc(1, sizeof(ProgressContext)));
    if (context != nullptr) {
        context->callback = callback;
        context->handle = handle;
        context->user = user;
    }
    return context;
}

void InstallProgress(CURL* handle, curl_xferinfo_callback hook, ProgressContext* context) {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, hook);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, context);
}

// Gives a request the caller's hook through UrlProgressFunc, so that a -1
// reaches it in every state, a name lookup included. Returns the context to
// free after the transfer (null without a hook).
ProgressContext* InstallUrlProgress(CURL* handle, void* user, ProgressCallback progress) {
    if (progress == nullptr) return nullptr;
    ProgressContext* context = NewProgressContext(progress, handle, user);
    if (context != nullptr) InstallProgress(handle, UrlProgressFunc, context);
    return context;
}

size_t DownloadHeader(char* data, size_t size, size_t count, void* userdata) {
    auto& state = *static_cast<DownloadState*>(userdata);
    const size_t length = size * count;
    // Normally one line per call; but headers held back while the hook had
    // paused the transfer arrive all in one call once it continues.
    size_t start = 0;
    while (start < length) {
        const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', length - start));
        const size_t end = nl != nullptr ? static_cast<size_t>(nl - data) + 1 : length;
        if (!ReadHeaderLine(state, data + start, end - start)) return 0;
        start = end;
    }
    return length;
}

size_t DownloadWrite(char* data, size_t size, size_t count, void* userdata) {
    const size_t length = size * count;
    return TakeBody(*static_cast<DownloadState*>(userdata), data, length) ? length : 0;
}

// The download's transfer-info hook. libcurl calls it about once a second or
// more often in every state of every request: connecting, the proxy's
// handshake, waiting for the answer, a stalled or unsized body. The hook
// hears of the bytes in the file and of the whole file's size once an
// accepted answer announced it. It never hears done == total from here: the
// file is complete only once it is closed, and the download then says so
// itself (ReportWholeFile).
int DownloadProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& state = *static_cast<DownloadState*>(userdata);
    if (state.complete) return 0;
    uint64_t total = state.wholeSize;
    if (total != 0 && state.onDisk >= total) {
        // The last byte is in and the transfer is ending.
        if (!ReplacementPending(state)) return 0;
        // A whole answer as long as the partial file, still beside it: its
        // size would read as a finished file.
        total = 0;
    }
    // Whatever the hook is told is in the file by then, so that the file
    // matches the last report when the caller aborts or pauses.
    if (!state.file->Flush()) return -1;
    if (state.paused && !state.pauseApplied) {
        curl_easy_pause(state.handle, CURLPAUSE_RECV);
        state.pauseApplied = true;
    }
    const int answer =
        state.hook(state.user, static_cast<double>(state.onDisk), static_cast<double>(total), 0);
    if (answer == -1) {
        state.stopped = true;
    } else if (answer == -2) {
        state.paused = true;
        state.pauseApplied = true;
    } else if (answer == 1) {
        state.paused = false;
    }
    return ApplyHookAnswer(state.handle, answer);
}

// The one report of a finished download whose size is known: (size, size),
// once the file is closed with every byte in it. The transfer is over, so
// the hook's answer changes nothing.
void ReportWholeFile(const DownloadState& state, uint64_t size) {
    if (state.hook == nullptr || size == 0) return;
    const double figure = static_cast<double>(size);
    state.hook(state.user, figure, figure, 0);
}

}  // namespace

size_t Writer(char* data, size_t size, size_t count, void* out) {
    const size_t length = size * count;
    static_cast<std::string*>(out)->append(data, length);
    return length;
}

size_t Writer2(char*, size_t size, size_t count, void*) { return size * count; }

int UrlProgressFunc(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                    curl_off_t) {
    auto* progress = static_cast<ProgressContext*>(context);
    if (progress == nullptr || progress->callback == nullptr) return 0;
    return AskHook(*progress, static_cast<double>(received), static_cast<double>(expected));
}

int PauseDownload(CURL* handle) {
    curl_easy_pause(handle, CURLPAUSE_RECV);
    return 0;
}

int ResumeDownload(CURL* handle) {
    curl_easy_pause(handle, CURLPAUSE_CONT);
    return 0;
}

int StopDownload(CURL*) { return -1; }

int HqIsFileExists(const char* path) {
    FILE* file = YMfopen(path, "r");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

uint64_t HqGetFileSize(const char* path) {
    FILE* file = YMfopen(path, "r");
    if (file == nullptr) return 0;
    off_t end = -1;
    if (fseeko(file, 0, SEEK_END) == 0) end = ftello(file);
    std::fclose(file);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

bool VazaCurl::SetCurlProxy(CURL* handle, const ProxyData* proxy) {
    return ApplyCurlProxy(handle, proxy);
}

int VazaCurl::DownloadHtml(const char* url, const ProxyData* proxy, long timeout, std::string& out,
                           void* user, ProgressCallback progress, bool followRedirects,
                           CURL* handle) {
    CURL* curl = handle != nullptr ? handle : NewTransferHandle();
    if (curl == nullptr) return kVazaCurlFailed;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    SetCurlProxy(curl, proxy);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    ProgressContext* context = InstallUrlProgress(curl, user, progress);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::free(context);
    return static_cast<int>(result);
}

int VazaCurl::DownloadHtmlAdvanced(const char* url, const ProxyData* proxy, long timeout,
                                   const char* cookieFile, const char* referer, bool includeHeaders,
                                   const std::vector<std::string>* headerLines,
                                   bool followRedirects, const char* userAgent, std::string& out,
                                   void* user, ProgressCallback progress) {
    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return kVazaCurlFailed;
    curl_slist* extra = nullptr;
    if (headerLines != nullptr) {
        for (const std::string& line : *headerLines) {
            curl_slist* grown = curl_slist_append(extra, line.c_str());
            if (grown != nullptr) extra = grown;
        }
        if (extra != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra);
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent != nullptr ? userAgent : kDefaultUserAgent);
    if (referer != nullptr) curl_easy_setopt(curl, CURLOPT_REFERER, referer);
    if (cookieFile != nullptr) {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, cookieFile);
        curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookieFile);
    }
    if (includeHeaders) curl_easy_setopt(curl, CURLOPT_HEADER, 1L);
    const int result =
        DownloadHtml(url, proxy, timeout, out, user, progress, followRedirects, curl);
    curl_slist_free_all(extra);
    return result;
}

int VazaCurl::GetHeaderInfo(const char* url, const char* referer, const ProxyData* proxy,
                            long timeout, std::string* headers, void* user,
                            ProgressCallback progress) {
    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return kVazaCurlFailed;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    SetCurlProxy(curl, proxy);
    if (referer != nullptr) curl_easy_setopt(curl, CURLOPT_REFERER, referer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer2);
    if (headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Writer);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, headers);
    }
    ProgressContext* context = InstallUrlProgress(curl, user, progress);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    if (result == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    curl_easy_cleanup(curl);
    std::free(context);
    if (result != CURLE_OK) return static_cast<int>(result);
    return status == 200 ? 0 : kVazaCurlFailed;
}

int VazaCurl::PostComment(const char* url, const char* body, const char* cookieFile,
                          const char* referer, const ProxyData* proxy, long timeout,
                          std::string* out, void* user, ProgressCallback progress) {
    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return kVazaCurlFailed;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body != nullptr ? body : "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    SetCurlProxy(curl, proxy);
    if (referer != nullptr) curl_easy_setopt(curl, CURLOPT_REFERER, referer);
    if (cookieFile != nullptr) {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, cookieFile);
        curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookieFile);
    }
    if (out != nullptr) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer2);
    }
    ProgressContext* context = InstallUrlProgress(curl, user, progress);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::free(context);
    return result == CURLE_OK ? 0 : kVazaCurlFailed;
}

int VazaCurl::LoginWeb(const char* url, const char* cookieFile, const char* referer,
                       const ProxyData* proxy, void* user, ProgressCallback progress) {
    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return 1;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent);
    SetCurlProxy(curl, proxy);
    if (referer != nullptr) curl_easy_setopt(curl, CURLOPT_REFERER, referer);
    if (cookieFile != nullptr) {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, cookieFile);
        curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookieFile);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer2);
    ProgressContext* context = InstallUrlProgress(curl, user, progress);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::free(context);
    return result == CURLE_OK ? 0 : 1;
}

int VazaCurl::DownloadVideo(const char* url, const char* path, int resume, const ProxyData* proxy,
                            void* user, ProgressCallback progress) {
    return DownloadVideo(url, path, resume, proxy, user, progress, DownloadLimits());
}

int VazaCurl::DownloadVideo(const char* url, const char* path, int resume, const ProxyData* proxy,
                            void* user, ProgressCallback progress, const DownloadLimits& limits) {
    DownloadTarget target;
    switch (OpenDownloadTarget(path, resume, &target)) {
        case TargetOpening::kNotOpened:
            return CLIPCORE_DOWNLOAD_NOT_OPENED;
        case TargetOpening::kBusy:
            return CLIPCORE_DOWNLOAD_FAILED;
        case TargetOpening::kOpened:
            break;
    }
    DownloadFile file(target.stream);
    // What an earlier download of this file left when its process died in
    // the middle of a replacement.
    ReplacementFile::RemoveStaleTemporaries(target.path);

    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return CLIPCORE_DOWNLOAD_FAILED;
    DownloadState state;
    state.file = &file;
    state.path = target.path;
    state.handle = curl;
    state.hook = progress;
    state.user = user;
    state.onDisk = target.size;
    state.rangeRequested = target.existed && resume == 1;

    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kDefaultUserAgent);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kDownloadBufferSize);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    if (progress != nullptr) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, DownloadProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    }
    if (proxy != nullptr) SetCurlProxy(curl, proxy);
    // The status must be judged before the first body byte is written, and
    // only the answer of the request itself: a tunnel's "200 Connection
    // established" (any proxy, the environment's included) says nothing
    // about the file.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, DownloadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DownloadWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, TraceToStderr);

    // One request, and another for the rest as long as a piece ends before
    // the whole file and brought at least one byte. Where the pieces name no
    // total, only a 416 at the new end (judged with the answer) or a total
    // named at last tells the end. A piece that brings none of the bytes it
    // names ends nothing: its connection may simply have closed, so the
    // download fails with every byte kept, and the next one resumes there.
    // The hook's -1 ends it after whichever request heard it.
    // The last request brought, whole, an answer accepted for the file (a
    // piece without a byte brings none).
    bool answered = false;
    for (;;) {
        BeginRequest(state);
        if (state.rangeRequested) {
            char range[32];
            ConvertUint64ToChar(range, state.onDisk);
            curl_easy_setopt(curl, CURLOPT_RANGE, range);
        }
        const CURLcode result = curl_easy_perform(curl);
        if (state.stopped) break;
        answered = state.accepted && (result == CURLE_OK || state.answerEnded);
        if (!answered || state.status != 206) break;
        if (state.answerBytes == 0) {
            answered = false;
            break;
        }
        if (state.wholeSize != 0 && state.onDisk >= state.wholeSize) break;
        state.rangeRequested = true;
    }
    curl_easy_cleanup(curl);
    // A write that fails at the very end (the last flush, the close) still
    // fails the download: the caller must never take a short file for done.
    // A replacement that never caught up with the file is dropped here.
    const bool written = state.file->Close();
    const bool whole = state.wholeSize == 0 || state.onDisk == state.wholeSize;
    const bool done = written && !state.stopped && !ReplacementPending(state) &&
                      (state.complete || (answered && whole));
    if (!done) return CLIPCORE_DOWNLOAD_FAILED;
    ReportWholeFile(state, state.complete ? state.onDisk : state.wholeSize);
    return CLIPCORE_DOWNLOAD_DONE;
}
