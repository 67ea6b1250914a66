// The task window's commands through the real windows, with downloads served
// by the fake network behind the saved proxy: start and pause on each task
// state, delete, clear, move, the messages and questions, the context menu,
// clicks and keys, and rows moved and deleted while many downloads run.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/window/base/gm_grid.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/task_window_fixture.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::DrawCell;
using apptest::ProgressPercent;
using apptest::ProgressText;
using apptest::SameImage;
using apptest::SavedTask;
using testsupport::FakeResponse;
using testsupport::WaitFor;

// The task window's command ids, the same ones the context menu test expects beside each label.
enum Command {
    kDownload = 2014,
    kPause = 2015,
    kDelete = 2016,
    kSelectAll = 2017,
    kClearAll = 2018,
    kStartAll = 2019,
    kPauseAll = 2020,
    kOpenFolder = 2021,
    kMoveUp = 2023,
    kMoveDown = 2024,
};

// Every message box is answered with `answer` instead of being shown; what
// each one showed is kept.
class AnswerBoxes : public wxModalDialogHook {
  public:
    // Register installs the hook, which stays installed while the object lives, so every box shown
    // within the object's scope is answered and recorded.
    explicit AnswerBoxes(int answer) : answer_(answer) { Register(); }
    std::vector<apptest::SeenMessage> seen;

  protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        // Other dialogs get wxID_NONE, which lets them be shown as usual.
        if (box == nullptr) return wxID_NONE;
        apptest::SeenMessage message;
        message.shown = true;
        message.text = box->GetMessage();
        message.caption = box->GetCaption();
        message.style = box->GetMessageDialogStyle();
        seen.push_back(message);
        // Returning an id other than wxID_NONE keeps the box from showing and makes that id its
        // result.
        return answer_;
    }
    void Exit(wxDialog*) override {}

  private:
    int answer_;
};

// What the context menu offered, recorded instead of showing it.
std::vector<wxString> gMenuLabels;
std::vector<int> gMenuIds;
int gMenuShows = 0;
int gMenuChoice = 0;  // a command to pick from the menu, 0 for none

// Installed as the context menu shower, so the menu's items are recorded instead of shown.
void RecordMenu(wxWindow* cells, wxMenu& menu, const wxPoint&) {
    ++gMenuShows;
    gMenuLabels.clear();
    gMenuIds.clear();
    for (wxMenuItem* item : menu.GetMenuItems()) {
        gMenuLabels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        gMenuIds.push_back(item->GetId());
    }
    // gMenuChoice, when set, stands for the item a user would choose.
    if (gMenuChoice != 0) {
        // A chosen item's command starts at the window that showed the menu.
        wxCommandEvent chosen(wxEVT_MENU, gMenuChoice);
        chosen.SetEventObject(cells);
        // Processed by the cells' own handler, so it reaches the task window only by travelling
        // up, as a real choice does.
        cells->GetEventHandler()->ProcessEvent(chosen);
    }
}

std::vector<wxString> gOpenedFolders;
void RecordFolder(const wxString& path) { gOpenedFolders.push_back(path); }

// A saved progress as percent, a colon, then the text the cell shows: 10 percent with "1.0MB /
// 10.0MB".
const char kPaused[] = "10:1.0MB / 10.0MB";
const char kFinished[] = "100:Finished";

class TaskCommands : public apptest::TaskWindowFixture {
  protected:
    // The recording hooks are installed and the globals cleared before each test, so no record
    // carries over from an earlier one.
    void SetUp() override {
        SelectWindowDOWNLOAD::SetContextMenuShower(RecordMenu);
        SelectWindowDOWNLOAD::SetFolderOpener(RecordFolder);
        gMenuLabels.clear();
        gMenuIds.clear();
        gMenuShows = 0;
        gMenuChoice = 0;
        gOpenedFolders.clear();
    }
    // Null puts the real pop-up menu and folder opener back.
    void TearDown() override {
        SelectWindowDOWNLOAD::SetContextMenuShower(nullptr);
        SelectWindowDOWNLOAD::SetFolderOpener(nullptr);
    }

    // A media file of `size` bytes for the task `name`, sent at `rate`
    // bytes a second (0: as fast as possible).
    void ServeMedia(const wxString& name, std::uint64_t size, std::uint64_t rate = 0) {
        // The body is generated, so FileComplete can rebuild what a whole file must hold from its
        // size.
        FakeResponse media = FakeResponse::Generated(size);
        media.bytesPerSecond = rate;
        net.ServePath("media.fixture.example", ("/" + name).utf8_string(), media);
        sizes[name] = size;
    }

    // The downloaded file's name is the task name followed by "640x360 mp4.mp4".
    wxString FileOf(const wxString& name) const { return out.Path(name + "640x360 mp4.mp4"); }
    wxULongLong SizeOnDisk(const wxString& name) const {
        return wxFileName::FileExists(FileOf(name)) ? wxFileName::GetSize(FileOf(name))
                                                    : wxULongLong(0);
    }
    // The whole file must match the generated body from offset 0 to the size served; sizes.at
    // throws for a name never served.
    bool FileComplete(const wxString& name) const {
        return apptest::ReadFile(FileOf(name)) == testsupport::GeneratedBody(0, sizes.at(name));
    }

    // The task names in their row order.
    std::vector<wxString> Names() const {
        std::vector<wxString> names;
        for (const DownloadUserData* record : window->GetRows()) names.push_back(record->name);
        return names;
    }

    apptest::TempDir out;
    std::map<wxString, std::uint64_t> sizes;
};

// ------------------------------------------------------- start and pause

TEST_F(TaskCommands, StartAndPauseTreatEachTaskStateAsItShould) {
    enum State { kIsPaused, kIsRunning, kIsFailed, kIsFinished };
    struct Case {
        const char* name;
        State state;
        int command;
        const char* status;  // afterwards
        char icon;           // 'd'ownload, 'p'ause, 'f'ail, 'F'inish
        bool newJob;         // a media request follows the command
    };
    const std::vector<Case> cases = {
        {"download resumes a paused task", kIsPaused, kDownload, "Downloading", 'd', true},
        {"start all resumes a paused task", kIsPaused, kStartAll, "Downloading", 'd', true},
        {"pause leaves a paused task", kIsPaused, kPause, "Pause", 'p', false},
        {"download leaves a running task", kIsRunning, kDownload, "Downloading", 'd', false},
        {"pause pauses a running task", kIsRunning, kPause, "Pause", 'p', false},
        {"pause all pauses a running task", kIsRunning, kPauseAll, "Pause", 'p', false},
        {"download leaves a failed task failed", kIsFailed, kDownload, "Downloading", 'f', false},
        {"start all leaves a failed task failed", kIsFailed, kStartAll, "Downloading", 'f', false},
        {"pause pauses a failed task", kIsFailed, kPause, "Pause", 'p', false},
        {"download leaves a finished task", kIsFinished, kDownload, "Finished", 'F', false},
        {"pause leaves a finished task", kIsFinished, kPause, "Finished", 'F', false},
        {"pause all leaves a finished task", kIsFinished, kPauseAll, "Finished", 'F', false},
    };
    // 4 MB at 100 KB a second takes about forty seconds, so the task is still running when each
    // command arrives.
    ServeMedia("slow", 4 * 1024 * 1024, 100 * 1024);
    net.ServePath("media.fixture.example", "/broken", FakeResponse::Error(404));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failed states use the path that answers 404.
        const wxString name = c.state == kIsFailed ? "broken" : "slow";
        // A fresh program run for each case.
        apptest::ProgramRun run;
        Start(run, out.path(),
              {SavedTask(name, c.state == kIsFinished ? kFinished : kPaused, out.path())});
        DownloadUserData* record = window->GetRows()[0];
        Select({0});
        // The running and failed states are reached by a real download: running once bytes are on
        // disk, failed once the cell shows "Fail".
        if (c.state == kIsRunning || c.state == kIsFailed) {
            Do(kDownload);
            ASSERT_TRUE(WaitFor([&] {
                return c.state == kIsFailed ? ProgressText(window, 0) == "Fail"
                                            : SizeOnDisk(name) > 0;
            }));
        }
        // A new job shows up as a request beyond this count.
        const size_t requestsBefore = net.HttpRequests().size();
        {
            // None of these commands may show a box.
            apptest::NoDialogExpected quiet;
            Do(c.command);
        }
        EXPECT_EQ(record->GetStatus(), c.status);
        wxBitmap* icons[] = {window->GetDownloadIcon(), window->GetPauseIcon(),
                             window->GetFailIcon(), window->GetFinishIcon()};
        // The letter's place in "dpfF" indexes the icons: 'd' 0, 'p' 1, 'f' 2, 'F' 3.
        const int icon = wxString("dpfF").Find(c.icon);
        EXPECT_TRUE(StatusShows(0, icons[icon]));
        if (c.newJob) {
            EXPECT_TRUE(WaitFor([&] { return net.HttpRequests().size() > requestsBefore; }));
        } else if (c.state != kIsRunning) {
            // No job is left to send anything: a request would be a new one.
            testsupport::Settle(200);
            EXPECT_EQ(net.HttpRequests().size(), requestsBefore);
        }
        // Pauses and waits for the job to end, so the case's run ends with no job left.
        Do(kPauseAll);
        ASSERT_TRUE(WaitJobEnded(record));
    }
}

TEST_F(TaskCommands, AStartedTaskSaysItIsUnderWayUntilItsServerAnswers) {
    // The server takes the request and never answers: no progress report
    // comes to replace what the cell showed before the start.
    FakeResponse silent = FakeResponse::Generated(1000);
    // The request is taken but never answered, so no progress report ever comes.
    silent.neverAnswer = true;
    net.ServePath("media.fixture.example", "/silent", silent);
    struct Case {
        const char* name;
        bool pausedWhileWaiting;  // the cell says "Pause" before the start
    };
    for (const Case& c :
         {Case{"a restored paused task", false}, Case{"a task paused while it waited", true}}) {
        SCOPED_TRACE(c.name);
        apptest::ProgramRun run;
        Start(run, out.path(), {SavedTask("silent", kPaused, out.path())});
        DownloadUserData* record = window->GetRows()[0];
        Select({0});
        if (c.pausedWhileWaiting) {
            Do(kDownload);
            ASSERT_TRUE(WaitFor([&] { return !net.HttpRequests().empty(); }));
            Do(kPause);
            ASSERT_TRUE(WaitJobEnded(record));
            ASSERT_TRUE(WaitFor([&] { return ProgressText(window, 0) == "Pause"; }));
        }
        const size_t requestsBefore = net.HttpRequests().size();
        Do(kDownload);
        ASSERT_TRUE(WaitFor([&] { return net.HttpRequests().size() > requestsBefore; }));
        // Gives any report time to arrive before the cell is checked.
        testsupport::Settle(300);
        EXPECT_EQ(record->GetStatus(), "Downloading");
        // While the server is silent the cell shows "Analyzing..." at 10 percent, whatever it
        // showed before.
        EXPECT_EQ(ProgressText(window, 0), "Analyzing...");
        EXPECT_EQ(ProgressPercent(window, 0), 10);
        Do(kPauseAll);
        ASSERT_TRUE(WaitJobEnded(record));
    }
}

TEST_F(TaskCommands, PauseThenStartCompletesTheFileByteForByte) {
    struct Case {
        const char* name;
        bool waitForTheJobToEnd;  // else the start comes before the job saw the pause
    };
    for (const Case& c : {Case{"after", true}, Case{"before", false}}) {
        SCOPED_TRACE(c.waitForTheJobToEnd ? "start after the paused job ended"
                                          : "start before the job noticed the pause");
        // Each case serves its own file, named "after" or "before", 3 MB and 5 bytes at 1 MB a
        // second.
        ServeMedia(c.name, 3 * 1024 * 1024 + 5, 1024 * 1024);
        apptest::ProgramRun run;
        Start(run, out.path(), {SavedTask(c.name, "", out.path())});
        DownloadUserData* record = window->GetRows()[0];
        Select({0});
        Do(kDownload);
        // More than 256 KB is on disk, so the pause interrupts a file already part written.
        ASSERT_TRUE(WaitFor([&] { return SizeOnDisk(c.name) > 256 * 1024; }));
        Do(kPause);
        EXPECT_EQ(record->GetStatus(), kDownloadPause);
        // The pause sets the last speed sample's time back to 0.
        EXPECT_EQ(record->GetLastSample().time, 0);
        if (c.waitForTheJobToEnd) {
            ASSERT_TRUE(WaitJobEnded(record));
            EXPECT_TRUE(WaitFor([&] { return ProgressText(window, 0) == "Pause"; }));
            // The stopped job left only part of the file.
            EXPECT_LT(SizeOnDisk(c.name), sizes[c.name]);
        }
        Do(kDownload);
        ASSERT_TRUE(WaitFinished(c.name)) << ProgressText(window, 0);
        ASSERT_TRUE(WaitJobEnded(record));
        EXPECT_TRUE(FileComplete(c.name));
        // The task is stored as "100:Finished".
        EXPECT_EQ(apptest::StoredTasks(configFile)[0].Process, kFinished);
    }
}

TEST_F(TaskCommands, RapidPausesAndStartsNeverFailTheTaskAndEndWithTheWholeFile) {
    // A dozen pause and start pairs a few milliseconds apart: every job that
    // a pause stopped ends paused, never failed, and the last start completes
    // the file.
    ServeMedia("quick", 3 * 1024 * 1024 + 11, 768 * 1024);
    apptest::ProgramRun run;
    Start(run, out.path(), {SavedTask("quick", "", out.path())});
    DownloadUserData* record = window->GetRows()[0];
    std::vector<int> states;  // every cell state the window was sent
    // Records every cell state sent; Skip lets the window still handle the refresh.
    window->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_REFRESH_CELL), [&](wxCommandEvent& event) {
        states.push_back(static_cast<KbGridCellRenderCommandEvent&>(event).state);
        event.Skip();
    });
    Select({0});
    Do(kDownload);
    ASSERT_TRUE(WaitFor([&] { return SizeOnDisk("quick") > 64 * 1024; }));

    // The fixed seed 4207 makes the gaps the same on every run.
    std::mt19937 random(4207);
    std::uniform_int_distribution<int> gap(0, 60);
    for (int pair = 0; pair < 12; ++pair) {
        Do(kPause);
        testsupport::Settle(gap(random));
        Do(kDownload);
        testsupport::Settle(gap(random));
    }
    ASSERT_TRUE(WaitFinished("quick", 60000)) << ProgressText(window, 0);
    ASSERT_TRUE(WaitJobEnded(record));
    testsupport::Settle(200);
    EXPECT_TRUE(FileComplete("quick"));
    // No job stopped by a pause may have reported a failure, and the finish is reported once.
    EXPECT_EQ(std::count(states.begin(), states.end(), KbGridCellRenderCommandEvent::kFailed), 0);
    EXPECT_EQ(std::count(states.begin(), states.end(), KbGridCellRenderCommandEvent::kFinished), 1);
    EXPECT_TRUE(StatusShows(0, window->GetFinishIcon()));
    EXPECT_EQ(apptest::StoredTasks(configFile)[0].Process, kFinished);
    // The log file holds no "Fail" either.
    EXPECT_EQ(apptest::ReadFile(FileUtil::GetLogFilePath()).find("Fail"), std::string::npos);
}

TEST_F(TaskCommands, AFailedTaskStartsAgainByPauseThenStart) {
    const std::uint64_t size = 200 * 1024 + 3;
    sizes["flaky"] = size;
    std::atomic<int> answered{0};
    // The first request fails; every later one is served.
    net.Handle("media.fixture.example", "/flaky", [&answered, size](const auto&) {
        return answered++ == 0 ? FakeResponse::Error(503) : FakeResponse::Generated(size);
    });
    apptest::ProgramRun run;
    Start(run, out.path(), {SavedTask("flaky", "", out.path())});
    DownloadUserData* record = window->GetRows()[0];
    Select({0});
    Do(kDownload);
    ASSERT_TRUE(WaitFor([&] { return ProgressText(window, 0) == "Fail"; }));
    ASSERT_TRUE(WaitJobEnded(record));
    EXPECT_TRUE(StatusShows(0, window->GetFailIcon()));
    // Pause takes the failed task out of its failure; the following Download starts a new job.
    Do(kPause);
    EXPECT_TRUE(StatusShows(0, window->GetPauseIcon()));
    Do(kDownload);
    EXPECT_TRUE(StatusShows(0, window->GetDownloadIcon()));
    ASSERT_TRUE(WaitFinished("flaky"));
    EXPECT_TRUE(FileComplete("flaky"));
    EXPECT_TRUE(StatusShows(0, window->GetFinishIcon()));
}

// ------------------------------------------------------- delete and clear

TEST_F(TaskCommands, DeletingRowsOneAndThreeOfFiveKeepsTheOthersInOrder) {
    apptest::ProgramRun run;
    std::vector<VideoInfo> tasks;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        VideoInfo t = SavedTask(name, kPaused, out.path());
        // Each task gets a preview file, so the deleted rows' previews can be seen removed and the
        // others kept.
        t.Image = out.Path(wxString(name) + ".jpeg");
        apptest::WriteFile(t.Image, "preview");
        tasks.push_back(t);
    }
    Start(run, out.path(), tasks);
    // Rows 1 and 3 are "b" and "d".
    Select({1, 3});
    {
        AnswerBoxes cancel(wxID_CANCEL);
        Do(kDelete);
        ASSERT_EQ(cancel.seen.size(), 1u);
        EXPECT_EQ(cancel.seen[0].text,
                  "Are you sure you want to remove the selected items from the list?");
        EXPECT_EQ(cancel.seen[0].caption, GetDialogTitle());
        EXPECT_TRUE(cancel.seen[0].style & wxCANCEL);
        EXPECT_TRUE(cancel.seen[0].style & wxICON_INFORMATION);
        // The question's style does not make Cancel the default button.
        EXPECT_FALSE(cancel.seen[0].style & wxCANCEL_DEFAULT);
    }
    // Cancel keeps all five rows.
    ExpectListMatches({"a", "b", "c", "d", "e"});

    // The records are taken before the delete, so they can be checked after their rows are gone.
    DownloadUserData* b = window->GetRows()[1];
    DownloadUserData* d = window->GetRows()[3];
    {
        AnswerBoxes ok(wxID_OK);
        Do(kDelete);
        EXPECT_EQ(ok.seen.size(), 1u);
    }
    ExpectListMatches({"a", "c", "e"});
    for (DownloadUserData* gone : {b, d}) {
        // Each deleted record is marked removed and left paused, and its preview file is deleted.
        EXPECT_TRUE(gone->removed.load());
        EXPECT_EQ(gone->GetStatus(), kDownloadPause);
        EXPECT_FALSE(wxFileName::FileExists(gone->imagePath));
    }
    EXPECT_TRUE(wxFileName::FileExists(out.Path("a.jpeg")));
    // Row 1 is now "c", still at its saved 10 percent.
    EXPECT_EQ(ProgressPercent(window, 1), 10);
}

TEST_F(TaskCommands, ADeletedRunningDownloadStopsAndNeverTouchesStoreOrGridAgain) {
    ServeMedia("keep", 1000);
    ServeMedia("running", 8 * 1024 * 1024, 256 * 1024);
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("keep", kPaused, out.path()), SavedTask("running", "", out.path())});
    DownloadUserData* running = window->GetRows()[1];
    Select({1});
    Do(kDownload);
    // A "/s" in the text means a speed is shown, so the job is running and reporting; up to 10 s.
    ASSERT_TRUE(WaitFor([&] { return ProgressText(window, 1).Contains("/s"); }, 10000));
    {
        AnswerBoxes ok(wxID_OK);
        Do(kDelete);
    }
    // Gone at once, marked before it was paused.
    EXPECT_EQ(window->GetItemCount(), 1);
    EXPECT_TRUE(running->removed.load());
    EXPECT_EQ(running->GetStatus(), kDownloadPause);
    // Taken right after the delete: the ended job's late reports must change neither the store nor
    // the kept row's text and icon.
    const std::string storeAfterDelete = apptest::ReadFile(configFile);
    const wxString keptText = ProgressText(window, 0);
    const wxImage keptStatus = DrawCell(grid, 0, kStatusColumn);

    ASSERT_TRUE(WaitJobEnded(running));
    testsupport::Settle(300);  // any late cell refresh would be handled by now
    // The file is byte for byte as it was after the delete.
    EXPECT_EQ(apptest::ReadFile(configFile), storeAfterDelete);
    EXPECT_EQ(ProgressText(window, 0), keptText);
    EXPECT_EQ(ProgressPercent(window, 0), 10);
    EXPECT_TRUE(SameImage(DrawCell(grid, 0, kStatusColumn), keptStatus));
    // The job stopped before the whole file arrived.
    EXPECT_LT(SizeOnDisk("running"), sizes["running"]);
    ExpectListMatches({"keep"});
}

TEST_F(TaskCommands, ClearAllAsksThenEmptiesListAndStore) {
    ServeMedia("running", 8 * 1024 * 1024, 256 * 1024);
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kFinished, out.path()),
           SavedTask("running", "", out.path())});
    DownloadUserData* running = window->GetRows()[2];
    // A running task is in the list when Clear All is asked.
    Select({2});
    Do(kDownload);
    {
        AnswerBoxes cancel(wxID_CANCEL);
        Do(kClearAll);
        ASSERT_EQ(cancel.seen.size(), 1u);
        EXPECT_EQ(cancel.seen[0].text,
                  "Are you sure you want to clear all the items from the list?");
    }
    // Cancel keeps all three rows.
    ExpectListMatches({"a", "b", "running"});
    {
        AnswerBoxes ok(wxID_OK);
        Do(kClearAll);
    }
    ExpectListMatches({});
    EXPECT_TRUE(running->removed.load());
    ASSERT_TRUE(WaitJobEnded(running));
    EXPECT_TRUE(apptest::StoredTasks(configFile).empty());

    // An empty list: neither a question nor a message.
    apptest::NoDialogExpected quiet;
    // On an empty list every command does nothing and shows no box; the NoDialogExpected guard
    // lasts until the test ends.
    Do(kClearAll);
    Do(kDelete);
    Do(kDownload);
    Do(kPause);
    Do(kStartAll);
    Do(kPauseAll);
    Do(kOpenFolder);
    // Open Folder with no rows opens nothing.
    EXPECT_TRUE(gOpenedFolders.empty());
}

// ------------------------------------------------------------------ moves

TEST_F(TaskCommands, MovesCarryEachTaskWithItsLookAndStopAtTheEnds) {
    net.ServePath("media.fixture.example", "/failed", FakeResponse::Error(404));
    apptest::ProgramRun run;
    // The failed task starts from a saved 30 percent, which its cell keeps beside "Fail".
    Start(run, out.path(),
          {SavedTask("paused", kPaused, out.path()), SavedTask("finished", kFinished, out.path()),
           SavedTask("failed", "30:3.0MB / 10.0MB", out.path())});
    Select({2});
    Do(kDownload);
    // Only the third task is started, and it fails.
    ASSERT_TRUE(WaitFor([&] { return ProgressText(window, 2) == "Fail"; }));

    struct Look {
        wxBitmap* icon;
        int percent;
        wxString text;
    };
    const std::map<wxString, Look> looks = {
        {"paused", {window->GetPauseIcon(), 10, "1.0MB / 10.0MB"}},
        {"finished", {window->GetFinishIcon(), 100, "Finished"}},
        {"failed", {window->GetFailIcon(), 30, "Fail"}},
    };
    struct Case {
        const char* name;
        int selected;
        int command;
        std::vector<wxString> order;  // afterwards
        int selectedAfter;
    };
    // The cases run in turn on one list, each from the order the one before left: the fourth
    // selects row 2, "failed", in finished, paused, failed and moves it up to row 1.
    const std::vector<Case> cases = {
        {"up on the first row", 0, kMoveUp, {"paused", "finished", "failed"}, 0},
        {"down on the last row", 2, kMoveDown, {"paused", "finished", "failed"}, 2},
        {"a finished task up", 1, kMoveUp, {"finished", "paused", "failed"}, 0},
        {"a failed task up", 2, kMoveUp, {"finished", "failed", "paused"}, 1},
        {"the first task down", 0, kMoveDown, {"failed", "finished", "paused"}, 1},
        {"a finished task down to the end", 1, kMoveDown, {"failed", "paused", "finished"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.selected});
        {
            apptest::NoDialogExpected quiet;
            Do(c.command);
        }
        // Each task keeps its icon, percent and text at its new row.
        ExpectListMatches(c.order);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const Look& look = looks.at(c.order[row]);
            EXPECT_TRUE(StatusShows(row, look.icon));
            EXPECT_EQ(ProgressPercent(window, row), look.percent);
            EXPECT_EQ(ProgressText(window, row), look.text);
        }
        wxArrayInt selected;
        // Exactly one row stays selected, the moved task's.
        EXPECT_EQ(window->GetSelections(selected), 1);
        EXPECT_EQ(selected.empty() ? -1 : selected[0], c.selectedAfter);
    }
    // Open Folder follows the moved task.
    Do(kOpenFolder);
    // The selection followed the moved task, whose folder is the output folder.
    ASSERT_EQ(gOpenedFolders.size(), 1u);
    EXPECT_EQ(gOpenedFolders[0], out.path());
}

TEST_F(TaskCommands, NoFrameMarksTheCurrentCellAfterAMove) {
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, out.path()),
           SavedTask("c", kPaused, out.path())});
    // A real click on the second row's name: the grid has the focus, and
    // that cell is the current one.
    wxWindow* cells = grid->GetGridWindow();
    // Row 1's name cell, in unscrolled grid coordinates.
    const wxRect cell = grid->CellToRect(1, kNameColumn);
    const wxPoint at = cells->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    // Clicks only once the pointer has arrived.
    ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == at; }));
    sim.MouseClick();
    // The grid's current row and its selection both move to row 1.
    ASSERT_TRUE(
        WaitFor([&] { return grid->GetGridCursorRow() == 1 && grid->IsInSelection(1, 0); }));
    // Below the rows: the pointer stays in the window, which keeps the focus
    // (without a window manager the focus follows the pointer).
    const wxRect area = cells->GetScreenRect();
    // 20 pixels above the window's bottom, below the three rows.
    sim.MouseMove(wxPoint(area.x + area.width / 2, area.GetBottom() - 20));

    Do(kMoveUp);  // "b" moves up; the current cell stays on row 1, now "a"'s row
    ASSERT_EQ(Names(), (std::vector<wxString>{"b", "a", "c"}));
    ASSERT_EQ(grid->GetGridCursorRow(), 1);
    // Lets the grid repaint before the screen is grabbed.
    testsupport::Settle(300);

    // The edges of the current cell, as the screen shows them: no dark line.
    const wxRect onScreen(cells->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())),
                          cell.GetSize());
    // The screen over row 1's name cell, where the current cell now is.
    const wxImage shot = apptest::GrabScreen(onScreen);
    int dark = 0;
    for (int x = 0; x < shot.GetWidth(); ++x) {
        for (int y : {0, shot.GetHeight() - 1}) {
            // A pixel on the cell's top or bottom edge counts as dark when all three channels are
            // under 80.
            if (shot.GetRed(x, y) < 80 && shot.GetGreen(x, y) < 80 && shot.GetBlue(x, y) < 80) {
                ++dark;
            }
        }
    }
    EXPECT_EQ(dark, 0) << "a frame around the current cell, on another task's row";
}

TEST_F(TaskCommands, OpenFolderOpensTheFolderOfTheSelectedRow) {
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.Path("for-a")), SavedTask("b", kPaused, out.Path("for-b")),
           SavedTask("c", kPaused, out.Path("for-c"))});
    // A real click on the middle of the row's name cell, which makes it current and selected.
    auto clickRow = [this](int row) {
        const wxRect cell = grid->CellToRect(row, kNameColumn);
        const wxPoint at = grid->GetGridWindow()->ClientToScreen(
            grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        WaitFor([&] { return wxGetMousePosition() == at; });
        sim.MouseClick();
        WaitFor([&] { return grid->GetGridCursorRow() == row && grid->IsInSelection(row, 0); });
    };
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::vector<std::string> opened;
    };
    const auto folder = [this](const char* name) { return out.Path(name).utf8_string(); };
    // Each case sets the selection its own way; only one selected row opens a folder.
    const std::vector<Case> cases = {
        {"a row clicked", [&] { clickRow(1); }, {folder("for-b")}},
        {"a row clicked, then a task added",
         [&] {
             clickRow(0);
             // Appending a task keeps the clicked row as the one whose folder opens.
             window->AppendTask(SavedTask("new", kPaused, out.Path("for-new")), kDownloadPause);
         },
         {folder("for-a")}},
        {"a row clicked, then another one selected",
         [&] {
             clickRow(1);
             Select({2});
         },
         {folder("for-c")}},
        {"no row selected", [&] { Select({}); }, {}},
        {"two rows selected",
         [&] {
             Select({0, 2});
         },
         {}},
    };
    // The opened folders are compared as UTF-8 strings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gOpenedFolders.clear();
        c.choose();
        Do(kOpenFolder);
        std::vector<std::string> opened;
        for (const wxString& path : gOpenedFolders) opened.push_back(path.utf8_string());
        EXPECT_EQ(opened, c.opened);
    }
}

// --------------------------------------------------------------- messages

TEST_F(TaskCommands, CommandsWithoutRowsOrWithTheWrongSelectionSaySoAndChangeNothing) {
    struct Case {
        const char* name;
        bool rows;
        std::vector<int> selected;
        int command;
        const char* message;  // "" for none
    };
    // With no rows Download, Pause and Delete say nothing, and the moves say "No file!".
    const std::vector<Case> cases = {
        {"download, no rows", false, {}, kDownload, ""},
        {"pause, no rows", false, {}, kPause, ""},
        {"delete, no rows", false, {}, kDelete, ""},
        {"move up, no rows", false, {}, kMoveUp, "Move failed! No file!"},
        {"move down, no rows", false, {}, kMoveDown, "Move failed! No file!"},
        {"download, nothing selected", true, {}, kDownload, "Download failed! No selected file!"},
        {"pause, nothing selected", true, {}, kPause, "Paused failed! No selected file!"},
        {"delete, nothing selected", true, {}, kDelete, "Delete failed! No selected file!"},
        {"move up, nothing selected", true, {}, kMoveUp, "Move failed! No selected file!"},
        {"move down, nothing selected", true, {}, kMoveDown, "Move failed! No selected file!"},
        {"move up, two selected", true, {0, 2}, kMoveUp, "Move up failed! Please select one file!"},
        {"move down, two selected",
         true,
         {0, 1},
         kMoveDown,
         "Move down failed! Please select one file!"},
    };
    // First with an empty list, then with three rows; each case runs only with its own kind of
    // list.
    for (bool withRows : {false, true}) {
        apptest::ProgramRun run;
        std::vector<VideoInfo> tasks;
        if (withRows) {
            tasks = {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, out.path()),
                     SavedTask("c", kFinished, out.path())};
        }
        Start(run, out.path(), tasks);
        for (const Case& c : cases) {
            if (c.rows != withRows) continue;
            SCOPED_TRACE(c.name);
            Select(c.selected);
            const std::string storeBefore = apptest::ReadFile(configFile);
            // Answers every box with OK, so none waits, and records what it showed.
            AnswerBoxes boxes(wxID_OK);
            Do(c.command);
            // An empty message means no box may be shown.
            if (std::string(c.message).empty()) {
                EXPECT_TRUE(boxes.seen.empty());
            } else {
                ASSERT_EQ(boxes.seen.size(), 1u);
                EXPECT_EQ(boxes.seen[0].text, c.message);
                EXPECT_EQ(boxes.seen[0].caption, GetDialogTitle());
                EXPECT_TRUE(boxes.seen[0].style & wxICON_INFORMATION);
                // A plain message, without a Cancel button.
                EXPECT_FALSE(boxes.seen[0].style & wxCANCEL);
            }
            // No command here changes the store.
            EXPECT_EQ(apptest::ReadFile(configFile), storeBefore);
            for (const DownloadUserData* record : window->GetRows()) {
                // No command here starts a task.
                EXPECT_NE(record->GetStatus(), kDownloading);
            }
        }
    }
}

// ------------------------------------------------- context menu and keys

TEST_F(TaskCommands, ContextMenuOffersOpenFolderOnlyForOneSelectedRow) {
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, out.path()),
           SavedTask("c", kFinished, out.path())});
    // Below the last row, where a right click leaves the selection as it is.
    auto rightUp = [this] {
        // The last row's name cell.
        const wxRect last = grid->CellToRect(grid->GetNumberRows() - 1, kNameColumn);
        // There must be more than 10 pixels below the last row, so the point 8 pixels under it is
        // still inside the window.
        ASSERT_GT(grid->GetGridWindow()->GetClientSize().y,
                  grid->CalcScrolledPosition(last.GetBottomLeft()).y + 10);
        // A right button release is sent straight to the grid window's handler; the menu is shown
        // on it.
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetPosition(grid->CalcScrolledPosition(last.GetBottomLeft() + wxPoint(40, 8)));
        up.SetEventObject(grid->GetGridWindow());
        grid->GetGridWindow()->GetEventHandler()->ProcessEvent(up);
    };
    const std::vector<wxString> common = {"Start All", "Pause All", "-",
                                          "Delete",    "Clear All", "-",
                                          "Move Up",   "Move Down", "Select All"};
    // The ids in the same order as the labels, separators included.
    const std::vector<int> commonIds = {2019,           2020, wxID_SEPARATOR, 2016, 2018,
                                        wxID_SEPARATOR, 2023, 2024,           2017};
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool openFolder;
    };
    for (const Case& c : {Case{"one row", {1}, true}, Case{"two rows", {0, 2}, false},
                          Case{"no row", {}, false}, Case{"every row", {0, 1, 2}, false}}) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        rightUp();
        std::vector<wxString> labels = common;
        std::vector<int> ids = commonIds;
        // Open Folder and its separator come first only when exactly one row is selected.
        if (c.openFolder) {
            labels.insert(labels.begin(), {"Open Folder", "-"});
            ids.insert(ids.begin(), {2021, wxID_SEPARATOR});
        }
        EXPECT_EQ(gMenuLabels, labels);
        EXPECT_EQ(gMenuIds, ids);
    }

    // Chosen items travel from the grid up to the task window.
    Select({});
    // RecordMenu sends Select All from the cells; three selected rows afterwards show it reached
    // the task window.
    gMenuChoice = kSelectAll;
    rightUp();
    wxArrayInt selected;
    // All three rows, from none selected before.
    EXPECT_EQ(window->GetSelections(selected), 3);

    // While the window's menu is switched off, a right click shows nothing.
    const int shows = gMenuShows;
    // The count of menus shown before the switch; the disabled window must not raise it.
    window->DisableMenuItem();
    rightUp();
    EXPECT_EQ(gMenuShows, shows);
    window->EnableMenuItem();
    rightUp();
    EXPECT_EQ(gMenuShows, shows + 1);
}

// The screen point of a row's name cell.
wxPoint RowOnScreen(GmGrid* grid, int row) {
    // 40 pixels into the row's name cell, halfway down.
    const wxRect cell = grid->CellToRect(row, kNameColumn);
    return grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.x + 40, cell.y + cell.height / 2)));
}

// Sorted, so the order in which rows were selected does not matter.
std::vector<int> SelectedRowsOf(SelectWindowDOWNLOAD* window) {
    wxArrayInt rows;
    window->GetSelections(rows);
    std::vector<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Whatever was selected before, the right-clicked row alone is selected
// and Open Folder opens its folder.
TEST_F(TaskCommands, ARealRightClickOnARowOpensTheMenuWhoseOpenFolderOpensThatRowsFolder) {
    // The real pop-up menu, so it is opened and worked with real input.
    SelectWindowDOWNLOAD::SetContextMenuShower(nullptr);  // the real pop-up menu
    // Only row 1's task is saved in the other folder, so the folder opened tells which row Open
    // Folder took.
    apptest::TempDir other;
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, other.path()),
           SavedTask("c", kPaused, out.path())});
    bool opened = false;
    // The real menu opening on the grid window sets opened, which the script waits for.
    grid->GetGridWindow()->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened = true;
        event.Skip();
    });
    struct Case {
        const char* name;
        std::vector<int> selectedBefore;
        bool leftClickFirst;  // the row made current and selected by a click on it
    };
    for (const Case& c :
         {Case{"the row clicked before", {}, true}, Case{"no row selected", {}, false},
          Case{"another row selected", {0}, false},
          Case{"two other rows selected", {0, 2}, false}}) {
        SCOPED_TRACE(c.name);
        Select(c.selectedBefore);
        gOpenedFolders.clear();
        opened = false;
        const wxPoint at = RowOnScreen(grid, 1);
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == at; }));
        if (c.leftClickFirst) {
            sim.MouseClick();
            ASSERT_TRUE(
                WaitFor([&] { return window->GetCurrentRow() == 1 && grid->IsInSelection(1, 0); }));
        }
        // Up to 15 s for the menu; then Down and Return choose its first item.
        apptest::ModalScript script(15000);
        script.Then(
            "the menu", [&opened] { return opened; },
            [] {
                // The first item is Open Folder.
                testsupport::Settle(200);
                wxUIActionSimulator keys;
                keys.Char(WXK_DOWN);
                keys.Char(WXK_RETURN);
            });
        // Started before the right click, since the real popup runs its own loop until an item is
        // chosen.
        script.Begin();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        // Failure tells which step of the script did not happen.
        ASSERT_TRUE(WaitFor([] { return !gOpenedFolders.empty(); }, 15000)) << script.Failure();
        EXPECT_EQ(gOpenedFolders, std::vector<wxString>{other.path()});
        // Whatever was selected before, only the right-clicked row is selected afterwards.
        EXPECT_EQ(SelectedRowsOf(window), std::vector<int>{1}) << "the row alone is selected";
        EXPECT_EQ(window->GetCurrentRow(), 1);
        // The script is let end before the next case starts its own.
        WaitFor([&script] { return script.Done(); });
    }
}

TEST_F(TaskCommands, ARightClickInsideTheSelectionOrBelowTheRowsKeepsTheSelection) {
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, out.path()),
           SavedTask("c", kPaused, out.path())});
    // Takes a point in unscrolled cell coordinates and sends a right button release there.
    const auto rightUpAt = [this](const wxPoint& cells) {
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetPosition(grid->CalcScrolledPosition(cells));
        up.SetEventObject(grid->GetGridWindow());
        grid->GetGridWindow()->GetEventHandler()->ProcessEvent(up);
    };
    // 40 pixels into the row's name cell, halfway down.
    const auto onRow = [this](int row) {
        const wxRect cell = grid->CellToRect(row, kNameColumn);
        return wxPoint(cell.x + 40, cell.y + cell.height / 2);
    };
    // 8 pixels below the last of the three rows.
    const wxPoint belowTheRows = grid->CellToRect(2, kNameColumn).GetBottomLeft() + wxPoint(40, 8);
    struct Case {
        const char* name;
        std::vector<int> selected;
        wxPoint at;
        bool openFolder;
    };
    for (const Case& c : {Case{"inside a selection of two", {0, 2}, onRow(2), false},
                          Case{"on the one selected row", {1}, onRow(1), true},
                          Case{"below the rows, two selected", {0, 2}, belowTheRows, false},
                          Case{"below the rows, none selected", {}, belowTheRows, false}}) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        rightUpAt(c.at);
        // None of these clicks changes the selection.
        EXPECT_EQ(SelectedRowsOf(window), c.selected);
        ASSERT_FALSE(gMenuLabels.empty());
        // Open Folder leads the menu only when one row is selected.
        EXPECT_EQ(gMenuLabels.front() == "Open Folder", c.openFolder);
    }
}

TEST_F(TaskCommands, KeysSelectAllDeleteAndNeverMoveTheCurrentCell) {
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("a", kPaused, out.path()), SavedTask("b", kPaused, out.path()),
           SavedTask("c", kPaused, out.path())});
    // Builds a key press with the key code set directly and sends it to the grid window's handler.
    auto press = [this](int key, bool control) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetControlDown(control);
        down.SetEventObject(grid->GetGridWindow());
        grid->GetGridWindow()->GetEventHandler()->ProcessEvent(down);
    };
    // The current cell is row 1's name, which no key below may move.
    grid->SetGridCursor(1, kNameColumn);
    Select({});
    {
        apptest::NoDialogExpected quiet;
        // 'A' without Control selects nothing.
        press('A', false);
        wxArrayInt selected;
        EXPECT_EQ(window->GetSelections(selected), 0);
        // No navigation key moves the current cell's row or column.
        for (int key : {WXK_DOWN, WXK_UP, WXK_RIGHT, WXK_LEFT, WXK_HOME, WXK_END, WXK_PAGEDOWN}) {
            press(key, false);
            EXPECT_EQ(grid->GetGridCursorRow(), 1) << key;
            EXPECT_EQ(grid->GetGridCursorCol(), kNameColumn) << key;
        }
        // Ctrl+A selects all three rows.
        press('A', true);
        EXPECT_EQ(window->GetSelections(selected), 3);
    }
    Select({0});
    {
        AnswerBoxes ok(wxID_OK);
        // The Delete key asks the same question as the Delete command.
        press(WXK_DELETE, false);
        ASSERT_EQ(ok.seen.size(), 1u);
        EXPECT_EQ(ok.seen[0].text,
                  "Are you sure you want to remove the selected items from the list?");
    }
    ExpectListMatches({"b", "c"});
    Select({});
    {
        AnswerBoxes ok(wxID_OK);
        press(WXK_DELETE, false);
        ASSERT_EQ(ok.seen.size(), 1u);
        // Delete with nothing selected says so instead of asking.
        EXPECT_EQ(ok.seen[0].text, "Delete failed! No selected file!");
    }
}

// ----------------------------------------------------------------- clicks

TEST_F(TaskCommands, ClicksOnTheStatusIconAndDoubleClicksOnTheRowToggleTheTask) {
    ServeMedia("p", 8 * 1024 * 1024, 128 * 1024);
    apptest::ProgramRun run;
    Start(run, out.path(),
          {SavedTask("p", kPaused, out.path()), SavedTask("f", kFinished, out.path())});
    DownloadUserData* paused = window->GetRows()[0];
    DownloadUserData* finished = window->GetRows()[1];
    wxUIActionSimulator sim;
    // Moves the pointer to the middle of the cell and waits until it has arrived.
    auto pointAt = [this, &sim](int row, int col) {
        const wxRect cell = grid->CellToRect(row, col);
        const wxPoint inWindow =
            grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        const wxPoint onScreen = grid->GetGridWindow()->ClientToScreen(inWindow);
        sim.MouseMove(onScreen);
        WaitFor([&] { return wxGetMousePosition() == onScreen; });
    };
    auto isSelected = [this](int row) { return grid->IsInSelection(row, 0); };

    Select({});
    // A click on the finished task's status icon.
    pointAt(1, kStatusColumn);
    sim.MouseClick();
    testsupport::Settle(300);
    EXPECT_EQ(finished->GetStatus(), kDownloadFinished);
    // The finished task stays finished, and its row is not even selected.
    EXPECT_FALSE(isSelected(1)) << "a finished task's click goes no further";

    pointAt(0, kStatusColumn);
    sim.MouseClick();
    // A click on the paused task's icon starts it and selects its row.
    EXPECT_TRUE(WaitFor([&] { return paused->GetStatus() == kDownloading && isSelected(0); }));
    EXPECT_TRUE(StatusShows(0, window->GetDownloadIcon()));
    // Well apart from the first, so the two clicks are no double click.
    testsupport::Settle(700);
    // A second click on the same icon pauses the task again.
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return paused->GetStatus() == kDownloadPause; }));
    EXPECT_TRUE(StatusShows(0, window->GetPauseIcon()));
    testsupport::Settle(700);

    pointAt(0, kNameColumn);
    // A double click on the name starts the paused task.
    sim.MouseDblClick();
    EXPECT_TRUE(WaitFor([&] { return paused->GetStatus() == kDownloading; }));
    testsupport::Settle(700);
    pointAt(1, kNameColumn);
    // A double click on the finished task's name changes neither task.
    sim.MouseDblClick();
    testsupport::Settle(300);
    EXPECT_EQ(finished->GetStatus(), kDownloadFinished);
    EXPECT_EQ(paused->GetStatus(), kDownloading);

    // The running download is paused and its job let end before the test finishes.
    Do(kPauseAll);
    EXPECT_TRUE(WaitJobEnded(paused));
}

// ----------------------------------------------------------------- stress

TEST_F(TaskCommands, RowsMovedAndDeletedWhileTwentyDownloadsRunEndConsistent) {
    std::vector<VideoInfo> tasks;
    // Twenty tasks, "t00" to "t19".
    for (int i = 0; i < 20; ++i) {
        const wxString name = wxString::Format("t%02d", i);
        // The sizes differ by 777 bytes each, from 300 KB to 300 KB plus 14763, all sent at 400 KB
        // a second.
        ServeMedia(name, 300 * 1024 + i * 777, 400 * 1024);
        tasks.push_back(SavedTask(name, "", out.path()));
    }
    apptest::ProgramRun run;
    Start(run, out.path(), tasks);
    // Start All sets every row downloading before it returns.
    Do(kStartAll);
    for (const DownloadUserData* record : window->GetRows()) {
        ASSERT_EQ(record->GetStatus(), kDownloading);
    }

    // A fixed seed makes the 120 steps the same on every run.
    std::mt19937 random(20261214);
    std::vector<const DownloadUserData*> deleted;
    AnswerBoxes ok(wxID_OK);
    for (int step = 0; step < 120; ++step) {
        const int count = window->GetItemCount();
        const int row = std::uniform_int_distribution<int>(0, count - 1)(random);
        // Action 0 deletes, but only while more than eight rows remain; otherwise even actions, 0
        // included, move up and odd ones move down.
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        Select({row});
        if (action == 0 && count > 8) {
            // The record is taken before its row goes, so its absence can be checked at the end.
            deleted.push_back(window->GetRows()[row]);
            Do(kDelete);
        } else {
            Do(action % 2 == 0 ? kMoveUp : kMoveDown);
        }
        testsupport::Settle(20);
    }
    // The seed must have brought at least one delete.
    ASSERT_FALSE(deleted.empty());

    // The rows left after all the moves, in their final order.
    const std::vector<wxString> names = Names();
    for (const wxString& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WaitFinished(name, 60000)) << ProgressText(window, RowOf(name));
    }
    // Waits until the pool has no job left, so nothing changes the list or the store afterwards.
    kDownloadThreadPool.wait();
    testsupport::Settle(200);
    ExpectListMatches(names);
    const std::vector<VideoInfo> stored = apptest::StoredTasks(configFile);
    // The stored tasks are in the list's order: entry i is the task of row i.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(FileComplete(names[i]));
        EXPECT_EQ(stored[i].Process, kFinished);
        EXPECT_TRUE(StatusShows(static_cast<int>(i), window->GetFinishIcon()));
    }
    // No deleted task is in the list any more.
    for (const DownloadUserData* gone : deleted) EXPECT_EQ(RowOf(gone->name), -1);
}

}  // namespace
