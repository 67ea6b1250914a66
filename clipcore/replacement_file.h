// A new version of a file, written beside it under a temporary name and moved
// over it only once it may take the file's place. Until then the file keeps
// its bytes, whatever happens to the new version.
#ifndef CLIPCORE_REPLACEMENT_FILE_H
#define CLIPCORE_REPLACEMENT_FILE_H

#include <memory>
#include <string>

#include "clipcore/download_file.h"

class ReplacementFile {
  public:
    // Makes an empty temporary file in the folder of `target` (so that the
    // rename stays within one file system) with the target's permission
    // bits; null when it cannot be made.
    static std::unique_ptr<ReplacementFile> Create(const std::string& target);
    // Removes the temporary file unless it has replaced the target.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The new version; after Replace it is the target's stream.
    DownloadFile& File() { return file_; }
    // Writes out every byte appended so far and renames the temporary file
    // over the target. False when either fails (the target then stays).
    bool Replace();
    bool Replaced() const { return replaced_; }

  private:
    ReplacementFile(std::string target, std::string temporary, FILE* stream);

    std::string target_;
    std::string temporary_;
    DownloadFile file_;
    bool replaced_ = false;
};

#endif  // CLIPCORE_REPLACEMENT_FILE_H
