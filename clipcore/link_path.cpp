/*
 * Follows a chain of symbolic links by hand, so that a dangling link still yields the name it
 * points to, and compares device and inode to tell whether an open descriptor is still the file
 * its path names.
 */
#include "clipcore/link_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

std::string FollowSymlinks(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int hop = 0; hop <= 40; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // One byte over the announced size, so a target that fills the buffer shows it was cut
        // short; a link reporting size 0 gets PATH_MAX.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), &target[0], target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::string();
        target.resize(static_cast<size_t>(length));
        const std::string::size_type slash = current.rfind('/');
        if (target[0] != '/' && slash != std::string::npos) {
            // A relative target is joined to the link's folder, e.g. "dir/a" pointing to "b" gives
            // "dir/b".
            target.insert(0, current, 0, slash + 1);
        }
        current = target;
    }
    // After 41 hops the chain counts as a circle.
    return std::string();
}

bool StillNamed(int fd, const std::string& path) {
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
