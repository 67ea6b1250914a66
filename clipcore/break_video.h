// The Break scraper: YouTube videos embedded in a page go to the YouTube
// scraper; the site's own videos are read from the page's player script.
#ifndef CLIPCORE_BREAK_VIDEO_H
#define CLIPCORE_BREAK_VIDEO_H

#include <string>

#include "clipcore/object_video.h"

class BreakVideo : public ObjectVideo {
  public:
    static const char* const kEmbedPattern;
    static const char* const kScriptPattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;

    // What the YouTube scraper finds for the watch page of `id`; nothing when
    // the caller's hook, asked first, answers -1.
    ClipcoreUrl* GetYoutubeUrl(const char* id, const char* thumbPath, const ProxyData* proxy,
                               void* user, ProgressCallback progress);
    // The one link of the page's player script, or null. The caller's hook
    // is asked before the preview is fetched.
    ClipcoreUrl* GetBreakVideoUrl(const std::string& page, const char* thumbPath,
                                  const ProxyData* proxy, void* user, ProgressCallback progress);

    // The file extension of a video path, dot included: from the last "." of
    // its last path segment on; empty when that segment holds no ".".
    static std::string PathExtension(const std::string& videoPath);
};

#endif  // CLIPCORE_BREAK_VIDEO_H
