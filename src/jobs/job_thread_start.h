#pragma once
// Starting the task threads of the link lookup and the update check.
class TaskThread;

// Starts `thread` (TaskThread::Execute); true when it runs. Either way the
// pointer must not be used afterwards: a thread that cannot start deletes
// itself, which runs its teardown hook.
bool StartJobThread(TaskThread* thread);

// Tests put a starter here that fails like a thread the system refuses
// (deletes the thread and returns false); nullptr restores the real one.
using JobThreadStarter = bool (*)(TaskThread* thread);
void SetJobThreadStarter(JobThreadStarter starter);
