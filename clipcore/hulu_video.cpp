/*
 * Looks up a page's media link with the shared Metacafe reader, a page time-out of 3, no preview
 * and the address printed.
 */
#include "clipcore/hulu_video.h"

#include "clipcore/metacafe_video.h"

namespace {
constexpr long kPageTimeout = 3;
}

ClipcoreUrl* HuluVideo::GetVideoUrl(void* /*service*/, const char* pageUrl,
                                    const char* /*thumbPath*/, ProxyData* proxy, void* user,
                                    ProgressCallback progress) {
    return MetacafeVideo::ReadMediaLink(pageUrl, proxy, kPageTimeout, user, progress, true);
}
