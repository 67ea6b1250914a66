#pragma once
// The way a later start of the program reaches the copy that already runs:
// a Unix socket in the per-user folder on which the running copy listens.
// A request asks it to show its main window; it answers once it has.
#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class wxSocketBase;
class wxSocketEvent;
class wxSocketServer;

// Whether `path` fits a Unix socket address (107 bytes at most). A longer
// path would be cut short by the toolkit and name another file.
bool IsUsableSocketPath(const wxString& path);

// The running copy's side. Lives on the main thread, and calls `onRequest`
// there once for every request, from the event loop.
class ShowRequestListener : public wxEvtHandler {
  public:
    // Listens on `socketPath`, replacing a file a dead copy left there. Only
    // the holder of the program's lock may do that.
    ShowRequestListener(const wxString& socketPath, std::function<void()> onRequest);
    // Stops listening and removes the socket file.
    ~ShowRequestListener() override;
    ShowRequestListener(const ShowRequestListener&) = delete;
    ShowRequestListener& operator=(const ShowRequestListener&) = delete;

  private:
    void OnServerEvent(wxSocketEvent& event);
    void OnPeerEvent(wxSocketEvent& event);
    void DropPeer(wxSocketBase* peer);

    wxString path;
    std::function<void()> onRequest;
    wxSocketServer* server = nullptr;  // owned; released with Destroy()
    // Connected peers (owned, released with Destroy()) and what each has
    // sent so far.
    std::map<wxSocketBase*, std::string> peers;
};

// A later copy's side: asks the copy listening on `socketPath` to show its
// main window and waits for its answer. One deadline, `timeoutMs` from the
// call, bounds every step (connecting, sending, reading), so that a copy that
// is stopped or hung, or anything else that holds the socket and never
// answers, cannot keep the caller waiting. A copy that is still starting may
// not listen yet: the connection is tried again until the deadline. False
// when no answer came: no usable path, nobody listening, or nobody answering.
bool SendShowRequest(const wxString& socketPath, int timeoutMs);
