#include "src/window/toplevel/end_signal_watch.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/evtloop.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "src/foundation/file_util.h"

namespace {

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's read and write ends: made once, and open for the rest of the
// process, since a signal may come at any moment.
int gPipe[2] = {-1, -1};

extern "C" void NoteEndSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Where the pipe is full, what it holds wakes the loop all the same.
    (void)!::write(gPipe[1], &byte, 1);
    errno = saved;
}

bool PipeOpen() { return gPipe[0] >= 0 || ::pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) == 0; }

// Reads everything the signals wrote; whether there was anything.
bool Drain() {
    if (gPipe[0] < 0) return false;
    bool any = false;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t got = ::read(gPipe[0], bytes, sizeof bytes);
        if (got > 0) {
            any = true;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return any;
        }
    }
}

// The end signals that the program was started with set to ignore. Read
// once, before the program first changes any of them.
const sigset_t& InheritedIgnores() {
    static const sigset_t ignored = [] {
        sigset_t set;
        ::sigemptyset(&set);
        for (int signal : kEndSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                ::sigaddset(&set, signal);
        }
        return set;
    }();
    return ignored;
}

// `action` for every end signal but those the program was started to ignore.
void SetAction(void (*action)(int)) {
    const sigset_t& ignored = InheritedIgnores();
    struct sigaction what {};
    what.sa_handler = action;
    sigemptyset(&what.sa_mask);
    what.sa_flags = SA_RESTART;
    for (int signal : kEndSignals) {
        if (::sigismember(&ignored, signal) != 1) ::sigaction(signal, &what, nullptr);
    }
}

}  // namespace

EndSignalWatch::EndSignalWatch(std::function<void()> onEnd) : onEnd(std::move(onEnd)) {
    if (!PipeOpen()) {
        FileUtil::WriteToLogFile(wxString("End signals end the program at once: ") +
                                 std::strerror(errno) + "\n");
        return;
    }
    Drain();
    SetAction(NoteEndSignal);
    source.reset(wxEventLoopBase::AddSourceForFD(gPipe[0], this, wxEVENT_SOURCE_INPUT));
}

EndSignalWatch::~EndSignalWatch() = default;

void EndSignalWatch::HandlePending() {
    if (source != nullptr && Drain()) onEnd();
}

void EndSignalWatch::OnReadWaiting() { HandlePending(); }

void EndSignalWatch::RestoreDefaults() { SetAction(SIG_DFL); }
