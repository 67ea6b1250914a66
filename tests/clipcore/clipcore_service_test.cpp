/*
 * Checks the service's two dispatch points: the factory that picks a scraper object from a page
 * address, and the free DownloadVideo function that writes a media address into a local file. The
 * factory test compares the dynamic type of each created object, including for empty and null
 * addresses. The download tests serve a generated body on the NetTest fixture's network, write a
 * starting file in the scratch folder, then check the file's final bytes, the result code and the
 * requests the network recorded.
 */
#include "clipcore/clipcore_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "clipcore/aol_video.h"
#include "clipcore/break_video.h"
#include "clipcore/dailymotion_video.h"
#include "clipcore/metacafe_video.h"
#include "clipcore/other_video.h"
#include "clipcore/vimeo_video.h"
#include "clipcore/youtube_video.h"
#include "tests/clipcore/scraper_test_support.h"

using testsupport::FakeResponse;

namespace {

TEST(ScraperFactory, CreatesTheScraperOfTheAddressSite) {
    const struct {
        const char* address;
        const std::type_info& scraper;
    } cases[] = {
        {"http://www.youtube.com/watch?v=abc", typeid(YoutubeVideo)},
        {"http://www.dailymotion.com/video/x7abc", typeid(DailymotionVideo)},
        {"http://www.metacafe.com/watch/10042/", typeid(MetacafeVideo)},
        {"http://vimeo.com/441552", typeid(VimeoVideo)},
        {"http://www.break.com/video/dog-2451234", typeid(BreakVideo)},
        {"http://on.aol.com/video/saves-123400599", typeid(AolVideo)},
        {"http://www.clips.example/v/1", typeid(OtherVideo)},
        {"", typeid(OtherVideo)},
        {nullptr, typeid(OtherVideo)},
    };
    for (const auto& c : cases) {
        // The factory must return an object even for empty and null addresses; unique_ptr deletes
        // it through ObjectVideo.
        std::unique_ptr<ObjectVideo> scraper(GetzarodivoruzazType(c.address));
        ASSERT_NE(scraper, nullptr);
        // typeid on the dereferenced object gives its most-derived type, because ObjectVideo is
        // polymorphic, so a plain base object would not match.
        EXPECT_EQ(typeid(*scraper), c.scraper) << (c.address ? c.address : "(null)");
    }
}

class DownloadDispatchTest : public scrapertest::NetTest {};

TEST_F(DownloadDispatchTest, ResumeContinuesAPartialFileAndZeroStartsAfresh) {
    const uint64_t size = 50000;
    const std::string whole = testsupport::GeneratedBody(0, size);
    net.ServePath("media.fixture.example", "/videoplayback", FakeResponse::Generated(size));
    // Resume: the file holds the body's first 20000 bytes, the request asks for bytes=20000-, and
    // the remaining 30000 complete the 50000. Restart: 30000 'x' bytes must be replaced entirely,
    // and the request carries no Range.
    const struct {
        const char* name;
        int resume;
        std::string before;       // the file's bytes before the call
        const char* rangeHeader;  // what the request asks for
    } cases[] = {
        {"resume", 1, whole.substr(0, 20000), "bytes=20000-"},
        {"restart", 0, std::string(30000, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the record so the single-request check counts only this case's request.
        net.ClearRequests();
        const std::string file = scratch.Path(c.name);
        scrapertest::WriteFile(file, c.before);

        const int result = DownloadVideo(nullptr, "http://www.youtube.com/watch?v=vid42",
                                         "http://media.fixture.example/videoplayback?id=vid42",
                                         file.c_str(), c.resume, proxy, nullptr, nullptr);

        EXPECT_EQ(result, CLIPCORE_DOWNLOAD_DONE);
        EXPECT_TRUE(scrapertest::ReadFile(file) == whole) << "file differs from the served body";
        const auto gets = RequestsTo("media.fixture.example");
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0].Header("Range"), c.rangeHeader);
    }
}

// Returns -1 on every call, so the download is stopped at its first progress report.
int AbortAtOnce(void*, double, double, int) { return -1; }

TEST_F(DownloadDispatchTest, HookAbortGivesTwoAndKeepsTheBytesOnDisk) {
    // A 20 MiB body, far more than can arrive before the hook's first call.
    net.ServePath("media.fixture.example", "/videoplayback", FakeResponse::Generated(20u << 20));
    const std::string file = scratch.Path("partial");
    const std::string before = testsupport::GeneratedBody(0, 1000);
    scrapertest::WriteFile(file, before);

    const int result = DownloadVideo(nullptr, "http://www.clips.example/v/1",
                                     "http://media.fixture.example/videoplayback", file.c_str(), 1,
                                     proxy, nullptr, AbortAtOnce);

    EXPECT_EQ(result, CLIPCORE_DOWNLOAD_FAILED);
    const std::string after = scrapertest::ReadFile(file);
    // Only the first 1000 bytes are compared, because the file may have grown before the abort.
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the bytes already there are kept";
}

TEST_F(DownloadDispatchTest, UnopenableFileGivesFourWithoutARequest) {
    const int result =
        DownloadVideo(nullptr, "http://www.youtube.com/watch?v=vid42",
                      "http://media.fixture.example/videoplayback",
                      scratch.Path("missing-folder/file").c_str(), 0, proxy, nullptr, nullptr);

    EXPECT_EQ(result, CLIPCORE_DOWNLOAD_NOT_OPENED);
    // No recorded request shows the file is opened before anything is fetched.
    EXPECT_TRUE(net.Requests().empty());
}

}  // namespace
