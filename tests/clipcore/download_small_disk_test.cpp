// Downloads onto a disk that fills up after the first writes succeeded: a
// small tmpfs mounted in a mount namespace of the test's own thread, so that
// nothing outside the test sees it.
#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "clipcore/vaza_curl.h"
#include "tests/clipcore/transfer_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::GeneratedBody;
using transfertest::Hook;
using transfertest::ReadAll;
using transfertest::WriteAll;

const char* const kUrl = "http://media.video.test/clip.mp4";
const uint64_t kDiskBytes = 1536 * 1024;
const uint64_t kFileBytes = 4 * 1024 * 1024;

// Runs `work` on a thread of its own that sees a tmpfs of `bytes` mounted at
// `folder`. Returns why that was not possible, empty when `work` ran.
std::string WithSmallDisk(const std::string& folder, uint64_t bytes,
                          const std::function<void()>& work) {
    std::string problem;
    std::thread thread([&] {
        // A mount namespace of this thread alone, whose mounts do not
        // propagate back; it goes away with the thread.
        if (::unshare(CLONE_NEWNS) != 0) {
            problem = std::string("unshare: ") + std::strerror(errno);
            return;
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            problem = std::string("private mounts: ") + std::strerror(errno);
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            problem = std::string("mount tmpfs: ") + std::strerror(errno);
            return;
        }
        work();
        ::umount2(folder.c_str(), MNT_DETACH);
    });
    thread.join();
    return problem;
}

class SmallDisk : public transfertest::NetTest {};

TEST_F(SmallDisk, AWriteThatFailsAfterGoodOnesFailsTheDownloadAndKeepsAPrefix) {
    auto whole = FakeResponse::Generated(kFileBytes);
    whole.ignoreRange = true;  // over a partial file: a whole answer that must replace it
    net.Serve("media.video.test", "/clip.mp4", whole);
    const std::string folder = dir.File("disk");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/clip.mp4";

    const struct {
        const char* name;
        bool withHook;      // reports flush the file in smaller writes
        uint64_t partial;   // bytes on disk before the download
        bool keepsPartial;  // the disk fills before the new body passes them
    } cases[] = {
        {"no hook", false, 0, false},
        {"with a hook", true, 0, false},
        {"a whole answer over a partial file", true, 600 * 1024, false},
        {"no room for a whole answer over a partial file", true, 1000 * 1024, true},
    };
    const std::string problem = WithSmallDisk(folder, kDiskBytes, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove(path);
            const std::string before = GeneratedBody(0, c.partial);
            if (c.partial > 0) WriteAll(path, before);
            Hook hook;
            const int result = VazaCurl::DownloadVideo(kUrl, path.c_str(), 1, proxy, &hook,
                                                       c.withHook ? Hook::Callback : nullptr);
            EXPECT_EQ(result, 2);
            const std::string kept = ReadAll(path);
            EXPECT_GE(kept.size(), c.partial) << "no good byte lost";
            EXPECT_LE(kept.size(), kDiskBytes);
            if (c.keepsPartial) {
                EXPECT_EQ(kept.size(), c.partial);
            }
            EXPECT_TRUE(kept == GeneratedBody(0, kept.size())) << "a prefix of the served file";
            for (const auto& call : hook.Calls()) {
                EXPECT_LE(call.done, static_cast<double>(kept.size()));
                EXPECT_FALSE(call.total > 0 && call.done >= call.total);
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                    std::filesystem::directory_iterator()),
                      1)
                << "no temporary left";
        }
    });
    if (!problem.empty()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << problem << ")";
}

}  // namespace
