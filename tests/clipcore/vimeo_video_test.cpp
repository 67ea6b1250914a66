/*
 * Tests the Vimeo scraper against the fake network. The first path segment of the address chooses
 * between two readers. The play_redirect reader yields hd and sd links built from the page's
 * request block. The couchmode reader yields one media link from the page script. Thumbnails are
 * written to the caller's path. Pages lacking what the chosen reader needs go to the link service,
 * whose POST body is checked. A separate group covers reading the play-page address.
 */
#include "clipcore/vimeo_video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipcore/clipcore_service.h"
#include "clipcore/scrape_helpers.h"
#include "tests/clipcore/scraper_test_support.h"

using scrapertest::Fixture;
using scrapertest::Link;
using scrapertest::ListPtr;
using scrapertest::PictureBytes;
using scrapertest::ReadLinks;
using testsupport::FakeResponse;

namespace {

// The expected play_redirect link for clip 441552. Only the quality parameter differs between the
// hd and sd links.
std::string PlayRedirect(const char* quality) {
    return std::string(
               "http://player.vimeo.com/play_redirect?clip_id=441552&sig=9f8e7d6c5b"
               "&time=1400000000&quality=") +
           quality + "&codecs=H264,VP8,VP6&type=moogaloop_local&embed_location=&seek=0";
}
// The single link the couchmode reader must return for the clip page.
const char kCouchmodeMedia[] =
    "http://pdl.vimeocdn.example/play?clip_id=441552&sig=c0ffee&time=1400000000&quality=sd";

class VimeoVideoTest : public scrapertest::NetTest {
  protected:
    void SetUp() override {
        // Every page of the site is the clip page, which holds both the player
        // configuration and the couchmode script: the links tell the readers apart.
        ServeEverywhere(Fixture("vimeo_clip.html"));
    }
    // Covers every path these tests request. Tests that need another page call it again with that
    // page.
    void ServeEverywhere(const std::string& page) {
        for (const char* path :
             {"/441552", "/channels/staffpicks/441552", "/couchmode/staffpicks/441552",
              "/album/9/video/441552", "/couchmode/441552"})
            net.ServePath("vimeo.com", path, FakeResponse::Text(page));
    }
    // An empty thumb path is passed as "". ListPtr frees whatever list comes back.
    ListPtr Lookup(const char* address, const std::string& thumb = "") {
        return ListPtr(GetVideoUrl(nullptr, address, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

// "couchmode" as the first segment selects the couchmode reader and one link. Any other first
// segment, or a single segment, selects the play_redirect reader and two links.
TEST_F(VimeoVideoTest, FirstPathSegmentChoosesTheReader) {
    const struct {
        const char* address;
        bool couchmode;
    } cases[] = {
        {"http://vimeo.com/couchmode/staffpicks/441552", true},
        {"http://vimeo.com/channels/staffpicks/441552", false},
        {"http://vimeo.com/album/9/video/441552", false},
        {"http://vimeo.com/441552", false},  // a single segment
        {"http://vimeo.com/couchmode/441552", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::vector<Link> links = ReadLinks(Lookup(c.address).get());
        if (c.couchmode) {
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links[0].url, kCouchmodeMedia);
        } else {
            ASSERT_EQ(links.size(), 2u);
            EXPECT_EQ(links[0].url, PlayRedirect("hd"));
        }
    }
}

TEST_F(VimeoVideoTest, PlayRedirectLinksComeHdFirstThenSd) {
    // The thumbnail is served at a path built from the clip id split as 441/552. The thumb file
    // must end up with exactly those bytes.
    net.ServePath("b.vimeocdn.example", "/ts/441/552/441552_150.jpg",
                  FakeResponse::Text(PictureBytes("441552"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const std::vector<Link> links =
        ReadLinks(Lookup("http://vimeo.com/channels/staffpicks/441552", thumb).get());

    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, PlayRedirect("hd"));
    EXPECT_EQ(links[0].format, "mp4 hd");
    EXPECT_EQ(links[1].url, PlayRedirect("sd"));
    EXPECT_EQ(links[1].format, "mp4 sd");
    for (const Link& link : links) {
        EXPECT_EQ(link.extension, ".mp4");
        // The title keeps the " on Vimeo" suffix.
        EXPECT_EQ(link.title, "Mountain flight: part 2 on Vimeo") << "taken unchanged";
    }
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("441552"));
}

// Each page lacks one thing the reader needs. In the last case the block closes at the "}" of the
// inner "{}", so the signature after it does not count and no list comes back.
TEST_F(VimeoVideoTest, PlayRedirectReaderNeedsRequestSignatureAndTimestamp) {
    const struct {
        const char* name;
        const char* page;
    } cases[] = {
        {"no request block", "<title>t</title> \"signature\":\"s\",\"timestamp\":1,"},
        {"no signature", "config:{\"request\":{\"timestamp\":1400000000,\"x\":1}}"},
        {"no timestamp", "config:{\"request\":{\"signature\":\"s\",\"x\":1}}"},
        // The block ends at its first closing brace.
        {"signature after the block",
         "config:{\"request\":{\"timestamp\":1,\"a\":{}},"
         "\"signature\":\"s\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServeEverywhere(c.page);
        EXPECT_EQ(Lookup("http://vimeo.com/channels/staffpicks/441552"), nullptr);
    }
}

TEST_F(VimeoVideoTest, CouchmodeReadsMediaAndPreviewWithoutBackslashes) {
    net.ServePath("b.vimeocdn.example", "/ts/441/552/441552_strip.jpg",
                  FakeResponse::Text(PictureBytes("strip"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");
    // Calls the couchmode reader directly. page is an out parameter that receives the fetched
    // text.
    VimeoVideo scraper;
    std::string page;

    const ListPtr list(scraper.GetCouchmodeUrls(page, "http://vimeo.com/couchmode/441552",
                                                thumb.c_str(), proxy, nullptr, nullptr));

    const std::vector<Link> links = ReadLinks(list.get());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, kCouchmodeMedia);
    EXPECT_EQ(links[0].format, "mp4");
    EXPECT_EQ(links[0].extension, ".mp4");
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("strip"));
    EXPECT_EQ(page, Fixture("vimeo_clip.html")) << "the page text is the caller's";
}

TEST_F(VimeoVideoTest, CouchmodeIdIsMatchedLiterally) {
    // As a pattern, "4+1" would match the text "441" and never "4+1", and
    // "44(1" would not compile at all.
    const struct {
        const char* id;
        const char* pageKey;
        bool found;
    } cases[] = {
        {"4+1", "clip_id=4+1", true},
        {"4+1", "clip_id=441", false},
        {"44(1", "clip_id=44(1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.pageKey);
        // The id becomes the last path segment of a couchmode address, and pageKey is placed
        // inside the video_url the script names.
        const std::string path = std::string("/couchmode/x/") + c.id;
        net.ServePath("vimeo.com", path,
                      FakeResponse::Text("browsing: {\"film_strip_thumbnail_url\":\"p\","
                                         "\"video_url\":\"http://m.example/v?" +
                                         std::string(c.pageKey) + "&q=2\"}"));
        VimeoVideo scraper;
        std::string page;

        const ListPtr list(scraper.GetCouchmodeUrls(page, ("http://vimeo.com" + path).c_str(), "",
                                                    proxy, nullptr, nullptr));

        const std::vector<Link> links = ReadLinks(list.get());
        // "4+1" must not find "clip_id=441", so that case yields an empty list.
        ASSERT_EQ(links.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(links[0].url, std::string("http://m.example/v?") + c.pageKey + "&q=2");
        }
    }
}

// The page has neither reader's data, so the address is posted to the link service as "url=" plus
// the escaped address, and the service's three links are returned.
TEST_F(VimeoVideoTest, CouchmodePageWithoutThePlayerScriptGoesToTheService) {
    ServeEverywhere("<title>Couch</title><p>Nothing to play here.</p>");
    net.ServePath("www.linkservice.example", "/get/",
                  FakeResponse::Text(Fixture("linkservice_answer.html")));

    const std::vector<Link> links =
        ReadLinks(Lookup("http://vimeo.com/couchmode/staffpicks/441552").get());

    ASSERT_EQ(links.size(), 3u) << "the service's links, not an empty address";
    const auto posts = RequestsTo("www.linkservice.example");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "url=" + UrlEscape("http://vimeo.com/couchmode/staffpicks/441552"));
}

// An address with a query holding "=" is swapped for the play page the page names, or for the
// empty string when none is named. A "?" without "=", or no query at all, is posted unchanged. The
// service answers with no links, so every lookup is null.
TEST_F(VimeoVideoTest, ServiceIsAskedAboutThePlayPageOfQueryAddresses) {
    net.ServePath("www.linkservice.example", "/get/",
                  FakeResponse::Text(Fixture("linkservice_no_links.html")));
    const struct {
        const char* name;
        std::string page;
        const char* address;
        const char* asked;  // the address the service receives
    } cases[] = {
        {"play page named", Fixture("vimeo_play_page.html"), "http://vimeo.com/441552?from=outro",
         "http://vimeo.com/441552"},
        {"no play page named", "<title>Gone</title>", "http://vimeo.com/441552?from=outro", ""},
        {"'?' without '='", Fixture("vimeo_play_page.html"), "http://vimeo.com/441552?outro",
         "http://vimeo.com/441552?outro"},
        {"no query", Fixture("vimeo_play_page.html"), "http://vimeo.com/441552",
         "http://vimeo.com/441552"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ServePath("vimeo.com", "/441552", FakeResponse::Text(c.page));
        // Clearing the requests makes each case count only its own POST.
        net.ClearRequests();

        EXPECT_EQ(Lookup(c.address), nullptr);

        const auto posts = RequestsTo("www.linkservice.example");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].body, "url=" + UrlEscape(c.asked));
    }
}

// The value is returned only in the first case. A value holding "_", an empty value, and a page
// whose request block comes first all give the empty string.
TEST_F(VimeoVideoTest, PlayPageValueStopsBeforeItsClosingQuote) {
    const struct {
        const char* page;
        const char* playPage;
    } cases[] = {
        {"<meta itemprop=\"playpageUrl\" content=\"http://vimeo.com/7\"><i a_b>",
         "http://vimeo.com/7"},
        {"<meta itemprop=\"playpageUrl\" content=\"http://vimeo.com/7_x\">", ""},
        {"itemprop=\"playpageUrl\" content=\">_", ""},
        {"config:{\"request\":{\"x\":1}} itemprop=\"playpageUrl\" content=\"a\">_", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ServeEverywhere(c.page);
        VimeoVideo scraper;
        // "left over" must be replaced by the fetched page. The string and char* forms must give
        // the same play page.
        std::string page = "left over";
        EXPECT_EQ(scraper.GetUserVedioUrl_string(page, "http://vimeo.com/441552", nullptr, proxy,
                                                 nullptr, nullptr),
                  c.playPage);
        EXPECT_EQ(page, c.page);
        EXPECT_STREQ(scraper.GetUserVedioUrl(page, "http://vimeo.com/441552", nullptr, proxy,
                                             nullptr, nullptr),
                     c.playPage);
    }
}

}  // namespace
