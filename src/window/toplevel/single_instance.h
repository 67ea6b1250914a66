#pragma once
// One running copy of the program per user. The first copy holds a lock file
// in the per-user folder for its whole run and listens beside it for later
// starts; a later start finds the lock held and asks the running copy to
// show its main window instead of running a second copy on the same task
// list and settings.
#include <wx/string.h>

#include <functional>
#include <memory>

class ProgramLock;
class ShowRequestListener;

class SingleInstance {
  public:
    // Takes the lock in `folder` unless another copy holds it. Where no lock
    // can be had at all (a folder that cannot be written), the program still
    // starts, and the log says why.
    explicit SingleInstance(const wxString& folder);
    // Stops listening, then gives the lock up.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another copy of this user holds the lock.
    bool IsOnlyCopy() const;
    // When this copy holds the lock: `show` runs on the main thread, from the
    // event loop, whenever a later start asks, and says whether it showed the
    // window. Without the lock nothing listens, as the socket belongs to its
    // holder. Where no socket can be made, the log says why.
    void ListenForShowRequests(std::function<bool()> show);
    // Another copy holds the lock: asks it to show its main window. True when
    // it has. A copy that is closing shows nothing and ends a moment later:
    // while this start waits, it tries the lock again, and once that copy has
    // ended it holds the lock and IsOnlyCopy says so.
    bool AskRunningCopyToShow();

    // The names in the per-user folder: "clipgrabber-<user>.lock" and
    // "clipgrabber-<user>.sock".
    static wxString LockFileName();
    static wxString SocketFileName();

  private:
    wxString folder;
    std::unique_ptr<ProgramLock> lock;
    // Declared after the lock, so that it stops listening before the lock
    // goes: a later start that takes the lock then finds the socket free.
    std::unique_ptr<ShowRequestListener> listener;
};
