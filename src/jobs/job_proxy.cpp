/*
 * Builds the library's proxy record from one snapshot of the saved settings. Each text is copied
 * with malloc, so FreeJobProxyData can release the record and its texts with free.
 */
#include "src/jobs/job_proxy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "src/foundation/domain_config.h"
#include "src/foundation/proxy_info.h"

namespace {

// Copies the ASCII form into a malloc block of length plus one, terminator included. A null buffer
// becomes an empty text, and null is returned only when malloc fails.
char* CopyAscii(const wxString& text) {
    const wxCharBuffer ascii = text.ToAscii();
    const char* bytes = ascii.data() != nullptr ? ascii.data() : "";
    const std::size_t n = std::strlen(bytes);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy != nullptr) std::memcpy(copy, bytes, n + 1);
    return copy;
}


}  // namespace

ProxyData* NewJobProxyData() {
    // One consistent copy of the settings (the store guards it against a
    // change made at the same moment in System Settings).
    const ProxyInfo saved = kConfig != nullptr ? kConfig->GetLastProxy() : ProxyInfo();
    auto* proxy = static_cast<ProxyData*>(std::calloc(1, sizeof(ProxyData)));
    if (proxy == nullptr) return nullptr;
    proxy->type = 1;
    proxy->address = CopyAscii(saved.address);
    proxy->port = CopyAscii(saved.port);
    proxy->username = CopyAscii(saved.username);
    proxy->password = CopyAscii(saved.password);
    // Any failed copy drops the whole record. calloc left the other fields null, and free does
    // nothing with null.
    if (proxy->address == nullptr || proxy->port == nullptr || proxy->username == nullptr ||
        proxy->password == nullptr) {
        FreeJobProxyData(proxy);
        return nullptr;
    }
    return proxy;
}

void FreeJobProxyData(ProxyData* proxy) {
    if (proxy == nullptr) return;
    std::free(proxy->address);
    std::free(proxy->port);
    std::free(proxy->username);
    std::free(proxy->password);
    std::free(proxy);
}
