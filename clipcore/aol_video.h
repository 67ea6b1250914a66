// The AOL scraper. The page names no media address: the links are built from
// the numeric id in the preview picture's address, one per quality, and only
// the qualities that the media host answers for are kept.
#ifndef CLIPCORE_AOL_VIDEO_H
#define CLIPCORE_AOL_VIDEO_H

#include <string>
#include <vector>

#include "clipcore/object_video.h"

// The media host; a link is this, two folders, the id and a quality suffix.
extern const char* const kAolMediaHost;

class AolVideo : public ObjectVideo {
  public:
    static const char* const kTitlePattern;
    static const char* const kIdPattern;
    static const char* const kImagePattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;

    // Appends the quality suffixes ("_1", "_2", "_4", "_8") and their labels
    // ("320p" ... "1080p") in order. `text` is not used. Returns 1.
    int GetWebVideoType(const std::string& text, std::vector<std::string>& suffixes,
                        std::vector<std::string>& labels);

    // Builds the links of a fetched page and keeps the 320p link and every
    // following quality before the first one whose probe fails. The caller's
    // hook is asked before each probe and before the preview; a -1 ends the
    // probes as a failed one would.
    ClipcoreUrl* GetAolVideoUrl(const std::string& page, const char* thumbPath,
                                const ProxyData* proxy, void* user, ProgressCallback progress);

    // The media folder of a video id: "first/second", where second is the
    // id's first seven digits plus one, right-aligned in seven places, and
    // first is that number from its fifth character on.
    static std::string MediaFolders(const std::string& id);

    // What the YouTube scraper finds for the watch page of `id` (no user
    // pointer is passed on).
    ClipcoreUrl* GetYoutubeUrl(const char* id, const char* thumbPath, const ProxyData* proxy,
                               ProgressCallback progress);
    ClipcoreUrl* GetHuffingtonpostUrl(const char* id, const char* thumbPath, const ProxyData* proxy,
                                      ProgressCallback progress);
    // Frees a list as FreeUrlList does.
    int FreeBackUrls(ClipcoreUrl* list);
};

#endif  // CLIPCORE_AOL_VIDEO_H
