/* clipcore: finds the media links of a video page and downloads them.
 * The whole boundary is plain C: two exported functions and a record of four
 * operations. Lists and records are allocated with the C allocator. */
#ifndef CLIPCORE_CLIPCORE_H
#define CLIPCORE_CLIPCORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define CLIPCORE_EXPORT __attribute__((visibility("default")))
#else
#define CLIPCORE_EXPORT
#endif

/* Proxy settings for one call; built and released by the caller.
 * type: 1 HTTP with tunnelling, 2 HTTP 1.0, 3 SOCKS4, 4 SOCKS5, 5 SOCKS4A,
 * 6 SOCKS5 with host names resolved by the proxy; other values set no kind.
 * A null or empty address or port means no proxy of the caller's: the
 * transfers then take one from the environment as curl and wget do
 * (http_proxy, https_proxy, all_proxy, no_proxy).
 * A proxy that is given is used for every host, whatever no_proxy says.
 * Credentials are used only when both username and password are non-null. */
typedef struct ProxyData {
    uint32_t type;
    char* address;
    char* port;
    char* username;
    char* password;
} ProxyData;

/* One found link; a singly linked list owned by the caller of GetVideoUrl,
 * returned whole, from its head, to FreeUrlList. Every text is well-formed
 * UTF-8 whatever the page's encoding: a byte of the page that is not part of
 * a UTF-8 sequence is read as a Latin-1 character, in an address it becomes
 * %XX. Each text is bounded, cut at a character: url 8192 bytes (a longer
 * address is no link), title 1024, format 128, extension 32. */
typedef struct ClipcoreUrl {
    char* url;        /* direct media address */
    char* format;     /* label shown to the user, e.g. "640x360 mp4" */
    char* extension;  /* with its dot, e.g. ".mp4" */
    char* title;      /* the same UTF-8 text in every node */
    int32_t reserved; /* always 0 */
    struct ClipcoreUrl* next;
} ClipcoreUrl;

/* Progress hook: called on the calling thread with the caller's `user`
 * pointer, bytes done, bytes in total and `reserved` always 0. A total of 0
 * means that the size is not known (yet).
 *
 * DownloadVideo calls it as soon as the transfer starts and then about once a
 * second or more often until it ends, in every state of every request:
 * while connecting (the proxy's handshake included), while waiting for the
 * answer, while a body flows or stalls, and while paused by -2.
 *  - done is always the number of bytes in the file, those of a resumed file
 *    included; it never shrinks. total is the whole file's size once an
 *    answer has announced it (a Content-Range's total, or the length of a
 *    whole answer), else 0; once known it does not change.
 *  - Until an answer is accepted for the file: (bytes already in the file, 0).
 *  - The reports of the requests for the rest of a file (see DownloadVideo
 *    below) go on with the same total. A completed download's last call is
 *    (size, size), made once the file is closed with every byte in it (its
 *    answer changes nothing); done equals a non-zero total only then, and
 *    only when the result is 0.
 *  - While a whole answer is written beside a partial file, the reports stay
 *    at the old size (with a total of 0 while an answer exactly as long as
 *    the file is still beside it).
 *  - A whole answer without a length (chunked, or ended by close) and no
 *    earlier piece's total: total 0 to the end; only the result tells that
 *    it completed.
 *  - Pieces that name no total: total 0 as long as no piece names one; the
 *    416 that ends them is followed by (size, size) once. A piece among them
 *    that brings none of its bytes ends the download with 2 and no size.
 *  - A file that is already complete (the server answers 416 for its size N):
 *    (N, N) exactly once, and the result is 0.
 *  - An answer that is refused never reports a size of its own.
 * Every byte counted in `done` is in the file when the hook is called: the
 * body reaches the file through a buffer that is flushed before every call.
 *
 * GetVideoUrl calls it during every request of the lookup, in every state
 * of it (the name lookup and the connection included), so that -1 ends any
 * of them at once: a page fetch and the link service's post with the bytes
 * of the answer received and expected (0 while unknown), a probe mostly with
 * (0, 0), the preview picture as DownloadVideo does (above). It also asks it
 * with (0, 0) before every further request (a probe, the preview picture,
 * another page, the link service's post). Once it has answered -1, the
 * lookup sends no further request and returns what it has found so far (or
 * null).
 *
 * The answer: -1 aborts at once, in every state (DownloadVideo then returns 2
 * and the file keeps exactly the bytes counted in that call), -2 pauses
 * receiving with the connection kept open (also across the follow-up
 * requests for the rest), 1 continues a paused transfer, anything else goes
 * on. */
typedef int (*ProgressCallback)(void* user, double done, double total, int reserved);

typedef ClipcoreUrl* (*GetVideoUrlFunc)(void* service, const char* pageUrl, const char* thumbPath,
                                        const ProxyData* proxy, void* user,
                                        ProgressCallback progress);

/* DownloadVideo downloads mediaUrl into the file filePath on the calling
 * thread; service is not used, and pageUrl picks the site's download, which
 * is this one for every site. It follows redirects, sends a browser's
 * User-Agent and sets no limit on the whole transfer; proxy as at ProxyData.
 * With resume 1 and the file present it asks for the bytes from the file's
 * size on and appends them; any other resume value empties an existing file
 * first.
 *
 * The file. The download holds an exclusive lock (flock) on it from before
 * anything may change it until it ends, its replacement included: another
 * download of the same file (another thread or process) returns 2 at once,
 * without touching the file, calling the hook or sending anything. A path
 * that is a symbolic link, or a chain of them, leads to the file written,
 * also when that file is still to be made (it is made where the links
 * point): pieces are written through the link, a replacement is renamed over
 * the file it leads to, beside which its temporary lies, and the link stays.
 * Links that go round in a circle lead to no file: 4.
 *
 * Each answer is judged before any of its body reaches the file:
 *  - 206 is appended only when its Content-Range starts at the file's size,
 *    its body is framed to the range's length (or has no length of its own,
 *    and then may not run past it), and it names the same total as the
 *    earlier answers of the download. A piece that ends before that total is
 *    followed by a request for the rest (the same address, a range from the
 *    new end), and so on until the file is whole. Pieces that name no total
 *    (an asterisk after the slash) are followed so until the server answers
 *    416 at the new end (naming no total, or the file's size) or a piece
 *    names the total. A piece that brings none of the bytes it names (empty,
 *    or its connection closed before the first) ends nothing: the result is
 *    2 with every byte kept, and a later download resumes there.
 *  - 200 is the whole file (the server ignored the range). Into an empty
 *    file it is written directly. Over a partial file it is refused when it
 *    announces fewer bytes than the file holds; otherwise it is written to a
 *    temporary file beside the file (a short hidden name, so that any name of
 *    the file leaves room for it), flushed to disk and renamed over the file
 *    once it holds as many bytes, so that a page or a body that breaks off
 *    early never costs the file a byte: one that ends before is dropped, and
 *    the result is 2. A download makes at most one such replacement. A
 *    temporary that a download left when its process died is removed by the
 *    next download of the file.
 *  - An answer that announces another size than the total an earlier answer
 *    of the download named is refused.
 *  - 416 naming the file's size as the total means that the file is
 *    complete: the result is 0.
 *  - Anything else writes nothing and ends the download with 2: an error
 *    status, a status of 300 or more after redirects, a success other than
 *    200 and 206 (204 No Content, 203 from a transforming proxy, ...), a 416
 *    to a download that asked for no range.
 *
 * A connection (the proxy's handshake included) that is not up within 20
 * seconds fails the download with 2, and so does a transfer that moves less
 * than one byte per second for 60 seconds while not paused.
 *
 * libcurl's diagnostic trace of the download goes to stderr, with every
 * credential masked where it stands: the authorization headers, the user
 * named in libcurl's "auth using ... with user" lines, the user information
 * of addresses, and that of a proxy address libcurl quotes (the
 * environment's or the given one, however it is written). Where libcurl cut
 * such a message short, all of the address past its scheme is masked, host
 * included: what is left of it may be user information alone. */
typedef int (*DownloadVideoFunc)(void* service, const char* pageUrl, const char* mediaUrl,
                                 const char* filePath, int resume, const ProxyData* proxy,
                                 void* user, ProgressCallback progress);
typedef unsigned (*GetVideoWebTypeFunc)(const char* url);
typedef int (*FreeUrlListFunc)(const ClipcoreUrl* list);

/* The four operations, in this order. */
typedef struct DownloadService {
    GetVideoUrlFunc GetVideoUrl;
    DownloadVideoFunc DownloadVideo;
    GetVideoWebTypeFunc GetVideoWebType;
    FreeUrlListFunc FreeUrlList;
} DownloadService;

/* Result codes of DownloadVideo (its rules above, at DownloadVideoFunc).
 * 0 only when the file holds the whole file: the size the server announced,
 * or, where it announced none, a whole answer that completed or pieces up to
 * a 416 at their end.
 * 2 when the transfer failed, timed out or was aborted, when a write failed
 * (the last flush and the close included), when an answer is refused or
 * breaks off early, when a piece brings none of the bytes it names, and at
 * once when another download holds the file. The bytes already in the file stay
 * on every failure, unless a whole answer had replaced them with at least as
 * many of its own.
 * 4 when the file cannot be opened or made (nothing is sent). */
enum { CLIPCORE_DOWNLOAD_DONE = 0, CLIPCORE_DOWNLOAD_FAILED = 2, CLIPCORE_DOWNLOAD_NOT_OPENED = 4 };

CLIPCORE_EXPORT DownloadService* CreateClipcoreService(void);
CLIPCORE_EXPORT void FreeClipcoreService(DownloadService* service);

#ifdef __cplusplus
}
#endif

#endif /* CLIPCORE_CLIPCORE_H */
