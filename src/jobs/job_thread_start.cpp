/*
 * Keeps the starter in an atomic pointer, so a test can swap it while other threads start task
 * threads. The default calls Execute.
 */
#include "src/jobs/job_thread_start.h"

#include <atomic>

#include "src/foundation/task_thread.h"

namespace {

bool ExecuteThread(TaskThread* thread) { return thread->Execute() == wxTHREAD_NO_ERROR; }

std::atomic<JobThreadStarter> gStarter{&ExecuteThread};

}  // namespace

bool StartJobThread(TaskThread* thread) { return gStarter.load()(thread); }

void SetJobThreadStarter(JobThreadStarter starter) {
    gStarter.store(starter != nullptr ? starter : &ExecuteThread);
}
