// The task window's commands: new task, start and pause, delete and clear,
// move, open folder, selection, clicks, keys and the context menu.
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_job.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/pv_grid_cell_renderer.h"
#include "src/window/toplevel/select_window_download.h"

namespace {

constexpr int kMainFrameId = 2000;

enum CommandId {
    kDeleteId = 2016,
    kSelectAllId = 2017,
    kClearAllId = 2018,
    kStartAllId = 2019,
    kPauseAllId = 2020,
    kOpenFolderId = 2021,
    kMoveUpId = 2023,
    kMoveDownId = 2024,
};

constexpr int kKeyA = 65;
constexpr int kKeyDelete = 127;

void OpenFolderInFileManager(const wxString& path) { AppUtil::OpenFolder(path); }

void PopUpAtPointer(wxWindow* cells, wxMenu& menu, const wxPoint& at) {
    cells->PopupMenu(&menu, at);
}

SelectWindowDOWNLOAD::FolderOpener gFolderOpener = OpenFolderInFileManager;
SelectWindowDOWNLOAD::ContextMenuShower gMenuShower = PopUpAtPointer;

}  // namespace

void SelectWindowDOWNLOAD::SetFolderOpener(FolderOpener opener) {
    gFolderOpener = opener != nullptr ? opener : OpenFolderInFileManager;
}

void SelectWindowDOWNLOAD::SetContextMenuShower(ContextMenuShower shower) {
    gMenuShower = shower != nullptr ? shower : PopUpAtPointer;
}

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

    AppendTask(info, kDownloading);

    Refresh();
    Update();
}

// ------------------------------------------------------------- helpers

wxBitmap* SelectWindowDOWNLOAD::StatusIconOf(const DownloadUserData* record) const {
    const wxString status = record->GetStatus();
    if (status == kDownloading && HasFailed(record)) return failIcon;
    return StatusIcon(status);
}

void SelectWindowDOWNLOAD::ShowMessage(const wxString& text) {
    wxMessageBox(text, GetDialogTitle(), wxOK | wxICON_INFORMATION, this);
}

bool SelectWindowDOWNLOAD::AskOk(const wxString& question) {
    return wxMessageBox(question, GetDialogTitle(), wxOK | wxCANCEL | wxICON_INFORMATION, this) ==
           wxOK;
}

wxArrayInt SelectWindowDOWNLOAD::SelectedRows() {
    wxArrayInt selected;
    GetSelections(selected);
    wxArrayInt once;
    for (int row : selected) {
        if (row >= 0 && row < GetItemCount() && (once.empty() || once.back() != row)) {
            once.Add(row);
        }
    }
    return once;
}

void SelectWindowDOWNLOAD::ResumeRow(int row) {
    DownloadUserData* record = rows[row];
    if (!record->ReplaceStatus(kDownloadPause, kDownloading)) return;
    failed.erase(record);
    SetStatusCell(row, downloadIcon);
    grid->ForceRefresh();
    // While the paused job has not ended yet, the pool lets that job run the
    // download once more instead of starting a second one on the same file.
    ConvertFile(record);
}

void SelectWindowDOWNLOAD::PauseRow(int row) {
    DownloadUserData* record = rows[row];
    const wxString status = record->GetStatus();
    if (status == kDownloadPause || status == kDownloadFinished) return;
    // A job that completes the file at this moment wins: the task stays
    // finished rather than paused.
    if (!record->ReplaceStatus(status, kDownloadPause)) return;
    failed.erase(record);
    SetStatusCell(row, pauseIcon);
    grid->ForceRefresh();
    record->ResetLastSample();
}

bool SelectWindowDOWNLOAD::ToggleRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return true;
    const wxString status = rows[row]->GetStatus();
    if (status == kDownloadFinished) return false;
    if (status == kDownloadPause) {
        ResumeRow(row);
    } else {
        PauseRow(row);
    }
    return true;
}

void SelectWindowDOWNLOAD::RemoveRow(int row, bool keepName) {
    DownloadUserData* record = rows[row];
    removedRows.push_back(record);
    // Removed before paused: a job that sees the pause also sees the removal
    // and then neither stores nor shows anything more for this task.
    record->removed.store(true);
    record->SetStatus(kDownloadPause);
    failed.erase(record);
    rows.erase(rows.begin() + row);
    if (kConfig != nullptr) kConfig->RemoveVideoInfo(row);
    if (!keepName) names.RemoveAt(row);
    grid->DeleteRows(row, 1);
    if (!record->imagePath.empty() && wxFileExists(record->imagePath)) {
        wxRemoveFile(record->imagePath);
    }
}

void SelectWindowDOWNLOAD::RenumberRows() {
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->row.store(static_cast<int>(i));
}

// ------------------------------------------------------------ commands

void SelectWindowDOWNLOAD::OnStartVideo(wxCommandEvent&) {
    if (GetItemCount() == 0) return;
    const wxArrayInt selected = SelectedRows();
    if (selected.empty()) {
        ShowMessage("Download failed! No selected file!");
        return;
    }
    wxGridUpdateLocker batch(grid);
    for (int row : selected) {
        if (rows[row]->GetStatus() == kDownloadPause) ResumeRow(row);
    }
}

void SelectWindowDOWNLOAD::OnPauseVideo(wxCommandEvent&) {
    if (GetItemCount() == 0) return;
    const wxArrayInt selected = SelectedRows();
    if (selected.empty()) {
        ShowMessage("Paused failed! No selected file!");
        return;
    }
    wxGridUpdateLocker batch(grid);
    for (int row : selected) PauseRow(row);
}

void SelectWindowDOWNLOAD::OnStartAll(wxCommandEvent&) {
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (rows[row]->GetStatus() == kDownloadPause) ResumeRow(row);
    }
}

void SelectWindowDOWNLOAD::OnPauseAll(wxCommandEvent&) {
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) PauseRow(row);
}

void SelectWindowDOWNLOAD::OnMenuDeleteFile(wxCommandEvent&) {
    if (GetItemCount() == 0) return;
    const wxArrayInt selected = SelectedRows();
    if (selected.empty()) {
        ShowMessage("Delete failed! No selected file!");
        return;
    }
    if (!AskOk("Are you sure you want to remove the selected items from the list?")) return;

    const DownloadUserData* current =
        currentRow >= 0 && currentRow < static_cast<int>(rows.size()) ? rows[currentRow] : nullptr;
    {
        wxGridUpdateLocker batch(grid);
        // The store's task order, the rows and the removed marks change as
        // one step for the jobs, which record progress under this lock.
        std::lock_guard<std::mutex> lock(TaskOrderMutex());
        for (size_t i = selected.size(); i-- > 0;) RemoveRow(selected[i], false);
        RenumberRows();
    }
    // The current row follows its task; a deleted one leaves none.
    auto it = std::find(rows.begin(), rows.end(), current);
    currentRow = it != rows.end() ? static_cast<int>(it - rows.begin()) : -1;
}

void SelectWindowDOWNLOAD::OnMenuClearFiles(wxCommandEvent&) {
    if (GetItemCount() == 0) return;
    if (!AskOk("Are you sure you want to clear all the items from the list?")) return;
    {
        std::lock_guard<std::mutex> lock(TaskOrderMutex());
        for (int row = static_cast<int>(rows.size()) - 1; row >= 0; --row) RemoveRow(row, true);
    }
    names.Clear();
    currentRow = -1;
}

int SelectWindowDOWNLOAD::RowToMove(const wxString& severalSelectedText) {
    if (GetItemCount() == 0) {
        ShowMessage("Move failed! No file!");
        return -1;
    }
    const wxArrayInt selected = SelectedRows();
    if (selected.empty()) {
        ShowMessage("Move failed! No selected file!");
        return -1;
    }
    if (selected.size() > 1) {
        ShowMessage(severalSelectedText);
        return -1;
    }
    return selected[0];
}

void SelectWindowDOWNLOAD::OnMenuMoveUp(wxCommandEvent&) {
    const int row = RowToMove("Move up failed! Please select one file!");
    if (row > 0) ExchangeRow(row - 1, row);
}

void SelectWindowDOWNLOAD::OnMenuMoveDown(wxCommandEvent&) {
    const int row = RowToMove("Move down failed! Please select one file!");
    if (row >= 0 && row < GetItemCount() - 1) ExchangeRow(row + 1, row);
}

void SelectWindowDOWNLOAD::ExchangeRow(int to, int from) {
    const int count = GetItemCount();
    if (to < 0 || from < 0 || to >= count || from >= count || to == from) return;

    std::swap(names[to], names[from]);

    auto* toBar = dynamic_cast<PvGridCellRenderer*>(grid->GetCellRenderer(to, kProcessColumn));
    auto* fromBar = dynamic_cast<PvGridCellRenderer*>(grid->GetCellRenderer(from, kProcessColumn));
    if (toBar != nullptr && fromBar != nullptr) {
        std::swap(toBar->percent, fromBar->percent);
        const wxString text = toBar->GetDrawProcess();
        toBar->SetDrawProcess(fromBar->GetDrawProcess());
        fromBar->SetDrawProcess(text);
    }

    {
        // Rows and store order change together for the jobs.
        std::lock_guard<std::mutex> lock(TaskOrderMutex());
        std::swap(rows[to], rows[from]);
        rows[to]->row.store(to);
        rows[from]->row.store(from);
        if (kConfig != nullptr) kConfig->ExchangeInfo(std::min(to, from));
    }

    SetStatusCell(to, StatusIconOf(rows[to]));
    SetStatusCell(from, StatusIconOf(rows[from]));
    SetPreviewCell(to, rows[to]->imagePath);
    SetPreviewCell(from, rows[from]->imagePath);

    const wxString name = grid->GetCellValue(to, kNameColumn);
    grid->SetCellValue(to, kNameColumn, grid->GetCellValue(from, kNameColumn));
    grid->SetCellValue(from, kNameColumn, name);

    grid->SelectRow(to, false);
    // The current row follows the moved task, which is now at `to`.
    currentRow = to;
    grid->ForceRefresh();
}

void SelectWindowDOWNLOAD::OnTargetLocation(wxCommandEvent&) {
    // The task the user chose is the one selected row (the menu offers this
    // command only then); the current row may be another one, such as a
    // task added since.
    const wxArrayInt selected = SelectedRows();
    if (selected.size() != 1) return;
    gFolderOpener(rows[selected[0]]->outputDir);
}

void SelectWindowDOWNLOAD::SelectAll(wxCommandEvent&) { grid->SelectAll(); }

// --------------------------------------------------- clicks, keys, menu

void SelectWindowDOWNLOAD::OnSelectCell(wxGridEvent& event) {
    currentRow = event.GetRow();
    event.Skip();
}

void SelectWindowDOWNLOAD::OnCellLeftDown(wxGridEvent& event) {
    // A finished task's click ends here: the row does not even get selected.
    if (event.GetCol() == kStatusColumn && !ToggleRow(event.GetRow())) return;
    event.Skip();
}

void SelectWindowDOWNLOAD::OnCellLeftDClick(wxGridEvent& event) {
    // On the status column the first click of the two has toggled already.
    const int col = event.GetCol();
    if (col >= kPreviewColumn && col <= kProcessColumn && !ToggleRow(event.GetRow())) return;
    event.Skip();
}

void SelectWindowDOWNLOAD::OnKeyProcess(wxKeyEvent& event) {
    // Every key stops here: the grid's own keys (moving the current cell)
    // would only confuse the row selection.
    const int key = event.GetKeyCode();
    if (key == kKeyA && event.CmdDown()) {
        grid->SelectAll();
    } else if (key == kKeyDelete) {
        wxCommandEvent command(wxEVT_MENU, kDeleteId);
        OnMenuDeleteFile(command);
    }
}

void SelectWindowDOWNLOAD::OnMouseRight(wxMouseEvent& event) {
    if (menuDisabled) return;
    int selected = 0;
    {
        wxGridUpdateLocker batch(grid);
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->IsInSelection(row, 0)) ++selected;
        }
    }

    wxMenu menu;
    if (selected == 1) {
        menu.Append(kOpenFolderId, "Open Folder");
        menu.AppendSeparator();
    }
    menu.Append(kStartAllId, "Start All");
    menu.Append(kPauseAllId, "Pause All");
    menu.AppendSeparator();
    menu.Append(kDeleteId, "Delete");
    menu.Append(kClearAllId, "Clear All");
    menu.AppendSeparator();
    menu.Append(kMoveUpId, "Move Up");
    menu.Append(kMoveDownId, "Move Down");
    menu.Append(kSelectAllId, "Select All");
    gMenuShower(grid->GetGridWindow(), menu, event.GetPosition());
}
