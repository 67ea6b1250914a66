// Pause in place: while the caller's hook answers -2 no bytes arrive, and its
// 1 lets the transfer go on to the end; for a file download and a page fetch.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::GeneratedBody;
using transfertest::ReadAll;
using Clock = std::chrono::steady_clock;

const uint64_t kSize = 1000000;
const char* const kUrl = "http://media.video.test/clip.mp4";

// Answers -2 from the first report with bytes on, for at least half a second
// and three calls, then 1 once, then 0. Remembers what it was told while
// paused. Answers -1 after a deadline, so that a transfer that never goes on
// again cannot hang the test.
class PausingHook {
  public:
    static int Callback(void* user, double done, double total, int) {
        return static_cast<PausingHook*>(user)->Answer(done, total);
    }

    int Answer(double done, double) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        if (now - start_ > std::chrono::seconds(15)) return -1;
        last_ = done;
        switch (phase_) {
            case Phase::kRunning:
                if (done <= 0) return 0;
                phase_ = Phase::kPaused;
                pausedAt_ = now;
                pausedDone_ = done;
                return -2;
            case Phase::kPaused:
                doneWhilePaused_.push_back(done);
                if (now - pausedAt_ < std::chrono::milliseconds(500) || doneWhilePaused_.size() < 3)
                    return -2;
                phase_ = Phase::kContinued;
                return 1;
            case Phase::kContinued:
                return 0;
        }
        return 0;
    }

    double PausedDone() const { return pausedDone_; }
    std::vector<double> DoneWhilePaused() const { return doneWhilePaused_; }
    double LastDone() const { return last_; }

  private:
    enum class Phase { kRunning, kPaused, kContinued };
    std::mutex mutex_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point pausedAt_;
    Phase phase_ = Phase::kRunning;
    double pausedDone_ = 0;
    double last_ = 0;
    std::vector<double> doneWhilePaused_;
};

struct PauseCase {
    const char* name;
    // Runs the transfer of kUrl with the hook and returns its result (0 for
    // success) and the bytes it received.
    std::function<int(const ProxyData* proxy, const std::string& scratchFile, PausingHook& hook,
                      std::string& received)>
        run;
};

const PauseCase kCases[] = {
    {"file download",
     [](const ProxyData* proxy, const std::string& file, PausingHook& hook, std::string& received) {
         const int result =
             VazaCurl::DownloadVideo(kUrl, file.c_str(), 0, proxy, &hook, PausingHook::Callback);
         received = ReadAll(file);
         return result;
     }},
    {"page fetch",
     [](const ProxyData* proxy, const std::string&, PausingHook& hook, std::string& received) {
         return VazaCurl::DownloadHtml(kUrl, proxy, 30, received, &hook, PausingHook::Callback,
                                       true);
     }},
};

using PauseInPlace = transfertest::NetTest;

TEST_F(PauseInPlace, NoBytesArriveWhilePausedAndContinuingCompletes) {
    auto paced = FakeResponse::Generated(kSize);
    paced.bytesPerSecond = 1000000;
    net.Serve("media.video.test", "/clip.mp4", paced);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        PausingHook hook;
        std::string received;

        EXPECT_EQ(c.run(proxy, dir.File("clip.mp4"), hook, received), 0);

        EXPECT_TRUE(received == GeneratedBody(0, kSize)) << received.size() << " bytes";
        EXPECT_EQ(hook.LastDone(), kSize);
        const auto whilePaused = hook.DoneWhilePaused();
        ASSERT_GE(whilePaused.size(), 3u);
        EXPECT_LT(hook.PausedDone(), kSize);
        for (double done : whilePaused) EXPECT_EQ(done, hook.PausedDone()) << "a byte arrived";
    }
}

}  // namespace
