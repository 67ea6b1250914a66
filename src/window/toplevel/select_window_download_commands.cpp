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
#include "src/window/base/popup_menu_calls.h"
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

// Runs of neighbouring rows that a deletion takes out of the grid one by one
// (see DeleteGridRows).
constexpr size_t kMaxGridDeletions = 8;

void OpenFolderInFileManager(const wxString& path) { AppUtil::OpenFolder(path); }

void PopUpAtPointer(wxWindow* cells, wxMenu& menu, const wxPoint& at) {
    PopupMenuCalls::Popup(cells, menu, at);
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
    // has not written its file yet: two tasks must never share one file. The
    // tasks' paths are gathered once, since a name that many tasks share
    // tries as many numbers.
    const std::unordered_set<wxString> taken = TakenOutputPaths();
    info.Type +=
        GetNextFileNumber(info.Output, info.Name, info.Type, info.Suffix,
                          [&taken](const wxString& path) { return taken.count(path) != 0; });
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
    // Until the job hears from the server the cell says the task is under way
    // (not "Pause" or "Fail"), keeping the bar of its last progress.
    ShowAnalysing(row);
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

void SelectWindowDOWNLOAD::RemoveRows(const wxArrayInt& ascending) {
    if (ascending.empty()) return;
    std::vector<bool> gone(rows.size(), false);
    for (int row : ascending) gone[row] = true;
    std::vector<DownloadUserData*> removed;
    removed.reserve(ascending.size());
    {
        // The store's task order, the rows and the removed marks change as
        // one step for the jobs, which record progress under this lock.
        std::lock_guard<std::mutex> lock(TaskOrderMutex());
        for (size_t i = ascending.size(); i-- > 0;) {
            DownloadUserData* record = rows[ascending[i]];
            // Removed before paused: a job that sees the pause also sees the
            // removal and then neither stores nor shows anything more for it.
            record->removed.store(true);
            record->SetStatus(kDownloadPause);
            removed.push_back(record);
        }
        if (kConfig != nullptr) {
            kConfig->RemoveVideoInfos(std::vector<int>(ascending.begin(), ascending.end()));
        }
        size_t kept = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!gone[i]) rows[kept++] = rows[i];
        }
        rows.resize(kept);
        RenumberRows();
    }

    wxArrayString keptNames;
    keptNames.reserve(rows.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (i >= gone.size() || !gone[i]) keptNames.Add(names[i]);
    }
    names.swap(keptNames);

    {
        wxGridUpdateLocker batch(grid);
        DeleteGridRows(ascending);
    }

    for (DownloadUserData* record : removed) {
        removedRows.push_back(record);
        failed.erase(record);
        if (!record->imagePath.empty() && wxFileExists(record->imagePath)) {
            wxRemoveFile(record->imagePath);
        }
    }
}

void SelectWindowDOWNLOAD::DeleteGridRows(const wxArrayInt& ascending) {
    // Runs of neighbouring rows, the last one first, so that the rows still
    // to go keep their numbers.
    std::vector<std::pair<int, int>> runs;  // first row, count
    for (size_t end = ascending.size(); end > 0;) {
        size_t first = end - 1;
        while (first > 0 && ascending[first - 1] == ascending[first] - 1) --first;
        runs.emplace_back(ascending[first], static_cast<int>(end - first));
        end = first;
    }
    if (runs.size() <= kMaxGridDeletions) {
        for (const auto& run : runs) grid->DeleteRows(run.first, run.second);
        return;
    }

    // Every DeleteRows call passes over the attributes of every cell. Past a
    // few runs it costs less to take all rows from the first deleted one on
    // in one call and to add the survivors among them back, each with its
    // own cells (attributes, renderers included, and values) and height.
    struct KeptRow {
        int height;
        std::vector<wxGridCellAttrPtr> attrs;
        std::vector<wxString> values;
    };
    const int from = ascending[0];
    const int count = grid->GetNumberRows();
    const int cols = grid->GetNumberCols();
    std::vector<KeptRow> kept;
    size_t next = 0;
    for (int row = from; row < count; ++row) {
        if (next < ascending.size() && ascending[next] == row) {
            ++next;
            continue;
        }
        KeptRow keep{grid->GetRowSize(row), {}, {}};
        for (int col = 0; col < cols; ++col) {
            keep.attrs.push_back(grid->GetTable()->GetAttrPtr(row, col, wxGridCellAttr::Cell));
            keep.values.push_back(grid->GetCellValue(row, col));
        }
        kept.push_back(std::move(keep));
    }
    grid->DeleteRows(from, count - from);
    for (KeptRow& keep : kept) {
        // One row at a time: a row's height then touches that row only.
        grid->AppendRows(1);
        const int row = grid->GetNumberRows() - 1;
        grid->SetRowSize(row, keep.height);
        for (int col = 0; col < cols; ++col) {
            if (keep.attrs[col]) grid->SetAttr(row, col, keep.attrs[col].release());
            grid->SetCellValue(row, col, keep.values[col]);
        }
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
    RemoveRows(selected);
    // The current row follows its task; a deleted one leaves none.
    auto it = std::find(rows.begin(), rows.end(), current);
    currentRow = it != rows.end() ? static_cast<int>(it - rows.begin()) : -1;
}

void SelectWindowDOWNLOAD::OnMenuClearFiles(wxCommandEvent&) {
    if (GetItemCount() == 0) return;
    if (!AskOk("Are you sure you want to clear all the items from the list?")) return;
    wxArrayInt all;
    all.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) all.Add(static_cast<int>(row));
    RemoveRows(all);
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
    // The menu acts on the task under the pointer, as in a file manager: a
    // row outside the selection becomes the only selected row first; a row
    // inside it, or the empty space below the rows, keeps the selection.
    const int row = grid->YToRow(grid->CalcUnscrolledPosition(event.GetPosition()).y);
    if (row >= 0 && !grid->IsInSelection(row, 0)) {
        grid->SelectRow(row, false);
        currentRow = row;
    }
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
