#include "src/foundation/task_thread.h"

TaskThread::TaskThread() : wxThread(wxTHREAD_DETACHED) {}

TaskThread::TaskThread(void* userData, Hook run, Hook setup, Hook teardown)
    : wxThread(wxTHREAD_DETACHED), userData(userData), run(run), setup(setup), teardown(teardown) {
    if (setup != nullptr) setup(userData);
}

TaskThread::~TaskThread() {
    if (teardown != nullptr) teardown(userData);
}

wxThreadError TaskThread::Execute() {
    const wxThreadError created = Create();
    if (created != wxTHREAD_NO_ERROR) {
        // No thread will ever end and delete this object, and the setup hook
        // may have announced work that only teardown closes: end it here.
        delete this;
        return created;
    }
    // A freshly created thread always starts; from here on the object belongs
    // to the new thread, which deletes it when Entry() returns.
    return Run();
}

wxThread::ExitCode TaskThread::Entry() {
    if (run != nullptr) run(userData);
    return 0;
}

TaskThread::Hook TaskThread::RegistRunTask(Hook hook) { return run = hook; }
TaskThread::Hook TaskThread::RegistSetupTask(Hook hook) { return setup = hook; }
TaskThread::Hook TaskThread::RegistTeardownTask(Hook hook) { return teardown = hook; }
