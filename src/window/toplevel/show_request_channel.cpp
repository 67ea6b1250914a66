#include "src/window/toplevel/show_request_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
constexpr std::size_t kRequestLength = sizeof(kRequest) - 1;
constexpr std::size_t kAnswerLength = sizeof(kAnswer) - 1;

enum { kServerEventId = 1, kPeerEventId };

}  // namespace

bool IsUsableSocketPath(const wxString& path) {
    const std::size_t bytes = std::strlen(path.fn_str());
    return bytes > 0 && bytes < sizeof(sockaddr_un::sun_path);
}

ShowRequestListener::ShowRequestListener(const wxString& socketPath,
                                         std::function<void()> onRequest)
    : path(socketPath), onRequest(std::move(onRequest)) {
    if (!IsUsableSocketPath(path)) return;
    // A copy that was killed leaves its socket file behind, and binding to an
    // existing file fails.
    unlink(path.fn_str());
    wxUNIXaddress address;
    address.Filename(path);
    server = new wxSocketServer(address, wxSOCKET_NOWAIT);
    if (!server->IsOk()) {
        server->Destroy();
        server = nullptr;
        return;
    }
    // Another user may ask no window of this one to the front.
    chmod(path.fn_str(), S_IRUSR | S_IWUSR);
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
    unlink(path.fn_str());
}

void ShowRequestListener::OnServerEvent(wxSocketEvent&) {
    // Every waiting connection, without blocking: the main thread must not
    // wait for a peer.
    while (wxSocketBase* peer = server->Accept(false)) {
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
    if (asked) {
        onRequest();
        peer->Write(kAnswer, kAnswerLength);
    }
    DropPeer(peer);
}

void ShowRequestListener::DropPeer(wxSocketBase* peer) {
    peers.erase(peer);
    peer->Notify(false);
    peer->Destroy();
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events` or the deadline has passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, MsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// A socket connected to `address`; -1 once the deadline has passed with
// nobody accepting. A copy that has just taken the lock binds its socket a
// moment later, and a full queue of waiting connections empties.
int ConnectBefore(const sockaddr_un& address, Clock::time_point deadline) {
    constexpr auto kRetry = std::chrono::milliseconds(50);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        const bool mayComeUp = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        if (!mayComeUp || Clock::now() + kRetry >= deadline) return -1;
        std::this_thread::sleep_for(kRetry);
    }
}

// Sends all of `data`; false when the peer is gone or the deadline passed.
bool SendBefore(int fd, const char* data, std::size_t length, Clock::time_point deadline) {
    while (length > 0) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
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

// Reads exactly `length` bytes; false at the peer's end or the deadline.
bool ReceiveBefore(int fd, char* data, std::size_t length, Clock::time_point deadline) {
    while (length > 0) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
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

bool SendShowRequest(const wxString& socketPath, int timeoutMs) {
    if (!IsUsableSocketPath(socketPath)) return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.fn_str());
    const int fd = ConnectBefore(address, deadline);
    if (fd < 0) return false;
    char answer[kAnswerLength];
    const bool answered = SendBefore(fd, kRequest, kRequestLength, deadline) &&
                          ReceiveBefore(fd, answer, kAnswerLength, deadline) &&
                          std::memcmp(answer, kAnswer, kAnswerLength) == 0;
    ::close(fd);
    return answered;
}
