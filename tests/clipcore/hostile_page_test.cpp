// Hostile pages: a media address too long to be real is no link, in every
// scraper and in the link service's answer; huge labels and extensions are
// cut; texts in a legacy encoding keep their letters; a stream map of a
// million entries still gives its first ones, in order, up to the list's cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clipcore/clipcore_service.h"
#include "clipcore/object_video.h"
#include "clipcore/scrape_helpers.h"
#include "clipcore/text_helpers.h"
#include "tests/clipcore/scraper_test_support.h"

namespace {

using scrapertest::Fixture;
using scrapertest::Link;
using scrapertest::ListPtr;
using scrapertest::ReadLinks;
using testsupport::FakeResponse;

// `text` with its one occurrence of `what` replaced.
std::string With(std::string text, const std::string& what, const std::string& replacement) {
    // Only the first occurrence is replaced. When the fixture lacks `what`, the failure names it
    // and the text is returned unchanged, so the case still runs.
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), replacement);
    return text;
}

// A link-service answer line whose address is `url`.
std::string ServiceLink(const std::string& url) {
    // The entry carries the address in href, then the label, the size in a span and the extension
    // in <strong>, which is what the answer parser reads.
    return "<li><a href=\"" + url +
           "\" rel=\"nofollow\">Download</a> (360p) <span>1 MB</span> <strong>.mp4</strong></li>\n";
}

// Relies on NetTest for the fake network `net`, the `proxy` and RequestsTo.
class HostilePageTest : public scrapertest::NetTest {
  protected:
    // The links the address's own scraper finds (the service is not asked
    // again when it finds none).
    std::vector<Link> Links(const char* address) {
        // GetzarodivoruzazType picks the scraper object for the address. The unique_ptr deletes it
        // and the ListPtr frees the returned list. ReadLinks copies the entries out before either
        // is freed.
        std::unique_ptr<ObjectVideo> scraper(GetzarodivoruzazType(address));
        const ListPtr list(scraper->GetVideoUrl(nullptr, address, "", proxy, nullptr, nullptr));
        return ReadLinks(list.get());
    }
};

TEST_F(HostilePageTest, AMediaAddressLongerThan8KiBIsNoLink) {
    // 100000 bytes is far beyond the 8 KiB media address bound.
    const std::string huge(100000, 'a');
    // Two stream map entries, doubly percent-encoded (%253A becomes %3A, then ':'). Only the
    // second, short one should survive, with the empty signature parameter the scraper appends.
    const std::string youtubeMap =
        "<title>Clip - YouTube</title>\"url_encoded_fmt_stream_map\": \"url%3Dhttp%253A%252F%252F"
        "media.fixture.example%252F" +
        huge +
        "\\u0026itag%3D18,url%3Dhttp%253A%252F%252Fmedia.fixture.example%252Fok\\u0026"
        "itag%3D18\"";
    // The service answer lists the huge address first and a short one second, so dropping the
    // first must not drop the rest.
    const std::string service = "<html><body><ul>\n" + ServiceLink("http://cdn.example/" + huge) +
                                ServiceLink("http://cdn.example/ok.mp4") + "</ul></body></html>";
    // An empty `kept` means the page's only media address was swapped for the huge one, so the
    // scraper must return no link at all.
    const struct {
        const char* name;
        const char* address;
        const char* host;
        const char* path;
        std::string page;
        std::vector<std::string> kept;  // the addresses that remain links
    } cases[] = {
        {"YouTube",
         "http://www.youtube.com/watch?v=vid42",
         "www.youtube.com",
         "/watch",
         youtubeMap,
         {"http://media.fixture.example/ok&signature="}},
        {"Dailymotion",
         "http://www.dailymotion.com/video/x7abc",
         "www.dailymotion.com",
         "/video/x7abc",
         With(Fixture("dailymotion_video.html"), "surf%2520waves", huge),
         {}},
        {"Metacafe",
         "http://www.metacafe.com/watch/10042/pasta/",
         "www.metacafe.com",
         "/watch/10042/pasta/",
         With(Fixture("metacafe_watch.html"), "pasta%2520night", huge),
         {}},
        {"Vimeo",
         "http://vimeo.com/441552",
         "vimeo.com",
         "/441552",
         With(Fixture("vimeo_clip.html"), "9f8e7d6c5b", huge),
         {}},
        {"Vimeo couch mode",
         "http://vimeo.com/couchmode/441552",
         "vimeo.com",
         "/couchmode/441552",
         With(Fixture("vimeo_clip.html"), "sig=c0ffee", "sig=" + huge),
         {}},
        {"Break",
         "http://www.break.com/video/dog-surfs-2451234",
         "www.break.com",
         "/video/dog-surfs-2451234",
         With(Fixture("break_own_video.html"), "dog-surfs.flv", huge + ".flv"),
         {}},
        {"AOL",
         "http://on.aol.com/video/top-10-saves-123400599",
         "on.aol.com",
         "/video/top-10-saves-123400599",
         With(Fixture("aol_video.html"), "123400599_", std::string(100000, '1') + "_"),
         {}},
        {"link service",
         "http://www.clips.example/v/1",
         "www.linkservice.example",
         "/get/",
         service,
         {"http://cdn.example/ok.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case serves its page at the host and path its scraper fetches.
        net.ServePath(c.host, c.path, FakeResponse::Text(c.page));
        // Clearing makes RequestsTo below see only this case's requests.
        net.ClearRequests();

        const std::vector<Link> links = Links(c.address);

        std::vector<std::string> urls;
        for (const Link& link : links) urls.push_back(link.url);
        // The comparison is ordered: surviving links must keep the page's order.
        EXPECT_EQ(urls, c.kept);
        // No probe is sent for addresses that are no links.
        EXPECT_TRUE(RequestsTo("pdl.stream.aol.com").empty());
    }
}

TEST_F(HostilePageTest, The8KiBBoundIsInclusive) {
    const std::string base = "http://cdn.example/";
    // `longest` is exactly kMaxMediaUrlBytes long and `tooLong` is one byte more. With a bound of
    // 8192, the 19-byte base gets 8173 'b's.
    const std::string longest = base + std::string(kMaxMediaUrlBytes - base.size(), 'b');
    const std::string tooLong = longest + "b";
    net.ServePath("www.linkservice.example", "/get/",
                  FakeResponse::Text(ServiceLink(longest) + ServiceLink(tooLong)));

    const std::vector<Link> links = Links("http://www.clips.example/v/1");

    // Only the address at the bound is kept, so the bound counts bytes inclusively.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, longest);
}

// Whether `text` is well-formed UTF-8, as the toolkit's conversion judges it.
bool IsUtf8(const std::string& text) {
    // This checks structure only. The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx is 2,
    // 1110xxxx is 3, 11110xxx is 4. Each following byte must be 10xxxxxx. Overlong forms and
    // surrogates are not rejected here.
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        // A continuation or 0xF8+ byte as lead, or a sequence running past the end, fails. In
        // "Caf\xE9 au lait" the 0xE9 asks for 3 bytes but the next byte is a space (0x20 & 0xC0 =
        // 0), so it fails.
        if (length == 0 || i + length > n) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// `got` is `prefix` followed by as many whole `character`s as fit in
// `maxBytes`: a long run of that character was cut, never inside one.
void ExpectCutAtCharacter(const std::string& got, const std::string& prefix,
                          const std::string& character, size_t maxBytes) {
    EXPECT_LE(got.size(), maxBytes);
    EXPECT_TRUE(IsUtf8(got));
    // Builds the longest prefix plus whole characters within maxBytes. For example, prefix "."
    // with a 3-byte character and a 10-byte cap gives "." plus three characters, 10 bytes.
    std::string expected = prefix;
    while (expected.size() + character.size() <= maxBytes) expected += character;
    // Comparing the common part first reports where the content differs; the size check then
    // catches a cut that is too long or too short.
    EXPECT_EQ(got.substr(0, std::min(got.size(), expected.size())), expected);
    EXPECT_EQ(got.size(), expected.size());
}

TEST_F(HostilePageTest, HugeLabelsAndExtensionsAreCutAtACharacter) {
    // Three-byte characters, so a cut that ignored them would split one.
    const std::string character = "\xE7\x94\xBB";
    std::string huge;
    // (8 << 20) / 3 = 2796202 characters, 8388606 bytes of label text.
    for (size_t i = 0; i < (8u << 20) / character.size(); ++i) huge += character;
    // An entry outside the itag table is labelled with its quality and its
    // type's sub-format (raw bytes pass the entry's decoding unchanged).
    const std::string youtube =
        "<title>Clip - YouTube</title>\"url_encoded_fmt_stream_map\": \"url%3Dhttp%253A%252F%252F"
        "media.fixture.example%252Fa\\u0026itag%3D140\\u0026quality%3D" +
        huge + "\\u0026type%3Dvideo%2F" + huge + "%3B\"";
    const std::string service =
        "<html><body><ul>\n<li><a href=\"http://cdn.example/a\">Download"
        "</a>" +
        huge + "<span>1 MB</span> <strong>." + huge + "</strong></li>\n</ul></body></html>";
    // The part after the last dot, 3000 'e's, becomes the extension. Both the Break format and
    // extension are expected to be runs of 'e' cut at their caps.
    const std::string breakPath = std::string(4000, 'x') + "." + std::string(3000, 'e');
    const struct {
        const char* name;
        const char* address;
        const char* host;
        const char* path;
        std::string page;
        std::string formatPrefix, extensionPrefix, filler;
    } cases[] = {
        {"YouTube quality and type", "http://www.youtube.com/watch?v=vid42", "www.youtube.com",
         "/watch", youtube, "", ".", character},
        {"link service", "http://www.clips.example/v/1", "www.linkservice.example", "/get/",
         service, "", ".", character},
        {"Break video path", "http://www.break.com/video/dog-surfs-2451234", "www.break.com",
         "/video/dog-surfs-2451234",
         With(Fixture("break_own_video.html"), "dog-surfs.flv", breakPath), "", ".", "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ServePath(c.host, c.path, FakeResponse::Text(c.page));

        const std::vector<Link> links = Links(c.address);

        // Each hostile page still yields exactly one link, only with cut fields.
        ASSERT_EQ(links.size(), 1u);
        ExpectCutAtCharacter(links[0].format, c.formatPrefix, c.filler, kMaxFormatBytes);
        ExpectCutAtCharacter(links[0].extension, c.extensionPrefix, c.filler, kMaxExtensionBytes);
    }
}

TEST_F(HostilePageTest, TextsInALegacyEncodingKeepTheirLetters) {
    // "Café au lait" in Latin-1: the é is one byte that UTF-8 never has alone.
    const std::string latin1 = "Caf\xE9 au lait";
    const std::string utf8 = "Caf\xC3\xA9 au lait";
    const struct {
        const char* name;
        const char* address;
        const char* host;
        const char* path;
        std::string page;
        // An empty title or url means that field is not checked for the case.
        std::string title, format, extension, url;
    } cases[] = {
        {"YouTube title", "http://www.youtube.com/watch?v=vid42", "www.youtube.com", "/watch",
         With(Fixture("youtube_watch.html"), "Cats: the movie? Part 1 - YouTube",
              latin1 + " - YouTube"),
         utf8, "1280x720 mp4", ".mp4", ""},
        {"Dailymotion title", "http://www.dailymotion.com/video/x7abc", "www.dailymotion.com",
         "/video/x7abc",
         With(Fixture("dailymotion_video.html"), "Surf: big waves? | Dailymotion", latin1), utf8,
         "mp4", ".mp4", ""},
        {"link service label and address", "http://www.clips.example/v/1",
         "www.linkservice.example", "/get/",
         "<html><body><ul>\n<li><a href=\"http://cdn.example/" + latin1 + "\">Download</a>" +
             latin1 +
             "<span>1 MB</span> <strong>.mp\xE9</strong></li>\n"
             "</ul></body></html>",
         "", utf8, ".mp\xC3\xA9", "http://cdn.example/Caf%E9 au lait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ServePath(c.host, c.path, FakeResponse::Text(c.page));

        const std::vector<Link> links = Links(c.address);

        ASSERT_FALSE(links.empty());
        if (!c.title.empty()) {
            EXPECT_EQ(links[0].title, c.title);
        }
        EXPECT_EQ(links[0].format, c.format);
        EXPECT_EQ(links[0].extension, c.extension);
        if (!c.url.empty()) {
            EXPECT_EQ(links[0].url, c.url);
        }
        // Every link, not only the first, must come out with well-formed UTF-8 in title, format
        // and url.
        for (const Link& link : links) {
            EXPECT_TRUE(IsUtf8(link.title));
            EXPECT_TRUE(IsUtf8(link.format));
            EXPECT_TRUE(IsUtf8(link.url));
        }
    }
}

TEST(LenientUtf8, ReadsStrayBytesAsLatin1AndKeepsWellFormedText) {
    // Well-formed sequences pass unchanged. Each stray byte b becomes the UTF-8 for code point b,
    // so 0xE9 gives C3 A9, 0x94 gives C2 94 and 0xFF gives C3 BF. The cut-short "\xE7\x94" thus
    // becomes two converted bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\xF0\x9F\x8E\xAC clip", "\xF0\x9F\x8E\xAC clip"},
        // A sequence cut short, an overlong form and a surrogate are stray bytes.
        {"a\xE7\x94", "a\xC3\xA7\xC2\x94"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LenientUtf8(c.first), c.second) << c.first;
        // Text that is already well-formed passes EscapeStrayBytes unchanged.
        EXPECT_EQ(EscapeStrayBytes(c.second), c.second) << c.second;
    }
    // Only the lone 0xE9 is escaped; the valid pair after it stays.
    EXPECT_EQ(EscapeStrayBytes("http://a/\xE9\xC3\xA9"), "http://a/%E9\xC3\xA9");
}

TEST_F(HostilePageTest, AStreamMapOfAMillionEntriesGivesItsFirstOnesInOrder) {
    std::string map;
    // kMaxLinksPerList + 5 real entries alternating itag 18 and 22, so the list cap, not the map's
    // end, stops the reading.
    for (size_t i = 0; i < kMaxLinksPerList + 5; ++i)
        map += "url%3Dhttp%253A%252F%252Fmedia.fixture.example%252F" + std::to_string(i) +
               "\\u0026itag%3D" + (i % 2 == 0 ? "18" : "22") + ",";
    // 1048576 trailing commas add about a million empty entries after the real ones.
    map.append(1u << 20, ',');
    net.ServePath("www.youtube.com", "/watch",
                  FakeResponse::Text("\"url_encoded_fmt_stream_map\": \"" + map + "\""));

    const std::vector<Link> links = Links("http://www.youtube.com/watch?v=vid42");

    ASSERT_EQ(links.size(), kMaxLinksPerList);
    for (size_t i = 0; i < links.size(); ++i) {
        ASSERT_EQ(links[i].url, "http://media.fixture.example/" + std::to_string(i) + "&signature=")
            << i;
        // itag 18 maps to "640x360 mp4" and itag 22 to "1280x720 mp4", so the labels also show
        // each link still matches its own entry.
        ASSERT_EQ(links[i].format, i % 2 == 0 ? "640x360 mp4" : "1280x720 mp4") << i;
    }
}

TEST(SplitFirst, GivesTheFirstPiecesOfHqSplit) {
    const struct {
        std::string text;
        std::string separator;
        size_t limit;
    } cases[] = {
        {"a,b,c", ",", 2}, {"a,b,c", ",", 3}, {"a,b,c", ",", 10},          {"a,", ",", 5},
        {",", ",", 1},     {"", ",", 3},      {"a\\u0026b", "\\u0026", 5}, {"a,b", ",", 0},
        {"abc", "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.separator + " / " + std::to_string(c.limit));
        std::vector<std::string> all, first;
        HqSplit(c.text, c.separator, all);
        // Cutting HqSplit's full result to `limit` gives the pieces SplitFirst must produce.
        if (all.size() > c.limit) all.resize(c.limit);
        SplitFirst(c.text, c.separator, c.limit, first);
        EXPECT_EQ(first, all);
    }
}

}  // namespace
