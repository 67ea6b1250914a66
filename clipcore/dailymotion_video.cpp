#include "clipcore/dailymotion_video.h"

#include <string>

#include "clipcore/scrape_helpers.h"
#include "clipcore/vaza_curl.h"

const char* const DailymotionVideo::kMediaPattern = "video_url%22%3A%22(.+?)%22";
const char* const DailymotionVideo::kImagePattern =
    "rel=\"image_src\"([\\s\\S]+?)href=\"([\\s\\S]+?)_";

namespace {
constexpr long kPageTimeout = 30;
}

ClipcoreUrl* DailymotionVideo::GetVideoUrl(void* /*service*/, const char* pageUrl,
                                           const char* thumbPath, const ProxyData* proxy,
                                           void* user, ProgressCallback progress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    VazaCurl::DownloadHtml(pageUrl, proxy, kPageTimeout, page, user, progress, true);
    if (page.empty()) return nullptr;

    const std::string title = FileNameTitle(FirstGroup(kPageTitlePattern, page));
    boost::smatch media;
    if (!ScrapeMatch(kMediaPattern, page, media)) return nullptr;
    // The value stands encoded twice in the page; a second decoding leaves a
    // value that was encoded only once as it is.
    const std::string address = UrlDecode(UrlDecode(media[1].str()));

    UrlListBuilder list;
    if (list.Append(address.c_str(), "mp4", ".mp4", title.c_str()) == nullptr) return nullptr;
    boost::smatch image;
    if (ScrapeMatch(kImagePattern, page, image) && MayGoOn(user, progress))
        DownloadImg(image[2].str().c_str(), thumbPath, proxy, user, progress);
    return list.Release();
}
