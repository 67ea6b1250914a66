// A download's hold on its file: what a download that died left beside it is
// cleared by the next one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::GeneratedBody;
using transfertest::Hook;
using transfertest::ReadAll;
using transfertest::WriteAll;
using Clock = std::chrono::steady_clock;

const char* const kHost = "media.video.test";
const char* const kUrl = "http://media.video.test/clip.mp4";
const uint64_t kSize = 1500000;

class DownloadOwnership : public transfertest::NetTest {
  protected:
    void SetUp() override {
        folder = dir.File("");
        path = dir.File("clip.mp4");
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The first name in the folder other than the download's file; empty
    // when there is none by the deadline.
    std::string WaitForTemporary() const {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            for (const auto& name : Entries())
                if (name != "clip.mp4") return dir.File(name);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::string();
    }

    std::string folder;
    std::string path;
};

TEST_F(DownloadOwnership, TheNextDownloadClearsWhatAKilledReplacementLeft) {
    // A server that ignores the range and stops short of the old size: the
    // whole answer stays beside the partial file until the process dies.
    auto stalling = FakeResponse::Generated(kSize);
    stalling.ignoreRange = true;
    stalling.stallAfterBytes = 100000;
    net.Serve(kHost, "/clip.mp4", stalling);
    const std::string partial = GeneratedBody(0, 300000);
    WriteAll(path, partial);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int result = VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, nullptr, nullptr);
        ::_exit(result);
    }
    const std::string temporary = WaitForTemporary();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(temporary.empty()) << "no replacement began";
    ASSERT_TRUE(std::filesystem::exists(temporary)) << "the killed download left nothing";
    EXPECT_TRUE(ReadAll(path) == partial);

    // Long enough ago that no living download could still be about to lock it.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(temporary, old);
    net.Serve(kHost, "/clip.mp4", FakeResponse::Generated(kSize));
    Hook hook;

    EXPECT_EQ(VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, &hook, Hook::Callback), 0);

    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(Entries(), std::vector<std::string>{"clip.mp4"});
    EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize)) << ReadAll(path).size() << " bytes";
}

}  // namespace
