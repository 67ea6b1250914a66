#pragma once
// The lock that makes one copy of the program the running one: an exclusive
// flock on a file, held through an open descriptor for the whole run. The
// kernel lets it go when its holder ends in any way, a crash or a kill
// included, so there is no process number to trust, no stale lock to take
// over and no race between starts at one instant: whoever locks the file
// runs. The file itself stays when the program ends; it holds nothing.
#include <string>

class ProgramLock {
  public:
    enum class State {
        kHeld,        // this process holds the lock
        kElsewhere,   // another process holds it: another copy runs
        kUnavailable  // no lock could be had at all (see Why)
    };

    // Takes the lock on the file at `path`, made when missing (mode 0600).
    // What stands there and cannot be opened as a file (a folder, a named
    // pipe, a file this user may not open, a link in a circle, into a
    // folder that is not there or to a name longer than the system allows)
    // is set aside as "<path>.damaged-<date-time>" (a link as the link,
    // whatever it leads to untouched) and the file made anew. An error that says nothing about the
    // path (no free descriptor, no memory, a read error of the disk a link leads to) touches
    // nothing and leaves the lock unavailable.
    explicit ProgramLock(const std::string& path);
    // Gives the lock up.
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    State state() const { return state_; }
    // While another process holds the lock: tries to take it again, as that
    // process may have ended meanwhile. True once this process holds it.
    bool TryAgain();
    // For kUnavailable: what kept the lock from being taken, for the log.
    const std::string& Why() const { return why_; }

  private:
    State Take();
    // Opens the file, or -1 with why_ set; only a regular file will do.
    // `pathAtFault` tells whether the failure is one of what stands at the
    // path, which setting it aside may mend.
    int OpenLockFile(bool* pathAtFault);
    // Sets aside what stands at the path unless another start has mended it
    // meanwhile. False when nothing could be done about it.
    bool MendPath();

    std::string path_;
    int fd_ = -1;  // owned; holds the lock while kHeld
    State state_ = State::kUnavailable;
    std::string why_;
};

// What a failed opening of the lock's path says of what stands there.
enum class OpenFailure {
    kPathAtFault,  // it cannot be the lock file: setting it aside may mend that
    kNotThePath,   // the system, the disk or the folder is at fault: nothing to move
    kPathChanged   // something else stands there by now: open it again
};

// Judges an opening of `path` that failed with `error`, by that error and by
// what stands at the path now.
OpenFailure JudgeOpenFailure(const std::string& path, int error);
