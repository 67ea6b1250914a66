#pragma once
// The program's download pool and the pool task of one download.
#include "src/jobs/thread_pool.h"

class DownloadUserData;

// All downloads run here. Starts without workers; the main frame sizes it
// (the stored maximum at start, then whatever the user confirms) and waits
// for it when it closes.
extern thread_pool kDownloadThreadPool;

// The download job that every pool task calls; set by the main frame before
// it restores any task (ZARODIVORUZAZ_DoMenuConvert). The pool itself knows
// nothing of downloads.
extern void (*_DoMenuConvert)(void* userData);

// The pool task of one download: runs _DoMenuConvert with the task record.
// A record is never downloaded by two jobs at once: when a job for the same
// record is already running (a resume that came before the paused job had
// noticed its pause), this call returns at once and the running job runs the
// download once more after it ended, unless the task is finished, removed or
// the program is closing by then. A task that is already finished or deleted
// when its job starts is not downloaded again.
void DoMenuConvert(void* userData);

// Schedules DoMenuConvert(record) on kDownloadThreadPool.
bool ScheduleDownload(DownloadUserData* record);

// True while a job holds the record (running, or about to run it once more).
bool IsDownloadJobRunning(const DownloadUserData* record);
