/*
 * GetVideoUrl fetches the page with a short timeout, discards it and always returns null.
 * DownloadImg ignores its arguments, and the using declarations keep the base overloads visible.
 */
#include "clipcore/yahoo_video.h"

#include <string>

#include "clipcore/vaza_curl.h"

namespace {
constexpr long kPageTimeout = 3;
}

ClipcoreUrl* YahooVideo::GetVideoUrl(void* /*service*/, const char* pageUrl,
                                     const char* /*thumbPath*/, ProxyData* proxy, void* user,
                                     ProgressCallback progress) {
    if (pageUrl == nullptr) return nullptr;
    std::string page;
    VazaCurl::DownloadHtml(pageUrl, proxy, kPageTimeout, page, user, progress, true);
    return nullptr;
}

void YahooVideo::DownloadImg(const char* /*imageUrl*/, const char* /*path*/, ProxyData* /*proxy*/) {
}
