#pragma once
// One plain function run on a short-lived detached thread, framed by a setup
// hook on the creating thread and a teardown hook when the thread ends.
//
//   (new TaskThread(data, Run, Setup, Teardown))->Execute();  // then forget it
//
// setup runs inside the constructor; run on the new thread; teardown when the
// object is destroyed: on the new thread after run, or, when the thread cannot
// be started, inside Execute() on the creating thread. Each hook that is given
// runs exactly once, so a caller that waits for teardown never waits for ever.
// run and teardown must not touch windows; `userData` must stay valid until
// teardown has run.
#include <wx/thread.h>

class TaskThread : public wxThread {
  public:
    using Hook = void (*)(void*);

    TaskThread();
    TaskThread(void* userData, Hook run, Hook setup, Hook teardown);
    ~TaskThread() override;

    // Creates the thread (default stack size) and starts it. On failure the
    // object deletes itself (teardown runs here) and the error comes back; in
    // either case the pointer must not be used afterwards.
    wxThreadError Execute();

    Hook RegistRunTask(Hook run);
    Hook RegistSetupTask(Hook setup);
    Hook RegistTeardownTask(Hook teardown);

  protected:
    ExitCode Entry() override;

  private:
    void* userData = nullptr;  // borrowed; handed to every hook
    Hook run = nullptr;
    Hook setup = nullptr;
    Hook teardown = nullptr;
};
