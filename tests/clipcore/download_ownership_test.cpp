// A download's hold on its file: one download writes it at a time, and what a
// download that died left beside it is cleared by the next one.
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
// At 2000000 bytes per second this body takes about 0.75 s, leaving time for a second download to
// start while the first is still writing.
const uint64_t kSize = 1500000;

class DownloadOwnership : public transfertest::NetTest {
  protected:
    void SetUp() override {
        // dir.File with an empty name gives the folder itself.
        folder = dir.File("");
        path = dir.File("clip.mp4");
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // directory_iterator yields names in no set order, so results are compared only when a
        // single entry is expected.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The first name in the folder other than the download's file; empty
    // when there is none by the deadline.
    std::string WaitForTemporary() const {
        // Polls every 5 ms for up to 10 s.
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

TEST_F(DownloadOwnership, ASecondDownloadOfAFileBeingWrittenFailsAtOnceAndChangesNothing) {
    // BodyFlows: the hook has reported more bytes than were on disk. ReplacementPending: a second
    // entry exists beside the file. ReplacementInPlace: progress is past the old size and the
    // folder is back to one entry.
    enum class When { kBodyFlows, kReplacementPending, kReplacementInPlace };
    const struct {
        const char* name;
        uint64_t onDisk;  // the first download resumes these bytes ('o's when it replaces)
        bool ignoreRange;
        When when;   // when the second one starts
        int resume;  // the second one's resume
    } cases[] = {
        {"fresh download, the second resumes", 0, false, When::kBodyFlows, 1},
        {"fresh download, the second starts over", 0, false, When::kBodyFlows, 0},
        {"resumed download, the second starts over", 300000, false, When::kBodyFlows, 0},
        {"a whole answer beside the file, the second resumes", 500000, true,
         When::kReplacementPending, 1},
        {"a whole answer beside the file, the second starts over", 500000, true,
         When::kReplacementPending, 0},
        {"a whole answer in the file's place, the second starts over", 500000, true,
         When::kReplacementInPlace, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto slow = FakeResponse::Generated(kSize);
        slow.bytesPerSecond = 2000000;
        // With ignoreRange the server always sends the whole body; the 'o' bytes on disk then show
        // whether the file was fully replaced, since any 'o' left would fail the final comparison.
        slow.ignoreRange = c.ignoreRange;
        net.Serve(kHost, "/clip.mp4", slow);
        net.ClearRequests();
        // Removes the file the previous case left.
        std::filesystem::remove(path);
        const std::string partial =
            c.ignoreRange ? std::string(c.onDisk, 'o') : GeneratedBody(0, c.onDisk);
        if (c.onDisk > 0) WriteAll(path, partial);

        Hook first;
        // Written by the thread and read only after join.
        int firstResult = -1;
        std::thread writer([&] {
            firstResult =
                VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, &first, Hook::Callback);
        });
        // Wait until the first download is where the case wants it.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        bool ready = false;
        while (!ready && Clock::now() < deadline) {
            const auto calls = first.Calls();
            const double done = calls.empty() ? 0 : calls.back().done;
            switch (c.when) {
                case When::kBodyFlows:
                    ready = done > c.onDisk;
                    break;
                case When::kReplacementPending:
                    ready = Entries().size() > 1;
                    break;
                case When::kReplacementInPlace:
                    ready = done > c.onDisk && Entries().size() == 1;
                    break;
            }
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Read while the first download is still writing, so after may be longer than before; the
        // check is only that these bytes survive unchanged.
        const std::string before = ReadAll(path);
        Hook second;

        const int secondResult =
            VazaCurl::DownloadVideo(kUrl, path.c_str(), c.resume, proxy, &second, Hook::Callback);

        const std::string after = ReadAll(path);
        writer.join();
        EXPECT_TRUE(ready) << "the first download never got there";
        // The second call must return 2 without calling its hook or sending a request.
        EXPECT_EQ(secondResult, 2);
        EXPECT_TRUE(second.Calls().empty()) << "the second download reported";
        EXPECT_GE(after.size(), before.size()) << "the second download cut the file";
        EXPECT_TRUE(after.compare(0, before.size(), before) == 0) << "bytes changed";
        EXPECT_EQ(net.HttpRequests().size(), 1u) << "the second download sent a request";
        EXPECT_EQ(firstResult, 0);
        EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize)) << ReadAll(path).size() << " bytes";
        // The first download still finishes with the whole body and leaves nothing beside the
        // file.
        EXPECT_EQ(Entries(), std::vector<std::string>{"clip.mp4"});
    }
}

TEST_F(DownloadOwnership, TheNextDownloadClearsWhatAKilledReplacementLeft) {
    // A server that ignores the range and stops short of the old size: the
    // whole answer stays beside the partial file until the process dies.
    auto stalling = FakeResponse::Generated(kSize);
    stalling.ignoreRange = true;
    // The stall at 100000 bytes is short of the 300000 already on disk, so the whole answer never
    // takes the file's place and stays beside it.
    stalling.stallAfterBytes = 100000;
    net.Serve(kHost, "/clip.mp4", stalling);
    const std::string partial = GeneratedBody(0, 300000);
    WriteAll(path, partial);

    // A separate process so the download can be killed with no chance to clean up; the child
    // leaves with _exit so the parent's test state is not torn down in it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int result = VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, nullptr, nullptr);
        ::_exit(result);
    }
    // The child is killed only after its temporary file appears, or after the 10 s wait runs out.
    const std::string temporary = WaitForTemporary();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(temporary.empty()) << "no replacement began";
    ASSERT_TRUE(std::filesystem::exists(temporary)) << "the killed download left nothing";
    // The partial file is untouched by the killed download.
    EXPECT_TRUE(ReadAll(path) == partial);

    // Long enough ago that no living download could still be about to lock it.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Moves the leftover's modification time an hour back.
    std::filesystem::last_write_time(temporary, old);
    // Served again with ranges honored, so the next download can resume normally.
    net.Serve(kHost, "/clip.mp4", FakeResponse::Generated(kSize));
    Hook hook;

    EXPECT_EQ(VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, &hook, Hook::Callback), 0);

    // The next download removes the leftover and completes the file.
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(Entries(), std::vector<std::string>{"clip.mp4"});
    EXPECT_TRUE(ReadAll(path) == GeneratedBody(0, kSize)) << ReadAll(path).size() << " bytes";
}

}  // namespace
