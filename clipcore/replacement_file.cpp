#include "clipcore/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "clipcore/stale_temporaries.h"

namespace {

struct TargetPaths {
    std::string folder;  // with its closing slash; empty for the current folder
    std::string name;
};

TargetPaths SplitTarget(const std::string& target) {
    const std::string::size_type slash = target.rfind('/');
    if (slash == std::string::npos) return {std::string(), target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// The same name gives the same text in every run and every build, so that a
// later download recognises what an earlier one left.
std::string NameHash(const std::string& name) {
    uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

int SyncToDisk(int fd) { return ::fsync(fd); }

}  // namespace

std::string ReplacementFile::TemporaryPrefix(const std::string& target) {
    const TargetPaths paths = SplitTarget(target);
    return paths.folder + ".download-" + NameHash(paths.name) + "-";
}

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& target,
                                                         SyncFunction sync) {
    if (!sync) sync = SyncToDisk;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string temporary = TemporaryPrefix(target) + "XXXXXX";
        const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
        if (fd < 0) return nullptr;
        // Held while the file lives: a sweep of stale temporaries passes over
        // it, and once renamed it keeps other downloads off the target.
        ::flock(fd, LOCK_EX);
        // A sweep elsewhere may have removed it between creation and lock.
        struct stat made;
        if (::fstat(fd, &made) != 0 || made.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // mkostemp makes the file private to its owner; the finished download
        // should look like any other file the program saves.
        struct stat targetInfo;
        if (::stat(target.c_str(), &targetInfo) == 0) ::fchmod(fd, targetInfo.st_mode & 07777);
        FILE* stream = ::fdopen(fd, "wb");
        if (stream == nullptr) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<ReplacementFile>(
            new ReplacementFile(target, std::move(temporary), stream, std::move(sync)));
    }
    return nullptr;
}

void ReplacementFile::RemoveStaleTemporaries(const std::string& target) {
    ::RemoveStaleTemporaries(SplitTarget(target).folder, SplitTarget(TemporaryPrefix(target)).name);
}

ReplacementFile::ReplacementFile(std::string target, std::string temporary, FILE* stream,
                                 SyncFunction sync)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(stream),
      fd_(::fileno(stream)),
      sync_(std::move(sync)) {}

ReplacementFile::~ReplacementFile() {
    if (replaced_) return;
    // Unlinked while still locked, so that no sweep can take a file of the
    // same name made meanwhile for this one.
    ::unlink(temporary_.c_str());
    file_.Close();
}

bool ReplacementFile::Replace() {
    if (replaced_) return true;
    if (!file_.Flush() || sync_(fd_) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return false;
    replaced_ = true;
    // The rename itself must survive a power cut too.
    const std::string folder = SplitTarget(target_).folder;
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        sync_(dirFd);
        ::close(dirFd);
    }
    return true;
}
