/*
 * Tests the page scrapers DailymotionVideo and MetacafeVideo, plus HuluVideo, MyspaceVideo and
 * YahooVideo, which can only be built through the test subclasses defined here. Each test serves a
 * page, and sometimes a preview picture, on the fixture's network, calls GetVideoUrl through
 * Lookup and turns the returned list into Link values with ReadLinks. Output a scraper prints is
 * caught from stdout and compared, and the request record shows whether a preview picture was
 * fetched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "clipcore/clipcore_service.h"
#include "clipcore/dailymotion_video.h"
#include "clipcore/hulu_video.h"
#include "clipcore/metacafe_video.h"
#include "clipcore/myspace_video.h"
#include "clipcore/scrape_helpers.h"
#include "clipcore/yahoo_video.h"
#include "tests/clipcore/scraper_test_support.h"

using scrapertest::Fixture;
using scrapertest::Link;
using scrapertest::ListPtr;
using scrapertest::PictureBytes;
using scrapertest::ReadLinks;
using testsupport::FakeResponse;

namespace {

const char kDailymotionAddress[] = "http://www.dailymotion.com/video/x7abc_surf-big-waves";
const char kMetacafeAddress[] = "http://www.metacafe.com/watch/10042/pasta_night/";
// Expected media address once cleaned; both the link and the printed line are compared with this
// one value.
const char kMetacafeMedia[] =
    "http://cdn.mcstatic.example/videos/10042/pasta%20night.mp4?__gda__=1400000000_abc";

class SiteScraperTest : public scrapertest::NetTest {
  protected:
    // Null is passed for the first argument and both callback arguments; wrapping in ListPtr frees
    // the list even when an assertion leaves the test early.
    ListPtr Lookup(ObjectVideo& scraper, const char* address, const std::string& thumb) {
        return ListPtr(
            scraper.GetVideoUrl(nullptr, address, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

TEST_F(SiteScraperTest, DailymotionDecodesItsMediaValueTwice) {
    net.ServePath("www.dailymotion.com", "/video/x7abc_surf-big-waves",
                  FakeResponse::Text(Fixture("dailymotion_video.html")));
    net.ServePath("s1.dmcdn.example", "/thumb/x7abc",
                  FakeResponse::Text(PictureBytes("x7abc"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");
    DailymotionVideo scraper;

    const ListPtr list = Lookup(scraper, kDailymotionAddress, thumb);

    const std::vector<Link> links = ReadLinks(list.get());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url,
              "http://vid2.dmcdn.example/video/x7abc/h264/surf waves.mp4"
              "?auth=1400000000-2562-z&cdn=2");
    EXPECT_EQ(links[0].format, "mp4");
    EXPECT_EQ(links[0].extension, ".mp4");
    EXPECT_EQ(links[0].title, "Surf big waves  Dailymotion");
    // The preview address is cut at the first underscore after the href.
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("x7abc"));
}

// In the twice-encoded case %253A becomes %3A and then ':', and %2525 becomes %25 and then '%',
// giving 100%.mp4; the value must appear in its encoded form and end at an encoded quote,
// otherwise no link is returned.
TEST_F(SiteScraperTest, DailymotionMediaValueCases) {
    const struct {
        const char* name;
        std::string page;
        const char* url;  // null: no link
    } cases[] = {
        {"encoded once", "x video_url%22%3A%22http%3A%2F%2Fv.example%2Fa.mp4%22 y",
         "http://v.example/a.mp4"},
        {"encoded twice", "video_url%22%3A%22http%253A%252F%252Fv.example%252F100%2525.mp4%22",
         "http://v.example/100%.mp4"},
        {"no media value", "<title>Surf</title> video_url=http://v.example/a.mp4", nullptr},
        {"no closing quote", "video_url%22%3A%22http%3A%2F%2Fv.example%2Fa.mp4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ServePath("www.dailymotion.com", "/video/x1", FakeResponse::Text(c.page));
        DailymotionVideo scraper;

        const ListPtr list = Lookup(scraper, "http://www.dailymotion.com/video/x1", "");

        const std::vector<Link> links = ReadLinks(list.get());
        if (c.url == nullptr) {
            EXPECT_TRUE(links.empty());
            continue;
        }
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].url, c.url);
        // None of these pages has a title element, so the title comes back empty.
        EXPECT_EQ(links[0].title, "");
        EXPECT_EQ(links[0].format, "mp4");
    }
}

TEST_F(SiteScraperTest, MetacafeCleansItsAddressAndPrintsIt) {
    net.ServePath("www.metacafe.com", "/watch/10042/pasta_night/",
                  FakeResponse::Text(Fixture("metacafe_watch.html")));
    net.ServePath("s.mcstatic.com", "/thumb/10042.jpg",
                  FakeResponse::Text(PictureBytes("10042"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");
    MetacafeVideo scraper;

    // Capture starts before the lookup because MetacafeVideo prints its media address, and it must
    // be ended with GetCapturedStdout before any other capture starts.
    testing::internal::CaptureStdout();
    const ListPtr list = Lookup(scraper, kMetacafeAddress, thumb);
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::vector<Link> links = ReadLinks(list.get());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, kMetacafeMedia) << "no backslashes, blanks as %20";
    EXPECT_EQ(links[0].format, "mp4");
    EXPECT_EQ(links[0].extension, ".mp4");
    EXPECT_EQ(links[0].title, "Cooking pasta night - Video");
    // Exactly the media address followed by one newline, nothing else.
    EXPECT_EQ(printed, std::string(kMetacafeMedia) + "\n");
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("10042"));
}

TEST_F(SiteScraperTest, MetacafePreviewNeedsAWatchIdFollowedByASlash) {
    const struct {
        const char* address;
        const char* thumb;
    } cases[] = {
        {"http://www.metacafe.com/watch/10042/pasta_night/",
         "http://s.mcstatic.com/thumb/10042.jpg"},
        {"http://www.metacafe.com/watch/10042/", "http://s.mcstatic.com/thumb/10042.jpg"},
        {"http://www.metacafe.com/watch/10042", ""},
        {"http://www.metacafe.com/channels/10042/", ""},
        {"http://www.metacafeXcom/watch/10042/", ""},  // the dot is a dot
    };
    // ThumbAddress needs /watch/<id>/ with the trailing slash and a literal dot in the host;
    // anything else gives an empty address.
    for (const auto& c : cases) EXPECT_EQ(MetacafeVideo::ThumbAddress(c.address), c.thumb);

    // Without a preview address the link still comes back, and no picture is
    // asked for.
    net.ServePath("www.metacafe.com", "/watch/10042",
                  FakeResponse::Text(Fixture("metacafe_watch.html")));
    MetacafeVideo scraper;
    testing::internal::CaptureStdout();
    const ListPtr list = Lookup(scraper, "http://www.metacafe.com/watch/10042", "p.jpeg");
    // The output is discarded, but the capture still has to be closed.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadLinks(list.get()).size(), 1u);
    // No request to the preview host shows no picture was asked for.
    EXPECT_TRUE(RequestsTo("s.mcstatic.com").empty());
}

// The never-created scrapers, made concrete for the test only.
struct TestHulu : HuluVideo {
    using HuluVideo::GetVideoUrl;
    // Filling the base's abstract slot makes the type constructible; the using-declaration keeps
    // the scraper's own GetVideoUrl overloads visible, since declaring this one would otherwise
    // hide them.
    ClipcoreUrl* GetVideoUrl(void*, const char*, const char*, const ProxyData*, void*,
                             ProgressCallback) override {
        return nullptr;
    }
};
struct TestMyspace : MyspaceVideo {
    using MyspaceVideo::GetVideoUrl;
    ClipcoreUrl* GetVideoUrl(void*, const char*, const char*, const ProxyData*, void*,
                             ProgressCallback) override {
        return nullptr;
    }
};
struct TestYahoo : YahooVideo {
    using YahooVideo::GetVideoUrl;
    ClipcoreUrl* GetVideoUrl(void*, const char*, const char*, const ProxyData*, void*,
                             ProgressCallback) override {
        return nullptr;
    }
};

// Checks at compile time that the three scrapers really are abstract, the premise for the
// subclasses above.
static_assert(std::is_abstract_v<HuluVideo> && std::is_abstract_v<MyspaceVideo> &&
                  std::is_abstract_v<YahooVideo>,
              "their lookups take no slot of the base, so nothing can create them");

TEST_F(SiteScraperTest, UncreatedScrapersReadTheMetacafeScriptOrNothing) {
    net.ServePath("www.other.example", "/v/10042",
                  FakeResponse::Text(Fixture("metacafe_watch.html")));
    const char* address = "http://www.other.example/v/10042";
    TestHulu hulu;
    TestMyspace myspace;
    TestYahoo yahoo;
    const struct {
        const char* name;
        // std::function lets three lambdas of different types sit in one table.
        std::function<ClipcoreUrl*(ProxyData*)> lookup;
        bool link;
        bool printed;
    } cases[] = {
        {"hulu",
         [&](ProxyData* p) { return hulu.GetVideoUrl(nullptr, address, "t", p, nullptr, nullptr); },
         true, true},
        {"myspace",
         [&](ProxyData* p) {
             return myspace.GetVideoUrl(nullptr, address, "t", p, nullptr, nullptr);
         },
         true, false},
        {"yahoo",
         [&](ProxyData* p) {
             return yahoo.GetVideoUrl(nullptr, address, "t", p, nullptr, nullptr);
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the single HTTP request counted is this case's page.
        net.ClearRequests();
        testing::internal::CaptureStdout();
        const ListPtr list(c.lookup(proxy.get()));
        const std::string printed = testing::internal::GetCapturedStdout();

        const std::vector<Link> links = ReadLinks(list.get());
        // Hulu returns the link and prints it, Myspace returns it silently, Yahoo returns nothing;
        // all three make exactly one request.
        ASSERT_EQ(links.size(), c.link ? 1u : 0u);
        if (c.link) {
            EXPECT_EQ(links[0].url, kMetacafeMedia);
        }
        EXPECT_EQ(printed, c.printed ? std::string(kMetacafeMedia) + "\n" : "");
        EXPECT_EQ(net.HttpRequests().size(), 1u) << "the page, and no preview";
    }
}

}  // namespace
