#include "tests/support/file_saves.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

FileSaves::FileSaves(const std::string& path) {
    const std::string& bytes = path;
    const std::string::size_type slash = bytes.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : bytes.substr(0, slash);
    name_ = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        throw std::runtime_error("cannot watch " + folder);
    }
}

FileSaves::~FileSaves() {
    if (fd_ >= 0) close(fd_);
}

void FileSaves::Drain() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) return;  // nothing more queued (EAGAIN)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name_ == event->name) Note(event->mask);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void FileSaves::Note(uint32_t mask) {
    // An atomic save may close its temporary only after renaming it onto the
    // name (it holds a lock on it until then): that close is the same save.
    if (mask & IN_MOVED_TO) {
        ++count_;
        closeOfRename_ = true;
    } else if (closeOfRename_) {
        closeOfRename_ = false;
    } else {
        ++count_;
    }
}

int FileSaves::Count() {
    Drain();
    return count_;
}

}  // namespace testsupport
