#include "tests/support/fake_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace testsupport {

namespace {

// Each byte goes through unsigned char first, as std::tolower requires, so bytes above 127 are not
// passed as negative values.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The size check comes first, so strings of different length are never lowered.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Empty or whitespace-only text gives an empty string; " a b\r\n" gives "a b".
std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// "Host:port" or "[v6]:port" without the port, lower case.
std::string HostWithoutPort(const std::string& hostPort) {
    // "Example.test:8080" gives "example.test" and "[::1]:80" gives "[::1]". A bracket with no
    // closing one keeps the whole text, and a host without a colon is only lowered.
    std::string host = hostPort;
    if (!host.empty() && host[0] == '[') {
        const auto close = host.find(']');
        host = close == std::string::npos ? host : host.substr(0, close + 1);
    } else {
        const auto colon = host.rfind(':');
        if (colon != std::string::npos) host = host.substr(0, colon);
    }
    return Lower(host);
}

std::string Base64Decode(const std::string& in) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // value collects six bits per character; bits counts how many of them lie beyond one whole
    // byte, starting at -8 for none. Four characters: -2, then 4 (emit a byte, -4), then 2 (emit,
    // -6), then 0 (emit, -8), so three bytes out.
    unsigned value = 0;
    int bits = -8;
    for (char c : in) {
        const auto pos = kAlphabet.find(c);
        if (pos == std::string::npos) break;  // '=' padding or garbage ends the text
        value = (value << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// The scheme is matched without regard to case; text shorter than "basic " or with another scheme
// gives an empty string, which reads as no credentials.
std::string DecodeBasic(const std::string& headerValue) {
    const std::string value = Trim(headerValue);
    if (value.size() < 6 || !EqualsNoCase(value.substr(0, 6), "basic ")) return std::string();
    return Base64Decode(Trim(value.substr(6)));
}

// Unknown codes get the phrase "Status", so every status line built here has a phrase.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 407:
            return "Proxy Authentication Required";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// For 404 the title reads "404 Not Found" and the heading "Not Found".
std::string ErrorPage(int status) {
    return "<html><head><title>" + std::to_string(status) + " " + ReasonPhrase(status) +
           "</title></head><body><h1>" + ReasonPhrase(status) + "</h1></body></html>\n";
}

// Scrambles one 64-bit word so that neighbouring words give unrelated bytes in GeneratedBody.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// pathOnly false holds an exact target with its query (FakeNetwork::Serve); true holds a path
// without the query (ServePath and Handle). std::tie orders the three fields for std::map.
struct RouteKey {
    std::string host;
    bool pathOnly;
    std::string target;
    bool operator<(const RouteKey& other) const {
        return std::tie(host, pathOnly, target) <
               std::tie(other.host, other.pathOnly, other.target);
    }
};

// One parsed request head.
struct Head {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;
    // Returns the first header whose name matches regardless of case; a missing header and an
    // empty one both give "", which only Has tells apart.
    std::string Get(const std::string& name) const {
        for (const auto& h : headers)
            if (EqualsNoCase(h.first, name)) return h.second;
        return std::string();
    }
    bool Has(const std::string& name) const {
        for (const auto& h : headers)
            if (EqualsNoCase(h.first, name)) return true;
        return false;
    }
};

}  // namespace

// ---------------------------------------------------------------------------

FakeResponse FakeResponse::Text(std::string body, std::string contentType) {
    // Only the body and a Content-Type header are set; status, framing and faults keep the
    // struct's defaults.
    FakeResponse r;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

// No body string is held: Answer makes each piece with GeneratedBody when it is sent, so a large
// size costs no memory up front.
FakeResponse FakeResponse::Generated(uint64_t size) {
    FakeResponse r;
    r.generated = true;
    r.generatedSize = size;
    r.headers.emplace_back("Content-Type", "application/octet-stream");
    return r;
}

// The body is an HTML error page, so a client reading it gets a valid document of the right
// length.
FakeResponse FakeResponse::Error(int status) {
    FakeResponse r;
    r.status = status;
    r.body = ErrorPage(status);
    r.headers.emplace_back("Content-Type", "text/html");
    return r;
}

// A client that follows the Location header must ask again, which reaches whatever route serves
// that location.
FakeResponse FakeResponse::Redirect(int status, std::string location) {
    FakeResponse r;
    r.status = status;
    r.body = "<html><body>Moved</body></html>\n";
    r.headers.emplace_back("Location", std::move(location));
    r.headers.emplace_back("Content-Type", "text/html");
    return r;
}

// Byte at position p is byte p % 8 of Mix applied to word p / 8, so it depends only on p: position
// 10 takes bits 16 to 23 of word 1. Any offset and length therefore give the same bytes as the
// whole body does at those positions.
std::string GeneratedBody(uint64_t offset, uint64_t length) {
    std::string out;
    out.resize(length);
    // ~0 is a word no position reaches here, so the first byte always computes bits.
    uint64_t word = ~0ULL;
    uint64_t bits = 0;
    for (uint64_t i = 0; i < length; ++i) {
        const uint64_t at = offset + i;
        if (at / 8 != word) {
            word = at / 8;
            bits = Mix(word + 0x9e3779b97f4a7c15ULL);
        }
        out[i] = static_cast<char>((bits >> ((at % 8) * 8)) & 0xFF);
    }
    return out;
}

// The same lookup as Head::Get: first match, names compared regardless of case, "" when absent.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& h : headers)
        if (EqualsNoCase(h.first, name)) return h.second;
    return std::string();
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& h : headers)
        if (EqualsNoCase(h.first, name)) return true;
    return false;
}

// "/a?b=1" gives "/a"; with no '?', find returns npos and the whole target is kept.
std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

// ---------------------------------------------------------------------------

class FakeNetwork::Impl {
  public:
    Impl();
    ~Impl();

    // Picked by the kernel and set in the constructor before the accept thread starts.
    int port = 0;

    mutable std::mutex mutex;  // guards everything below
    std::map<RouteKey, FakeHandler> routes;
    std::vector<RecordedRequest> requests;
    // When set, CONNECT and absolute-form requests need Basic credentials equal to
    // authCredentials; SOCKS and direct requests are never checked.
    bool authRequired = false;
    bool stallConnects = false;
    std::string authCredentials;  // "user:password"
    // Sockets a worker is still serving, so the destructor can shut them down and end blocked
    // reads.
    std::set<int> openSockets;
    // One thread per accepted connection; joined only in the destructor.
    std::vector<std::thread> workers;

    // Read without the mutex by the loops that must notice shutdown.
    std::atomic<bool> stopping{false};
    std::condition_variable stopSignal;  // wakes slow senders on shutdown

  private:
    // buffer holds bytes received but not yet consumed. The tunnel fields are set after CONNECT or
    // SOCKS and shape how later requests on the connection are recorded.
    struct Connection {
        int fd;
        std::string buffer;
        bool tunnel = false;
        Via tunnelKind = Via::kConnect;
        std::string tunnelHost;
        std::string tunnelCredentials;
    };

    void AcceptLoop();
    void Serve(int fd);
    bool ReadHead(Connection& c, Head& head);
    bool ReadBody(Connection& c, const Head& head, std::string& body);
    bool Fill(Connection& c);
    // Reads until the buffer holds at least `count` bytes.
    bool Need(Connection& c, size_t count);
    // Answers a SOCKS 4, 4a or 5 handshake at the start of a connection and
    // turns the connection into a tunnel; false when it is not one it takes.
    bool ServeSocks(Connection& c);
    bool SendAll(int fd, const char* data, size_t length);
    bool SendAll(int fd, const std::string& text) { return SendAll(fd, text.data(), text.size()); }
    bool ProxyAuthorised(const Head& head, std::string& credentials) const;
    FakeHandler FindRoute(const std::string& host, const std::string& target) const;
    // Returns whether the connection may serve another request.
    bool Answer(Connection& c, const RecordedRequest& request, const Head& head,
                FakeResponse response);
    bool SendBody(int fd, const FakeResponse& response, uint64_t from, uint64_t length);
    // Keeps the connection open and silent until the client closes it or the
    // network stops; whatever the client sends is read and dropped.
    void HoldOpen(int fd);

    int listenFd_ = -1;
    // A pipe whose read end AcceptLoop also polls; one byte written to it wakes the loop on
    // shutdown.
    int wake_[2] = {-1, -1};
    std::thread acceptThread_;
};

FakeNetwork::Impl::Impl() {
    // Binding port 0 lets the kernel pick a free port, read back with getsockname. Any failure
    // closes the socket and throws, so no half-built network is left.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("fake network: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 128) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("fake network: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    // Started last, after the listening socket and the pipe exist.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FakeNetwork::Impl::~Impl() {
    // The order matters: stop accepting first, so no new worker can appear once the list is taken.
    stopping = true;
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    acceptThread_.join();
    std::vector<std::thread> toJoin;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Shutting the sockets ends any recv a worker is blocked in, so its loop returns.
        for (int fd : openSockets) ::shutdown(fd, SHUT_RDWR);
        toJoin.swap(workers);
    }
    // Wakes paced senders that wait between pieces.
    stopSignal.notify_all();
    // Joined outside the lock, because each worker takes the mutex as it ends and joining under it
    // would deadlock.
    for (auto& t : toJoin) t.join();
    ::close(listenFd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void FakeNetwork::Impl::AcceptLoop() {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stopping) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A byte on the wake pipe or the stop flag ends the loop; a failed accept is only skipped.
        if (fds[1].revents != 0 || stopping) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard<std::mutex> lock(mutex);
        // Checked again under the lock: a connection accepted while stopping is closed instead of
        // getting a worker.
        if (stopping) {
            ::close(fd);
            return;
        }
        openSockets.insert(fd);
        workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// Appends one recv's worth, at most 16 KiB. It returns false when the peer has closed (recv gives
// 0) or on any error but EINTR.
bool FakeNetwork::Impl::Fill(Connection& c) {
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c.buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool FakeNetwork::Impl::SendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE in the test program.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool FakeNetwork::Impl::ReadHead(Connection& c, Head& head) {
    std::string::size_type end;
    while ((end = c.buffer.find("\r\n\r\n")) == std::string::npos) {
        // Every request starts with a method; anything else (a TLS hello in
        // a tunnel) is not spoken here, and the connection is closed rather
        // than left waiting for a head that never comes.
        if (!c.buffer.empty() && !std::isalpha(static_cast<unsigned char>(c.buffer[0])))
            return false;
        // A head that grows past 1 MiB without a blank line ends the connection.
        if (c.buffer.size() > 1024 * 1024 || !Fill(c)) return false;
    }
    // The head keeps the last header's CRLF so every line ends in one for the loop below; the
    // erase also removes the blank line, leaving any body in the buffer.
    const std::string text = c.buffer.substr(0, end + 2);
    c.buffer.erase(0, end + 4);
    std::string::size_type lineEnd = text.find("\r\n");
    const std::string requestLine = text.substr(0, lineEnd);
    // "GET /a HTTP/1.1" is split at its first and last space: method "GET", target "/a", version
    // "HTTP/1.1". A line with fewer than two spaces is refused.
    const auto s1 = requestLine.find(' ');
    const auto s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    head.method = requestLine.substr(0, s1);
    head.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    head.version = requestLine.substr(s2 + 1);
    std::string::size_type pos = lineEnd + 2;
    while (pos < text.size()) {
        lineEnd = text.find("\r\n", pos);
        const std::string line = text.substr(pos, lineEnd - pos);
        pos = lineEnd + 2;
        const auto colon = line.find(':');
        // Lines without a colon are skipped; values are trimmed, names kept as sent.
        if (colon != std::string::npos)
            head.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return true;
}

bool FakeNetwork::Impl::ReadBody(Connection& c, const Head& head, std::string& body) {
    // A client that waits for the interim 100 reply gets it before the body is read.
    if (EqualsNoCase(head.Get("Expect"), "100-continue") &&
        !SendAll(c.fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;
    // Each chunk is a hex size line, then the data and a CRLF: "5\r\nhello\r\n0\r\n\r\n" gives
    // "hello". strtoul stops at the first non-hex character, so chunk extensions are ignored.
    if (Lower(head.Get("Transfer-Encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            std::string::size_type eol;
            while ((eol = c.buffer.find("\r\n")) == std::string::npos)
                if (!Fill(c)) return false;
            const unsigned long size = std::strtoul(c.buffer.c_str(), nullptr, 16);
            c.buffer.erase(0, eol + 2);
            while (c.buffer.size() < size + 2)
                if (!Fill(c)) return false;
            body.append(c.buffer, 0, size);
            c.buffer.erase(0, size + 2);
            if (size == 0) return true;  // no trailers from our clients
        }
    }
    // Without Content-Length the body is empty.
    const std::string length = head.Get("Content-Length");
    const size_t size = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
    while (c.buffer.size() < size)
        if (!Fill(c)) return false;
    body = c.buffer.substr(0, size);
    c.buffer.erase(0, size);
    return true;
}

bool FakeNetwork::Impl::ProxyAuthorised(const Head& head, std::string& credentials) const {
    // The decoded credentials are filled in even when no authentication is required, so tests can
    // see what a client sent.
    credentials = DecodeBasic(head.Get("Proxy-Authorization"));
    std::lock_guard<std::mutex> lock(mutex);
    return !authRequired || credentials == authCredentials;
}

// Tries the request's host, then "*"; for each, the exact target with its query before the path
// alone. For host h and "/a?x=1": (h, "/a?x=1"), (h, "/a"), ("*", "/a?x=1"), ("*", "/a"). nullptr
// means no route.
FakeHandler FakeNetwork::Impl::FindRoute(const std::string& host, const std::string& target) const {
    const std::string path = target.substr(0, target.find('?'));
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& h : {host, std::string("*")}) {
        auto it = routes.find(RouteKey{h, false, target});
        if (it != routes.end()) return it->second;
        it = routes.find(RouteKey{h, true, path});
        if (it != routes.end()) return it->second;
    }
    return nullptr;
}

bool FakeNetwork::Impl::Need(Connection& c, size_t count) {
    while (c.buffer.size() < count)
        if (!Fill(c)) return false;
    return true;
}

// Serve has already read at least one byte, so byte(0) exists here. A handshake is recorded as a
// request with method SOCKS4, SOCKS4A or SOCKS5 and host:port as its target.
bool FakeNetwork::Impl::ServeSocks(Connection& c) {
    RecordedRequest request;
    request.via = Via::kSocks;
    uint16_t port = 0;
    const auto byte = [&c](size_t i) { return static_cast<unsigned char>(c.buffer[i]); };
    if (byte(0) == 4) {
        // VN CD DSTPORT(2) DSTIP(4) USERID NUL, then for 4a a host name NUL
        // when DSTIP is 0.0.0.x with x not 0.
        if (!Need(c, 9)) return false;
        port = static_cast<uint16_t>(byte(2) << 8 | byte(3));
        // Four-a is recognised by the first three address bytes being zero and the fourth not; the
        // host name then follows the user id.
        const bool named = byte(4) == 0 && byte(5) == 0 && byte(6) == 0 && byte(7) != 0;
        size_t end;
        // The user id starts at index 8 and ends at its NUL.
        while ((end = c.buffer.find('\0', 8)) == std::string::npos)
            if (!Fill(c)) return false;
        size_t consumed = end + 1;
        if (named) {
            size_t nameEnd;
            while ((nameEnd = c.buffer.find('\0', consumed)) == std::string::npos)
                if (!Fill(c)) return false;
            request.method = "SOCKS4A";
            request.host = Lower(c.buffer.substr(consumed, nameEnd - consumed));
            consumed = nameEnd + 1;
        } else {
            request.method = "SOCKS4";
            request.socksByAddress = true;
            request.host = std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." +
                           std::to_string(byte(6)) + "." + std::to_string(byte(7));
        }
        c.buffer.erase(0, consumed);
        // The fixed eight-byte reply that grants the request; the port and address fields in it
        // are zeros.
        const char granted[8] = {0, 0x5A, 0, 0, 0, 0, 0, 0};
        if (!SendAll(c.fd, granted, sizeof granted)) return false;
    } else {
        // Greeting: VER NMETHODS METHODS; no authentication is chosen.
        if (!Need(c, 2) || !Need(c, 2 + byte(1))) return false;
        // The greeting's length is two plus its method count in byte 1.
        c.buffer.erase(0, 2 + byte(1));
        if (!SendAll(c.fd, "\x05\x00", 2)) return false;
        // Request: VER CMD RSV ATYP DST.ADDR DST.PORT(2).
        if (!Need(c, 5)) return false;
        const unsigned char type = byte(3);
        size_t addressEnd;
        char text[INET6_ADDRSTRLEN] = {};
        // Type 1 carries four address bytes read as IPv4, type 4 sixteen read as IPv6, and type 3
        // a length byte and that many bytes of name; any other type ends the connection.
        if (type == 1) {
            addressEnd = 8;
            if (!Need(c, addressEnd + 2)) return false;
            ::inet_ntop(AF_INET, c.buffer.data() + 4, text, sizeof text);
            request.host = text;
            request.socksByAddress = true;
        } else if (type == 4) {
            addressEnd = 20;
            if (!Need(c, addressEnd + 2)) return false;
            ::inet_ntop(AF_INET6, c.buffer.data() + 4, text, sizeof text);
            request.host = std::string("[") + text + "]";
            request.socksByAddress = true;
        } else if (type == 3) {
            addressEnd = 5 + byte(4);
            if (!Need(c, addressEnd + 2)) return false;
            request.host = Lower(c.buffer.substr(5, byte(4)));
        } else {
            return false;
        }
        // The port follows the address as two bytes, high byte first.
        port = static_cast<uint16_t>(byte(addressEnd) << 8 | byte(addressEnd + 1));
        request.method = "SOCKS5";
        c.buffer.erase(0, addressEnd + 2);
        if (!SendAll(c.fd, std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10)))
            return false;
    }
    request.target = request.host + ":" + std::to_string(port);
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
    // From here on the connection is a tunnel to the named host, and later HTTP requests on it are
    // recorded as coming through SOCKS.
    c.tunnel = true;
    c.tunnelKind = Via::kSocks;
    c.tunnelHost = request.host;
    return true;
}

void FakeNetwork::Impl::Serve(int fd) {
    Connection c;
    c.fd = fd;
    // A SOCKS client speaks first, with its version byte.
    bool usable = Fill(c);
    // SOCKS clients send version byte 4 or 5 first, while an HTTP request starts with a letter, so
    // one byte decides. If the client sends nothing, the loop never runs.
    if (usable && (c.buffer[0] == 4 || c.buffer[0] == 5)) usable = ServeSocks(c);
    while (usable) {
        Head head;
        if (stopping || !ReadHead(c, head)) break;
        RecordedRequest request;
        request.method = head.method;
        request.headers = head.headers;
        if (!ReadBody(c, head, request.body)) break;

        // A CONNECT is recorded before the stall and auth checks, so refused and stalled attempts
        // still show up in Requests.
        if (head.method == "CONNECT") {
            request.via = Via::kConnect;
            request.host = HostWithoutPort(head.target);
            request.target = head.target;
            const bool authorised = ProxyAuthorised(head, request.proxyCredentials);
            bool stall;
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request);
                stall = stallConnects;
            }
            if (stall) {
                HoldOpen(fd);
                break;
            }
            if (!authorised) {
                SendAll(fd,
                        "HTTP/1.1 407 Proxy Authentication Required\r\n"
                        "Proxy-Authenticate: Basic realm=\"fake\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            // After the 200 reply the loop continues on the same socket, and later requests are
            // read as tunnel traffic.
            if (!SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n")) break;
            c.tunnel = true;
            c.tunnelHost = request.host;
            c.tunnelCredentials = request.proxyCredentials;
            continue;
        }

        const std::string lowerTarget = Lower(head.target.substr(0, 8));
        // Inside a tunnel even an absolute target is treated as a plain request to the tunnel's
        // host.
        const bool absolute = !c.tunnel && (lowerTarget.rfind("http://", 0) == 0 ||
                                            lowerTarget.rfind("https://", 0) == 0);
        if (absolute) {
            request.via = Via::kAbsoluteUri;
            const auto hostStart = head.target.find("://") + 3;
            const auto pathStart = head.target.find('/', hostStart);
            request.host = HostWithoutPort(head.target.substr(hostStart, pathStart - hostStart));
            request.target = pathStart == std::string::npos ? "/" : head.target.substr(pathStart);
            const bool authorised = ProxyAuthorised(head, request.proxyCredentials);
            if (!authorised) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    requests.push_back(request);
                }
                SendAll(fd,
                        "HTTP/1.1 407 Proxy Authentication Required\r\n"
                        "Proxy-Authenticate: Basic realm=\"fake\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
        } else {
            request.via = c.tunnel ? c.tunnelKind : Via::kDirect;
            const std::string host = head.Get("Host");
            // Without a Host header the tunnel's host is used, which is empty on a direct
            // connection.
            request.host = host.empty() ? c.tunnelHost : HostWithoutPort(host);
            request.target = head.target;
            // Requests in a tunnel carry the credentials given on its CONNECT; direct ones carry
            // none.
            request.proxyCredentials = c.tunnelCredentials;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
        }

        FakeResponse response;
        const FakeHandler handler = FindRoute(request.host, request.target);
        if (handler) {
            // A handler that throws gives a 500 instead of ending the worker.
            try {
                response = handler(request);
            } catch (...) {
                response = FakeResponse::Error(500);
            }
        } else {
            response = FakeResponse::Error(404);
        }
        if (!Answer(c, request, head, std::move(response))) break;
        // The connection stays open for another request unless the client asked to close it or
        // spoke HTTP/1.0.
        if (EqualsNoCase(head.Get("Connection"), "close") || head.version == "HTTP/1.0") break;
    }
    // The socket leaves the set under the lock before it is closed, so the destructor never shuts
    // down a closed descriptor.
    std::lock_guard<std::mutex> lock(mutex);
    openSockets.erase(fd);
    ::close(fd);
}

void FakeNetwork::Impl::HoldOpen(int fd) {
    char sink[4096];
    while (!stopping) {
        pollfd watch{fd, POLLIN, 0};
        // The 50 ms poll limit lets a held connection notice shutdown within about that time.
        const int ready = ::poll(&watch, 1, 50);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) return;  // the client went away
    }
}

// Returns false whenever the connection must end: a send failed, a fault was played out, the
// response never answers, or it was framed by closing.
bool FakeNetwork::Impl::Answer(Connection& c, const RecordedRequest& request, const Head& head,
                               FakeResponse response) {
    if (response.neverAnswer) {
        HoldOpen(c.fd);
        return false;
    }
    // A HEAD reply gets the same head as a GET, with the full Content-Length, but no body.
    const bool headOnly = request.method == "HEAD";
    const uint64_t total = response.generated ? response.generatedSize : response.body.size();
    int status = response.status;
    uint64_t from = 0;
    uint64_t length = total;
    std::vector<std::pair<std::string, std::string>> extra;
    // 1xx, 204 and 304 replies carry no body and no framing headers.
    bool bodyAllowed = !(status < 200 || status == 204 || status == 304);

    const std::string range = Trim(head.Get("Range"));
    // Ranges apply only to a 200 that does not set ignoreRange and to a single range; a list with
    // commas gets the whole body.
    if (status == 200 && !response.ignoreRange && range.rfind("bytes=", 0) == 0 &&
        range.find(',') == std::string::npos) {
        const std::string spec = range.substr(6);
        const auto dash = spec.find('-');
        if (dash != std::string::npos) {
            const std::string first = Trim(spec.substr(0, dash));
            const std::string last = Trim(spec.substr(dash + 1));
            uint64_t a = 0, b = total == 0 ? 0 : total - 1;
            bool valid = true;
            // With a total of 4000, "bytes=-500" gives 3500 to 3999, and a suffix longer than the
            // body gives all of it. "bytes=-0" or an empty body is unsatisfiable.
            if (first.empty()) {  // the last N bytes
                const uint64_t n = std::strtoull(last.c_str(), nullptr, 10);
                a = n >= total ? 0 : total - n;
                valid = n > 0 && total > 0;
            } else {
                a = std::strtoull(first.c_str(), nullptr, 10);
                if (!last.empty())
                    b = std::min<uint64_t>(b, std::strtoull(last.c_str(), nullptr, 10));
                // An end past the body is cut to its last byte, so "bytes=100-99999" on 4000 bytes
                // gives 100 to 3999; a start at or past the end is unsatisfiable.
                valid = a < total && a <= b;
            }
            if (!valid) {
                status = 416;
                response.body = ErrorPage(416);
                response.generated = false;
                from = 0;
                length = response.body.size();
                extra.emplace_back("Content-Range", "bytes */" + std::to_string(total));
                response.headers.clear();
                response.headers.emplace_back("Content-Type", "text/html");
            } else {
                // "bytes=100-" on 4000 bytes gives 3900 bytes and "Content-Range: bytes
                // 100-3999/4000".
                status = 206;
                from = a;
                length = b - a + 1;
                extra.emplace_back("Content-Range", "bytes " + std::to_string(a) + "-" +
                                                        std::to_string(b) + "/" +
                                                        std::to_string(total));
            }
        }
    }
    if (!bodyAllowed) length = 0;

    std::string headText =
        "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    for (const auto& h : response.headers) headText += h.first + ": " + h.second + "\r\n";
    for (const auto& h : extra) headText += h.first + ": " + h.second + "\r\n";
    if (status == 206 || status == 200) headText += "Accept-Ranges: bytes\r\n";
    bool keepAlive = true;
    if (bodyAllowed) {
        // With kClose the body's end is marked only by closing the connection, so it cannot be
        // reused.
        switch (response.framing) {
            case Framing::kContentLength:
                headText += "Content-Length: " + std::to_string(length) + "\r\n";
                break;
            case Framing::kChunked:
                headText += "Transfer-Encoding: chunked\r\n";
                break;
            case Framing::kClose:
                headText += "Connection: close\r\n";
                keepAlive = false;
                break;
        }
    }
    headText += "\r\n";
    if (!SendAll(c.fd, headText)) return false;
    if (headOnly || !bodyAllowed) return keepAlive;

    // Faults: the connection ends early, or the body stops and the
    // connection stays open.
    uint64_t toSend = length;
    bool drop = false;
    bool stall = false;
    // Negative values turn these faults off. If both lie inside the body, the drop wins: with 4000
    // bytes and dropAfterBytes 10, ten bytes are sent and then the socket is shut.
    if (response.dropAfterBytes >= 0 && static_cast<uint64_t>(response.dropAfterBytes) < length) {
        toSend = static_cast<uint64_t>(response.dropAfterBytes);
        drop = true;
    } else if (response.stallAfterBytes >= 0 &&
               static_cast<uint64_t>(response.stallAfterBytes) < length) {
        toSend = static_cast<uint64_t>(response.stallAfterBytes);
        stall = true;
    }
    const bool chunked = response.framing == Framing::kChunked;
    // With bytesPerSecond 20000 each piece is 1000 bytes and is followed by a 50 ms wait, about
    // twenty pieces a second; without pacing, pieces are 64 KiB.
    const uint64_t piece = response.bytesPerSecond > 0
                               ? std::max<uint64_t>(1, response.bytesPerSecond / 20)
                               : 64 * 1024;
    uint64_t sent = 0;
    while (sent < toSend) {
        if (stopping) return false;
        const uint64_t n = std::min<uint64_t>(piece, toSend - sent);
        const std::string data =
            response.generated
                ? GeneratedBody(from + sent, n)
                : response.body.substr(static_cast<size_t>(from + sent), static_cast<size_t>(n));
        // Each piece goes out as its own chunk with a hex size line.
        if (chunked) {
            char size[32];
            std::snprintf(size, sizeof size, "%llx\r\n", static_cast<unsigned long long>(n));
            if (!SendAll(c.fd, size) || !SendAll(c.fd, data) || !SendAll(c.fd, "\r\n", 2))
                return false;
        } else if (!SendAll(c.fd, data)) {
            return false;
        }
        sent += n;
        // The wait uses stopSignal under the mutex, so the destructor's notify ends it early;
        // there is no wait after the last piece.
        if (response.bytesPerSecond > 0 && sent < toSend) {
            std::unique_lock<std::mutex> lock(mutex);
            stopSignal.wait_for(lock, std::chrono::milliseconds(50),
                                [this] { return stopping.load(); });
        }
    }
    if (drop) {
        ::shutdown(c.fd, SHUT_RDWR);
        return false;
    }
    if (stall) {
        HoldOpen(c.fd);
        return false;
    }
    // The closing zero chunk is sent only for a complete body, never after a drop or a stall.
    if (chunked && !SendAll(c.fd, "0\r\n\r\n")) return false;
    return keepAlive;
}

// ---------------------------------------------------------------------------

FakeNetwork::FakeNetwork() {
    // Nothing a test sends may leave the machine through a proxy of the
    // environment, and no host may be exempted from the test's own proxy.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "ftp_proxy", "FTP_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
    // Created only after the proxy variables are gone, so no server thread starts before the
    // environment is set.
    impl_ = std::make_unique<Impl>();
}

FakeNetwork::~FakeNetwork() = default;

int FakeNetwork::Port() const { return impl_->port; }

std::string FakeNetwork::DirectUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

// Matches only this exact target, query included; the host is lowered but the target is compared
// as given. A later call with the same host and target replaces the earlier response.
void FakeNetwork::Serve(const std::string& host, const std::string& target, FakeResponse response) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The response is held by value, and every matching request gets its own copy.
    impl_->routes[RouteKey{Lower(host), false, target}] = [response](const RecordedRequest&) {
        return response;
    };
}

// Matches the path whatever query follows, but only after an exact-target route for the same host.
void FakeNetwork::ServePath(const std::string& host, const std::string& path,
                            FakeResponse response) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[RouteKey{Lower(host), true, path}] = [response](const RecordedRequest&) {
        return response;
    };
}

// The handler sees each recorded request and decides the response; it also matches by path,
// ignoring the query.
void FakeNetwork::Handle(const std::string& host, const std::string& path, FakeHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[RouteKey{Lower(host), true, path}] = std::move(handler);
}

// Stored as "user:password" and compared with the decoded Basic value of Proxy-Authorization.
void FakeNetwork::RequireProxyAuth(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->authRequired = true;
    impl_->authCredentials = user + ":" + password;
}

// While set, every CONNECT is recorded and then held open with no reply until the client leaves or
// the network stops.
void FakeNetwork::StallConnects(bool stall) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stallConnects = stall;
}

// A snapshot in arrival order, taken under the lock, so later requests do not change it.
std::vector<RecordedRequest> FakeNetwork::Requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

// Leaves out CONNECT and SOCKS records, keeping only HTTP requests, whether sent direct, in
// absolute form or through a tunnel.
std::vector<RecordedRequest> FakeNetwork::HttpRequests() const {
    std::vector<RecordedRequest> out;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const auto& r : impl_->requests)
        if (r.method != "CONNECT" && r.method.rfind("SOCKS", 0) != 0) out.push_back(r);
    return out;
}

void FakeNetwork::ClearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}

// Unlike FakeNetwork, a connect to this port is meant to hang with no answer at all, not connect
// and stay silent.
UnansweredPort::UnansweredPort() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A backlog of 0 holds one finished connection; once a filler sits in it,
    // the kernel drops every later SYN instead of answering it.
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 0) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("unanswered port: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Two non-blocking connects: the first fills the queue and the second keeps it busy. A socket
    // that cannot be made is skipped.
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(fd);
    }
    // The first filler completes at once; wait for it so that the queue is
    // full before anyone else connects.
    pollfd first{fillers_.empty() ? -1 : fillers_[0], POLLOUT, 0};
    (void)::poll(&first, 1, 1000);
}

UnansweredPort::~UnansweredPort() {
    // Closing the fillers and the listening socket frees the queue and the port.
    for (int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

// A proxy description pointing at the fake network's port on 127.0.0.1. A null user or password
// stays null in data_, while other values are copied into members.
FakeProxyData::FakeProxyData(const FakeNetwork& net, const char* user, const char* password,
                             uint32_t type)
    : address_("127.0.0.1"),
      port_(std::to_string(net.Port())),
      user_(user != nullptr ? user : ""),
      password_(password != nullptr ? password : "") {
    data_.type = type;
    // data_ points into this object's own strings, so the pointers are valid only while this
    // object is.
    data_.address = &address_[0];
    data_.port = &port_[0];
    data_.username = user != nullptr ? &user_[0] : nullptr;
    data_.password = password != nullptr ? &password_[0] : nullptr;
}

}  // namespace testsupport
