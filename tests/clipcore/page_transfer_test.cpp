// Page fetches, the HEAD probe, form posts and the proxy set-up, all through
// the fake network.
#include <gtest/gtest.h>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::Via;
using transfertest::Hook;
using transfertest::NetTest;

// Every served page lives on this one host, so Url yields addresses the fake network answers.
const char* const kHost = "www.video.test";

std::string Url(const std::string& path) { return std::string("http://") + kHost + path; }

using PageFetch = NetTest;

// With the fixture's proxy, a page fetch first opens a CONNECT tunnel to port 80 and then sends
// the GET inside it. No User-Agent header is added.
TEST_F(PageFetch, ReachesTheSiteThroughATunnelAndSendsNoUserAgent) {
    net.Serve(kHost, "/watch?v=1", FakeResponse::Text("<title>Clip - Site</title>"));
    std::string page;
    EXPECT_EQ(
        VazaCurl::DownloadHtml(Url("/watch?v=1").c_str(), proxy, 30, page, nullptr, nullptr, true),
        0);
    EXPECT_EQ(page, "<title>Clip - Site</title>");

    const auto requests = net.Requests();
    // Exactly two requests are recorded: the tunnel set-up and the page itself.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "CONNECT");
    EXPECT_EQ(requests[0].target, std::string(kHost) + ":80");
    EXPECT_EQ(requests[1].via, Via::kConnect);
    EXPECT_EQ(requests[1].target, "/watch?v=1");
    EXPECT_FALSE(requests[1].HasHeader("User-Agent"));
}

// The last argument decides whether redirects are followed. With false, the fetch still returns 0
// and hands back the redirect's own body.
TEST_F(PageFetch, FollowsRedirectsOnlyWhenTold) {
    net.Serve(kHost, "/old", FakeResponse::Redirect(302, Url("/new")));
    net.Serve(kHost, "/new", FakeResponse::Text("moved here"));

    std::string followed;
    EXPECT_EQ(
        VazaCurl::DownloadHtml(Url("/old").c_str(), proxy, 30, followed, nullptr, nullptr, true),
        0);
    EXPECT_EQ(followed, "moved here");

    std::string notFollowed;
    EXPECT_EQ(VazaCurl::DownloadHtml(Url("/old").c_str(), proxy, 30, notFollowed, nullptr, nullptr,
                                     false),
              0);
    // The unfollowed answer is the 302 page, whose text contains "Moved".
    EXPECT_NE(notFollowed.find("Moved"), std::string::npos);
}

// A hook that answers -1 once any byte has arrived aborts the transfer with libcurl's
// CURLE_ABORTED_BY_CALLBACK, and the output string keeps the bytes received so far.
TEST_F(PageFetch, HookAbortKeepsThePartThatHadArrived) {
    const uint64_t size = 400000;
    auto slow = FakeResponse::Generated(size);
    // Pacing the body at 400000 bytes per second makes it arrive in pieces over about a second, so
    // the hook sees a partial count before the end.
    slow.bytesPerSecond = 400000;
    net.Serve(kHost, "/big", slow);

    Hook hook;
    hook.answer = [](double done, double, int) { return done > 0 ? -1 : 0; };
    std::string page;
    const int result =
        VazaCurl::DownloadHtml(Url("/big").c_str(), proxy, 30, page, &hook, Hook::Callback, true);
    EXPECT_EQ(result, CURLE_ABORTED_BY_CALLBACK);
    ASSERT_FALSE(page.empty());
    ASSERT_LT(page.size(), size);
    // The kept part equals the generated body's prefix of the same length, so nothing was lost or
    // reordered before the abort.
    EXPECT_EQ(page, testsupport::GeneratedBody(0, page.size()));
}

// The port of a fake network that has just been destroyed serves as a proxy port nothing listens
// on. The connect fails, and DownloadHtml returns libcurl's CURLE_COULDNT_CONNECT code as it is.
TEST_F(PageFetch, ReportsLibcurlsCodeWhenTheProxyIsUnreachable) {
    int deadPort;
    {
        // The scope ends right after the port is read, so the network is closed before the port is
        // used.
        testsupport::FakeNetwork gone;
        deadPort = gone.Port();
    }
    const std::string port = std::to_string(deadPort);
    ProxyData dead{1, const_cast<char*>("127.0.0.1"), const_cast<char*>(port.c_str()), nullptr,
                   nullptr};
    std::string page;
    EXPECT_EQ(VazaCurl::DownloadHtml(Url("/").c_str(), &dead, 30, page, nullptr, nullptr, true),
              CURLE_COULDNT_CONNECT);
    EXPECT_TRUE(page.empty());
}

TEST_F(PageFetch, AdvancedFetchSendsItsExtraSettings) {
    net.Serve(kHost, "/page", FakeResponse::Text("body").Header("Set-Cookie", "sid=42; Path=/"));
    // The same cookie file is passed to both fetches: the first stores the Set-Cookie from the
    // answer, and the second sends it back.
    const std::string cookies = dir.File("cookies.txt");
    const std::vector<std::string> lines = {"Accept-Language: en", "X-Extra: 1"};

    std::string page;
    // The sixth argument set to true puts the answer's header lines in front of the body. A null
    // User-Agent argument means kDefaultUserAgent is sent.
    EXPECT_EQ(VazaCurl::DownloadHtmlAdvanced(Url("/page").c_str(), proxy, 30, cookies.c_str(),
                                             "http://ref.test/", true, &lines, true, nullptr, page,
                                             nullptr, nullptr),
              0);
    // Header lines of the site's answer come first; the tunnel's own
    // answer is not among them.
    EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << page;
    // The CONNECT reply of the proxy must not appear in the output, only the site's header block
    // and body.
    EXPECT_EQ(page.find("Connection established"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 4), "body");

    std::string again;
    EXPECT_EQ(
        VazaCurl::DownloadHtmlAdvanced(Url("/page").c_str(), proxy, 30, cookies.c_str(), nullptr,
                                       false, nullptr, true, "Agent/1", again, nullptr, nullptr),
        0);
    EXPECT_EQ(again, "body");

    // HttpRequests holds only the requests to the site and not the tunnel set-ups, so two fetches
    // give two entries.
    const auto requests = net.HttpRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("User-Agent"), kDefaultUserAgent);
    EXPECT_EQ(requests[0].Header("Referer"), "http://ref.test/");
    EXPECT_EQ(requests[0].Header("Accept-Language"), "en");
    EXPECT_EQ(requests[0].Header("X-Extra"), "1");
    EXPECT_EQ(requests[1].Header("User-Agent"), "Agent/1");
    // The extra lines and the referer belong only to the call that passed them; nothing carries
    // over into the second fetch.
    EXPECT_FALSE(requests[1].HasHeader("X-Extra"));
    EXPECT_FALSE(requests[1].HasHeader("Referer"));
    // The cookie file was both stored into and read back.
    EXPECT_EQ(requests[1].Header("Cookie"), "sid=42");
    EXPECT_NE(transfertest::ReadAll(cookies).find("sid"), std::string::npos);
}

using HeaderProbe = NetTest;

// GetHeaderInfo sends a HEAD with the default User-Agent and returns 0 only for status 200. A
// redirect, a 404 and a 500 all give 84, and the header text is filled in every case.
TEST_F(HeaderProbe, SucceedsOnlyForStatus200) {
    net.Serve(kHost, "/ok", FakeResponse::Text("x"));
    net.Serve(kHost, "/moved", FakeResponse::Redirect(302, Url("/ok")));
    net.Serve(kHost, "/gone", FakeResponse::Error(404));
    net.Serve(kHost, "/broken", FakeResponse::Error(500));
    const std::pair<const char*, int> cases[] = {
        {"/ok", 0}, {"/moved", 84}, {"/gone", 84}, {"/broken", 84}};
    for (const auto& c : cases) {
        std::string headers;
        EXPECT_EQ(VazaCurl::GetHeaderInfo(Url(c.first).c_str(), nullptr, proxy, 10, &headers),
                  c.second)
            << c.first;
        EXPECT_EQ(headers.rfind("HTTP/1.1 ", 0), 0u) << c.first;
    }
    for (const auto& request : net.HttpRequests()) {
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.Header("User-Agent"), kDefaultUserAgent);
    }
    // The redirect was not followed: four probes, four requests.
    EXPECT_EQ(net.HttpRequests().size(), 4u);
    // A null header pointer is accepted, and the second argument is sent as the Referer header.
    EXPECT_EQ(VazaCurl::GetHeaderInfo(Url("/ok").c_str(), "http://ref.test/", proxy, 10, nullptr),
              0);
    EXPECT_EQ(net.HttpRequests().back().Header("Referer"), "http://ref.test/");
}

using FormPost = NetTest;

// PostComment sends the body unchanged as a form post with the default User-Agent and the given
// referer, and stores the whole answer body through the last argument.
TEST_F(FormPost, PostsTheBodyAsAFormAndCollectsTheAnswer) {
    net.Handle(kHost, "/service", [](const testsupport::RecordedRequest& request) {
        return FakeResponse::Text("got " + request.body);
    });
    std::string answer;
    EXPECT_EQ(VazaCurl::PostComment(Url("/service").c_str(), "url=http%3A%2F%2Fx&go=1", nullptr,
                                    "http://ref.test/", proxy, 30, &answer),
              0);
    EXPECT_EQ(answer, "got url=http%3A%2F%2Fx&go=1");
    const auto request = net.HttpRequests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), kDefaultUserAgent);
    EXPECT_EQ(request.Header("Referer"), "http://ref.test/");
}

// A proxy that demands credentials the record lacks makes the post fail, and PostComment reports
// this as 84 even when no answer pointer is given.
TEST_F(FormPost, ReportsFailureAs84) {
    net.RequireProxyAuth("user", "secret");  // the record carries no credentials
    EXPECT_EQ(
        VazaCurl::PostComment(Url("/service").c_str(), "a=1", nullptr, nullptr, proxy, 30, nullptr),
        84);
}

// ---------------------------------------------------------------------------

struct ProxyCase {
    const char* name;
    const char* address;
    const char* port;
    // What SetCurlProxy is expected to return for the case.
    bool applied;
};

using ProxySetUp = NetTest;

// SetCurlProxy returns true only when both address and port are non-null and non-empty, and false
// for a null record.
TEST_F(ProxySetUp, AppliesNothingWithoutBothAddressAndPort) {
    const std::string port = std::to_string(net.Port());
    const ProxyCase cases[] = {
        {"address and port", "127.0.0.1", port.c_str(), true},
        {"empty port", "127.0.0.1", "", false},
        {"null port", "127.0.0.1", nullptr, false},
        {"empty address", "", port.c_str(), false},
        {"null address", nullptr, port.c_str(), false},
    };
    for (const auto& c : cases) {
        ProxyData data{1, const_cast<char*>(c.address), const_cast<char*>(c.port), nullptr,
                       nullptr};
        // Each case gets a fresh handle, so a proxy set in one case cannot carry into the next.
        CURL* handle = curl_easy_init();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(VazaCurl::SetCurlProxy(handle, &data), c.applied) << c.name;
        curl_easy_cleanup(handle);
    }
    CURL* handle = curl_easy_init();
    EXPECT_FALSE(VazaCurl::SetCurlProxy(handle, nullptr));
    curl_easy_cleanup(handle);
}

// A kind-1 record with an empty port applies no proxy, so the fetch goes straight to the fake
// network by its direct address.
TEST_F(ProxySetUp, ARecordThatAppliesNothingLeavesTheRequestDirect) {
    net.Serve("127.0.0.1", "/direct", FakeResponse::Text("direct"));
    const std::string port = std::to_string(net.Port());
    ProxyData noPort{1, const_cast<char*>("127.0.0.1"), const_cast<char*>(""), nullptr, nullptr};
    std::string page;
    EXPECT_EQ(VazaCurl::DownloadHtml(net.DirectUrl("/direct").c_str(), &noPort, 30, page, nullptr,
                                     nullptr, true),
              0);
    EXPECT_EQ(page, "direct");
    // Only one request is recorded, since no CONNECT step came before it.
    ASSERT_EQ(net.Requests().size(), 1u);
    EXPECT_EQ(net.Requests()[0].via, Via::kDirect);
}

// Credentials reach the proxy only when both user and password are given. With a null password, no
// Proxy-Authorization header is sent and the fetch fails against a proxy that requires them.
TEST_F(ProxySetUp, CredentialsReachTheProxyOnlyWhenBothAreGiven) {
    net.RequireProxyAuth("bob", "pa:ss");
    net.Serve(kHost, "/p", FakeResponse::Text("ok"));

    testsupport::FakeProxyData withCredentials(net, "bob", "pa:ss");
    std::string page;
    EXPECT_EQ(VazaCurl::DownloadHtml(Url("/p").c_str(), withCredentials, 30, page, nullptr, nullptr,
                                     true),
              0);
    EXPECT_EQ(page, "ok");
    // The colon inside the password is passed through as it is, so the recorded pair reads
    // bob:pa:ss.
    EXPECT_EQ(net.Requests().at(0).proxyCredentials, "bob:pa:ss");

    // The first fetch's requests are cleared, so index 0 below is the first request of the second
    // attempt.
    net.ClearRequests();
    testsupport::FakeProxyData nullPassword(net, "bob", nullptr);
    page.clear();
    EXPECT_NE(
        VazaCurl::DownloadHtml(Url("/p").c_str(), nullPassword, 30, page, nullptr, nullptr, true),
        0);
    ASSERT_FALSE(net.Requests().empty());
    EXPECT_FALSE(net.Requests()[0].HasHeader("Proxy-Authorization"));
}

// Empty strings are not null, so an empty user and password are still sent and satisfy a proxy
// that requires exactly those.
TEST_F(ProxySetUp, EmptyUserNameAndPasswordStillCountAsCredentials) {
    net.RequireProxyAuth("", "");
    net.Serve(kHost, "/p", FakeResponse::Text("ok"));
    testsupport::FakeProxyData empty(net, "", "");
    std::string page;
    EXPECT_EQ(VazaCurl::DownloadHtml(Url("/p").c_str(), empty, 30, page, nullptr, nullptr, true),
              0);
    EXPECT_EQ(page, "ok");
}

// Kind 1 opens a CONNECT tunnel. Kinds 2 and 0, and an unknown kind such as 42, send the request
// with its full address to the proxy instead.
TEST_F(ProxySetUp, KindChoosesTunnelOrPlainProxyRequests) {
    net.Serve(kHost, "/k", FakeResponse::Text("ok"));
    const std::pair<uint32_t, Via> cases[] = {{1, Via::kConnect},
                                              {2, Via::kAbsoluteUri},
                                              {0, Via::kAbsoluteUri},
                                              {42, Via::kAbsoluteUri}};
    for (const auto& c : cases) {
        net.ClearRequests();
        // The record points at the fake network, with no credentials and the case's kind.
        testsupport::FakeProxyData kind(net, nullptr, nullptr, c.first);
        std::string page;
        EXPECT_EQ(VazaCurl::DownloadHtml(Url("/k").c_str(), kind, 30, page, nullptr, nullptr, true),
                  0)
            << "kind " << c.first;
        EXPECT_EQ(page, "ok");
        const auto requests = net.HttpRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].via, c.second) << "kind " << c.first;
    }
}

// Kind 3 is SOCKS4 and kind 4 is SOCKS5, both resolving the name locally. Kind 5 is SOCKS4A and
// kind 6 is SOCKS5, and both send the name localhost to the proxy.
TEST_F(ProxySetUp, SocksKindsSendWhatTheirProtocolSays) {
    // One address for every kind: only the kind decides what goes on the wire.
    net.Serve("localhost", "/k", FakeResponse::Text("ok"));
    const struct {
        uint32_t kind;
        const char* handshake;
        bool byAddress;  // resolved here and sent as an address, else the name
    } cases[] = {
        {3, "SOCKS4", true},
        {5, "SOCKS4A", false},
        {4, "SOCKS5", true},
        {6, "SOCKS5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        net.ClearRequests();
        testsupport::FakeProxyData kind(net, nullptr, nullptr, c.kind);
        std::string page;
        EXPECT_EQ(
            VazaCurl::DownloadHtml("http://localhost/k", kind, 30, page, nullptr, nullptr, true),
            0);
        EXPECT_EQ(page, "ok");

        const auto requests = net.Requests();
        // Two requests: the SOCKS handshake, then the GET through it.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, c.handshake);
        EXPECT_EQ(requests[0].socksByAddress, c.byAddress);
        if (c.byAddress) {
            // SOCKS4 carries IPv4 only; SOCKS5 takes either loopback address.
            if (c.kind == 3) {
                EXPECT_EQ(requests[0].host, "127.0.0.1");
            } else {
                EXPECT_TRUE(requests[0].host == "127.0.0.1" || requests[0].host == "[::1]")
                    << requests[0].host;
            }
        } else {
            EXPECT_EQ(requests[0].host, "localhost");
        }
        // The handshake targets the host exactly as it was sent, followed by port 80.
        EXPECT_EQ(requests[0].target, requests[0].host + ":80");
        // The request itself then reaches the web server through the tunnel.
        EXPECT_EQ(requests[1].method, "GET");
        EXPECT_EQ(requests[1].via, Via::kSocks);
        EXPECT_EQ(requests[1].host, "localhost");
        EXPECT_EQ(requests[1].target, "/k");
    }
}

}  // namespace
