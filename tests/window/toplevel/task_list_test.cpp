// The task list's removals and file numbers on lists of some length: Delete of
// a selection of several runs of rows and Clear All, while downloads run,
// leave exactly the right tasks in the grid and in the store, in order, and
// the surviving downloads keep recording under their own task; each command
// rewrites the store once and changes the grid in as few steps as it can; the
// New command numbers a name that many tasks share as it always did.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/modalhook.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/rvo_subject.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/fake_network.h"
#include "tests/support/file_saves.h"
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

enum Command { kNew = 2013, kDownload = 2014, kDelete = 2016, kClearAll = 2018 };

const char kPaused[] = "10:1.0MB / 10.0MB";
const char kFinished[] = "100:Finished";
const char* const kType = apptest::kSavedTaskType;

// Answers every question with OK and confirms the New Task dialog at once
// with `task`, as its download button does.
class Answers : public wxModalDialogHook {
  public:
    Answers() { Register(); }
    VideoInfo task;
    int questions = 0;

  protected:
    int Enter(wxDialog* dialog) override {
        if (dialog->GetId() == 1007) {
            if (auto* subject = dynamic_cast<RvoSubject*>(dialog)) subject->Notify(&task);
            return 1005;
        }
        ++questions;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The grid's table, counting the row deletions the grid asks of it.
class CountingTable : public wxGridStringTable {
  public:
    CountingTable(int rows, int cols) : wxGridStringTable(rows, cols) {}
    bool DeleteRows(size_t pos, size_t count) override {
        ++deletions;
        return wxGridStringTable::DeleteRows(pos, count);
    }
    int deletions = 0;
};

class TaskList : public apptest::TaskWindowFixture {};

// What a row shows, to compare before and after other rows went.
struct Look {
    wxImage status;
    wxImage preview;
    wxString name;
    int percent = 0;
    wxString text;
};

// ---------------------------------------------- removal while downloads run

TEST_F(TaskList, RemovalKeepsExactlyTheOtherTasksInOrderWhileDownloadsRun) {
    // Per task: P paused, R running (or waiting for a worker), F finished,
    // X failed.
    const std::string states = "PRFPXRPFPRPXFPRPFPPR";
    struct Case {
        const char* name;
        int command;
        std::vector<int> selected;
    };
    const std::vector<Case> cases = {
        {"four runs of rows", kDelete, {1, 2, 3, 7, 10, 11, 19}},
        {"ten single rows", kDelete, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"clear all", kClearAll, {}},
    };
    const std::uint64_t size = 512 * 1024 + 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TempDir out;
        std::vector<VideoInfo> tasks;
        for (size_t i = 0; i < states.size(); ++i) {
            const wxString name = wxString::Format("t%02zu", i);
            const char state = states[i];
            VideoInfo t = SavedTask(name,
                                    state == 'P'   ? kPaused
                                    : state == 'F' ? kFinished
                                                   : "",
                                    out.path());
            // A picture of its own per task, so that a preview that went to
            // another row would show.
            t.Image = out.Path(name + ".png");
            wxImage picture(12, 9);
            picture.SetRGB(wxRect(0, 0, 12, 9), 11 * i, 255 - 7 * i, 40);
            ASSERT_TRUE(picture.SaveFile(t.Image, wxBITMAP_TYPE_PNG));
            if (state == 'R') {
                FakeResponse media = FakeResponse::Generated(size);
                media.bytesPerSecond = 160 * 1024;
                net.ServePath("media.fixture.example", ("/" + name).utf8_string(), media);
            } else if (state == 'X') {
                net.ServePath("media.fixture.example", ("/" + name).utf8_string(),
                              FakeResponse::Error(404));
            }
            tasks.push_back(t);
        }
        apptest::ProgramRun run;
        Start(run, out.path(), tasks);
        auto fileOf = [&out](const wxString& name) { return out.Path(name + kType + ".mp4"); };
        auto sizeOnDisk = [&](const wxString& name) {
            return wxFileName::FileExists(fileOf(name)) ? wxFileName::GetSize(fileOf(name))
                                                        : wxULongLong(0);
        };

        std::vector<int> started;
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] == 'R' || states[i] == 'X') started.push_back(static_cast<int>(i));
        }
        Select(started);
        Do(kDownload);
        ASSERT_TRUE(WaitFor(
            [&] {
                for (size_t i = 0; i < states.size(); ++i) {
                    const wxString name = tasks[i].Name;
                    const int row = static_cast<int>(i);
                    if (states[i] == 'X' && ProgressText(window, row) != "Fail") return false;
                    if (states[i] == 'R' && sizeOnDisk(name) == 0) return false;
                }
                return true;
            },
            20000));

        std::map<wxString, Look> looks;
        for (size_t i = 0; i < states.size(); ++i) {
            const int row = static_cast<int>(i);
            looks[tasks[i].Name] = {DrawCell(grid, row, kStatusColumn),
                                    DrawCell(grid, row, kPreviewColumn),
                                    grid->GetCellValue(row, kNameColumn),
                                    ProgressPercent(window, row), ProgressText(window, row)};
        }
        std::map<wxString, wxString> storedBefore;
        for (const VideoInfo& t : apptest::StoredTasks(configFile)) {
            storedBefore[t.Name] = t.Process;
        }

        std::vector<wxString> kept;
        std::vector<DownloadUserData*> gone;
        std::vector<bool> selected(states.size(), c.command == kClearAll);
        for (int row : c.selected) selected[row] = true;
        for (size_t i = 0; i < states.size(); ++i) {
            if (selected[i]) {
                gone.push_back(window->GetRows()[i]);
            } else {
                kept.push_back(tasks[i].Name);
            }
        }
        Select(c.selected);
        {
            Answers ok;
            Do(c.command);
            EXPECT_EQ(ok.questions, 1);
        }

        // At once: the chosen tasks are gone from the grid, the records and
        // the store, and nothing of them shows in another row.
        ExpectListMatches(kept);
        for (const DownloadUserData* record : gone) {
            SCOPED_TRACE(record->name);
            EXPECT_TRUE(record->removed.load());
            EXPECT_EQ(record->GetStatus(), kDownloadPause);
            EXPECT_FALSE(wxFileName::FileExists(record->imagePath));
        }
        for (size_t row = 0; row < kept.size(); ++row) {
            SCOPED_TRACE(kept[row]);
            const Look& look = looks[kept[row]];
            EXPECT_TRUE(SameImage(DrawCell(grid, row, kStatusColumn), look.status));
            EXPECT_TRUE(SameImage(DrawCell(grid, row, kPreviewColumn), look.preview));
            EXPECT_EQ(grid->GetCellValue(row, kNameColumn), look.name);
            EXPECT_TRUE(wxFileName::FileExists(window->GetRows()[row]->imagePath));
        }

        // The surviving downloads finish under their own task; the removed
        // ones stop and record nothing more.
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] != 'R' || selected[i]) continue;
            const wxString name = tasks[i].Name;
            SCOPED_TRACE(name);
            EXPECT_TRUE(WaitFinished(name));
        }
        for (DownloadUserData* record : window->GetRows()) ASSERT_TRUE(WaitJobEnded(record));
        for (DownloadUserData* record : gone) ASSERT_TRUE(WaitJobEnded(record));
        testsupport::Settle(200);  // any late cell refresh is handled by now

        ExpectListMatches(kept);
        const std::vector<VideoInfo> stored = apptest::StoredTasks(configFile);
        for (size_t row = 0; row < kept.size(); ++row) {
            const wxString& name = kept[row];
            SCOPED_TRACE(name);
            const size_t i = static_cast<size_t>(std::stoi(name.Mid(1).ToStdString()));
            const Look& look = looks[name];
            if (states[i] == 'R') {
                EXPECT_EQ(stored[row].Process, kFinished);
                EXPECT_EQ(ProgressText(window, static_cast<int>(row)), "Finished");
                EXPECT_TRUE(StatusShows(static_cast<int>(row), window->GetFinishIcon()));
                EXPECT_EQ(apptest::ReadFile(fileOf(name)), testsupport::GeneratedBody(0, size));
            } else {
                EXPECT_EQ(stored[row].Process, storedBefore[name]);
                EXPECT_EQ(ProgressPercent(window, static_cast<int>(row)), look.percent);
                EXPECT_EQ(ProgressText(window, static_cast<int>(row)), look.text);
                EXPECT_TRUE(
                    SameImage(DrawCell(grid, static_cast<int>(row), kStatusColumn), look.status));
            }
        }
        for (const DownloadUserData* record : gone) {
            SCOPED_TRACE(record->name);
            if (sizeOnDisk(record->name) > 0) {
                EXPECT_LT(sizeOnDisk(record->name), size);
            }
        }
    }
}

// -------------------------------------------------- one store save, one grid change

TEST_F(TaskList, RemovalRewritesTheStoreOnceAndDeletesGridRowsInFewSteps) {
    struct Case {
        const char* name;
        int command;
        std::vector<int> selected;
        int gridDeletions;  // each passes over every cell of the grid
    };
    const std::vector<Case> cases = {
        {"four runs of rows", kDelete, {0, 1, 5, 9, 10, 11, 12, 19}, 4},
        {"one run", kDelete, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 1},
        // Past a few runs, the rows from the first chosen one on go at once
        // and the others among them come back.
        {"ten single rows", kDelete, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 1},
        {"clear all", kClearAll, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TempDir out;
        apptest::ProgramRun run;
        Start(run, out.path(), {});
        // A table that counts, filled as the New command fills it.
        auto* table = new CountingTable(0, grid->GetNumberCols());
        grid->SetTable(table, true, wxGrid::wxGridSelectRows);
        std::vector<wxString> names;
        for (int i = 0; i < 20; ++i) {
            // Each row's bar shows its own number, so a cell that moved to
            // another row would show.
            const VideoInfo t = SavedTask(wxString::Format("n%02d", i),
                                          wxString::Format("%d:bar %d", i, i), out.path());
            kConfig->SetLastVideoInfo(t);
            window->AppendTask(t, i % 3 == 0 ? kDownloadFinished : kDownloadPause);
            names.push_back(t.Name);
        }
        std::vector<wxString> kept;
        std::vector<bool> selected(names.size(), c.command == kClearAll);
        for (int row : c.selected) selected[row] = true;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!selected[i]) kept.push_back(names[i]);
        }
        Select(c.selected);
        table->deletions = 0;
        testsupport::FileSaves saves(configFile.utf8_string());
        {
            Answers ok;
            Do(c.command);
        }
        EXPECT_EQ(saves.Count(), 1);
        EXPECT_EQ(table->deletions, c.gridDeletions);
        ExpectListMatches(kept);
        for (size_t row = 0; row < kept.size(); ++row) {
            SCOPED_TRACE(kept[row]);
            const int number = std::stoi(kept[row].Mid(1).ToStdString());
            EXPECT_EQ(ProgressPercent(window, static_cast<int>(row)), number);
            EXPECT_EQ(ProgressText(window, static_cast<int>(row)),
                      wxString::Format("bar %d", number));
            EXPECT_TRUE(StatusShows(static_cast<int>(row), number % 3 == 0
                                                               ? window->GetFinishIcon()
                                                               : window->GetPauseIcon()));
        }
    }
}

// ------------------------------------------------------------ file numbers

TEST_F(TaskList, NewTaskNumbersANameThatManyTasksShareAsBefore) {
    apptest::TempDir out;
    apptest::TempDir other;
    std::vector<VideoInfo> tasks;
    // 300 tasks of one name, each with its number, but for number 57.
    for (int n = 0; n < 300; ++n) {
        if (n == 57) continue;
        const wxString number = n == 0 ? wxString() : wxString::Format("(%d)", n);
        tasks.push_back(SavedTask("clip", kPaused, out.path(), kType + number));
    }
    apptest::WriteFile(out.Path(wxString("clip") + kType + "(300).mp4"), "on disk already");
    apptest::ProgramRun run;
    Start(run, out.path(), tasks);

    Answers answers;
    struct Case {
        const char* name;
        wxString output;
        int deleteNumber;  // the task with this number goes first; -1 none
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the free number among the tasks", out.path(), -1, "(57)"},
        {"past the tasks, past the file on disk", out.path(), -1, "(301)"},
        {"a deleted task's number is free again", out.path(), 3, "(3)"},
        {"another folder holds none of them", other.path(), -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.deleteNumber >= 0) {
            const int row = [&] {
                const wxString type = kType + wxString::Format("(%d)", c.deleteNumber);
                const auto& rows = window->GetRows();
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (rows[i]->type == type) return static_cast<int>(i);
                }
                return -1;
            }();
            ASSERT_GE(row, 0);
            Select({row});
            Do(kDelete);
        }
        const int before = window->GetItemCount();
        answers.task = SavedTask("clip", "", c.output);
        // As the search has always numbered: file on disk, or any task of
        // the list that writes there.
        const wxString asBefore = GetNextFileNumber(
            c.output, "clip", kType, ".mp4",
            [this](const wxString& path) { return window->IsOutputPathTaken(path); });
        EXPECT_EQ(asBefore, c.expected);

        testsupport::FileSaves saves(configFile.utf8_string());
        Do(kNew);
        EXPECT_EQ(saves.Count(), 1);
        ASSERT_EQ(window->GetItemCount(), before + 1);
        EXPECT_EQ(window->GetRows().back()->type, kType + asBefore);
        EXPECT_EQ(apptest::StoredTasks(configFile).back().Type, kType + asBefore);
    }
    kDownloadThreadPool.wait();
}

}  // namespace
