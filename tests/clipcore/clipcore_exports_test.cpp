// The shared library as the program sees it: loaded at run time, reached only
// through its two exported functions and the record of operations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "clipcore/clipcore.h"
#include "tests/clipcore/scraper_test_support.h"

using scrapertest::Fixture;
using scrapertest::PictureBytes;
using testsupport::FakeResponse;

namespace {

// Both the symbol listing and dlopen use this one path, so they examine the same file.
std::string LibraryPath() { return CLIPCORE_LIBRARY_PATH; }

TEST(ClipcoreExports, SharedLibraryExportsExactlyTheTwoEntryPoints) {
    // With -D and --defined-only, nm prints only dynamic symbols the library defines itself, one
    // per line as address, type letter and name, so imports never reach the comparison; the quotes
    // keep a path containing spaces as one argument.
    const std::string command = "nm -D --defined-only '" + LibraryPath() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line that does not give all three fields is skipped instead of adding a partial name.
        if (fields >> address >> type >> name) names.insert(name);
    }
    // pclose gives nm's exit status; a nonzero status means the listing is unreliable, so the test
    // stops before comparing names.
    ASSERT_EQ(pclose(pipe), 0) << command;
    // An exact set comparison: any extra exported symbol fails the test, as does a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"CreateClipcoreService", "FreeClipcoreService"}));
}

class SharedLibraryTest : public scrapertest::NetTest {
  protected:
    void SetUp() override {
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // partway through a test; RTLD_LOCAL keeps the library's symbols out of the global scope,
        // leaving dlsym as the only way in.
        library_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        create_ =
            reinterpret_cast<DownloadService* (*)()>(dlsym(library_, "CreateClipcoreService"));
        free_ =
            reinterpret_cast<void (*)(DownloadService*)>(dlsym(library_, "FreeClipcoreService"));
        ASSERT_NE(create_, nullptr);
        ASSERT_NE(free_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, so the handle may still be null
        // here.
        if (library_ != nullptr) dlclose(library_);
    }

    void* library_ = nullptr;
    DownloadService* (*create_)() = nullptr;
    void (*free_)(DownloadService*) = nullptr;
};

TEST_F(SharedLibraryTest, AddressBecomesLinksAndALinkBecomesAFile) {
    const char* page = "http://www.youtube.com/watch?v=vid42";
    net.ServePath("www.youtube.com", "/watch", FakeResponse::Text(Fixture("youtube_watch.html")));
    net.Serve("i.ytimg.com", "/vi/vid42/default.jpg",
              FakeResponse::Text(PictureBytes("vid42"), "image/jpeg"));
    net.ServePath("media.fixture.example", "/videoplayback", FakeResponse::Generated(300000));
    const std::string thumb = scratch.Path("1700000000.jpeg");
    const std::string video = scratch.Path("Cats the movie Part 1(1).mp4");

    DownloadService* service = create_();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetVideoWebType(page), 0u);

    // The program hands in its service pointer; the library must not care.
    ClipcoreUrl* links =
        service->GetVideoUrl(service, page, thumb.c_str(), proxy, nullptr, nullptr);
    ASSERT_NE(links, nullptr);
    EXPECT_STREQ(links->title, "Cats the movie Part 1");
    EXPECT_STREQ(links->format, "1280x720 mp4");
    EXPECT_EQ(scrapertest::ReadFile(thumb), PictureBytes("vid42"));

    const int result = service->DownloadVideo(nullptr, page, links->url, video.c_str(), 1, proxy,
                                              nullptr, nullptr);
    EXPECT_EQ(result, CLIPCORE_DOWNLOAD_DONE);
    EXPECT_TRUE(scrapertest::ReadFile(video) == testsupport::GeneratedBody(0, 300000));
    const auto media = RequestsTo("media.fixture.example");
    ASSERT_EQ(media.size(), 1u);
    // Exactly one media request, carrying the query assembled from the served page.
    EXPECT_EQ(media[0].target, "/videoplayback?id=vid42&itag=22&key=yt1&signature=AB12.CD34");

    // The link list is released through the service while the service still exists; only then is
    // the service handed back to the library's own release function.
    EXPECT_EQ(service->FreeUrlList(links), 0);
    free_(service);
}

}  // namespace
