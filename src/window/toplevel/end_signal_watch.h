#pragma once
// The program's way of hearing the end signals: SIGTERM (a logout, a
// shutdown), SIGHUP (the session's end right after it, a closed terminal) and
// SIGINT (Ctrl+C in a terminal). The signal itself only writes one byte to a
// pipe, which is safe whichever thread the system runs it on and however
// many signals come at one moment; the event loop of the main thread reads
// the pipe empty and calls the handler once for what it read.
//
// A signal that the program was started with set to ignore stays ignored,
// as in a program that caught nothing: nohup sets SIGHUP aside so that a
// closed terminal leaves the program running, and a shell without job
// control starts background commands with SIGINT ignored.
//
// The toolkit's own signal handling is not used: its wake-up pipe allows one
// byte at a time, guarded by a flag that two signals handled at the same
// moment, on two threads, can both pass, and the toolkit's debug build then
// stops in an assertion box instead of closing.
#include <wx/evtloopsrc.h>

#include <functional>
#include <memory>

class EndSignalWatch : public wxEventLoopSourceHandler {
  public:
    // From now on the three signals are caught (those the program was
    // started to ignore stay ignored); `onEnd` runs on the main
    // thread, from the event loop (a dialog's or a menu's included), once
    // one or more of them have come. Signals that came before are not its
    // business.
    explicit EndSignalWatch(std::function<void()> onEnd);
    // Stops calling `onEnd`. The signals stay caught and do nothing more: a
    // program that is ending must not be cut short by one that comes late.
    ~EndSignalWatch() override;
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

    // Runs `onEnd` at once when a signal has come that the event loop has
    // not handled yet.
    void HandlePending();

    // The system's default actions for the three signals again; an ignore
    // the program was started with stays.
    static void RestoreDefaults();

    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

  private:
    std::function<void()> onEnd;
    std::unique_ptr<wxEventLoopSource> source;
};
