// The Dailymotion scraper: one media address out of a percent-encoded script
// value of the page, offered as a single mp4 link.
#ifndef CLIPCORE_DAILYMOTION_VIDEO_H
#define CLIPCORE_DAILYMOTION_VIDEO_H

#include "clipcore/object_video.h"

class DailymotionVideo : public ObjectVideo {
  public:
    static const char* const kMediaPattern;
    static const char* const kImagePattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;
};

#endif  // CLIPCORE_DAILYMOTION_VIDEO_H
