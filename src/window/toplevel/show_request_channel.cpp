#include "src/window/toplevel/show_request_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "src/foundation/file_util.h"
#include "src/window/toplevel/socket_address.h"

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
constexpr std::size_t kRequestLength = sizeof(kRequest) - 1;
constexpr std::size_t kAnswerLength = sizeof(kAnswer) - 1;

wxString FileName(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

// Whether the process at the other end of the connected socket `fd` runs as
// this user. A socket file is the user's alone only from a moment after it
// is made, the per-user folder may be open to others, and an abstract name
// is anybody's.
bool RunsAsThisUser(int fd) {
    ucred peerCredentials{};
    socklen_t size = sizeof peerCredentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peerCredentials, &size) == 0 &&
           peerCredentials.uid == ::geteuid();
}

}  // namespace

// One connection of a later start, watched until its request has come.
class ShowRequestListener::Peer : public wxEventLoopSourceHandler {
  public:
    Peer(ShowRequestListener& owner, int fd) : owner_(owner), fd_(fd) {
        source_.reset(wxEventLoopBase::AddSourceForFD(fd_, this, wxEVENT_SOURCE_INPUT));
    }
    ~Peer() override { Close(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int fd() const { return fd_; }
    bool closed() const { return fd_ < 0; }
    std::string& got() { return got_; }
    void Close() {
        source_.reset();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void OnReadWaiting() override {
        if (!closed()) owner_.Serve(*this);
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override { Close(); }

  private:
    ShowRequestListener& owner_;
    int fd_;  // owned
    std::string got_;
    std::unique_ptr<wxEventLoopSource> source_;
};

ShowRequestListener::ShowRequestListener(const std::string& folder, const std::string& name,
                                         std::function<bool()> onRequest)
    : address(std::make_unique<SocketAddress>(folder, name)) {
    if (!address->ok()) {
        why = address->Why();
        return;
    }
    if (!ClearPath()) return;
    ownSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (ownSocket < 0 || ::bind(ownSocket, address->get(), address->size()) != 0 ||
        ::listen(ownSocket, SOMAXCONN) != 0) {
        why = address->path() + ": " + std::strerror(errno);
        if (ownSocket >= 0) ::close(ownSocket);
        ownSocket = -1;
        return;
    }
    ::fchmodat(address->folder(), name.c_str(), S_IRUSR | S_IWUSR, 0);
    listening = ownSocket;
    Watch(std::move(onRequest));
}

ShowRequestListener::ShowRequestListener(int listening, std::function<bool()> onRequest)
    : listening(listening) {
    Watch(std::move(onRequest));
}

ShowRequestListener::~ShowRequestListener() {
    source.reset();
    peers.clear();
    if (ownSocket < 0) return;
    ::close(ownSocket);
    ::unlinkat(address->folder(), address->name().c_str(), 0);
}

void ShowRequestListener::Watch(std::function<bool()> show) {
    onRequest = std::move(show);
    source.reset(wxEventLoopBase::AddSourceForFD(listening, this, wxEVENT_SOURCE_INPUT));
    if (source == nullptr) why = "the socket cannot be watched";
}

bool ShowRequestListener::ClearPath() {
    struct stat st;
    if (::fstatat(address->folder(), address->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return true;  // nothing there, or binding says why
    // A copy that was killed leaves its socket file behind, and binding to an
    // existing file fails.
    if (S_ISSOCK(st.st_mode)) {
        ::unlinkat(address->folder(), address->name().c_str(), 0);
        return true;
    }
    // Anything else there (a folder, a file, a link) would keep this copy
    // from ever listening. It may hold something of the user's: kept aside.
    const wxString kept = FileUtil::SetAsideDamaged(FileName(address->path()));
    if (kept.empty()) {
        why = address->path() + " is no socket and cannot be set aside";
        return false;
    }
    FileUtil::WriteToLogFile("Damaged socket file kept as " + kept + "\n");
    return true;
}

void ShowRequestListener::OnReadWaiting() {
    // Served peers go now, outside their own callbacks.
    peers.erase(std::remove_if(peers.begin(), peers.end(),
                               [](const std::unique_ptr<Peer>& peer) { return peer->closed(); }),
                peers.end());
    // Every waiting connection, without blocking: the main thread must not
    // wait for a peer.
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (!RunsAsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        peers.push_back(std::make_unique<Peer>(*this, fd));
    }
}

void ShowRequestListener::Serve(Peer& peer) {
    char bytes[64];
    const ssize_t got = ::recv(peer.fd(), bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        peer.Close();
        return;
    }
    peer.got().append(bytes, static_cast<std::size_t>(got));
    if (peer.got().size() < kRequestLength) return;
    const bool asked = peer.got().compare(0, kRequestLength, kRequest) == 0;
    // No answer when no window was shown: the later start then waits for
    // this copy to end instead of ending itself. The answer fits any empty
    // socket buffer.
    if (asked && onRequest()) (void)!::send(peer.fd(), kAnswer, kAnswerLength, MSG_NOSIGNAL);
    peer.Close();
}

namespace {

using Clock = std::chrono::steady_clock;

// How long a request waits at most before it looks again: at the caller,
// whether it gives up, and at a socket that nobody listened on.
constexpr auto kStep = std::chrono::milliseconds(50);

// The deadline of a request and whether its caller gives up before.
class RequestTime {
  public:
    RequestTime(Clock::time_point deadline, const std::function<bool()>& giveUp)
        : deadline_(deadline), giveUp_(giveUp) {}

    // Milliseconds to wait until the next look, 0 once the deadline has
    // passed.
    int NextWaitMs() const {
        const auto left = deadline_ - Clock::now();
        if (left <= Clock::duration::zero()) return 0;
        const auto wait = std::min<Clock::duration>(left, kStep);
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    }
    // The deadline has passed, or the caller gives up.
    bool Over() const { return Clock::now() >= deadline_ || (giveUp_ && giveUp_()); }

  private:
    Clock::time_point deadline_;
    const std::function<bool()>& giveUp_;
};

// Waits until `fd` is ready for `events`; false once the time is over.
bool WaitFor(int fd, short events, const RequestTime& time) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, time.NextWaitMs());
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
        if (time.Over()) return false;
    }
}

// The answer where the copy cannot even be asked (no descriptor free, or
// no address for the socket): a socket standing at `path` is the only sign
// that a copy may listen there.
ShowAnswer UnaskedAnswer(const std::string& path) {
    struct stat st;
    const bool socketThere = ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    return socketThere ? ShowAnswer::kNoAnswer : ShowAnswer::kNobody;
}

// Where a request goes, and what follows where it cannot be sent.
struct Receiver {
    const sockaddr* address;
    socklen_t size;
    // The answer where no socket is free to ask with.
    std::function<ShowAnswer()> unasked;
    // Whether a holder of another user, or one whose user cannot be read, is
    // a stranger rather than a copy.
    bool onlyThisUser;
};

// A socket connected to the receiver, or -1 with `*failed` saying why none
// is: nobody listens, or something holds the socket and takes no connection
// before the time is over. A copy that has just taken the lock binds its
// socket a moment later (where `wait` says so, that is waited for), and a
// full queue of waiting connections empties.
int ConnectBefore(const Receiver& receiver, const RequestTime& time, WaitForListener wait,
                  ShowAnswer* failed) {
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *failed = receiver.unasked();
            return -1;
        }
        if (::connect(fd, receiver.address, receiver.size) == 0) {
            if (!receiver.onlyThisUser || RunsAsThisUser(fd)) return fd;
            ::close(fd);
            *failed = ShowAnswer::kStranger;
            return -1;
        }
        const int error = errno;
        ::close(fd);
        // A full queue is a copy that is there; anything else, nobody.
        const bool queueFull = error == EAGAIN;
        *failed = !queueFull              ? ShowAnswer::kNobody
                  : receiver.onlyThisUser ? ShowAnswer::kStranger
                                          : ShowAnswer::kNoAnswer;
        const bool nobodyYet = error == ENOENT || error == ECONNREFUSED;
        const bool mayComeUp = queueFull || (nobodyYet && wait == WaitForListener::kUntilDeadline);
        if (!mayComeUp) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(time.NextWaitMs()));
        if (time.Over()) return -1;
    }
}

// Sends all of `data`; false when the peer is gone or the time is over.
bool SendBefore(int fd, const char* data, std::size_t length, const RequestTime& time) {
    while (length > 0) {
        if (!WaitFor(fd, POLLOUT, time)) return false;
        // MSG_NOSIGNAL: a peer that went away must not end this process.
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads exactly `length` bytes; false at the peer's end or once the time is
// over.
bool ReceiveBefore(int fd, char* data, std::size_t length, const RequestTime& time) {
    while (length > 0) {
        if (!WaitFor(fd, POLLIN, time)) return false;
        const ssize_t got = ::recv(fd, data, length, 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        if (got == 0) return false;
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// Sends the request and reads the answer.
ShowAnswer Request(const Receiver& receiver, const RequestTime& time, WaitForListener wait) {
    ShowAnswer failed = ShowAnswer::kNobody;
    const int fd = ConnectBefore(receiver, time, wait, &failed);
    if (fd < 0) return failed;
    char answer[kAnswerLength];
    const bool answered = SendBefore(fd, kRequest, kRequestLength, time) &&
                          ReceiveBefore(fd, answer, kAnswerLength, time) &&
                          std::memcmp(answer, kAnswer, kAnswerLength) == 0;
    ::close(fd);
    return answered ? ShowAnswer::kShown : ShowAnswer::kNoAnswer;
}

}  // namespace

ShowAnswer SendShowRequest(const std::string& folder, const std::string& name,
                           std::chrono::steady_clock::time_point deadline, WaitForListener wait,
                           const std::function<bool()>& giveUp) {
    const RequestTime time(deadline, giveUp);
    const SocketAddress address(folder, name);
    const auto unasked = [&] { return UnaskedAnswer(address.path()); };
    if (!address.ok()) return unasked();
    return Request({address.get(), address.size(), unasked, false}, time, wait);
}

ShowAnswer SendShowRequestTo(const sockaddr* address, socklen_t size,
                             std::chrono::steady_clock::time_point deadline) {
    const std::function<bool()> never;
    const RequestTime time(deadline, never);
    // Without a socket to ask with, the holder cannot be told from a
    // stranger.
    const auto unasked = [] { return ShowAnswer::kStranger; };
    return Request({address, size, unasked, true}, time, WaitForListener::kNo);
}
