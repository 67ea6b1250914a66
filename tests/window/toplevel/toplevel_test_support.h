#pragma once
// Shared pieces of the program's window tests: scratch folders, the program's
// windows started inside the test's application object the way start-up does
// it, configuration files written before a start, a script that drives a
// modal dialog from inside its own loop, and reading cells of the task grid.
#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

#include "src/foundation/video_info.h"

class MainFrameZARODIVORUZAZ;
class SelectWindowDOWNLOAD;
class wxBitmap;
class wxDialog;
class wxGrid;
class wxWindow;

namespace apptest {

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& path() const { return path_; }
    wxString Path(const wxString& name) const { return path_ + "/" + name; }

  private:
    wxString path_;
};

std::string ReadFile(const wxString& path);
void WriteFile(const wxString& path, const std::string& bytes);

// The per-user folder below a data home, and the configuration file in it.
wxString UserDir(const wxString& dataHome);
wxString ConfigFile(const wxString& dataHome);

// The format every task of SavedTask has.
inline constexpr char kSavedTaskType[] = "640x360 mp4";

// A task as the program saves it: a watch page and a media address on the
// fixture sites named after `name`, an .mp4 of `type` into `output`, with the
// progress `process`.
VideoInfo SavedTask(const wxString& name, const wxString& process, const wxString& output,
                    const wxString& type = kSavedTaskType);

// A configuration file as the program writes it: last output folder, proxy
// address and port (no user, no password) and the tasks in order.
std::string ConfigText(const wxString& outputDir, const wxString& proxyAddress,
                       const wxString& proxyPort, const std::vector<VideoInfo>& tasks);
// The Process attribute of every stored task, in order, read from the file.
std::vector<wxString> StoredProcesses(const wxString& configFile);
std::vector<VideoInfo> StoredTasks(const wxString& configFile);

// While it lives, the program's folder (the install folder) is the stage
// folder: the skin, layout and option file are read from there.
class StageAsInstallFolder {
  public:
    StageAsInstallFolder();
    ~StageAsInstallFolder();
    StageAsInstallFolder(const StageAsInstallFolder&) = delete;
    StageAsInstallFolder& operator=(const StageAsInstallFolder&) = delete;

  private:
    wxArrayString oldArgv_;
};

// Copies option.cfg and Themes/ (skin, layout, animation) of the stage folder
// into `folder`, so that a test can change one of them.
void CopyInstallFolder(const wxString& folder);

// The program's windows in this process: XDG_DATA_HOME points at a scratch
// data home, the install folder is the stage folder, and Start() runs the
// steps of the application's start-up (per-user folder, stores, the preview
// pictures no saved task shows removed, skin
// handlers and the message about a skin that cannot be read, main frame by
// class name, shown as the top window). The silent update check of the first
// idle event is not started here.
class ProgramRun {
  public:
    ProgramRun();
    ~ProgramRun();

    const wxString& dataHome() const { return dataHome_.path(); }
    wxString configFile() const { return ConfigFile(dataHome_.path()); }
    // The program's folder for the next Start(): a copy of the stage folder's
    // read-only files (made by CopyInstallFolder) instead of the stage itself.
    void UseInstallFolder(const wxString& folder);
    // Writes the configuration file that the next Start() reads.
    void WriteConfig(const std::string& text);

    // Starts and shows the main frame; waits until it is on the screen.
    MainFrameZARODIVORUZAZ* Start();
    // Asks the frame to close (its close handling runs, questions included)
    // and waits until it is gone or `timeoutMs` passed. True when it is gone.
    bool RequestClose(int timeoutMs = 20000);
    bool IsOpen() const { return frame_ != nullptr; }
    // Ends the run like the application's exit: the stores are released
    // (the configuration store writes itself back).
    void Finish();

    MainFrameZARODIVORUZAZ* frame() const { return frame_.get(); }
    SelectWindowDOWNLOAD* tasks() const;

  private:
    TempDir dataHome_;
    wxWeakRef<MainFrameZARODIVORUZAZ> frame_;
    bool storesOpen_ = false;
    wxString oldDataHome_;
    bool hadDataHome_ = false;
    StageAsInstallFolder stage_;
};

// The middle of the first row's status icon in the main window of a program
// started with the configuration `config`, relative to the window's top-left
// corner: this process builds the same main window from the same files, and
// a launched program shows it alike. wxDefaultPosition when no window came.
wxPoint StatusIconOfFirstRow(const std::string& config);
// The same for the middle of the toolbar's New button.
wxPoint NewButtonOfMainWindow(const std::string& config);
// The middle of the New Task dialog's folder button (the New button opens the
// dialog), relative to the dialog's top-left corner.
wxPoint FolderButtonOfNewTask(const std::string& config);

// Steps run one after another by a timer inside a modal loop (or any loop):
// each step waits until its condition holds, then acts. When the deadline
// passes first, the script records the step it was waiting for and ends
// every modal dialog it can find with 0, so a test never hangs.
class ModalScript : public wxTimer {
  public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    explicit ModalScript(int deadlineMs = 20000);
    ModalScript& Then(const std::string& name, Condition when, Action act);
    ModalScript& Then(const std::string& name, Action act) {
        return Then(
            name, [] { return true; }, std::move(act));
    }
    void Begin();
    bool Done() const { return next_ >= steps_.size(); }
    // Empty when every step ran; else what the script was waiting for.
    const std::string& Failure() const { return failure_; }

    void Notify() override;

  private:
    struct Step {
        std::string name;
        Condition when;
        Action act;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    long deadline_ = 0;
    int deadlineMs_;
    std::string failure_;
    bool acting_ = false;
};

// What the X server shows in `rect` (screen coordinates), and of a window's
// client area.
wxImage GrabScreen(const wxRect& rect);
wxImage GrabWindow(wxWindow* window);
// Pixels whose channels differ by more than `tolerance`; more than all when
// the sizes differ.
int CountDifferentPixels(const wxImage& a, const wxImage& b, int tolerance = 8);

// What a message box showed; filled by ExpectMessage.
struct SeenMessage {
    bool shown = false;
    wxString text;
    wxString caption;
    long style = 0;
};

// Inside wxTEST_DIALOG: a message box answered with `answer` (wxID_OK,
// wxID_CANCEL), what it showed kept in `seen`; `meanwhile`, when set, runs
// while the box is up, before the answer.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
  public:
    ExpectMessage(int answer, SeenMessage* seen, std::function<void()> meanwhile = nullptr)
        : answer_(answer), seen_(seen), meanwhile_(std::move(meanwhile)) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        seen_->shown = true;
        seen_->text = dialog->GetMessage();
        seen_->caption = dialog->GetCaption();
        seen_->style = dialog->GetMessageDialogStyle();
        if (meanwhile_) meanwhile_();
        return answer_;
    }

  private:
    int answer_;
    SeenMessage* seen_;
    std::function<void()> meanwhile_;
};

// Inside wxTEST_DIALOG: the folder chooser answered with `path` and OK (or
// with `answer`); `shown` receives the folder it started in.
class ExpectFolderChoice : public wxExpectModalBase<wxDirDialog, ExpectFolderChoice> {
  public:
    ExpectFolderChoice(const wxString& path, wxString* startedIn, int answer = wxID_OK)
        : path_(path), startedIn_(startedIn), answer_(answer) {}

  protected:
    int OnInvoked(wxDirDialog* dialog) const override {
        if (startedIn_ != nullptr) *startedIn_ = dialog->GetPath();
        // The base keeps the path that GetPath() answers; the native chooser
        // is never shown.
        dialog->wxDirDialogBase::SetPath(path_);
        return answer_;
    }

  private:
    wxString path_;
    wxString* startedIn_;
    int answer_;
};

// While it lives, any modal dialog is a test failure (and is not shown).
class NoDialogExpected : public wxTestingModalHook {
  public:
    NoDialogExpected() : wxTestingModalHook(__FILE__, __LINE__, "NoDialogExpected") {}

  protected:
    // Reported, then answered with Cancel instead of being shown.
    int Enter(wxDialog* dialog) override {
        wxTestingModalHook::Enter(dialog);
        return wxID_CANCEL;
    }
};

// While it lives, every message box is answered with OK instead of being
// shown and kept in `seen`; other dialogs show as usual.
class CatchMessageBoxes : public wxModalDialogHook {
  public:
    CatchMessageBoxes() { Register(); }
    std::vector<SeenMessage> seen;

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// Sends a button-click command from the window with that id, as a press and
// release on the skinned button does.
void ClickButton(wxWindow* button);
// Clicks with the real pointer in the middle of the window and waits until
// the pointer is there.
void ClickWithMouse(wxWindow* window);

// What a cell's renderer draws into a plain cell-sized picture.
wxImage DrawCell(wxGrid* grid, int row, int col);
// What a picture renderer draws of `picture` into a cell of that size.
wxImage DrawPictureCell(wxGrid* grid, int row, int col, wxBitmap* picture);
bool SameImage(const wxImage& a, const wxImage& b);

// The progress renderer's state of a row.
int ProgressPercent(SelectWindowDOWNLOAD* window, int row);
wxString ProgressText(SelectWindowDOWNLOAD* window, int row);

// A saved task of the screenshots: like SavedTask, with the addresses named
// after the first four letters of the name.
VideoInfo ScreenshotTask(const wxString& name, const wxString& process, const wxString& output);
// The three saved tasks of the task grid's screenshots, saving to `videos`:
// one finished, two paused part-way.
std::vector<VideoInfo> ScreenshotTasks(const wxString& videos);

// main() of the screenshot tools: starts the toolkit without a main loop,
// makes the skin readable, runs `run` with the output folder (argv[1], else
// ".") and returns its result.
int RunScreenshotTool(int argc, char** argv, int (*run)(const wxString& folder));

}  // namespace apptest
