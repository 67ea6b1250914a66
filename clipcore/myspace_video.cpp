/*
 * Looks up a page's media link with the shared Metacafe reader, a page time-out of 30, no preview
 * download and nothing printed.
 */
#include "clipcore/myspace_video.h"

#include "clipcore/metacafe_video.h"

namespace {
constexpr long kPageTimeout = 30;
}

ClipcoreUrl* MyspaceVideo::GetVideoUrl(void* /*service*/, const char* pageUrl,
                                       const char* /*thumbPath*/, ProxyData* proxy, void* user,
                                       ProgressCallback progress) {
    return MetacafeVideo::ReadMediaLink(pageUrl, proxy, kPageTimeout, user, progress, false);
}
