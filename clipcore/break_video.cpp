/*
 * Fetches a Break page and reads its embed address: the text after ".com/" is split on "/". A
 * single piece means the site's own video, which GetBreakVideoUrl reads from the page's flashVars
 * script. A second piece of "youtubeid" with a third sends that third piece as an id to the
 * YouTube scraper through GetYoutubeUrl. Any other shape gives null.
 */
#include "clipcore/break_video.h"

#include <vector>

#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"
#include "clipcore/youtube_video.h"

const char* const BreakVideo::kEmbedPattern = "embed_video_url([\\s\\S]+?)\\.com/([\\s\\S]+?)\"";
const char* const BreakVideo::kScriptPattern =
    "var flashVars = \\{([\\s\\S]+?)sVidTitle: '([\\s\\S]+?)'([\\s\\S]+?)videoPath: "
    "'([\\s\\S]+?)'([\\s\\S]+?)icon: '([\\s\\S]+?)'([\\s\\S]+?)thumbnailURL: "
    "'([\\s\\S]+?)'([\\s\\S]+?)\\};";

namespace {
constexpr long kPageTimeout = 30;
}

ClipcoreUrl* BreakVideo::GetVideoUrl(void* /*service*/, const char* pageUrl, const char* thumbPath,
                                     const ProxyData* proxy, void* user,
                                     ProgressCallback progress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    VazaCurl::DownloadHtml(pageUrl, proxy, kPageTimeout, page, user, progress, true);
    // An empty page gives no links, and the embed is not searched.
    if (page.empty()) return nullptr;

    boost::smatch embed;
    ScrapeMatch(kEmbedPattern, page, embed);
    std::vector<std::string> pieces;
    HqSplit(embed[2].str(), "/", pieces);
    if (pieces.size() == 1) return GetBreakVideoUrl(page, thumbPath, proxy, user, progress);
    // Only an exact "youtubeid" as the second piece leads to YouTube, and pieces past the third
    // are ignored.
    if (pieces[1] == "youtubeid" && pieces.size() >= 3)
        return GetYoutubeUrl(pieces[2].c_str(), thumbPath, proxy, user, progress);
    return nullptr;
}

ClipcoreUrl* BreakVideo::GetYoutubeUrl(const char* id, const char* thumbPath,
                                       const ProxyData* proxy, void* user,
                                       ProgressCallback progress) {
    // The hook is asked before the watch page is requested, so a -1 sends nothing.
    if (!MayGoOn(user, progress)) return nullptr;
    const std::string watchPage = std::string(kYoutubeWatchUrlBase) + (id != nullptr ? id : "");
    YoutubeVideo youtube;
    return youtube.GetVideoUrl(nullptr, watchPage.c_str(), thumbPath, proxy, user, progress);
}

std::string BreakVideo::PathExtension(const std::string& videoPath) {
    const size_t slash = videoPath.rfind('/');
    const size_t dot = videoPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return videoPath.substr(dot);
}

ClipcoreUrl* BreakVideo::GetBreakVideoUrl(const std::string& page, const char* thumbPath,
                                          const ProxyData* proxy, void* user,
                                          ProgressCallback progress) {
    boost::smatch script;
    if (!ScrapeMatch(kScriptPattern, page, script)) return nullptr;
    const std::string title = FileNameTitle(script[2].str());
    const std::string videoPath = script[4].str();
    const std::string extension = PathExtension(videoPath);
    // The format label is the extension without its dot, e.g. "flv", or empty when there is no
    // extension.
    const std::string format = extension.empty() ? std::string() : extension.substr(1);

    UrlListBuilder list;
    // The link is the video path plus "?" and the icon field (group 6). A refused address means no
    // links at all.
    if (list.Append((videoPath + "?" + script[6].str()).c_str(), format.c_str(), extension.c_str(),
                    title.c_str()) == nullptr)
        return nullptr;
    // The preview address is the thumbnailURL field (group 8); the link is returned whether or not
    // the picture is fetched.
    if (MayGoOn(user, progress))
        DownloadImg(script[8].str().c_str(), thumbPath, proxy, user, progress);
    return list.Release();
}
