#include "clipcore/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& target) {
    std::string temporary = target + ".new-XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) return nullptr;
    // mkstemp makes the file private to its owner; the finished download
    // should look like any other file the program saves.
    struct stat targetInfo;
    if (::stat(target.c_str(), &targetInfo) == 0) ::fchmod(fd, targetInfo.st_mode & 07777);
    FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<ReplacementFile>(
        new ReplacementFile(target, std::move(temporary), stream));
}

ReplacementFile::ReplacementFile(std::string target, std::string temporary, FILE* stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(stream) {}

ReplacementFile::~ReplacementFile() {
    if (replaced_) return;
    file_.Close();
    ::unlink(temporary_.c_str());
}

bool ReplacementFile::Replace() {
    if (replaced_) return true;
    if (!file_.Flush() || std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    replaced_ = true;
    return true;
}
