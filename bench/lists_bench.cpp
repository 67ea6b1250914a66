// The task list's commands with long lists (not part of ctest):
//
//   bench_lists [--reps R] [--removal-up-to N] [--only NAME] COUNT...
//
// For each COUNT (default 100 1000 10000) the program's windows are built in
// this process, as the tests build them, with COUNT saved tasks restored from
// the configuration file, and each command is timed from its menu command to
// the end of the grid's repaint (grid->Update()), the median of R runs
// (default 3):
//
//   restore          building the main frame with COUNT saved tasks, shown
//   delete all       Select All, then Delete answered with OK (a fresh list
//                    each run)
//   delete alternate every other row selected (COUNT / 2 ranges), Delete
//   clear all        Clear All answered with OK (a fresh list each run)
//   add              a New command whose dialog is confirmed at once, timed
//                    from the dialog's end: file number, store, row, schedule
//   add, same name   the same with every saved task of the added task's name
//                    (the file-number search passes COUNT taken names)
//   move             Move Down of the middle row, then Move Up again
//
// --removal-up-to N leaves the three removal commands out above N tasks (the
// old code needs minutes there). --only NAME runs one command only ("restore"
// is always run). Every program has a proxy saved that points at a closed
// port on 127.0.0.1: the added tasks' downloads fail at once, nothing leaves
// the machine.
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "src/foundation/video_info.h"
#include "src/jobs/download_pool.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/rvo_subject.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::ClosedPort;
using benchsupport::Median;
using benchsupport::Ms;

enum Command { kDeleteId = 2016, kClearAllId = 2018, kMoveUpId = 2023, kMoveDownId = 2024 };
const int kNewTaskId = 2013;
const int kNewTaskDialogId = 1007;
const int kDownloadButtonId = 1005;

// Answers every question with OK; confirms the New Task dialog at once with
// `task` and notes when it did, so that the add is timed without the dialog.
class Answers : public wxModalDialogHook {
  public:
    Answers() { Register(); }
    VideoInfo task;
    Clock::time_point confirmed;

  protected:
    int Enter(wxDialog* dialog) override {
        if (dialog->GetId() == kNewTaskDialogId) {
            if (auto* subject = dynamic_cast<RvoSubject*>(dialog)) subject->Notify(&task);
            confirmed = Clock::now();
            return kDownloadButtonId;
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

VideoInfo Task(int i, const wxString& name, const wxString& type, const wxString& out) {
    VideoInfo t;
    t.Website = wxString::Format("http://www.youtube.com/watch?v=v%05d", i);
    t.Name = name;
    t.Url = wxString::Format("http://media.fixture.example/v%05d", i);
    t.Type = type;
    t.Suffix = ".mp4";
    t.Output = out;
    t.Process = i % 3 == 0 ? wxString("100:Finished")
                           : wxString::Format("%d:%d.0MB / 40.0MB", i % 100, (i % 100) * 2 / 5);
    return t;
}

// COUNT saved tasks, each of its own name, or all of one name (each then
// with the file number that the New command gave it).
std::vector<VideoInfo> Tasks(int count, bool sameName, const wxString& out) {
    std::vector<VideoInfo> tasks;
    for (int i = 0; i < count; ++i) {
        if (sameName) {
            const wxString number = i == 0 ? wxString() : wxString::Format("(%d)", i);
            tasks.push_back(Task(i, "Same video ", "640x360 mp4" + number, out));
        } else {
            tasks.push_back(
                Task(i, wxString::Format("Saved video number %d ", i), "640x360 mp4", out));
        }
    }
    return tasks;
}

class Bench {
  public:
    Bench(int count, int reps) : count_(count), reps_(reps), port_(ClosedPort()) {}

    // One program with the saved tasks; `act` runs on it and returns the time
    // it measured. Returns the time of the start (restore) through `startMs`.
    double WithProgram(bool sameName, const std::function<double(SelectWindowDOWNLOAD*)>& act,
                       double* startMs = nullptr) {
        apptest::ProgramRun run;
        run.WriteConfig(apptest::ConfigText(out_.path(), "127.0.0.1", std::to_string(port_),
                                            Tasks(count_, sameName, out_.path())));
        const auto begin = Clock::now();
        MainFrameZARODIVORUZAZ* frame = run.Start();
        if (startMs != nullptr) *startMs = Ms(Clock::now() - begin);
        if (frame == nullptr) {
            std::fprintf(stderr, "the program did not start\n");
            std::exit(1);
        }
        SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
        const double ms = act(window);
        kDownloadThreadPool.wait();  // the failed downloads of added tasks
        run.RequestClose();
        run.Finish();
        return ms;
    }

    static double Timed(SelectWindowDOWNLOAD* window, int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(window);
        const auto begin = Clock::now();
        window->GetEventHandler()->ProcessEvent(event);
        window->GetGrid()->Update();
        return Ms(Clock::now() - begin);
    }

    double Removal(int command, bool alternate) {
        std::vector<double> times;
        for (int r = 0; r < reps_; ++r) {
            times.push_back(WithProgram(false, [&](SelectWindowDOWNLOAD* window) {
                GmGrid* grid = window->GetGrid();
                grid->ClearSelection();
                if (command == kDeleteId && !alternate) grid->SelectAll();
                if (alternate) {
                    for (int row = 0; row < count_; row += 2) grid->SelectRow(row, true);
                }
                const double ms = Timed(window, command);
                Check(window, alternate ? count_ / 2 : 0);
                return ms;
            }));
        }
        return Median(times);
    }

    double Add(bool sameName) {
        return WithProgram(sameName, [&](SelectWindowDOWNLOAD* window) {
            std::vector<double> times;
            for (int r = 0; r < reps_; ++r) {
                answers_.task = Task(count_ + r, sameName ? "Same video " : "A new video ",
                                     "640x360 mp4", out_.path());
                answers_.task.Process.clear();
                wxCommandEvent event(wxEVT_MENU, kNewTaskId);
                event.SetEventObject(window);
                window->GetEventHandler()->ProcessEvent(event);
                window->GetGrid()->Update();
                times.push_back(Ms(Clock::now() - answers_.confirmed));
                Check(window, count_ + r + 1);
            }
            if (sameName) {
                const wxString expected = wxString::Format("Same video 640x360 mp4(%d)", count_);
                if (window->GetSourcePath(count_) != expected) {
                    std::fprintf(stderr, "the added task is %s, not %s\n",
                                 window->GetSourcePath(count_).utf8_string().c_str(),
                                 expected.utf8_string().c_str());
                    std::exit(1);
                }
            }
            return Median(times);
        });
    }

    double Move(double* startMs) {
        return WithProgram(
            false,
            [&](SelectWindowDOWNLOAD* window) {
                std::vector<double> times;
                const int middle = count_ / 2;
                for (int r = 0; r < reps_; ++r) {
                    window->SetSelection(middle);
                    times.push_back(Timed(window, kMoveDownId));
                    times.push_back(Timed(window, kMoveUpId));
                }
                Check(window, count_);
                return Median(times);
            },
            startMs);
    }

  private:
    void Check(SelectWindowDOWNLOAD* window, int rows) {
        if (window->GetItemCount() != rows || static_cast<int>(window->GetRows().size()) != rows) {
            std::fprintf(stderr, "%d rows left, %d expected\n", window->GetItemCount(), rows);
            std::exit(1);
        }
    }

    int count_;
    int reps_;
    int port_;
    apptest::TempDir out_;
    Answers answers_;  // every question, the close question included
};

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    int removalUpTo = 1 << 30;
    std::string only;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reps" && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (arg == "--removal-up-to" && i + 1 < argc) {
            removalUpTo = std::atoi(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            counts.push_back(std::atoi(arg.c_str()));
        }
    }
    if (counts.empty()) counts = {100, 1000, 10000};

    if (!benchsupport::StartToolkit(argv)) return 1;

    std::printf("%-8s %12s %12s %12s %12s %12s %12s %12s\n", "tasks", "restore", "delete all",
                "delete alt.", "clear all", "add", "add, same", "move");
    for (int count : counts) {
        Bench bench(count, reps);
        const bool removal = count <= removalUpTo;
        auto wanted = [&only](const char* name) { return only.empty() || only == name; };
        double start = 0;
        const double move = bench.Move(&start);
        auto cell = [](bool run, double ms) {
            return run ? wxString::Format("%9.1f ms", ms) : wxString("-");
        };
        const bool del = removal && wanted("delete");
        const bool alt = removal && wanted("alternate");
        const bool clear = removal && wanted("clear");
        const double deleteAll = del ? bench.Removal(kDeleteId, false) : 0;
        const double deleteAlternate = alt ? bench.Removal(kDeleteId, true) : 0;
        const double clearAll = clear ? bench.Removal(kClearAllId, false) : 0;
        const double add = wanted("add") ? bench.Add(false) : 0;
        const double addSame = wanted("same") ? bench.Add(true) : 0;
        std::printf("%-8d %12s %12s %12s %12s %12s %12s %12s\n", count,
                    cell(true, start).utf8_string().c_str(),
                    cell(del, deleteAll).utf8_string().c_str(),
                    cell(alt, deleteAlternate).utf8_string().c_str(),
                    cell(clear, clearAll).utf8_string().c_str(),
                    cell(wanted("add"), add).utf8_string().c_str(),
                    cell(wanted("same"), addSame).utf8_string().c_str(),
                    cell(wanted("move"), move).utf8_string().c_str());
        std::fflush(stdout);
    }

    benchsupport::EndToolkit();
    return 0;
}
