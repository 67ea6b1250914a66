// The transfer layer: every network exchange of clipcore goes through
// VazaCurl, a thin layer over libcurl's easy interface. Each operation makes
// its own transfer handle, performs the transfer on the calling thread and
// releases the handle before it returns, so transfers share nothing and may
// run on any number of threads at once. libcurl's global initialisation must
// be in place before any operation runs.
#ifndef CLIPCORE_VAZA_CURL_H
#define CLIPCORE_VAZA_CURL_H

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clipcore/clipcore.h"

// Sent by every operation except the plain page fetch (DownloadHtml).
extern const char* const kDefaultUserAgent;

// Result of a page fetch when no transfer handle could be made, of a probe
// whose answer was not 200, and of a failed form post.
constexpr int kVazaCurlFailed = 84;

// What a page fetch, a probe or a post hands to its progress hook.
struct ProgressContext {
    ProgressCallback callback;
    CURL* handle;
    void* user;
};

// Write hooks: Writer appends size*count bytes to the std::string that
// `out` points to; Writer2 discards them. Both return size*count.
size_t Writer(char* data, size_t size, size_t count, void* out);
size_t Writer2(char* data, size_t size, size_t count, void* ignored);

// Progress hook (libcurl's transfer-info signature; `context` is a
// ProgressContext*). Calls the caller's hook with (user, received, expected,
// 0) and acts on its answer: -1 aborts the transfer, -2 pauses receiving, 1
// continues a paused transfer, anything else goes on.
int UrlProgressFunc(void* context, curl_off_t expected, curl_off_t received,
                    curl_off_t uploadExpected, curl_off_t uploadSent);

// Pause or continue receiving on a running transfer (both return 0);
// StopDownload returns -1, the hook answer that aborts.
int PauseDownload(CURL* handle);
int ResumeDownload(CURL* handle);
int StopDownload(CURL* handle);

// 1 when the path opens for reading, else 0.
int HqIsFileExists(const char* path);
// The size of the file in bytes; 0 when it cannot be opened.
uint64_t HqGetFileSize(const char* path);

// The time-outs of a file download: a connection, the proxy's handshake
// included, that is not up after connectSeconds fails, and so does a transfer
// that moves fewer than lowSpeedBytes per second for lowSpeedSeconds (a
// transfer paused by its hook excepted). A server that goes silent therefore
// cannot hold a worker for ever.
struct DownloadLimits {
    long connectSeconds = 20;
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
};

// All text arguments are C texts; a null optional argument leaves its
// setting out. Time-outs are whole seconds for the whole transfer (0: none).
// The class has no data: every operation is static, and an instance may be
// made on the stack around a transfer all the same.
class VazaCurl {
  public:
    VazaCurl() = default;
    ~VazaCurl() = default;

    // Fetches `url` into `out` (appended). Follows redirects when told to,
    // applies `proxy`, sends no user agent. With `progress`, reports through
    // UrlProgressFunc; a -1 from the hook aborts and `out` keeps what had
    // arrived. Uses and always releases `handle` when one is given, else makes
    // its own. Returns libcurl's result code (0 success), or 84 when no
    // handle could be made.
    static int DownloadHtml(const char* url, const ProxyData* proxy, long timeout, std::string& out,
                            void* user, ProgressCallback progress, bool followRedirects,
                            CURL* handle = nullptr);

    // DownloadHtml with extra request settings: a cookie file used to read
    // and store cookies, a referer, the answer's status and header lines
    // ahead of the body in `out` (includeHeaders), extra request header lines
    // such as "Accept: */*" (null or empty list: none), and a user agent
    // (null: kDefaultUserAgent). Same results as DownloadHtml.
    static int DownloadHtmlAdvanced(const char* url, const ProxyData* proxy, long timeout,
                                    const char* cookieFile, const char* referer,
                                    bool includeHeaders,
                                    const std::vector<std::string>* headerLines,
                                    bool followRedirects, const char* userAgent, std::string& out,
                                    void* user, ProgressCallback progress);

    // HEAD probe with the default user agent; redirects are not followed.
    // The received header lines are appended to `headers` when given.
    // Returns 0 only for status 200, 84 for any other status or an unreadable
    // one, libcurl's result code when the request itself failed. With
    // `progress`, reports through UrlProgressFunc (mostly (0, 0): a probe
    // has no body), in every state of the request; a -1 aborts it at once.
    static int GetHeaderInfo(const char* url, const char* referer, const ProxyData* proxy,
                             long timeout, std::string* headers, void* user = nullptr,
                             ProgressCallback progress = nullptr);

    // Posts `body` as a URL-encoded form with the default user agent; no
    // redirects. The answer's body is appended to `out` when given. With
    // `progress`, reports the answer's figures through UrlProgressFunc in
    // every state of the request; a -1 aborts it at once. Returns 0 when the
    // request completed, 84 when it failed or was aborted.
    static int PostComment(const char* url, const char* body, const char* cookieFile,
                           const char* referer, const ProxyData* proxy, long timeout,
                           std::string* out, void* user = nullptr,
                           ProgressCallback progress = nullptr);

    // Downloads `url` into the file `path` as the library's DownloadVideo
    // does with mediaUrl and filePath; clipcore.h gives the contract once (at
    // DownloadVideoFunc, ProgressCallback and the result codes).
    static int DownloadVideo(const char* url, const char* path, int resume, const ProxyData* proxy,
                             void* user, ProgressCallback progress);
    // The same with the time-outs of `limits` in place of DownloadLimits'
    // defaults (the tests' short ones).
    static int DownloadVideo(const char* url, const char* path, int resume, const ProxyData* proxy,
                             void* user, ProgressCallback progress, const DownloadLimits& limits);

    // Applies `proxy` to `handle`. Applies nothing and returns false when the
    // record is null or its address or port is null or empty; otherwise sets
    // "address:port", the credentials "user:password" when both are non-null,
    // the kind from `type` (1 tunnelling HTTP, 2 HTTP 1.0, 3 SOCKS4, 4 SOCKS5,
    // 5 SOCKS4A, 6 SOCKS5 with remote names; others leave libcurl's default),
    // and returns true. An applied proxy is used for every host, whatever the
    // environment's no_proxy says; where none is applied, libcurl takes the
    // environment's http_proxy, https_proxy, all_proxy and no_proxy.
    static bool SetCurlProxy(CURL* handle, const ProxyData* proxy);

    // Fetches `url` with the default user agent, discarding the body, with the
    // cookie file for reading and storing cookies, redirects followed.
    // Returns 0 on success, 1 on failure.
    static int LoginWeb(const char* url, const char* cookieFile, const char* referer,
                        const ProxyData* proxy, void* user, ProgressCallback progress);
};

#endif  // CLIPCORE_VAZA_CURL_H
