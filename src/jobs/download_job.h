#pragma once
// The download job: one pool task downloads one task's file through the
// library, reports progress, rate and remaining time to the task's progress
// cell, records the task's progress in the store and ends finished, failed or
// paused. A pause or the program's close is an abort at the next progress
// report; a later start resumes from the bytes already in the file. A task is
// finished (status, store, finished cell) only when the library says that the
// whole file is written.
#include <wx/string.h>

#include <cstdint>
#include <mutex>

class DownloadUserData;

// The job (the function the pool task calls through _DoMenuConvert).
void ZARODIVORUZAZ_DoMenuConvert(void* userData);

// The library's progress hook for a download; `userData` is the task record.
// Returns -1 to abort (pause or close), 0 to go on. A total of 0 means that the
// size is not known yet: the stop flags still act, nothing is stored for a
// stop, and the cell shows the bytes that have arrived (at 0 %).
int ZarodIvoruzazDoProgress(void* userData, double done, double total, int reserved);

// Queues the paused state to the task's cell, unless the task was removed.
void HandleStopConvert(void* userData);

// One log entry: status, " [", text, "] [", code, "]" and a line feed.
void WriteMsgToLogFile(wxString status, wxString text, int code);

// Of the same family, called by nothing: the lookup mark's element 0, an
// empty progress drawer and the disable-window event to the top window.
void DoPreConvert(void*);
void DoAfterConvert(void*);
int DrawProgressBar(void*, int, int);
void SendDisableWindowEvent();

// Held while the job reads a task's row and records its progress in the
// store, so that a removal or a move of tasks (store order, rows and the
// removed mark, changed together by the task window under this same lock)
// appears to a running download as one step.
std::mutex& TaskOrderMutex();

// The clock of the rate samples, in whole seconds since the epoch. Tests set
// their own; nullptr restores the real clock.
using DownloadJobClock = std::int64_t (*)();
void SetDownloadJobClock(DownloadJobClock clock);
