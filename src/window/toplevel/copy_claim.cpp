#include "src/window/toplevel/copy_claim.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Room for the later starts that wait for an answer while the holder is
// busy; a full queue would look like a holder that takes no connection.
constexpr int kWaitingStarts = 64;

}  // namespace

CopyClaim::CopyClaim(const std::string& folder) {
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) {
        why_ = folder.empty() ? std::string("no per-user folder")
                              : folder + ": " + std::strerror(errno);
        return;
    }
    // The folder's device and inode, not its path: one folder reached under
    // two paths (a link, a bind mount) is one claim, and the name stays
    // short whatever the path's length.
    char name[96];
    const int length = std::snprintf(
        name, sizeof name, "clipgrabber-%lu-%llx:%llx", static_cast<unsigned long>(::getuid()),
        static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    address_.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte and is as long as the address
    // says, without a closing NUL.
    std::memcpy(address_.sun_path + 1, name, static_cast<std::size_t>(length));
    size_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

CopyClaim::~CopyClaim() {
    if (socket_ >= 0) ::close(socket_);
}

CopyClaim::State CopyClaim::Take() {
    if (held()) return State::kHeld;
    if (size_ == 0) return State::kUnavailable;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why_ = std::string("no socket for the claim: ") + std::strerror(errno);
        return State::kUnavailable;
    }
    if (::bind(fd, address(), size_) == 0 && ::listen(fd, kWaitingStarts) == 0) {
        socket_ = fd;
        return State::kHeld;
    }
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) return State::kTaken;
    why_ = std::string("the claim cannot be made: ") + std::strerror(error);
    return State::kUnavailable;
}
