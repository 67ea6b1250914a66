#include "clipcore/download_file.h"

#include <algorithm>
#include <cstring>

DownloadFile::DownloadFile(FILE* file) : file_(file) {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

DownloadFile::~DownloadFile() {
    if (file_ != nullptr) Close();
}

bool DownloadFile::Append(const char* data, size_t length) {
    if (length > 0 && !buffer_) buffer_.reset(new char[kBufferSize]);
    while (!failed_ && length > 0) {
        const size_t piece = std::min(kBufferSize - used_, length);
        std::memcpy(buffer_.get() + used_, data, piece);
        used_ += piece;
        data += piece;
        length -= piece;
        if (used_ == kBufferSize) WriteOut();
    }
    return !failed_;
}

bool DownloadFile::Flush() {
    WriteOut();
    return !failed_;
}

bool DownloadFile::Close() {
    WriteOut();
    if (file_ != nullptr && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void DownloadFile::WriteOut() {
    // An unbuffered stream may report a failed write as complete and only
    // raise its error flag, so both are asked.
    if (used_ > 0 && !failed_ &&
        (file_ == nullptr || std::fwrite(buffer_.get(), 1, used_, file_) != used_ ||
         std::ferror(file_) != 0))
        failed_ = true;
    used_ = 0;
}
