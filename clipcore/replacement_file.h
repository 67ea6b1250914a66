// A new version of a file, written beside it under a temporary name and moved
// over it only once it may take the file's place. Until then the file keeps
// its bytes, whatever happens to the new version.
#ifndef CLIPCORE_REPLACEMENT_FILE_H
#define CLIPCORE_REPLACEMENT_FILE_H

#include <functional>
#include <memory>
#include <string>

#include "clipcore/download_file.h"

class ReplacementFile {
  public:
    // Makes the data written to a descriptor durable; 0 on success (fsync).
    using SyncFunction = std::function<int(int fd)>;

    // Makes an empty temporary file in the folder of `target` (so that the
    // rename stays within one file system) with the target's permission
    // bits, named TemporaryPrefix(target) and six random characters, and
    // holds an exclusive lock (flock) on it from its creation for as long as
    // it is open; null when it cannot be made. `sync` is what Replace makes
    // the new version durable with.
    static std::unique_ptr<ReplacementFile> Create(const std::string& target,
                                                   SyncFunction sync = SyncFunction());
    // The start of the names of `target`'s temporary files: its folder, then
    // a hidden name of a fixed length made from the target's name, so that
    // every name the file system takes for the target leaves room for it.
    static std::string TemporaryPrefix(const std::string& target);
    // Removes the temporary files of `target` that a process left when it
    // died before the rename: only those that no one holds locked, older
    // than a few seconds (one just made may not be locked yet) and still the
    // file that was looked at.
    static void RemoveStaleTemporaries(const std::string& target);

    // Removes the temporary file unless it has replaced the target.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The new version; after Replace it is the target's stream, still locked.
    DownloadFile& File() { return file_; }
    // Writes out every byte appended so far, makes them durable and renames
    // the temporary file over the target, so that a power cut cannot leave
    // an empty file where the old one was. False when any step fails (the
    // target then stays).
    bool Replace();
    bool Replaced() const { return replaced_; }

  private:
    ReplacementFile(std::string target, std::string temporary, FILE* stream, SyncFunction sync);

    std::string target_;
    std::string temporary_;
    DownloadFile file_;
    int fd_;  // the stream's descriptor, borrowed from file_
    SyncFunction sync_;
    bool replaced_ = false;
};

#endif  // CLIPCORE_REPLACEMENT_FILE_H
