// One running copy per user: a second start while the program runs brings the
// running copy's window to the front (or, where it cannot reach it, says in a
// message box that the program runs) and ends without touching the running
// copy's files; a copy that died never keeps the next start out. Each case
// launches the staged program as a separate process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"

namespace {

namespace fs = std::filesystem;
using apptest::LaunchedProgram;
using apptest::ReadAll;

const char* const kTitle = apptest::kProgramTitle;

// What the second start may not change: the bytes and the time of the
// configuration file, and a preview picture that no saved task shows (a
// start removes those).
struct Untouched {
    explicit Untouched(const apptest::ProgramDataHome& home)
        : config(home.ConfigFile()), preview(home.UserFolder() + "/TempJpg/1700000000.jpeg") {
        fs::create_directories(fs::path(preview).parent_path());
        std::ofstream(preview) << "not a task's preview";
        bytes = ReadAll(config);
        time = fs::last_write_time(config);
    }
    void Check() const {
        EXPECT_EQ(ReadAll(config), bytes);
        EXPECT_TRUE(fs::last_write_time(config) == time) << "the configuration was written";
        EXPECT_TRUE(fs::exists(preview)) << "an unclaimed preview was swept";
    }

    std::string config;
    std::string preview;
    std::string bytes;
    fs::file_time_type time;
};

class ProgramInstance : public testing::Test {
  protected:
    ProgramInstance() { apptest::ServeUpdateReply(net, "2.1.12"); }

    size_t UpdateRequests() const { return apptest::UpdateRequests(net); }

    // Starts a copy and waits for its window and its start-up update check.
    void StartFirst(LaunchedProgram& program) {
        const size_t before = UpdateRequests();
        ASSERT_TRUE(program.WaitForWindow(kTitle, 20000)) << "no window titled " << kTitle;
        ASSERT_TRUE(program.OwnsWindow());
        ASSERT_TRUE(apptest::WaitUntil([&] { return UpdateRequests() > before; }, 20000))
            << "the program did not start: no start-up update check";
    }

    // Waits for the end of `second` while watching that no second main
    // window comes up; the exit status, or nothing after the time.
    static std::optional<int> WaitForEnd(LaunchedProgram& second, const LaunchedProgram& first,
                                         bool* anotherWindow) {
        std::optional<int> status;
        apptest::WaitUntil(
            [&] {
                if (first.CountMappedWindows(kTitle) > 1) *anotherWindow = true;
                status = second.WaitExit(0);
                return status.has_value();
            },
            15000);
        return status;
    }

    testsupport::FakeNetwork net;
};

TEST_F(ProgramInstance, SecondStartRaisesTheRunningWindowAndEndsWithoutTouchingItsFiles) {
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    LaunchedProgram first(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));

    // Another program's window over the running one, as the user left it.
    int x = 0, y = 0;
    ASSERT_TRUE(first.WindowOrigin(&x, &y));
    apptest::CoveringWindow cover(x, y, 300, 200);
    ASSERT_TRUE(apptest::WaitUntil([&] { return !first.IsAbove(cover.id()); }, 5000));
    const Untouched untouched(home);

    LaunchedProgram second(home.path());
    bool anotherWindow = false;
    const std::optional<int> status = WaitForEnd(second, first, &anotherWindow);
    ASSERT_TRUE(status.has_value()) << "the second start did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(anotherWindow) << "a second window titled " << kTitle << " came up";
    EXPECT_TRUE(apptest::WaitUntil([&] { return first.IsAbove(cover.id()); }, 5000))
        << "the running copy's window was not raised";
    untouched.Check();
    EXPECT_EQ(UpdateRequests(), 1u) << "the second start checked for updates";

    // The running copy goes on as before and ends as usual.
    EXPECT_EQ(kill(first.pid(), 0), 0);
    first.CloseWindow();
    const std::optional<int> end = first.WaitExit(20000);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, 0);
}

TEST_F(ProgramInstance, SecondStartThatCannotReachTheRunningCopySaysItRunsAndEndsOnOk) {
    // The per-user folder lies so deep that no socket can be made there: the
    // running copy cannot be asked, so the second start says it runs.
    apptest::ProgramDataHome home(net.Port(), std::string(70, 'd'));
    ASSERT_FALSE(home.path().empty());
    ASSERT_GT(home.UserFolder().size(), 107u);
    LaunchedProgram first(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    const Untouched untouched(home);

    LaunchedProgram second(home.path());
    // The message box, captioned with the product alias, answered with OK;
    // until then the second start waits.
    ASSERT_TRUE(second.PressReturnInOtherWindow(kTitle, 20000)) << "no message box came up";
    const std::optional<int> status = second.WaitExit(15000);
    ASSERT_TRUE(status.has_value()) << "the second start did not end after OK";
    EXPECT_EQ(*status, 0);
    untouched.Check();
    EXPECT_EQ(first.CountMappedWindows(kTitle), 1);
    EXPECT_EQ(UpdateRequests(), 1u) << "the second start checked for updates";
}

// A copy that died leaves its lock file (and its socket) behind.
struct DeadCopyCase {
    const char* name;
    // The lock file is made to name this process, which is alive but holds
    // no lock: the dead copy's number now belongs to another program.
    bool numberReused;
};

class ProgramAfterDeadCopy : public ProgramInstance,
                             public testing::WithParamInterface<DeadCopyCase> {};

TEST_P(ProgramAfterDeadCopy, NextStartShowsItsWindowAndAnswersLaterStarts) {
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    {
        LaunchedProgram dead(home.path());
        ASSERT_NO_FATAL_FAILURE(StartFirst(dead));
        kill(dead.pid(), SIGKILL);
        ASSERT_TRUE(dead.WaitExit(20000).has_value());
    }
    if (GetParam().numberReused) {
        fs::path lock;
        for (const auto& entry : fs::directory_iterator(home.UserFolder())) {
            if (entry.path().extension() == ".lock") lock = entry.path();
        }
        ASSERT_FALSE(lock.empty()) << "the dead copy left no lock file";
        std::ofstream(lock, std::ios::trunc) << getpid() << '\0';
        chmod(lock.c_str(), S_IRUSR | S_IWUSR);
    }

    LaunchedProgram next(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(next));
    // And it is the copy that answers the start after it.
    LaunchedProgram later(home.path());
    bool anotherWindow = false;
    const std::optional<int> status = WaitForEnd(later, next, &anotherWindow);
    ASSERT_TRUE(status.has_value()) << "the later start did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(anotherWindow);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramAfterDeadCopy,
                         testing::Values(DeadCopyCase{"Killed", false},
                                         DeadCopyCase{"KilledAndItsNumberReused", true}),
                         [](const testing::TestParamInfo<DeadCopyCase>& info) {
                             return info.param.name;
                         });

}  // namespace
