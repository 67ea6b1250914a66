// The pieces that keep one copy of the program running per user: the lock
// that decides which copy runs, whatever a crash or anything else left at
// its path, and a later start's request to the running copy, which never
// waits longer than its deadline.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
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

    FakeRunningCopy(const std::string& path, Behaviour behaviour,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : path_(path), behaviour_(behaviour), delay_(delay) {
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeRunningCopy() {
        stop_ = true;
        thread_.join();
        ::unlink(path_.c_str());
    }

  private:
    void Run() {
        // A copy that is still starting binds its socket a moment later.
        const auto listenAt = std::chrono::steady_clock::now() + delay_;
        while (!stop_ && std::chrono::steady_clock::now() < listenAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop_) return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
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

    std::string path_;
    Behaviour behaviour_;
    std::chrono::milliseconds delay_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ShowRequest, ReachesACopyThatListensLateAndNeverWaitsPastItsDeadline) {
    using Behaviour = FakeRunningCopy::Behaviour;
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        Behaviour behaviour;
        milliseconds listensAfter;
        bool answered;
    } cases[] = {
        {"a working copy", Behaviour::kAnswers, milliseconds(0), true},
        {"a copy that listens only after a moment", Behaviour::kAnswers, milliseconds(300), true},
        {"a stopped copy", Behaviour::kNeverAccepts, milliseconds(0), false},
        {"a hung copy or a stranger on the socket", Behaviour::kReadsAndNeverAnswers,
         milliseconds(0), false},
        {"a copy that closes at once", Behaviour::kClosesAtOnce, milliseconds(0), false},
        {"nobody listens", Behaviour::kAnswers, milliseconds(60000), false},
    };
    constexpr int kDeadlineMs = 1500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string socketPath = folder.path() + "/copy.sock";
        // Ends (closing its socket) when the case is over, which also ends a
        // request that would otherwise wait for good.
        auto copy = std::make_unique<FakeRunningCopy>(socketPath, c.behaviour, c.listensAfter);

        auto request = std::async(std::launch::async, [&] {
            return SendShowRequest(wxString::FromUTF8(socketPath.c_str()), kDeadlineMs);
        });
        const bool ended = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

        EXPECT_TRUE(ended) << "the request was still waiting long after its deadline";
        copy.reset();
        EXPECT_EQ(request.get(), c.answered);
    }
}

}  // namespace
