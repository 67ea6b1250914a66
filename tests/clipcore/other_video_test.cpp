/*
 * Tests the lookup of clip links for a page on a site with no scraper of its own: GetVideoUrl
 * posts the page address as a form to a link service on a fake network and turns the service's
 * answer into a list of links. Each test serves a canned answer through ServeAnswer and runs
 * Lookup. It then checks the returned list, the preview file written to the scratch directory, and
 * the requests the fake network recorded. Titles are checked by ExpectHostAndLocalTime, which
 * parses the host-and-timestamp form that OtherVideo::ServiceTitle builds and requires its moment
 * to fall between two clock readings taken around the call.
 */
#include "clipcore/other_video.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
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

// An address of no known site, holding the characters that must not cut the
// form value short.
const char kPageAddress[] = "http://www.clips.example/watch/77?list=3&t=10s";

// Adds the two steps the tests repeat on top of the shared network fixture: serving the link
// service's answer and running the lookup through the fixture's proxy.
class OtherVideoTest : public scrapertest::NetTest {
  protected:
    void ServeAnswer(const std::string& answer) {
        // Every post to /get/ on the service host gets this same text, so a second post on retry
        // sees the same answer as the first.
        net.ServePath("www.linkservice.example", "/get/", FakeResponse::Text(answer));
    }
    ListPtr Lookup(const char* address, const std::string& thumb) {
        // Passes null for the first and the last two arguments. The raw result is wrapped in
        // ListPtr, and a null result stays a null ListPtr that tests compare with nullptr.
        return ListPtr(GetVideoUrl(nullptr, address, thumb.c_str(), proxy, nullptr, nullptr));
    }
};

// Checks that `title` is `host`, a blank and the local date and time
// " Y.M.D.h.m.s" of a moment between `before` and `after`.
void ExpectHostAndLocalTime(const std::string& title, const std::string& host, std::time_t before,
                            std::time_t after) {
    // The title must begin with the host and one blank. ASSERT stops the check here, so the parse
    // below never starts beyond the end of a shorter title.
    ASSERT_EQ(title.compare(0, host.size() + 1, host + " "), 0) << title;
    std::tm local{};
    int consumed = 0;
    // The leading blank in the format skips the blank after the host. %n records how many
    // characters the six dot-separated numbers used, so the next check can tell whether anything
    // trails them.
    ASSERT_EQ(std::sscanf(title.c_str() + host.size(), " %d.%d.%d.%d.%d.%d%n", &local.tm_year,
                          &local.tm_mon, &local.tm_mday, &local.tm_hour, &local.tm_min,
                          &local.tm_sec, &consumed),
              6)
        << title;
    // The host plus the consumed characters cover the whole title only when nothing follows the
    // seconds.
    EXPECT_EQ(host.size() + static_cast<size_t>(consumed), title.size()) << title;
    // No leading zeros; a component that is 0 (midnight, the full minute)
    // stands as a lone "0".
    const std::string numbers = title.substr(host.size() + 1);
    // The condition uses <= so that the last component, which has no dot after it, is still
    // visited; start then moves one past the end and the loop stops.
    for (size_t start = 0; start <= numbers.size();) {
        size_t end = numbers.find('.', start);
        if (end == std::string::npos) end = numbers.size();
        // A component longer than one character must not begin with '0', so "07" fails while a
        // lone "0" passes.
        EXPECT_FALSE(end - start > 1 && numbers[start] == '0') << "no leading zeros: " << title;
        start = end + 1;
    }
    // sscanf read calendar values, but mktime wants years since 1900 and months counted from 0.
    // tm_isdst set to -1 lets mktime decide daylight saving itself, so the stamp matches the local
    // clock.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&local);
    // The title holds whole seconds, and before and after are whole seconds taken around the call,
    // so a correct stamp lies inside this inclusive range.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// The links come back in the order of the answer, each with its format text and extension. All of
// them share one title, and the first picture is saved as the preview.
TEST_F(OtherVideoTest, ServiceAnswerGivesItsLinksInAnswerOrder) {
    ServeAnswer(Fixture("linkservice_answer.html"));
    net.ServePath("img.linkservice.example", "/thumb/clip77.jpg",
                  FakeResponse::Text(PictureBytes("clip77"), "image/jpeg"));
    const std::string thumb = scratch.Path("preview.jpeg");
    const std::time_t before = std::time(nullptr);

    const ListPtr list = Lookup(kPageAddress, thumb);

    const std::time_t after = std::time(nullptr);
    const std::vector<Link> links = ReadLinks(list.get());
    const struct {
        const char* url;
        const char* format;
        const char* extension;
    } expected[] = {
        {"http://cdn.fixture.example/v/clip77-720.mp4?token=a1", " HD 720p  1280x720 ", ".mp4"},
        {"http://cdn.fixture.example/v/clip77-360.mp4", " 360p ", ".mp4"},
        {"http://cdn.fixture.example/v/clip77-240.flv", " low quality ", ".flv"},
    };
    // ASSERT rather than EXPECT, because the loop indexes the three expected entries by the size
    // of links.
    ASSERT_EQ(links.size(), 3u);
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].url, expected[i].url);
        EXPECT_EQ(links[i].format, expected[i].format);
        EXPECT_EQ(links[i].extension, expected[i].extension);
        EXPECT_EQ(links[i].title, links[0].title);
    }
    ExpectHostAndLocalTime(links[0].title, "www.clips.example", before, after);
    // The first picture of the answer is the preview; the second is not asked for.
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("clip77"));
    // Every request to the picture host must be for the first picture, so a fetch of the second
    // picture would fail here.
    for (const auto& request : RequestsTo("img.linkservice.example"))
        EXPECT_EQ(request.Path(), "/thumb/clip77.jpg");
}

// Checks the single post made when the answer holds links: its method, target, Referer, form
// content type and body.
TEST_F(OtherVideoTest, FormBodyCarriesTheWholeAddressEscaped) {
    ServeAnswer(Fixture("linkservice_answer.html"));

    Lookup(kPageAddress, "");

    const auto posts = RequestsTo("www.linkservice.example");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].target, "/get/");
    EXPECT_EQ(posts[0].Header("Referer"), "http://www.linkservice.example/");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // Every reserved character of the address is percent-encoded, so the '&' and '=' of the page's
    // own query cannot split the form into extra fields.
    EXPECT_EQ(posts[0].body,
              "url=http%3A%2F%2Fwww.clips.example%2Fwatch%2F77%3Flist%3D3%26t%3D10s");
    // Decoding what follows the four characters "url=" gives back the address exactly.
    EXPECT_EQ(UrlDecode(posts[0].body.substr(4)), kPageAddress);
}

TEST_F(OtherVideoTest, TitleIsTheHostFollowedByTheLocalTime) {
    const struct {
        const char* address;
        const char* host;  // null: the title is empty
    } cases[] = {
        {"http://www.site.example/v/1", "www.site.example"},
        {"http://www.site.example,v/1", "www.site.example"},
        {"http://www.site.example v/1", "www.site.example"},
        {"http://user:pw@host.example/v", "userpw@host.example"},
        {"http://www.site.example", nullptr},
        {"www.site.example/v/1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::time_t before = std::time(nullptr);
        const std::string title = OtherVideo::ServiceTitle(c.address);
        const std::time_t after = std::time(nullptr);
        if (c.host == nullptr)
            EXPECT_EQ(title, "");
        else
            ExpectHostAndLocalTime(title, c.host, before, after);
    }
}

// An answer without links gives null. The picture host is never asked, even though a logo is
// served there, and no preview file is created.
TEST_F(OtherVideoTest, AnswerWithoutLinksGivesNullAndNoPreview) {
    ServeAnswer(Fixture("linkservice_no_links.html"));
    net.ServePath("img.linkservice.example", "/logo.png",
                  FakeResponse::Text(PictureBytes("logo"), "image/png"));
    const std::string thumb = scratch.Path("preview.jpeg");

    const ListPtr list = Lookup(kPageAddress, thumb);

    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(RequestsTo("img.linkservice.example").empty());
    EXPECT_FALSE(scrapertest::FileExists(thumb));
}

// When the first answer holds no links, the lookup posts the identical form a second time before
// returning null.
TEST_F(OtherVideoTest, UnknownSiteIsAskedTwiceBeforeGivingUp) {
    ServeAnswer(Fixture("linkservice_no_links.html"));

    const ListPtr list = Lookup(kPageAddress, "");

    EXPECT_EQ(list, nullptr);
    const auto posts = RequestsTo("www.linkservice.example");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].body, posts[1].body);
}

// An empty answer counts as a failure as well: the result is null after the same two posts.
TEST_F(OtherVideoTest, ServiceThatSendsNothingGivesNull) {
    ServeAnswer("");

    EXPECT_EQ(Lookup(kPageAddress, ""), nullptr);
    EXPECT_EQ(RequestsTo("www.linkservice.example").size(), 2u);
}

}  // namespace
