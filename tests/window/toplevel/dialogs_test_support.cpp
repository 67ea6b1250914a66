/*
 * Gives each dialog test a fresh temporary folder as kAppSupportDir, with a DomainConfig store in
 * it, a DomainOption holding test addresses, and a web opener that records addresses instead of
 * opening them; TearDown puts the globals back and deletes the folder. ModalScript is a 20 ms
 * timer that keeps firing inside a modal run: on each tick it tries the current step and moves on
 * only when that step returns true. MessageBoxAnswer catches message boxes as they open, records
 * them and returns a fixed answer without showing them.
 */
#include "tests/window/toplevel/dialogs_test_support.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_option.h"
#include "src/window/toplevel/web_page_opener.h"
#include "tests/support/gui_wait.h"
#include "tests/support/keyboard_input.h"

namespace dialogtest {

namespace {

void RecordPage(const wxString& address) { OpenedPages().push_back(address); }

// The skin and option file are looked up beside the program: the tests run
// as if they were the staged program.
char gStagedProgram[] = CLIP_TEST_STAGE_DIR "/clipapp";
char* gStagedArgv[] = {gStagedProgram, nullptr};

}  // namespace

// A function-local static, so the vector exists before first use; each SetUp clears it.
std::vector<wxString>& OpenedPages() {
    static std::vector<wxString> pages;
    return pages;
}

void DialogTest::SetUp() {
    // The archive handler is added once per process; adding it in every test would register it
    // again each time.
    static bool zipReady = false;
    if (!zipReady) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        zipReady = true;
    }
    // The skin and option lookups find files beside this staged program path rather than beside
    // the test binary.
    wxTheApp->argv.Init(1, gStagedArgv);
    wxTheApp->argc = 1;

    std::string pattern = (wxFileName::GetTempDir() + "/clipdialogs-XXXXXX").utf8_string();
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer. If it fails,
    // ASSERT_NE leaves SetUp with dir_ empty, and TearDown then skips the Rmdir.
    const char* made = ::mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    dir_ = wxString::FromUTF8(made);
    oldAppDir_ = kAppSupportDir;
    kAppSupportDir = dir_;
    kConfig = new DomainConfig(ConfigPath());

    kOption = new DomainOption();
    kOption->downloadUrl = kDownloadPage;
    kOption->supportUrl = kSupportPage;

    OpenedPages().clear();
    SetWebPageOpener(RecordPage);
}

void DialogTest::TearDown() {
    // Modal dialogs are ended before the globals they may read are deleted.
    EndAllModalDialogs();
    SetWebPageOpener(nullptr);
    delete kOption;
    kOption = nullptr;
    delete kConfig;
    kConfig = nullptr;
    kAppSupportDir = oldAppDir_;
    if (!dir_.empty()) wxFileName::Rmdir(dir_, wxPATH_RMDIR_RECURSIVE);
}

wxString DialogTest::ConfigPath() const { return dir_ + "/store.cfg"; }

void DialogTest::ReopenStore() {
    delete kConfig;
    kConfig = new DomainConfig(ConfigPath());
}

std::string DialogTest::ConfigFileText() const {
    std::ifstream in(ConfigPath().utf8_string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ModalScript::ModalScript(int timeoutMs) : timeoutMs_(timeoutMs) {}

ModalScript::~ModalScript() { Stop(); }

ModalScript& ModalScript::Then(std::function<bool()> step) {
    steps_.push_back(std::move(step));
    return *this;
}

void ModalScript::Start() {
    start_ = std::chrono::steady_clock::now();
    wxTimer::Start(20);
}

void ModalScript::Notify() {
    // A step that lets events run can fire this timer again; the guard returns at once, so that
    // step is not entered twice.
    if (busy_) return;
    ++ticks_;
    if (std::chrono::steady_clock::now() - start_ > std::chrono::milliseconds(timeoutMs_)) {
        Stop();
        // The step number is counted from one: with three steps and next_ at 1, it reports step 2
        // of 3.
        ADD_FAILURE() << "modal script stuck at step " << next_ + 1 << " of " << steps_.size();
        EndAllModalDialogs();
        return;
    }
    busy_ = true;
    if (next_ < steps_.size() && steps_[next_]()) ++next_;
    busy_ = false;
    if (Finished()) Stop();
}

void EndAllModalDialogs() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }
}

MessageBoxAnswer::MessageBoxAnswer(int answer) : answer_(answer) { Register(); }

MessageBoxAnswer::~MessageBoxAnswer() { Unregister(); }

int MessageBoxAnswer::Enter(wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // Returning wxID_NONE lets the dialog show normally; any other value skips it, and ShowModal
    // returns that value.
    if (box == nullptr) return wxID_NONE;  // other dialogs run for real
    shown.push_back(
        {box->GetMessage(), box->GetTitle(), box->GetMessageDialogStyle(), box->GetParent()});
    return answer_;
}

void ClickButton(wxWindow* window) {
    wxCommandEvent click(wxEVT_BUTTON, window->GetId());
    click.SetEventObject(window);
    window->ProcessWindowEvent(click);
}

bool EscapeEndsModal(wxDialog* dialog, const wxPoint& over) {
    testsupport::KeyOver(dialog, over, WXK_ESCAPE);
    // If the wait times out, EndModal(-1) ends the run so the test can go on.
    if (testsupport::WaitFor([dialog] { return !dialog->IsModal(); })) return true;
    dialog->EndModal(-1);
    return false;
}

}  // namespace dialogtest
