#include "src/window/toplevel/single_instance.h"

#include <unistd.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "src/foundation/file_util.h"
#include "src/window/toplevel/program_lock.h"
#include "src/window/toplevel/show_request_channel.h"

namespace {

// How long a later start waits, in all, for the running copy to take its
// request and answer, or to end. A copy that is starting up or busy answers
// well within it, and one that is closing ends; one that is stopped or hung
// gets the message box instead.
constexpr int kAnswerTimeoutMs = 3000;

wxString UserPart() {
    wxString user = wxGetUserId();
    if (user.empty()) user.Printf("%lu", static_cast<unsigned long>(getuid()));
    return user;
}

}  // namespace

wxString SingleInstance::LockFileName() { return "clipgrabber-" + UserPart() + ".lock"; }

wxString SingleInstance::SocketFileName() { return "clipgrabber-" + UserPart() + ".sock"; }

SingleInstance::SingleInstance(const wxString& folder) : folder(folder) {
    const std::string path =
        folder.empty() ? std::string() : FileUtil::NativePath(folder + "/" + LockFileName());
    lock = std::make_unique<ProgramLock>(path);
    if (lock->state() == ProgramLock::State::kUnavailable) {
        FileUtil::WriteToLogFile("Runs without the one-copy lock: " +
                                 wxString(lock->Why().c_str(), *wxConvFileName) + "\n");
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsOnlyCopy() const { return lock->state() != ProgramLock::State::kElsewhere; }

void SingleInstance::ListenForShowRequests(std::function<bool()> show) {
    if (lock->state() != ProgramLock::State::kHeld) return;
    listener = std::make_unique<ShowRequestListener>(
        FileUtil::NativePath(folder), FileUtil::NativePath(SocketFileName()), std::move(show));
    if (!listener->Why().empty()) {
        FileUtil::WriteToLogFile("Later starts cannot reach this copy: " +
                                 wxString(listener->Why().c_str(), *wxConvFileName) + "\n");
    }
}

bool SingleInstance::AskRunningCopyToShow() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    const auto lockFree = [this] { return lock->TryAgain(); };
    if (SendShowRequest(FileUtil::NativePath(folder), FileUtil::NativePath(SocketFileName()),
                        deadline, lockFree)) {
        return true;
    }
    // No answer: the running copy may be closing, or stopped or hung. Only
    // its end, within the same time, lets this start run.
    while (!lock->TryAgain() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return false;
}
