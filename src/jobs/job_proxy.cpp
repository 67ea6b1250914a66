#include "src/jobs/job_proxy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "src/foundation/domain_config.h"
#include "src/foundation/proxy_info.h"

namespace {

char* CopyAscii(const wxString& text) {
    const wxCharBuffer ascii = text.ToAscii();
    const char* bytes = ascii.data() != nullptr ? ascii.data() : "";
    const std::size_t n = std::strlen(bytes);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy != nullptr) std::memcpy(copy, bytes, n + 1);
    return copy;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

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

bool ApplyJobProxy(CURL* handle, const ProxyData* proxy) {
    if (handle == nullptr || proxy == nullptr || IsEmpty(proxy->address) || IsEmpty(proxy->port)) {
        return false;
    }
    const std::string hostPort = std::string(proxy->address) + ":" + proxy->port;
    curl_easy_setopt(handle, CURLOPT_PROXY, hostPort.c_str());
    if (proxy->username != nullptr && proxy->password != nullptr) {
        const std::string credentials = std::string(proxy->username) + ":" + proxy->password;
        curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, credentials.c_str());
    }
    switch (proxy->type) {
        case 1:
            curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            break;
        case 2:
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP_1_0));
            break;
        case 3:
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS4));
            break;
        case 4:
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
            break;
        case 5:
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS4A));
            break;
        case 6:
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE,
                             static_cast<long>(CURLPROXY_SOCKS5_HOSTNAME));
            break;
        default:
            break;
    }
    return true;
}
