// The scraper factory and the two operations behind the service record:
// link lookup with its fallback to the video-link service, and download.
#ifndef CLIPCORE_CLIPCORE_SERVICE_H
#define CLIPCORE_CLIPCORE_SERVICE_H

#include <string>

#include "clipcore/clipcore.h"

class ObjectVideo;

// Creates on the heap the scraper of the address's site; never null. The
// caller deletes it.
ObjectVideo* GetzarodivoruzazType(const char* url);

// The address that the video-link service is asked about when the site's
// scraper found nothing: the page address itself, except for some Vimeo
// addresses whose page names a play page of its own.
std::string FallbackAddress(const char* pageUrl, const ProxyData* proxy, void* user,
                            ProgressCallback progress);

// Slot 0: the links of a video page, or null when neither the site's scraper
// nor the service found any. No exception leaves it. The caller's hook hears
// of every page fetch and is asked, with (0, 0), before every further request
// (a probe, the preview, another page, the service's post); once it has
// answered -1, no further request of the lookup goes out.
ClipcoreUrl* GetVideoUrl(void* service, const char* pageUrl, const char* thumbPath,
                         const ProxyData* proxy, void* user, ProgressCallback progress);

// Slot 1: downloads `mediaUrl` into `filePath` with the transfer of the
// page's site. 0 done, 2 failed or aborted, 4 file not opened.
int DownloadVideo(void* service, const char* pageUrl, const char* mediaUrl, const char* filePath,
                  int resume, const ProxyData* proxy, void* user, ProgressCallback progress);

#endif  // CLIPCORE_CLIPCORE_SERVICE_H
