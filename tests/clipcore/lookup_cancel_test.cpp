// A cancelled link lookup stops: once the caller's hook has answered -1, no
// further request of the lookup reaches the network, whether the -1 cut a
// page short or came between two requests, and even when the hook says -1
// only once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>

#include "clipcore/clipcore_service.h"
#include "tests/clipcore/scraper_test_support.h"
#include "tests/support/silent_name_server.h"

namespace {

using scrapertest::Fixture;
using scrapertest::ListPtr;
using scrapertest::PictureBytes;
using scrapertest::ReadFile;
using testsupport::FakeResponse;

// When the caller cancels.
enum class Cancel {
    kDuringThePage,      // while the first page is still arriving
    kAfterThePage,       // at the first question once the first page is in
    kAfterTheFirstPost,  // at the first question once the service was asked
};

// Answers -1 exactly once, at the cancel point, and 0 otherwise, and notes
// how many requests the network had seen by then.
class CancellingHook {
  public:
    CancellingHook(Cancel when, const testsupport::FakeNetwork& net) : when_(when), net_(net) {}

    static int Callback(void* user, double done, double total, int) {
        return static_cast<CancellingHook*>(user)->Answer(done, total);
    }

    bool Cancelled() const { return cancelled_; }
    size_t RequestsAtCancel() const { return requestsAtCancel_; }

  private:
    int Answer(double done, double total) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_) return 0;
        bool now = false;
        switch (when_) {
            case Cancel::kDuringThePage:
                now = done > 0 && done < total;
                break;
            case Cancel::kAfterThePage:
                now = pageIn_ && done == 0 && total == 0;
                break;
            case Cancel::kAfterTheFirstPost:
                now = !net_.Requests().empty();
                break;
        }
        if (total > 0 && done == total) pageIn_ = true;
        if (!now) return 0;
        cancelled_ = true;
        requestsAtCancel_ = net_.Requests().size();
        return -1;
    }

    std::mutex mutex_;
    const Cancel when_;
    const testsupport::FakeNetwork& net_;
    bool pageIn_ = false;
    bool cancelled_ = false;
    size_t requestsAtCancel_ = 0;
};

class LookupCancel : public scrapertest::NetTest {
  protected:
    void SetUp() override {
        // Every picture, probe and page that a lookup could go on to ask for.
        net.Serve("i.ytimg.com", "/vi/vid42/default.jpg",
                  FakeResponse::Text(PictureBytes("vid42"), "image/jpeg"));
        net.ServePath("s1.dmcdn.example", "/thumb/x7abc_preview-240.jpg",
                      FakeResponse::Text(PictureBytes("dm"), "image/jpeg"));
        net.ServePath("img.aol.example", "/thumbs/123400599_1280x720.jpg",
                      FakeResponse::Text(PictureBytes("aol"), "image/jpeg"));
        net.ServePath("img.linkservice.example", "/thumb/clip77.jpg",
                      FakeResponse::Text(PictureBytes("clip77"), "image/jpeg"));
        for (const char* path : {"/6/1234006/123400599_2.mp4", "/6/1234006/123400599_4.mp4",
                                 "/6/1234006/123400599_8.mp4"})
            net.ServePath("pdl.stream.aol.com", path, FakeResponse::Text("mp4"));
        net.ServePath("www.youtube.com", "/watch",
                      FakeResponse::Text(Fixture("youtube_watch.html")));
    }
};

TEST_F(LookupCancel, NoRequestGoesOutOnceTheHookHasSaidMinusOne) {
    // A watch page that takes a while to arrive: its links come first, then
    // 300 kB of markup.
    auto slowPage = FakeResponse::Text(Fixture("youtube_watch.html") + std::string(300000, ' '));
    slowPage.bytesPerSecond = 300000;
    const struct {
        const char* name;
        const char* address;
        const char* host;  // the host of the page the lookup starts with
        const char* path;
        FakeResponse page;
        Cancel when;
    } cases[] = {
        {"YouTube page cut short: no preview", "http://www.youtube.com/watch?v=vid42",
         "www.youtube.com", "/watch", slowPage, Cancel::kDuringThePage},
        {"YouTube page in: no preview", "http://www.youtube.com/watch?v=vid42", "www.youtube.com",
         "/watch", FakeResponse::Text(Fixture("youtube_watch.html")), Cancel::kAfterThePage},
        {"YouTube page without links: no service post", "http://www.youtube.com/watch?v=vid42",
         "www.youtube.com", "/watch", FakeResponse::Text(Fixture("youtube_no_stream_map.html")),
         Cancel::kAfterThePage},
        {"Dailymotion page in: no preview", "http://www.dailymotion.com/video/x7abc",
         "www.dailymotion.com", "/video/x7abc",
         FakeResponse::Text(Fixture("dailymotion_video.html")), Cancel::kAfterThePage},
        {"AOL page in: no probe, no preview", "http://on.aol.com/video/top-10-saves-123400599",
         "on.aol.com", "/video/top-10-saves-123400599",
         FakeResponse::Text(Fixture("aol_video.html")), Cancel::kAfterThePage},
        {"Break page in: no YouTube page", "http://www.break.com/video/dog-surfs-2451234",
         "www.break.com", "/video/dog-surfs-2451234",
         FakeResponse::Text(Fixture("break_youtube_embed.html")), Cancel::kAfterThePage},
        {"Vimeo page without links: no play page, no post", "http://vimeo.com/441552?from=outro",
         "vimeo.com", "/441552", FakeResponse::Text("<title>Gone</title>"), Cancel::kAfterThePage},
        {"service answered: no preview", "http://www.clips.example/v/1", "www.linkservice.example",
         "/get/", FakeResponse::Text(Fixture("linkservice_answer.html")),
         Cancel::kAfterTheFirstPost},
        {"service found nothing: no second post", "http://www.clips.example/v/1",
         "www.linkservice.example", "/get/",
         FakeResponse::Text(Fixture("linkservice_no_links.html")), Cancel::kAfterTheFirstPost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.ServePath(c.host, c.path, c.page);
        net.ClearRequests();
        const std::string thumb = scratch.Path(std::string(c.name) + ".jpeg");
        CancellingHook hook(c.when, net);

        ListPtr list(
            GetVideoUrl(nullptr, c.address, thumb.c_str(), proxy, &hook, CancellingHook::Callback));

        EXPECT_TRUE(hook.Cancelled()) << "the hook was asked at the cancel point";
        if (!hook.Cancelled()) continue;
        const auto requests = net.Requests();
        EXPECT_EQ(requests.size(), hook.RequestsAtCancel());
        for (size_t i = hook.RequestsAtCancel(); i < requests.size(); ++i)
            ADD_FAILURE() << "after the cancel: " << requests[i].method << " " << requests[i].host
                          << requests[i].target;
        EXPECT_FALSE(scrapertest::FileExists(thumb)) << "no preview was fetched";
    }
}

// The fake network's pages under names that libcurl resolves to the loopback
// itself, without asking a name server ("*.localhost"); "{port}" stands for
// the fake network's port.
std::string LocalAddress(std::string address, int port) {
    const std::string::size_type at = address.find("{port}");
    if (at != std::string::npos) address.replace(at, 6, std::to_string(port));
    return address;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::string::size_type at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST_F(LookupCancel, ACancelDuringANameLookupThatNeverEndsStopsTheLookupAtOnce) {
    // Every request of a lookup can hang in a name lookup: the page's, but
    // also a probe's, the link service's post and the preview's after a
    // page that arrived. No proxy is used (a proxy would look the names up
    // itself): pages come straight from the fake network under "*.localhost"
    // names, and every other host is looked up from a name server that never
    // answers (30 s). The cancel comes once a name has been waited for for a
    // second; the lookup must end at once, well before the hanging request's
    // own limit (probe 10 s, post 30 s, preview 20 s). The deadline only
    // keeps the test from hanging.
    testsupport::SilentNameServer dns;
    if (!dns.Ready()) GTEST_SKIP() << "no silent name server: " << dns.Why();
    const std::string dailymotion = Fixture("dailymotion_video.html");
    const std::string picture = "http://s1.dmcdn.example/thumb/x7abc_preview-240.jpg";
    // The picture probes fine, but its download is sent on to a host whose
    // name never resolves.
    net.Handle("img.localhost", "/thumb/x7abc", [](const testsupport::RecordedRequest& request) {
        if (request.method == "HEAD") return FakeResponse::Text(PictureBytes("dm"), "image/jpeg");
        return FakeResponse::Redirect(302, "http://s1.dmcdn.silent.invalid/thumb/x7abc.jpg");
    });
    const struct {
        const char* name;
        const char* address;
        // The page the fake network serves for it, when any.
        const char* pageHost;
        const char* pagePath;
        std::string page;
        bool linksFound;  // before the hang: a cancelled lookup returns them
    } cases[] = {
        {"YouTube page (plain page fetch)", "http://www.youtube.silent.invalid/watch?v=vid42",
         nullptr, nullptr, "", false},
        {"Dailymotion page (plain page fetch)", "http://www.dailymotion.silent.invalid/video/x7",
         nullptr, nullptr, "", false},
        {"Vimeo page (page fetch with request settings)", "http://vimeo.com.silent.invalid/4415",
         nullptr, nullptr, "", false},
        {"preview probe after the page", "http://www.dailymotion.com.localhost:{port}/video/x7abc",
         "www.dailymotion.com.localhost", "/video/x7abc",
         Replaced(dailymotion, picture, "http://s1.dmcdn.silent.invalid/thumb/x7abc_p.jpg"), true},
        {"link service post after a page without links",
         "http://www.youtube.com.localhost:{port}/watch?v=vid42", "www.youtube.com.localhost",
         "/watch", Fixture("youtube_no_stream_map.html"), false},
        {"preview download after the probe",
         "http://www.dailymotion.com.localhost:{port}/video/x7abc", "www.dailymotion.com.localhost",
         "/video/x7abc",
         Replaced(dailymotion, picture, "http://img.localhost:{port}/thumb/x7abc_p"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pageHost != nullptr)
            net.ServePath(c.pageHost, c.pagePath,
                          FakeResponse::Text(LocalAddress(c.page, net.Port())));
        net.ClearRequests();
        const int queriesBefore = dns.Queries();
        using Clock = std::chrono::steady_clock;
        Clock::time_point lookingUpSince{};
        Clock::time_point cancelledAt{};
        std::atomic<bool> cancelled{false};
        struct Asker {
            std::function<int()> answer;
            static int Callback(void* user, double, double, int) {
                return static_cast<Asker*>(user)->answer();
            }
        } asker;
        asker.answer = [&] {
            if (cancelled) return -1;
            if (dns.Queries() == queriesBefore) return 0;
            if (lookingUpSince == Clock::time_point{}) lookingUpSince = Clock::now();
            if (Clock::now() - lookingUpSince < std::chrono::seconds(1)) return 0;
            cancelledAt = Clock::now();
            cancelled = true;
            return -1;
        };
        const std::string thumb = scratch.Path(std::string(c.name) + ".jpeg");
        const std::string address = LocalAddress(c.address, net.Port());

        auto lookup = std::async(std::launch::async, [&] {
            ClipcoreUrl* links = GetVideoUrl(nullptr, address.c_str(), thumb.c_str(), nullptr,
                                             &asker, Asker::Callback);
            return std::make_pair(links, Clock::now());
        });
        const bool ended = lookup.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
        const auto result = lookup.get();
        ListPtr list(result.first);

        EXPECT_TRUE(ended) << "still hanging 8 s after the start";
        EXPECT_TRUE(cancelled) << "the hook was asked while the name was looked up";
        if (cancelled) {
            EXPECT_LT(result.second - cancelledAt, std::chrono::seconds(3))
                << "the lookup went on after the -1";
        }
        if (c.pageHost != nullptr) {
            EXPECT_FALSE(RequestsTo(c.pageHost).empty()) << "the page came from the fake network";
        }
        EXPECT_EQ(list.get() != nullptr, c.linksFound);
        const bool picture = scrapertest::FileExists(thumb) && !ReadFile(thumb).empty();
        EXPECT_FALSE(picture) << "no preview was written";
    }
}

}  // namespace
