#include "src/window/toplevel/single_instance.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "src/foundation/file_util.h"
#include "src/window/toplevel/program_lock.h"
#include "src/window/toplevel/show_request_channel.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a start that waits for a running copy to end looks again.
constexpr auto kRetryStep = std::chrono::milliseconds(50);

wxString UserPart() { return wxString::Format("%lu", static_cast<unsigned long>(::getuid())); }

}  // namespace

wxString SingleInstance::LockFileName() { return "clipgrabber-" + UserPart() + ".lock"; }

wxString SingleInstance::SocketFileName() { return "clipgrabber-" + UserPart() + ".sock"; }

SingleInstance::SingleInstance(const wxString& userFolder, std::chrono::milliseconds answerTimeout)
    : folder(FileUtil::NativePath(userFolder)),
      socketName(FileUtil::NativePath(SocketFileName())),
      answerTimeout(answerTimeout) {
    const std::string path = userFolder.empty()
                                 ? std::string()
                                 : FileUtil::NativePath(userFolder + "/" + LockFileName());
    lock = std::make_unique<ProgramLock>(path);
}

SingleInstance::~SingleInstance() = default;

StartDecision SingleInstance::DecideStart() {
    if (lock->state() == ProgramLock::State::kHeld) return StartDecision::kRun;
    return lock->state() == ProgramLock::State::kElsewhere ? AskTheLockHolder()
                                                           : AskWithoutTheLock();
}

StartDecision SingleInstance::AskTheLockHolder() {
    const Clock::time_point deadline = Clock::now() + answerTimeout;
    const auto lockTaken = [this] { return lock->TryAgain(); };
    for (;;) {
        // The request ends early once the lock is taken: its holder has
        // ended.
        if (Ask(deadline, WaitForListener::kUntilDeadline, lockTaken) == ShowAnswer::kShown) {
            return StartDecision::kShownElsewhere;
        }
        // No answer: the holder may be closing, or stopped or hung. Its end
        // lets this start run; a close that its user cancels leaves it
        // running, and asked again it shows its window.
        if (lock->TryAgain()) return StartDecision::kRun;
        if (Clock::now() >= deadline) return StartDecision::kRunsElsewhere;
        std::this_thread::sleep_for(kRetryStep);
    }
}

StartDecision SingleInstance::AskWithoutTheLock() {
    const Clock::time_point deadline = Clock::now() + answerTimeout;
    for (;;) {
        switch (Ask(deadline, WaitForListener::kNo)) {
            case ShowAnswer::kShown:
                return StartDecision::kShownElsewhere;
            case ShowAnswer::kNobody:
                FileUtil::WriteToLogFile("Runs without the one-copy lock: " +
                                         wxString(lock->Why().c_str(), *wxConvFileName) + "\n");
                return StartDecision::kRun;
            case ShowAnswer::kNoAnswer:
                break;
        }
        // A copy that is closing refuses the request and removes its socket
        // as it ends.
        if (Clock::now() >= deadline) return StartDecision::kRunsElsewhere;
        std::this_thread::sleep_for(kRetryStep);
    }
}

ShowAnswer SingleInstance::Ask(std::chrono::steady_clock::time_point deadline, WaitForListener wait,
                               const std::function<bool()>& giveUp) const {
    // Without a per-user folder no copy listens anywhere.
    if (folder.empty()) return ShowAnswer::kNobody;
    return SendShowRequest(folder, socketName, deadline, wait, giveUp);
}

void SingleInstance::ListenForShowRequests(std::function<bool()> show) {
    if (lock->state() != ProgramLock::State::kHeld) return;
    listener = std::make_unique<ShowRequestListener>(folder, socketName, std::move(show));
    if (!listener->Why().empty()) {
        FileUtil::WriteToLogFile("Later starts cannot reach this copy: " +
                                 wxString(listener->Why().c_str(), *wxConvFileName) + "\n");
    }
}
