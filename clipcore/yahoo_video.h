// A scraper that the factory has no number for (see HuluVideo): it fetches
// the page and finds nothing; its preview download does nothing.
#ifndef CLIPCORE_YAHOO_VIDEO_H
#define CLIPCORE_YAHOO_VIDEO_H

#include "clipcore/object_video.h"

class YahooVideo : public ObjectVideo {
  public:
    using ObjectVideo::DownloadImg;
    using ObjectVideo::GetVideoUrl;
    virtual ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                                     ProxyData* proxy, void* user, ProgressCallback progress);
    virtual void DownloadImg(const char* imageUrl, const char* path, ProxyData* proxy);
};

#endif  // CLIPCORE_YAHOO_VIDEO_H
