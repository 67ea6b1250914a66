// The Metacafe scraper: one media address out of a percent-encoded script
// value of the page, offered as a single mp4 link; the preview comes from the
// video id in the page address.
#ifndef CLIPCORE_METACAFE_VIDEO_H
#define CLIPCORE_METACAFE_VIDEO_H

#include <string>

#include "clipcore/object_video.h"

// The preview picture of a video id is this, the id and ".jpg".
extern const char* const kMetacafeThumbBase;

class MetacafeVideo : public ObjectVideo {
  public:
    static const char* const kMediaPattern;
    // Searched in the page address, not in the page.
    static const char* const kWatchIdPattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;

    // Fetches the page and reads its title and media address into one mp4
    // link (null when the page is empty or names no media). The address is
    // decoded twice, cleared of backslashes, its blanks written as %20, and
    // printed on the standard output when `printAddress` is set. Shared with
    // the scrapers of sites that use the same player script.
    static ClipcoreUrl* ReadMediaLink(const char* pageUrl, const ProxyData* proxy, long timeout,
                                      void* user, ProgressCallback progress, bool printAddress);

    // The preview address of a page address, empty without a watch id.
    static std::string ThumbAddress(const char* pageUrl);
};

#endif  // CLIPCORE_METACAFE_VIDEO_H
