// A local fake network for tests: one in-process server on 127.0.0.1 with an
// ephemeral port that is at once a web server for any virtual host (routed
// by host and path), an HTTP proxy (CONNECT tunnels and absolute-URI
// requests, with optional Basic proxy authentication) and a SOCKS 4, 4a and
// 5 proxy (no authentication; every tunnel leads to the web server), with
// byte ranges and injectable faults. It never connects anywhere itself:
// plain HTTP only (TLS inside a tunnel makes it close the connection), and a
// tunnel to any host is answered locally.
//
//   testsupport::FakeNetwork net;
//   net.Serve("www.example.test", "/page", testsupport::FakeResponse::Text("<html>..."));
//   testsupport::FakeProxyData proxy(net);          // ProxyData kind 1 -> net
//   VazaCurl::DownloadHtml("http://www.example.test/page", proxy, ...);
//   net.Requests()[0].via == testsupport::Via::kConnect
//
// Constructing a FakeNetwork also clears the proxy variables of the process
// environment (http_proxy, https_proxy, all_proxy, no_proxy in both cases),
// so that no transfer of the test can leave the machine through them.
#ifndef TESTS_SUPPORT_FAKE_NETWORK_H
#define TESTS_SUPPORT_FAKE_NETWORK_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clipcore/clipcore.h"

namespace testsupport {

// How the body of an answer is delimited on the wire.
enum class Framing {
    kContentLength,  // Content-Length header (default)
    kChunked,        // Transfer-Encoding: chunked, no Content-Length
    kClose           // no length at all: the connection closes after the body
};

struct FakeResponse {
    int status = 200;
    // Extra header lines (name, value). Content-Length, Content-Range,
    // Transfer-Encoding and Connection are written by the server.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the body is GeneratedBody(0, generatedSize) instead of `body`
    // (for big files that should not live in memory).
    bool generated = false;
    uint64_t generatedSize = 0;

    Framing framing = Framing::kContentLength;
    // Range requests on 200 answers are served as 206 with Content-Range, or
    // 416 with "Content-Range: bytes */N" past the end. ignoreRange answers
    // the whole body with 200 instead.
    bool ignoreRange = false;
    // >= 0: close the connection after this many body bytes (the headers
    // still announce the full length).
    int64_t dropAfterBytes = -1;
    // > 0: send the body at about this many bytes per second.
    uint64_t bytesPerSecond = 0;
    // Faults that leave a transfer hanging: nothing more is sent, and the
    // connection stays open until the client closes it or the network stops.
    // neverAnswer: the request is recorded and never answered.
    bool neverAnswer = false;
    // >= 0: the body stops after this many bytes (the headers still announce
    // it whole when the framing has a length).
    int64_t stallAfterBytes = -1;

    FakeResponse& Header(const std::string& name, const std::string& value) {
        headers.emplace_back(name, value);
        return *this;
    }

    // 200 with a text body and Content-Type.
    static FakeResponse Text(std::string body, std::string contentType = "text/html");
    // 200 with a deterministic body of `size` bytes (see GeneratedBody).
    static FakeResponse Generated(uint64_t size);
    // An error status with a small HTML page as body.
    static FakeResponse Error(int status);
    // A redirect (301, 302, 303, 307, 308) to `location`.
    static FakeResponse Redirect(int status, std::string location);
};

// The bytes [offset, offset+length) of every generated body; byte i depends
// on i only, so any piece can be compared with what arrived.
std::string GeneratedBody(uint64_t offset, uint64_t length);

enum class Via {
    kDirect,       // origin-form request sent straight to the server
    kConnect,      // inside a CONNECT tunnel (and the CONNECT itself)
    kAbsoluteUri,  // proxy request with an absolute URI
    kSocks         // inside a SOCKS tunnel (and the SOCKS handshake itself)
};

struct RecordedRequest {
    // "GET", "HEAD", "POST", "CONNECT", ...; a SOCKS handshake is recorded
    // as "SOCKS4", "SOCKS4A" or "SOCKS5".
    std::string method;
    // Virtual host without port, lower case; for a SOCKS handshake the
    // destination as sent: a host name, or an address ("127.0.0.1", "[::1]").
    std::string host;
    // Path and query ("/a?b=c"); "host:port" for CONNECT and SOCKS.
    std::string target;
    // For a SOCKS handshake: the client resolved the destination itself and
    // sent an address, rather than a name for the proxy to resolve.
    bool socksByAddress = false;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;
    Via via = Via::kDirect;
    // "user:password" decoded from the Basic Proxy-Authorization that carried
    // this request: its own for absolute-URI requests and CONNECT, the
    // tunnel's for requests inside one. Empty when none was sent.
    std::string proxyCredentials;

    // The value of a header (case-insensitive name), empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The path without the query.
    std::string Path() const;
};

// Builds the answer of a request at the time it arrives.
using FakeHandler = std::function<FakeResponse(const RecordedRequest&)>;

class FakeNetwork {
  public:
    // Starts listening on 127.0.0.1 at an ephemeral port; throws
    // std::runtime_error when that fails.
    FakeNetwork();
    // Stops the server, cutting any open connection.
    ~FakeNetwork();
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    // The port of both the proxy and the web server.
    int Port() const;
    // "http://127.0.0.1:<port>" followed by `path` (for direct requests).
    std::string DirectUrl(const std::string& path) const;

    // Routes. `host` is matched case-insensitively without port; "*" matches
    // every host. Serve matches path and query exactly ("/v?id=1");
    // ServePath matches the path whatever the query. Lookup order: exact
    // target on the host, path on the host, then the same on "*". A later
    // route for the same key replaces the earlier one. Unrouted requests get
    // 404 with an HTML body. Handle routes like ServePath (any query) but
    // builds each answer with `handler`, called on the server's thread.
    void Serve(const std::string& host, const std::string& target, FakeResponse response);
    void ServePath(const std::string& host, const std::string& path, FakeResponse response);
    void Handle(const std::string& host, const std::string& path, FakeHandler handler);

    // CONNECT and absolute-URI requests must then carry Basic credentials
    // user:password, else they get 407 with Proxy-Authenticate. Direct
    // requests are never checked.
    void RequireProxyAuth(const std::string& user, const std::string& password);

    // While set, a CONNECT is recorded and then never answered: the proxy
    // accepts the connection and goes silent until the client gives up.
    void StallConnects(bool stall);

    // Every request received so far (CONNECTs included), in arrival order.
    // A request is recorded before its answer is sent.
    std::vector<RecordedRequest> Requests() const;
    // The recorded requests other than CONNECT and SOCKS handshakes.
    std::vector<RecordedRequest> HttpRequests() const;
    void ClearRequests();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// A port on 127.0.0.1 whose accept queue is full and never drained: the
// kernel drops every further SYN, so a connection to it never completes.
class UnansweredPort {
  public:
    // Throws std::runtime_error when the port cannot be set up.
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    int Port() const { return port_; }

  private:
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;  // the connections that fill the queue
};

// A ProxyData of kind 1 (HTTP proxy with CONNECT tunnels) that points at a
// FakeNetwork, owning its texts. Null user/password leave them null.
class FakeProxyData {
  public:
    explicit FakeProxyData(const FakeNetwork& net, const char* user = nullptr,
                           const char* password = nullptr, uint32_t type = 1);
    FakeProxyData(const FakeProxyData&) = delete;
    FakeProxyData& operator=(const FakeProxyData&) = delete;

    const ProxyData* get() const { return &data_; }
    ProxyData* get() { return &data_; }
    operator const ProxyData*() const { return &data_; }

  private:
    std::string address_, port_, user_, password_;
    ProxyData data_{};
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_FAKE_NETWORK_H
