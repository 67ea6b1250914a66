#include "src/foundation/file_util.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/scopeguard.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "clipcore/link_path.h"
#include "clipcore/stale_temporaries.h"
#include "src/foundation/app_util.h"

namespace {

std::atomic<FileUtil::Clock> gLogClock{nullptr};

// Held for a whole log entry (path, open, write, close): entries from several
// workers never interleave, and two first entries of a day cannot both create
// the file.
std::mutex gLogMutex;
// Whether this thread is inside WriteToLogFile: an entry asked for from
// within one (a failed assertion in the clock or the formatting, whose
// handler logs) would wait for the mutex this thread holds.
thread_local bool tWritingLog = false;

wxDateTime LogNow() {
    const FileUtil::Clock clock = gLogClock.load();
    return clock != nullptr ? clock() : wxDateTime::Now();
}

}  // namespace

// The path as the file system wants it. The conversion goes through a private
// copy: converting fills a cache inside the string itself, which must not
// happen on a string that another thread may be reading.
std::string FileUtil::NativePath(const wxString& path) {
    const wxString copy(path);
    const wxCharBuffer name = copy.fn_str();
    return name.data() != nullptr ? std::string(name.data(), name.length()) : std::string();
}

namespace {

bool StatPath(const wxString& path, struct stat* st) {
    const std::string name = FileUtil::NativePath(path);
    return !name.empty() && ::stat(name.c_str(), st) == 0;
}

bool IsDirectory(const wxString& path) {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

// working folder + "/" + sub, created (mode 0777) when no folder is there.
// Before start-up has named the working folder the path would hang below the
// file system's root, where nothing of ours belongs: nothing is created then.
wxString WorkingSubfolder(const char* sub) {
    const wxString working = GetProductWorkingDir();
    const wxString dir = working + "/" + sub;
    if (!working.empty() && !IsDirectory(dir)) FileUtil::Mkdir(dir, 0777);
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
    const std::string name = NativePath(path);
    if (name.empty()) return -1;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool FileUtil::Mkdir(const wxString& path, int mode) {
    const std::string name = NativePath(path);
    return !name.empty() && ::mkdir(name.c_str(), static_cast<mode_t>(mode)) == 0;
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
        // A name without a full stop has no extension at all.
        const wxString extension =
            name.Find('.', /*bFromEnd=*/true) == wxNOT_FOUND ? wxString() : name.AfterLast('.');
        if (extension.Lower() == wanted) out.Add(dir + "/" + name);
    }
}

wxString FileUtil::GetTempPngPath(wxString name) {
    return WorkingSubfolder("TempJpg") + "/" + name + ".jpeg";
}

namespace {

// The TempJpg folder; empty before start-up has named the working folder.
std::string PreviewFolder() {
    const wxString working = GetProductWorkingDir();
    return working.empty() ? std::string() : FileUtil::NativePath(working + "/TempJpg");
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void FileUtil::RemoveTempPreview(const wxString& path) {
    const std::string folder = PreviewFolder();
    const std::string file = NativePath(path);
    if (folder.empty() || file.size() <= folder.size() + 1 ||
        file.compare(0, folder.size() + 1, folder + "/") != 0) {
        return;
    }
    const std::string name = file.substr(folder.size() + 1);
    if (name.find('/') != std::string::npos || name == "." || name == "..") return;
    if (IsRegularFile(file)) ::unlink(file.c_str());
}

void FileUtil::RemoveTempPreviewsExcept(const std::vector<wxString>& kept) {
    const std::string folder = PreviewFolder();
    if (folder.empty()) return;
    std::vector<std::string> keptNames;
    for (const wxString& path : kept) {
        const std::string file = NativePath(path);
        keptNames.push_back(file.substr(file.rfind('/') + 1));
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string file = folder + "/" + name;
        if (std::find(keptNames.begin(), keptNames.end(), name) == keptNames.end() &&
            IsRegularFile(file)) {
            ::unlink(file.c_str());
        }
    }
    ::closedir(dir);
}

wxString FileUtil::GetLogFilePath() { return LogFilePathAt(LogNow()); }

void FileUtil::WriteToLogFile(wxString message) {
    if (tWritingLog) return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    tWritingLog = true;
    wxON_BLOCK_EXIT_SET(tWritingLog, false);
    // One reading of the clock for both the file name and the entry, so an
    // entry written at midnight lands in the file of the day it names.
    if (GetProductWorkingDir().empty()) return;  // no per-user folder yet: the entry is lost
    const wxDateTime now = LogNow();
    const wxString path = LogFilePathAt(now);
    wxString entry = "# ";
    if (message.empty()) {
        entry += wxString('.', 45) + "\n";
    } else {
        entry += now.Format("%H:%M:%S") + " " + message;
    }
    const std::string name = NativePath(path);
    if (name.empty()) return;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const std::string bytes = entry.utf8_string();
    WriteAll(fd, bytes.data(), bytes.size());
    ::close(fd);
}

namespace {

const char kSavingMark[] = ".saving-";

struct SavePaths {
    std::string folder;  // with its closing slash
    std::string base;    // the target's own name
};

bool SplitTarget(const std::string& target, SavePaths* paths) {
    const std::string::size_type slash = target.rfind('/');
    paths->folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    paths->base = slash == std::string::npos ? target : target.substr(slash + 1);
    return !paths->base.empty();
}

// A new temporary file for a save of `paths`, locked; -1 when none can be
// made. An opening of the store elsewhere may sweep the file away in the
// moment between its creation and the lock: the save then starts again
// with another.
int CreateLockedTemporary(const SavePaths& paths, std::string* temp) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string name = paths.folder + "." + paths.base + kSavingMark + "XXXXXX";
        const int fd = ::mkostemp(&name[0], O_CLOEXEC);
        if (fd < 0) return -1;
        // Held until the rename is done: whoever clears stale temporaries
        // leaves this one alone.
        ::flock(fd, LOCK_EX);
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            *temp = name;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

}  // namespace

bool FileUtil::WriteFileAtomically(const wxString& path, const void* data, std::size_t size,
                                   int mode) {
    // A link (as dotfile managers make them) stays a link: renaming over it
    // would put a plain file in its place and leave its target as it was.
    const std::string targetName = FollowSymlinks(NativePath(path));
    SavePaths paths;
    if (targetName.empty() || !SplitTarget(targetName, &paths)) return false;
    // Same folder as the target, so the rename never crosses file systems.
    std::string temp;
    const int fd = CreateLockedTemporary(paths, &temp);
    if (fd < 0) return false;

    struct stat st;
    if (mode != kKeepMode) {
        ::fchmod(fd, static_cast<mode_t>(mode));
    } else if (::stat(targetName.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    }
    const bool written = WriteAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    if (!written || ::rename(temp.c_str(), targetName.c_str()) != 0) {
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);
    // Make the rename itself durable.
    const int dirFd = ::open(paths.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {

void RemoveStaleTemporariesBeside(const std::string& targetName) {
    SavePaths paths;
    if (SplitTarget(targetName, &paths))
        RemoveStaleTemporaries(paths.folder, "." + paths.base + kSavingMark);
}

}  // namespace

void FileUtil::RemoveStaleSaveTemporaries(const wxString& path) {
    const std::string named = NativePath(path);
    if (named.empty()) return;
    RemoveStaleTemporariesBeside(named);
    const std::string target = FollowSymlinks(named);
    if (!target.empty() && target != named) RemoveStaleTemporariesBeside(target);
}

wxString FileUtil::SetAsideDamaged(const wxString& path) {
    const std::string from = NativePath(path);
    if (from.empty()) return wxString();
    const wxString stamp = wxDateTime::Now().Format("%Y%m%d-%H%M%S");
    wxString kept = path + ".damaged-" + stamp;
    struct stat st;
    for (int n = 2; ::lstat(NativePath(kept).c_str(), &st) == 0; ++n) {
        kept = wxString::Format("%s.damaged-%s-%d", path, stamp, n);
    }
    const std::string to = NativePath(kept);
    if (to.empty() || ::rename(from.c_str(), to.c_str()) != 0) return wxString();
    return kept;
}

bool FileUtil::ReadFileBytes(const wxString& path, std::string& bytes) {
    bytes.clear();
    const std::string name = NativePath(path);
    struct stat st;
    // Anything else would never end: opening a named pipe waits for a writer,
    // a device such as /dev/zero gives bytes until memory runs out. Not even
    // opened, as opening some devices acts on them; and checked again once
    // open, in case the name was replaced in between (which the non-blocking
    // open keeps from waiting).
    if (name.empty() || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Room for the whole file at once: growing by pieces copies a large file
    // over and over.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

void FileUtil::SetLogClock(Clock clock) { gLogClock.store(clock); }

int ArrayIntSortAscendingCompare(int* a, int* b) { return *a - *b; }
