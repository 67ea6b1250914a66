// Site recognition of page addresses and release of link lists.
#ifndef CLIPCORE_SITE_RECOGNITION_H
#define CLIPCORE_SITE_RECOGNITION_H

#include "clipcore/clipcore.h"

// Site numbers returned by GetVideoWebType.
enum VideoWebType : unsigned {
    kWebTypeYoutube = 0,
    kWebTypeDailymotion = 1,
    kWebTypeMetacafe = 2,
    kWebTypeVimeo = 3,
    kWebTypeBreak = 4,
    kWebTypeAol = 5,
    kWebTypeOther = 6
};

// The markers, searched for in this order as case-sensitive plain text
// anywhere in the address; the first one found gives the site number.
extern const char* const kYoutubeMarker;      // "www.youtube"
extern const char* const kDailymotionMarker;  // "www.dailymotion"
extern const char* const kMetacafeMarker;     // "www.metacafe"
extern const char* const kVimeoMarker;        // "vimeo.com"
extern const char* const kBreakMarker;        // "www.break"
extern const char* const kAolMarker;          // "aol.com/video"

// The site number 0..6 of a page address; a null address is site 6.
unsigned GetVideoWebType(const char* url);

// Frees every node from `list` on, with its four texts. A null list is
// allowed. Returns 0.
int FreeUrlList(const ClipcoreUrl* list);

// Allocates one zero-filled node (C allocator) holding C-allocator copies of
// the four texts; a null text stays null. Returns null when out of memory.
// The scrapers build their lists with it so that FreeUrlList can free them.
ClipcoreUrl* NewUrlNode(const char* url, const char* format, const char* extension,
                        const char* title);

#endif  // CLIPCORE_SITE_RECOGNITION_H
