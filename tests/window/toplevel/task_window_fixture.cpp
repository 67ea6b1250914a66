/*
 * Implements the shared task-window fixture. Start writes a config whose proxy points at the fake
 * network's port, starts the program, and caches the task window, its grid and the config path, so
 * Start must run before every other helper. Do and Select drive the window the way its menu and
 * grid do. The checks then read records, grid cells and the stored tasks back through those cached
 * pointers.
 */
#include "tests/window/toplevel/task_window_fixture.h"

#include <string>

#include "src/foundation/download_user_data.h"
#include "src/jobs/download_pool.h"
#include "src/window/base/gm_grid.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/gui_wait.h"

namespace apptest {

void TaskWindowFixture::Start(ProgramRun& run, const wxString& out,
                              const std::vector<VideoInfo>& tasks) {
    // The loopback proxy and `net`'s port go into the saved config, so every saved task's media
    // request reaches the fake network.
    run.WriteConfig(ConfigText(out, "127.0.0.1", std::to_string(net.Port()), tasks));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    window = frame->GetTaskWindow();
    grid = window->GetGrid();
    configFile = run.configFile();
}

void TaskWindowFixture::Do(int command) {
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(window);
    // ProcessEvent runs the handler synchronously, so the command's effects on rows and store are
    // in place when Do returns.
    window->GetEventHandler()->ProcessEvent(event);
}

void TaskWindowFixture::Select(const std::vector<int>& rows) {
    grid->ClearSelection();
    // SelectRow with true adds to the selection, and the ClearSelection above drops older rows; an
    // empty list leaves nothing selected.
    for (int row : rows) grid->SelectRow(row, true);
}

int TaskWindowFixture::RowOf(const wxString& name) const {
    const auto& rows = window->GetRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->name == name) return static_cast<int>(i);
    }
    return -1;
}

bool TaskWindowFixture::StatusShows(int row, wxBitmap* icon) {
    return SameImage(DrawCell(grid, row, kStatusColumn),
                     DrawPictureCell(grid, row, kStatusColumn, icon));
}

bool TaskWindowFixture::WaitFinished(const wxString& name, int timeoutMs) {
    return testsupport::WaitFor(
        [&] {
            // The row is looked up afresh on each poll, because removals can move the task while
            // the test waits.
            const int row = RowOf(name);
            return row >= 0 && ProgressText(window, row) == "Finished";
        },
        timeoutMs);
}

bool TaskWindowFixture::WaitJobEnded(const DownloadUserData* record) {
    return testsupport::WaitFor([record] { return !IsDownloadJobRunning(record); }, 30000);
}

void TaskWindowFixture::ExpectListMatches(const std::vector<wxString>& names) {
    const auto& rows = window->GetRows();
    // Each count is an ASSERT, so the check stops at a mismatch before the loop below indexes past
    // a shorter list.
    ASSERT_EQ(rows.size(), names.size());
    ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(names.size()));
    const std::vector<VideoInfo> stored = StoredTasks(configFile);
    ASSERT_EQ(stored.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->name, names[i]);
        // The record's own row counter must equal its index, since refreshes follow that counter
        // rather than the grid.
        EXPECT_EQ(rows[i]->row.load(), static_cast<int>(i));
        EXPECT_EQ(grid->GetCellValue(static_cast<int>(i), kNameColumn), names[i] + kSavedTaskType);
        EXPECT_EQ(window->GetSourcePath(static_cast<int>(i)), names[i] + kSavedTaskType);
        EXPECT_EQ(stored[i].Name, names[i]);
    }
}

}  // namespace apptest
