#include "clipcore/vaza_curl.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clipcore/curl_proxy.h"
#include "clipcore/download_file.h"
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

// Tells the caller's hook (done, total) and acts on its answer.
int AskHook(const ProgressContext& context, double done, double total) {
    const int answer = context.callback(context.user, done, total, 0);
    switch (answer) {
        case -1:
            return -1;
        case -2:
            curl_easy_pause(context.handle, CURLPAUSE_RECV);
            break;
        case 1:
            curl_easy_pause(context.handle, CURLPAUSE_CONT);
            break;
        default:
            break;
    }
    return 0;
}

ProgressContext* NewProgressContext(ProgressCallback callback, CURL* handle, double offset,
                                    void* user) {
    auto* context = static_cast<ProgressContext*>(std::calloc(1, sizeof(ProgressContext)));
    if (context != nullptr) {
        context->callback = callback;
        context->handle = handle;
        context->offset = offset;
        context->user = user;
    }
    return context;
}

void InstallProgress(CURL* handle, curl_xferinfo_callback hook, ProgressContext* context) {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, hook);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, context);
}

bool StartsWithNoCase(const char* text, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string Trimmed(const char* text, size_t length) {
    size_t begin = 0;
    while (begin < length && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (length > begin && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
    return std::string(text + begin, length - begin);
}

// Reads "bytes FIRST-LAST/TOTAL" or "bytes */TOTAL". Missing numbers stay -1.
void ParseContentRange(const std::string& value, long long& first, long long& total) {
    first = -1;
    total = -1;
    if (value.compare(0, 6, "bytes ") != 0) return;
    const char* p = value.c_str() + 6;
    while (*p == ' ') ++p;
    if (std::isdigit(static_cast<unsigned char>(*p))) first = std::strtoll(p, nullptr, 10);
    const char* slash = std::strchr(p, '/');
    if (slash != nullptr && std::isdigit(static_cast<unsigned char>(slash[1])))
        total = std::strtoll(slash + 1, nullptr, 10);
}

// Everything one file download shares with its libcurl hooks.
struct DownloadState {
    DownloadFile* file = nullptr;  // borrowed from DownloadVideo
    CURL* handle = nullptr;
    // Its offset is the resume offset once an answer is accepted.
    ProgressContext progress{};
    ProgressCallback hook = nullptr;
    void* user = nullptr;
    uint64_t offset = 0;  // bytes in the file before this download
    bool rangeRequested = false;
    // State of the answer whose headers are being read.
    int status = 0;
    bool headersDone = false;
    std::string contentRange;
    // Outcome.
    bool accepted = false;  // body bytes of the current answer go to the file
    bool complete = false;  // 416 confirmed the file already holds everything
    // Proxy credentials that the trace must never show.
    std::string proxyUser;
    std::string proxyPassword;
};

// Decides, once the header block of an answer is complete, whether its body
// may touch the file. Returns false to abort the transfer.
bool JudgeAnswer(DownloadState& state) {
    const int status = state.status;
    if (status >= 100 && status < 200) return true;  // an interim answer; the real one follows
    if (status >= 300 && status < 400)
        return true;  // a redirect being followed; its body is discarded
    if (status == 206) {
        long long first = -1, total = -1;
        ParseContentRange(state.contentRange, first, total);
        if (first < 0 || static_cast<uint64_t>(first) != state.offset)
            return false;  // a piece that does not continue the file
        state.accepted = true;
        state.progress.offset = static_cast<double>(state.offset);
    } else if (status == 200) {
        if (state.offset > 0) {
            // The server sent the whole file instead of the rest: start over
            // rather than append a second copy.
            if (!state.file->StartOver()) return false;
            state.offset = 0;
        }
        state.accepted = true;
        state.progress.offset = 0;
    } else if (status >= 200 && status < 300) {
        if (state.offset > 0) return false;  // never spoil a partial file with an odd answer
        state.accepted = true;
        state.progress.offset = 0;
    } else if (status == 416 && state.rangeRequested) {
        long long first = -1, total = -1;
        ParseContentRange(state.contentRange, first, total);
        if (total >= 0 && static_cast<uint64_t>(total) == state.offset) {
            state.complete = true;
            if (state.hook != nullptr) {
                const double size = static_cast<double>(state.offset);
                state.hook(state.user, size, size, 0);
            }
        }
        return false;  // nothing of this answer belongs in the file
    } else {
        return false;  // an error answer: write nothing
    }
    return true;
}

size_t DownloadHeader(char* data, size_t size, size_t count, void* userdata) {
    auto& state = *static_cast<DownloadState*>(userdata);
    const size_t length = size * count;
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        // A new answer (after a redirect or an interim answer) starts over.
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        state.status = space != nullptr ? std::atoi(space + 1) : 0;
        state.headersDone = false;
        state.contentRange.clear();
        state.accepted = false;
        return length;
    }
    if (state.headersDone) return length;  // trailers
    if (StartsWithNoCase(data, length, "Content-Range:")) {
        state.contentRange = Trimmed(data + 14, length - 14);
    } else if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        state.headersDone = true;
        if (!JudgeAnswer(state)) return 0;
    }
    return length;
}

// The download's transfer-info hook. libcurl calls it about once a second or
// more often in every state: connecting, the proxy's handshake, waiting for
// the answer, a stalled or unsized body. Until an answer is accepted the hook
// hears of the bytes already in the file and no size.
int DownloadProgress(void* userdata, curl_off_t expected, curl_off_t received, curl_off_t upload,
                     curl_off_t uploaded) {
    auto& state = *static_cast<DownloadState*>(userdata);
    if (state.complete) return 0;  // (N, N) has been reported, once
    // Whatever the hook is told is in the file by then, so that the file
    // matches the last report when the caller aborts or pauses.
    if (!state.file->Flush()) return -1;
    if (state.accepted)
        return MyProgressFunc(&state.progress, expected, received, upload, uploaded);
    return AskHook(state.progress, static_cast<double>(state.offset), 0);
}

size_t DownloadWrite(char* data, size_t size, size_t count, void* userdata) {
    auto& state = *static_cast<DownloadState*>(userdata);
    const size_t length = size * count;
    if (!state.accepted) return length;  // body of a redirect
    return state.file->Append(data, length) ? length : 0;
}

void MaskAll(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    std::string::size_type pos = 0;
    while ((pos = text.find(secret, pos)) != std::string::npos) {
        text.replace(pos, secret.size(), "***");
        pos += 3;
    }
}

// libcurl names the proxy user in its "Proxy auth using Basic with user
// 'name'" line. The name is cut from that line alone: masking it throughout
// would turn a short name such as "a" into holes in unrelated text.
void HideProxyUser(std::string& line) {
    static const char kAuthLine[] = "Proxy auth using ";
    static const char kUser[] = " with user ";
    if (line.compare(0, sizeof kAuthLine - 1, kAuthLine) != 0) return;
    const std::string::size_type user = line.find(kUser);
    if (user == std::string::npos) return;
    line.replace(user + sizeof kUser - 1, std::string::npos, "[hidden]\n");
}

// libcurl's verbose trace, minus the proxy credentials.
int TraceToStderr(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    const char* prefix;
    switch (type) {
        case CURLINFO_TEXT:
            prefix = "* ";
            break;
        case CURLINFO_HEADER_IN:
            prefix = "< ";
            break;
        case CURLINFO_HEADER_OUT:
            prefix = "> ";
            break;
        default:
            return 0;
    }
    const auto& state = *static_cast<const DownloadState*>(userdata);
    std::string trace;
    size_t start = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const size_t end = nl != nullptr ? static_cast<size_t>(nl - data) + 1 : size;
        std::string line(data + start, end - start);
        if (StartsWithNoCase(line.data(), line.size(), "Proxy-Authorization:"))
            line = "Proxy-Authorization: [hidden]\r\n";
        else if (type == CURLINFO_TEXT)
            HideProxyUser(line);
        if (!line.empty() && line.back() != '\n') line += '\n';
        trace += prefix;
        trace += line;
        start = end;
    }
    if (!state.proxyPassword.empty() || !state.proxyUser.empty()) {
        MaskAll(trace, state.proxyUser + ":" + state.proxyPassword);
        MaskAll(trace, state.proxyPassword);
    }
    std::fwrite(trace.data(), 1, trace.size(), stderr);
    return 0;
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
    return AskHook(*progress, static_cast<double>(received) + progress->offset,
                   static_cast<double>(expected) + progress->offset);
}

int MyProgressFunc(void* context, curl_off_t expected, curl_off_t received, curl_off_t,
                   curl_off_t) {
    auto* progress = static_cast<ProgressContext*>(context);
    if (progress == nullptr || progress->callback == nullptr) return 0;
    const double done = static_cast<double>(received) + progress->offset;
    // An unknown size stays 0 rather than becoming the offset, which would
    // look like a finished file.
    const double total = expected > 0 ? static_cast<double>(expected) + progress->offset : 0;
    return AskHook(*progress, done, total);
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
    ProgressContext* context = nullptr;
    if (progress != nullptr) {
        context = NewProgressContext(progress, curl, 0, user);
        if (context != nullptr) InstallProgress(curl, UrlProgressFunc, context);
    }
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
                            long timeout, std::string* headers) {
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
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    if (result == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return static_cast<int>(result);
    return status == 200 ? 0 : kVazaCurlFailed;
}

int VazaCurl::PostComment(const char* url, const char* body, const char* cookieFile,
                          const char* referer, const ProxyData* proxy, long timeout,
                          std::string* out) {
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
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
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
    ProgressContext* context = nullptr;
    if (progress != nullptr) {
        context = NewProgressContext(progress, curl, 0, user);
        if (context != nullptr) InstallProgress(curl, UrlProgressFunc, context);
    }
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
    const bool existed = YMIsFileExists(path) != 0;
    uint64_t offset = 0;
    if (existed) {
        if (resume == 1)
            offset = YMGetFileSize(path);
        else
            HqDeleteFile(path);
    }
    FILE* stream = YMfopen(path, "ab+");
    if (stream == nullptr) return CLIPCORE_DOWNLOAD_NOT_OPENED;
    DownloadFile file(stream);

    CURL* curl = NewTransferHandle();
    if (curl == nullptr) return CLIPCORE_DOWNLOAD_FAILED;
    DownloadState state;
    state.file = &file;
    state.handle = curl;
    state.hook = progress;
    state.user = user;
    state.offset = offset;
    state.progress.callback = progress;
    state.progress.handle = curl;
    state.progress.user = user;
    state.progress.offset = static_cast<double>(offset);
    if (proxy != nullptr) {
        state.proxyUser = proxy->username != nullptr ? proxy->username : "";
        state.proxyPassword = proxy->password != nullptr ? proxy->password : "";
    }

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
    char range[32];
    if (existed && resume == 1) {
        ConvertUint64ToChar(range, offset);
        curl_easy_setopt(curl, CURLOPT_RANGE, range);
        state.rangeRequested = true;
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
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &state);

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // A write that fails at the very end (the last flush, the close) still
    // fails the download: the caller must never take a short file for done.
    const bool written = file.Close();

    if (state.complete && written) return CLIPCORE_DOWNLOAD_DONE;
    if (result == CURLE_OK && state.accepted && written) return CLIPCORE_DOWNLOAD_DONE;
    return CLIPCORE_DOWNLOAD_FAILED;
}
