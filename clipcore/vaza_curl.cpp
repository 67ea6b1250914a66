#include "clipcore/vaza_curl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "clipcore/curl_proxy.h"
#include "clipcore/download_file.h"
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

// Reads "bytes FIRST-LAST/TOTAL", "bytes FIRST-LAST/*" or "bytes */TOTAL".
// Missing numbers stay -1.
struct ContentRange {
    long long first = -1;
    long long last = -1;
    long long total = -1;
};

ContentRange ParseContentRange(const std::string& value) {
    ContentRange range;
    if (value.compare(0, 6, "bytes ") != 0) return range;
    const char* p = value.c_str() + 6;
    while (*p == ' ') ++p;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* end = nullptr;
        range.first = std::strtoll(p, &end, 10);
        if (*end == '-' && std::isdigit(static_cast<unsigned char>(end[1])))
            range.last = std::strtoll(end + 1, nullptr, 10);
    }
    const char* slash = std::strchr(p, '/');
    if (slash != nullptr && std::isdigit(static_cast<unsigned char>(slash[1])))
        range.total = std::strtoll(slash + 1, nullptr, 10);
    return range;
}

// Everything one file download shares with its libcurl hooks. A download may
// take several requests: a server that caps its ranges answers each with a
// piece, and the next request asks for the rest.
struct DownloadState {
    // The file the body goes to: the caller's, or its replacement once that
    // has taken its place.
    DownloadFile* file = nullptr;
    std::string path;
    CURL* handle = nullptr;
    ProgressCallback hook = nullptr;
    void* user = nullptr;
    // Bytes of the file (written or buffered): what the hook is told as done.
    uint64_t onDisk = 0;
    // The size of the whole file once an answer has announced it, 0 while
    // unknown. Every later answer must announce the same.
    uint64_t wholeSize = 0;
    bool rangeRequested = false;  // the request asks for the bytes from onDisk on
    // The hook's -2 holds for the requests that follow, until it answers 1.
    bool paused = false;
    bool pauseApplied = false;  // to the current request
    // The answer whose headers are being read.
    int status = 0;
    bool headersDone = false;
    std::string contentRange;
    long long contentLength = -1;
    bool chunked = false;
    // The answer accepted for the file.
    bool accepted = false;
    uint64_t answerBytes = 0;           // its body bytes so far
    uint64_t answerLimit = UINT64_MAX;  // the body bytes it may bring
    // A whole file sent over a partial one, until it holds as many bytes.
    std::unique_ptr<ReplacementFile> replacement;
    bool complete = false;  // 416 confirmed the file already holds everything
};

// Forgets the previous answer before a request goes out.
void BeginRequest(DownloadState& state) {
    state.status = 0;
    state.headersDone = false;
    state.contentRange.clear();
    state.contentLength = -1;
    state.chunked = false;
    state.accepted = false;
    state.answerBytes = 0;
    state.answerLimit = UINT64_MAX;
    state.pauseApplied = false;
}

bool ReplacementPending(const DownloadState& state) {
    return state.replacement && !state.replacement->Replaced();
}

// A 206 is appended only where it continues the file, and only as a piece of
// the file begun: a piece that ends early is followed by a request for the
// rest.
bool AcceptPiece(DownloadState& state) {
    const ContentRange range = ParseContentRange(state.contentRange);
    if (range.first < 0 || static_cast<uint64_t>(range.first) != state.onDisk) return false;
    if (range.last < range.first) return false;
    if (range.total >= 0 && range.last >= range.total) return false;
    // Without a total ("/*") the piece's end is all that is known of the size.
    const uint64_t whole = range.total >= 0 ? static_cast<uint64_t>(range.total)
                                            : static_cast<uint64_t>(range.last) + 1;
    if (state.wholeSize != 0 && whole != state.wholeSize) return false;
    state.wholeSize = whole;
    state.answerLimit = static_cast<uint64_t>(range.last - range.first) + 1;
    state.accepted = true;
    return true;
}

// Any other 2xx is the whole file (the server ignored the range, or none was
// asked for). Over a partial file it may be a page instead (an expired link,
// a login): one announced shorter than the bytes already there is refused;
// one longer or of unknown length is written beside the file and takes its
// place only once it holds at least as many bytes, so that neither a page of
// unknown length nor a body that breaks off early can cost the file a byte.
bool AcceptWholeFile(DownloadState& state) {
    const long long length = state.chunked ? -1 : state.contentLength;
    if (length >= 0) {
        if (static_cast<uint64_t>(length) < state.onDisk) return false;
        if (state.wholeSize != 0 && static_cast<uint64_t>(length) != state.wholeSize) return false;
        state.wholeSize = static_cast<uint64_t>(length);
    }
    if (state.onDisk > 0) {
        // Only a plain 200 may stand for the file; at most one replacement.
        if (state.status != 200 || state.replacement) return false;
        state.replacement = ReplacementFile::Create(state.path);
        if (!state.replacement) return false;
    }
    if (state.wholeSize != 0) state.answerLimit = state.wholeSize;
    state.accepted = true;
    return true;
}

// Decides, once the header block of an answer is complete, whether its body
// may touch the file. Returns false to abort the transfer.
bool JudgeAnswer(DownloadState& state) {
    const int status = state.status;
    if (status >= 100 && status < 200) return true;  // an interim answer; the real one follows
    if (status >= 300 && status < 400)
        return true;  // a redirect being followed; its body is discarded
    if (status == 206) return AcceptPiece(state);
    if (status >= 200 && status < 300) return AcceptWholeFile(state);
    if (status == 416 && state.rangeRequested) {
        const ContentRange range = ParseContentRange(state.contentRange);
        if (range.total >= 0 && static_cast<uint64_t>(range.total) == state.onDisk &&
            (state.wholeSize == 0 || state.wholeSize == state.onDisk)) {
            state.complete = true;
            if (state.hook != nullptr) {
                const double size = static_cast<double>(state.onDisk);
                state.hook(state.user, size, size, 0);
            }
        }
        return false;  // nothing of this answer belongs in the file
    }
    return false;  // an error answer: write nothing
}

// One header line of an answer.
bool ReadHeaderLine(DownloadState& state, const char* data, size_t length) {
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        // A new answer (after a redirect or an interim answer) starts over.
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        BeginRequest(state);
        state.status = space != nullptr ? std::atoi(space + 1) : 0;
        return true;
    }
    if (state.headersDone) return true;  // trailers
    if (StartsWithNoCase(data, length, "Content-Range:")) {
        state.contentRange = Trimmed(data + 14, length - 14);
    } else if (StartsWithNoCase(data, length, "Content-Length:")) {
        const std::string value = Trimmed(data + 15, length - 15);
        char* end = nullptr;
        const long long parsed = std::strtoll(value.c_str(), &end, 10);
        state.contentLength =
            !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])) && *end == '\0'
                ? parsed
                : -1;
    } else if (StartsWithNoCase(data, length, "Transfer-Encoding:")) {
        state.chunked = true;  // the body's own framing, not Content-Length, ends it
    } else if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        state.headersDone = true;
        return JudgeAnswer(state);
    }
    return true;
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

// The download's transfer-info hook. libcurl calls it about once a second or
// more often in every state of every request: connecting, the proxy's
// handshake, waiting for the answer, a stalled or unsized body. The hook
// hears of the bytes in the file and of the whole file's size once an answer
// announced it.
int DownloadProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& state = *static_cast<DownloadState*>(userdata);
    if (state.complete) return 0;  // (N, N) has been reported, once
    // Whatever the hook is told is in the file by then, so that the file
    // matches the last report when the caller aborts or pauses.
    if (!state.file->Flush()) return -1;
    if (state.paused && !state.pauseApplied) {
        curl_easy_pause(state.handle, CURLPAUSE_RECV);
        state.pauseApplied = true;
    }
    const int answer = state.hook(state.user, static_cast<double>(state.onDisk),
                                  static_cast<double>(state.wholeSize), 0);
    if (answer == -2) {
        state.paused = true;
        state.pauseApplied = true;
    } else if (answer == 1) {
        state.paused = false;
    }
    return ApplyHookAnswer(state.handle, answer);
}

// The replacement has as many bytes as the file it replaces: it takes the
// file's place, and the old stream (of a file no longer named) is let go.
bool PutReplacementInPlace(DownloadState& state) {
    if (!state.replacement->Replace()) return false;
    state.file->Close();
    state.file = &state.replacement->File();
    state.onDisk = state.answerBytes;
    return true;
}

size_t DownloadWrite(char* data, size_t size, size_t count, void* userdata) {
    auto& state = *static_cast<DownloadState*>(userdata);
    const size_t length = size * count;
    if (!state.accepted) return length;  // body of a redirect
    // Bytes past what the answer announced belong to no file of ours.
    const size_t take =
        static_cast<size_t>(std::min<uint64_t>(length, state.answerLimit - state.answerBytes));
    if (ReplacementPending(state)) {
        if (!state.replacement->File().Append(data, take)) return 0;
        state.answerBytes += take;
        if (state.answerBytes >= state.onDisk && !PutReplacementInPlace(state)) return 0;
    } else {
        if (!state.file->Append(data, take)) return 0;
        state.answerBytes += take;
        state.onDisk += take;
    }
    return take == length ? length : 0;
}

// libcurl names the user in its "Proxy auth using Basic with user 'name'"
// line (and "Server auth ..." for a server's). The name is cut from that line
// alone: masking it throughout would turn a short name such as "a" into holes
// in unrelated text.
void HideAuthUser(std::string& line) {
    static const char kProxyAuth[] = "Proxy auth using ";
    static const char kServerAuth[] = "Server auth using ";
    static const char kUser[] = " with user ";
    if (line.compare(0, sizeof kProxyAuth - 1, kProxyAuth) != 0 &&
        line.compare(0, sizeof kServerAuth - 1, kServerAuth) != 0)
        return;
    const std::string::size_type user = line.find(kUser);
    if (user == std::string::npos) return;
    line.replace(user + sizeof kUser - 1, std::string::npos, "[hidden]\n");
}

// "scheme://user:password@host" becomes "scheme://[hidden]@host" wherever an
// address stands in the line (a Location header, libcurl's redirect line).
void HideAddressCredentials(std::string& line) {
    std::string::size_type pos = 0;
    while ((pos = line.find("://", pos)) != std::string::npos) {
        const std::string::size_type start = pos + 3;
        std::string::size_type end = line.find_first_of("/?#'\" \t\r\n<>", start);
        if (end == std::string::npos) end = line.size();
        const std::string::size_type at = line.rfind('@', end);
        if (at != std::string::npos && at >= start) {
            line.replace(start, at - start, "[hidden]");
            pos = start + 8;
        } else {
            pos = start;
        }
    }
}

// One line of libcurl's trace without the credentials it may carry: the
// authorization headers (their base64 is the user and password), the user
// in libcurl's own auth lines and the user information of an address.
void HideCredentials(std::string& line) {
    if (StartsWithNoCase(line.data(), line.size(), "Proxy-Authorization:")) {
        line = "Proxy-Authorization: [hidden]\r\n";
        return;
    }
    if (StartsWithNoCase(line.data(), line.size(), "Authorization:")) {
        line = "Authorization: [hidden]\r\n";
        return;
    }
    HideAuthUser(line);
    HideAddressCredentials(line);
}

// libcurl's verbose trace, minus the credentials.
int TraceToStderr(CURL*, curl_infotype type, char* data, size_t size, void*) {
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
    std::string trace;
    size_t start = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const size_t end = nl != nullptr ? static_cast<size_t>(nl - data) + 1 : size;
        std::string line(data + start, end - start);
        HideCredentials(line);
        if (!line.empty() && line.back() != '\n') line += '\n';
        trace += prefix;
        trace += line;
        start = end;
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
    state.path = path;
    state.handle = curl;
    state.hook = progress;
    state.user = user;
    state.onDisk = offset;
    state.rangeRequested = existed && resume == 1;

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
    // the whole file and brought at least one byte.
    CURLcode result;
    for (;;) {
        BeginRequest(state);
        if (state.rangeRequested) {
            char range[32];
            ConvertUint64ToChar(range, state.onDisk);
            curl_easy_setopt(curl, CURLOPT_RANGE, range);
        }
        result = curl_easy_perform(curl);
        if (result != CURLE_OK || !state.accepted || state.status != 206) break;
        if (state.onDisk >= state.wholeSize || state.answerBytes == 0) break;
        state.rangeRequested = true;
    }
    curl_easy_cleanup(curl);
    // A write that fails at the very end (the last flush, the close) still
    // fails the download: the caller must never take a short file for done.
    // A replacement that never caught up with the file is dropped here.
    const bool written = state.file->Close();
    const bool whole = state.wholeSize == 0 || state.onDisk == state.wholeSize;

    if (state.complete && written) return CLIPCORE_DOWNLOAD_DONE;
    if (result == CURLE_OK && state.accepted && !ReplacementPending(state) && whole && written)
        return CLIPCORE_DOWNLOAD_DONE;
    return CLIPCORE_DOWNLOAD_FAILED;
}
