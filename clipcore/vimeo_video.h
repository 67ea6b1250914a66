// The Vimeo scraper. Couchmode pages carry the media address in their
// script; every other page yields a signature and a timestamp from which two
// play-redirect links (hd, then sd) are built. It also names the play page
// that the link service is asked about when a lookup found nothing.
#ifndef CLIPCORE_VIMEO_VIDEO_H
#define CLIPCORE_VIMEO_VIDEO_H

#include <string>

#include "clipcore/object_video.h"

// A play-redirect link is this, the clip id and the query of the quality.
extern const char* const kVimeoPlayRedirectBase;

class VimeoVideo : public ObjectVideo {
  public:
    static const char* const kFirstSegmentPattern;  // searched in the page address
    static const char* const kRequestPattern;
    static const char* const kSignaturePattern;
    static const char* const kTimestampPattern;
    static const char* const kImagePattern;
    static const char* const kPlayPagePattern;

    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;
    int DownloadVideo(void* service, const char* pageUrl, const char* mediaUrl,
                      const char* filePath, int resume, const ProxyData* proxy, void* user,
                      ProgressCallback progress) override;

    // The readers fetch the page into `page` (emptied first) and read it.
    ClipcoreUrl* GetChannelsUrls(std::string& page, const char* pageUrl, const char* thumbPath,
                                 const ProxyData* proxy, void* user, ProgressCallback progress);
    ClipcoreUrl* GetCouchmodeUrls(std::string& page, const char* pageUrl, const char* thumbPath,
                                  const ProxyData* proxy, void* user, ProgressCallback progress);
    // The play-page address that a page without player configuration names,
    // or an empty text. `thumbPath` is not used.
    std::string GetUserVedioUrl_string(std::string& page, const char* pageUrl,
                                       const char* thumbPath, const ProxyData* proxy, void* user,
                                       ProgressCallback progress);
    // As GetUserVedioUrl_string, as a C text that stays valid until the next
    // call on the same thread.
    const char* GetUserVedioUrl(std::string& page, const char* pageUrl, const char* thumbPath,
                                const ProxyData* proxy, void* user, ProgressCallback progress);
    ClipcoreUrl* GetVimeoOtherUrls(std::string& page, const char* pageUrl, const char* thumbPath,
                                   const ProxyData* proxy, void* user, ProgressCallback progress);

    // The couchmode pattern for a clip id; the id is matched literally.
    static std::string CouchmodePattern(const std::string& clipId);
};

#endif  // CLIPCORE_VIMEO_VIDEO_H
