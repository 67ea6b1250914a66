/*
 * Builds the address of a Unix socket named `name` in `folder`. The folder is opened first; its
 * plain path is used where it fits, else a path through that descriptor under /proc/self/fd. On
 * any failure text_ stays empty and why_ holds the reason.
 */
#include "src/window/toplevel/socket_address.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Fits(const std::string& path) {
    // Strictly shorter, so the terminating null byte copied below still fits.
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

}  // namespace

SocketAddress::SocketAddress(const std::string& folder, const std::string& name)
    : name_(name), path_(folder + "/" + name) {
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        why_ = folder + ": " + std::strerror(errno);
        return;
    }
    // The path itself where it fits: it does not depend on /proc.
    std::string text = path_;
    // The fallback path is short whatever the folder's length, but it can still fail for a long
    // `name`.
    if (!Fits(text)) text = "/proc/self/fd/" + std::to_string(folder_) + "/" + name;
    if (!Fits(text)) {
        why_ = "the socket's name is too long for an address: " + name;
        return;
    }
    text_ = text;
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, text_.c_str(), text_.size() + 1);
}

SocketAddress::~SocketAddress() {
    if (folder_ >= 0) ::close(folder_);
}
