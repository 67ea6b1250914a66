#pragma once
// Shared pieces of the job tests: a throw-away per-user folder with a
// configuration store, and windows that collect the events the jobs queue.
#include <wx/frame.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

#include "src/foundation/domain_config.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/jobs/rvo_get_video_info_command_event.h"

namespace jobtest {

// A fresh folder below the system's temporary folder, removed afterwards.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const wxString& path() const { return path_; }

  private:
    wxString path_;
};

// Points kAppSupportDir at a temporary folder and kConfig at a new store in
// it; restores both when destroyed.
class AppFolders {
  public:
    AppFolders();
    ~AppFolders();
    const wxString& dir() const { return temp_.path(); }
    wxString configPath() const { return dir() + "/store.cfg"; }
    // The saved Process text of task `index`, read from the file.
    wxString StoredProcess(int index) const;
    // Today's log file, whole.
    std::string LogText() const;
    // Adds a stored task so that SetLastProcess has a task to change.
    void AddStoredTask(const wxString& name);

  private:
    TempFolder temp_;
    wxString oldAppDir_;
};

// One cell refresh as it arrived.
struct Cell {
    int state;
    wxString text;
    int percent;
    int row;
    int column;
    const void* record;
};

// A hidden frame that collects the cell refreshes queued to it.
class CellCollector : public wxFrame {
  public:
    CellCollector();
    std::vector<Cell> cells;
    // Called for each refresh after it was recorded (on the main thread).
    std::function<void(const Cell&)> onCell;
};

// One lookup report as it arrived.
struct Report {
    int status;
    wxString title;
    wxString imagePath;
    wxArrayString urls;
    wxArrayString formats;
    wxArrayString extensions;
};

// A hidden frame with the given id that collects lookup reports and update
// results.
class ReportCollector : public wxFrame {
  public:
    explicit ReportCollector(int id);
    std::vector<Report> reports;
    std::vector<wxString> updateResults;
};

std::string ReadFile(const wxString& path);

// Destroys a collector window and lets the toolkit finish deleting it, so
// that a later test cannot find it by its id.
void DestroyWindow(wxWindow* window);

}  // namespace jobtest
