#include "clipcore/curl_trace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "clipcore/text_helpers.h"

namespace {

// libcurl names the user in its "Proxy auth using Basic with user 'name'"
// line (and "Server auth ..." for a server's). The name is cut from that line
// alone: masking it throughout would turn a short name such as "a" into holes
// in unrelated text.
void HideAuthUser(std::string& line) {
    static const char kProxyAuth[] = "Proxy auth using ";
    static const char kServerAuth[] = "Server auth using ";
    static const char kUser[] = " with user ";
    if (line.compare(0, sizeof kProxyAuth - 1, kProxyAuth) != 0 &&
        line.compare(0, sizeof kServerAuth - 1, kServerAuth) != 0)
        return;
    const std::string::size_type user = line.find(kUser);
    if (user == std::string::npos) return;
    line.replace(user + sizeof kUser - 1, std::string::npos, "[hidden]\n");
}

// "scheme://user:password@host" becomes "scheme://[hidden]@host" wherever an
// address stands in the line (a Location header, libcurl's redirect line).
void HideAddressCredentials(std::string& line) {
    std::string::size_type pos = 0;
    while ((pos = line.find("://", pos)) != std::string::npos) {
        const std::string::size_type start = pos + 3;
        std::string::size_type end = line.find_first_of("/?#'\" \t\r\n<>", start);
        if (end == std::string::npos) end = line.size();
        const std::string::size_type at = line.rfind('@', end);
        if (at != std::string::npos && at >= start) {
            line.replace(start, at - start, "[hidden]");
            pos = start + 8;
        } else {
            pos = start;
        }
    }
}

// One line of libcurl's trace without the credentials it may carry: the
// authorization headers (their base64 is the user and password), the user
// in libcurl's own auth lines and the user information of an address.
void HideCredentials(std::string& line) {
    if (StartsWithNoCase(line.data(), line.size(), "Proxy-Authorization:")) {
        line = "Proxy-Authorization: [hidden]\r\n";
        return;
    }
    if (StartsWithNoCase(line.data(), line.size(), "Authorization:")) {
        line = "Authorization: [hidden]\r\n";
        return;
    }
    HideAuthUser(line);
    HideAddressCredentials(line);
}

}  // namespace

// libcurl's verbose trace, minus the credentials.
int TraceToStderr(CURL*, curl_infotype type, char* data, size_t size, void*) {
    const char* prefix;
    switch (type) {
        case CURLINFO_TEXT:
            prefix = "* ";
            break;
        case CURLINFO_HEADER_IN:
            prefix = "< ";
            break;
        case CURLINFO_HEADER_OUT:
            prefix = "> ";
            break;
        default:
            return 0;
    }
    std::string trace;
    size_t start = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const size_t end = nl != nullptr ? static_cast<size_t>(nl - data) + 1 : size;
        std::string line(data + start, end - start);
        HideCredentials(line);
        if (!line.empty() && line.back() != '\n') line += '\n';
        trace += prefix;
        trace += line;
        start = end;
    }
    std::fwrite(trace.data(), 1, trace.size(), stderr);
    return 0;
}
