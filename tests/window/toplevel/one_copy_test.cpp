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
#include <string>
#include <thread>
#include <vector>

#include "src/window/toplevel/program_lock.h"
#include "src/window/toplevel/show_request_channel.h"
#include "src/window/toplevel/single_instance.h"
#include "src/window/toplevel/socket_address.h"

namespace {

namespace fs = std::filesystem;
using State = ProgramLock::State;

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

TEST_F(ProgramLockTest, AStartWithoutAFreeDescriptorLeavesTheRunningCopysLockAlone) {
    // An error of open() that says nothing about the file: whatever stands at
    // the path is the running copy's lock file, which must stay where it is.
    ProgramLock running(path);
    ASSERT_EQ(running.state(), State::kHeld);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const pid_t start = ::fork();
    ASSERT_GE(start, 0);
    if (start == 0) {
        // Every descriptor up to a low limit taken.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        while (::dup(0) >= 0) {
        }
        ProgramLock lock(path);
        const bool saysWhy = lock.Why().find(std::strerror(EMFILE)) != std::string::npos;
        ::_exit(lock.state() == State::kUnavailable && saysWhy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(start, &status, 0), start);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no lock, and the log to say why";

    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0) << "the lock file was moved";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(EntriesStartingWith(folder.path(), "clipgrabber-me.lock.damaged-").empty());
    EXPECT_EQ(ProgramLock(path).state(), State::kElsewhere) << "a plain start finds the copy";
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
};

TEST_F(ProgramLockTest, WhatACrashOrAnythingElseLeftAtThePathStillLetsExactlyOneRun) {
    for (const LeftAtPath& left : kLeftAtPath) {
        SCOPED_TRACE(left.name);
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        left.make(path);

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
        if (left.setAside && kept.size() == 1 && fs::is_directory(kept[0])) {
            EXPECT_TRUE(fs::exists(kept[0] / "inside")) << "set aside whole";
        }
    }
}

TEST_F(ProgramLockTest, StartsAtOneInstantLeaveExactlyOneHolder) {
    constexpr int kStarts = 6;
    constexpr int kRounds = 25;
    const LeftAtPath* const cases[] = {nullptr, &kLeftAtPath[0], &kLeftAtPath[1], &kLeftAtPath[2],
                                       &kLeftAtPath[3]};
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
    EXPECT_TRUE(instance.IsOnlyCopy());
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
// answers, late or never, or goes away.
class FakeRunningCopy {
  public:
    enum class Behaviour {
        kNeverAccepts,          // a stopped copy: the connection waits in the queue
        kReadsAndNeverAnswers,  // a hung copy, or a stranger on the socket
        kClosesAtOnce,          // a copy that is ending
        kAnswers                // a working copy
    };

    FakeRunningCopy(const std::string& folder, const std::string& name, Behaviour behaviour,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : folder_(folder), name_(name), behaviour_(behaviour), delay_(delay) {
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeRunningCopy() {
        stop_ = true;
        thread_.join();
        ::unlink((folder_ + "/" + name_).c_str());
    }

  private:
    void Run() {
        // A copy that is still starting binds its socket a moment later.
        const auto listenAt = std::chrono::steady_clock::now() + delay_;
        while (!stop_ && std::chrono::steady_clock::now() < listenAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop_) return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const SocketAddress address(folder_, name_);
        if (!address.ok() || ::bind(server, address.get(), address.size()) != 0 ||
            ::listen(server, 4) != 0) {
            ::close(server);
            return;
        }
        int peer = -1;
        while (!stop_) {
            if (behaviour_ != Behaviour::kNeverAccepts && peer < 0) {
                pollfd waiting{server, POLLIN, 0};
                if (::poll(&waiting, 1, 20) == 1) {
                    peer = ::accept(server, nullptr, nullptr);
                    char request[5];
                    if (behaviour_ == Behaviour::kClosesAtOnce) {
                        ::close(peer);
                        peer = -1;
                    } else if (::recv(peer, request, sizeof request, MSG_WAITALL) == 5 &&
                               behaviour_ == Behaviour::kAnswers) {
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
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A running copy in a child process: it holds the lock, listens on the
// socket without ever answering (a copy whose main thread is busy closing,
// or is stopped), and ends after `holdsFor`.
pid_t StartSilentCopy(const std::string& folder, std::chrono::milliseconds holdsFor) {
    const std::string lockPath = folder + "/" + SingleInstance::LockFileName().ToStdString();
    const std::string socketName = SingleInstance::SocketFileName().ToStdString();
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t copy = ::fork();
    if (copy == 0) {
        ProgramLock lock(lockPath);
        const SocketAddress address(folder, socketName);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening = lock.state() == State::kHeld && address.ok() &&
                               ::bind(server, address.get(), address.size()) == 0 &&
                               ::listen(server, 4) == 0;
        const char state = listening ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        std::this_thread::sleep_for(holdsFor);
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    const bool started = ::read(ready[0], &state, 1) == 1 && state == 'y';
    ::close(ready[0]);
    if (!started && copy > 0) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
        return -1;
    }
    return copy;
}

TEST(SingleInstanceTest, AStartWhileTheRunningCopyEndsRunsOnceItHasEnded) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        milliseconds copyEndsAfter;
        bool runs;  // else the start finds the copy still there at its deadline
    } cases[] = {
        {"a copy that ends while the start waits", milliseconds(600), true},
        {"a copy that is still there at the deadline", milliseconds(8000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const pid_t copy = StartSilentCopy(folder.path(), c.copyEndsAfter);
        ASSERT_GT(copy, 0);

        SingleInstance start(wxString::FromUTF8(folder.path().c_str()));
        ASSERT_FALSE(start.IsOnlyCopy());
        EXPECT_FALSE(start.AskRunningCopyToShow()) << "nobody answered";
        EXPECT_EQ(start.IsOnlyCopy(), c.runs);

        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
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
        bool answered;
    } cases[] = {
        {"a working copy", Behaviour::kAnswers, milliseconds(0), 0, kDeadlineMs, milliseconds(0),
         true},
        {"a working copy in a folder too deep for a socket's address", Behaviour::kAnswers,
         milliseconds(0), 150, kDeadlineMs, milliseconds(0), true},
        {"a copy that listens only after a moment", Behaviour::kAnswers, milliseconds(300), 0,
         kDeadlineMs, milliseconds(0), true},
        {"a stopped copy", Behaviour::kNeverAccepts, milliseconds(0), 0, kDeadlineMs,
         milliseconds(0), false},
        {"a hung copy or a stranger on the socket", Behaviour::kReadsAndNeverAnswers,
         milliseconds(0), 0, kDeadlineMs, milliseconds(0), false},
        {"a copy that closes at once", Behaviour::kClosesAtOnce, milliseconds(0), 0, kDeadlineMs,
         milliseconds(0), false},
        {"nobody listens", Behaviour::kAnswers, milliseconds(60000), 0, kDeadlineMs,
         milliseconds(0), false},
        {"a hung copy, and the caller gives up", Behaviour::kReadsAndNeverAnswers, milliseconds(0),
         0, kFarDeadlineMs, milliseconds(300), false},
        {"a stopped copy, and the caller gives up", Behaviour::kNeverAccepts, milliseconds(0), 0,
         kFarDeadlineMs, milliseconds(300), false},
        {"nobody listens, and the caller gives up", Behaviour::kAnswers, milliseconds(600000), 0,
         kFarDeadlineMs, milliseconds(300), false},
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

        auto request = std::async(std::launch::async, [&] {
            return SendShowRequest(folder, "copy.sock",
                                   std::chrono::steady_clock::now() + milliseconds(c.deadlineMs),
                                   giveUp);
        });
        const bool ended = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

        EXPECT_TRUE(ended) << "the request was still waiting long after its deadline";
        copy.reset();
        EXPECT_EQ(request.get(), c.answered);
    }
}

}  // namespace
