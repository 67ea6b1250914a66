#pragma once
// The staged program as a separate process: started with its own data home,
// its main window found on the X server by title, closed as a window
// manager's close box closes it, and its end awaited.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_network.h"

namespace apptest {

// Changes to a launched program's environment: a variable with a value is
// set to it, one without is removed.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

class LaunchedProgram {
  public:
    // Starts `program` (by default CLIP_TEST_STAGE_DIR/clipapp) with
    // XDG_DATA_HOME = `dataHome` and the `changes` to this process's
    // environment. Of the end signals (SIGTERM, SIGINT, SIGHUP) those in
    // `ignored` are set to be ignored, as nohup does, the others to their
    // default actions, whatever this process does with them.
    explicit LaunchedProgram(const std::string& dataHome, const std::string& program = "",
                             const EnvironmentChanges& changes = {},
                             const std::vector<int>& ignored = {});
    // Kills the program if it still runs.
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Waits until a window with this title is mapped; false after the time.
    bool WaitForWindow(const std::string& title, int timeoutMs);
    // Whether the window found by WaitForWindow says it is this program's.
    bool OwnsWindow() const;
    // Where that window's top-left corner lies on the screen.
    bool WindowOrigin(int* x, int* y) const;
    // A press and release of the left mouse button at (x, y) of that window,
    // through XTest, as a user's click.
    bool ClickInWindow(int x, int y);
    // The same with the right mouse button.
    bool RightClickInWindow(int x, int y);
    // Whether a menu is on the screen: a window that no window manager
    // places (override-redirect) is mapped, as a menu's is.
    bool MenuShown() const;
    // Whether that window is stacked above `other`, another window at the
    // top of the screen's window tree.
    bool IsAbove(unsigned long other) const;
    // The mapped windows with this title on the screen, of any program.
    int CountMappedWindows(const std::string& title) const;
    // Asks the window found by WaitForWindow to close.
    void CloseWindow();
    // Waits until another window of the program with this title is shown (a
    // dialog), puts the pointer and the focus there and presses Return, as
    // a user answering it with its default button does. False after the time.
    bool PressReturnInOtherWindow(const std::string& title, int timeoutMs);
    // The same, typing `text` (ASCII; a line end is Return) instead.
    bool TypeInOtherWindow(const std::string& title, const std::string& text, int timeoutMs);
    // The same, pressing the key of `c` with Ctrl held instead (Ctrl+L).
    bool PressCtrlInOtherWindow(const std::string& title, char c, int timeoutMs);
    // Waits until another window of the program with this title is shown,
    // and clicks at (x, y) of it as ClickInWindow does.
    bool ClickInOtherWindow(const std::string& title, int x, int y, int timeoutMs);
    // Waits until the program shows a window that stands over its window
    // with this title (a message box: a window marked transient for it that
    // is no popup).
    bool ShowsWindowOver(const std::string& title, int timeoutMs);
    // Whether the program's main thread sleeps until an outside event wakes
    // it: blocked in poll() without a time limit, so nothing is pending in
    // its event loop (no idle work, no timer). True where that cannot be
    // read.
    bool WaitsForOutsideEvents() const;
    // Whether the program's main thread sleeps in poll() with a time limit:
    // waiting for an answer it will not wait for long (a later start's
    // request to the running copy). False where that cannot be read.
    bool WaitsWithATimeLimit() const;
    // Stops the program (SIGSTOP) and waits until it is stopped; Continue
    // lets it run again.
    bool Stop();
    void Continue();
    // Whether a file whose path holds `part` is mapped into the program.
    bool Maps(const std::string& part) const;
    // The exit status once the program has ended (128 + signal when killed),
    // or nothing after the time.
    std::optional<int> WaitExit(int timeoutMs);
    // Resident and peak resident memory in KiB, from /proc; 0 when unknown.
    long ResidentKiB() const;
    long PeakResidentKiB() const;

  private:
    // Another mapped window of the program with this title, once there is
    // one; 0 after the time.
    unsigned long OtherWindow(const std::string& title, int timeoutMs) const;
    // OtherWindow with the pointer over its middle and the focus in it,
    // ready for keys; 0 after the time.
    unsigned long FocusOtherWindow(const std::string& title, int timeoutMs);

    pid_t pid_ = -1;
    void* display_ = nullptr;  // the X connection, owned
    unsigned long window_ = 0;
};

// A window of the test's own at the top of the screen, over the given area
// (screen coordinates), as another program's window on top of the launched
// one.
class CoveringWindow {
  public:
    CoveringWindow(int x, int y, int width, int height);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

    unsigned long id() const { return window_; }

  private:
    void* display_ = nullptr;  // the X connection, owned
    unsigned long window_ = 0;
};

// A fresh data home for a launched program, removed with its files: its
// configuration file saves a proxy at 127.0.0.1:`proxyPort` and no task.
// With `subfolder`, the data home is that folder inside the fresh one (for
// long paths). path() is empty when the folder could not be made.
class ProgramDataHome {
  public:
    explicit ProgramDataHome(int proxyPort, const std::string& subfolder = "");
    ~ProgramDataHome();
    ProgramDataHome(const ProgramDataHome&) = delete;
    ProgramDataHome& operator=(const ProgramDataHome&) = delete;

    const std::string& path() const { return path_; }
    // The per-user folder below the data home, and the configuration in it.
    std::string UserFolder() const;
    std::string ConfigFile() const;

  private:
    std::string top_;  // the fresh folder, removed with everything in it
    std::string path_;
};

// The program's window title, and where its update check asks.
extern const char kProgramTitle[];
extern const char kUpdateHost[];
extern const char kUpdatePath[];

// Answers the program's update check on `net` with `version` as the newest.
void ServeUpdateReply(testsupport::FakeNetwork& net, const std::string& version);
// How many update checks have reached `net`.
size_t UpdateRequests(const testsupport::FakeNetwork& net);

// The whole file; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// Waits in short sleeps until `done` holds or the time is over.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace apptest
