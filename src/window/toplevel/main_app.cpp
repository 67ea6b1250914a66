#include "src/window/toplevel/main_app.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_interface.h"
#include "src/foundation/domain_option.h"
#include "src/foundation/file_util.h"
#include "src/foundation/image_util.h"
#include "src/jobs/update_check.h"
#include "src/window/base/tw_hyperlink_ctrl.h"
#include "src/window/toplevel/end_signal_watch.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/single_instance.h"
#include "src/window/toplevel/web_page_opener.h"

namespace {

constexpr int kMainFrameId = 2000;

// Names the receiver of the start-up update check: the top window.
const char kStartupCheckTarget[] = "macmain";

MainFrameZARODIVORUZAZ* FindMainFrame() {
    return wxDynamicCast(wxWindow::FindWindowById(kMainFrameId), MainFrameZARODIVORUZAZ);
}

}  // namespace

bool ShowMainFrameToLaterStart() {
    MainFrameZARODIVORUZAZ* frame = FindMainFrame();
    return frame != nullptr && frame->BringToFront();
}

void LogToolkitAssertion(const wxString& file, int line, const wxString& function,
                         const wxString& condition, const wxString& message) {
    // Safe from inside the log writer too (an assertion of its clock or its
    // formatting): the writer drops an entry asked for from within itself,
    // which then stands on the standard error alone.
    const wxString entry =
        wxString::Format("Toolkit assertion \"%s\" failed in %s() at %s(%d): %s\n", condition,
                         function, file, line, message);
    std::fputs(entry.utf8_string().c_str(), stderr);
    FileUtil::WriteToLogFile(entry);
}

void InitMacAppConfig() {
    kAppSupportDir = GetDefaultAppSupportDir();
    wxLogDebug("per-user folder %s", kAppSupportDir);
    if (kAppSupportDir.empty()) return;
    // A folder that cannot be made is not reported; the stores then keep
    // their defaults in memory.
    wxLogNull quiet;
    wxFileName::Mkdir(kAppSupportDir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

void OpenProgramStores() {
    kConfig = new DomainConfig(GetProductConfigFile());
    kOption = new DomainOption(GetProductOptionFile());
    kOption->Init();
    kInterface = new DomainInterface(GetProductInterfaceFile());
}

void RemoveUnclaimedPreviews() {
    if (kConfig == nullptr) return;
    std::vector<wxString> shown;
    for (const VideoInfo& task : kConfig->GetLastVideoInfos()) shown.push_back(task.Image);
    FileUtil::RemoveTempPreviewsExcept(shown);
}

void CloseProgramStores(bool alsoLayout) {
    if (kConfig != nullptr) {
        delete kConfig;
        kConfig = nullptr;
    }
    if (kOption != nullptr) {
        delete kOption;
        kOption = nullptr;
    }
    if (alsoLayout && kInterface != nullptr) {
        delete kInterface;
        kInterface = nullptr;
    }
}

void RegisterSkinHandlers() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    // Once per process: a host that registered them already keeps its own.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();
}

void ReportUnreadableSkin() {
    if (ImageUtil::IsSkinReadable()) return;
    wxMessageBox(wxString::Format("The skin file \"%s\" could not be read, so the program's "
                                  "pictures are missing. Please install the program again.",
                                  ImageUtil::GetSkinArchivePath()),
                 GetDialogTitle(), wxOK | wxICON_ERROR);
}

void InstallEndSignalHandlers() {
    if (MainFrameZARODIVORUZAZ* frame = FindMainFrame()) frame->CloseOnEndSignals();
}

void RemoveEndSignalHandlers() { EndSignalWatch::RestoreDefaults(); }

MainFrame* CreateMainFrameByName() {
    const wxString title = GetTitle();
    wxObject* object = wxCreateDynamicObject("MainFrameZARODIVORUZAZ");
    auto* frame = wxDynamicCast(object, MainFrame);
    if (frame == nullptr) {
        delete object;
        return nullptr;
    }
    frame->Create(kMainFrameId, title, wxDefaultPosition, wxDefaultSize);
    return frame;
}

MainApp::MainApp() = default;

MainApp::~MainApp() { delete locale; }

bool MainApp::Initialize(int& argc, wxChar** argv) {
    // The toolkit's debug build stops in a box of its own at a failed
    // assertion, which would hold a close, a logout or a start behind it.
    wxSetAssertHandler(LogToolkitAssertion);
    // The program draws nothing with OpenGL. Without GDK_GL=disable the
    // toolkit probes the GL driver while it opens the display, which on many
    // systems loads a driver of several tens of megabytes for nothing. The
    // toolkit reads the variable only while it starts, so it is taken away
    // again at once: the browser and file manager the program starts later
    // get the user's environment. A value the user set is left as it is.
    const bool ownSetting = std::getenv("GDK_GL") == nullptr;
    if (ownSetting) ::setenv("GDK_GL", "disable", 1);
    const bool started = wxApp::Initialize(argc, argv);
    if (ownSetting) ::unsetenv("GDK_GL");
    return started;
}

bool MainApp::OnInit() {
    InitMacAppConfig();
    // Before any store is opened: a second copy must neither read nor write
    // the configuration, the previews or the task files of the first.
    instance = std::make_unique<SingleInstance>(kAppSupportDir);
    switch (instance->DecideStart()) {
        case StartDecision::kRun:
            break;
        case StartDecision::kRunsElsewhere:
            wxMessageBox(GetProductAlias() + " is already running.", GetDialogTitle(),
                         wxOK | wxICON_INFORMATION);
            [[fallthrough]];
        case StartDecision::kShownElsewhere:
            anotherCopyRuns = true;
            return true;
    }
    instance->ListenForShowRequests(ShowMainFrameToLaterStart);
    OpenProgramStores();
    RemoveUnclaimedPreviews();
    updateCheckStarted = false;
    locale = nullptr;
    SelectLanguage(0);
    RegisterSkinHandlers();
    ReportUnreadableSkin();
    // Every link of the program reaches the browser the same way.
    TwHyperlinkCtrl::SetUrlOpener(OpenWebPage);

    MainFrame* frame = CreateMainFrameByName();
    if (frame == nullptr) {
        wxLogError("The main window cannot be created.");
        return false;
    }
    SetTopWindow(frame);
    frame->Show(true);
    InstallEndSignalHandlers();
    Bind(wxEVT_IDLE, &MainApp::OnIdle, this);
    return true;
}

int MainApp::OnRun() {
    if (anotherCopyRuns) return 0;
    return wxApp::OnRun();
}

int MainApp::OnExit() {
    // No update check may deliver once the application object goes; the main
    // frame's destruction has normally ended them already.
    EndUpdateChecks(kUpdateCheckExitWait);
    CloseProgramStores();
    return 0;
}

void MainApp::SelectLanguage(int language) {
    delete locale;
    locale = nullptr;
    {
        // Without the system locale generated the toolkit says so in a
        // message box; the catalog loads all the same.
        wxLogNull quiet;
        locale = new wxLocale(language, wxLOCALE_LOAD_DEFAULT);
    }
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(GetProductLanguageFile());
    locale->AddCatalog("language");
}

void MainApp::OnIdle(wxIdleEvent&) {
    if (updateCheckStarted) return;
    updateCheckStarted = true;
    Unbind(wxEVT_IDLE, &MainApp::OnIdle, this);
    StartUpdateCheck(kStartupCheckTarget);
}
