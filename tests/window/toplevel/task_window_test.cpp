// The task window on its own terms: free file names, the cell refreshes the
// download jobs queue to it, the lifetime of preview pictures and a New Task
// dialog that ends without a task.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <functional>
#include <string>
#include <vector>

#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/name_filter.h"
#include "src/jobs/job_states.h"
#include "src/jobs/kb_grid_cell_render_command_event.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::ConfigText;
using apptest::DrawCell;
using apptest::DrawPictureCell;
using apptest::ProgramRun;
using apptest::SameImage;

// One folder setup for the number search. The expected value is the suffix that goes between name
// and type, with "" meaning the plain name is free.
struct NumberCase {
    const char* name;
    std::vector<std::string> files;    // present in the folder
    std::vector<std::string> folders;  // present as folders
    std::vector<std::string> claimed;  // claimed by tasks not yet on disk
    const char* expected;
};

// The search starts at the plain name. So "only (1) taken" still yields "", and a folder of that
// name does not count as a taken file.
TEST(FileNumber, FindsTheFirstNameThatNeitherAFileNorATaskHolds) {
    const std::vector<NumberCase> cases = {
        {"nothing there", {}, {}, {}, ""},
        {"plain name taken", {"clip720p.mp4"}, {}, {}, "(1)"},
        {"plain and (1) taken", {"clip720p.mp4", "clip720p(1).mp4"}, {}, {}, "(2)"},
        {"only (1) taken", {"clip720p(1).mp4"}, {}, {}, ""},
        {"a folder is no file", {}, {"clip720p.mp4"}, {}, ""},
        {"claimed by a task", {}, {}, {"clip720p.mp4"}, "(1)"},
        {"file and claim", {"clip720p.mp4"}, {}, {"clip720p(1).mp4"}, "(2)"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TempDir dir;
        for (const std::string& f : c.files) apptest::WriteFile(dir.Path(f), "x");
        for (const std::string& f : c.folders) wxFileName::Mkdir(dir.Path(f));
        std::vector<wxString> claimed;
        for (const std::string& f : c.claimed) claimed.push_back(dir.Path(f));
        // Claims are matched as whole paths against dir.Path(f), exactly as the search builds its
        // candidate paths.
        auto taken = [&claimed](const wxString& path) {
            return std::find(claimed.begin(), claimed.end(), path) != claimed.end();
        };
        EXPECT_EQ(GetNextFileNumber(dir.path(), "clip", "720p", ".mp4", taken), c.expected);
    }
}

// 88 characters of three UTF-8 bytes each make 264 bytes, too long for one file name. The search
// must therefore probe the same shortened name that TaskFileName gives the download, or it would
// never see these files.
TEST(FileNumber, ALongNameIsSearchedAsTheShortenedFileTheDownloadWrites) {
    wxString name;
    for (int i = 0; i < 88; ++i) name += wxUniChar(0x753B);  // 264 bytes in UTF-8
    apptest::TempDir dir;
    EXPECT_EQ(GetNextFileNumber(dir.path(), name, "720p", ".mp4"), "");
    apptest::WriteFile(dir.Path(TaskFileName(name, "720p", ".mp4")), "x");
    EXPECT_EQ(GetNextFileNumber(dir.path(), name, "720p", ".mp4"), "(1)");
    apptest::WriteFile(dir.Path(TaskFileName(name, "720p(1)", ".mp4")), "x");
    EXPECT_EQ(GetNextFileNumber(dir.path(), name, "720p", ".mp4"), "(2)");
}

// The process string holds percent 10 and the text "1.0MB / 10.0MB". Tests below read both back
// from untouched rows.
VideoInfo PausedTask(const wxString& name, const wxString& output) {
    return apptest::SavedTask(name, "10:1.0MB / 10.0MB", output);
}

// Three restored paused rows to receive refreshes.
class TaskWindow : public testing::Test {
  protected:
    // Restores three paused tasks, a, b and c, in rows 0 to 2, with no proxy, since nothing here
    // downloads.
    void SetUp() override {
        run.WriteConfig(ConfigText(out.path(), "", "",
                                   {PausedTask("a", out.path()), PausedTask("b", out.path()),
                                    PausedTask("c", out.path())}));
        frame = run.Start();
        ASSERT_NE(frame, nullptr);
        window = frame->GetTaskWindow();
        grid = window->GetGrid();
        ASSERT_EQ(window->GetRows().size(), 3u);
    }

    // Queues a refresh as a download job does and lets it be handled.
    void Refresh(DownloadUserData* record, int state, const wxString& text, int percent) {
        // Uses the id and event type a download job uses. The row is copied from the record when
        // the event is queued, not when it is handled.
        auto* event = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
        event->SetString(text);
        event->SetInt(percent);
        event->userData = record;
        event->row = record->row.load();
        event->state = state;
        // wxQueueEvent takes ownership of the heap event. The short Settle lets the event loop
        // handle it before the caller reads the cell.
        wxQueueEvent(record->owner, event);
        testsupport::Settle(30);
    }

    bool StatusShows(int row, wxBitmap* icon) {
        return SameImage(DrawCell(grid, row, kStatusColumn),
                         DrawPictureCell(grid, row, kStatusColumn, icon));
    }

    apptest::TempDir out;
    ProgramRun run;
    MainFrameZARODIVORUZAZ* frame = nullptr;
    SelectWindowDOWNLOAD* window = nullptr;
    GmGrid* grid = nullptr;
};

// The cases run in order on one row. The paused, analysing and failed cases expect 42 because the
// bar keeps the percent that the preceding progress case set.
TEST_F(TaskWindow, EachCellStateShowsItsTextBarAndIcon) {
    struct StateCase {
        const char* name;
        int state;
        wxString text;
        int percent;
        int expectedPercent;
        const char* expectedText;
        bool failIcon, finishIcon;
    };
    const std::vector<StateCase> cases = {
        {"progress", KbGridCellRenderCommandEvent::kProgress,
         "1.0MB / 2.4MB, 512.0KB/s, 3 seconds remaining", 42, 42,
         "1.0MB / 2.4MB, 512.0KB/s, 3 seconds remaining", false, false},
        {"paused keeps the bar", KbGridCellRenderCommandEvent::kPaused, "", 0, 42, "Pause", false,
         false},
        {"analysing", KbGridCellRenderCommandEvent::kAnalysing, "", 0, 42, "Analyzing...", false,
         false},
        {"failed", KbGridCellRenderCommandEvent::kFailed, "", 0, 42, "Fail", true, false},
        {"finished", KbGridCellRenderCommandEvent::kFinished, "Finished", 100, 100, "Finished",
         false, true},
    };
    DownloadUserData* record = window->GetRows()[1];
    // The status word is set here so that each case can check that the refresh leaves it alone.
    record->SetStatus(kDownloading);
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Refresh(record, c.state, c.text, c.percent);
        EXPECT_EQ(apptest::ProgressPercent(window, 1), c.expectedPercent);
        EXPECT_EQ(apptest::ProgressText(window, 1), c.expectedText);
        if (c.failIcon) {
            EXPECT_TRUE(StatusShows(1, window->GetFailIcon()));
        }
        if (c.finishIcon) {
            EXPECT_TRUE(StatusShows(1, window->GetFinishIcon()));
        }
        // The window never changes the status word: the job does.
        EXPECT_EQ(record->GetStatus(), kDownloading);
    }
    // The neighbours are untouched.
    EXPECT_EQ(apptest::ProgressPercent(window, 0), 10);
    EXPECT_EQ(apptest::ProgressPercent(window, 2), 10);
}

// A pixel counts as text when its channels sum below 384, about half of white's 765. Black text
// sums to 0, a white background to 765.
bool IsText(const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 384; }

// The box of the text pixels of `image` inside `area`.
wxRect TextBox(const wxImage& image, const wxRect& area) {
    // The box starts empty. The first text pixel seeds it and later ones widen it by Union.
    wxRect box;
    for (int y = area.y; y <= area.GetBottom(); ++y) {
        for (int x = area.x; x <= area.GetRight(); ++x) {
            const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            if (IsText(c)) box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
        }
    }
    return box;
}

// How many dots end the text in `area`: each a mark of at most 3 x 3
// pixels standing alone, counted from the right.
int TrailingDots(const wxImage& image, const wxRect& area) {
    // Walks columns from the right edge and skips blank ones. It joins each run of touching text
    // columns into one mark and counts marks no larger than 3 by 3. For "abc..." it counts three
    // dots, then stops at the wider "c".
    int dots = 0;
    int x = area.GetRight();
    while (x >= area.x) {
        const auto columnBox = [&](int at) {
            return TextBox(image, wxRect(at, area.y, 1, area.height));
        };
        if (columnBox(x).IsEmpty()) {
            --x;
            continue;
        }
        wxRect mark = columnBox(x);
        int left = x;
        while (left - 1 >= area.x && !columnBox(left - 1).IsEmpty()) mark.Union(columnBox(--left));
        // A mark larger than 3 by 3 is a letter, so counting stops there and letters before the
        // ellipsis never add to it.
        if (mark.width > 3 || mark.height > 3) break;
        ++dots;
        x = left - 1;
    }
    return dots;
}

// Translates through the shipped German catalog while it lives.
class GermanTexts {
  public:
    // The catalog is looked up under the staged Themes folder. wxTranslations::Set takes ownership
    // of `german`, and setting nullptr in the destructor deletes it and restores untranslated
    // text.
    GermanTexts() {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(CLIP_TEST_STAGE_DIR) +
                                                             "/Themes");
        auto* german = new wxTranslations;
        german->SetLanguage("de");
        german->AddCatalog("language");
        wxTranslations::Set(german);
    }
    ~GermanTexts() { wxTranslations::Set(nullptr); }
};

// The Name column is 180 pixels wide and the Process column 318: a text
// wider than its cell must show its beginning and end in an ellipsis, so
// that a cut text never passes for a whole one; one that fits keeps its
// place. The texts are as the user sees them, in German too.
TEST_F(TaskWindow, AGridTextWiderThanItsCellShowsItsBeginningAndEndsInAnEllipsis) {
    // The destructor of GermanTexts resets translations to none, so the test needs none installed
    // beforehand.
    ASSERT_EQ(wxTranslations::Get(), nullptr) << "the test sets its own catalog";
    const wxString longName = "Lecture 3 Fourier series and the heat equation ";
    // The long name becomes row 3, after the three restored tasks.
    window->AppendTask(apptest::SavedTask(longName, "", out.path()), kDownloadPause);
    const int nameRow = 3;
    DownloadUserData* record = window->GetRows()[1];

    enum class Shown { kCut, kWholeAndCentred };
    struct TextCase {
        const char* name;
        int row, col;
        std::function<void()> show;
        const char* expected;  // the text behind the cell
        Shown shown;
    };
    const std::vector<TextCase> cases = {
        {"a long name", nameRow, kNameColumn, [] {}, nullptr, Shown::kCut},
        {"an everyday progress text", 1, kProcessColumn,
         [&] {
             Refresh(record, KbGridCellRenderCommandEvent::kProgress,
                     "864.0KB / 5.7MB, 384.0KB/s, 13 seconds remaining", 14);
         },
         "864.0KB / 5.7MB, 384.0KB/s, 13 seconds remaining", Shown::kCut},
        {"a short progress text", 1, kProcessColumn,
         [&] { Refresh(record, KbGridCellRenderCommandEvent::kProgress, "1.0MB / 2.4MB", 41); },
         "1.0MB / 2.4MB", Shown::kWholeAndCentred},
        {"the German analysing text", 1, kProcessColumn,
         [&] {
             // The catalog lives only inside this lambda. Refresh settles the event loop while it
             // is installed, so the cell keeps the German text after it goes.
             GermanTexts german;
             Refresh(record, KbGridCellRenderCommandEvent::kAnalysing, "", 0);
         },
         "Wird analysiert...", Shown::kWholeAndCentred},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        if (c.expected != nullptr) {
            EXPECT_EQ(apptest::ProgressText(window, c.row), wxString::FromUTF8(c.expected));
        }
        const wxImage cell = DrawCell(grid, c.row, c.col);
        // The Process cell's status text lies below its bar.
        const int top = c.col == kProcessColumn ? 33 : 0;
        const wxRect area(0, top, cell.GetWidth(), cell.GetHeight() - top);
        const wxRect text = TextBox(cell, area);
        ASSERT_FALSE(text.IsEmpty()) << "no text drawn";
        if (c.shown == Shown::kCut) {
            // A cut text must start at the left margin rather than be centred, so that its
            // beginning shows.
            EXPECT_LE(text.x, 6) << "the text starts at the left";
            EXPECT_LT(text.GetRight(), cell.GetWidth() - 1) << "nothing reaches the edge";
            // Exactly three trailing dots: any fewer means the text was clipped without an
            // ellipsis.
            EXPECT_EQ(TrailingDots(cell, area), 3) << "the text ends in an ellipsis";
        } else {
            // A text that fits keeps its place: its centre lies within 3 pixels of the cell's
            // centre.
            EXPECT_NEAR(text.x + text.width / 2, cell.GetWidth() / 2, 3) << "centred";
        }
    }
}

// The event names row 0, but the record says row 2 by the time it is handled. Row 2 must get the
// 50 and row 0 keep its 10, so the handler follows the record's row. The record's row is put back
// to 0 afterwards.
TEST_F(TaskWindow, RefreshFollowsTheRecordsRowAndIgnoresARemovedTask) {
    DownloadUserData* moved = window->GetRows()[0];
    // The task went to row 2 between the job's report and its handling.
    auto* event = new KbGridCellRenderCommandEvent(wxEVT_REFRESH_CELL, 2006);
    event->SetString("5.0MB / 10.0MB");
    event->SetInt(50);
    event->userData = moved;
    event->row = 0;
    event->state = KbGridCellRenderCommandEvent::kProgress;
    moved->row.store(2);
    wxQueueEvent(window, event);
    testsupport::Settle(30);
    moved->row.store(0);
    EXPECT_EQ(apptest::ProgressPercent(window, 2), 50);
    EXPECT_EQ(apptest::ProgressPercent(window, 0), 10);

    DownloadUserData* removed = window->GetRows()[1];
    // While the record is marked removed, a failed refresh must change nothing. Row 1 keeps its
    // paused text and pause icon.
    removed->removed.store(true);
    Refresh(removed, KbGridCellRenderCommandEvent::kFailed, "", 0);
    removed->removed.store(false);
    EXPECT_EQ(apptest::ProgressText(window, 1), "1.0MB / 10.0MB");
    EXPECT_TRUE(StatusShows(1, window->GetPauseIcon()));
}

// The test takes its own reference on the first preview renderer. When the row gets a new picture
// and the count drops to 1, the grid has released the old renderer, and the test's DecRef frees
// it.
TEST_F(TaskWindow, APreviewPictureGoesWithTheRendererThatShowsIt) {
    wxImage picture(80, 60);
    picture.SetRGB(wxRect(0, 0, 80, 60), 200, 40, 40);
    ASSERT_TRUE(picture.SaveFile(out.Path("red.png"), wxBITMAP_TYPE_PNG));

    window->SetPreviewCell(0, out.Path("red.png"));
    wxGridCellRenderer* first = grid->GetCellRenderer(0, kPreviewColumn);
    first->IncRef();  // the test's own hold
    // Samples one pixel inside the drawn picture, which the solid fill makes red wherever the
    // picture lands.
    auto middle = [](const wxImage& shown) {
        return wxColour(shown.GetRed(32, 25), shown.GetGreen(32, 25), shown.GetBlue(32, 25));
    };
    EXPECT_EQ(middle(DrawCell(grid, 0, kPreviewColumn)), wxColour(200, 40, 40));
    // Once shown, the picture is drawn from memory: the file may go.
    wxRemoveFile(out.Path("red.png"));
    EXPECT_EQ(middle(DrawCell(grid, 0, kPreviewColumn)), wxColour(200, 40, 40));

    // A new picture for the row: the grid lets go of the old renderer, and
    // with it of the old picture.
    window->SetPreviewCell(0, wxString());
    EXPECT_EQ(first->GetRefCount(), 1);
    first->DecRef();
}

// Row 0's output path is built from the record's own fields. No file exists there, yet the window
// reports it taken, while an unrelated path in the same folder is free.
TEST_F(TaskWindow, ATaskWithoutItsFileYetStillClaimsItsName) {
    const DownloadUserData* a = window->GetRows()[0];
    const wxString path = TaskOutputPath(a->outputDir, a->name, a->type, a->suffix);
    EXPECT_FALSE(wxFileName::FileExists(path));
    EXPECT_TRUE(window->IsOutputPathTaken(path));
    EXPECT_FALSE(window->IsOutputPathTaken(out.Path("other640x360 mp4.mp4")));
}

// The script waits for the New Task dialog, id 1007, and clicks the button with id 1006. The New
// command, 2013, must then leave three rows, an empty Url and the config file byte for byte as
// before.
TEST_F(TaskWindow, CancellingTheNewTaskDialogAddsNoRowAndStoresNothing) {
    const std::string before = apptest::ReadFile(run.configFile());
    apptest::ModalScript script;
    script.Then(
        "the New Task dialog", [] { return wxWindow::FindWindowById(1007) != nullptr; },
        [] { apptest::ClickButton(wxWindow::FindWindowById(1006)); });
    script.Begin();
    wxCommandEvent newTask(wxEVT_MENU, 2013);
    window->GetEventHandler()->ProcessEvent(newTask);
    // An empty failure means the dialog appeared and the click ran within the script's time.
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(wxWindow::FindWindowById(1007), nullptr) << "the dialog outlived its opener";
    EXPECT_EQ(window->GetItemCount(), 3);
    EXPECT_TRUE(window->GetInfo().Url.empty());
    EXPECT_EQ(apptest::ReadFile(run.configFile()), before);
}

}  // namespace
