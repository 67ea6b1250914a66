// The pieces that keep one copy of the program running per user: the lock
// that decides which copy runs, whatever a crash or anything else left at
// its path, and a later start's request to the running copy, which reaches
// it at any length of the folder's path and never waits longer than its
// deadline.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "src/window/toplevel/copy_claim.h"
#include "src/window/toplevel/program_lock.h"
#include "src/window/toplevel/show_request_channel.h"
#include "src/window/toplevel/single_instance.h"
#include "src/window/toplevel/socket_address.h"
#include "tests/window/toplevel/program_launch.h"

// Names for the failure messages (found by argument-dependent lookup, so in
// the enums' own namespace).
void PrintTo(OpenFailure failure, std::ostream* os) {
    const char* const names[] = {"path at fault", "not the path", "path changed"};
    *os << names[static_cast<int>(failure)];
}

void PrintTo(StartDecision decision, std::ostream* os) {
    const char* const names[] = {"run", "shown elsewhere", "runs elsewhere"};
    *os << names[static_cast<int>(decision)];
}

namespace {

namespace fs = std::filesystem;
using State = ProgramLock::State;
using apptest::WaitUntil;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "onecopy-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The entries of `folder` whose names start with `prefix`.
std::vector<fs::path> EntriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

class ProgramLockTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        path = folder.path() + "/clipgrabber-me.lock";
    }

    ScratchFolder folder;
    std::string path;
};

TEST_F(ProgramLockTest, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
    {
        ProgramLock first(path);
        EXPECT_EQ(first.state(), State::kHeld);
        ProgramLock second(path);
        EXPECT_EQ(second.state(), State::kElsewhere);
    }
    ProgramLock afterTheFirst(path);
    EXPECT_EQ(afterTheFirst.state(), State::kHeld);
}

TEST_F(ProgramLockTest, ALaterStartTakesTheLockOnceItsHolderHasEnded) {
    auto running = std::make_unique<ProgramLock>(path);
    ASSERT_EQ(running->state(), State::kHeld);
    ProgramLock later(path);
    ASSERT_EQ(later.state(), State::kElsewhere);
    EXPECT_FALSE(later.TryAgain()) << "while the holder runs";
    EXPECT_EQ(later.state(), State::kElsewhere);

    running.reset();
    EXPECT_TRUE(later.TryAgain());
    EXPECT_EQ(later.state(), State::kHeld);
    EXPECT_EQ(ProgramLock(path).state(), State::kElsewhere);
}

// Runs `start` in a child process that has taken every descriptor up to a
// low limit, as a process that has none left; `start` is given the last one
// taken and answers the child's exit status. That status, or -1 where no
// child could be made or it has not ended after 20 s (far beyond what any
// case may take), killed then.
int ExitOfAStartWithoutDescriptors(const std::function<int(int lastTaken)>& start) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        int last = -1;
        for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
        ::_exit(start(last));
    }
    for (int waited = 0; waited < 2000; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// Whether a socket stands at `path` within 5 s.
bool SocketComesUp(const std::string& path) {
    return WaitUntil([&] { return fs::is_socket(fs::symlink_status(path)); }, 5000);
}

TEST_F(ProgramLockTest, AStartWithoutAFreeDescriptorLeavesTheRunningCopysLockAlone) {
    // An error of open() that says nothing about what stands at the path:
    // that is the running copy's lock file (or the link to it), which must
    // stay where it is, whatever it is.
    const struct {
        const char* name;
        bool throughALink;
    } cases[] = {{"the running copy's file", false}, {"a link to the running copy's file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        if (c.throughALink) fs::create_symlink(path + ".target", path);
        ProgramLock running(path);
        ASSERT_EQ(running.state(), State::kHeld) << running.Why();
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        const int start = ExitOfAStartWithoutDescriptors([&](int) {
            ProgramLock lock(path);
            const bool saysWhy = lock.Why().find(std::strerror(EMFILE)) != std::string::npos;
            return lock.state() == State::kUnavailable && saysWhy ? 0 : 1;
        });
        EXPECT_EQ(start, 0) << "no lock, and the log to say why";

        EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), c.throughALink);
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0) << "the lock file was moved";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(EntriesStartingWith(folder.path(), "clipgrabber-me.lock.damaged-").empty());
        EXPECT_EQ(ProgramLock(path).state(), State::kElsewhere) << "a plain start finds the copy";
    }
}

TEST_F(ProgramLockTest, AKilledHolderLeavesNothingThatKeepsTheNextOut) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ProgramLock lock(path);
        const char held = lock.state() == State::kHeld ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(ProgramLock(path).state(), State::kElsewhere) << "while the holder lives";

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(fs::exists(path)) << "the file stays behind, as after a crash";
    ProgramLock next(path);
    EXPECT_EQ(next.state(), State::kHeld);
    EXPECT_EQ(ProgramLock(path).state(), State::kElsewhere);
}

// What may stand at the lock's path before a start.
struct LeftAtPath {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool setAside;  // cannot be opened as a file: moved away, the file made anew
};

const LeftAtPath kLeftAtPath[] = {
    {"an empty file, as a crash after its creation leaves it",
     [](const std::string& p) { std::ofstream(p).close(); }, false},
    {"a file for everyone to read naming a live process",
     [](const std::string& p) {
         std::ofstream(p) << ::getpid() << '\0';
         ::chmod(p.c_str(), 0644);
     },
     false},
    {"a folder with a file in it",
     [](const std::string& p) {
         fs::create_directory(p);
         std::ofstream(p + "/inside") << "kept";
     },
     true},
    {"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, true},
    {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, true},
    {"a link in a circle", [](const std::string& p) { fs::create_symlink(p, p); }, true},
    {"a link to a file not made yet",
     [](const std::string& p) { fs::create_symlink(p + ".target", p); }, false},
    // Kept from a removed disk or an old set-up: opening it to make the file
    // fails as if nothing stood there.
    {"a link into a folder that is not there",
     [](const std::string& p) { fs::create_symlink(p + ".gone/clipgrabber.lock", p); }, true},
    {"a relative link into a folder that is not there",
     [](const std::string& p) { fs::create_symlink("gone/clipgrabber.lock", p); }, true},
    // No start can open the lock through it, whatever stands where it leads.
    {"a link to a name longer than the system allows",
     [](const std::string& p) { fs::create_symlink(p + "." + std::string(300, 'n'), p); }, true},
};

TEST_F(ProgramLockTest, WhatACrashOrAnythingElseLeftAtThePathStillLetsExactlyOneRun) {
    for (const LeftAtPath& left : kLeftAtPath) {
        SCOPED_TRACE(left.name);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        left.make(path);
        const bool link = fs::is_symlink(fs::symlink_status(path));
        const fs::path target = link ? fs::read_symlink(path) : fs::path();

        ProgramLock first(path);
        ProgramLock second(path);

        EXPECT_EQ(first.state(), State::kHeld) << first.Why();
        EXPECT_EQ(second.state(), State::kElsewhere);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        const auto kept =
            EntriesStartingWith(folder.path(), fs::path(path).filename().string() + ".damaged-");
        EXPECT_EQ(kept.size(), left.setAside ? 1u : 0u);
        if (left.setAside && kept.size() == 1 && fs::is_directory(fs::symlink_status(kept[0]))) {
            EXPECT_TRUE(fs::exists(kept[0] / "inside")) << "set aside whole";
        }
        if (left.setAside && kept.size() == 1 && link) {
            // Kept as the link it was; where it leads, nothing was made.
            ASSERT_TRUE(fs::is_symlink(fs::symlink_status(kept[0])));
            EXPECT_EQ(fs::read_symlink(kept[0]), target);
            EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(folder.path()) / "gone")));
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".gone")));
        }
    }
}

TEST_F(ProgramLockTest, ALinkIsSetAsideOnlyForAnErrorOfTheWayItLeads) {
    // The lock's path may be a link to the file elsewhere, through which the
    // running copy holds the lock. An error of the disk the link leads to
    // says nothing about the link: moving it would let the next start make a
    // lock of its own and run beside that copy.
    const auto linkToAFile = [](const std::string& p) {
        std::ofstream(p + ".target").close();
        fs::create_symlink(p + ".target", p);
    };
    const auto linkIntoAMissingFolder = [](const std::string& p) {
        fs::create_symlink(p + ".gone/clipgrabber.lock", p);
    };
    const auto aFile = [](const std::string& p) { std::ofstream(p).close(); };
    const auto nothing = [](const std::string&) {};
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        int error;
        OpenFailure judged;
    } cases[] = {
        {"a link to a file, a read error", linkToAFile, EIO, OpenFailure::kNotThePath},
        {"a link to a file, a stale network handle", linkToAFile, ESTALE, OpenFailure::kNotThePath},
        {"a link to a file, a disk turned read-only", linkToAFile, EROFS, OpenFailure::kNotThePath},
        {"a link to a file, a full disk", linkToAFile, ENOSPC, OpenFailure::kNotThePath},
        {"a link to a file, no descriptor", linkToAFile, EMFILE, OpenFailure::kNotThePath},
        {"a link to a file this user may not open", linkToAFile, EACCES, OpenFailure::kPathAtFault},
        {"a link into a missing folder", linkIntoAMissingFolder, ENOENT, OpenFailure::kPathAtFault},
        {"a link into a missing folder, a read error", linkIntoAMissingFolder, EIO,
         OpenFailure::kNotThePath},
        {"a link in a circle", [](const std::string& p) { fs::create_symlink(p, p); }, ELOOP,
         OpenFailure::kPathAtFault},
        {"a link to a name longer than the system allows",
         [](const std::string& p) { fs::create_symlink(p + "." + std::string(300, 'n'), p); },
         ENAMETOOLONG, OpenFailure::kPathAtFault},
        {"a link through a file",
         [](const std::string& p) {
             std::ofstream(p + ".file").close();
             fs::create_symlink(p + ".file/clipgrabber.lock", p);
         },
         ENOTDIR, OpenFailure::kPathAtFault},
        {"a file, a read error", aFile, EIO, OpenFailure::kNotThePath},
        {"a file this user may not open", aFile, EACCES, OpenFailure::kPathAtFault},
        {"nothing, a read error", nothing, EIO, OpenFailure::kNotThePath},
        {"nothing, and nothing was made", nothing, ENOENT, OpenFailure::kPathChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        c.make(path);
        EXPECT_EQ(JudgeOpenFailure(path, c.error), c.judged);
    }
}

TEST_F(ProgramLockTest, StartsAtOneInstantLeaveExactlyOneHolder) {
    constexpr int kStarts = 6;
    constexpr int kRounds = 25;
    const LeftAtPath* const cases[] = {nullptr,         &kLeftAtPath[0], &kLeftAtPath[1],
                                       &kLeftAtPath[2], &kLeftAtPath[3], &kLeftAtPath[7]};
    for (const LeftAtPath* left : cases) {
        SCOPED_TRACE(left != nullptr ? left->name : "nothing");
        for (int round = 0; round < kRounds; ++round) {
            fs::remove_all(folder.path());
            fs::create_directory(folder.path());
            if (left != nullptr) left->make(path);
            std::atomic<bool> go{false};
            std::vector<std::unique_ptr<ProgramLock>> locks(kStarts);
            std::vector<std::thread> starts;
            for (int i = 0; i < kStarts; ++i) {
                starts.emplace_back([&, i] {
                    while (!go) std::this_thread::yield();
                    locks[i] = std::make_unique<ProgramLock>(path);
                });
            }
            go = true;
            for (auto& start : starts) start.join();
            int held = 0;
            for (const auto& lock : locks) {
                EXPECT_NE(lock->state(), State::kUnavailable) << lock->Why();
                if (lock->state() == State::kHeld) ++held;
            }
            ASSERT_EQ(held, 1) << "round " << round;
        }
    }
}

TEST_F(ProgramLockTest, WhereNoLockCanBeHadTheProgramStillRunsAndSaysWhy) {
    const std::string missingFolder = folder.path() + "/not-made";
    ProgramLock lock(missingFolder + "/clipgrabber-me.lock");
    EXPECT_EQ(lock.state(), State::kUnavailable);
    EXPECT_NE(lock.Why().find("not-made"), std::string::npos) << lock.Why();
    EXPECT_FALSE(fs::exists(missingFolder));

    SingleInstance instance(wxString::FromUTF8(missingFolder.c_str()));
    EXPECT_EQ(instance.DecideStart(), StartDecision::kRun);
}

// Folders whose paths, with a socket's name, fit a socket's address or pass
// it (107 bytes), as under the long home folders of a directory service's
// logins.
std::string FolderOfLength(const std::string& top, std::size_t length) {
    std::string path = top;
    while (path.size() < length)
        path += "/" + std::string(std::min<std::size_t>(60, length - path.size()), 'd');
    fs::create_directories(path);
    return path;
}

TEST(SocketAddressTest, LeadsIntoTheFolderWhateverTheLengthOfItsPath) {
    const std::string name = "clipgrabber-john.smith@ad.example.com.sock";
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{70}, std::size_t{120}, std::size_t{400}}) {
        SCOPED_TRACE(length);
        ScratchFolder top;
        const std::string folder = FolderOfLength(top.path(), length);
        const SocketAddress address(folder, name);
        ASSERT_TRUE(address.ok()) << address.Why();
        EXPECT_LT(address.text().size(), sizeof(sockaddr_un::sun_path));

        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(listening, address.get(), address.size()), 0) << std::strerror(errno);
        ASSERT_EQ(::listen(listening, 1), 0);
        EXPECT_TRUE(fs::is_socket(folder + "/" + name)) << "the socket lies in the folder itself";
        const SocketAddress other(folder, name);
        const int connecting = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(::connect(connecting, other.get(), other.size()), 0) << std::strerror(errno);
        ::close(connecting);
        ::close(listening);
    }
    ScratchFolder top;
    const SocketAddress tooLong(top.path(), std::string(120, 'n'));
    EXPECT_FALSE(tooLong.ok());
    EXPECT_NE(tooLong.Why().find(std::string(120, 'n')), std::string::npos) << tooLong.Why();
    const SocketAddress noFolder(top.path() + "/not-made", "copy.sock");
    EXPECT_FALSE(noFolder.ok());
    EXPECT_NE(noFolder.Why().find("not-made"), std::string::npos) << noFolder.Why();
}

TEST(ShowRequestListenerTest, SaysWhyWhenNoSocketCanBeMade) {
    ScratchFolder top;
    const struct {
        const char* name;
        std::string folder;
        std::string socketName;
        std::string named;  // what the reason names
    } cases[] = {
        {"a folder that is not there", top.path() + "/not-made", "copy.sock", "not-made"},
        {"a name too long for any address", top.path(), std::string(120, 'n'),
         std::string(120, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        ShowRequestListener listener(c.folder, c.socketName, [&] { return ++asked > 0; });
        EXPECT_NE(listener.Why().find(c.named), std::string::npos) << listener.Why();
        EXPECT_EQ(asked, 0);
    }
}

// Something listening on a Unix socket that behaves as a running copy may:
// answers, late or never, or goes away. An empty `name` listens on the copy
// claim of `folder` instead of a socket file in it.
class FakeRunningCopy {
  public:
    enum class Behaviour {
        kNeverAccepts,          // a stopped copy: the connection waits in the queue
        kReadsAndNeverAnswers,  // a hung copy, or a stranger on the socket
        kClosesAtOnce,          // a copy that is ending
        kAnswers,               // a working copy
        kLeftByADeadCopy,       // the socket file of a copy that was killed
        kRefusesThenAnswers     // a copy whose close its user cancels: ending for
                                // `refusesFor`, then working
    };

    FakeRunningCopy(const std::string& folder, const std::string& name, Behaviour behaviour,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                    std::chrono::milliseconds refusesFor = std::chrono::milliseconds(0))
        : folder_(folder),
          name_(name),
          behaviour_(behaviour),
          delay_(delay),
          refusesFor_(refusesFor) {
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeRunningCopy() {
        stop_ = true;
        thread_.join();
        if (!name_.empty()) ::unlink((folder_ + "/" + name_).c_str());
    }

    // Waits until it listens; false after a few seconds.
    bool ComesUp() const {
        return WaitUntil([this] { return listening_.load(); }, 5000);
    }

  private:
    void Run() {
        // A copy that is still starting binds its socket a moment later.
        const auto listenAt = std::chrono::steady_clock::now() + delay_;
        while (!stop_ && std::chrono::steady_clock::now() < listenAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop_) return;
        CopyClaim claim(folder_);
        int server = -1;
        if (name_.empty()) {
            if (claim.Take() != CopyClaim::State::kHeld) return;
            server = ::dup(claim.socket());
        } else {
            server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const SocketAddress address(folder_, name_);
            if (!address.ok() || ::bind(server, address.get(), address.size()) != 0 ||
                ::listen(server, 4) != 0 || behaviour_ == Behaviour::kLeftByADeadCopy) {
                ::close(server);
                return;
            }
        }
        listening_ = true;
        const auto answersFrom = std::chrono::steady_clock::now() + refusesFor_;
        int peer = -1;
        while (!stop_) {
            if (behaviour_ != Behaviour::kNeverAccepts && peer < 0) {
                pollfd waiting{server, POLLIN, 0};
                if (::poll(&waiting, 1, 20) == 1) {
                    peer = ::accept(server, nullptr, nullptr);
                    const bool ending = behaviour_ == Behaviour::kClosesAtOnce ||
                                        (behaviour_ == Behaviour::kRefusesThenAnswers &&
                                         std::chrono::steady_clock::now() < answersFrom);
                    const bool answers = behaviour_ == Behaviour::kAnswers ||
                                         behaviour_ == Behaviour::kRefusesThenAnswers;
                    char request[5];
                    if (ending) {
                        ::close(peer);
                        peer = -1;
                    } else if (::recv(peer, request, sizeof request, MSG_WAITALL) == 5 && answers) {
                        (void)!::send(peer, "shown\n", 6, MSG_NOSIGNAL);
                    }
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (peer >= 0) ::close(peer);
        ::close(server);
    }

    std::string folder_;
    std::string name_;
    Behaviour behaviour_;
    std::chrono::milliseconds delay_;
    std::chrono::milliseconds refusesFor_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
    std::thread thread_;
};

// Runs `setUp` in a child process, which then keeps what it made for
// `holdsFor` and ends. The child's number once `setUp` has succeeded, else
// -1. What `setUp` makes to be kept must outlive it (the child never
// returns from here, so nothing made with new is ever released).
pid_t HoldInAChild(const std::function<bool()>& setUp, std::chrono::milliseconds holdsFor) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const char state = setUp() ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        std::this_thread::sleep_for(holdsFor);
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    const bool started = ::read(ready[0], &state, 1) == 1 && state == 'y';
    ::close(ready[0]);
    if (!started && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void EndChild(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// A running copy in a child process: it holds the lock, listens on the
// socket without ever answering (a copy whose main thread is busy closing,
// or is stopped), and ends after `holdsFor`.
pid_t StartSilentCopy(const std::string& folder, std::chrono::milliseconds holdsFor) {
    const std::string lockPath = folder + "/" + SingleInstance::LockFileName().ToStdString();
    const std::string socketName = SingleInstance::SocketFileName().ToStdString();
    return HoldInAChild(
        [&] {
            const auto* lock = new ProgramLock(lockPath);
            const SocketAddress address(folder, socketName);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            return lock->state() == State::kHeld && address.ok() &&
                   ::bind(server, address.get(), address.size()) == 0 && ::listen(server, 4) == 0;
        },
        holdsFor);
}

TEST(SingleInstanceTest, AStartWhileTheRunningCopyEndsRunsOnceItHasEnded) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        milliseconds copyEndsAfter;
        StartDecision decision;
    } cases[] = {
        {"a copy that ends while the start waits", milliseconds(600), StartDecision::kRun},
        {"a copy that is still there at the deadline", milliseconds(8000),
         StartDecision::kRunsElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const pid_t copy = StartSilentCopy(folder.path(), c.copyEndsAfter);
        ASSERT_GT(copy, 0);

        SingleInstance start(wxString::FromUTF8(folder.path().c_str()));
        EXPECT_EQ(start.DecideStart(), c.decision);

        EndChild(copy);
    }
}

TEST(SingleInstanceTest, AStartRefusedByAClosingCopyRaisesItOnceItsUserCancelsTheClose) {
    // The copy holds the lock and refuses to show its window while its close
    // asks its question; the user's Cancel leaves it running.
    using Behaviour = FakeRunningCopy::Behaviour;
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        Behaviour copy;
        milliseconds refusesFor;
        StartDecision decision;
    } cases[] = {
        {"the close is cancelled a moment later", Behaviour::kRefusesThenAnswers, milliseconds(600),
         StartDecision::kShownElsewhere},
        {"the copy is still closing at the deadline", Behaviour::kRefusesThenAnswers,
         milliseconds(60000), StartDecision::kRunsElsewhere},
        {"the copy answers at once", Behaviour::kAnswers, milliseconds(0),
         StartDecision::kShownElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string socketName = SingleInstance::SocketFileName().ToStdString();
        ProgramLock running(folder.path() + "/" + SingleInstance::LockFileName().ToStdString());
        ASSERT_EQ(running.state(), State::kHeld) << running.Why();
        FakeRunningCopy copy(folder.path(), socketName, c.copy, milliseconds(0), c.refusesFor);
        ASSERT_TRUE(SocketComesUp(folder.path() + "/" + socketName));

        SingleInstance start(wxString::FromUTF8(folder.path().c_str()), milliseconds(2000));
        EXPECT_EQ(start.DecideStart(), c.decision);
    }
}

TEST(SingleInstanceTest, TheNamesInTheFolderNeedNoUserDatabase) {
    // A process short of descriptors cannot read the user database; it must
    // still look for the running copy under the names that copy uses.
    const std::string names =
        (SingleInstance::LockFileName() + "|" + SingleInstance::SocketFileName()).ToStdString();
    const int start = ExitOfAStartWithoutDescriptors([&](int) {
        const wxString found =
            SingleInstance::LockFileName() + "|" + SingleInstance::SocketFileName();
        return found.ToStdString() == names ? 0 : 1;
    });
    EXPECT_EQ(start, 0) << "other names than " << names;
}

TEST(SingleInstanceTest, AStartThatCannotOpenTheLockAsksTheRunningCopyFirst) {
    // The lock cannot be opened for want of a descriptor: only the socket
    // tells whether a copy runs. The start asks with descriptors freed
    // meanwhile, or, where none is free to ask with, goes by what stands at
    // the socket's path.
    using Behaviour = FakeRunningCopy::Behaviour;
    using std::chrono::milliseconds;
    // Far beyond how long a case may take: a start that runs must not wait
    // for it.
    constexpr milliseconds kFarTimeout(120000);
    const struct {
        const char* name;
        std::optional<Behaviour> copy;  // none: nothing at the socket's path
        bool descriptorsToAskWith;
        milliseconds timeout;
        StartDecision decision;
    } cases[] = {
        {"a copy that answers", Behaviour::kAnswers, true, kFarTimeout,
         StartDecision::kShownElsewhere},
        {"a copy that holds its socket and never answers", Behaviour::kReadsAndNeverAnswers, true,
         milliseconds(600), StartDecision::kRunsElsewhere},
        {"a copy that is ending", Behaviour::kClosesAtOnce, true, milliseconds(600),
         StartDecision::kRunsElsewhere},
        {"the socket of a copy that was killed", Behaviour::kLeftByADeadCopy, true, kFarTimeout,
         StartDecision::kRun},
        {"no copy", std::nullopt, true, kFarTimeout, StartDecision::kRun},
        {"a copy that answers, and no descriptor to ask with", Behaviour::kAnswers, false,
         milliseconds(600), StartDecision::kRunsElsewhere},
        {"no copy, and no descriptor to ask with", std::nullopt, false, kFarTimeout,
         StartDecision::kRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string socketName = SingleInstance::SocketFileName().ToStdString();
        std::unique_ptr<FakeRunningCopy> copy;
        if (c.copy) {
            copy = std::make_unique<FakeRunningCopy>(folder.path(), socketName, *c.copy);
            ASSERT_TRUE(SocketComesUp(folder.path() + "/" + socketName));
        }

        const int decision = ExitOfAStartWithoutDescriptors([&](int last) {
            SingleInstance instance(wxString::FromUTF8(folder.path().c_str()), c.timeout);
            if (c.descriptorsToAskWith) {
                for (int fd = last; fd > last - 4; --fd) ::close(fd);
            }
            return static_cast<int>(instance.DecideStart());
        });
        ASSERT_NE(decision, -1) << "the start waited for good";
        EXPECT_EQ(static_cast<StartDecision>(decision), c.decision);
    }
}

using ClaimState = CopyClaim::State;

TEST(CopyClaimTest, OneHolderPerFolderWhateverThePathAndNothingLeftWhenItEnds) {
    ScratchFolder one;
    ScratchFolder other;
    CopyClaim first(one.path());
    ASSERT_EQ(first.Take(), ClaimState::kHeld) << first.Why();
    EXPECT_EQ(first.Take(), ClaimState::kHeld) << "taken again, it stays held";
    {
        CopyClaim second(one.path());
        EXPECT_EQ(second.Take(), ClaimState::kTaken);
        EXPECT_FALSE(second.held());
    }
    // The folder reached through a link is the same folder.
    const std::string link = other.path() + "/link";
    fs::create_directory_symlink(one.path(), link);
    EXPECT_EQ(CopyClaim(link).Take(), ClaimState::kTaken);
    EXPECT_EQ(CopyClaim(other.path()).Take(), ClaimState::kHeld) << "another folder, another claim";
    EXPECT_TRUE(fs::is_empty(one.path())) << "a file stands for the claim";

    // A holder that is killed leaves nothing that keeps the next one out.
    const pid_t killed = HoldInAChild(
        [&] {
            auto* claim = new CopyClaim(other.path());
            return claim->Take() == ClaimState::kHeld;
        },
        std::chrono::minutes(1));
    ASSERT_GT(killed, 0);
    EXPECT_EQ(CopyClaim(other.path()).Take(), ClaimState::kTaken);
    EndChild(killed);
    EXPECT_EQ(CopyClaim(other.path()).Take(), ClaimState::kHeld);

    CopyClaim none("");
    EXPECT_EQ(none.Take(), ClaimState::kUnavailable);
    EXPECT_FALSE(none.Why().empty());
}

TEST(CopyClaimTest, StartsAtOneInstantLeaveExactlyOneHolder) {
    constexpr int kStarts = 8;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchFolder folder;
        std::vector<std::unique_ptr<CopyClaim>> claims;
        for (int i = 0; i < kStarts; ++i)
            claims.push_back(std::make_unique<CopyClaim>(folder.path()));
        std::atomic<bool> go{false};
        std::atomic<int> held{0};
        std::vector<std::thread> starts;
        for (auto& claim : claims) {
            starts.emplace_back([&, c = claim.get()] {
                while (!go) std::this_thread::yield();
                if (c->Take() == ClaimState::kHeld) ++held;
            });
        }
        go = true;
        for (auto& start : starts) start.join();
        EXPECT_EQ(held.load(), 1);
    }
}

TEST(SingleInstanceTest, AStartThatHoldsTheLockAsksTheCopyThatRunsWithoutIt) {
    // A copy that could not hold the lock (a lock path it could not open, no
    // descriptor left at its start) runs on the copy claim alone; a later
    // start that holds the lock must still find it.
    using Behaviour = FakeRunningCopy::Behaviour;
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        std::optional<Behaviour> copy;  // none: nobody holds the claim
        StartDecision decision;
    } cases[] = {
        {"a copy that answers", Behaviour::kAnswers, StartDecision::kShownElsewhere},
        {"a copy that never answers", Behaviour::kReadsAndNeverAnswers,
         StartDecision::kRunsElsewhere},
        {"a stopped copy", Behaviour::kNeverAccepts, StartDecision::kRunsElsewhere},
        {"no copy", std::nullopt, StartDecision::kRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::unique_ptr<FakeRunningCopy> copy;
        if (c.copy) {
            copy = std::make_unique<FakeRunningCopy>(folder.path(), "", *c.copy);
            ASSERT_TRUE(copy->ComesUp());
        }
        SingleInstance start(wxString::FromUTF8(folder.path().c_str()), milliseconds(600));
        EXPECT_EQ(start.DecideStart(), c.decision);
        // The lock was free all along.
        EXPECT_EQ(
            ProgramLock(folder.path() + "/" + SingleInstance::LockFileName().ToStdString()).state(),
            State::kElsewhere);
    }
}

TEST(SingleInstanceTest, AClaimTakenByAnotherUserKeepsNoStartOutAndIsToldNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    ScratchFolder folder;
    // Someone else takes this user's claim for the folder first and answers
    // every connection as a copy that has shown its window would.
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t stranger = HoldInAChild(
        [&] {
            auto* claim = new CopyClaim(folder.path());  // named for this user
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
            if (claim->Take() != ClaimState::kHeld) return false;
            std::thread([fd = claim->socket(), out = told[1]] {
                for (;;) {
                    pollfd waiting{fd, POLLIN, 0};
                    ::poll(&waiting, 1, -1);
                    const int peer = ::accept(fd, nullptr, nullptr);
                    if (peer < 0) continue;
                    (void)!::send(peer, "shown\n", 6, MSG_NOSIGNAL);
                    char request[5];
                    if (::recv(peer, request, sizeof request, MSG_WAITALL) > 0)
                        (void)!::write(out, "t", 1);
                    ::close(peer);
                }
            }).detach();
            return true;
        },
        std::chrono::minutes(1));
    ::close(told[1]);
    ASSERT_GT(stranger, 0);

    SingleInstance start(wxString::FromUTF8(folder.path().c_str()),
                         std::chrono::milliseconds(2000));
    EXPECT_EQ(start.DecideStart(), StartDecision::kRun);
    EndChild(stranger);
    char byte = 0;
    EXPECT_EQ(::read(told[0], &byte, 1), 0) << "the stranger was sent a request";
    ::close(told[0]);
}

TEST(ShowRequest, ReachesACopyThatListensLateAndNeverWaitsPastItsDeadline) {
    using Behaviour = FakeRunningCopy::Behaviour;
    using std::chrono::milliseconds;
    constexpr int kDeadlineMs = 1500;
    // Far beyond how long a case may take: only giving up ends such a request.
    constexpr int kFarDeadlineMs = 120000;
    const struct {
        const char* name;
        Behaviour behaviour;
        milliseconds listensAfter;
        std::size_t folderLength;  // 0: a short folder
        int deadlineMs;
        milliseconds givesUpAfter;  // 0: the caller waits to the deadline
        ShowAnswer answer;
        WaitForListener wait = WaitForListener::kUntilDeadline;
    } cases[] = {
        {"a working copy", Behaviour::kAnswers, milliseconds(0), 0, kDeadlineMs, milliseconds(0),
         ShowAnswer::kShown},
        {"a working copy in a folder too deep for a socket's address", Behaviour::kAnswers,
         milliseconds(0), 150, kDeadlineMs, milliseconds(0), ShowAnswer::kShown},
        {"a copy that listens only after a moment", Behaviour::kAnswers, milliseconds(300), 0,
         kDeadlineMs, milliseconds(0), ShowAnswer::kShown},
        {"a stopped copy", Behaviour::kNeverAccepts, milliseconds(0), 0, kDeadlineMs,
         milliseconds(0), ShowAnswer::kNoAnswer},
        {"a hung copy or a stranger on the socket", Behaviour::kReadsAndNeverAnswers,
         milliseconds(0), 0, kDeadlineMs, milliseconds(0), ShowAnswer::kNoAnswer},
        {"a copy that closes at once", Behaviour::kClosesAtOnce, milliseconds(0), 0, kDeadlineMs,
         milliseconds(0), ShowAnswer::kNoAnswer},
        {"nobody listens", Behaviour::kAnswers, milliseconds(60000), 0, kDeadlineMs,
         milliseconds(0), ShowAnswer::kNobody},
        {"a hung copy, and the caller gives up", Behaviour::kReadsAndNeverAnswers, milliseconds(0),
         0, kFarDeadlineMs, milliseconds(300), ShowAnswer::kNoAnswer},
        {"a stopped copy, and the caller gives up", Behaviour::kNeverAccepts, milliseconds(0), 0,
         kFarDeadlineMs, milliseconds(300), ShowAnswer::kNoAnswer},
        {"nobody listens, and the caller gives up", Behaviour::kAnswers, milliseconds(600000), 0,
         kFarDeadlineMs, milliseconds(300), ShowAnswer::kNobody},
        // Without waiting for a copy to come up: nobody there is told at
        // once, however far the deadline.
        {"nobody listens, without waiting", Behaviour::kAnswers, milliseconds(600000), 0,
         kFarDeadlineMs, milliseconds(0), ShowAnswer::kNobody, WaitForListener::kNo},
        {"a killed copy's socket, without waiting", Behaviour::kLeftByADeadCopy, milliseconds(0), 0,
         kFarDeadlineMs, milliseconds(0), ShowAnswer::kNobody, WaitForListener::kNo},
        {"a working copy, without waiting", Behaviour::kAnswers, milliseconds(0), 150,
         kFarDeadlineMs, milliseconds(0), ShowAnswer::kShown, WaitForListener::kNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder top;
        const std::string folder = FolderOfLength(top.path(), c.folderLength);
        // Ends (closing its socket) when the case is over, which also ends a
        // request that would otherwise wait for good.
        auto copy =
            std::make_unique<FakeRunningCopy>(folder, "copy.sock", c.behaviour, c.listensAfter);
        std::function<bool()> giveUp;
        if (c.givesUpAfter.count() > 0) {
            const auto at = std::chrono::steady_clock::now() + c.givesUpAfter;
            giveUp = [at] { return std::chrono::steady_clock::now() >= at; };
        }

        if (c.wait == WaitForListener::kNo && c.listensAfter.count() == 0) {
            ASSERT_TRUE(SocketComesUp(folder + "/copy.sock"));
        }
        auto request = std::async(std::launch::async, [&] {
            return SendShowRequest(folder, "copy.sock",
                                   std::chrono::steady_clock::now() + milliseconds(c.deadlineMs),
                                   c.wait, giveUp);
        });
        const bool ended = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

        EXPECT_TRUE(ended) << "the request was still waiting long after its deadline";
        copy.reset();
        EXPECT_EQ(request.get(), c.answer);
    }
}

}  // namespace
