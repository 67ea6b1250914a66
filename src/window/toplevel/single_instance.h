#pragma once
// One running copy of the program per user. The first copy holds a lock file
// in the per-user folder for its whole run and listens beside it for later
// starts; a later start finds the lock held and asks the running copy to
// show its main window instead of running a second copy on the same task
// list and settings.
#include <wx/string.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CopyClaim;
class ProgramLock;
class ShowRequestListener;
enum class ShowAnswer;
enum class WaitForListener;

// What a start of the program does, as SingleInstance::DecideStart finds.
enum class StartDecision {
    kRun,             // this is the one copy: it runs
    kShownElsewhere,  // the running copy has shown its window: this start ends
    kRunsElsewhere    // another copy runs and did not answer: this start says
                      // so and ends
};

class SingleInstance {
  public:
    // How long a later start waits, in all, for the running copy to answer
    // or to end.
    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};

    // Takes the lock in `userFolder` unless another copy holds it or no lock
    // can be had; DecideStart says what follows from that.
    explicit SingleInstance(const wxString& userFolder,
                            std::chrono::milliseconds answerTimeout = kAnswerTimeout);
    // Stops listening, then gives the lock up.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this start runs, once per start, before any store is opened:
    // - this process holds the lock: it runs;
    // - another copy holds it: that copy is asked to show its window. A copy
    //   that is closing shows nothing and ends a moment later, or its user
    //   cancels the close and it runs on; so until the answer time is over
    //   the lock is tried again and the copy asked again: once that copy has
    //   ended, this start holds the lock and runs, and once it runs on, it
    //   shows its window;
    // - no lock can be had (no free descriptor, a lock path that no start
    //   can open, a disk turned read-only): a copy that holds the lock all
    //   the same is asked on the socket beside the lock;
    // and a start that would run takes the copy claim as well (see
    // copy_claim.h), which a copy running without the lock holds too: where
    // another copy of this user holds it, that copy is asked to show its
    // window, until the answer time is over. So whatever stands at the lock's
    // path, at most one copy runs. A claim held by another user, or none to
    // be had at all, keeps no start out; the log says why.
    StartDecision DecideStart();

    // For the copy that runs: `show` runs on the main thread, from the event
    // loop, whenever a later start asks, and says whether it showed the
    // window. It listens on the socket beside the lock where it holds the
    // lock (the socket file belongs to the lock's holder), and on the copy
    // claim where it holds that. Where no socket can be made, the log says
    // why.
    void ListenForShowRequests(std::function<bool()> show);

    // The names in the per-user folder: "clipgrabber-<uid>.lock" and
    // "clipgrabber-<uid>.sock". The user's number, not the name: a name is
    // looked up in the user database, which a process short of descriptors,
    // or a login whose directory service is out of reach, may not read, and
    // one start must not look for another copy under another name.
    static wxString LockFileName();
    static wxString SocketFileName();

  private:
    using Deadline = std::chrono::steady_clock::time_point;
    // One look at whether this start runs; nothing decided yet (empty) means
    // "look again a moment later", until the deadline.
    using Step = std::optional<StartDecision>;
    Step AskTheLockHolder(Deadline deadline);
    Step AskWithoutTheLock(Deadline deadline);
    Step TakeTheClaim(Deadline deadline);
    // The running copy's answer to a request to show its window, on the
    // socket beside the lock.
    ShowAnswer Ask(Deadline deadline, WaitForListener wait,
                   const std::function<bool()>& giveUp = nullptr) const;

    // The per-user folder and the socket's name in it, as the system names
    // them.
    std::string folder;
    std::string socketName;
    std::chrono::milliseconds answerTimeout;
    std::unique_ptr<ProgramLock> lock;
    // Given up before the lock: a start that then takes the lock finds the
    // claim free.
    std::unique_ptr<CopyClaim> claim;
    // Declared after the lock and the claim, so that they stop listening
    // first: a later start that takes the lock then finds the socket free.
    std::unique_ptr<ShowRequestListener> listener;
    std::unique_ptr<ShowRequestListener> claimListener;
};
