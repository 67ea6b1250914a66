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
 * A null or empty address or port means no proxy. Credentials are used only
 * when both username and password are non-null. */
typedef struct ProxyData {
    uint32_t type;
    char* address;
    char* port;
    char* username;
    char* password;
} ProxyData;

/* One found link; a singly linked list owned by the caller of GetVideoUrl,
 * returned whole, from its head, to FreeUrlList. */
typedef struct ClipcoreUrl {
    char* url;       /* direct media address */
    char* format;    /* label shown to the user, e.g. "640x360 mp4" */
    char* extension; /* with its dot, e.g. ".mp4" */
    char* title;     /* the same UTF-8 text in every node */
    int32_t reserved; /* always 0 */
    struct ClipcoreUrl* next;
} ClipcoreUrl;

/* Progress hook: bytes done and in total (a resumed download counts the bytes
 * already on disk), reserved always 0. Returns -1 to abort, -2 to pause
 * receiving, 1 to continue a paused transfer, anything else to go on. */
typedef int (*ProgressCallback)(void* user, double done, double total, int reserved);

typedef ClipcoreUrl* (*GetVideoUrlFunc)(void* service, const char* pageUrl, const char* thumbPath,
                                        const ProxyData* proxy, void* user,
                                        ProgressCallback progress);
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

/* Result codes of DownloadVideo. */
enum {
    CLIPCORE_DOWNLOAD_DONE = 0,
    CLIPCORE_DOWNLOAD_FAILED = 2,
    CLIPCORE_DOWNLOAD_NOT_OPENED = 4
};

CLIPCORE_EXPORT DownloadService* CreateClipcoreService(void);
CLIPCORE_EXPORT void FreeClipcoreService(DownloadService* service);

#ifdef __cplusplus
}
#endif

#endif /* CLIPCORE_CLIPCORE_H */
