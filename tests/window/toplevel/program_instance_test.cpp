// One running copy per user: a second start while the program runs brings the
// running copy's window to the front (or, where it cannot reach it, says in a
// message box that the program runs) and ends without touching the running
// copy's files; a running copy that does not answer never keeps a later start
// waiting; whatever a dead copy or anything else left at the lock's path, and
// however many starts come at one instant, exactly one copy runs. Each case
// launches the staged program as a separate process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "src/window/toplevel/single_instance.h"
#include "tests/support/fake_network.h"
#include "tests/window/toplevel/program_launch.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::LaunchedProgram;
using apptest::ReadAll;
using testsupport::FakeResponse;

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

// The first entry of the per-user folder whose path `fits`; empty for none.
fs::path EntryWhere(const apptest::ProgramDataHome& home,
                    const std::function<bool(const fs::path&)>& fits) {
    for (const auto& entry : fs::directory_iterator(home.UserFolder())) {
        if (fits(entry.path())) return entry.path();
    }
    return fs::path();
}

fs::path EntryWithExtension(const apptest::ProgramDataHome& home, const std::string& extension) {
    return EntryWhere(home, [&](const fs::path& p) { return p.extension() == extension; });
}

fs::path EntryStartingWith(const apptest::ProgramDataHome& home, const std::string& prefix) {
    return EntryWhere(
        home, [&](const fs::path& p) { return p.filename().string().rfind(prefix, 0) == 0; });
}

// The program's log entries in the per-user folder, of every day.
std::string LogText(const apptest::ProgramDataHome& home) {
    std::string log;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(home.UserFolder() + "/Log", none))
        log += ReadAll(entry.path());
    return log;
}

// A start's opening of the lock fails with `error`, as where the lock's
// disk has turned read-only, is full or fails, or as in a process that has
// no descriptor left.
apptest::EnvironmentChanges LockOpenFailsWith(int error) {
    return {{"LD_PRELOAD", CLIP_TEST_LOCK_OPEN_FAILS},
            {"CLIP_TEST_LOCK_OPEN_ERRNO", std::to_string(error)}};
}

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

    // Closes the program's window as a user does and waits for its end,
    // which must be an orderly one.
    static void CloseAndExpectItsEnd(LaunchedProgram& program) {
        program.CloseWindow();
        const std::optional<int> end = program.WaitExit(20000);
        ASSERT_TRUE(end.has_value()) << "the program did not end";
        EXPECT_EQ(*end, 0);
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

    // Starts a copy in `home` with one saved task, saving into `downloads`,
    // and starts its download, whose server never answers: it runs until it
    // is stopped, and a close box asks its question first.
    void StartDownloadingForGood(const apptest::ProgramDataHome& home,
                                 std::unique_ptr<LaunchedProgram>* program) {
        const apptest::TempDir& out = downloads;
        FakeResponse silent = FakeResponse::Generated(4 * 1024 * 1024);
        silent.neverAnswer = true;
        net.ServePath("media.fixture.example", "/silent", silent);
        VideoInfo task = apptest::SavedTask("silent", "", out.path());
        task.Url = "http://media.fixture.example/silent";
        const std::string config =
            apptest::ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()), {task});
        const wxPoint icon = apptest::StatusIconOfFirstRow(config);
        ASSERT_NE(icon, wxDefaultPosition);
        ASSERT_FALSE(home.path().empty());
        apptest::WriteFile(home.ConfigFile(), config);

        *program = std::make_unique<LaunchedProgram>(home.path());
        ASSERT_NO_FATAL_FAILURE(StartFirst(**program));
        ASSERT_TRUE((*program)->ClickInWindow(icon.x, icon.y));
        ASSERT_TRUE(apptest::WaitUntil([&] { return Asked("/silent"); }, 20000))
            << "the download did not start";
    }

    // Starts `second` while `first` is held stopped (after `meanwhile`, when
    // set) and lets `first` go once the start waits for its answer: `first`
    // finds the request waiting, with whatever else came meanwhile.
    static void StartWhileHeld(LaunchedProgram& first, const apptest::ProgramDataHome& home,
                               const std::function<void()>& meanwhile,
                               std::unique_ptr<LaunchedProgram>* second) {
        ASSERT_TRUE(first.Stop());
        if (meanwhile) meanwhile();
        *second = std::make_unique<LaunchedProgram>(home.path());
        const bool asked =
            apptest::WaitUntil([&] { return (*second)->WaitsWithATimeLimit(); }, 10000);
        first.Continue();
        ASSERT_TRUE(asked) << "the later start never waited for an answer";
    }

    // A start in `home` (its environment changed by `environment`) while
    // `first` runs under another program's window, as the user left it: it
    // raises `first`'s window and ends with 0, with no window and no update
    // check of its own, touching none of the running copy's files.
    void ExpectALaterStartToRaise(LaunchedProgram& first, const apptest::ProgramDataHome& home,
                                  const apptest::EnvironmentChanges& environment) {
        int x = 0, y = 0;
        ASSERT_TRUE(first.WindowOrigin(&x, &y));
        apptest::CoveringWindow cover(x, y, 300, 200);
        ASSERT_TRUE(apptest::WaitUntil([&] { return !first.IsAbove(cover.id()); }, 5000));
        const Untouched untouched(home);
        const size_t checks = UpdateRequests();

        LaunchedProgram later(home.path(), "", environment);
        bool anotherWindow = false;
        const std::optional<int> status = WaitForEnd(later, first, &anotherWindow);
        ASSERT_TRUE(status.has_value()) << "the later start runs beside the running copy";
        EXPECT_EQ(*status, 0);
        EXPECT_FALSE(anotherWindow) << "a second window titled " << kTitle << " came up";
        EXPECT_TRUE(apptest::WaitUntil([&] { return first.IsAbove(cover.id()); }, 5000))
            << "the running copy's window was not raised";
        EXPECT_EQ(UpdateRequests(), checks);
        untouched.Check();
    }

    // Whether a request for `target` (a path, its query aside) has reached
    // the network.
    bool Asked(const std::string& target) const {
        for (const auto& r : net.HttpRequests())
            if (r.target.rfind(target, 0) == 0) return true;
        return false;
    }

    // `second`, started while `first` ends, runs once `first` has ended: as
    // the one copy, with its own main window, its update check (one more
    // than `checks`) and no message box beside the window.
    void ExpectToRunOnceTheCopyHasEnded(LaunchedProgram& first, LaunchedProgram& second,
                                        const apptest::ProgramDataHome& home, size_t checks) {
        const std::optional<int> firstEnd = first.WaitExit(20000);
        ASSERT_TRUE(firstEnd.has_value()) << "the running copy did not end";
        EXPECT_EQ(*firstEnd, 0);
        ASSERT_NO_FATAL_FAILURE(StartFirst(second));
        EXPECT_EQ(second.CountMappedWindows(kTitle), 1);
        EXPECT_EQ(UpdateRequests(), checks + 1);
        EXPECT_TRUE(fs::is_socket(EntryWithExtension(home, ".sock"))) << "it answers later starts";
        ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(second));
    }

    testsupport::FakeNetwork net;
    apptest::TempDir downloads;  // the output folder of StartDownloadingForGood
};

// Where the per-user folder lies, and what stands at the socket's path
// before the first start.
struct FolderCase {
    const char* name;
    // The data home inside the fresh folder; empty for the fresh folder.
    std::string subfolder;
    // XDG_RUNTIME_DIR: a short folder of the test's, or none at all.
    bool runtimeDir;
    // Puts something at the socket's path; null for nothing.
    std::function<void(const fs::path& socket)> leave;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ProgramReachedFromAnyFolder : public ProgramInstance,
                                    public testing::WithParamInterface<FolderCase> {};

TEST_P(ProgramReachedFromAnyFolder,
       SecondStartRaisesTheRunningWindowAndEndsWithoutTouchingItsFiles) {
    const FolderCase& c = GetParam();
    apptest::ProgramDataHome home(net.Port(), c.subfolder);
    ASSERT_FALSE(home.path().empty());
    const fs::path socket =
        fs::path(home.UserFolder()) / SingleInstance::SocketFileName().ToStdString();
    if (!c.subfolder.empty()) {
        ASSERT_GT(socket.string().size(), 107u) << "the path fits a socket's address";
    }
    if (c.leave) c.leave(socket);
    apptest::TempDir runtime;
    apptest::EnvironmentChanges environment{{"XDG_RUNTIME_DIR", std::nullopt}};
    if (c.runtimeDir) environment[0].second = runtime.path().utf8_string();
    LaunchedProgram first(home.path(), "", environment);
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    EXPECT_TRUE(fs::is_socket(socket)) << "the running copy does not listen at " << socket;
    if (c.leave) {
        // What stood there is kept whole beside, and the log says where.
        const fs::path kept = EntryStartingWith(home, socket.filename().string() + ".damaged-");
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(ReadAll((kept / "inside").string()), "kept");
        EXPECT_NE(LogText(home).find("Damaged socket file kept as " + kept.string()),
                  std::string::npos)
            << LogText(home);
    }

    ASSERT_NO_FATAL_FAILURE(ExpectALaterStartToRaise(first, home, environment));

    // The running copy goes on as before and ends as usual.
    EXPECT_EQ(kill(first.pid(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(first));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramReachedFromAnyFolder,
    testing::Values(FolderCase{"ShortPath", "", true, nullptr},
                    // Deeper than a socket's address reaches, as under the home
                    // folder of a directory service's login.
                    FolderCase{"LongPathWithoutRuntimeFolder", std::string(70, 'd'), false,
                               nullptr},
                    FolderCase{"LongPathWithRuntimeFolder", std::string(70, 'd'), true, nullptr},
                    FolderCase{"FolderAtTheSocketPath", "", true,
                               [](const fs::path& socket) {
                                   fs::create_directories(socket);
                                   std::ofstream(socket / "inside") << "kept";
                               }}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST_F(ProgramInstance, AStartWhileTheRunningCopyClosesRunsOnceThatCopyHasEnded) {
    // A running download whose server never answers: the closing copy
    // waits for it to stop at the library's next call before it ends, and
    // meanwhile answers nobody.
    apptest::ProgramDataHome home(net.Port());
    std::unique_ptr<LaunchedProgram> first;
    ASSERT_NO_FATAL_FAILURE(StartDownloadingForGood(home, &first));

    // A logout's end signal, and the user starts the program again at once.
    const size_t checks = UpdateRequests();
    kill(first->pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LaunchedProgram second(home.path());
    ExpectToRunOnceTheCopyHasEnded(*first, second, home, checks);
}

TEST_F(ProgramInstance, AStartWhileTheRunningCopyClosesWithNewTaskLookingUpRunsOnceItHasEnded) {
    // New Task looks up a page that never answers. An end signal's close
    // first ends the dialog, which waits for its lookup to stop, and only
    // then the main window; the copy is ending all that while. How long that
    // takes depends on the lookup, so the copy is held stopped while the
    // signal and the later start's request reach it: it finds both waiting,
    // in whichever order it takes them.
    FakeResponse silent = FakeResponse::Text("");
    silent.neverAnswer = true;
    net.ServePath("www.youtube.com", "/watch", silent);
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    const wxPoint newButton = apptest::NewButtonOfMainWindow(ReadAll(home.ConfigFile()));
    ASSERT_NE(newButton, wxDefaultPosition);

    LaunchedProgram first(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    ASSERT_TRUE(first.ClickInWindow(newButton.x, newButton.y));
    ASSERT_TRUE(
        first.TypeInOtherWindow("New Task", "http://www.youtube.com/watch?v=silent\n", 10000))
        << "no New Task dialog came up";
    ASSERT_TRUE(apptest::WaitUntil([&] { return Asked("/watch"); }, 20000))
        << "the lookup did not start";

    const size_t checks = UpdateRequests();
    std::unique_ptr<LaunchedProgram> second;
    ASSERT_NO_FATAL_FAILURE(StartWhileHeld(
        first, home, [&] { kill(first.pid(), SIGTERM); }, &second));
    ExpectToRunOnceTheCopyHasEnded(first, *second, home, checks);
}

TEST_F(ProgramInstance, AStartWhileTheCloseQuestionIsOpenRaisesTheCopyOnceTheUserCancels) {
    // A running download, so the close box asks its question; while it is
    // open the copy may end, and it refuses a later start.
    apptest::ProgramDataHome home(net.Port());
    std::unique_ptr<LaunchedProgram> first;
    ASSERT_NO_FATAL_FAILURE(StartDownloadingForGood(home, &first));
    first->CloseWindow();
    ASSERT_TRUE(apptest::WaitUntil([&] { return first->CountMappedWindows(kTitle) == 2; }, 10000))
        << "the close asked no question";

    // The copy is held while a later start asks, so that the request waits
    // for it; let go, it refuses the request while its question is open.
    const size_t checks = UpdateRequests();
    std::unique_ptr<LaunchedProgram> second;
    ASSERT_NO_FATAL_FAILURE(StartWhileHeld(*first, home, nullptr, &second));
    ASSERT_TRUE(apptest::WaitUntil([&] { return !second->WaitsWithATimeLimit(); }, 5000))
        << "the copy did not refuse the request";

    // The user's Cancel (the question's default): the copy runs on, and the
    // start brings it forward instead of saying that it runs.
    ASSERT_TRUE(first->PressReturnInOtherWindow(kTitle, 5000));
    ASSERT_TRUE(apptest::WaitUntil([&] { return first->CountMappedWindows(kTitle) == 1; }, 5000))
        << "the question stayed";
    bool anotherWindow = false;
    const std::optional<int> status = WaitForEnd(*second, *first, &anotherWindow);
    ASSERT_TRUE(status.has_value()) << "the later start did not end (a message box?)";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(anotherWindow) << "a window titled " << kTitle << " came up beside the copy's";
    EXPECT_EQ(UpdateRequests(), checks) << "the later start ran";
    EXPECT_EQ(first->CountMappedWindows(kTitle), 1);

    // The copy runs on, and ends as a logout ends it.
    EXPECT_EQ(kill(first->pid(), 0), 0);
    kill(first->pid(), SIGTERM);
    const std::optional<int> end = first->WaitExit(20000);
    ASSERT_TRUE(end.has_value()) << "the running copy did not end";
    EXPECT_EQ(*end, 0);
}

// An error of the lock's opening that says nothing about the lock file.
struct LockErrorCase {
    const char* name;
    int error;
    // The lock file lies on another disk, reached through a link at the
    // lock's path; the error is that disk's.
    bool throughALink = false;
};

void PrintTo(const LockErrorCase& c, std::ostream* os) { *os << c.name; }

class ProgramThatCannotOpenItsLock : public ProgramInstance,
                                     public testing::WithParamInterface<LockErrorCase> {};

TEST_P(ProgramThatCannotOpenItsLock, AsksTheRunningCopyFirstAndRunsOnlyWhereNoneAnswers) {
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    const fs::path lockPath =
        fs::path(home.UserFolder()) / SingleInstance::LockFileName().ToStdString();
    const fs::path target = fs::path(home.path()) / "other-disk" / "clip.lock";
    if (GetParam().throughALink) {
        fs::create_directories(target.parent_path());
        fs::create_symlink(target, lockPath);
    }
    const auto expectTheLinkKept = [&] {
        if (!GetParam().throughALink) return;
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(lockPath))) << "the link was moved";
        EXPECT_EQ(fs::read_symlink(lockPath), target);
    };
    // The start's opening of the lock fails as in a process that has no
    // descriptor, or no memory, left, or as on a disk that fails.
    const apptest::EnvironmentChanges failing = LockOpenFailsWith(GetParam().error);
    {
        // No copy runs: it runs without the lock, and the log says why.
        LaunchedProgram alone(home.path(), "", failing);
        ASSERT_NO_FATAL_FAILURE(StartFirst(alone));
        const std::string log = LogText(home);
        EXPECT_NE(log.find("Runs without the one-copy lock: "), std::string::npos) << log;
        EXPECT_NE(log.find(std::strerror(GetParam().error)), std::string::npos) << log;
        ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(alone));
        ASSERT_NO_FATAL_FAILURE(expectTheLinkKept());
    }

    LaunchedProgram first(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    const fs::path lock = EntryWithExtension(home, ".lock");
    ASSERT_FALSE(lock.empty());
    struct stat before;
    ASSERT_EQ(stat(lock.c_str(), &before), 0);
    // Beside a running copy it asks that copy to show its window, and ends.
    ASSERT_NO_FATAL_FAILURE(ExpectALaterStartToRaise(first, home, failing));
    struct stat after;
    ASSERT_EQ(stat(lock.c_str(), &after), 0) << "the running copy's lock file was moved";
    EXPECT_EQ(after.st_ino, before.st_ino) << "the running copy's lock file was moved";
    EXPECT_TRUE(EntryWhere(home,
                           [](const fs::path& p) {
                               return p.filename().string().find(".damaged-") != std::string::npos;
                           })
                    .empty())
        << "something in the per-user folder was set aside";
    EXPECT_EQ(LogText(home).find("Damaged"), std::string::npos) << LogText(home);
    ASSERT_NO_FATAL_FAILURE(expectTheLinkKept());

    // A plain start after it still finds the running copy's lock, and ends.
    LaunchedProgram plain(home.path());
    bool anotherWindow = false;
    const std::optional<int> plainStatus = WaitForEnd(plain, first, &anotherWindow);
    ASSERT_TRUE(plainStatus.has_value()) << "a plain start runs beside the running copy";
    EXPECT_EQ(*plainStatus, 0);
    EXPECT_FALSE(anotherWindow) << "a second window titled " << kTitle << " came up";

    ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(first));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ProgramThatCannotOpenItsLock,
    testing::Values(LockErrorCase{"NoDescriptorInTheProcess", EMFILE},
                    LockErrorCase{"NoDescriptorInTheSystem", ENFILE},
                    LockErrorCase{"NoMemory", ENOMEM},
                    LockErrorCase{"NoDescriptorThroughALink", EMFILE, true},
                    LockErrorCase{"ReadErrorThroughALink", EIO, true},
                    LockErrorCase{"StaleNetworkHandleThroughALink", ESTALE, true},
                    LockErrorCase{"DiskTurnedReadOnlyThroughALink", EROFS, true}),
    [](const testing::TestParamInfo<LockErrorCase>& info) { return info.param.name; });

// A Unix socket at `path` that takes connections into its queue and never
// reads or answers: a program that has taken the running copy's socket.
class SilentListener {
  public:
    explicit SilentListener(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 8) == 0;
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool listening() const { return listening_; }

  private:
    int fd_;
    bool listening_ = false;
};

// What keeps the running copy from answering a later start.
struct SilenceCase {
    const char* name;
    // Makes the silence; returns what undoes it, once the case is over.
    std::function<std::function<void()>(LaunchedProgram& first, const fs::path& socket)> silence;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class ProgramThatDoesNotAnswer : public ProgramInstance,
                                 public testing::WithParamInterface<SilenceCase> {};

TEST_P(ProgramThatDoesNotAnswer, SecondStartSaysItRunsAndEndsOnOk) {
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    LaunchedProgram first(home.path());
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    const fs::path socket = EntryWithExtension(home, ".sock");
    ASSERT_FALSE(socket.empty()) << "the running copy does not listen";
    const std::function<void()> undo = GetParam().silence(first, socket);
    ASSERT_TRUE(undo);
    const Untouched untouched(home);

    LaunchedProgram second(home.path());
    // Within a few seconds, not when the running copy goes on: the message
    // box, answered with OK, and then the end.
    EXPECT_TRUE(second.PressReturnInOtherWindow(kTitle, 10000)) << "no message box came up";
    const std::optional<int> status = second.WaitExit(10000);
    undo();
    ASSERT_TRUE(status.has_value()) << "the second start did not end";
    EXPECT_EQ(*status, 0);
    untouched.Check();

    // The running copy goes on as before.
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(first));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramThatDoesNotAnswer,
    testing::Values(
        SilenceCase{"RunningCopyStopped",
                    [](LaunchedProgram& first, const fs::path&) -> std::function<void()> {
                        const pid_t pid = first.pid();
                        if (kill(pid, SIGSTOP) != 0) return nullptr;
                        return [pid] { kill(pid, SIGCONT); };
                    }},
        SilenceCase{"SilentListenerOnItsSocket",
                    [](LaunchedProgram&, const fs::path& socket) -> std::function<void()> {
                        // The running copy's socket stays open, no longer named.
                        fs::remove(socket);
                        auto listener = std::make_shared<SilentListener>(socket.string());
                        if (!listener->listening()) return nullptr;
                        return [listener]() mutable { listener.reset(); };
                    }}),
    [](const testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

// What stands at the lock's path before a start: left by a copy that died,
// or by anything else; and how the starts open the lock, where every one of
// them fails to (`environment`, none: they open it as usual).
struct LeftAtLock {
    const char* name;
    std::function<void(const fs::path& lock)> make;
    apptest::EnvironmentChanges environment = {};
};

// The lock file names this process, which is alive but is no copy of the
// program: a dead copy's number that now belongs to another program.
void NameALiveProcess(const fs::path& lock) {
    std::ofstream(lock, std::ios::trunc) << getpid() << '\0';
    chmod(lock.c_str(), S_IRUSR | S_IWUSR);
}

void PrintTo(const LeftAtLock& c, std::ostream* os) { *os << c.name; }

const LeftAtLock kNothingMore{"Nothing", [](const fs::path&) {}};
const LeftAtLock kLiveProcessNamed{"LockNamesALiveProcess", NameALiveProcess};
// Kept from a removed disk or an old set-up.
const LeftAtLock kLinkIntoAMissingFolder{"LinkIntoAMissingFolder", [](const fs::path& lock) {
                                             fs::create_symlink("/nonexistent/clip/lock", lock);
                                         }};
// A name longer than the system allows: no start can open the lock through
// the link.
const LeftAtLock kLinkToANameTooLong{"LinkToANameTooLong", [](const fs::path& lock) {
                                         fs::create_symlink(
                                             lock.string() + "." + std::string(300, 'n'), lock);
                                     }};

// The lock's path is a link to a lock on another disk.
void LinkToAnotherDisk(const fs::path& lock) {
    fs::create_directories(lock.parent_path() / "other-disk");
    fs::create_symlink(lock.parent_path() / "other-disk" / "clip.lock", lock);
}

const LeftAtLock kEveryOpenReadOnly{"EveryOpenFailsOnAReadOnlyDisk", [](const fs::path&) {},
                                    LockOpenFailsWith(EROFS)};

struct DeadCopyCase {
    const char* name;
    LeftAtLock left;
};

void PrintTo(const DeadCopyCase& c, std::ostream* os) { *os << c.name; }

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
    const fs::path lock = EntryWithExtension(home, ".lock");
    ASSERT_FALSE(lock.empty()) << "the dead copy left no lock file";
    GetParam().left.make(lock);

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

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramAfterDeadCopy,
    testing::Values(DeadCopyCase{"Killed", kNothingMore},
                    DeadCopyCase{"KilledAndItsNumberReused", kLiveProcessNamed},
                    // A crash between the lock file's creation and anything written in it.
                    DeadCopyCase{
                        "KilledAndTheLockFileEmpty",
                        {"", [](const fs::path& lock) { std::ofstream(lock, std::ios::trunc); }}},
                    DeadCopyCase{"KilledAndAFolderAtTheLockPath",
                                 {"",
                                  [](const fs::path& lock) {
                                      fs::remove(lock);
                                      fs::create_directory(lock);
                                  }}},
                    DeadCopyCase{"KilledAndANamedPipeAtTheLockPath",
                                 {"",
                                  [](const fs::path& lock) {
                                      fs::remove(lock);
                                      mkfifo(lock.c_str(), S_IRUSR | S_IWUSR);
                                  }}}),
    [](const testing::TestParamInfo<DeadCopyCase>& info) { return info.param.name; });

class ProgramStartsAtOneInstant : public ProgramInstance,
                                  public testing::WithParamInterface<LeftAtLock> {};

TEST_P(ProgramStartsAtOneInstant, ExactlyOneRunsAndTheOthersEnd) {
    constexpr int kStarts = 3;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        apptest::ProgramDataHome home(net.Port());
        ASSERT_FALSE(home.path().empty());
        const fs::path lock =
            fs::path(home.UserFolder()) / SingleInstance::LockFileName().ToStdString();
        GetParam().make(lock);
        const bool link = fs::is_symlink(fs::symlink_status(lock));
        const fs::path target = link ? fs::read_symlink(lock) : fs::path();

        std::vector<std::unique_ptr<LaunchedProgram>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.push_back(
                std::make_unique<LaunchedProgram>(home.path(), "", GetParam().environment));
        }
        std::vector<std::optional<int>> ends(kStarts);
        int mostWindows = 0;
        const auto ended = [&] {
            return static_cast<int>(std::count_if(ends.begin(), ends.end(),
                                                  [](const auto& end) { return end.has_value(); }));
        };
        apptest::WaitUntil(
            [&] {
                mostWindows = std::max(mostWindows, starts[0]->CountMappedWindows(kTitle));
                for (int i = 0; i < kStarts; ++i) {
                    if (!ends[i]) ends[i] = starts[i]->WaitExit(0);
                }
                return ended() == kStarts - 1 && mostWindows == 1;
            },
            20000);

        ASSERT_EQ(ended(), kStarts - 1) << "copies running: " << kStarts - ended();
        EXPECT_EQ(mostWindows, 1) << "windows titled " << kTitle;
        for (const auto& end : ends) {
            if (end) {
                EXPECT_EQ(*end, 0);
            }
        }
        for (int i = 0; i < kStarts; ++i) {
            if (ends[i]) continue;
            ASSERT_TRUE(starts[i]->WaitForWindow(kTitle, 5000));
            EXPECT_TRUE(starts[i]->OwnsWindow()) << "the one that runs shows the window";
        }
        if (GetParam().environment.empty()) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock))) << "no lock file of its own";
        }
        if (link) {
            // Kept aside as the link it was, leading where it led.
            const fs::path kept = EntryStartingWith(home, lock.filename().string() + ".damaged-");
            ASSERT_FALSE(kept.empty()) << "the link was not kept";
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(kept)));
            EXPECT_EQ(fs::read_symlink(kept), target);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramStartsAtOneInstant,
                         testing::Values(kNothingMore, kLiveProcessNamed, kLinkIntoAMissingFolder,
                                         kLinkToANameTooLong, kEveryOpenReadOnly),
                         [](const testing::TestParamInfo<LeftAtLock>& info) {
                             return info.param.name;
                         });

// Where no start can hold the lock, and where the copy that runs could not
// hold it but a later start can: still one copy runs, the later start
// raises it and ends; and once that copy is killed, nothing it left keeps
// the next start out.
struct NoLockCase {
    const char* name;
    LeftAtLock left;                          // the first start's
    apptest::EnvironmentChanges laterStarts;  // how the later starts open the lock
};

void PrintTo(const NoLockCase& c, std::ostream* os) { *os << c.name; }

class ProgramWithoutALockToHold : public ProgramInstance,
                                  public testing::WithParamInterface<NoLockCase> {};

TEST_P(ProgramWithoutALockToHold, OneCopyRunsAndALaterStartRaisesIt) {
    const NoLockCase& c = GetParam();
    apptest::ProgramDataHome home(net.Port());
    ASSERT_FALSE(home.path().empty());
    const fs::path lock =
        fs::path(home.UserFolder()) / SingleInstance::LockFileName().ToStdString();
    c.left.make(lock);

    LaunchedProgram first(home.path(), "", c.left.environment);
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    ASSERT_NO_FATAL_FAILURE(ExpectALaterStartToRaise(first, home, c.laterStarts));

    kill(first.pid(), SIGKILL);
    ASSERT_TRUE(first.WaitExit(20000).has_value());
    LaunchedProgram next(home.path(), "", c.laterStarts);
    ASSERT_NO_FATAL_FAILURE(StartFirst(next)) << "what the killed copy left keeps it out";
    EXPECT_EQ(next.CountMappedWindows(kTitle), 1);
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectItsEnd(next));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWithoutALockToHold,
    testing::Values(NoLockCase{"LinkToANameTooLong", kLinkToANameTooLong, {}},
                    NoLockCase{"EveryOpenFailsOnAReadOnlyDisk", kEveryOpenReadOnly,
                               LockOpenFailsWith(EROFS)},
                    NoLockCase{"EveryOpenFailsForWantOfADescriptor",
                               {"", [](const fs::path&) {}, LockOpenFailsWith(EMFILE)},
                               LockOpenFailsWith(EMFILE)},
                    NoLockCase{"EveryOpenThroughALinkFailsOnAFullDisk",
                               {"", LinkToAnotherDisk, LockOpenFailsWith(ENOSPC)},
                               LockOpenFailsWith(ENOSPC)},
                    NoLockCase{"EveryOpenThroughALinkFailsToRead",
                               {"", LinkToAnotherDisk, LockOpenFailsWith(EIO)},
                               LockOpenFailsWith(EIO)},
                    // The running copy could not hold the lock; the later start can.
                    NoLockCase{"OnlyTheRunningCopyCouldNotHoldIt", kEveryOpenReadOnly, {}}),
    [](const testing::TestParamInfo<NoLockCase>& info) { return info.param.name; });

}  // namespace
