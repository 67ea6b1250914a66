/*
 * Builds AOL links without any media address on the page. The id comes from the preview picture's
 * address, MediaFolders turns it into two folder names, and GetWebVideoType supplies four quality
 * suffixes, which gives four candidate .mp4 addresses under kAolMediaHost. GetVideoUrl fetches the
 * page and hands it to GetAolVideoUrl, which probes the higher qualities one after another and
 * cuts the list at the first failed probe or at a -1 from the hook, and only then fetches the
 * preview. The two YouTube entry points just send an id to the YouTube scraper's watch page.
 */
#include "clipcore/aol_video.h"

#include <cstdio>

#include "clipcore/scrape_helpers.h"
#include "clipcore/site_recognition.h"
#include "clipcore/vaza_curl.h"
#include "clipcore/youtube_video.h"

const char* const kAolMediaHost = "http://pdl.stream.aol.com/";

const char* const AolVideo::kTitlePattern = "<title>([\\s\\S]+?)</title>";
// Group 3 is taken as the id: the text after the host's next two slashes, up to the first
// underscore.
const char* const AolVideo::kIdPattern =
    "property=\"og:image\" content=\"http://([\\s\\S]+?)/([\\s\\S]+?)/([\\s\\S]+?)_";
const char* const AolVideo::kImagePattern = "og:image\" content=\"([\\s\\S]+?)\"";

namespace {

constexpr long kPageTimeout = 30;
constexpr long kProbeTimeout = 10;

// The leading decimal digits of text[from, from + count), leading blanks
// skipped; none read as 0.
long LeadingNumber(const std::string& text, size_t from, size_t count) {
    // A start past the end gives an empty part, and a count of npos reads to the end.
    const std::string part = from < text.size() ? text.substr(from, count) : std::string();
    // An empty or all-blank part gives npos here, so the loop does not run and the result is 0.
    // For example, "  0123abc" gives 123.
    size_t i = part.find_first_not_of(' ');
    long value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = value * 10 + (part[i] - '0');
    return value;
}

ClipcoreUrl* YoutubeLinks(const char* id, const char* thumbPath, const ProxyData* proxy, void* user,
                          ProgressCallback progress) {
    // A null id gives the bare watch address base.
    const std::string watchPage = std::string(kYoutubeWatchUrlBase) + (id != nullptr ? id : "");
    YoutubeVideo youtube;
    return youtube.GetVideoUrl(nullptr, watchPage.c_str(), thumbPath, proxy, user, progress);
}

}  // namespace

ClipcoreUrl* AolVideo::GetVideoUrl(void* /*service*/, const char* pageUrl, const char* thumbPath,
                                   const ProxyData* proxy, void* user, ProgressCallback progress) {
    std::string page;
    // With no page address nothing is fetched, the page stays empty and GetAolVideoUrl finds no
    // id.
    if (pageUrl != nullptr)
        VazaCurl::DownloadHtmlAdvanced(pageUrl, proxy, kPageTimeout, nullptr, nullptr, false,
                                       nullptr, true, nullptr, page, user, progress);
    return GetAolVideoUrl(page, thumbPath, proxy, user, progress);
}

int AolVideo::GetWebVideoType(const std::string& /*text*/, std::vector<std::string>& suffixes,
                              std::vector<std::string>& labels) {
    suffixes.insert(suffixes.end(), {"_1", "_2", "_4", "_8"});
    labels.insert(labels.end(), {"320p", "480p", "720p", "1080p"});
    return 1;
}

std::string AolVideo::MediaFolders(const std::string& id) {
    char second[32];
    // For example, id "518123456" has leading number 5181234, plus 1 is 5181235; from index 4 on
    // that is "235", so the folders are "235/5181235". Id "42" becomes "     43", padded to seven
    // places, whose index 4 on is " 43", read as 43.
    std::snprintf(second, sizeof second, "%7ld", LeadingNumber(id, 0, 7) + 1);
    char first[32];
    std::snprintf(first, sizeof first, "%ld", LeadingNumber(second, 4, std::string::npos));
    return std::string(first) + "/" + second;
}

ClipcoreUrl* AolVideo::GetAolVideoUrl(const std::string& page, const char* thumbPath,
                                      const ProxyData* proxy, void* user,
                                      ProgressCallback progress) {
    const std::string title = FileNameTitle(FirstGroup(kTitlePattern, page));
    boost::smatch image;
    if (!ScrapeMatch(kIdPattern, page, image)) return nullptr;
    // The id is group 3 of the picture address, the same text MediaFolders reads its digits from.
    const std::string id = image[3].str();
    const std::string base = kAolMediaHost + MediaFolders(id) + "/" + id;

    std::vector<std::string> suffixes, labels;
    GetWebVideoType(page, suffixes, labels);
    UrlListBuilder list;
    // Suffixes and labels are parallel, so index i pairs "_1" with "320p" and so on.
    for (size_t i = 0; i < suffixes.size(); ++i)
        list.Append((base + suffixes[i] + ".mp4").c_str(), ("mp4 " + labels[i]).c_str(), ".mp4",
                    title.c_str());
    // The owning pointer frees the whole list on the early returns below.
    UrlListPtr links(list.Release());
    if (!links) return nullptr;  // addresses too long to be links

    // The lowest quality is always offered; each higher one only while the
    // host keeps answering.
    for (ClipcoreUrl* kept = links.get(); kept->next != nullptr; kept = kept->next) {
        std::string headers;
        if (!MayGoOn(user, progress) ||
            VazaCurl::GetHeaderInfo(kept->next->url, nullptr, proxy, kProbeTimeout, &headers, user,
                                    progress) != 0) {
            FreeUrlList(kept->next);
            kept->next = nullptr;
            break;
        }
    }

    boost::smatch preview;
    // The preview comes after the probes and only while the hook still allows more requests.
    if (ScrapeMatch(kImagePattern, page, preview) && MayGoOn(user, progress))
        DownloadImg(preview[1].str().c_str(), thumbPath, proxy, user, progress);
    // Ownership passes to the caller, who frees it with FreeUrlList.
    return links.release();
}

ClipcoreUrl* AolVideo::GetYoutubeUrl(const char* id, const char* thumbPath, const ProxyData* proxy,
                                     ProgressCallback progress) {
    return YoutubeLinks(id, thumbPath, proxy, nullptr, progress);
}

ClipcoreUrl* AolVideo::GetHuffingtonpostUrl(const char* id, const char* thumbPath,
                                            const ProxyData* proxy, ProgressCallback progress) {
    return YoutubeLinks(id, thumbPath, proxy, nullptr, progress);
}

// Returns whatever FreeUrlList returns.
int AolVideo::FreeBackUrls(ClipcoreUrl* list) { return FreeUrlList(list); }
