#include "clipcore/curl_proxy.h"

#include <string>

bool ApplyCurlProxy(CURL* handle, const ProxyData* proxy) {
    if (handle == nullptr || proxy == nullptr || proxy->address == nullptr ||
        proxy->address[0] == '\0' || proxy->port == nullptr || proxy->port[0] == '\0')
        return false;
    const std::string where = std::string(proxy->address) + ":" + proxy->port;
    curl_easy_setopt(handle, CURLOPT_PROXY, where.c_str());
    // The user chose this proxy for everything; a no_proxy in the
    // environment must not route around it.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    if (proxy->username != nullptr && proxy->password != nullptr) {
        // Set apart so that a ':' in the user name cannot shift the split.
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxy->username);
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxy->password);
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
    // Every HTTP kind opens a tunnel for a secure address, not only kind 1.
    // The tunnel's own "200 Connection established" is not the answer of the
    // request and must not be mistaken for it.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    return true;
}
