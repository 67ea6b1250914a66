// The new version of a partial file: durable before it takes the file's place,
// and its leftovers swept only when no living download can own them.
#include "clipcore/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/clipcore/transfer_fixture.h"

namespace {

using transfertest::ReadAll;
using transfertest::ScratchDir;
using transfertest::WriteAll;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets a file's access and modification times `seconds` into the past.
void BackDate(const std::string& path, int seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(ReplacementFileTest, TheNewVersionIsOnDiskBeforeItTakesTheFilesPlace) {
    ScratchDir dir;
    const std::string target = dir.File("clip.mp4");
    WriteAll(target, "old bytes");
    struct Sync {
        bool folder;        // a folder was synced, not a file
        off_t size;         // the synced file's size then
        std::string named;  // what the target's name held then
    };
    std::vector<Sync> syncs;
    auto replacement = ReplacementFile::Create(target, [&](int fd) {
        struct stat st;
        EXPECT_EQ(::fstat(fd, &st), 0);
        syncs.push_back({S_ISDIR(st.st_mode), st.st_size, ReadAll(target)});
        return 0;
    });
    ASSERT_TRUE(replacement);
    const std::string bytes(300000, 'n');
    ASSERT_TRUE(replacement->File().Append(bytes.data(), bytes.size()));

    ASSERT_TRUE(replacement->Replace());

    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_EQ(syncs[0].size, static_cast<off_t>(bytes.size())) << "every byte, none in a buffer";
    EXPECT_EQ(syncs[0].named, "old bytes") << "synced before the rename";
    EXPECT_TRUE(syncs[1].folder) << "the rename is made durable too";
    EXPECT_TRUE(syncs[1].named == bytes);
    EXPECT_TRUE(replacement->File().Close());
    EXPECT_TRUE(ReadAll(target) == bytes);
}

TEST(ReplacementFileTest, AFailedSyncLeavesTheFileAsItWas) {
    ScratchDir dir;
    const std::string target = dir.File("clip.mp4");
    WriteAll(target, "old bytes");
    {
        auto replacement = ReplacementFile::Create(target, [](int) { return -1; });
        ASSERT_TRUE(replacement);
        ASSERT_TRUE(replacement->File().Append("new", 3));
        EXPECT_FALSE(replacement->Replace());
        EXPECT_FALSE(replacement->Replaced());
    }
    EXPECT_EQ(ReadAll(target), "old bytes");
    EXPECT_EQ(Names(dir.File("")), std::vector<std::string>{"clip.mp4"});
}

TEST(ReplacementFileTest, TheSweepTakesOnlyStaleUnlockedTemporariesOfItsOwnFile) {
    ScratchDir dir;
    const std::string target = dir.File("clip.mp4");
    WriteAll(target, "partial");
    const std::string mine = ReplacementFile::TemporaryPrefix(target);
    const std::string others = ReplacementFile::TemporaryPrefix(dir.File("other.mp4"));
    ASSERT_NE(mine, others);
    const struct {
        const char* name;
        std::string path;
        bool stale;   // older than the sweep's threshold
        bool locked;  // a living download holds it
        bool removed;
    } cases[] = {
        {"stale and unlocked", mine + "a1B2c3", true, false, true},
        {"just made", mine + "d4E5f6", false, false, false},
        {"locked by its download", mine + "g7H8i9", true, true, false},
        {"another file's", others + "j0K1l2", true, false, false},
        {"not a temporary's name", mine + "toolong1", true, false, false},
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        WriteAll(c.path, "leftover");
        if (c.stale) BackDate(c.path, 3600);
        if (c.locked) {
            const int fd = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }

    ReplacementFile::RemoveStaleTemporaries(target);

    for (const auto& c : cases) {
        EXPECT_EQ(!std::filesystem::exists(c.path), c.removed) << c.name;
    }
    EXPECT_EQ(ReadAll(target), "partial");
    for (int fd : locks) ::close(fd);
}

TEST(ReplacementFileTest, TheTemporaryIsLockedWhileItLives) {
    ScratchDir dir;
    const std::string target = dir.File("clip.mp4");
    WriteAll(target, "partial");
    auto replacement = ReplacementFile::Create(target);
    ASSERT_TRUE(replacement);
    std::string temporary;
    for (const std::string& name : Names(dir.File("")))
        if (name != "clip.mp4") temporary = dir.File(name);
    ASSERT_FALSE(temporary.empty());
    EXPECT_LE(std::filesystem::path(temporary).filename().string().size(), 40u);
    BackDate(temporary, 3600);

    ReplacementFile::RemoveStaleTemporaries(target);
    EXPECT_TRUE(std::filesystem::exists(temporary)) << "a living replacement is never swept";

    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

}  // namespace
