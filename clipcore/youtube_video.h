// The YouTube scraper: reads the watch page's title and its format stream
// map, labels each format by its itag number and fetches the preview picture.
#ifndef CLIPCORE_YOUTUBE_VIDEO_H
#define CLIPCORE_YOUTUBE_VIDEO_H

#include <string>

#include "clipcore/object_video.h"

// The preview picture of a video id ("%s").
extern const char* const kYoutubeImageUrlPattern;
// A watch page address is this followed by the video id.
extern const char* const kYoutubeWatchUrlBase;

class YoutubeVideo : public ObjectVideo {
  public:
    static const char* const kTitlePattern;
    static const char* const kStreamMapPattern;
    static const char* const kVideoTypePattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;

    // For an itag in the table, sets the node's format and extension to fresh
    // copies of its label and extension and returns 1; else returns 0 and
    // leaves the node alone. The number is read from the start of `itag`.
    static int SelectVideoType(const char* itag, ClipcoreUrl* node);

    // The preview picture address of a watch page address: the id after
    // "v=" up to the next "&". Empty when the address holds no "v=".
    static std::string DownloadVideoImg(void* service, const char* pageUrl, const ProxyData* proxy);

    // The links of a fetched watch page, without the preview: null when the
    // page holds no stream map. Separate from the fetch so that the cost of
    // reading a page can be measured on its own.
    static ClipcoreUrl* ReadWatchPage(const std::string& page);
};

#endif  // CLIPCORE_YOUTUBE_VIDEO_H
