// Scrapers of sites that the factory has no number for. Their lookups take a
// modifiable proxy record, so they do not replace ObjectVideo::GetVideoUrl and
// the classes stay abstract: nothing can create them.
#ifndef CLIPCORE_HULU_VIDEO_H
#define CLIPCORE_HULU_VIDEO_H

#include "clipcore/object_video.h"

// The Metacafe player script with a short page time-out and no preview.
class HuluVideo : public ObjectVideo {
  public:
    using ObjectVideo::GetVideoUrl;
    virtual ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                                     ProxyData* proxy, void* user, ProgressCallback progress);
};

#endif  // CLIPCORE_HULU_VIDEO_H
