/*
 * Sorts page addresses into known sites by searching for fixed marker texts. It also makes and
 * frees link-list nodes with the C allocator, so a list built here can be released with
 * FreeUrlList alone.
 */
#include "clipcore/site_recognition.h"

#include <cstdlib>
#include <cstring>

const char* const kYoutubeMarker = "www.youtube";
const char* const kDailymotionMarker = "www.dailymotion";
const char* const kMetacafeMarker = "www.metacafe";
const char* const kVimeoMarker = "vimeo.com";
const char* const kBreakMarker = "www.break";
const char* const kAolMarker = "aol.com/video";

// The result is the position of the first marker found, in array order: a page containing
// "vimeo.com" gives 3. A null address, like an address with no marker, gives kWebTypeOther.
unsigned GetVideoWebType(const char* url) {
    if (url == nullptr) return kWebTypeOther;
    const char* const markers[] = {kYoutubeMarker, kDailymotionMarker, kMetacafeMarker,
                                   kVimeoMarker,   kBreakMarker,       kAolMarker};
    for (unsigned i = 0; i < sizeof markers / sizeof markers[0]; ++i) {
        if (std::strstr(url, markers[i]) != nullptr) return i;
    }
    return kWebTypeOther;
}

// A null list is accepted. The result is always 0.
int FreeUrlList(const ClipcoreUrl* list) {
    while (list != nullptr) {
        const ClipcoreUrl* next = list->next;
        std::free(list->url);
        std::free(list->format);
        std::free(list->extension);
        std::free(list->title);
        std::free(const_cast<ClipcoreUrl*>(list));
        list = next;
    }
    return 0;
}

namespace {
// A null text leaves the slot null, as calloc set it.
bool CopyText(const char* text, char** to) {
    if (text == nullptr) return true;
    *to = strdup(text);
    return *to != nullptr;
}
}  // namespace

ClipcoreUrl* NewUrlNode(const char* url, const char* format, const char* extension,
                        const char* title) {
    // calloc zeroes the node, so if a later copy fails, FreeUrlList frees only the texts already
    // copied.
    auto* node = static_cast<ClipcoreUrl*>(std::calloc(1, sizeof(ClipcoreUrl)));
    if (node == nullptr) return nullptr;
    if (!CopyText(url, &node->url) || !CopyText(format, &node->format) ||
        !CopyText(extension, &node->extension) || !CopyText(title, &node->title)) {
        FreeUrlList(node);
        return nullptr;
    }
    return node;
}
