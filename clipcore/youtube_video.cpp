#include "clipcore/youtube_video.h"

#include <cstring>
#include <string>
#include <vector>

#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "clipcore/vaza_curl.h"

const char* const kYoutubeImageUrlPattern = "http://i.ytimg.com/vi/%s/default.jpg";
const char* const kYoutubeWatchUrlBase = "http://www.youtube.com/watch?v=";

const char* const YoutubeVideo::kTitlePattern = "<title>(.+?) - YouTube</title>";
const char* const YoutubeVideo::kStreamMapPattern = "url_encoded_fmt_stream_map\": \"(.+?)\"";
const char* const YoutubeVideo::kVideoTypePattern = "video/(.+?);";

namespace {

constexpr long kPageTimeout = 30;

struct ItagFormat {
    unsigned itag;
    const char* label;
    const char* extension;
};

const ItagFormat kItagTable[] = {
    {5, "320x240 flv", ".flv"},      {6, "480x360 flv", ".flv"},
    {17, "176x144 3gp", ".3gp"},     {18, "640x360 mp4", ".mp4"},
    {82, "640x360 mp4", ".mp4"},     {22, "1280x720 mp4", ".mp4"},
    {84, "1280x720 mp4", ".mp4"},    {34, "640x360 flv", ".flv"},
    {35, "854x480 flv", ".flv"},     {36, "320x240 3gp", ".3gp"},
    {37, "1920x1080 mp4", ".mp4"},   {38, "4096x72304 mp4", ".mp4"},
    {43, "640x360 webm", ".webm"},   {100, "640x360 webm", ".webm"},
    {44, "854x480 webm", ".webm"},   {45, "1280x720 webm", ".webm"},
    {102, "1280x720 webm", ".webm"}, {46, "1920x1080 webm", ".webm"},
};

// The leading decimal digits of `text` as a number; none read as 0. Stops
// growing once past every itag, so a long run of digits cannot overflow.
unsigned LeadingNumber(const char* text) {
    unsigned value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
        if (value < 100000) value = value * 10 + static_cast<unsigned>(*text - '0');
    return value;
}

// The rest of `part` after `key` when it starts with it.
bool TakeValue(const std::string& part, const char* key, std::string& value) {
    const size_t length = std::strlen(key);
    if (part.compare(0, length, key) != 0) return false;
    value = part.substr(length);
    return true;
}

}  // namespace

int YoutubeVideo::SelectVideoType(const char* itag, ClipcoreUrl* node) {
    const unsigned number = LeadingNumber(itag);
    for (const ItagFormat& row : kItagTable) {
        if (row.itag != number) continue;
        SetNodeText(&node->format, row.label);
        SetNodeText(&node->extension, row.extension);
        return 1;
    }
    return 0;
}

std::string YoutubeVideo::DownloadVideoImg(void* /*service*/, const char* pageUrl,
                                           const ProxyData* /*proxy*/) {
    if (pageUrl == nullptr) return std::string();
    const std::string address(pageUrl);
    const size_t key = address.find("v=");
    if (key == std::string::npos) return std::string();
    const size_t start = key + 2;
    const size_t end = address.find('&', start);
    const std::string id =
        address.substr(start, end == std::string::npos ? std::string::npos : end - start);

    std::string image(kYoutubeImageUrlPattern);
    image.replace(image.find("%s"), 2, id);
    return image;
}

ClipcoreUrl* YoutubeVideo::ReadWatchPage(const std::string& page) {
    const std::string title = FileNameTitle(FirstGroup(kTitlePattern, page));

    boost::smatch match;
    if (!ScrapeMatch(kStreamMapPattern, page, match)) return nullptr;
    // Entries past the list's cap are never looked at, so they are not even
    // cut out: a map of millions of commas costs no more than its first ones.
    std::vector<std::string> entries;
    SplitFirst(match[1].str(), ",", kMaxLinksPerList, entries);

    UrlListBuilder list;
    for (const std::string& entry : entries) {
        // The entry is percent-encoded once more than its parts; the parts
        // stay joined by the page's literal "\u0026", which is not decoded.
        std::vector<std::string> parts;
        HqSplit(UrlDecode(entry), "\\u0026", parts);
        std::string url, signature, quality, type, value;
        std::vector<std::string> itags;
        for (const std::string& part : parts) {
            if (TakeValue(part, "url=", url) || TakeValue(part, "sig=", signature)) continue;
            if (TakeValue(part, "itag=", value)) {
                itags.push_back(value);
                continue;
            }
            if (TakeValue(part, "quality=", quality)) continue;
            TakeValue(part, "type=", type);
        }
        ClipcoreUrl* node = list.Append((UrlDecode(url) + "&signature=" + signature).c_str(),
                                        nullptr, nullptr, title.c_str());
        if (node == nullptr) continue;  // an address too long to be a link
        bool outsideTable = false;
        for (const std::string& itag : itags)
            if (SelectVideoType(itag.c_str(), node) == 0) outsideTable = true;
        if (outsideTable) {
            const std::string subFormat = FirstGroup(kVideoTypePattern, type);
            SetNodeText(&node->format, quality + " (" + subFormat + ")");
            SetNodeText(&node->extension, "." + subFormat);
        }
    }
    return list.Release();
}

ClipcoreUrl* YoutubeVideo::GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                                       const ProxyData* proxy, void* user,
                                       ProgressCallback progress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    // An aborted or failed fetch still leaves what had arrived to be read.
    VazaCurl::DownloadHtml(pageUrl, proxy, kPageTimeout, page, user, progress, true);
    if (page.empty()) return nullptr;

    UrlListPtr links(ReadWatchPage(page));
    if (!links) return nullptr;
    if (MayGoOn(user, progress))
        DownloadImg(DownloadVideoImg(service, pageUrl, proxy).c_str(), thumbPath, proxy, user,
                    progress);
    return links.release();
}
