#pragma once
// The task window of a started program, driven as its menu and grid drive it:
// the shared fixture of the tests of the task window's commands. The program
// saves a proxy that points at the fixture's fake network, so that the saved
// tasks' media come from there.
#include <gtest/gtest.h>
#include <wx/string.h>

#include <vector>

#include "src/foundation/video_info.h"
#include "tests/support/fake_network.h"
#include "tests/window/toplevel/toplevel_test_support.h"

class DownloadUserData;
class GmGrid;
class SelectWindowDOWNLOAD;
class wxBitmap;

namespace apptest {

class TaskWindowFixture : public testing::Test {
  protected:
    // Starts `run` with `tasks` saved, `out` as the last output folder and the
    // proxy at the fake network.
    void Start(ProgramRun& run, const wxString& out, const std::vector<VideoInfo>& tasks);

    // Sends a menu command from the task window, as its menu items do.
    void Do(int command);
    // Leaves exactly these rows selected.
    void Select(const std::vector<int>& rows);

    // The row of the task of that name; -1 when there is none.
    int RowOf(const wxString& name) const;
    bool StatusShows(int row, wxBitmap* icon);
    bool WaitFinished(const wxString& name, int timeoutMs = 30000);
    bool WaitJobEnded(const DownloadUserData* record);

    // The window's records, the grid's name cells, the records' rows and the
    // store all list these tasks (of SavedTask's type) in this order.
    void ExpectListMatches(const std::vector<wxString>& names);

    testsupport::FakeNetwork net;
    SelectWindowDOWNLOAD* window = nullptr;
    GmGrid* grid = nullptr;
    wxString configFile;
};

}  // namespace apptest
