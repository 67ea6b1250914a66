#pragma once
// A claim on being the user's one running copy that needs no file: a Unix
// socket bound to an abstract name made of the user's number and the
// identity of the per-user folder. The kernel frees the name the moment its
// holder ends in any way, so a crash leaves nothing behind that could keep
// later starts out, and of two starts that bind it at one instant exactly one
// succeeds. So it still decides between starts where the lock file cannot be
// held (a lock path that no start can open, a disk turned read-only, no free
// descriptor), and every copy that runs takes it, with the lock or without:
// a copy with the lock and one without exclude each other too. Its holder
// answers later starts on it as on the socket file beside the lock.
//
// Any user may bind any abstract name: a name held by a process of another
// user says nothing of this user's copies, and such a holder is never asked
// to show anything (see SendShowRequest).
#include <sys/socket.h>
#include <sys/un.h>

#include <string>

class CopyClaim {
  public:
    enum class State {
        kHeld,        // this process holds the name
        kTaken,       // another process holds it: to be asked who it is
        kUnavailable  // no claim can be made (see Why)
    };

    // The claim for the per-user folder `folder`; nothing is taken yet.
    explicit CopyClaim(const std::string& folder);
    // Gives the name up.
    ~CopyClaim();
    CopyClaim(const CopyClaim&) = delete;
    CopyClaim& operator=(const CopyClaim&) = delete;

    // Binds the name and listens on it, unless this process holds it
    // already.
    State Take();
    bool held() const { return socket_ >= 0; }
    // While held: the listening socket, for the answers to later starts.
    int socket() const { return socket_; }

    // The name as a socket address, to ask its holder.
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return size_; }

    // What kept the claim from being made, for the log.
    const std::string& Why() const { return why_; }

  private:
    sockaddr_un address_{};
    socklen_t size_ = 0;  // 0: no name could be made
    int socket_ = -1;     // owned while held
    std::string why_;
};
