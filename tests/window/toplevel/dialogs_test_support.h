#pragma once
// Shared pieces of the dialog tests: a throw-away per-user folder with its
// store, the shipped option file and skin, a recorded way to the browser, and
// a script that acts on a modal dialog while its modal run goes on.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

// The addresses that reached the browser seam, in order.
std::vector<wxString>& OpenedPages();

// Per test: kAppSupportDir and kConfig on a fresh folder, kOption with test
// addresses, the skin read from the staged program folder and the browser
// seam recording. Everything but the program folder is restored afterwards.
class DialogTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Deletes the store (which writes its settings back) and opens it again
    // from its file, as a restart of the program does.
    void ReopenStore();
    wxString ConfigPath() const;
    std::string ConfigFileText() const;

    static constexpr const char* kDownloadPage = "http://www.calverin.example/clip/download/";
    static constexpr const char* kSupportPage = "http://www.calverin.example/clip/support/";

  private:
    wxString dir_;
    wxString oldAppDir_;
};

// The first shown top-level window of class T, or nullptr.
template <class T>
T* FindShown();

// True once a dialog of class T is shown and in its modal run: what a script
// waits for before it acts on the dialog.
template <class T>
bool ModalShown();

// Acts on modal dialogs from a timer, which keeps firing inside a modal run
// (and while queued events are held back). Steps run in order; a step that
// returns false is tried again on the next tick. When the deadline passes the
// test fails and every modal dialog is ended, so no test can hang.
class ModalScript : public wxTimer {
  public:
    explicit ModalScript(int timeoutMs = 30000);
    ~ModalScript() override;

    ModalScript& Then(std::function<bool()> step);
    // Starts ticking; the steps begin once the caller enters its modal run.
    void Start();
    bool Finished() const { return next_ == steps_.size(); }
    // How many ticks have passed: lets a step wait a little without sleeping.
    int Ticks() const { return ticks_; }

    void Notify() override;

  private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    bool busy_ = false;  // a step that lets events run must not be entered again
    int timeoutMs_;
    std::chrono::steady_clock::time_point start_;
};

// Ends every modal dialog (the watchdog's way out).
void EndAllModalDialogs();

// Answers message boxes without showing them, recording what they said.
class MessageBoxAnswer : public wxModalDialogHook {
  public:
    explicit MessageBoxAnswer(int answer);
    ~MessageBoxAnswer() override;

    struct Shown {
        wxString message;
        wxString caption;
        long style;
        wxWindow* parent;
    };
    std::vector<Shown> shown;

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

  private:
    int answer_;
};

// Sends the button command of `window` (its own id) as a click on it does.
void ClickButton(wxWindow* window);

// Presses Escape with the pointer at `over` (client coordinates) of a modal
// `dialog` and waits until its modal run has ended. When it has not, ends it
// (so that the test goes on) and returns false.
bool EscapeEndsModal(wxDialog* dialog, const wxPoint& over);

}  // namespace dialogtest

#include <wx/toplevel.h>

template <class T>
T* dialogtest::FindShown() {
    for (wxWindow* w : wxTopLevelWindows) {
        T* t = dynamic_cast<T*>(w);
        if (t != nullptr && t->IsShown() && !t->IsBeingDeleted()) return t;
    }
    return nullptr;
}

template <class T>
bool dialogtest::ModalShown() {
    T* t = FindShown<T>();
    return t != nullptr && t->IsModal();
}
