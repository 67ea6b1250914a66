// Takes the screenshots of the New Task dialog's edit menu, opened with a real
// right click over a selected part of the address, of the same dialog while a
// lookup runs (its waiting buttons greyed), and of the task grid after a Move
// Up, whose current cell is then on another task's row and shows no frame
// (docs/ in the tree):
//
//   scripts/with-session.sh sh -c 'openbox & sleep 1; build/tests/desktop_screenshots docs'
//
// No download runs and nothing goes to the network.
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>

#include "src/foundation/custom_events.h"
#include "src/jobs/job_states.h"
#include "src/jobs/rvo_get_video_info_command_event.h"
#include "src/window/base/gm_grid.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

bool Save(const wxRect& area, const wxString& file) {
    wxRect shown = area;
    shown.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    const bool saved = apptest::GrabScreen(shown).SaveFile(file, wxBITMAP_TYPE_PNG);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", file.utf8_string().c_str(),
                shown.width, shown.height);
    return saved;
}

// The window with a window manager's frame around it.
wxRect Framed(wxTopLevelWindow* window) {
    wxRect outer = window->GetScreenRect();
    outer.Union(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    outer.Inflate(1);
    return outer;
}

void MoveTo(const wxPoint& at) {
    wxUIActionSimulator().MouseMove(at);
    testsupport::WaitFor([&] { return wxGetMousePosition() == at; });
}

wxPoint CellMiddle(GmGrid* grid, int row, int col) {
    const wxRect cell = grid->CellToRect(row, col);
    return grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
}

// The task grid after the second task moved up: the grid has the focus and
// its current cell is on the row the moved task left.
bool GridAfterMoveUp(MainFrameZARODIVORUZAZ* frame, const wxString& file) {
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    GmGrid* grid = window->GetGrid();
    MoveTo(CellMiddle(grid, 1, kNameColumn));
    wxUIActionSimulator().MouseClick();
    testsupport::WaitFor(
        [&] { return grid->GetGridCursorRow() == 1 && grid->IsInSelection(1, 0); });
    wxCommandEvent moveUp(wxEVT_MENU, 2023);
    window->GetEventHandler()->ProcessEvent(moveUp);
    // The pointer rests below the rows, inside the window.
    const wxRect cells = grid->GetGridWindow()->GetScreenRect();
    MoveTo(wxPoint(cells.x + cells.width / 2, cells.GetBottom() - 30));
    testsupport::Settle(500);
    return Save(Framed(frame), file);
}

// The New Task dialog with part of its address selected and the edit menu
// open over it; the clipboard holds text, so Paste is offered too.
bool EditMenu(MainFrameZARODIVORUZAZ* frame, const wxString& file) {
    {
        wxClipboardLocker open;
        wxTheClipboard->SetData(new wxTextDataObject("http://www.youtube.com/watch?v=harbour"));
    }
    SettingDialog dialog;
    dialog.Create(frame, 1007, "New Task");
    bool opened = false;
    bool closed = false;
    dialog.Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened = true;
        event.Skip();
    });
    dialog.Bind(wxEVT_MENU_CLOSE, [&closed](wxMenuEvent& event) {
        closed = true;
        event.Skip();
    });
    bool saved = false;
    wxPoint at;
    apptest::ModalScript script(20000);
    script
        .Then(
            "the dialog", [&dialog] { return dialog.IsShownOnScreen(); },
            [&dialog, &at] {
                wxTextCtrl* address = dialog.GetAddressField();
                address->ChangeValue("http://www.youtube.com/watch?v=Fourier3");
                address->SetFocus();
                address->SetSelection(7, 22);  // the site's name
                testsupport::Settle(300);
                // Just right of the selection, which the menu then leaves in view.
                int selectionEnd = 0;
                address->GetTextExtent("http://www.youtube.com", &selectionEnd, nullptr);
                const wxRect field = address->GetScreenRect();
                at = wxPoint(field.x + selectionEnd + 12, field.y + field.height / 2);
                MoveTo(at);
                wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT);
            })
        .Then(
            "the menu", [&opened] { return opened; },
            [&] {
                testsupport::Settle(500);
                wxRect area = Framed(&dialog);
                area.Union(wxRect(at, wxSize(180, 200)));
                saved = Save(area, file);
                wxUIActionSimulator().Char(WXK_ESCAPE);
            })
        .Then(
            "the menu closed", [&closed] { return closed; },
            [&dialog] { apptest::ClickButton(wxWindow::FindWindowById(1006, &dialog)); });
    script.Begin();
    dialog.ShowModal();
    if (!script.Failure().empty()) std::printf("%s\n", script.Failure().c_str());
    return saved;
}

// The New Task dialog while a lookup runs: the busy animation plays and the
// two buttons that must wait look disabled. The lookup's start report is
// handed in directly; no lookup runs.
bool LookupRunning(MainFrameZARODIVORUZAZ* frame, const wxString& file) {
    SettingDialog dialog;
    dialog.Create(frame, 1007, "New Task");
    bool saved = false;
    apptest::ModalScript script(20000);
    script
        .Then(
            "the dialog", [&dialog] { return dialog.IsShownOnScreen(); },
            [&dialog] {
                dialog.GetAddressField()->ChangeValue("http://www.youtube.com/watch?v=Fourier3");
                RvoGetVideoInfoCommandEvent started(wxEVT_REFRESH_VIDEOINFO, dialog.GetId());
                started.status = 0;
                dialog.GetVideoInfo(started);
                // The pointer away from the buttons.
                MoveTo(dialog.GetScreenRect().GetTopLeft() + wxPoint(30, 120));
            })
        .Then("settled", [&] {
            testsupport::Settle(600);
            saved = Save(Framed(&dialog), file);
            RvoGetVideoInfoCommandEvent ended(wxEVT_REFRESH_VIDEOINFO, dialog.GetId());
            ended.status = 2;
            dialog.GetVideoInfo(ended);
            apptest::ClickButton(wxWindow::FindWindowById(1006, &dialog));
        });
    script.Begin();
    dialog.ShowModal();
    if (!script.Failure().empty()) std::printf("%s\n", script.Failure().c_str());
    return saved;
}

int Run(const wxString& folder) {
    apptest::ProgramRun run;
    apptest::TempDir scratch;
    const wxString videos = scratch.Path("Videos");
    wxFileName::Mkdir(videos);
    run.WriteConfig(apptest::ConfigText(videos, "", "", apptest::ScreenshotTasks(videos)));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    if (frame == nullptr) return 1;
    testsupport::Settle(300);
    bool ok = GridAfterMoveUp(frame, folder + "/task-grid-after-move-up.png");
    ok = EditMenu(frame, folder + "/new-task-edit-menu.png") && ok;
    ok = LookupRunning(frame, folder + "/new-task-lookup-running.png") && ok;
    kConvertBreakForClose.store(true);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return apptest::RunScreenshotTool(argc, argv, Run); }
