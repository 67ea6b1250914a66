/*
 * Tests the YouTube link lookup against a fake network: `GetVideoUrl` fetches a watch page and
 * turns each stream-map entry into a list node with title, format and extension. It also downloads
 * a preview image to the given path. Each test serves pages by host and path through `net`, calls
 * the lookup and reads the resulting list back with `ReadLinks`. The cases cover link order, when
 * the preview is written, how the preview address comes from the `v` parameter, and the
 * itag-to-format table. They also cover the hand-off to a separate link service when the page has
 * no stream map, and the bounds kept on hostile or oversized pages.
 */
#include "clipcore/youtube_video.h"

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

// The `v` value `vid42` is followed by another parameter, so the preview path served below
// (`/vi/vid42/default.jpg`) also checks that the id stops at `&`.
const char kWatchAddress[] = "http://www.youtube.com/watch?v=vid42&feature=share";
// Every expected link URL starts with this text, followed by the entry's itag and its key and
// signature parameters.
const char kMediaBase[] = "http://media.fixture.example/videoplayback?id=vid42&itag=";

class YoutubeVideoTest : public scrapertest::NetTest {
  protected:
    void ServeWatchPage(const std::string& page) {
        net.ServePath("www.youtube.com", "/watch", FakeResponse::Text(page));
    }
    void ServePreview(FakeResponse response) {
        net.Serve("i.ytimg.com", "/vi/vid42/default.jpg", std::move(response));
    }
    // Passes null for the user pointer and progress hook, which are the last two arguments as the
    // hook test shows.
    ListPtr Lookup(const char* address, const std::string& thumb) {
        return ListPtr(GetVideoUrl(nullptr, address, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

struct ExpectedLink {
    std::string url;
    const char* format;  // null: the node's format must be null
    const char* extension;
};

TEST_F(YoutubeVideoTest, StreamMapEntriesBecomeLinksInPageOrder) {
    ServeWatchPage(Fixture("youtube_watch.html"));
    ServePreview(FakeResponse::Text(PictureBytes("vid42"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const ListPtr list = Lookup(kWatchAddress, thumb);
    const std::vector<Link> links = ReadLinks(list.get());

    const std::string base = kMediaBase;
    // One row per stream-map entry, in page order: an itag in the table, an itag outside it, one
    // with an empty video type, one with no itag (null format and extension), and an empty
    // signature kept as an empty parameter.
    const std::vector<ExpectedLink> expected = {
        {base + "22&key=yt1&signature=AB12.CD34", "1280x720 mp4", ".mp4"},
        {base + "82&key=yt1&signature=EF56", "640x360 mp4", ".mp4"},    // second itag of a row
        {base + "140&key=yt1&signature=GH78", "medium (mp4)", ".mp4"},  // outside the table
        {base + "171&key=yt1&signature=IJ90", "small ()", "."},         // outside, no video type
        {base + "none&key=yt1&signature=KL12", nullptr, nullptr},       // no itag at all
        {base + "43&key=yt1&signature=", "640x360 webm", ".webm"},      // no signature
    };
    // Asserting first keeps the loop from indexing past a shorter list.
    ASSERT_EQ(links.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("link " + std::to_string(i));
        EXPECT_EQ(links[i].url, expected[i].url);
        EXPECT_EQ(links[i].title, "Cats the movie Part 1");
        // Checked separately because a null format and an empty string would otherwise compare the
        // same way.
        EXPECT_EQ(links[i].formatNull, expected[i].format == nullptr);
        EXPECT_EQ(links[i].extensionNull, expected[i].extension == nullptr);
        if (expected[i].format != nullptr) {
            EXPECT_EQ(links[i].format, expected[i].format);
            EXPECT_EQ(links[i].extension, expected[i].extension);
        }
    }
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("vid42"));
}

// A 200 answer replaces the file, while a 404 or a 302 redirect leaves it untouched, so a redirect
// is not followed to another image.
TEST_F(YoutubeVideoTest, PreviewIsWrittenOnlyAfterTheProbeAnswers200) {
    struct Case {
        const char* name;
        FakeResponse answer;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"200", FakeResponse::Text(PictureBytes("fresh"), "image/jpeg"), true},
        {"404", FakeResponse::Error(404), false},
        {"redirect", FakeResponse::Redirect(302, "http://i.ytimg.com/vi/other/default.jpg"), false},
    };
    ServeWatchPage(Fixture("youtube_watch.html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServePreview(c.answer);
        const std::string thumb = scratch.Path(std::string("thumb-") + c.name);
        // Pre-writing a file makes a skipped write visible as the old text surviving.
        scrapertest::WriteFile(thumb, "old preview");

        const ListPtr list = Lookup(kWatchAddress, thumb);

        EXPECT_EQ(ReadLinks(list.get()).size(), 6u) << "the links do not depend on the preview";
        EXPECT_EQ(scrapertest::ReadFile(thumb), c.replaced ? PictureBytes("fresh") : "old preview");
    }
}

// The id is the text after `v=` up to the next `&` or the end, wherever `v` sits among the
// parameters; an address with no `v` gives an empty preview address.
TEST_F(YoutubeVideoTest, PreviewAddressTakesTheIdAfterV) {
    const struct {
        const char* address;
        const char* preview;
    } cases[] = {
        {"http://www.youtube.com/watch?v=abc&list=x", "http://i.ytimg.com/vi/abc/default.jpg"},
        {"http://www.youtube.com/watch?v=abc", "http://i.ytimg.com/vi/abc/default.jpg"},
        {"http://www.youtube.com/watch?feature=share&v=q-1_Z",
         "http://i.ytimg.com/vi/q-1_Z/default.jpg"},
        {"http://www.youtube.com/embed/abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YoutubeVideo::DownloadVideoImg(nullptr, c.address, nullptr), c.preview)
            << c.address;
}

// Without a `v` parameter the links are still found, but no request reaches the preview host and
// no file is created.
TEST_F(YoutubeVideoTest, AddressWithoutVFetchesNoPreview) {
    net.ServePath("www.youtube.com", "/embed/vid42",
                  FakeResponse::Text(Fixture("youtube_watch.html")));
    const std::string thumb = scratch.Path("preview.jpeg");

    const ListPtr list = Lookup("http://www.youtube.com/embed/vid42", thumb);

    EXPECT_EQ(ReadLinks(list.get()).size(), 6u);
    EXPECT_TRUE(RequestsTo("i.ytimg.com").empty());
    EXPECT_FALSE(scrapertest::FileExists(thumb));
}

// The itag's leading digits select a table row, so `22;x` reads as 22. Unknown numbers, empty or
// non-digit text and a digit run too long for an integer return 0 and leave both fields null. On
// success the node owns two malloc'd strings, freed here with `free`.
TEST_F(YoutubeVideoTest, ItagIsReadFromTheLeadingDigits) {
    const struct {
        const char* itag;
        int result;
        const char* format;
        const char* extension;
    } cases[] = {
        {"82", 1, "640x360 mp4", ".mp4"},    {"100", 1, "640x360 webm", ".webm"},
        {"38", 1, "4096x72304 mp4", ".mp4"}, {"22;x", 1, "1280x720 mp4", ".mp4"},
        {"140", 0, nullptr, nullptr},        {"", 0, nullptr, nullptr},
        {"abc", 0, nullptr, nullptr},        {"999999999999999999999", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itag);
        // Value-initialised so both fields start null, which the failure cases check.
        ClipcoreUrl node{};
        EXPECT_EQ(YoutubeVideo::SelectVideoType(c.itag, &node), c.result);
        if (c.format == nullptr) {
            EXPECT_EQ(node.format, nullptr);
            EXPECT_EQ(node.extension, nullptr);
            continue;
        }
        ASSERT_NE(node.format, nullptr);
        EXPECT_STREQ(node.format, c.format);
        EXPECT_STREQ(node.extension, c.extension);
        free(node.format);
        free(node.extension);
    }
}

// With no stream map, the original address is posted once, URL-escaped as `url=`, to the link
// service. Its answer gives three links, and its own thumbnail, not an i.ytimg.com preview, lands
// at the preview path.
TEST_F(YoutubeVideoTest, PageWithoutStreamMapGoesToTheServiceWithTheSameAddress) {
    ServeWatchPage(Fixture("youtube_no_stream_map.html"));
    net.ServePath("www.linkservice.example", "/get/",
                  FakeResponse::Text(Fixture("linkservice_answer.html")));
    net.ServePath("img.linkservice.example", "/thumb/clip77.jpg",
                  FakeResponse::Text(PictureBytes("clip77"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const ListPtr list = Lookup(kWatchAddress, thumb);

    const auto posts = RequestsTo("www.linkservice.example");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "url=" + UrlEscape(kWatchAddress));
    EXPECT_EQ(ReadLinks(list.get()).size(), 3u);
    EXPECT_TRUE(RequestsTo("i.ytimg.com").empty()) << "no preview without a stream map";
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("clip77"));
}

// The page grows to 1, 3 and 4 MiB of unclosed titles, link openings and an unterminated stream
// map. The lookup must still return, and the single link it keeps is the one complete link in the
// service's answer.
TEST_F(YoutubeVideoTest, HostilePagesEndWithoutCrashing) {
    // Titles that never close, megabytes of link openings, and a stream map
    // that never ends.
    std::string page;
    while (page.size() < (1u << 20)) page += "<title>x";
    while (page.size() < (3u << 20)) page += "<a href=\"";
    page += "\"url_encoded_fmt_stream_map\": \"";
    while (page.size() < (4u << 20)) page += "url%3Dhttp%253A%252F%252Fx\\u0026itag%3D18,";
    ServeWatchPage(page);
    // The service's answer: one good link, then megabytes of openings.
    std::string answer =
        "<a href=\"http://cdn.fixture.example/ok.mp4\">x</a> ok <i></i><strong>.mp4</strong>";
    while (answer.size() < (4u << 20)) answer += "<a href=\"";
    net.ServePath("www.linkservice.example", "/get/", FakeResponse::Text(answer));

    const ListPtr list = Lookup(kWatchAddress, scratch.Path("preview.jpeg"));

    const std::vector<Link> links = ReadLinks(list.get());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, "http://cdn.fixture.example/ok.mp4");
}

// A 100000-byte title of two-byte characters and 5001 itag-18 entries; the list stops at
// `kMaxLinksPerList` and the title is cut to at most `kMaxTitleBytes`.
TEST_F(YoutubeVideoTest, OversizedPageGivesABoundedList) {
    std::string title;
    while (title.size() < 100000) title += "\xC3\xA9";  // é, two bytes
    std::string page = "<title>" + title + " - YouTube</title>";
    page += "\"url_encoded_fmt_stream_map\": \"itag%3D18";
    for (int i = 0; i < 5000; ++i) page += ",itag%3D18";
    page += "\"";
    ServeWatchPage(page);

    const ListPtr list = Lookup("http://www.youtube.com/watch", "");

    const std::vector<Link> links = ReadLinks(list.get());
    ASSERT_EQ(links.size(), kMaxLinksPerList);
    EXPECT_LE(links[0].title.size(), kMaxTitleBytes);
    // An even length means the cut fell between two-byte characters.
    EXPECT_EQ(links[0].title.size() % 2, 0u) << "cut inside a character";
    EXPECT_EQ(links.back().format, "640x360 mp4");
}

// Matches the hook's signature and records each call by pushing the user pointer it receives.
int RecordUser(void* user, double, double, int) {
    static_cast<std::vector<void*>*>(user)->push_back(user);
    return 0;
}

// With a user pointer and a hook passed, fetching the page calls the hook at least once.
TEST_F(YoutubeVideoTest, PageFetchReportsToTheCallersHook) {
    ServeWatchPage(Fixture("youtube_watch.html"));
    std::vector<void*> calls;

    const ListPtr list(GetVideoUrl(nullptr, kWatchAddress, scratch.Path("p.jpeg").c_str(), proxy,
                                   &calls, RecordUser));

    EXPECT_EQ(ReadLinks(list.get()).size(), 6u);
    EXPECT_FALSE(calls.empty());
}

}  // namespace
