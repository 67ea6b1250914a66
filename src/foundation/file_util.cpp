#include "src/foundation/file_util.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <atomic>
#include <mutex>
#include <string>

#include "src/foundation/app_util.h"

namespace {

std::atomic<FileUtil::Clock> gLogClock{nullptr};

// Held for a whole log entry (path, open, write, close): entries from several
// workers never interleave, and two first entries of a day cannot both create
// the file.
std::mutex gLogMutex;

wxDateTime LogNow() {
    const FileUtil::Clock clock = gLogClock.load();
    return clock != nullptr ? clock() : wxDateTime::Now();
}

bool StatPath(const wxString& path, struct stat* st) {
    const wxCharBuffer name = path.fn_str();
    return name.data() != nullptr && ::stat(name.data(), st) == 0;
}

bool IsDirectory(const wxString& path) {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

// working folder + "/" + sub, created (mode 0777) when no folder is there.
wxString WorkingSubfolder(const char* sub) {
    const wxString dir = GetProductWorkingDir() + "/" + sub;
    if (!IsDirectory(dir)) FileUtil::Mkdir(dir, 0777);
    return dir;
}

wxString LogFilePathAt(const wxDateTime& when) {
    wxString date = when.FormatISODate();
    date.Replace("-", "");
    return WorkingSubfolder("Log") + "/" + date + ".log";
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtil::~FileUtil() = default;

bool FileUtil::IsFileExist(const wxString& path) {
    struct stat st;
    return StatPath(path, &st) && S_ISREG(st.st_mode);
}

bool FileUtil::IsFileOrDirExist(const wxString& path) {
    struct stat st;
    return StatPath(path, &st) && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

std::int64_t FileUtil::GetFileSize(const wxString& path) {
    const wxCharBuffer name = path.fn_str();
    if (name.data() == nullptr) return -1;
    const int fd = ::open(name.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool FileUtil::Mkdir(const wxString& path, int mode) {
    const wxCharBuffer name = path.fn_str();
    return name.data() != nullptr && ::mkdir(name.data(), static_cast<mode_t>(mode)) == 0;
}

bool FileUtil::Rmdir(const wxString& path, int flags) {
    wxLogNull quiet;  // a failure is the caller's business, never a message box
    return wxFileName::Rmdir(path, flags);
}

void FileUtil::GmGetAllFiles(wxString dir, wxArrayString& out, const wxString& filter) {
    wxLogNull quiet;
    wxDir folder(dir);
    if (!folder.IsOpened()) return;
    const wxString wanted = filter.AfterLast('.');
    wxString name;
    for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = folder.GetNext(&name)) {
        if (name.AfterLast('.').Lower() == wanted) out.Add(dir + "/" + name);
    }
}

wxString FileUtil::GetTempPngPath(wxString name) {
    return WorkingSubfolder("TempJpg") + "/" + name + ".jpeg";
}

wxString FileUtil::GetLogFilePath() { return LogFilePathAt(LogNow()); }

void FileUtil::WriteToLogFile(wxString message) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    // One reading of the clock for both the file name and the entry, so an
    // entry written at midnight lands in the file of the day it names.
    const wxDateTime now = LogNow();
    const wxString path = LogFilePathAt(now);
    wxString entry = "# ";
    if (message.empty()) {
        entry += wxString('.', 45) + "\n";
    } else {
        entry += now.Format("%H:%M:%S") + " " + message;
    }
    const wxCharBuffer name = path.fn_str();
    if (name.data() == nullptr) return;
    const int fd = ::open(name.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const wxScopedCharBuffer bytes = entry.utf8_str();
    WriteAll(fd, bytes.data(), bytes.length());
    ::close(fd);
}

bool FileUtil::WriteFileAtomically(const wxString& path, const void* data, std::size_t size) {
    const wxCharBuffer target = path.fn_str();
    if (target.data() == nullptr || target.length() == 0) return false;
    const std::string targetName(target.data(), target.length());
    const std::string::size_type slash = targetName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : targetName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? targetName : targetName.substr(slash + 1);
    // Same folder as the target, so the rename never crosses file systems.
    std::string temp =
        folder + (slash == std::string::npos ? "/" : "") + "." + base + ".saving-XXXXXX";
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return false;

    struct stat st;
    if (::stat(targetName.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const bool written = WriteAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), targetName.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void FileUtil::SetLogClock(Clock clock) { gLogClock.store(clock); }

int ArrayIntSortAscendingCompare(int* a, int* b) { return *a - *b; }
