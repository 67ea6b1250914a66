#include "clipcore/object_video.h"

#include <string>

#include "clipcore/vaza_curl.h"

namespace {
constexpr long kImageProbeTimeout = 10;
}

void ObjectVideo::DownloadImg(const char* imageUrl, const char* path, const ProxyData* proxy) {
    // Without an address the probe cannot succeed, and without a path there
    // is nowhere to write: neither is worth a request.
    if (imageUrl == nullptr || *imageUrl == '\0' || path == nullptr || *path == '\0') return;
    std::string headers;
    if (VazaCurl::GetHeaderInfo(imageUrl, nullptr, proxy, kImageProbeTimeout, &headers) != 0)
        return;
    VazaCurl::DownloadVideo(imageUrl, path, 0, proxy, nullptr, nullptr);
}

bool ObjectVideo::MayGoOn(void* user, ProgressCallback progress) {
    return progress == nullptr || progress(user, 0, 0, 0) != -1;
}

int ObjectVideo::DownloadVideo(void* /*service*/, const char* /*pageUrl*/, const char* mediaUrl,
                               const char* filePath, int resume, const ProxyData* proxy, void* user,
                               ProgressCallback progress) {
    return VazaCurl::DownloadVideo(mediaUrl, filePath, resume, proxy, user, progress);
}
