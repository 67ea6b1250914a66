#include "clipcore/object_video.h"

#include <string>

#include "clipcore/vaza_curl.h"

namespace {
constexpr long kImageProbeTimeout = 10;
}

void ObjectVideo::DownloadImg(const char* imageUrl, const char* path, const ProxyData* proxy,
                              void* user, ProgressCallback progress) {
    // Without an address the probe cannot succeed, and without a path there
    // is nowhere to write: neither is worth a request.
    if (imageUrl == nullptr || *imageUrl == '\0' || path == nullptr || *path == '\0') return;
    std::string headers;
    if (VazaCurl::GetHeaderInfo(imageUrl, nullptr, proxy, kImageProbeTimeout, &headers, user,
                                progress) != 0)
        return;
    // The download replaces the file before it sends anything: a lookup
    // cancelled after the probe must not get that far.
    if (!MayGoOn(user, progress)) return;
    VazaCurl::DownloadVideo(imageUrl, path, 0, proxy, user, progress);
}

bool ObjectVideo::MayGoOn(void* user, ProgressCallback progress) {
    return progress == nullptr || progress(user, 0, 0, 0) != -1;
}

int ObjectVideo::DownloadVideo(void* /*service*/, const char* /*pageUrl*/, const char* mediaUrl,
                               const char* filePath, int resume, const ProxyData* proxy, void* user,
                               ProgressCallback progress) {
    return VazaCurl::DownloadVideo(mediaUrl, filePath, resume, proxy, user, progress);
}
