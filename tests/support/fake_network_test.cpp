// The fake network itself: routing, byte ranges and proxy authentication,
// seen through plain libcurl requests.
#include "tests/support/fake_network.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/curl_global.h"

namespace {

using testsupport::FakeNetwork;
using testsupport::FakeResponse;

// Result of one Get: status stays 0 when the transfer itself fails, and headers holds every raw
// header line of the answer, concatenated.
struct Answer {
    long status = 0;
    std::string headers;
    std::string body;
};

// Serves as both the body and the header callback for libcurl. Returning the full size*count
// accepts every byte; a smaller return would make libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A GET through the fake network as a plain (absolute-URI) proxy.
Answer Get(const FakeNetwork& net, const std::string& url, const char* range = nullptr,
           const char* credentials = nullptr) {
    Answer answer;
    CURL* curl = curl_easy_init();
    // Every URL, whatever its host, reaches the fake network as an absolute-URI proxy request, so
    // the test hosts never need to resolve.
    const std::string proxy = "127.0.0.1:" + std::to_string(net.Port());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    // The empty list lets no host bypass the proxy, whatever no_proxy says.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (range != nullptr) curl_easy_setopt(curl, CURLOPT_RANGE, range);
    if (credentials != nullptr) curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    // Without CURLOPT_FAILONERROR, answers such as 404, 407 and 416 still give CURLE_OK, so their
    // status is read too.
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    return answer;
}

class FakeNetworkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::EnsureCurlGlobalInit(); }
    // Each test builds a new FakeNetwork, so routes and recorded requests never carry over between
    // tests.
    FakeNetwork net;
};

TEST_F(FakeNetworkTest, RoutesByHostThenPathWithExactQueriesFirst) {
    net.Serve("site.test", "/v?id=1", FakeResponse::Text("exact"));
    net.ServePath("site.test", "/v", FakeResponse::Text("any query"));
    net.ServePath("*", "/v", FakeResponse::Text("any host"));
    net.Handle("other.test", "/echo", [](const testsupport::RecordedRequest& r) {
        return FakeResponse::Text(r.host + " " + r.target);
    });
    // The second case shows that case and port are ignored in host matching; id=2 has no exact
    // route, so it falls back to the path route.
    const std::pair<const char*, const char*> cases[] = {
        {"http://site.test/v?id=1", "exact"},
        {"http://SITE.test:8080/v?id=2", "any query"},
        {"http://site.test/v", "any query"},
        {"http://elsewhere.test/v?id=1", "any host"},
        {"http://other.test/echo?x=1", "other.test /echo?x=1"},
    };
    for (const auto& c : cases) {
        const Answer answer = Get(net, c.first);
        EXPECT_EQ(answer.status, 200) << c.first;
        EXPECT_EQ(answer.body, c.second) << c.first;
    }
    EXPECT_EQ(Get(net, "http://site.test/unknown").status, 404);
    // That is the five cases plus the 404. Entry 1 is the "SITE.test:8080" request, recorded in
    // lower case and without its port.
    EXPECT_EQ(net.Requests().size(), 6u);
    EXPECT_EQ(net.Requests()[1].host, "site.test");
    EXPECT_EQ(net.Requests()[1].via, testsupport::Via::kAbsoluteUri);
}

TEST_F(FakeNetworkTest, AnswersRangesWith206AndPastTheEndWith416) {
    net.Serve("site.test", "/f", FakeResponse::Generated(1000));
    struct Case {
        const char* range;
        long status;
        const char* contentRange;
        uint64_t from, length;
    } const cases[] = {
        {"100-", 206, "bytes 100-999/1000", 100, 900},
        {"0-9", 206, "bytes 0-9/1000", 0, 10},
        {"990-5000", 206, "bytes 990-999/1000", 990, 10},
        {"1000-", 416, "bytes */1000", 0, 0},
    };
    for (const auto& c : cases) {
        const Answer answer = Get(net, "http://site.test/f", c.range);
        EXPECT_EQ(answer.status, c.status) << c.range;
        EXPECT_NE(answer.headers.find(std::string("Content-Range: ") + c.contentRange),
                  std::string::npos)
            << c.range << "\n"
            << answer.headers;
        // Only a 206 carries generated bytes to compare.
        if (c.status == 206) {
            EXPECT_EQ(answer.body, testsupport::GeneratedBody(c.from, c.length)) << c.range;
        }
    }
}

TEST_F(FakeNetworkTest, DemandsProxyCredentialsOnlyWhenTold) {
    net.Serve("site.test", "/", FakeResponse::Text("in"));
    net.RequireProxyAuth("u", "p");
    EXPECT_EQ(Get(net, "http://site.test/").status, 407);
    // A wrong password is refused just like missing credentials.
    EXPECT_EQ(Get(net, "http://site.test/", nullptr, "u:wrong").status, 407);
    const Answer ok = Get(net, "http://site.test/", nullptr, "u:p");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "in");
    // The last recorded request is the accepted one, with its decoded credentials.
    EXPECT_EQ(net.Requests().back().proxyCredentials, "u:p");
}

}  // namespace
