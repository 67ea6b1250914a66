#pragma once
// What the main thread and the background jobs share besides the task
// records: the task status words, the stop flags, the lookup mark and the
// library's service table.
#include <wx/string.h>

#include <atomic>

#include "clipcore/clipcore.h"

// Task status words; a task record's status holds one of them once the task
// window has added the task. Compared as whole texts, case included.
extern const wxString kNotDownload;  // "NotDownload": given to no task
extern const wxString kDownloading;  // "Downloading": added or started; a failed download keeps it
extern const wxString kDownloadPause;     // "Pause": the download job's stop request
extern const wxString kDownloadFinished;  // "Finished": the file is complete

// Set by the New Task dialog when it closes (cleared by its constructor): a
// running link lookup stops at its next progress report and drops its result.
extern std::atomic<bool> kLoadBreakForClose;
// Set by the main frame's close before it waits for the pool, never cleared:
// every running and queued download ends at its next progress report.
extern std::atomic<bool> kConvertBreakForClose;
// Lookup mark: element 1 is 0 while a link lookup runs and 1 otherwise. The
// lookup stores the 1 with release order after its last report was queued;
// the dialog loads it with acquire order before it may close. Element 0
// belongs to DoPreConvert/DoAfterConvert, which nothing calls.
extern std::atomic<int> kThreadFinished[2];

// The library's table of operations, made by the main frame's constructor
// with CreateClipcoreService() and released by its destructor.
extern DownloadService* kDownloadService;
