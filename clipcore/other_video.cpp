/*
 * Looks up the links of any page through a link service. GetVideoUrl posts the escaped page
 * address to the service's form, with the home address passed along in the same call. AnalyzeHtml
 * reads every link, format and label of the answer into a list titled after the page's host and
 * the local time, and then fetches the first image of the answer as the preview. serviceUrls_
 * holds the form address first and the home address second.
 */
#include "clipcore/other_video.h"

#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"

const char* const kLinkServiceFormUrl = "http://www.linkservice.example/get/";
const char* const kLinkServiceHomeUrl = "http://www.linkservice.example/";

const char* const OtherVideo::kHostPattern = "://([\\s\\S]+?)[\\, /]";
// Group 1 is the link, group 3 the text after the anchor up to the next "<" (the format), group 5
// the bold text (the label).
const char* const OtherVideo::kLinkPattern =
    "<a href=\"([\\s\\S]+?)\"([\\s\\S]+?)</a>([\\s\\S]+?)<([\\s\\S]+?)<strong>([\\s\\S]+?)</";
const char* const OtherVideo::kImagePattern = "<img src=\"([\\s\\S]+?)\"";

namespace {
constexpr long kServiceTimeout = 30;
}

OtherVideo::OtherVideo() : serviceUrls_{kLinkServiceFormUrl, kLinkServiceHomeUrl} {}

ClipcoreUrl* OtherVideo::GetVideoUrl(void* /*service*/, const char* pageUrl, const char* thumbPath,
                                     const ProxyData* proxy, void* user,
                                     ProgressCallback progress) {
    // A lookup cancelled before it starts sends no post at all.
    if (pageUrl == nullptr || !MayGoOn(user, progress)) return nullptr;
    // Escaped, an address holding "&" or "?" reaches the service whole as
    // the value of "url".
    const std::string body = "url=" + UrlEscape(pageUrl);
    std::string answer;
    VazaCurl::PostComment(serviceUrls_[0].c_str(), body.c_str(), nullptr, serviceUrls_[1].c_str(),
                          proxy, kServiceTimeout, &answer, user, progress);
    // A failed or empty post gives no list.
    if (answer.empty()) return nullptr;
    return AnalyzeHtml(pageUrl, answer, thumbPath, proxy, user, progress);
}

void OtherVideo::DownloadImg(const char* imageUrl, const char* path, const ProxyData* proxy,
                             void* user, ProgressCallback progress) {
    ObjectVideo::DownloadImg(imageUrl, path, proxy, user, progress);
}

std::string OtherVideo::ServiceTitle(const char* pageUrl) {
    if (pageUrl == nullptr) return std::string();
    boost::smatch match;
    const std::string address(pageUrl);
    if (!ScrapeMatch(kHostPattern, address, match)) return std::string();
    // A page address without a host gives an empty title.
    return FileNameTitle(match[1].str()) + LocalDateTimeSuffix();
}

ClipcoreUrl* OtherVideo::ReadAnswer(const std::string& title, const std::string& answer) {
    const ScrapePattern link(kLinkPattern);
    UrlListBuilder list;
    boost::smatch match;
    size_t from = 0;
    // Each search starts where the last match ended, so matches never overlap; the loop ends when
    // the list is full or nothing more matches.
    while (!list.Full() && link.SearchFrom(answer, from, match)) {
        // Parentheses and dashes are taken out of the format text, e.g. "(mp4)" gives "mp4".
        std::string format = match[3].str();
        FilterString(format, "(");
        FilterString(format, ")");
        FilterString(format, "-");
        list.Append(match[1].str().c_str(), format.c_str(), match[5].str().c_str(), title.c_str());
        from = static_cast<size_t>(match[0].second - answer.cbegin());
    }
    return list.Release();
}

ClipcoreUrl* OtherVideo::AnalyzeHtml(const char* pageUrl, const std::string& answer,
                                     const char* thumbPath, const ProxyData* proxy, void* user,
                                     ProgressCallback progress) {
    UrlListPtr links(ReadAnswer(ServiceTitle(pageUrl), answer));
    if (!links) return nullptr;
    boost::smatch image;
    // Only the first image of the answer is tried, and only after links were found and the hook
    // has not cancelled the lookup.
    if (ScrapeMatch(kImagePattern, answer, image) && MayGoOn(user, progress))
        DownloadImg(image[1].str().c_str(), thumbPath, proxy, user, progress);
    return links.release();
}
