// The file that a download writes. Body bytes collect in a buffer of the
// download's own and reach the file in large writes instead of one or two
// small ones for every piece the transfer hands over.
#ifndef CLIPCORE_DOWNLOAD_FILE_H
#define CLIPCORE_DOWNLOAD_FILE_H

#include <cstddef>
#include <cstdio>
#include <memory>

class DownloadFile {
  public:
    static constexpr size_t kBufferSize = 1024 * 1024;

    // Takes the open stream over; its own buffering is turned off, so that
    // this buffer is the only one between the transfer and the file.
    explicit DownloadFile(FILE* file);
    // Closes the stream when Close was not called (its result is lost then).
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Each returns false once any write has failed (a full disk, a lost
    // device): the failure sticks, so that no later step can take a file
    // with a hole or a missing end for a good one.

    // Adds bytes at the end; the buffer goes to the file whenever it fills.
    bool Append(const char* data, size_t length);
    // Hands every byte appended so far to the file.
    bool Flush();
    // Flushes and closes; false when a write or the close itself failed.
    bool Close();

  private:
    void WriteOut();

    FILE* file_;                      // owned; null once closed
    std::unique_ptr<char[]> buffer_;  // made at the first Append
    size_t used_ = 0;
    bool failed_ = false;
};

#endif  // CLIPCORE_DOWNLOAD_FILE_H
