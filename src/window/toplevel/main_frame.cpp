#include "src/window/toplevel/main_frame.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <memory>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_interface.h"
#include "src/foundation/domain_option.h"
#include "src/foundation/image_util.h"
#include "src/jobs/download_job.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/jobs/update_check.h"
#include "src/window/base/popup_menu_calls.h"
#include "src/window/base/pv_piece_window.h"
#include "src/window/base/toolkit_boxes.h"
#include "src/window/toplevel/download_radio_bar.h"
#include "src/window/toplevel/end_signal_watch.h"
#include "src/window/toplevel/kb_about_dialog.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_app.h"
#include "src/window/toplevel/modal_dialog_tracker.h"
#include "src/window/toplevel/rvo_progress_dialog.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "src/window/toplevel/setting_proxy.h"
#include "src/window/toplevel/web_page_opener.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrame, wxFrame);
wxIMPLEMENT_DYNAMIC_CLASS(MainFramePdf, MainFrame);
wxIMPLEMENT_DYNAMIC_CLASS(MainFrameZARODIVORUZAZ, MainFramePdf);

namespace {

enum WindowId {
    kNewTaskDialogId = 1007,
    kToolBarId = 2003,
    kRadioBarId = 2004,
    kBackgroundPanelId = 2005,
    kTaskWindowId = 2006,
};

enum MenuId {
    kHelpId = 500,
    kSupportId = 503,
    kCheckForUpdateId = 504,
    kSettingId = 505,
    kAboutId = 5014,
};

constexpr long kChildStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;

// Between two dialogs ended on the way out: time for the ended one's loop to
// return.
constexpr int kUnwindStepMs = 20;

// The user's limit of simultaneous downloads holds from the start, not only
// once the System Settings dialog is confirmed: the pool gets the stored
// maximum, which the store reads as 5 when none, or none usable, is stored.
std::size_t StartupPoolSize() {
    constexpr int kDefaultWorkers = 5;
    return static_cast<std::size_t>(kConfig != nullptr ? kConfig->GetLastTaskNum()
                                                       : kDefaultWorkers);
}

// A copy of one layout rectangle: every lookup refills the store's one
// rectangle, so it is read out at once. The areas cut their pieces out of the
// background picture, so a rectangle reaches no further than the picture.
wxRect LayoutRect(const char* name, const wxSize& picture) {
    if (kInterface == nullptr) return wxRect();
    const wxRect rect = *kInterface->GetElementValue(wxSplit(name, ':'));
    if (picture.x <= 0 || picture.y <= 0) return rect;
    return ImageUtil::ClipToPicture(rect.x, rect.y, rect.width, rect.height, picture);
}

}  // namespace

// ---------------------------------------------------------------- MainFrame

MainFrame::MainFrame() = default;

MainFrame::~MainFrame() = default;

bool MainFrame::Create(int id, const wxString& title, const wxPoint& pos, const wxSize& size) {
    // No resize border and no maximise box. No wxBORDER_NONE either: on GTK it
    // takes away the title bar and with it the close and minimise boxes.
    return wxFrame::Create(
        nullptr, id, title, pos, size,
        wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN, "frame");
}

void MainFrame::SetLanguage(int language) {
    if (auto* app = dynamic_cast<MainApp*>(wxTheApp)) app->SelectLanguage(language);
}

void MainFrame::OnClose(wxCloseEvent&) {}

void MainFrame::Refresh(bool, const wxRect*) {}

// ------------------------------------------------------------- MainFramePdf

MainFramePdf::MainFramePdf() = default;

bool MainFramePdf::Create(int id, const wxString& title, const wxPoint& pos, const wxSize& size) {
    return MainFrame::Create(id, title, pos, size);
}

void MainFramePdf::CreateMenuBar() {
    editMenu = new wxMenu;
    editMenu->Append(kSettingId, "Setting");

    helpMenu = new wxMenu;
    helpMenu->Append(kHelpId, "Help");
    helpMenu->AppendSeparator();
    helpMenu->Append(kSupportId, "Support");
    helpMenu->AppendSeparator();
    helpMenu->Append(kCheckForUpdateId, "Check for Update");
    helpMenu->Append(kAboutId, "About " + GetWholeProductAlias());

    auto* bar = new wxMenuBar;
    bar->Append(editMenu, "&Edit");
    bar->Append(helpMenu, "&Help");
    SetMenuBar(bar);
}

void MainFramePdf::OnHelpActivate(wxCommandEvent&) {
    OpenWebPage(kOption != nullptr ? kOption->helpUrl : wxString());
}

void MainFramePdf::OnSupportActivate(wxCommandEvent&) {
    OpenWebPage(kOption != nullptr ? kOption->supportUrl : wxString());
}

void MainFramePdf::EnableMenuItem(bool) {}

// The dialogs of these menu items and of the update result live with the
// dialogs themselves.
void MainFramePdf::OnSettingDialog(wxCommandEvent&) { RequestSystemSettings(); }

void MainFramePdf::OnMenuCheckForUpdate(wxCommandEvent& event) { ShowUpdateDialog(event); }

void MainFramePdf::OnCheckForUpdate(wxCommandEvent& event) {
    AnnounceUpdate(this, event.GetString());
}

void MainFramePdf::OnAboutActivate(wxCommandEvent&) { ShowAboutBox(); }

// --------------------------------------------------- MainFrameZARODIVORUZAZ

MainFrameZARODIVORUZAZ::MainFrameZARODIVORUZAZ()
    : openDialogs(std::make_unique<ModalDialogTracker>()), unwindTimer(this) {
    kDownloadService = CreateClipcoreService();
    Bind(wxEVT_TIMER, &MainFrameZARODIVORUZAZ::OnUnwindStep, this, unwindTimer.GetId());
}

MainFrameZARODIVORUZAZ::~MainFrameZARODIVORUZAZ() {
    // The update check's transfer rests on the transfer library's global
    // set-up, which goes with the service table: a check still running is
    // cancelled and waited for first, within a bound. One that will not end
    // keeps the table and the set-up until the process ends, rather than have
    // libcurl cleaned up under its transfer.
    EndUpdateChecksThenRelease(kUpdateCheckExitWait, [] { FreeClipcoreService(kDownloadService); });
}

bool MainFrameZARODIVORUZAZ::Create(int id, const wxString& title, const wxPoint&, const wxSize&) {
    _DoMenuConvert = ZARODIVORUZAZ_DoMenuConvert;
    kDownloadThreadPool.size_controller().resize(StartupPoolSize());

    std::unique_ptr<wxBitmap> picture(
        ImageUtil::GetBitmapResourceP("image/base/background.png", wxBITMAP_TYPE_PNG));
    const wxSize whole = picture != nullptr ? picture->GetSize() : wxSize(0, 0);
    const wxSize shown(whole.x - 6, whole.y);
    if (!MainFramePdf::Create(id, title, wxPoint(0, 0), shown)) return false;
    CreateMenuBar();
    // The quit key: the same way out as the close box, question included.
    wxAcceleratorEntry quit(wxACCEL_CTRL, 'Q', wxID_EXIT);
    SetAcceleratorTable(wxAcceleratorTable(1, &quit));

    backgroundPanel = new PvPieceWindow(this, picture.release(), kBackgroundPanelId, wxPoint(0, 0),
                                        shown, kChildStyle);
    wxBitmap empty;
    wxBitmap& background =
        backgroundPanel->GetBackground() != nullptr ? *backgroundPanel->GetBackground() : empty;

    const wxRect toolbar = LayoutRect("toolbar", whole);
    const wxBitmap toolbarPiece = ImageUtil::GetBackgroundImageFromPosition(
        background, toolbar.x, toolbar.y, toolbar.width, toolbar.height);
    toolBar = new KbToolBar(toolbarPiece, backgroundPanel, kToolBarId, wxPoint(0, 0), wxDefaultSize,
                            kChildStyle, "panel");
    toolBar->SetSize(toolbarPiece.IsOk() ? toolbarPiece.GetSize() : toolbar.GetSize());
    toolBar->CreateButtonBackground();

    const wxRect radiobar = LayoutRect("radiobar", whole);
    radioBar = new DownloadRadioBar;
    radioBar->SetBackground(ImageUtil::GetBackgroundImageFromPositionP(
        background, radiobar.x, radiobar.y, radiobar.width, radiobar.height));
    radioBar->Create(backgroundPanel, kRadioBarId, radiobar.GetPosition(), kChildStyle);

    // The task window starts right below the toolbar, whatever the layout's
    // y says, and is one pixel shorter than its rectangle.
    const wxRect select = LayoutRect("selectwidow", whole);
    const wxRect taskRect(select.x, toolbar.height, select.width, select.height - 1);
    taskWindow = new SelectWindowDOWNLOAD(
        ImageUtil::GetBackgroundImageFromPositionP(background, taskRect.x, taskRect.y,
                                                   taskRect.width, taskRect.height),
        backgroundPanel, kTaskWindowId, taskRect.GetPosition(), taskRect.GetSize(), kChildStyle);
    taskWindow->SetDrawProgressColumn(3);

    taskWindow->AddTitle("Status", 45);
    taskWindow->AddTitle("Preview", 65);
    taskWindow->AddTitle("Name", 180);
    taskWindow->AddTitle("Process", 318);
    InitGridInfo(taskWindow);

    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    backgroundPanel->SetMinSize(shown);
    sizer->Add(backgroundPanel, 1, wxEXPAND, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    Centre(wxBOTH);
    return true;
}

void MainFrameZARODIVORUZAZ::InitGridInfo(SelectWindowDOWNLOAD* window) {
    if (kConfig == nullptr || window == nullptr) return;
    for (const VideoInfo& task : kConfig->GetLastVideoInfos()) {
        // A restored task never starts by itself.
        window->AppendTask(task, task.Process.AfterFirst(':') == kDownloadFinished
                                     ? kDownloadFinished
                                     : kDownloadPause);
    }
}

void MainFrameZARODIVORUZAZ::OnClose(wxCloseEvent& event) {
    if (closing) return;
    closeBegun = true;
    const wxString caption = GetDialogTitle();
    auto* window = dynamic_cast<SelectWindowDOWNLOAD*>(wxWindow::FindWindowById(kTaskWindowId));
    if (askBeforeClosing && window != nullptr && window->CountDownloading() > 0) {
        const int answer = wxMessageBox(
            wxGetTranslation("The file is downloading, do you want to exit this program?"), caption,
            wxOK | wxCANCEL | wxICON_INFORMATION | wxCANCEL_DEFAULT, nullptr);
        // An end signal that comes while the question is open ends it with
        // Cancel; the signal's own close follows once the question is gone.
        if (answer == wxCANCEL) {
            // The user's Cancel keeps the program running; a signal's does
            // not.
            if (askBeforeClosing) closeBegun = false;
            if (event.CanVeto()) event.Veto();
            return;
        }
    }
    closing = true;
    unwindTimer.Stop();
    // Every running and queued download stops at its next progress report;
    // the jobs need nothing from this thread to end.
    kConvertBreakForClose.store(true);
    kDownloadThreadPool.wait();
    Destroy();
}

void MainFrameZARODIVORUZAZ::CloseWithoutAsking() {
    askBeforeClosing = false;
    // Before any dialog is ended: ending one may take a while (New Task
    // waits for its lookup), and this copy must show nothing to a later
    // start meanwhile.
    closeBegun = true;
    if (closing) return;
    // A right-click menu's loop is reached by nothing but hiding the menu,
    // and a command chosen from it (Delete, its question open) runs inside
    // that loop: the frame goes only once every such call has returned.
    PopupMenuCalls::HideAll();
    // A message box that the folder chooser shows by itself runs a loop of
    // its own inside the chooser's, which EndModal does not reach: the
    // chooser's ShowModal returns only once the box has been answered.
    ToolkitBoxes::AnswerAsClosed(openDialogs->Open());
    if (openDialogs->AnyOpen() || PopupMenuCalls::AnyRunning()) {
        openDialogs->EndInnermost();
        unwindTimer.StartOnce(kUnwindStepMs);
        return;
    }
    Close(true);
    // The destroyed frame is deleted, and the event loop ends, at the next
    // idle time, which a signal does not bring about by itself.
    wxWakeUpIdle();
}

void MainFrameZARODIVORUZAZ::OnUnwindStep(wxTimerEvent&) { CloseWithoutAsking(); }

void MainFrameZARODIVORUZAZ::CloseOnEndSignals() {
    endSignals = std::make_unique<EndSignalWatch>([this] { CloseWithoutAsking(); });
}

bool MainFrameZARODIVORUZAZ::BringToFront() {
    // This copy may be ending already: a later start told that it runs
    // would end as well.
    if (endSignals != nullptr) endSignals->HandlePending();
    if (closeBegun || closing || IsBeingDeleted()) return false;
    Show(true);
    Iconize(false);
    Raise();
    wxDialog* dialog = openDialogs->Innermost();
    if (dialog != nullptr && dialog->IsShown()) dialog->Raise();
    return true;
}

void MainFrameZARODIVORUZAZ::OnDisableControl(wxCommandEvent&) {}

void MainFrameZARODIVORUZAZ::OnQuit(wxCommandEvent&) { Close(); }

void MainFrameZARODIVORUZAZ::OnNewURL(wxCommandEvent&) {
    SettingDialog dialog;
    if (!dialog.Create(this, kNewTaskDialogId, "New Task", wxDefaultPosition, wxSize(450, 300),
                       wxDEFAULT_DIALOG_STYLE, "dialog")) {
        return;
    }
    auto* window = dynamic_cast<SelectWindowDOWNLOAD*>(wxWindow::FindWindowById(kTaskWindowId));
    if (window != nullptr) dialog.AddObserver(window);
    dialog.ShowModal();
}

void MainFrameZARODIVORUZAZ::OnSettingProxy(wxCommandEvent&) { OpenSystemSettings(this); }

void MainFrameZARODIVORUZAZ::OnSwitchToDownload(wxCommandEvent&) {}

void MainFrameZARODIVORUZAZ::OnSwitchToLibrary(wxCommandEvent&) {}

// The event tables stay last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFramePdf, MainFrame)
    EVT_MENU(kSettingId, MainFramePdf::OnSettingDialog)
    EVT_MENU(kHelpId, MainFramePdf::OnHelpActivate)
    EVT_MENU(kSupportId, MainFramePdf::OnSupportActivate)
    EVT_MENU(kCheckForUpdateId, MainFramePdf::OnMenuCheckForUpdate)
    EVT_MENU(kAboutId, MainFramePdf::OnAboutActivate)
    EVT_COMMAND(wxID_ANY, wxEVT_CHECK_FOR_UPDATE, MainFramePdf::OnCheckForUpdate)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameZARODIVORUZAZ, MainFramePdf)
    EVT_COMMAND(wxID_ANY, wxEVT_DISABLE_CONVERT, MainFrameZARODIVORUZAZ::OnDisableControl)
    EVT_CLOSE(MainFrameZARODIVORUZAZ::OnClose)
    EVT_MENU(wxID_EXIT, MainFrameZARODIVORUZAZ::OnQuit)
    EVT_COMMAND(wxID_ANY, wxEVT_SETTINGDIALOG_START, MainFrameZARODIVORUZAZ::OnNewURL)
    EVT_COMMAND(wxID_ANY, wxEVT_SETTINGPROXY_START, MainFrameZARODIVORUZAZ::OnSettingProxy)
wxEND_EVENT_TABLE()
