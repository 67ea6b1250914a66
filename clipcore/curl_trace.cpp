#include "clipcore/curl_trace.h"

#include <cctype>
#include <cstdio>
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

bool MentionsProxy(const std::string& message) {
    static const char kProxy[] = "proxy";
    for (std::string::size_type i = 0; i + sizeof kProxy - 1 <= message.size(); ++i)
        if (StartsWithNoCase(message.data() + i, message.size() - i, kProxy)) return true;
    return false;
}

// Where the address that starts at `start` has its user information: past
// its scheme, when it has one.
std::string::size_type AfterScheme(const std::string& text, std::string::size_type start,
                                   std::string::size_type end) {
    std::string::size_type i = start;
    if (i >= end || !std::isalpha(static_cast<unsigned char>(text[i]))) return start;
    while (i < end && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                       text[i] == '-' || text[i] == '.'))
        ++i;
    return text.compare(i, 3, "://") == 0 && i + 3 <= end ? i + 3 : start;
}

// The quote that opens the message's quoted text, npos without one: one
// after a blank, as libcurl writes them; an apostrophe ("Can't resolve
// proxy host ...") stands inside a word.
std::string::size_type OpeningQuote(const std::string& message) {
    const std::string::size_type blank = message.find(" '");
    return blank == std::string::npos ? blank : blank + 1;
}

// Where a message's text ends: before the one line end libcurl gives every
// message. A line end before that one is the text's own (a password may
// hold one).
std::string::size_type BeforeLineEnd(const std::string& message) {
    const std::string::size_type end = message.size();
    return end > 0 && message[end - 1] == '\n' ? end - 1 : end;
}

// Whether libcurl may have cut the message: its text (without the line end)
// fills one of the buffers libcurl writes its messages into, that of a
// complaint (255 bytes) or that of any other line (2047). Whatever such a
// text ends with may be where the cut fell, a quote in a password included.
bool MayBeCut(std::string::size_type textLength) { return textLength == 255 || textLength == 2047; }

// libcurl quotes a proxy's address in its messages about it ("Uses proxy
// env variable http_proxy == '...'", "Unsupported proxy syntax in '...'") as
// the environment wrote it: the scheme may be missing, and the password may
// hold a quote, an '@' or a line end, none of which ends it there. So a
// whole address runs from the message's first quote to its last, and its
// user information up to its last '@'. But libcurl cuts its messages short
// (a complaint at about 255 bytes, other lines at 2047) before the trace
// sees them, and a cut address may have lost its closing quote and its
// host's '@' alike: an '@' that is left may be one of the user
// information's own (a user name that is an e-mail address, a raw '@' in a
// password). An address is closed only by a quote that ends a message that
// libcurl did not cut; of one left open, nothing past the scheme is known
// not to be secret, and all of it is hidden. The whole message, before it
// is cut into lines.
void HideQuotedProxyCredentials(std::string& message) {
    if (!MentionsProxy(message)) return;
    const std::string::size_type open = OpeningQuote(message);
    if (open == std::string::npos) return;
    const std::string::size_type textEnd = BeforeLineEnd(message);
    const std::string::size_type close = message.rfind('\'', textEnd - 1);
    const bool closed = close > open && close + 1 == textEnd && !MayBeCut(textEnd);
    const std::string::size_type end = closed ? close : textEnd;
    const std::string::size_type start = AfterScheme(message, open + 1, end);
    if (!closed) {
        if (end > start) message.replace(start, end - start, "[hidden]");
        return;
    }
    const std::string::size_type at = message.rfind('@', end);
    if (at != std::string::npos && at >= start) message.replace(start, at - start, "[hidden]");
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
    std::string message(data, size);
    if (type == CURLINFO_TEXT) HideQuotedProxyCredentials(message);
    std::string trace;
    size_t start = 0;
    while (start < message.size()) {
        const size_t nl = message.find('\n', start);
        const size_t end = nl != std::string::npos ? nl + 1 : message.size();
        std::string line = message.substr(start, end - start);
        HideCredentials(line);
        if (!line.empty() && line.back() != '\n') line += '\n';
        trace += prefix;
        trace += line;
        start = end;
    }
    std::fwrite(trace.data(), 1, trace.size(), stderr);
    return 0;
}
