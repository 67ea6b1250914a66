// The task window's commands: new task, start and pause, delete and clear,
// move, open folder, selection, clicks, keys and the context menu.
#include <wx/app.h>

#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/jobs/job_states.h"
#include "src/window/toplevel/select_window_download.h"

namespace {

constexpr int kMainFrameId = 2000;

}  // namespace

void SelectWindowDOWNLOAD::OnNewVideo(wxCommandEvent&) {
    // The main frame shows the New Task dialog modally with this window as
    // its observer; a confirmed task arrives in `info` before this returns.
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top == nullptr) return;
    wxCommandEvent request(wxEVT_SETTINGDIALOG_START, kMainFrameId);
    top->GetEventHandler()->ProcessEvent(request);

    if (info.Url.empty()) return;

    // A name is taken by a file on disk and also by a task of this list that
    // has not written its file yet: two tasks must never share one file.
    info.Type +=
        GetNextFileNumber(info.Output + "/" + info.Name + info.Type, info.Suffix,
                          [this](const wxString& path) { return IsOutputPathTaken(path); });
    if (kConfig != nullptr) kConfig->SetLastVideoInfo(info);

    wxArrayString fields;
    fields.Add(info.Website);
    fields.Add(info.Url);
    fields.Add(info.Name);
    fields.Add(info.Image);
    fields.Add(info.Process);
    fields.Add(info.Output);
    fields.Add(info.Type);
    fields.Add(info.Suffix);
    fields.Add(kDownloading);
    Append(fields);

    Refresh();
    Update();
}

// The commands below are still to be written; until then each passes its
// event on untouched.

void SelectWindowDOWNLOAD::OnStartVideo(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnPauseVideo(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnMenuDeleteFile(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnMenuClearFiles(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnMenuMoveUp(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnMenuMoveDown(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnStartAll(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnPauseAll(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnTargetLocation(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::SelectAll(wxCommandEvent&) {}

void SelectWindowDOWNLOAD::OnSelectCell(wxGridEvent& event) { event.Skip(); }

void SelectWindowDOWNLOAD::OnCellLeftDown(wxGridEvent& event) { event.Skip(); }

void SelectWindowDOWNLOAD::OnCellLeftDClick(wxGridEvent& event) { event.Skip(); }

void SelectWindowDOWNLOAD::OnKeyProcess(wxKeyEvent& event) { event.Skip(); }

void SelectWindowDOWNLOAD::OnMouseRight(wxMouseEvent& event) { event.Skip(); }

void SelectWindowDOWNLOAD::ExchangeRow(int, int) {}
