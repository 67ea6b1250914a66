#include "src/window/toplevel/program_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/string.h>

#include <cerrno>
#include <cstring>

#include "clipcore/link_path.h"
#include "src/foundation/file_util.h"

namespace {

// How often a start tries again when the path changed under it (another
// start set aside what stood there).
constexpr int kAttempts = 3;
// How long a start waits for another that is mending the path: in steps of
// 20 ms, about two seconds.
constexpr int kFolderWaitSteps = 100;

std::string Explained(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Whether an error of open() says nothing about the path: no descriptor
// free in the process or the system, no memory, an interrupted call. What
// stands at the path may then be a running copy's lock file, which must stay
// where it is.
bool IsShortOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR;
}

// Whether an error of open() says that this user cannot use what stands at
// the path, a file or the way a link leads, as the lock file. The others (a
// file system that is read-only, a read error, a stale network handle)
// speak of the disk, not of the path.
bool IsFaultOfThePath(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case ELOOP:
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ETXTBSY:
        case EOVERFLOW:
            return true;
        default:
            return false;
    }
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// While one start sets aside what stands at the lock's path and makes the
// file anew, no other start may do the same: it could move the new file,
// which the first one may hold by then, and lock yet another. Starts that
// mend the path take turns by a lock on the folder. One that does not get
// it within about two seconds goes on all the same: nothing waits for good.
class FolderTurn {
  public:
    explicit FolderTurn(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        for (int step = 0; step < kFolderWaitSteps; ++step) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
            ::usleep(20000);
        }
    }
    ~FolderTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

  private:
    int fd_;
};

}  // namespace

// errno alone cannot tell: opening through a link into a folder that is not
// there fails with ENOENT, as if nothing stood at the path at all. So lstat
// says what stands there: a link is at fault where the error is one of the
// way it leads (nowhere, in a circle, through something that is no folder,
// to a name longer than the system allows, where this user may not go),
// anything else that is no regular file always;
// where nothing or a file stands, errno decides. No error that says nothing
// about the path ever moves what stands there: a link may be the way to a
// running copy's lock on a disk that has just failed a read.
OpenFailure JudgeOpenFailure(const std::string& path, int error) {
    if (IsShortOfResources(error)) return OpenFailure::kNotThePath;
    struct stat st;
    const bool standing = ::lstat(path.c_str(), &st) == 0;
    if (standing && S_ISLNK(st.st_mode)) {
        return error == ENOENT || IsFaultOfThePath(error) ? OpenFailure::kPathAtFault
                                                          : OpenFailure::kNotThePath;
    }
    // Nothing was made, and no link stands there: another start has just
    // set aside what stood there, or the folder is missing.
    if (error == ENOENT) return OpenFailure::kPathChanged;
    if (!standing) return OpenFailure::kNotThePath;
    if (!S_ISREG(st.st_mode)) return OpenFailure::kPathAtFault;
    return IsFaultOfThePath(error) ? OpenFailure::kPathAtFault : OpenFailure::kNotThePath;
}

ProgramLock::ProgramLock(const std::string& path) : path_(path) { state_ = Take(); }

ProgramLock::~ProgramLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool ProgramLock::TryAgain() {
    if (state_ == State::kElsewhere && Take() == State::kHeld) state_ = State::kHeld;
    return state_ == State::kHeld;
}

ProgramLock::State ProgramLock::Take() {
    if (path_.empty()) {
        why_ = "no per-user folder";
        return State::kUnavailable;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool pathAtFault = false;
        const int fd = OpenLockFile(&pathAtFault);
        if (fd < 0) {
            if (!pathAtFault || !MendPath()) return State::kUnavailable;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return State::kElsewhere;
            why_ = Explained("no lock on " + path_, error);
            return State::kUnavailable;
        }
        // A file that another start set aside after this one opened it locks
        // nothing for later starts: open the path again.
        if (StillNamed(fd, path_)) {
            fd_ = fd;
            return State::kHeld;
        }
        ::close(fd);
    }
    why_ = path_ + " was replaced again and again";
    return State::kUnavailable;
}

int ProgramLock::OpenLockFile(bool* pathAtFault) {
    for (int attempt = 1;; ++attempt) {
        *pathAtFault = true;
        struct stat st;
        // Not even opened unless it is a file: opening a device may act on it.
        if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why_ = path_ + " is no file";
            return -1;
        }
        // Non-blocking: a named pipe put there meanwhile must not wait for a
        // writer.
        const int fd =
            ::open(path_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            why_ = Explained(path_, error);
            const OpenFailure failure = JudgeOpenFailure(path_, error);
            if (failure == OpenFailure::kPathChanged && attempt < kAttempts) continue;
            *pathAtFault = failure == OpenFailure::kPathAtFault;
            return -1;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            why_ = path_ + " is no file";
            return -1;
        }
        return fd;
    }
}

bool ProgramLock::MendPath() {
    FolderTurn turn(FolderOf(path_));
    // Another start may have mended it while this one waited for its turn.
    bool pathAtFault = false;
    const int fd = OpenLockFile(&pathAtFault);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (!pathAtFault) return false;
    struct stat st;
    // Nothing stands there: the file cannot be made (a folder that cannot be
    // written, say), and why_ says so.
    if (::lstat(path_.c_str(), &st) != 0) return false;
    const wxString kept = FileUtil::SetAsideDamaged(wxString(path_.c_str(), *wxConvFileName));
    if (kept.empty()) {
        why_ += ", and it cannot be set aside";
        return false;
    }
    FileUtil::WriteToLogFile("Damaged lock file kept as " + kept + "\n");
    return true;
}
