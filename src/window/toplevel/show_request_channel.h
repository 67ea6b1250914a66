#pragma once
// The way a later start of the program reaches the copy that already runs:
// a Unix socket in the per-user folder on which the running copy listens
// (and the copy claim's socket, see copy_claim.h). A request asks it to show
// its main window; it answers once it has.
#include <sys/socket.h>
#include <wx/evtloopsrc.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SocketAddress;

// The running copy's side. Lives on the main thread, and calls `onRequest`
// there once for every request of this user, from the event loop (a
// dialog's or a menu's included); the request is answered only when
// `onRequest` says that the window was shown (a copy that is closing shows
// none). Nothing here ever waits for a peer.
class ShowRequestListener : public wxEventLoopSourceHandler {
  public:
    // Listens on the socket `name` in `folder`, whatever the folder's path
    // length. A socket a dead copy left there is replaced; anything else
    // there is set aside as "<path>.damaged-<date-time>", and the log says
    // so. Only the holder of the program's lock may do that.
    ShowRequestListener(const std::string& folder, const std::string& name,
                        std::function<bool()> onRequest);
    // Answers on `listening`, a socket that listens already (borrowed: it
    // must stay open for as long as this listener lives).
    ShowRequestListener(int listening, std::function<bool()> onRequest);
    // Stops listening and removes the socket file it made.
    ~ShowRequestListener() override;
    ShowRequestListener(const ShowRequestListener&) = delete;
    ShowRequestListener& operator=(const ShowRequestListener&) = delete;

    // Empty while listening; else what kept the socket from being made.
    const std::string& Why() const { return why; }

    // Takes the connections that wait.
    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

  private:
    class Peer;

    // Makes room for the socket at its path; false with `why` set when
    // something stands there that cannot be moved.
    bool ClearPath();
    void Watch(std::function<bool()> show);
    // Reads what `peer` has sent; answers a whole request.
    void Serve(Peer& peer);

    std::unique_ptr<SocketAddress> address;  // of the socket file made here
    int ownSocket = -1;                      // owned: the socket file's
    int listening = -1;                      // the one listened on
    std::function<bool()> onRequest;
    std::string why;
    std::unique_ptr<wxEventLoopSource> source;
    // The connected peers; one that is served is closed at once and
    // released with the next connection or with the listener.
    std::vector<std::unique_ptr<Peer>> peers;
};

// What came of a later start's request to the running copy.
enum class ShowAnswer {
    kShown,     // the copy showed its window
    kNobody,    // no copy listens: no socket there, or one a dead copy left
    kNoAnswer,  // something holds the socket and gave no answer in time: a
                // copy that is closing, stopped or hung (or the caller gave
                // up)
    kStranger   // asked only where the holder must run as this user (see
                // SendShowRequestTo): it does not, or it took no connection
                // before the time was over, so its user could not be read;
                // it was sent nothing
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

// The same request to whatever holds the socket at `address` (the copy
// claim's abstract name, which any user may bind): sent only where the
// holder runs as this user.
ShowAnswer SendShowRequestTo(const sockaddr* address, socklen_t size,
                             std::chrono::steady_clock::time_point deadline);
