#pragma once
// Counts how often a file is saved while the counter lives: every rename onto
// its name and every close of it after writing that is not the close of the
// file just renamed in (the kernel's notes on its folder), so a test sees how
// many times a command rewrote it.
#include <cstdint>
#include <string>

namespace testsupport {

class FileSaves {
  public:
    explicit FileSaves(const std::string& path);
    ~FileSaves();
    FileSaves(const FileSaves&) = delete;
    FileSaves& operator=(const FileSaves&) = delete;

    // The saves since the counter was made.
    int Count();

  private:
    void Drain();
    void Note(uint32_t mask);

    int fd_ = -1;
    std::string name_;
    int count_ = 0;
    bool closeOfRename_ = false;  // the next close belongs to the last rename
};

}  // namespace testsupport
