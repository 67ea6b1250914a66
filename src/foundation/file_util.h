#pragma once
// Small file-system operations and the daily log. No operation reports an
// error: a folder that cannot be created is ignored and a log entry that cannot
// be written is lost.
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileUtil {
  public:
    virtual ~FileUtil();

    static bool IsFileExist(const wxString& path);       // a regular file is there
    static bool IsFileOrDirExist(const wxString& path);  // a regular file or a folder is there
    // Size in bytes; -1 when the file cannot be opened.
    static std::int64_t GetFileSize(const wxString& path);
    // Creates one folder (not its parents) with the permission bits `mode`
    // (before the process's creation mask). True when it was created.
    static bool Mkdir(const wxString& path, int mode);
    // The toolkit's folder removal (wxPATH_RMDIR_* flags).
    static bool Rmdir(const wxString& path, int flags);
    // Appends dir + "/" + name for each file of `dir` whose lower-cased
    // extension equals the text after the last "." of `filter`.
    static void GmGetAllFiles(wxString dir, wxArrayString& out, const wxString& filter);

    // working folder + "/TempJpg/" + name + ".jpeg"; creates TempJpg when missing.
    static wxString GetTempPngPath(wxString name);
    // Removes the preview picture at `path` when it is a file of the TempJpg
    // folder; any other path is left alone.
    static void RemoveTempPreview(const wxString& path);
    // Removes every file of the TempJpg folder whose name is not the file name
    // of one of `kept` (the pictures that saved tasks show).
    static void RemoveTempPreviewsExcept(const std::vector<wxString>& kept);
    // working folder + "/Log/" + YYYYMMDD + ".log" for today; creates Log when missing.
    static wxString GetLogFilePath();
    // Appends "# HH:MM:SS " + message to today's log (the caller supplies the
    // line end); an empty message writes "# " + 45 full stops + "\n" instead.
    // Whole entries never interleave between threads. An entry asked for
    // while this thread writes one (from a failed assertion inside the
    // writer) is dropped rather than waited for.
    static void WriteToLogFile(wxString message);

    // Replaces the file at `path` with `size` bytes so that a crash at any
    // moment leaves either the old content or the new, never a mix: the bytes
    // go to a temporary file ".<name>.saving-XXXXXX" in the same folder, are
    // flushed to disk, and the temporary file is renamed over the target. The
    // new file gets the permission bits `mode`, or the old file's with
    // kKeepMode. False (target untouched) on any failure.
    // A symbolic link at `path` stays: the target is the file it leads to
    // (FollowSymlinks), which a dangling link gets where it points.
    static constexpr int kKeepMode = -1;
    static bool WriteFileAtomically(const wxString& path, const void* data, std::size_t size,
                                    int mode = kKeepMode);
    // Removes the temporary files that saves of `path` (beside it, and beside
    // the file a link there leads to) left when the process died between
    // creating them and the rename. A save in progress holds a lock on its
    // temporary file, which keeps it from being taken for stale; a file
    // younger than ten seconds is left too, as a save may not have locked it
    // yet.
    static void RemoveStaleSaveTemporaries(const wxString& path);
    // The whole of a regular file, or of the one a link leads to; false when
    // it cannot be read or is no regular file (a named pipe, a device, a
    // folder), which is never waited on nor read.
    static bool ReadFileBytes(const wxString& path, std::string& bytes);
    // Moves what stands at `path` (a file, a folder, a link) out of the way as
    // "<path>.damaged-<date-time>", with "-2", "-3", ... when that name is
    // taken, so that a new file can take its place while the old one stays
    // for a look. The name it was given; empty when it could not be moved.
    static wxString SetAsideDamaged(const wxString& path);

    // The path in the file system's encoding; empty when it cannot be converted.
    static std::string NativePath(const wxString& path);

    // The clock of the log (file name and entry time). Tests fix it here;
    // nullptr restores the real local time.
    using Clock = wxDateTime (*)();
    static void SetLogClock(Clock clock);
};

// Sorts an integer array ascending (wxArrayInt::Sort): *a - *b.
int ArrayIntSortAscendingCompare(int* a, int* b);
