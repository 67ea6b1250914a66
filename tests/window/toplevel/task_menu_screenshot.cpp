// Takes the screenshot of the task grid's context menu, opened with a real
// right click on a row of three restored tasks (docs/ in the tree):
//
//   scripts/with-session.sh sh -c 'openbox & sleep 1; build-x/tests/task_menu_screenshot docs'
//
// No download runs and nothing goes to the network.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cstdio>

#include "src/foundation/image_util.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/toplevel/main_app.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

int Run(const wxString& folder) {
    apptest::ProgramRun run;
    apptest::TempDir videos;
    run.WriteConfig(
        apptest::ConfigText(videos.path(), "", "", apptest::ScreenshotTasks(videos.path())));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    if (frame == nullptr) return 1;
    GmGrid* grid = frame->GetTaskWindow()->GetGrid();
    grid->SelectRow(1, false);
    testsupport::Settle(300);

    // The pointer over the second row's name; the menu opens there.
    const wxRect cell = grid->CellToRect(1, kNameColumn);
    const wxPoint at = grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.x + 40, cell.y + cell.height / 2)));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    testsupport::WaitFor([&] { return wxGetMousePosition() == at; });

    bool opened = false;
    grid->GetGridWindow()->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened = true;
        event.Skip();
    });
    bool saved = false;
    const wxString file = folder + "/context-menu.png";
    apptest::ModalScript script(20000);
    script.Then(
        "the menu", [&opened] { return opened; },
        [&] {
            testsupport::Settle(500);
            // The frame and the menu below and right of the pointer.
            wxRect area = frame->GetScreenRect();
            area.Union(wxRect(at, wxSize(220, 300)));
            area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
            saved = apptest::GrabScreen(area).SaveFile(file, wxBITMAP_TYPE_PNG);
            std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write",
                        file.utf8_string().c_str(), area.width, area.height);
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
    script.Begin();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    testsupport::WaitFor([&script] { return script.Done() || !script.Failure().empty(); }, 25000);
    if (!script.Failure().empty()) std::printf("%s\n", script.Failure().c_str());
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return apptest::RunScreenshotTool(argc, argv, Run); }
