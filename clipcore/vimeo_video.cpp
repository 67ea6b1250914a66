/*
 * Scrapes a Vimeo page into download links. GetVideoUrl routes by the address's first path
 * segment: couchmode pages are read from the player script by GetCouchmodeUrls, and all others
 * from the request block by GetChannelsUrls. Both readers fetch into the caller's page buffer
 * through FetchPage and build their list with UrlListBuilder. Only after that do they try the
 * preview, and the preview's result is ignored, so it never costs the links.
 * GetUserVedioUrl_string handles the opposite case, a page without the request block.
 */
#include "clipcore/vimeo_video.h"

#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"

const char* const kVimeoPlayRedirectBase = "http://player.vimeo.com/play_redirect?clip_id=";

const char* const VimeoVideo::kFirstSegmentPattern = "vimeo\\.com/([\\s\\S]+?)/";
const char* const VimeoVideo::kRequestPattern = "config:\\{\"request\":([\\s\\S]+?)\\}";
const char* const VimeoVideo::kSignaturePattern = "signature\":\"([\\s\\S]+?)\"";
const char* const VimeoVideo::kTimestampPattern = "\"timestamp\":([\\s\\S]+?),";
const char* const VimeoVideo::kImagePattern = "property=\"og:image\" content=\"(.+?)_";
const char* const VimeoVideo::kPlayPagePattern = "itemprop=\"playpageUrl\" content=\"(.+?)_";

namespace {

constexpr long kPageTimeout = 30;

void FetchPage(std::string& page, const char* pageUrl, const ProxyData* proxy, void* user,
               ProgressCallback progress) {
    // The buffer is emptied first so that a null address or a fetch that brings nothing leaves it
    // empty, which every reader tests before reading.
    page.clear();
    if (pageUrl == nullptr) return;
    VazaCurl::DownloadHtmlAdvanced(pageUrl, proxy, kPageTimeout, nullptr, nullptr, false, nullptr,
                                   true, nullptr, page, user, progress);
}

// The page address after its last "/".
std::string ClipId(const char* pageUrl) {
    // Example: ".../channels/staffpicks/12345" gives "12345". An address ending in "/" gives an
    // empty id, one without "/" comes back whole, and null gives an empty text.
    const std::string address(pageUrl != nullptr ? pageUrl : "");
    const size_t slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

}  // namespace

ClipcoreUrl* VimeoVideo::GetVideoUrl(void* /*service*/, const char* pageUrl, const char* thumbPath,
                                     const ProxyData* proxy, void* user,
                                     ProgressCallback progress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    // Only the exact segment "couchmode" takes the couchmode reader; any other segment, or none,
    // goes to the channels reader.
    if (FirstGroup(kFirstSegmentPattern, pageUrl) == "couchmode")
        return GetCouchmodeUrls(page, pageUrl, thumbPath, proxy, user, progress);
    return GetChannelsUrls(page, pageUrl, thumbPath, proxy, user, progress);
}

int VimeoVideo::DownloadVideo(void* /*service*/, const char* /*pageUrl*/, const char* mediaUrl,
                              const char* filePath, int resume, const ProxyData* proxy, void* user,
                              ProgressCallback progress) {
    return VazaCurl::DownloadVideo(mediaUrl, filePath, resume, proxy, user, progress);
}

ClipcoreUrl* VimeoVideo::GetChannelsUrls(std::string& page, const char* pageUrl,
                                         const char* thumbPath, const ProxyData* proxy, void* user,
                                         ProgressCallback progress) {
    FetchPage(page, pageUrl, proxy, user, progress);
    if (page.empty()) return nullptr;
    boost::smatch request;
    // Signature and timestamp are searched only inside the captured request block, so same-named
    // keys elsewhere on the page are never picked up.
    if (!ScrapeMatch(kRequestPattern, page, request)) return nullptr;
    const std::string block = request[1].str();
    const std::string title = BoundTitle(FirstGroup(kPageTitlePattern, page));
    const std::string signature = FirstGroup(kSignaturePattern, block);
    const std::string timestamp = FirstGroup(kTimestampPattern, block);
    // Every link carries both values, so missing either one yields no list at all.
    if (signature.empty() || timestamp.empty()) return nullptr;

    const std::string clipId = ClipId(pageUrl);
    UrlListBuilder list;
    for (const char* quality : {"hd", "sd"}) {
        const std::string address =
            kVimeoPlayRedirectBase + clipId + "&sig=" + signature + "&time=" + timestamp +
            "&quality=" + quality +
            "&codecs=H264,VP8,VP6&type=moogaloop_local&embed_location=&seek=0";
        list.Append(address.c_str(), (std::string("mp4 ") + quality).c_str(), ".mp4",
                    title.c_str());
    }
    // Append can refuse an entry, so an empty list ends the lookup before any preview is fetched.
    if (list.Size() == 0) return nullptr;
    boost::smatch image;
    if (ScrapeMatch(kImagePattern, page, image) && MayGoOn(user, progress))
        DownloadImg((image[1].str() + "_150.jpg").c_str(), thumbPath, proxy, user, progress);
    return list.Release();
}

std::string VimeoVideo::CouchmodePattern(const std::string& clipId) {
    // Group 2 is the film-strip thumbnail, group 4 the video_url text before "clip_id=<id>", and
    // group 5 the rest up to the closing quote; groups 1 and 3 only skip ahead. The id is escaped
    // so that its characters match literally.
    return "browsing: \\{([\\s\\S]+?)film_strip_thumbnail_url\":\"([\\s\\S]+?)\"([\\s\\S]+?)"
           "video_url\":\"([\\s\\S]+?)" +
           EscapeRegexLiteral("clip_id=" + clipId) + "([\\s\\S]+?)\"";
}

ClipcoreUrl* VimeoVideo::GetCouchmodeUrls(std::string& page, const char* pageUrl,
                                          const char* thumbPath, const ProxyData* proxy, void* user,
                                          ProgressCallback progress) {
    FetchPage(page, pageUrl, proxy, user, progress);
    if (page.empty()) return nullptr;
    const std::string title = BoundTitle(FirstGroup(kPageTitlePattern, page));
    // The key is rebuilt because the pattern matches "clip_id=<id>" without capturing it; the
    // address below puts it back between groups 4 and 5.
    const std::string key = "clip_id=" + ClipId(pageUrl);
    boost::smatch match;
    // Without the player script there is no address: report nothing rather
    // than a link that leads nowhere, so the lookup can ask the link service.
    if (!ScrapeMatch(CouchmodePattern(ClipId(pageUrl)).c_str(), page, match)) return nullptr;

    std::string address = match[4].str() + key + match[5].str();
    std::string preview = match[2].str();
    FilterString(address, "\\");
    FilterString(preview, "\\");
    UrlListBuilder list;
    if (list.Append(address.c_str(), "mp4", ".mp4", title.c_str()) == nullptr) return nullptr;
    if (MayGoOn(user, progress)) DownloadImg(preview.c_str(), thumbPath, proxy, user, progress);
    return list.Release();
}

std::string VimeoVideo::GetUserVedioUrl_string(std::string& page, const char* pageUrl,
                                               const char* /*thumbPath*/, const ProxyData* proxy,
                                               void* user, ProgressCallback progress) {
    FetchPage(page, pageUrl, proxy, user, progress);
    if (page.empty()) return std::string();
    boost::smatch request;
    // A page with a request block belongs to GetChannelsUrls, so this reader reports nothing for
    // it.
    if (ScrapeMatch(kRequestPattern, page, request)) return std::string();
    // The lazy group runs on past the attribute's closing quote; keep what
    // stands before that quote.
    const std::string value = FirstGroup(kPlayPagePattern, page);
    const size_t close = value.find('>');
    if (close == std::string::npos || close == 0) return std::string();
    return value.substr(0, close - 1);
}

const char* VimeoVideo::GetUserVedioUrl(std::string& page, const char* pageUrl,
                                        const char* thumbPath, const ProxyData* proxy, void* user,
                                        ProgressCallback progress) {
    // One buffer per thread: calls on other threads cannot overwrite a text
    // that is still being read.
    static thread_local std::string buffer;
    buffer = GetUserVedioUrl_string(page, pageUrl, thumbPath, proxy, user, progress);
    return buffer.empty() ? "" : buffer.c_str();
}

ClipcoreUrl* VimeoVideo::GetVimeoOtherUrls(std::string& page, const char* pageUrl,
                                           const char* thumbPath, const ProxyData* proxy,
                                           void* user, ProgressCallback progress) {
    return GetChannelsUrls(page, pageUrl, thumbPath, proxy, user, progress);
}
