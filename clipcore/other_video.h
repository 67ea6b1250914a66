// The fallback scraper: asks the video-link service for the links of any
// page address and reads them out of its HTML answer.
#ifndef CLIPCORE_OTHER_VIDEO_H
#define CLIPCORE_OTHER_VIDEO_H

#include <string>
#include <vector>

#include "clipcore/object_video.h"

// The service's form endpoint (posted to) and its home page (the referer).
extern const char* const kLinkServiceFormUrl;
extern const char* const kLinkServiceHomeUrl;

class OtherVideo : public ObjectVideo {
  public:
    static const char* const kHostPattern;
    static const char* const kLinkPattern;
    static const char* const kImagePattern;

    OtherVideo();

    // Posts the page address to the service and reads its answer. The
    // caller's hook is asked before the post and before the preview, and a
    // -1 sends neither; the post itself reports to it too, so that a -1 ends
    // it in any state. `service` is not used.
    ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user,
                             ProgressCallback progress) override;

    void DownloadImg(const char* imageUrl, const char* path, const ProxyData* proxy, void* user,
                     ProgressCallback progress) override;

    // The links of the service's answer, in answer order, each titled with
    // the page's host and the local date and time; null when it holds none.
    // The answer's first picture becomes the preview only when links were
    // found and the caller's hook, asked first, does not answer -1.
    ClipcoreUrl* AnalyzeHtml(const char* pageUrl, const std::string& answer, const char* thumbPath,
                             const ProxyData* proxy, void* user, ProgressCallback progress);

    // The title of a service result: the page address's host without the
    // file-name characters, then the local date and time; empty when the
    // address holds no host followed by a comma, blank or slash.
    static std::string ServiceTitle(const char* pageUrl);
    // The links of an answer without the preview (null when none).
    static ClipcoreUrl* ReadAnswer(const std::string& title, const std::string& answer);

  private:
    // [0] the form endpoint, [1] the home page.
    std::vector<std::string> serviceUrls_;
};

#endif  // CLIPCORE_OTHER_VIDEO_H
