#pragma once
// The way a later start of the program reaches the copy that already runs:
// a Unix socket in the per-user folder on which the running copy listens.
// A request asks it to show its main window; it answers once it has.
#include <wx/event.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

class SocketAddress;
class wxSocketBase;
class wxSocketEvent;
class wxSocketServer;

// The running copy's side. Lives on the main thread, and calls `onRequest`
// there once for every request of this user, from the event loop; the
// request is answered only when `onRequest` says that the window was shown
// (a copy that is closing shows none).
class ShowRequestListener : public wxEvtHandler {
  public:
    // Listens on the socket `name` in `folder`, whatever the folder's path
    // length. A socket a dead copy left there is replaced; anything else
    // there is set aside as "<path>.damaged-<date-time>", and the log says
    // so. Only the holder of the program's lock may do that.
    ShowRequestListener(const std::string& folder, const std::string& name,
                        std::function<bool()> onRequest);
    // Stops listening and removes the socket file.
    ~ShowRequestListener() override;
    ShowRequestListener(const ShowRequestListener&) = delete;
    ShowRequestListener& operator=(const ShowRequestListener&) = delete;

    // Empty while listening; else what kept the socket from being made.
    const std::string& Why() const { return why; }

  private:
    // Makes room for the socket at its path; false with `why` set when
    // something stands there that cannot be moved.
    bool ClearPath();
    void OnServerEvent(wxSocketEvent& event);
    void OnPeerEvent(wxSocketEvent& event);
    void DropPeer(wxSocketBase* peer);

    std::unique_ptr<SocketAddress> address;
    std::function<bool()> onRequest;
    std::string why;
    wxSocketServer* server = nullptr;  // owned; released with Destroy()
    // Connected peers (owned, released with Destroy()) and what each has
    // sent so far.
    std::map<wxSocketBase*, std::string> peers;
};

// What came of a later start's request to the running copy.
enum class ShowAnswer {
    kShown,    // the copy showed its window
    kNobody,   // no copy listens: no socket there, or one a dead copy left
    kNoAnswer  // something holds the socket and gave no answer in time: a
               // copy that is closing, stopped or hung (or the caller gave
               // up)
};

// Whether a request waits for a copy to listen on a socket that nobody
// listens on yet: one that has just taken the program's lock binds its
// socket a moment later.
enum class WaitForListener { kNo, kUntilDeadline };

// A later copy's side: asks the copy listening on the socket `name` in
// `folder` to show its main window and waits for its answer. `deadline`
// bounds every step (connecting, sending, reading), so that a copy that is
// stopped or hung, or anything else that holds the socket and never
// answers, cannot keep the caller waiting. `giveUp`, when set, is asked
// every few milliseconds while the request waits, and ends it when it says
// so. Where no descriptor is free to ask with, a socket that stands at the
// path counts as a copy that does not answer.
ShowAnswer SendShowRequest(const std::string& folder, const std::string& name,
                           std::chrono::steady_clock::time_point deadline, WaitForListener wait,
                           const std::function<bool()>& giveUp = nullptr);
