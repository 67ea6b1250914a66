#include "clipcore/clipcore_service.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "clipcore/aol_video.h"
#include "clipcore/break_video.h"
#include "clipcore/dailymotion_video.h"
#include "clipcore/lookup_progress.h"
#include "clipcore/metacafe_video.h"
#include "clipcore/other_video.h"
#include "clipcore/site_recognition.h"
#include "clipcore/vimeo_video.h"
#include "clipcore/youtube_video.h"

ObjectVideo* GetzarodivoruzazType(const char* url) {
    switch (GetVideoWebType(url)) {
        case kWebTypeYoutube:
            return new YoutubeVideo;
        case kWebTypeDailymotion:
            return new DailymotionVideo;
        case kWebTypeMetacafe:
            return new MetacafeVideo;
        case kWebTypeVimeo:
            return new VimeoVideo;
        case kWebTypeBreak:
            return new BreakVideo;
        case kWebTypeAol:
            return new AolVideo;
        default:
            // Sites without a scraper of their own go to the video-link service.
            return new OtherVideo;
    }
}

std::string FallbackAddress(const char* pageUrl, const ProxyData* proxy, void* user,
                            ProgressCallback progress) {
    const std::string address(pageUrl);
    // A Vimeo address with a query stands for a page of its own; the service
    // is asked about the play page that page names (possibly none).
    if (GetVideoWebType(pageUrl) == kWebTypeVimeo && address.find('?') != std::string::npos &&
        address.find('=') != std::string::npos) {
        VimeoVideo vimeo;
        std::string page;
        return vimeo.GetUserVedioUrl_string(page, pageUrl, nullptr, proxy, user, progress);
    }
    return address;
}

ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                         const ProxyData* proxy, void* user, ProgressCallback progress) {
    // The caller is C: no exception may cross back into it.
    try {
        if (pageUrl == nullptr) return nullptr;
        // Every request of the lookup reports to, and asks, the caller's hook
        // through this one relay, which remembers a -1.
        LookupProgress lookup(user, progress);
        {
            std::unique_ptr<ObjectVideo> scraper(GetzarodivoruzazType(pageUrl));
            ClipcoreUrl* links = scraper->GetVideoUrl(service, pageUrl, thumbPath, proxy,
                                                      lookup.User(), lookup.Hook());
            if (links != nullptr) return links;
        }
        if (!lookup.MayGoOn()) return nullptr;
        const std::string fallback = FallbackAddress(pageUrl, proxy, lookup.User(), lookup.Hook());
        // The service's scraper asks again before its post.
        OtherVideo linkService;
        return linkService.GetVideoUrl(service, fallback.c_str(), thumbPath, proxy, lookup.User(),
                                       lookup.Hook());
    } catch (...) {
        return nullptr;
    }
}

int DownloadVideo(void* service, const char* pageUrl, const char* mediaUrl, const char* filePath,
                  int resume, const ProxyData* proxy, void* user, ProgressCallback progress) {
    try {
        std::unique_ptr<ObjectVideo> scraper(GetzarodivoruzazType(pageUrl));
        return scraper->DownloadVideo(service, pageUrl, mediaUrl, filePath, resume, proxy, user,
                                      progress);
    } catch (...) {
        return CLIPCORE_DOWNLOAD_FAILED;
    }
}

extern "C" {

CLIPCORE_EXPORT DownloadService* CreateClipcoreService(void) {
    auto* service = static_cast<DownloadService*>(std::calloc(1, sizeof(DownloadService)));
    if (service == nullptr) return nullptr;
    service->GetVideoUrl = GetVideoUrl;
    service->DownloadVideo = DownloadVideo;
    service->GetVideoWebType = GetVideoWebType;
    service->FreeUrlList = FreeUrlList;
    curl_global_init(CURL_GLOBAL_ALL);
    return service;
}

CLIPCORE_EXPORT void FreeClipcoreService(DownloadService* service) {
    // Each clean-up must pair with one initialisation: a null record never
    // had one.
    if (service == nullptr) return;
    curl_global_cleanup();
    std::free(service);
}

}  // extern "C"
