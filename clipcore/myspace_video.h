// A scraper that the factory has no number for (see HuluVideo): the Metacafe
// player script without a preview and without printing the address.
#ifndef CLIPCORE_MYSPACE_VIDEO_H
#define CLIPCORE_MYSPACE_VIDEO_H

#include "clipcore/object_video.h"

class MyspaceVideo : public ObjectVideo {
  public:
    using ObjectVideo::GetVideoUrl;
    virtual ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                                     ProxyData* proxy, void* user, ProgressCallback progress);
};

#endif  // CLIPCORE_MYSPACE_VIDEO_H
