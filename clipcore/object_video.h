// The base of every site scraper. The dispatch makes one scraper per call
// and reaches it only through these virtual operations.
#ifndef CLIPCORE_OBJECT_VIDEO_H
#define CLIPCORE_OBJECT_VIDEO_H

#include "clipcore/clipcore.h"

class ObjectVideo {
  public:
    ObjectVideo() = default;
    ObjectVideo(const ObjectVideo&) = delete;
    ObjectVideo& operator=(const ObjectVideo&) = delete;

    // Looks up the links of a video page; writes its preview picture to
    // `thumbPath` when one is found. Null when nothing was found; otherwise
    // the caller owns the list and returns it with FreeUrlList.
    virtual ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                                     const ProxyData* proxy, void* user,
                                     ProgressCallback progress) = 0;

    // Writes the picture at `imageUrl` to `path`, replacing any file there,
    // but only after a HEAD probe answered 200: a missing picture must not
    // leave an error page behind as the preview. Both requests take the
    // lookup's hook (null: none), so that a cancel ends either at once, and
    // the hook is asked with (0, 0) between them.
    virtual void DownloadImg(const char* imageUrl, const char* path, const ProxyData* proxy,
                             void* user, ProgressCallback progress);

    // Downloads `mediaUrl` into `filePath` (resume 1 continues an existing
    // file). Returns 0 done, 2 failed or aborted, 4 file not opened.
    // `service` and `pageUrl` are not used.
    virtual int DownloadVideo(void* service, const char* pageUrl, const char* mediaUrl,
                              const char* filePath, int resume, const ProxyData* proxy, void* user,
                              ProgressCallback progress);

    virtual ~ObjectVideo() = default;

  protected:
    // Asks the caller's hook, with (0, 0), before a further request of a
    // lookup (a probe, the preview, another page): false when it answers -1,
    // for the lookup has been cancelled then. True without a hook.
    static bool MayGoOn(void* user, ProgressCallback progress);
};

#endif  // CLIPCORE_OBJECT_VIDEO_H
