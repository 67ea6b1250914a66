#pragma once
// One running copy of the program per user. The first copy holds a lock file
// in the per-user folder for its whole run and listens beside it for later
// starts; a later start finds the lock held and asks the running copy to
// show its main window instead of running a second copy on the same task
// list and settings.
#include <wx/string.h>

#include <functional>
#include <memory>

class ShowRequestListener;
class wxSingleInstanceChecker;

class SingleInstance {
  public:
    // Takes the lock in `folder` unless a live copy holds it. A lock that
    // cannot be made at all (a folder that cannot be written) never keeps
    // the program from starting.
    explicit SingleInstance(const wxString& folder);
    // Stops listening and gives the lock up.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another live copy of this user holds the lock.
    bool IsOnlyCopy() const { return onlyCopy; }
    // This copy holds the lock: `show` runs on the main thread, from the
    // event loop, whenever a later start asks.
    void ListenForShowRequests(std::function<void()> show);
    // Another copy holds the lock: asks it to show its main window. False
    // when the request did not get through.
    bool AskRunningCopyToShow() const;

    // The names in the per-user folder: "clipgrabber-<user>.lock" and
    // "clipgrabber-<user>.sock".
    static wxString LockFileName();
    static wxString SocketFileName();

  private:
    // Makes the checker and reads whether another live copy holds the lock.
    bool TakeLock();

    wxString folder;
    bool onlyCopy = true;
    std::unique_ptr<wxSingleInstanceChecker> checker;
    std::unique_ptr<ShowRequestListener> listener;
};
