#pragma once
// Counts how often a file is saved while the counter lives: every rename onto
// its name and every close of it after writing (the kernel's notes on its
// folder), so a test sees how many times a command rewrote it.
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

    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

}  // namespace testsupport
