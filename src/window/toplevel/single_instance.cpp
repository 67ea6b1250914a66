#include "src/window/toplevel/single_instance.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "src/window/toplevel/show_request_channel.h"

namespace {

// How long a later start waits for the running copy's answer. A copy that
// is busy closing answers within about a second; one that is stuck gets the
// message box instead.
constexpr long kAnswerTimeoutSeconds = 3;

wxString UserPart() {
    wxString user = wxGetUserId();
    if (user.empty()) user.Printf("%lu", static_cast<unsigned long>(getuid()));
    return user;
}

// Whether a process holds a lock on the file. The toolkit's checker keeps
// one on its lock file for as long as its copy runs, and the system drops it
// when that copy ends in any way.
bool SomeoneLocks(const wxString& path) {
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

}  // namespace

wxString SingleInstance::LockFileName() { return "clipgrabber-" + UserPart() + ".lock"; }

wxString SingleInstance::SocketFileName() { return "clipgrabber-" + UserPart() + ".sock"; }

SingleInstance::SingleInstance(const wxString& folder) : folder(folder) {
    // The toolkit reports a stale lock file it has removed, and a lock it
    // cannot make; neither is news for the user.
    wxLogNull quiet;
    if (TakeLock()) return;
    const wxString lockPath = this->folder + "/" + LockFileName();
    if (SomeoneLocks(lockPath)) {
        onlyCopy = false;
        return;
    }
    // The file names a live process that holds no lock on it: the copy that
    // wrote it died, and its process number went to another program (after a
    // restart of the computer, say).
    checker.reset();
    unlink(lockPath.fn_str());
    onlyCopy = TakeLock();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TakeLock() {
    checker = std::make_unique<wxSingleInstanceChecker>();
    checker->Create(LockFileName(), folder);
    return !checker->IsAnotherRunning();
}

void SingleInstance::ListenForShowRequests(std::function<void()> show) {
    listener =
        std::make_unique<ShowRequestListener>(folder + "/" + SocketFileName(), std::move(show));
}

bool SingleInstance::AskRunningCopyToShow() const {
    return SendShowRequest(folder + "/" + SocketFileName(), kAnswerTimeoutSeconds);
}
