#include "src/window/toplevel/show_request_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/socket.h>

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

enum { kServerEventId = 1, kPeerEventId };

wxString FileName(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

// Whether the peer runs as this user. The socket file is the user's alone,
// but only from a moment after it is made, and the per-user folder may be
// open to others.
bool RunsAsThisUser(wxSocketBase* peer) {
    ucred peerCredentials{};
    socklen_t size = sizeof peerCredentials;
    return ::getsockopt(peer->GetSocket(), SOL_SOCKET, SO_PEERCRED, &peerCredentials, &size) == 0 &&
           peerCredentials.uid == ::geteuid();
}

}  // namespace

ShowRequestListener::ShowRequestListener(const std::string& folder, const std::string& name,
                                         std::function<bool()> onRequest)
    : address(std::make_unique<SocketAddress>(folder, name)), onRequest(std::move(onRequest)) {
    if (!address->ok()) {
        why = address->Why();
        return;
    }
    if (!ClearPath()) return;
    wxUNIXaddress where;
    where.Filename(FileName(address->text()));
    server = new wxSocketServer(where, wxSOCKET_NOWAIT);
    if (!server->IsOk()) {
        // The toolkit keeps no reason of its own; what its failed bind or
        // listen left in errno is the likeliest one.
        why = address->path() + ": " + std::strerror(errno);
        server->Destroy();
        server = nullptr;
        return;
    }
    ::fchmodat(address->folder(), name.c_str(), S_IRUSR | S_IWUSR, 0);
    Bind(wxEVT_SOCKET, &ShowRequestListener::OnServerEvent, this, kServerEventId);
    Bind(wxEVT_SOCKET, &ShowRequestListener::OnPeerEvent, this, kPeerEventId);
    server->SetEventHandler(*this, kServerEventId);
    server->SetNotify(wxSOCKET_CONNECTION_FLAG);
    server->Notify(true);
}

ShowRequestListener::~ShowRequestListener() {
    while (!peers.empty()) DropPeer(peers.begin()->first);
    if (server == nullptr) return;
    server->Notify(false);
    server->Destroy();
    ::unlinkat(address->folder(), address->name().c_str(), 0);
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

void ShowRequestListener::OnServerEvent(wxSocketEvent&) {
    // Every waiting connection, without blocking: the main thread must not
    // wait for a peer.
    while (wxSocketBase* peer = server->Accept(false)) {
        if (!RunsAsThisUser(peer)) {
            peer->Destroy();
            continue;
        }
        peers[peer];
        peer->SetFlags(wxSOCKET_NOWAIT);
        peer->SetEventHandler(*this, kPeerEventId);
        peer->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
        peer->Notify(true);
    }
}

void ShowRequestListener::OnPeerEvent(wxSocketEvent& event) {
    wxSocketBase* peer = event.GetSocket();
    auto found = peers.find(peer);
    if (found == peers.end()) return;
    if (event.GetSocketEvent() == wxSOCKET_LOST) {
        DropPeer(peer);
        return;
    }
    char bytes[64];
    peer->Read(bytes, sizeof bytes);
    std::string& got = found->second;
    got.append(bytes, peer->LastReadCount());
    if (got.size() < kRequestLength) return;
    const bool asked = got.compare(0, kRequestLength, kRequest) == 0;
    // No answer when no window was shown: the later start then waits for
    // this copy to end instead of ending itself.
    if (asked && onRequest()) peer->Write(kAnswer, kAnswerLength);
    DropPeer(peer);
}

void ShowRequestListener::DropPeer(wxSocketBase* peer) {
    peers.erase(peer);
    peer->Notify(false);
    peer->Destroy();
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

// A socket connected to `address`, or -1 with `*failed` saying why none is:
// nobody listens, or something holds the socket and takes no connection
// before the time is over. A copy that has just taken the lock binds its
// socket a moment later (where `wait` says so, that is waited for), and a
// full queue of waiting connections empties.
int ConnectBefore(const SocketAddress& address, const RequestTime& time, WaitForListener wait,
                  ShowAnswer* failed) {
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *failed = UnaskedAnswer(address.path());
            return -1;
        }
        if (::connect(fd, address.get(), address.size()) == 0) return fd;
        const int error = errno;
        ::close(fd);
        // A full queue is a copy that is there; anything else, nobody.
        const bool queueFull = error == EAGAIN;
        *failed = queueFull ? ShowAnswer::kNoAnswer : ShowAnswer::kNobody;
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

}  // namespace

ShowAnswer SendShowRequest(const std::string& folder, const std::string& name,
                           std::chrono::steady_clock::time_point deadline, WaitForListener wait,
                           const std::function<bool()>& giveUp) {
    const RequestTime time(deadline, giveUp);
    const SocketAddress address(folder, name);
    if (!address.ok()) return UnaskedAnswer(address.path());
    ShowAnswer failed = ShowAnswer::kNobody;
    const int fd = ConnectBefore(address, time, wait, &failed);
    if (fd < 0) return failed;
    char answer[kAnswerLength];
    const bool answered = SendBefore(fd, kRequest, kRequestLength, time) &&
                          ReceiveBefore(fd, answer, kAnswerLength, time) &&
                          std::memcmp(answer, kAnswer, kAnswerLength) == 0;
    ::close(fd);
    return answered ? ShowAnswer::kShown : ShowAnswer::kNoAnswer;
}
