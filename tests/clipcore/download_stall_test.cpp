// Downloads that a silent peer would hold for ever: the caller's hook is asked
// in every state of the transfer and can stop it there, and the time-outs end
// it when the caller does not.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"
#include "tests/support/silent_name_server.h"

namespace {

using testsupport::FakeResponse;
using testsupport::Framing;
using testsupport::GeneratedBody;
using transfertest::Hook;
using transfertest::ReadAll;
using transfertest::WriteAll;

const char* const kHost = "media.video.test";
const uint64_t kSize = 300000;
const uint64_t kOnDisk = 1000;    // the partial file every case resumes
const uint64_t kStallAt = 50000;  // body bytes sent before a body stalls

// Longer than a hook answered about once a second needs, shorter than the
// 20 s connect time-out, so that only the hook can have ended the transfer.
constexpr auto kDeadline = std::chrono::seconds(15);

// Where the transfer hangs.
enum class Hang {
    kNameLookup,    // the name server never answers
    kTcpConnect,    // the TCP connection never completes
    kProxyConnect,  // the proxy accepts and never answers the CONNECT
    kAnswer,        // the server takes the request and never answers
    kChunkedBody,   // a chunked body stops
    kUnsizedBody,   // a body ended by close stops, the connection stays open
    kSizedBody,     // a body with a length stops
};

struct HangCase {
    const char* name;
    Hang hang;
    uint64_t bytesArrived;  // body bytes that reach the file before the hang
    double total;           // the total the hook hears of while it hangs
};

void PrintTo(const HangCase& c, std::ostream* out) { *out << c.name; }

class StalledDownload : public transfertest::NetTest {
  protected:
    void SetUp() override {
        path = dir.File("clip.mp4");
        WriteAll(path, GeneratedBody(0, kOnDisk));
    }

    // Sets up the hang and returns the address to download; empty when the
    // hang cannot be set up here (then `why` says why).
    std::string Prepare(Hang hang, std::string& why) {
        if (hang == Hang::kNameLookup) {
            dns = std::make_unique<testsupport::SilentNameServer>();
            why = dns->Why();
            if (!dns->Ready()) return std::string();
            return std::string("http://") + testsupport::kSilentHost + "/clip.mp4";
        }
        if (hang == Hang::kTcpConnect) {
            unanswered = std::make_unique<testsupport::UnansweredPort>();
            return "http://127.0.0.1:" + std::to_string(unanswered->Port()) + "/clip.mp4";
        }
        auto response = FakeResponse::Generated(kSize);
        switch (hang) {
            case Hang::kProxyConnect:
                net.StallConnects(true);
                break;
            case Hang::kAnswer:
                response.neverAnswer = true;
                break;
            case Hang::kChunkedBody:
                response.framing = Framing::kChunked;
                response.stallAfterBytes = kStallAt;
                break;
            case Hang::kUnsizedBody:
                response.framing = Framing::kClose;
                response.stallAfterBytes = kStallAt;
                break;
            case Hang::kSizedBody:
                response.stallAfterBytes = kStallAt;
                break;
            case Hang::kNameLookup:
            case Hang::kTcpConnect:
                break;
        }
        net.Serve(kHost, "/clip.mp4", response);
        return std::string("http://") + kHost + "/clip.mp4";
    }

    // Whether the transfer has got to where it hangs, seen from a hook call.
    bool Reached(Hang hang, double done) const {
        switch (hang) {
            case Hang::kNameLookup:
                return dns->Queries() > 0;
            case Hang::kTcpConnect:
                return true;
            case Hang::kProxyConnect:
                return !net.Requests().empty();
            case Hang::kAnswer:
                return !net.HttpRequests().empty();
            default:
                return done >= kOnDisk + kStallAt;
        }
    }

    // A direct transfer for the silent name server and the unanswered port,
    // through the fake proxy else (which would look the name up itself).
    int Download(const std::string& url, Hook& hook, const DownloadLimits& limits) {
        const ProxyData* via = dns || unanswered ? nullptr : static_cast<const ProxyData*>(proxy);
        auto running = std::async(std::launch::async, [&] {
            return VazaCurl::DownloadVideo(url.c_str(), path.c_str(), 1, via, &hook, Hook::Callback,
                                           limits);
        });
        EXPECT_EQ(running.wait_for(kDeadline), std::future_status::ready)
            << "still running after " << kDeadline.count() << " s";
        return running.get();
    }

    std::string path;
    std::unique_ptr<testsupport::SilentNameServer> dns;
    std::unique_ptr<testsupport::UnansweredPort> unanswered;
};

const HangCase kHangs[] = {
    {"name lookup never answered", Hang::kNameLookup, 0, 0},
    {"TCP connect never completes", Hang::kTcpConnect, 0, 0},
    {"proxy never answers its CONNECT", Hang::kProxyConnect, 0, 0},
    {"server never answers", Hang::kAnswer, 0, 0},
    // Resumed, these bodies are pieces whose Content-Range gives the size.
    {"chunked body stalls", Hang::kChunkedBody, kStallAt, kSize},
    {"body ended by close stalls", Hang::kUnsizedBody, kStallAt, kSize},
    {"body of known length stalls", Hang::kSizedBody, kStallAt, kSize},
};

class StoppedByTheHook : public StalledDownload, public ::testing::WithParamInterface<HangCase> {};

TEST_P(StoppedByTheHook, AbortsWhereTheTransferHangsAndKeepsTheFile) {
    const HangCase& c = GetParam();
    std::string why;
    const std::string url = Prepare(c.hang, why);
    if (url.empty()) GTEST_SKIP() << "no silent name server: " << why;
    // Answered -1 only once the transfer has hung for a second: the hook must
    // still be asked after the hang has set in, not only when it begins.
    using Clock = std::chrono::steady_clock;
    Clock::time_point hungSince{};
    std::atomic<bool> aborted{false};
    Hook hook;
    hook.answer = [&](double done, double, int) {
        if (!Reached(c.hang, done)) return 0;
        if (hungSince == Clock::time_point{}) hungSince = Clock::now();
        if (Clock::now() - hungSince < std::chrono::seconds(1)) return 0;
        aborted = true;
        return -1;
    };

    EXPECT_EQ(Download(url, hook, DownloadLimits()), CLIPCORE_DOWNLOAD_FAILED);

    EXPECT_TRUE(aborted) << "the hook's -1 ended the transfer";
    EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kOnDisk + c.bytesArrived))
        << "the file holds exactly the bytes that arrived";
    const auto calls = hook.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().done, kOnDisk + c.bytesArrived);
    EXPECT_EQ(calls.back().total, c.total);
}

INSTANTIATE_TEST_SUITE_P(EveryState, StoppedByTheHook, ::testing::ValuesIn(kHangs),
                         [](const ::testing::TestParamInfo<HangCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(StalledDownload, TimeOutsEndATransferThatTheCallerLetsHang) {
    const struct {
        const char* name;
        Hang hang;
        uint64_t bytesArrived;
    } cases[] = {
        {"connect time-out", Hang::kTcpConnect, 0},
        {"connect time-out, the proxy's handshake", Hang::kProxyConnect, 0},
        {"too slow, no answer", Hang::kAnswer, 0},
        {"too slow, a stalled body", Hang::kChunkedBody, kStallAt},
    };
    DownloadLimits shortLimits;
    shortLimits.connectSeconds = 1;
    shortLimits.lowSpeedSeconds = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, GeneratedBody(0, kOnDisk));
        net.StallConnects(false);
        unanswered.reset();
        std::string why;
        const std::string url = Prepare(c.hang, why);
        // Only a watchdog: without time-outs the transfer would hang for ever.
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> aborted{false};
        Hook patient;
        patient.answer = [&](double, double, int) {
            if (std::chrono::steady_clock::now() - start < kDeadline) return 0;
            aborted = true;
            return -1;
        };

        EXPECT_EQ(Download(url, patient, shortLimits), CLIPCORE_DOWNLOAD_FAILED);

        EXPECT_FALSE(aborted) << "a time-out, not the hook, ended the transfer";
        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kOnDisk + c.bytesArrived));
    }
}

}  // namespace
