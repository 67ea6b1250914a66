#pragma once
// The task window (id 2006): the grid of download tasks with its status
// icon, preview picture, name and progress columns. It owns one task record
// per row, stores new tasks, schedules their downloads and shows the
// progress that the download jobs queue to it. The New Task dialog reports
// the confirmed task to it as its observer.
#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/grid.h>

#include <functional>
#include <unordered_set>
#include <vector>

#include "src/foundation/video_info.h"
#include "src/window/base/rvo_observer.h"
#include "src/window/toplevel/select_window.h"

class DownloadUserData;
class wxMenu;

// The grid's columns, in the order the main frame adds them.
enum TaskColumn { kStatusColumn = 0, kPreviewColumn = 1, kNameColumn = 2, kProcessColumn = 3 };

class SelectWindowDOWNLOAD : public SelectWindow, public RvoObserver {
  public:
    // Fields only: no window, no icons.
    SelectWindowDOWNLOAD();
    // Creates the window and its grid (Create) and loads the four status
    // icons. Takes `background` as the panel's picture.
    SelectWindowDOWNLOAD(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                         const wxSize& size, long style);
    // Frees every record, removed or not. The main frame destroys the window
    // only after the download pool has run every job, so no job holds one.
    ~SelectWindowDOWNLOAD() override;

    bool Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                const wxSize& size, long style) override;
    void InitGrid();
    // Adds a column at the end; returns a copy of its title.
    wxString AddTitle(wxString title, int width);

    // Adds one row at the end from nine texts: 0 Website, 1 Url, 2 Name,
    // 3 Image, 4 Process, 5 Output, 6 Type, 7 Suffix, 8 status word. A row
    // added as "Downloading" is scheduled at once.
    void Append(wxArrayString& fields);
    // Append with the nine texts taken from a stored task and its status word.
    void AppendTask(const VideoInfo& task, const wxString& status);
    // Fills the cells of a new grid row at `row`.
    void Insert(int row, const wxString& image, const wxString& nameText, const wxString& process,
                const wxString& status);
    void ResetVideoInfo();

    // The New Task dialog's confirmed task (a VideoInfo), copied into `info`.
    void AcceptMessage(RvoSubject* subject, void* message) override;
    void OnRefreshCell(KbGridCellRenderCommandEvent& event) override;
    // Schedules the download of one task on the download pool.
    void ConvertFile(DownloadUserData* record);

    int GetItemCount() override;
    int GetSelections(wxArrayInt& out) override;
    wxString GetString(int row, int col) override;
    wxString GetSourcePath(int index) override;
    void SetSelection(int row);
    void DeleteItem(int row);
    void ChangeGridColumnName(int col, wxString title);
    void DisableMenuItem();
    void EnableMenuItem();

    // The picture renderers of the status and preview columns. A preview
    // picture is read when its cell is first drawn, belongs to the renderer
    // that shows it and goes with it, so a row that gets a new picture frees
    // the old one; a task without a readable picture shows the skin's
    // default picture.
    void SetStatusCell(int row, wxBitmap* icon);
    void SetPreviewCell(int row, const wxString& imagePath);
    // The icon for a task's status word: Downloading, Finished, else paused.
    wxBitmap* StatusIcon(const wxString& status) const;

    // The records in row order.
    const std::vector<DownloadUserData*>& GetRows() const { return rows; }
    // The tasks whose download runs or waits in the pool: "Downloading" and
    // not failed (the main frame's close asks only when there is one).
    int CountDownloading() const;
    GmGrid* GetGrid() const { return grid; }
    const VideoInfo& GetInfo() const { return info; }
    int GetCurrentRow() const { return currentRow; }
    wxBitmap* GetDownloadIcon() const { return downloadIcon; }
    wxBitmap* GetPauseIcon() const { return pauseIcon; }
    wxBitmap* GetFailIcon() const { return failIcon; }
    wxBitmap* GetFinishIcon() const { return finishIcon; }

    // True when a task of this window other than a deleted one already
    // writes to `path` (TaskOutputPath of its folder, name, type and suffix).
    bool IsOutputPathTaken(const wxString& path) const;
    // The paths that the window's tasks write to, all at once: the New
    // command tries one name after another against them.
    std::unordered_set<wxString> TakenOutputPaths() const;

    // The task commands (ids 2013 to 2024), grid clicks, keys and the
    // context menu.
    void OnNewVideo(wxCommandEvent& event);
    void OnStartVideo(wxCommandEvent& event);
    void OnPauseVideo(wxCommandEvent& event);
    void OnMenuDeleteFile(wxCommandEvent& event);
    void OnMenuClearFiles(wxCommandEvent& event);
    void OnMenuMoveUp(wxCommandEvent& event);
    void OnMenuMoveDown(wxCommandEvent& event);
    void OnStartAll(wxCommandEvent& event);
    void OnPauseAll(wxCommandEvent& event);
    void OnTargetLocation(wxCommandEvent& event);
    void SelectAll(wxCommandEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnCellLeftDown(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnKeyProcess(wxKeyEvent& event);
    void OnMouseRight(wxMouseEvent& event);
    void ExchangeRow(int to, int from);

    // The status icon of a task as it stands now: a task whose download
    // failed keeps its fail icon (its status word does not say so).
    wxBitmap* StatusIconOf(const DownloadUserData* record) const;
    bool HasFailed(const DownloadUserData* record) const { return failed.count(record) != 0; }

    // Open Folder hands the folder to this function (the file manager by
    // default); tests record it instead. nullptr restores the default.
    using FolderOpener = void (*)(const wxString& path);
    static void SetFolderOpener(FolderOpener opener);

    // The context menu is shown through this function (a pop-up menu at the
    // pointer by default); tests look at the menu instead. nullptr restores
    // the default.
    using ContextMenuShower = void (*)(wxWindow* cells, wxMenu& menu, const wxPoint& at);
    static void SetContextMenuShower(ContextMenuShower shower);

  private:
    // The common steps of the start and pause commands.
    void ResumeRow(int row);
    // The progress cell's "Analyzing..." text, its bar kept.
    void ShowAnalysing(int row);
    void PauseRow(int row);
    // Toggles the task of a clicked row; false for a finished task, whose
    // click goes no further.
    bool ToggleRow(int row);
    // Takes the tasks of these rows (ascending, each once) out of the
    // window, the store and the grid at once: one store change, and one grid
    // deletion for each run of neighbouring rows.
    void RemoveRows(const wxArrayInt& ascending);
    // The grid's part of that, inside the caller's batch.
    void DeleteGridRows(const wxArrayInt& ascending);
    void RenumberRows();
    // The selected rows, ascending and each once.
    wxArrayInt SelectedRows();
    // The one row a move may take; -1 (after telling the user why) when the
    // list is empty, nothing is selected or more than one row is.
    int RowToMove(const wxString& severalSelectedText);
    void ShowMessage(const wxString& text);
    bool AskOk(const wxString& question);

    std::vector<DownloadUserData*> rows;         // owned, one per grid row, in row order
    std::vector<DownloadUserData*> removedRows;  // owned, deleted rows a job may still hold
    wxArrayString names;                         // each row's Name cell text
    wxArrayString titles;                        // column titles in column order
    VideoInfo info;                              // the New Task dialog's last result
    int currentRow = -1;
    wxBitmap* downloadIcon = nullptr;    // owned; borrowed by the status renderers
    wxBitmap* pauseIcon = nullptr;       // owned
    wxBitmap* failIcon = nullptr;        // owned
    wxBitmap* finishIcon = nullptr;      // owned
    wxBitmap* defaultPreview = nullptr;  // owned; borrowed by preview renderers without a picture
    // Tasks whose last download failed and that were neither started nor
    // paused since; main thread only.
    std::unordered_set<const DownloadUserData*> failed;

    wxDECLARE_DYNAMIC_CLASS(SelectWindowDOWNLOAD);
    wxDECLARE_EVENT_TABLE();
};

// The number text that makes a new task's file free: empty when the file of
// folder, name, type and suffix (TaskOutputPath) is free, else "(n)" for the
// first n from 1 on with which the file of the type followed by "(n)" is. A
// file is free when no regular file is there and `taken` (when given) does
// not claim its path.
wxString GetNextFileNumber(const wxString& folder, const wxString& name, const wxString& type,
                           const wxString& suffix,
                           const std::function<bool(const wxString&)>& taken = nullptr);
