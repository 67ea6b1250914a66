#include "clipcore/download_target.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "clipcore/link_path.h"
#include "ymtool/ymtool.h"

namespace {

// The file a path leads to. One still to be made is made where the links at
// the end of the path point, so that a dangling link stays a link. Empty for
// links that go round in a circle.
std::string ResolvedPath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return FollowSymlinks(path);
    std::string result = resolved;
    std::free(resolved);
    return result;
}

}  // namespace

TargetOpening OpenDownloadTarget(const char* path, int resume, DownloadTarget* target) {
    if (path == nullptr || path[0] == '\0') return TargetOpening::kNotOpened;
    const std::string resolved = ResolvedPath(path);
    if (resolved.empty()) return TargetOpening::kNotOpened;
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool existed = YMIsFileExists(resolved.c_str()) != 0;
        // "e": a child process started meanwhile (a file manager, a browser)
        // must not inherit the descriptor, and with it the lock.
        FILE* stream = YMfopen(resolved.c_str(), "ab+e");
        if (stream == nullptr) return TargetOpening::kNotOpened;
        const int fd = ::fileno(stream);
        // Only a lock that someone holds keeps this download off the file; a
        // file system without such locks leaves the download as it was.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            std::fclose(stream);
            return TargetOpening::kBusy;
        }
        // A download that replaced the file renamed a new one over it: the
        // lock on the old one, opened just before, holds nothing.
        if (!StillNamed(fd, resolved)) {
            std::fclose(stream);
            continue;
        }
        struct stat held;
        if (::fstat(fd, &held) != 0) {
            std::fclose(stream);
            return TargetOpening::kNotOpened;
        }
        // Made by another download between the look and the opening, and
        // written and let go since: its bytes are there all the same.
        if (held.st_size > 0) existed = true;
        uint64_t size = static_cast<uint64_t>(held.st_size);
        if (existed && resume != 1) {
            if (::ftruncate(fd, 0) != 0) {
                std::fclose(stream);
                return TargetOpening::kNotOpened;
            }
            size = 0;
        }
        target->stream = stream;
        target->path = resolved;
        target->existed = existed;
        target->size = size;
        return TargetOpening::kOpened;
    }
    return TargetOpening::kBusy;
}
