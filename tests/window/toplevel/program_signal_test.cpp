// The program ended by a signal, as a logout or a shutdown (SIGTERM), Ctrl+C
// in a terminal (SIGINT) or a closed terminal (SIGHUP) ends it: it closes as
// its close box closes it, without the question, so the running download
// records its progress and the settings are written back, and it exits in a
// few seconds with status 0, also when nothing at all happens in it, when
// several signals come at one moment, when its task menu is open and when the
// folder chooser shows a message box of its own. The staged program runs as a
// separate process with a saved task that a click on its status icon starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/foundation/app_util.h"
#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::LaunchedProgram;
using testsupport::FakeResponse;

const char* const kTitle = apptest::kProgramTitle;
constexpr std::uint64_t kSize = 4 * 1024 * 1024;
// The last output folder saved in the file names a folder that is gone: the
// store forgets it at start, and only its write-back at the end of the run
// puts that into the file.
const char kGoneFolder[] = "/nonexistent/clip-output";

struct SignalCase {
    const char* name;
    int signal;
    bool downloading;  // else the program sits idle, its task paused
};

class ProgramEndSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(ProgramEndSignal, ClosesInOrderRecordingTheDownloadsProgressAndTheSettings) {
    testsupport::FakeNetwork net;
    FakeResponse slow = FakeResponse::Generated(kSize);
    slow.bytesPerSecond = 256 * 1024;
    net.ServePath("media.fixture.example", "/slow", slow);
    apptest::TempDir out;
    VideoInfo task = apptest::SavedTask("running", "", out.path());
    task.Url = "http://media.fixture.example/slow";
    const std::string config =
        apptest::ConfigText(kGoneFolder, "127.0.0.1", std::to_string(net.Port()), {task});
    const wxPoint icon = apptest::StatusIconOfFirstRow(config);
    ASSERT_NE(icon, wxDefaultPosition);

    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    apptest::WriteFile(home.ConfigFile(), config);
    LaunchedProgram program(home.path());
    ASSERT_TRUE(program.WaitForWindow(kTitle, 20000)) << "no window titled " << kTitle;
    // A click that comes before the program's first idle time can be lost;
    // the update check starts at that time.
    ASSERT_TRUE(apptest::WaitUntil([&] { return !net.HttpRequests().empty(); }, 20000));
    const std::string file = out.Path("running640x360 mp4.mp4").utf8_string();
    if (GetParam().downloading) {
        // The saved task comes back paused; a click on its status icon
        // starts it.
        ASSERT_TRUE(program.ClickInWindow(icon.x, icon.y));
        ASSERT_TRUE(apptest::WaitUntil(
            [&] { return fs::exists(file) && fs::file_size(file) >= 64 * 1024; }, 20000))
            << "the download did not start";
    } else {
        // Nothing left to do in the program: no event of its own would
        // carry the close through.
        ASSERT_TRUE(apptest::WaitUntil([&] { return program.WaitsForOutsideEvents(); }, 20000));
    }

    kill(program.pid(), GetParam().signal);
    const std::optional<int> status = program.WaitExit(5000);
    ASSERT_TRUE(status.has_value()) << "the program did not end within 5 s";
    EXPECT_EQ(*status, 0);

    const std::vector<wxString> stored = apptest::StoredProcesses(home.ConfigFile());
    ASSERT_EQ(stored.size(), 1u);
    if (GetParam().downloading) {
        // The progress stored is that of the bytes on disk, which are the
        // first bytes of the file.
        const std::uint64_t done = fs::file_size(file);
        ASSERT_LT(done, kSize);
        EXPECT_EQ(apptest::ReadFile(file), testsupport::GeneratedBody(0, done));
        EXPECT_EQ(stored[0], wxString::Format("%d:", static_cast<int>(100.0 * done / kSize)) +
                                 TWGetFormatSizeFromBytes(done) + " / " +
                                 TWGetFormatSizeFromBytes(kSize));
    } else {
        EXPECT_EQ(stored[0], "");
        EXPECT_FALSE(fs::exists(file));
    }
    // The settings were written back on the way out.
    const std::string written = apptest::ReadFile(home.ConfigFile());
    EXPECT_NE(written.find("last-output-dir=\"\""), std::string::npos) << written;
    EXPECT_NE(written.find("address=\"127.0.0.1\""), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndSignal,
                         testing::Values(SignalCase{"TermWhileDownloading", SIGTERM, true},
                                         SignalCase{"IntWhileDownloading", SIGINT, true},
                                         SignalCase{"HupWhileDownloading", SIGHUP, true},
                                         SignalCase{"TermWhileIdle", SIGTERM, false}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return info.param.name;
                         });

// A program with two saved tasks, one paused part-way and one finished,
// started and idle: its start-up update check has asked.
class IdleProgram : public testing::Test {
  protected:
    void SetUp() override {
        tasks = {apptest::SavedTask("paused", "40:1.6 MB / 4.0 MB", out.path()),
                 apptest::SavedTask("finished", "100:Finished", out.path())};
        config = apptest::ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()), tasks);
        ASSERT_FALSE(home.path().empty());
        apptest::WriteFile(home.ConfigFile(), config);
    }

    // Starts the program, with the end signals in `ignored` set to be
    // ignored, and waits until it is idle with its window shown.
    std::unique_ptr<LaunchedProgram> StartIdle(const std::vector<int>& ignored = {}) {
        const size_t asked = net.HttpRequests().size();
        auto program = std::make_unique<LaunchedProgram>(home.path(), "",
                                                         apptest::EnvironmentChanges{}, ignored);
        if (!program->WaitForWindow(kTitle, 20000)) return nullptr;
        if (!apptest::WaitUntil([&] { return net.HttpRequests().size() > asked; }, 20000))
            return nullptr;
        return program;
    }

    // A later start runs and shows its one window, and closes as asked.
    void ExpectTheNextStartToShowItsWindow() {
        std::unique_ptr<LaunchedProgram> next = StartIdle();
        ASSERT_NE(next, nullptr) << "the next start shows no window";
        EXPECT_TRUE(next->OwnsWindow());
        EXPECT_EQ(next->CountMappedWindows(kTitle), 1);
        next->CloseWindow();
        const std::optional<int> nextEnd = next->WaitExit(20000);
        ASSERT_TRUE(nextEnd.has_value());
        EXPECT_EQ(*nextEnd, 0);
    }

    // Every task is in the store as it was saved.
    void ExpectTheTasksKept() const {
        const std::vector<VideoInfo> stored = apptest::StoredTasks(home.ConfigFile());
        ASSERT_EQ(stored.size(), tasks.size());
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(stored[i].Name, tasks[i].Name);
            EXPECT_EQ(stored[i].Process, tasks[i].Process);
        }
    }

    testsupport::FakeNetwork net;
    apptest::TempDir out;
    std::vector<VideoInfo> tasks;
    std::string config;
    apptest::ProgramDataHome home{net.Port()};
};

TEST_F(IdleProgram, EndSignalsThatComeTogetherEndItOnceEveryTime) {
    // A session's end sends SIGTERM and right after it SIGHUP. The program
    // is held stopped while they are sent, as a busy one is: both wait, and
    // both are handled at one moment, each on a thread of its own.
    const struct {
        const char* name;
        std::vector<int> signals;
    } cases[] = {
        {"SIGTERM and SIGHUP, as a logout sends them", {SIGTERM, SIGHUP}},
        {"SIGHUP and SIGINT", {SIGHUP, SIGINT}},
        {"all three", {SIGINT, SIGTERM, SIGHUP}},
    };
    constexpr int kRounds = 4;
    for (const auto& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            std::unique_ptr<LaunchedProgram> program = StartIdle();
            ASSERT_NE(program, nullptr) << "the program did not start";
            ASSERT_TRUE(program->Stop());
            for (int signal : c.signals) kill(program->pid(), signal);
            program->Continue();
            const std::optional<int> status = program->WaitExit(5000);
            ASSERT_TRUE(status.has_value()) << "the program did not end within 5 s";
            EXPECT_EQ(*status, 0);
            ExpectTheTasksKept();
        }
    }
}

TEST_F(IdleProgram, AnEndSignalWithTheTaskMenuOpenEndsItAndTheNextStartShowsItsWindow) {
    const wxPoint icon = apptest::StatusIconOfFirstRow(config);
    ASSERT_NE(icon, wxDefaultPosition);
    std::unique_ptr<LaunchedProgram> program = StartIdle();
    ASSERT_NE(program, nullptr) << "the program did not start";
    ASSERT_TRUE(program->RightClickInWindow(icon.x, icon.y));
    ASSERT_TRUE(apptest::WaitUntil([&] { return program->MenuShown(); }, 10000))
        << "no menu came up";

    kill(program->pid(), SIGTERM);
    const std::optional<int> status = program->WaitExit(5000);
    ASSERT_TRUE(status.has_value()) << "the program did not end within 5 s";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(program->MenuShown());
    ExpectTheTasksKept();
    ExpectTheNextStartToShowItsWindow();
}

TEST_F(IdleProgram, AnEndSignalWithTheFolderChoosersOwnBoxUpEndsItAndTheNextStartShowsItsWindow) {
    // New Task's folder button opens the toolkit's folder chooser; a file's
    // path typed into its location field makes it say "You may only select
    // folders" in a box of its own, whose loop it runs itself.
    const wxPoint newButton = apptest::NewButtonOfMainWindow(config);
    ASSERT_NE(newButton, wxDefaultPosition);
    const wxPoint folderButton = apptest::FolderButtonOfNewTask(config);
    ASSERT_NE(folderButton, wxDefaultPosition);
    const std::string file = out.Path("not-a-folder.txt").utf8_string();
    apptest::WriteFile(file, "");
    const char chooser[] = "Select a output folder";
    std::unique_ptr<LaunchedProgram> program = StartIdle();
    ASSERT_NE(program, nullptr) << "the program did not start";
    ASSERT_TRUE(program->ClickInWindow(newButton.x, newButton.y));
    ASSERT_TRUE(program->ClickInOtherWindow("New Task", folderButton.x, folderButton.y, 10000))
        << "no New Task dialog came up";
    ASSERT_TRUE(program->PressCtrlInOtherWindow(chooser, 'l', 10000))
        << "no folder chooser came up";
    ASSERT_TRUE(program->TypeInOtherWindow(chooser, file + "\n", 10000));
    ASSERT_TRUE(program->ShowsWindowOver(chooser, 10000)) << "the chooser showed no box";

    kill(program->pid(), SIGTERM);
    const std::optional<int> status = program->WaitExit(5000);
    ASSERT_TRUE(status.has_value()) << "the program did not end within 5 s";
    EXPECT_EQ(*status, 0);
    ExpectTheTasksKept();
    ExpectTheNextStartToShowItsWindow();
}

TEST_F(IdleProgram, ASignalItWasStartedToIgnoreLeavesItRunningAndTheOthersStillEndIt) {
    const struct {
        const char* name;
        std::vector<int> ignored;  // as the program was started
        int ending;                // a signal it still hears
    } cases[] = {
        {"under nohup: SIGHUP ignored", {SIGHUP}, SIGTERM},
        {"in the background of a shell without job control: SIGINT ignored", {SIGINT}, SIGHUP},
        {"both", {SIGHUP, SIGINT}, SIGTERM},
        {"SIGTERM ignored", {SIGTERM}, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LaunchedProgram> program = StartIdle(c.ignored);
        ASSERT_NE(program, nullptr) << "the program did not start";
        for (int signal : c.ignored) kill(program->pid(), signal);
        // A later start is shown the running copy's window only where that
        // copy is not ending: one that has been told to end, even by a signal
        // its event loop has not handled yet, lets the later start run instead.
        LaunchedProgram later(home.path());
        const std::optional<int> laterEnd = later.WaitExit(15000);
        ASSERT_TRUE(laterEnd.has_value()) << "the later start runs: the ignored signal ended it";
        EXPECT_EQ(*laterEnd, 0);
        EXPECT_FALSE(program->WaitExit(0).has_value()) << "an ignored signal ended the program";
        EXPECT_EQ(program->CountMappedWindows(kTitle), 1);

        kill(program->pid(), c.ending);
        const std::optional<int> status = program->WaitExit(5000);
        ASSERT_TRUE(status.has_value()) << "the program did not end within 5 s";
        EXPECT_EQ(*status, 0);
        ExpectTheTasksKept();
    }
}

}  // namespace
