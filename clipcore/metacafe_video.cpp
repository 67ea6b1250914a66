/*
 * Reads pages that carry the Metacafe player script: it fetches the page, takes its title and the
 * percent-encoded media value, and turns that value into a single mp4 link. The preview address
 * comes from the watch id in the page address, not from the page. GetVideoUrl looks up the link
 * first and downloads the preview only when a link was found and the hook has not cancelled the
 * lookup.
 */
#include "clipcore/metacafe_video.h"

#include <cstdio>

#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"

const char* const kMetacafeThumbBase = "http://s.mcstatic.com/thumb/";

const char* const MetacafeVideo::kMediaPattern = "mediaURL%22%3A%22(.+?)%22%2C%22";
const char* const MetacafeVideo::kWatchIdPattern = "metacafe\\.com/watch/([\\s\\S]+?)/";

namespace {
constexpr long kPageTimeout = 30;
}

ClipcoreUrl* MetacafeVideo::ReadMediaLink(const char* pageUrl, const ProxyData* proxy, long timeout,
                                          void* user, ProgressCallback progress,
                                          bool printAddress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    VazaCurl::DownloadHtml(pageUrl, proxy, timeout, page, user, progress, true);
    if (page.empty()) return nullptr;

    const std::string title = FileNameTitle(FirstGroup(kPageTitlePattern, page));
    boost::smatch media;
    if (!ScrapeMatch(kMediaPattern, page, media)) return nullptr;
    std::string address;
    // Two rounds of decoding, e.g. "%253A" becomes "%3A" and then ":".
    FilterChar(UrlDecode(UrlDecode(media[1].str())).c_str(), '\\', address);
    ReplaceString(address, " ", "%20");

    UrlListBuilder list;
    // A link that cannot be added leaves no list, so the address is printed only for a link that
    // is returned.
    if (list.Append(address.c_str(), "mp4", ".mp4", title.c_str()) == nullptr) return nullptr;
    if (printAddress) {
        std::fputs(address.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return list.Release();
}

std::string MetacafeVideo::ThumbAddress(const char* pageUrl) {
    if (pageUrl == nullptr) return std::string();
    const std::string address(pageUrl);
    boost::smatch id;
    if (!ScrapeMatch(kWatchIdPattern, address, id)) return std::string();
    // E.g. ".../metacafe.com/watch/123/clip" gives the base followed by "123.jpg".
    return kMetacafeThumbBase + id[1].str() + ".jpg";
}

ClipcoreUrl* MetacafeVideo::GetVideoUrl(void* /*service*/, const char* pageUrl,
                                        const char* thumbPath, const ProxyData* proxy, void* user,
                                        ProgressCallback progress) {
    // The link is looked up before the preview, so a page without media writes no preview.
    UrlListPtr link(ReadMediaLink(pageUrl, proxy, kPageTimeout, user, progress, true));
    if (!link) return nullptr;
    const std::string thumb = ThumbAddress(pageUrl);
    if (!thumb.empty() && MayGoOn(user, progress))
        DownloadImg(thumb.c_str(), thumbPath, proxy, user, progress);
    return link.release();
}
