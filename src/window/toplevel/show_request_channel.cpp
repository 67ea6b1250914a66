#include "src/window/toplevel/show_request_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/socket.h>

#include <cstring>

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

bool SendShowRequest(const wxString& socketPath, long timeoutSeconds) {
    if (!IsUsableSocketPath(socketPath)) return false;
    wxUNIXaddress address;
    address.Filename(socketPath);
    // Blocking: this runs before any event loop, and nothing else needs the
    // thread meanwhile.
    wxSocketClient client(wxSOCKET_BLOCK | wxSOCKET_WAITALL);
    client.SetTimeout(timeoutSeconds);
    if (!client.Connect(address, true)) return false;
    client.Write(kRequest, kRequestLength);
    if (client.Error() || client.LastWriteCount() != kRequestLength) return false;
    char answer[kAnswerLength];
    client.Read(answer, kAnswerLength);
    return !client.Error() && client.LastReadCount() == kAnswerLength &&
           std::memcmp(answer, kAnswer, kAnswerLength) == 0;
}
