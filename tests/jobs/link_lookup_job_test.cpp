// The link lookup with the real library against the local fake network; the
// outside link service and the picture host are virtual hosts of the fake.
#include "src/jobs/link_lookup_job.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <atomic>

#include "src/foundation/task_thread.h"
#include "src/jobs/job_states.h"
#include "src/jobs/job_thread_start.h"
#include "tests/jobs/job_test_support.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"

namespace {

using testsupport::FakeResponse;

// The library's outside link service (its fixed host) and the page asked about.
constexpr const char* kServiceHost = "www.linkservice.example";
constexpr const char* kPageUrl = "http://video.example.test/watch/42";

const char* const kThreeLinks =
    "<html><body><img src=\"http://img.example.test/preview.jpg\">"
    "<a href=\"http://cdn.example.test/v/hd.mp4\">Download</a>(1280x720 mp4)<br>"
    "<strong>.mp4</strong></p>"
    "<a href=\"http://cdn.example.test/v/sd.flv\">Download</a>(640x360 flv)<br>"
    "<strong>.flv</strong></p>"
    "<a href=\"http://cdn.example.test/v/low.3gp\">Download</a>(176x144 3gp)<br>"
    "<strong>.3gp</strong></p></body></html>";

// The library's table with FreeUrlList counted, to see that every list the
// library handed out comes back.
DownloadService* gReal = nullptr;
std::atomic<int> gListsFreed{0};

int CountingFreeUrlList(const ClipcoreUrl* list) {
    if (list != nullptr) ++gListsFreed;
    return gReal->FreeUrlList(list);
}

// The library's lookup, after which the dialog closes: the list exists when
// the job sees the close. (A close during one of the lookup's requests ends
// that request, so whether a list comes back at all would be a race.)
ClipcoreUrl* LookUpThenClose(void* service, const char* pageUrl, const char* thumbPath,
                             const ProxyData* proxy, void* user, ProgressCallback progress) {
    ClipcoreUrl* list = gReal->GetVideoUrl(service, pageUrl, thumbPath, proxy, user, progress);
    kLoadBreakForClose = true;
    return list;
}

bool FailToStart(TaskThread* thread) {
    delete thread;
    return false;
}

class LinkLookupTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        gReal = CreateClipcoreService();
        table = *gReal;
        table.FreeUrlList = CountingFreeUrlList;
    }
    static void TearDownTestSuite() { FreeClipcoreService(gReal); }

    void SetUp() override {
        kDownloadService = &table;
        gListsFreed = 0;
        kLoadBreakForClose = false;
        ProxyInfo proxy;
        proxy.address = "127.0.0.1";
        proxy.port = std::to_string(net.Port());
        kConfig->SetLastProxy(proxy);
        net.Serve("img.example.test", "/preview.jpg", FakeResponse::Text("JPEGDATA", "image/jpeg"));
        dialog = new jobtest::ReportCollector(1007);
        pageUrl = kPageUrl;
    }

    void TearDown() override {
        table.GetVideoUrl = gReal->GetVideoUrl;
        SetJobThreadStarter(nullptr);
        kLoadBreakForClose = false;
        jobtest::DestroyWindow(dialog);
        kDownloadService = nullptr;
    }

    // Starts a lookup and waits until it marked its end, as the dialog's close does.
    void LookUp() {
        StartLinkLookup(&pageUrl);
        EXPECT_TRUE(testsupport::WaitFor(
            [] { return kThreadFinished[1].load(std::memory_order_acquire) == 1; }, 60000));
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return !dialog->reports.empty() && dialog->reports.back().status == 2; }));
    }

    std::vector<int> Statuses() const {
        std::vector<int> out;
        for (const auto& r : dialog->reports) out.push_back(r.status);
        return out;
    }

    static DownloadService table;
    jobtest::AppFolders folders;
    testsupport::FakeNetwork net;
    jobtest::ReportCollector* dialog = nullptr;
    wxString pageUrl;
};

DownloadService LinkLookupTest::table;

TEST_F(LinkLookupTest, FoundLinksArriveBetweenStartAndEndReports) {
    net.Serve(kServiceHost, "/get/", FakeResponse::Text(kThreeLinks));
    LookUp();

    ASSERT_EQ(Statuses(), (std::vector<int>{0, 1, 2}));
    const jobtest::Report& result = dialog->reports[1];
    // The service's title is the page's host, then the date and time.
    EXPECT_TRUE(result.title.StartsWith("video.example.test ")) << result.title;
    EXPECT_EQ(result.urls,
              wxArrayString(3, std::array<wxString, 3>{"http://cdn.example.test/v/hd.mp4",
                                                       "http://cdn.example.test/v/sd.flv",
                                                       "http://cdn.example.test/v/low.3gp"}
                                   .data()));
    EXPECT_EQ(result.formats,
              wxArrayString(
                  3, std::array<wxString, 3>{"1280x720 mp4", "640x360 flv", "176x144 3gp"}.data()));
    EXPECT_EQ(result.extensions,
              wxArrayString(3, std::array<wxString, 3>{".mp4", ".flv", ".3gp"}.data()));

    // The preview went to a time-named file in TempJpg.
    const wxFileName preview(result.imagePath);
    EXPECT_EQ(preview.GetPath(), folders.dir() + "/TempJpg");
    EXPECT_EQ(preview.GetExt(), "jpeg");
    EXPECT_TRUE(preview.GetName().IsNumber()) << preview.GetName();
    EXPECT_EQ(jobtest::ReadFile(result.imagePath), "JPEGDATA");

    // Status 0 and 2 carry nothing but their status.
    for (int i : {0, 2}) {
        EXPECT_TRUE(dialog->reports[i].title.empty());
        EXPECT_TRUE(dialog->reports[i].urls.empty());
    }
    EXPECT_EQ(gListsFreed.load(), 1);

    // Every request went through the proxy.
    for (const auto& r : net.Requests()) EXPECT_NE(r.via, testsupport::Via::kDirect) << r.host;
}

TEST_F(LinkLookupTest, ATitleInALegacyEncodingKeepsItsLetters) {
    // "Café au lait" in Latin-1, whose é is a byte that UTF-8 never has alone.
    net.ServePath("www.youtube.com", "/watch",
                  FakeResponse::Text("<title>Caf\xE9 au lait - YouTube</title>"
                                     "\"url_encoded_fmt_stream_map\": \"url%3Dhttp%253A%252F%252F"
                                     "cdn.example.test%252Fv\\u0026itag%3D18\"",
                                     "text/html; charset=ISO-8859-1"));
    pageUrl = "http://www.youtube.com/watch?v=vid42";
    LookUp();

    ASSERT_EQ(Statuses(), (std::vector<int>{0, 1, 2}));
    const jobtest::Report& result = dialog->reports[1];
    EXPECT_EQ(result.title, wxString::FromUTF8("Caf\xC3\xA9 au lait"));
    EXPECT_EQ(result.formats, wxArrayString(1, std::array<wxString, 1>{"640x360 mp4"}.data()));
}

TEST_F(LinkLookupTest, NothingFoundGivesEmptyResultReport) {
    net.Serve(kServiceHost, "/get/", FakeResponse::Text("<html>no links here</html>"));
    LookUp();

    ASSERT_EQ(Statuses(), (std::vector<int>{0, 1, 2}));
    const jobtest::Report& result = dialog->reports[1];
    EXPECT_TRUE(result.title.empty());
    EXPECT_TRUE(result.imagePath.empty());
    EXPECT_TRUE(result.urls.empty());
    EXPECT_TRUE(result.formats.empty());
    EXPECT_TRUE(result.extensions.empty());
    EXPECT_EQ(gListsFreed.load(), 0);
}

TEST_F(LinkLookupTest, TitleIsMadeSafeForFileNames) {
    // The service names the video after the page's host, so entities in
    // that text reach the title.
    pageUrl = "http://clip&quot;s&#39;.example.test/watch/42";
    net.Serve(kServiceHost, "/get/", FakeResponse::Text(kThreeLinks));
    LookUp();
    ASSERT_EQ(Statuses(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(dialog->reports[1].title.StartsWith("clip_s_.example.test "))
        << dialog->reports[1].title;
}

TEST_F(LinkLookupTest, ClosingDuringLookupSendsOnlyStartAndEndAndFreesTheList) {
    net.Serve(kServiceHost, "/get/", FakeResponse::Text(kThreeLinks));
    table.GetVideoUrl = LookUpThenClose;
    LookUp();

    EXPECT_EQ(Statuses(), (std::vector<int>{0, 2}));
    EXPECT_EQ(gListsFreed.load(), 1);
}

// A lookup whose result reaches no one takes its preview picture with it:
// nothing would ever name the file again.
TEST_F(LinkLookupTest, ClosingWhileThePictureComesLeavesNoPreviewBehind) {
    net.Serve(kServiceHost, "/get/",
              FakeResponse::Text("<html><body><img src=\"http://img.example.test/picture.jpg\">"
                                 "<a href=\"http://cdn.example.test/v/hd.mp4\">Download</a>"
                                 "(1280x720 mp4)<br><strong>.mp4</strong></p></body></html>"));
    std::atomic<bool> pictureAsked{false};
    net.Handle("img.example.test", "/picture.jpg",
               [&pictureAsked](const testsupport::RecordedRequest&) {
                   pictureAsked = true;
                   kLoadBreakForClose = true;
                   return FakeResponse::Text(std::string(64 * 1024, 'J'), "image/jpeg");
               });
    LookUp();
    EXPECT_TRUE(pictureAsked);
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 2}));
    wxArrayString left;
    if (wxDirExists(folders.dir() + "/TempJpg"))
        wxDir::GetAllFiles(folders.dir() + "/TempJpg", &left);
    EXPECT_TRUE(left.empty()) << left[0];
}

TEST_F(LinkLookupTest, LookupWhoseThreadCannotStartStillEnds) {
    SetJobThreadStarter(&FailToStart);
    EXPECT_FALSE(StartLinkLookup(&pageUrl));
    EXPECT_EQ(kThreadFinished[1].load(std::memory_order_acquire), 1);
    EXPECT_TRUE(testsupport::WaitFor([&] { return dialog->reports.size() == 2; }));
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(net.Requests().empty());
}

}  // namespace
