#include "src/window/toplevel/single_instance.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "src/foundation/file_util.h"
#include "src/window/toplevel/copy_claim.h"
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
    claim = std::make_unique<CopyClaim>(folder);
}

SingleInstance::~SingleInstance() = default;

StartDecision SingleInstance::DecideStart() {
    const Deadline deadline = Clock::now() + answerTimeout;
    for (;;) {
        Step step;
        switch (lock->state()) {
            case ProgramLock::State::kHeld:
                step = TakeTheClaim(deadline);
                break;
            case ProgramLock::State::kElsewhere:
                step = AskTheLockHolder(deadline);
                break;
            case ProgramLock::State::kUnavailable:
                step = AskWithoutTheLock(deadline);
                break;
        }
        if (step) return *step;
        // No answer: the copy may be closing, or stopped or hung. Its end
        // lets this start run; a close that its user cancels leaves it
        // running, and asked again it shows its window.
        if (Clock::now() >= deadline) return StartDecision::kRunsElsewhere;
        std::this_thread::sleep_for(kRetryStep);
    }
}

SingleInstance::Step SingleInstance::AskTheLockHolder(Deadline deadline) {
    const auto lockTaken = [this] { return lock->TryAgain(); };
    // The request ends early once the lock is taken: its holder has ended.
    if (Ask(deadline, WaitForListener::kUntilDeadline, lockTaken) == ShowAnswer::kShown)
        return StartDecision::kShownElsewhere;
    if (lock->TryAgain()) return TakeTheClaim(deadline);
    return std::nullopt;
}

SingleInstance::Step SingleInstance::AskWithoutTheLock(Deadline deadline) {
    // A copy that holds the lock all the same (this start is short of
    // descriptors, say) answers beside it.
    switch (Ask(deadline, WaitForListener::kNo)) {
        case ShowAnswer::kShown:
            return StartDecision::kShownElsewhere;
        case ShowAnswer::kNoAnswer:
            // A copy that is closing refuses the request and removes its
            // socket as it ends.
            return std::nullopt;
        case ShowAnswer::kNobody:
        case ShowAnswer::kStranger:
            return TakeTheClaim(deadline);
    }
    return std::nullopt;
}

SingleInstance::Step SingleInstance::TakeTheClaim(Deadline deadline) {
    wxString without;
    switch (claim->Take()) {
        case CopyClaim::State::kHeld:
            break;
        case CopyClaim::State::kUnavailable:
            without = claim->Why();
            break;
        case CopyClaim::State::kTaken:
            switch (SendShowRequestTo(claim->address(), claim->size(), deadline)) {
                case ShowAnswer::kShown:
                    return StartDecision::kShownElsewhere;
                case ShowAnswer::kStranger:
                    without = "another user holds the copy claim";
                    break;
                case ShowAnswer::kNobody:  // its holder has just ended
                case ShowAnswer::kNoAnswer:
                    return std::nullopt;
            }
            break;
    }
    if (lock->state() != ProgramLock::State::kHeld) {
        FileUtil::WriteToLogFile("Runs without the one-copy lock: " +
                                 wxString(lock->Why().c_str(), *wxConvFileName) + "\n");
    }
    if (!without.empty())
        FileUtil::WriteToLogFile("Runs without the copy claim: " + without + "\n");
    return StartDecision::kRun;
}

ShowAnswer SingleInstance::Ask(Deadline deadline, WaitForListener wait,
                               const std::function<bool()>& giveUp) const {
    // Without a per-user folder no copy listens anywhere.
    if (folder.empty()) return ShowAnswer::kNobody;
    return SendShowRequest(folder, socketName, deadline, wait, giveUp);
}

void SingleInstance::ListenForShowRequests(std::function<bool()> show) {
    if (claim->held()) claimListener = std::make_unique<ShowRequestListener>(claim->socket(), show);
    if (lock->state() != ProgramLock::State::kHeld) return;
    listener = std::make_unique<ShowRequestListener>(folder, socketName, std::move(show));
    if (!listener->Why().empty()) {
        FileUtil::WriteToLogFile("Later starts cannot reach this copy: " +
                                 wxString(listener->Why().c_str(), *wxConvFileName) + "\n");
    }
}
