/*
 * Tests the Break and AOL scrapers against a fake network. Each test serves canned pages and files
 * by host and path, runs a scraper's GetVideoUrl, then checks the links read back, the preview
 * file written and the requests recorded. The Break tests cover the player-script link, the
 * hand-off to the YouTube scraper for an embedded video, and how an extension is taken. The AOL
 * tests cover the HEAD probes of the qualities, the media folder rule and pages without a usable
 * og:image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipcore/aol_video.h"
#include "clipcore/break_video.h"
#include "clipcore/clipcore_service.h"
#include "tests/clipcore/scraper_test_support.h"

using scrapertest::Fixture;
using scrapertest::Link;
using scrapertest::ListPtr;
using scrapertest::PictureBytes;
using scrapertest::ReadLinks;
using testsupport::FakeResponse;

namespace {

const char kBreakAddress[] = "http://www.break.com/video/dog-surfs-2451234";
const char kAolAddress[] = "http://on.aol.com/video/top-10-saves-123400599";
const char kAolBase[] = "http://pdl.stream.aol.com/6/1234006/123400599";

class BreakVideoTest : public scrapertest::NetTest {
  protected:
    // Serves `page` at the Break address and runs a fresh scraper on it; the returned list is
    // wrapped in ListPtr for ReadLinks.
    ListPtr Lookup(const std::string& page, const std::string& thumb = "") {
        net.ServePath("www.break.com", "/video/dog-surfs-2451234", FakeResponse::Text(page));
        BreakVideo scraper;
        return ListPtr(
            scraper.GetVideoUrl(nullptr, kBreakAddress, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

TEST_F(BreakVideoTest, OwnVideoComesFromThePlayerScript) {
    // The picture is served so the test can check that it is saved at `thumb`.
    net.ServePath("media1.break.example", "/dnet/media/2013/5/dog-surfs.jpg",
                  FakeResponse::Text(PictureBytes("dog"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const std::vector<Link> links = ReadLinks(Lookup(Fixture("break_own_video.html"), thumb).get());

    ASSERT_EQ(links.size(), 1u);
    // The expected address keeps its query string after the file name, yet the extension is still
    // ".flv".
    EXPECT_EQ(links[0].url,
              "http://video1.break.example/dnet/media/2013/5/dog-surfs.flv?a1b2c3d4e5");
    EXPECT_EQ(links[0].extension, ".flv");
    EXPECT_EQ(links[0].format, "flv");
    EXPECT_EQ(links[0].title, "Dog surfs the big wave");
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("dog"));
}

TEST_F(BreakVideoTest, EmbeddedYoutubeVideoGoesToTheYoutubeScraper) {
    // The Break page embeds YouTube video vid42; its watch page and thumbnail are served so that
    // the YouTube scraper can run.
    net.ServePath("www.youtube.com", "/watch", FakeResponse::Text(Fixture("youtube_watch.html")));
    net.Serve("i.ytimg.com", "/vi/vid42/default.jpg",
              FakeResponse::Text(PictureBytes("vid42"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const std::vector<Link> links =
        ReadLinks(Lookup(Fixture("break_youtube_embed.html"), thumb).get());

    // The six links come from the YouTube fixture, not from Break's player script.
    ASSERT_EQ(links.size(), 6u);
    EXPECT_EQ(links[0].title, "Cats the movie Part 1");
    EXPECT_EQ(links[0].format, "1280x720 mp4");
    const auto watch = RequestsTo("www.youtube.com");
    // One watch request, carrying the embedded id, shows the hand-off happened exactly once.
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(watch[0].target, "/watch?v=vid42");
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("vid42"));
}

TEST_F(BreakVideoTest, EmbedPathDecidesTheReader) {
    const std::string script = Fixture("break_own_video.html");
    // Each case puts an embed_video_url in front of the player script page. A one-piece embed path
    // still reads the script. A longer path that is not embed/youtubeid with an id gives no list,
    // as does a page without a script block. None of these reaches YouTube.
    const struct {
        const char* name;
        std::string page;
        bool scriptLink;  // else null
    } cases[] = {
        {"no embed path", script, true},
        {"single piece", "embed_video_url=\"http://www.break.com/2451234\" " + script, true},
        {"second piece not youtubeid",
         "embed_video_url=\"http://www.break.com/embed/2451234\" " + script, false},
        {"youtubeid without an id",
         "embed_video_url=\"http://www.break.com/embed/youtubeid\" " + script, false},
        {"no script block", "<title>Dog</title>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Link> links = ReadLinks(Lookup(c.page).get());
        ASSERT_EQ(links.size(), c.scriptLink ? 1u : 0u);
        EXPECT_TRUE(RequestsTo("www.youtube.com").empty());
    }
}

TEST_F(BreakVideoTest, ExtensionComesFromTheLastPathSegment) {
    // Only the last dot of the last path segment counts: "dog.surfs.mp4" gives ".mp4". A bare name
    // works as well.
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"http://video1.break.example/dnet/media/dog-surfs.flv", ".flv"},
        {"http://video1.break.example/dnet/media/dog.surfs.mp4", ".mp4"},
        {"dog-surfs.flv", ".flv"},
        // A dot in the host or a folder is no extension: it would put slashes
        // into the name of the saved file.
        {"http://video1.break.example/dnet/media/dog-surfs", ""},
        {"dog-surfs", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakVideo::PathExtension(c.path), c.extension) << c.path;
}

class AolVideoTest : public scrapertest::NetTest {
  protected:
    // Every AOL test starts with this page; a test that needs another page serves it over this
    // one.
    void SetUp() override {
        net.ServePath("on.aol.com", "/video/top-10-saves-123400599",
                      FakeResponse::Text(Fixture("aol_video.html")));
    }
    // Answers HEAD probes of the qualities with the given statuses.
    void ServeQualities(int q1, int q2, int q4, int q8) {
        // Each suffix becomes "<base><suffix>.mp4" on the stream host. Status 200 gets a body; any
        // other status gets an error response.
        const std::string base = "/6/1234006/123400599";
        const std::pair<const char*, int> answers[] = {
            {"_1", q1}, {"_2", q2}, {"_4", q4}, {"_8", q8}};
        for (const auto& [suffix, status] : answers)
            net.ServePath("pdl.stream.aol.com", base + suffix + ".mp4",
                          status == 200 ? FakeResponse::Text("video", "video/mp4")
                                        : FakeResponse::Error(status));
    }
    // Every request to the stream host must be a HEAD. The two characters from the last underscore
    // give the suffix: ".../123400599_4.mp4" gives "_4".
    std::vector<std::string> ProbedSuffixes() const {
        std::vector<std::string> probed;
        for (const auto& request : RequestsTo("pdl.stream.aol.com")) {
            EXPECT_EQ(request.method, "HEAD");
            const std::string path = request.Path();
            probed.push_back(path.substr(path.rfind('_'), 2));
        }
        return probed;
    }
    ListPtr Lookup(const std::string& thumb = "") {
        AolVideo scraper;
        return ListPtr(
            scraper.GetVideoUrl(nullptr, kAolAddress, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

TEST_F(AolVideoTest, LinksAreBuiltFromThePreviewIdAndKeptWhileTheHostAnswers) {
    // Probing stops at the first failure. In "720p fails", _4 answers 404, so _8 is never asked
    // although it would answer 200; only 320p and 480p are kept. In "480p fails", _2 fails and
    // only the unprobed 320p is left.
    const struct {
        const char* name;
        int q2, q4, q8;
        std::vector<std::string> kept;
        std::vector<std::string> probed;
    } cases[] = {
        {"all answer", 200, 200, 200, {"320p", "480p", "720p", "1080p"}, {"_2", "_4", "_8"}},
        {"720p fails", 200, 404, 200, {"320p", "480p"}, {"_2", "_4"}},
        {"480p fails", 500, 200, 200, {"320p"}, {"_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lowest quality is never probed, so even a missing one is offered.
        ServeQualities(404, c.q2, c.q4, c.q8);
        // Forgets earlier cases' requests, so ProbedSuffixes sees only this lookup's probes.
        net.ClearRequests();

        const std::vector<Link> links = ReadLinks(Lookup().get());

        ASSERT_EQ(links.size(), c.kept.size());
        const char* suffixes[] = {"_1", "_2", "_4", "_8"};
        // Links come in quality order, so the i-th link carries the i-th suffix.
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].url, std::string(kAolBase) + suffixes[i] + ".mp4");
            EXPECT_EQ(links[i].format, "mp4 " + c.kept[i]);
            EXPECT_EQ(links[i].extension, ".mp4");
            EXPECT_EQ(links[i].title, "Sports top 10 saves - AOL On");
        }
        EXPECT_EQ(ProbedSuffixes(), c.probed);
    }
}

TEST_F(AolVideoTest, PreviewIsTheOgImage) {
    // All four qualities answer, so the count checks that serving the preview leaves the links
    // unchanged.
    ServeQualities(200, 200, 200, 200);
    net.ServePath("img.aol.example", "/thumbs/123400599_1280x720.jpg",
                  FakeResponse::Text(PictureBytes("aol"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");

    EXPECT_EQ(ReadLinks(Lookup(thumb).get()).size(), 4u);
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("aol"));
}

TEST_F(AolVideoTest, MediaFoldersFollowTheIdRule) {
    // The cases fit one rule. The number is the first seven digits plus one, printed at least
    // seven wide with blanks. The first folder is that number mod 1000: 9999999 becomes 10000000,
    // giving folder 0.
    const struct {
        const char* id;
        const char* folders;
    } cases[] = {
        {"123400599", "6/1234006"},  // nine digits: first seven plus one
        {"987654321", "544/9876544"}, {"1234567", "568/1234568"},
        {"12345", "346/  12346"},  // short ids are padded with blanks
        {"1", "2/      2"},           {"9999999", "0/10000000"},
        {"abc", "1/      1"},  // no digits read as 0
    };
    for (const auto& c : cases) EXPECT_EQ(AolVideo::MediaFolders(c.id), c.folders) << c.id;
}

TEST_F(AolVideoTest, PageWithoutAPlainOgImageGivesNull) {
    // Neither an https image address nor an http one outside the thumbs folder is taken.
    const char* pages[] = {
        "",
        "<title>x</title>",
        "<meta property=\"og:image\" content=\"https://img.aol.example/thumbs/1_2.jpg\">",
        "<meta property=\"og:image\" content=\"http://img.aol.example/1_2.jpg\">",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        net.ServePath("on.aol.com", "/video/top-10-saves-123400599", FakeResponse::Text(page));
        net.ClearRequests();
        EXPECT_EQ(Lookup(), nullptr);
        // The scraper gives up before probing any quality.
        EXPECT_TRUE(RequestsTo("pdl.stream.aol.com").empty());
    }
}

}  // namespace
