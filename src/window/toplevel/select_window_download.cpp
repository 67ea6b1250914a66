/*
 * Keeps the download task list. Each task is a grid row with status, preview, name and progress
 * cells, backed by a heap DownloadUserData record in rows. Append makes the record, fills the row
 * through Insert and schedules the download when the status is kDownloading. Jobs send progress
 * back as wxEVT_REFRESH_CELL events that carry the record, and OnRefreshCell looks up the record's
 * current row to update its progress renderer and status icon. The window owns the icons, the
 * default preview and the records, while the grid's renderers borrow the bitmaps.
 * GetNextFileNumber finds a free "(n)" for an output name against both the disk and the tasks.
 */
#include "src/window/toplevel/select_window_download.h"

#include <wx/intl.h>

#include <algorithm>
#include <memory>

#include "src/foundation/custom_events.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/foundation/image_util.h"
#include "src/foundation/name_filter.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/pv_grid_cell_renderer.h"
#include "src/window/base/rvo_preview_image_grid_cell_renderer.h"

wxIMPLEMENT_DYNAMIC_CLASS(SelectWindowDOWNLOAD, SelectWindow);

namespace {

constexpr int kTaskWindowId = 2006;
constexpr int kGridId = 2012;
// Every row is this high; InitGrid stops rows from being resized by dragging.
constexpr int kRowHeight = 50;

// A preview cell's renderer. It reads the task's picture when the cell is
// first drawn, so a long list pays only for the pictures that are shown, and
// owns it from then on. The grid holds the renderer while the cell shows it
// and frees it, picture and all, when the cell gets another renderer or the
// grid goes. A picture that cannot be read shows the window's default
// picture, which the renderer borrows.
class PreviewRenderer : public RvoPreviewImageGridCellRenderer {
  public:
    PreviewRenderer(const wxString& path, wxBitmap* fallback) : path_(path), fallback_(fallback) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // Loaded once: a picture that fails to read is not tried again on later draws, and an
        // empty path goes straight to the fallback.
        if (!loaded_) {
            loaded_ = true;
            if (!path_.empty()) {
                picture_.reset(ImageUtil::GetBitmapVideoPreview(path_, wxBITMAP_TYPE_ANY));
            }
            SetVideoBitmap(picture_ ? picture_.get() : fallback_);
        }
        RvoPreviewImageGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    }

    // A clone reads its own picture on its first draw; the two renderers share no picture.
    wxGridCellRenderer* Clone() const override { return new PreviewRenderer(path_, fallback_); }

  private:
    wxString path_;
    wxBitmap* fallback_;  // borrowed from the window
    std::unique_ptr<wxBitmap> picture_;
    bool loaded_ = false;
};

// The saved progress "percent:text": the bar's percentage (0 when the text
// before the first ":" is no number, kept within the bar) and the text after it.
void SplitProcess(const wxString& process, int& percent, wxString& text) {
    long value = 0;
    // "45:1.2MB/s" gives 45 and "1.2MB/s"; "150:done" gives 100; "abc:x" gives 0 and "x"; "80"
    // with no colon gives 80 and empty text.
    if (!process.BeforeFirst(':').ToLong(&value)) value = 0;
    percent = static_cast<int>(std::clamp(value, 0L, 100L));
    text = process.AfterFirst(':');
}

}  // namespace

SelectWindowDOWNLOAD::SelectWindowDOWNLOAD() = default;

SelectWindowDOWNLOAD::SelectWindowDOWNLOAD(wxBitmap* background, wxWindow* parent, int id,
                                           const wxPoint& pos, const wxSize& size, long style) {
    Create(background, parent, id, pos, size, style);
    // -1 until a task is appended.
    currentRow = -1;
    ResetVideoInfo();
    // Loaded once here and deleted in the destructor, after the grid.
    downloadIcon = ImageUtil::GetBitmapResourceP("image/grid/download.png", wxBITMAP_TYPE_PNG);
    pauseIcon = ImageUtil::GetBitmapResourceP("image/grid/pause.png", wxBITMAP_TYPE_PNG);
    failIcon = ImageUtil::GetBitmapResourceP("image/grid/fail.png", wxBITMAP_TYPE_PNG);
    finishIcon = ImageUtil::GetBitmapResourceP("image/grid/finish.png", wxBITMAP_TYPE_PNG);
    defaultPreview =
        ImageUtil::GetBitmapResourceP("image/base/default-image.png", wxBITMAP_TYPE_PNG);
}

SelectWindowDOWNLOAD::~SelectWindowDOWNLOAD() {
    // The grid's renderers borrow the icons and the default preview: the grid
    // goes first.
    if (grid != nullptr) {
        delete grid;
        grid = nullptr;
    }
    delete downloadIcon;
    delete pauseIcon;
    delete failIcon;
    delete finishIcon;
    delete defaultPreview;
    // Both removed and live records are owned by the window.
    for (DownloadUserData* record : removedRows) delete record;
    for (DownloadUserData* record : rows) delete record;
}

bool SelectWindowDOWNLOAD::Create(wxBitmap* background, wxWindow* parent, int id,
                                  const wxPoint& pos, const wxSize& size, long style) {
    if (!SelectWindow::Create(background, parent, id, pos, size, style)) return false;
    // Every key goes to the grid, whose key handler decides what they do.
    grid = new GmGrid(this, kGridId, wxPoint(0, 0), size, wxWANTS_CHARS, "grid");
    InitGrid();
    return true;
}

void SelectWindowDOWNLOAD::InitGrid() {
    // Starts with no rows or columns: AddTitle adds the columns and Insert adds the rows.
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->SetColLabelSize(20);
    grid->SetRowLabelSize(20);
    grid->SetScrollLineX(1);
    grid->SetLabelFont(grid->GetDefaultCellFont());
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->HideCellEditControl();
    grid->SetLabelBackgroundColour(wxColour(252, 252, 252));
    grid->EnableEditing(true);
    // No frame around the current cell. Every cell is read-only, and those
    // take the read-only width, so both are cleared.
    grid->SetCellHighlightPenWidth(0);
    grid->SetCellHighlightROPenWidth(0);
    grid->SetGridLineColour(wxColour(252, 252, 252));
    grid->DisableDragRowSize();
    grid->SetUseNativeColLabels(true);
    // Key and right-button events are bound on the grid's inner window, where they arrive, not on
    // the grid itself.
    grid->GetGridWindow()->Bind(wxEVT_KEY_DOWN, &SelectWindowDOWNLOAD::OnKeyProcess, this);
    grid->GetGridWindow()->Bind(wxEVT_RIGHT_UP, &SelectWindowDOWNLOAD::OnMouseRight, this);
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &SelectWindowDOWNLOAD::OnCellLeftDown, this);
    grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &SelectWindowDOWNLOAD::OnCellLeftDClick, this);
    grid->Show(true);
}

// Appends a column at the end, so its index is the title's position in titles: the third title
// becomes column 2. The minimal width and the label alignment are set grid-wide on every call.
// Returns the title unchanged.
wxString SelectWindowDOWNLOAD::AddTitle(wxString title, int width) {
    titles.Add(title);
    const int col = static_cast<int>(titles.size()) - 1;
    grid->InsertCols(col, 1, false);
    grid->SetColLabelValue(col, title);
    grid->SetColSize(col, width);
    grid->SetColMinimalAcceptableWidth(65);
    grid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    return title;
}

// Append reads these by position, so their order is fixed: page URL, media URL, name, image,
// progress, output folder, type, suffix, status.
void SelectWindowDOWNLOAD::AppendTask(const VideoInfo& task, const wxString& status) {
    wxArrayString fields;
    fields.Add(task.Website);
    fields.Add(task.Url);
    fields.Add(task.Name);
    fields.Add(task.Image);
    fields.Add(task.Process);
    fields.Add(task.Output);
    fields.Add(task.Type);
    fields.Add(task.Suffix);
    fields.Add(status);
    Append(fields);
}

void SelectWindowDOWNLOAD::Append(wxArrayString& fields) {
    // An array of fewer than nine fields adds nothing.
    if (fields.size() < 9) return;
    // A new task always goes at the end; currentRow follows it.
    const int row = grid->GetNumberRows();
    currentRow = row;

    auto* record = new DownloadUserData;
    record->SetLastSample({0, 0});
    record->SetSpeedText(wxString());
    record->row.store(row);
    record->pageUrl = fields[0];
    record->mediaUrl = fields[1];
    record->name = fields[2];
    record->imagePath = fields[3];
    record->outputDir = fields[5];
    record->type = fields[6];
    record->suffix = fields[7];
    record->SetStatus(fields[8]);
    record->removed.store(false);
    // The jobs queue their progress to this window directly; nothing is
    // looked up off the main thread.
    record->owner = this;
    rows.push_back(record);

    // The name cell shows name and type joined; type is where GetNextFileNumber's paths carry the
    // "(n)".
    Insert(row, fields[3], fields[2] + fields[6], fields[4], fields[8]);
    // Cleared after each append, so the next task starts from empty until AcceptMessage fills it.
    ResetVideoInfo();
    // Only a task saved as downloading starts at once; the others wait.
    if (fields[8] == kDownloading) ConvertFile(record);
}

void SelectWindowDOWNLOAD::Insert(int row, const wxString& image, const wxString& nameText,
                                  const wxString& process, const wxString& status) {
    grid->InsertRows(row, 1);
    grid->SetRowSize(row, kRowHeight);
    // names stays parallel to the grid rows: it is inserted at the same index here and removed
    // with the row in DeleteItem.
    names.Insert(nameText, row);

    grid->SetCellAlignment(row, kStatusColumn, wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetReadOnly(row, kStatusColumn);
    // Downloading shows the download icon, finished shows the finish icon, and any other status
    // shows pause; the fail icon comes only from a failure event.
    SetStatusCell(row, StatusIcon(status));

    grid->SetCellAlignment(row, kPreviewColumn, wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetReadOnly(row, kPreviewColumn);
    SetPreviewCell(row, image);

    grid->SetCellAlignment(row, kNameColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetReadOnly(row, kNameColumn);
    // A name wider than its column ends in an ellipsis, so a cut name never
    // passes for a whole one.
    grid->SetCellFitMode(row, kNameColumn, wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
    grid->SetCellValue(row, kNameColumn, nameText);

    grid->SetCellAlignment(row, kProcessColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetReadOnly(row, kProcessColumn);
    auto* progress = new PvGridCellRenderer;
    progress->SetDrawProcess("Analyzing...");
    // Without saved progress the cell reads "Analyzing..."; saved progress sets both the bar and
    // the text.
    if (!process.empty()) {
        int percent = 0;
        wxString text;
        SplitProcess(process, percent, text);
        progress->percent = percent;
        progress->SetDrawProcess(text);
    }
    grid->SetCellRenderer(row, kProcessColumn, progress);
    grid->SetCellValue(row, kProcessColumn, " ");
}

void SelectWindowDOWNLOAD::SetStatusCell(int row, wxBitmap* icon) {
    // The grid frees the renderer it replaces.
    grid->SetCellRenderer(row, kStatusColumn, new RvoPreviewImageGridCellRenderer(icon));
}

void SelectWindowDOWNLOAD::SetPreviewCell(int row, const wxString& imagePath) {
    grid->SetCellRenderer(row, kPreviewColumn, new PreviewRenderer(imagePath, defaultPreview));
}

wxBitmap* SelectWindowDOWNLOAD::StatusIcon(const wxString& status) const {
    if (status == kDownloading) return downloadIcon;
    if (status == kDownloadFinished) return finishIcon;
    return pauseIcon;
}

void SelectWindowDOWNLOAD::ResetVideoInfo() { info = VideoInfo(); }

void SelectWindowDOWNLOAD::AcceptMessage(RvoSubject*, void* message) {
    if (message == nullptr) return;
    // The message is taken as a VideoInfo and copied; a null message is ignored.
    info = *static_cast<const VideoInfo*>(message);
}

void SelectWindowDOWNLOAD::OnRefreshCell(KbGridCellRenderCommandEvent& event) {
    auto* record = event.userData;
    // A deleted row's record may still receive queued events; they are dropped here.
    if (record == nullptr || record->removed.load()) return;
    // The record's row now, not the row the job saw: rows move meanwhile.
    const int row = record->row.load();
    const int col = event.column;
    if (row < 0 || row >= grid->GetNumberRows() || col < 0 || col >= grid->GetNumberCols()) return;
    // Only a PvGridCellRenderer cell takes updates; any other renderer ends the event here.
    auto* renderer = dynamic_cast<PvGridCellRenderer*>(grid->GetCellRenderer(row, col));
    if (renderer == nullptr) return;

    switch (event.state) {
        case KbGridCellRenderCommandEvent::kAnalysing:
            // Writes to the progress column of the row whatever column the event names.
            ShowAnalysing(row);
            break;
        case KbGridCellRenderCommandEvent::kProgress:
            renderer->percent = event.GetInt();
            renderer->SetDrawProcess(event.GetString());
            break;
        case KbGridCellRenderCommandEvent::kPaused:
            renderer->SetDrawProcess("Pause");
            break;
        case KbGridCellRenderCommandEvent::kFailed:
            // failed marks records whose run has failed, so CountDownloading leaves them out; a
            // later finish removes the mark.
            failed.insert(record);
            renderer->SetDrawProcess("Fail");
            SetStatusCell(row, failIcon);
            // The status icon changed, so the whole grid is repainted; the line after the switch
            // repaints only the event's cell.
            grid->ForceRefresh();
            break;
        case KbGridCellRenderCommandEvent::kFinished:
            failed.erase(record);
            SetStatusCell(row, finishIcon);
            grid->ForceRefresh();
            renderer->percent = event.GetInt();
            renderer->SetDrawProcess(event.GetString());
            break;
        default:
            break;
    }
    grid->RefreshAppointCell(row, col);
}

void SelectWindowDOWNLOAD::ShowAnalysing(int row) {
    auto* renderer = dynamic_cast<PvGridCellRenderer*>(grid->GetCellRenderer(row, kProcessColumn));
    if (renderer != nullptr) renderer->SetDrawProcess(wxGetTranslation("Analyzing..."));
}

void SelectWindowDOWNLOAD::ConvertFile(DownloadUserData* record) { ScheduleDownload(record); }

int SelectWindowDOWNLOAD::GetItemCount() { return grid != nullptr ? grid->GetNumberRows() : 0; }

int SelectWindowDOWNLOAD::GetSelections(wxArrayInt& out) {
    out = grid->GetSelectedRows();
    // Selected rows 5 and 2 come back as 2 then 5.
    out.Sort(ArrayIntSortAscendingCompare);
    return static_cast<int>(out.size());
}

wxString SelectWindowDOWNLOAD::GetString(int row, int col) {
    if (grid == nullptr || grid->GetTable() == nullptr) return wxString();
    return grid->GetTable()->GetValue(row, col);
}

wxString SelectWindowDOWNLOAD::GetSourcePath(int index) {
    if (index < 0 || index >= static_cast<int>(names.size())) return wxString();
    return names[index];
}

void SelectWindowDOWNLOAD::SetSelection(int row) { grid->SelectRow(row, false); }

void SelectWindowDOWNLOAD::DeleteItem(int row) {
    const int count = grid->GetNumberRows();
    if (row < 0 || row >= count) return;
    // Before the row goes, its neighbour is selected: the one above when it is the last row,
    // otherwise the one below; a lone row leaves nothing selected.
    if (!(row == 0 && count == 1)) SetSelection(row == count - 1 ? row - 1 : row + 1);
    names.RemoveAt(row);
    grid->DeleteRows(row, 1);
}

void SelectWindowDOWNLOAD::ChangeGridColumnName(int col, wxString title) {
    // A column index outside the titles is ignored.
    if (col < 0 || col >= static_cast<int>(titles.size())) return;
    grid->SetColLabelValue(col, title);
    titles[col] = title;
}

// Only a flag, read through IsMenuDisabled.
void SelectWindowDOWNLOAD::DisableMenuItem() { menuDisabled = true; }

void SelectWindowDOWNLOAD::EnableMenuItem() {
    grid->ForceRefresh();
    menuDisabled = false;
}

int SelectWindowDOWNLOAD::CountDownloading() const {
    // A failed task keeps the status "Downloading", yet nothing runs for it.
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [this](DownloadUserData* record) {
            return record->GetStatus() == kDownloading && !HasFailed(record);
        }));
}

bool SelectWindowDOWNLOAD::IsOutputPathTaken(const wxString& path) const {
    return std::any_of(rows.begin(), rows.end(), [&path](DownloadUserData* record) {
        // Exact string match against each task's output path.
        return TaskOutputPath(record->outputDir, record->name, record->type, record->suffix) ==
               path;
    });
}

// The same paths as a set, so repeated checks such as GetNextFileNumber's taken cost one lookup
// each.
std::unordered_set<wxString> SelectWindowDOWNLOAD::TakenOutputPaths() const {
    std::unordered_set<wxString> paths;
    paths.reserve(rows.size());
    for (const DownloadUserData* record : rows) {
        paths.insert(TaskOutputPath(record->outputDir, record->name, record->type, record->suffix));
    }
    return paths;
}

// Returns an empty string when the plain path is free, otherwise the first free "(1)", "(2)", and
// so on. For example, when the plain path exists on disk and the "(1)" path belongs to a task, the
// result is "(2)". An empty taken checks the disk alone, and the loop returns only once it finds a
// free path.
wxString GetNextFileNumber(const wxString& folder, const wxString& name, const wxString& type,
                           const wxString& suffix,
                           const std::function<bool(const wxString&)>& taken) {
    // Each candidate is the very path the download job will write, long
    // names shortened alike, so a number found free here is free there.
    for (int n = 0;; ++n) {
        const wxString number = n > 0 ? wxString::Format("(%d)", n) : wxString();
        const wxString candidate = TaskOutputPath(folder, name, type + number, suffix);
        if (FileUtil::IsFileExist(candidate)) continue;
        if (taken && taken(candidate)) continue;
        return number;
    }
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(SelectWindowDOWNLOAD, SelectWindow)
    EVT_MENU(2013, SelectWindowDOWNLOAD::OnNewVideo)
    EVT_MENU(2014, SelectWindowDOWNLOAD::OnStartVideo)
    EVT_MENU(2015, SelectWindowDOWNLOAD::OnPauseVideo)
    EVT_MENU(2016, SelectWindowDOWNLOAD::OnMenuDeleteFile)
    EVT_MENU(2017, SelectWindowDOWNLOAD::SelectAll)
    EVT_MENU(2018, SelectWindowDOWNLOAD::OnMenuClearFiles)
    EVT_MENU(2019, SelectWindowDOWNLOAD::OnStartAll)
    EVT_MENU(2020, SelectWindowDOWNLOAD::OnPauseAll)
    EVT_MENU(2021, SelectWindowDOWNLOAD::OnTargetLocation)
    EVT_MENU(2023, SelectWindowDOWNLOAD::OnMenuMoveUp)
    EVT_MENU(2024, SelectWindowDOWNLOAD::OnMenuMoveDown)
    EVT_GRID_SELECT_CELL(SelectWindowDOWNLOAD::OnSelectCell)
wxEND_EVENT_TABLE()
