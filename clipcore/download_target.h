// The file that one download writes, opened and held so that no other
// download writes it at the same time.
#ifndef CLIPCORE_DOWNLOAD_TARGET_H
#define CLIPCORE_DOWNLOAD_TARGET_H

#include <cstdint>
#include <cstdio>
#include <string>

struct DownloadTarget {
    FILE* stream = nullptr;  // the caller takes it over; closing it ends the hold
    // The file itself: the caller's path with every symbolic link resolved,
    // a dangling one's too (the file is made where it points), so that a
    // replacement is renamed over the file and leaves the link.
    std::string path;
    bool existed = false;  // the file was there before this download
    uint64_t size = 0;     // its bytes once held (0 after a start over)
};

enum class TargetOpening {
    kOpened,
    kNotOpened,  // the file cannot be opened or made (links in a circle lead to none)
    kBusy        // another download holds it
};

// Opens `path` for appending (made when missing) and takes an exclusive lock
// on it (flock: per open file description, so that two threads of one
// process exclude each other as two processes do) before anything may change
// it. A lock that another download holds gives kBusy at once, the file
// untouched. With the lock held, any resume other than 1 empties an existing
// file.
TargetOpening OpenDownloadTarget(const char* path, int resume, DownloadTarget* target);

#endif  // CLIPCORE_DOWNLOAD_TARGET_H
