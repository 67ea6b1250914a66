// The main frame as start-up builds it: the default configuration of a first
// run, the skinned layout, the columns, the restored tasks and the close
// confirmation.
#include "src/window/toplevel/main_frame.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/renderer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_option.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/foundation/image_util.h"
#include "src/jobs/download_pool.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/popup_menu_calls.h"
#include "src/window/base/pv_piece_window.h"
#include "src/window/toplevel/dialog_keys.h"
#include "src/window/toplevel/download_radio_bar.h"
#include "src/window/toplevel/kb_about_dialog.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_app.h"
#include "src/window/toplevel/rvo_progress_dialog.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "src/window/toplevel/setting_proxy.h"
#include "src/window/toplevel/web_page_opener.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/folder_chooser_input.h"
#include "tests/window/toplevel/shown_menus.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::ConfigText;
using apptest::DrawCell;
using apptest::DrawPictureCell;
using apptest::ExpectMessage;
using apptest::ProgramRun;
using apptest::SameImage;
using apptest::SeenMessage;

VideoInfo Task(const wxString& name, const wxString& process, const wxString& output,
               const wxString& image = wxString()) {
    VideoInfo t = apptest::SavedTask(name, process, output);
    t.Image = image;
    return t;
}

TEST(MainFrameStart, FirstRunWritesTheDefaultConfigurationAndLaysTheSkinOut) {
    ProgramRun run;
    ASSERT_FALSE(wxFileName::FileExists(run.configFile()));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);

    const std::string config = apptest::ReadFile(run.configFile());
    EXPECT_NE(config.find("<video-info>"), std::string::npos) << config;
    EXPECT_NE(config.find("tasknum=\"5\""), std::string::npos) << config;
    EXPECT_TRUE(apptest::StoredTasks(run.configFile()).empty());

    EXPECT_EQ(frame->GetId(), 2000);
    EXPECT_EQ(frame->GetTitle(), GetProductAlias());
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(frame->HasFlag(wxCAPTION) && frame->HasFlag(wxCLOSE_BOX));

    // The client area holds exactly the background panel: the picture
    // without its rightmost 6 columns.
    const wxSize picture =
        ImageUtil::GetBitmapResource("image/base/background.png", wxBITMAP_TYPE_PNG).GetSize();
    ASSERT_EQ(picture, wxSize(866, 560));
    EXPECT_EQ(frame->GetClientSize(), wxSize(860, 560));
    EXPECT_EQ(frame->GetBackgroundPanel()->GetId(), 2005);
    EXPECT_EQ(frame->GetBackgroundPanel()->GetRect(), wxRect(0, 0, 860, 560));

    // The areas at the layout file's rectangles; the task window right below
    // the toolbar and one pixel shorter than its rectangle.
    struct Area {
        wxWindow* window;
        int id;
        wxRect rect;
    };
    const std::vector<Area> areas = {
        {frame->GetKbToolBar(), 2003, wxRect(0, 0, 860, 64)},
        {frame->GetRadioBar(), 2004, wxRect(12, 76, 174, 74)},
        {frame->GetTaskWindow(), 2006, wxRect(199, 64, 661, 495)},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.id);
        EXPECT_EQ(a.window->GetId(), a.id);
        EXPECT_EQ(a.window->GetParent(), frame->GetBackgroundPanel());
        EXPECT_EQ(a.window->GetRect(), a.rect);
    }
    GmGrid* grid = frame->GetTaskWindow()->GetGrid();
    EXPECT_EQ(grid->GetId(), 2012);
    EXPECT_EQ(grid->GetRect(), wxRect(0, 0, 661, 495));

    const char* const titles[] = {"Status", "Preview", "Name", "Process"};
    const int widths[] = {45, 65, 180, 318};
    ASSERT_EQ(grid->GetNumberCols(), 4);
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(grid->GetColLabelValue(col), titles[col]);
        EXPECT_EQ(grid->GetColSize(col), widths[col]) << titles[col];
    }
    EXPECT_EQ(grid->GetNumberRows(), 0);
    // Native column labels take the native header's height.
    EXPECT_EQ(grid->GetColLabelSize(), wxRendererNative::Get().GetHeaderButtonHeight(grid));
    EXPECT_EQ(grid->GetRowLabelSize(), 20);
    EXPECT_EQ(frame->GetTaskWindow()->GetDrawProgressColumn(), 3);
    EXPECT_EQ(frame->GetTaskWindow()->GetCurrentRow(), -1);
    EXPECT_TRUE(frame->GetTaskWindow()->GetInfo().Url.empty());

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    EXPECT_EQ(bar->GetLabel(505), "Setting");
    EXPECT_EQ(bar->GetLabel(504), "Check for Update");
    EXPECT_EQ(bar->GetLabel(wxID_ABOUT), "About " + GetWholeProductAlias());
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);

    EXPECT_EQ(kDownloadThreadPool.size(), 5u);
    EXPECT_NE(kDownloadService, nullptr);

    // Centred on the screen.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect outer = frame->GetRect();
    EXPECT_NEAR(outer.x, screen.x + (screen.width - outer.width) / 2, 2);
    EXPECT_NEAR(outer.y, screen.y + (screen.height - outer.height) / 2, 2);
}

// Starts `run` from a copy of the install folder, made in `install`, whose
// layout file holds `areas` (the toolbar's, the view switch bar's and the
// task window's rectangles).
MainFrameZARODIVORUZAZ* StartWithLayout(ProgramRun& run, const apptest::TempDir& install,
                                        const std::string& areas) {
    apptest::CopyInstallFolder(install.path());
    apptest::WriteFile(
        install.Path("Themes/face.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<face>\n" + areas + "</face>\n");
    run.UseInstallFolder(install.path());
    return run.Start();
}

TEST(MainFrameStart, TaskWindowSitsBelowTheToolbarWhateverTheLayoutSaysOfItsTop) {
    apptest::TempDir install;
    ProgramRun run;
    MainFrameZARODIVORUZAZ* frame =
        StartWithLayout(run, install,
                        "  <toolbar x=\"0\" y=\"0\" width=\"860\" height=\"70\"/>\n"
                        "  <radiobar x=\"10\" y=\"80\" width=\"174\" height=\"74\"/>\n"
                        "  <selectwidow x=\"210\" y=\"100\" width=\"640\" height=\"400\"/>\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetKbToolBar()->GetRect(), wxRect(0, 0, 860, 70));
    EXPECT_EQ(frame->GetRadioBar()->GetRect(), wxRect(10, 80, 174, 74));
    EXPECT_EQ(frame->GetTaskWindow()->GetRect(), wxRect(210, 70, 640, 399));
}

// Rectangles far outside the background picture (866 x 560) are clipped to
// it: the program starts as usual, every area inside the picture.
TEST(MainFrameStart, AbsurdLayoutRectanglesAreClippedToTheBackgroundPicture) {
    apptest::TempDir install;
    ProgramRun run;
    MainFrameZARODIVORUZAZ* frame =
        StartWithLayout(run, install,
                        "  <toolbar x=\"0\" y=\"0\" width=\"30000\" height=\"64\"/>\n"
                        "  <radiobar x=\"-20000\" y=\"-20000\" width=\"30000\" height=\"30000\"/>\n"
                        "  <selectwidow x=\"199\" y=\"64\" width=\"30000\" height=\"30000\"/>\n");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShownOnScreen());
    EXPECT_EQ(frame->GetClientSize(), wxSize(860, 560));
    EXPECT_EQ(frame->GetKbToolBar()->GetRect(), wxRect(0, 0, 866, 64));
    EXPECT_EQ(frame->GetRadioBar()->GetRect(), wxRect(0, 0, 866, 560));
    EXPECT_EQ(frame->GetTaskWindow()->GetRect(), wxRect(199, 64, 667, 495));
}

// Without a readable skin the program says which file it could not read, once,
// and starts all the same.
TEST(MainFrameStart, UnreadableSkinIsNamedInOneMessageAndTheProgramGoesOn) {
    const struct {
        const char* name;
        std::function<void(const wxString& archive)> spoil;
    } cases[] = {
        {"missing", [](const wxString& archive) { wxRemoveFile(archive); }},
        {"not a zip", [](const wxString& archive) { apptest::WriteFile(archive, "not a zip"); }},
        {"no background picture",
         [](const wxString& archive) {
             wxFFileOutputStream file(archive);
             wxZipOutputStream zip(file);
             zip.PutNextEntry("image/base/other.png");
             zip.Write("x", 1);
             zip.Close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TempDir install;
        apptest::CopyInstallFolder(install.path());
        const wxString archive = install.Path("Themes/default.zip");
        c.spoil(archive);
        ProgramRun run;
        run.UseInstallFolder(install.path());
        apptest::CatchMessageBoxes boxes;
        MainFrameZARODIVORUZAZ* frame = run.Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsShown());
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, "The skin file \"" + archive +
                                          "\" could not be read, so the program's pictures are "
                                          "missing. Please install the program again.");
        EXPECT_EQ(boxes.seen[0].caption, GetDialogTitle());
    }
}

TEST(MainFrameStart, AFailedAssertionGoesToTheLogAndShowsNoBox) {
    // The toolkit's debug build would stop in a box of its own, holding a
    // close, a logout or a start behind it.
    ProgramRun run;
    ASSERT_NE(run.Start(), nullptr);
    const wxAssertHandler_t previous = wxSetAssertHandler(LogToolkitAssertion);
    {
        apptest::NoDialogExpected noBox;
        wxFAIL_MSG("the test's own failed check");
    }
    wxSetAssertHandler(previous);
    const std::string log = apptest::ReadFile(FileUtil::GetLogFilePath());
    EXPECT_NE(log.find("the test's own failed check"), std::string::npos) << log;
    EXPECT_NE(log.find("main_frame_test.cpp("), std::string::npos) << log;
    EXPECT_TRUE(run.RequestClose());
}

// The log writer's clock, failing a check of its own: the assertion's
// handler writes to the log in turn, from inside the writer.
wxDateTime ClockThatFailsACheck() {
    wxFAIL_MSG("the log clock's own failed check");
    return wxDateTime::Now();
}

TEST(MainFrameStart, AnAssertionInsideTheLogWriterOrOnAnyThreadWaitsForNothing) {
    ProgramRun run;
    ASSERT_NE(run.Start(), nullptr);
    const wxAssertHandler_t previous = wxSetAssertHandler(LogToolkitAssertion);
    constexpr int kWorkers = 4;
    auto done = std::async(std::launch::async, [] {
        FileUtil::SetLogClock(ClockThatFailsACheck);
        FileUtil::WriteToLogFile("an entry whose clock fails a check\n");
        // The handler's own entry, whose clock fails a check in turn.
        wxFAIL_MSG("a check that fails while the clock fails one");
        FileUtil::SetLogClock(nullptr);
        std::vector<std::thread> workers;
        for (int i = 0; i < kWorkers; ++i)
            workers.emplace_back([i] { wxFAIL_MSG(wxString::Format("worker %d's check", i)); });
        for (auto& worker : workers) worker.join();
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The writer waits for itself for good, and with it every later entry.
        std::fprintf(stderr, "An assertion inside the log writer waits for good.\n");
        std::_Exit(1);
    }
    wxSetAssertHandler(previous);
    const std::string log = apptest::ReadFile(FileUtil::GetLogFilePath());
    EXPECT_NE(log.find("an entry whose clock fails a check"), std::string::npos) << log;
    EXPECT_NE(log.find("a check that fails while the clock fails one"), std::string::npos) << log;
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_NE(log.find("worker " + std::to_string(i) + "'s check"), std::string::npos) << log;
    }
    EXPECT_TRUE(run.RequestClose());
}

// Preview pictures that no saved task shows are left-overs of lookups whose
// task was never added: start-up removes them.
TEST(MainFrameStart, StartRemovesPreviewsNoSavedTaskShows) {
    ProgramRun run;
    const wxString pictures = apptest::UserDir(run.dataHome()) + "/TempJpg";
    ASSERT_TRUE(wxFileName::Mkdir(pictures + "/folder", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* name : {"1001.jpeg", "1002.jpeg", "1003.jpeg"}) {
        apptest::WriteFile(pictures + "/" + name, "JPEG");
    }
    apptest::TempDir out;
    run.WriteConfig(ConfigText(
        out.path(), "", "",
        {Task("A", "10:Pause", out.path(), pictures + "/1002.jpeg"), Task("B", "", out.path())}));
    ASSERT_NE(run.Start(), nullptr);
    EXPECT_FALSE(wxFileExists(pictures + "/1001.jpeg"));
    EXPECT_TRUE(wxFileExists(pictures + "/1002.jpeg"));
    EXPECT_FALSE(wxFileExists(pictures + "/1003.jpeg"));
    EXPECT_TRUE(wxDirExists(pictures + "/folder"));
}

// Answers any modal dialog of type T with Cancel instead of showing it.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
  protected:
    int OnInvoked(T*) const override { return wxID_CANCEL; }
};

std::vector<wxString> gOpenedPages;

TEST(MainFrameStart, MenuItemsLeadToTheirDialogsAndPages) {
    ProgramRun run;
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    auto menu = [frame](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame->GetMenuBar()->FindItem(id)->GetMenu());
        frame->GetEventHandler()->ProcessEvent(command);
    };
    wxTEST_DIALOG(menu(505), ExpectDialog<SettingProxy>().Describe("System Settings"));
    wxTEST_DIALOG(menu(504), ExpectDialog<RvoProgressDialog>().Describe("update dialog"));
    wxTEST_DIALOG(menu(wxID_ABOUT), ExpectDialog<KbAboutDialog>().Describe("About box"));

    gOpenedPages.clear();
    SetWebPageOpener([](const wxString& page) { gOpenedPages.push_back(page); });
    menu(500);
    menu(503);
    SetWebPageOpener(nullptr);
    ASSERT_EQ(gOpenedPages.size(), 2u);
    EXPECT_EQ(gOpenedPages[0], kOption->helpUrl);
    EXPECT_EQ(gOpenedPages[1], kOption->supportUrl);
    EXPECT_FALSE(kOption->helpUrl.empty());
}

// One restored row: what its Process gives back.
struct RestoredCase {
    const char* process;
    const char* status;  // the record's status word
    int percent;
    const char* text;
};

TEST(MainFrameStart, SavedTasksComeBackPausedOrFinishedAndNeverStartByThemselves) {
    ProgramRun run;
    apptest::TempDir out;
    const std::vector<RestoredCase> cases = {
        {"100:Finished", "Finished", 100, "Finished"},
        {"37:1.5MB / 4.0MB", "Pause", 37, "1.5MB / 4.0MB"},
        {"", "Pause", 0, "Analyzing..."},
        {"abc:Pause", "Pause", 0, "Pause"},
        {"55:Finished", "Finished", 55, "Finished"},
        {"12:3.0KB / 25.0KB, 1.0KB/s, 22 seconds remaining", "Pause", 12,
         "3.0KB / 25.0KB, 1.0KB/s, 22 seconds remaining"},
    };
    // A preview picture on disk for the first task; the others have none.
    wxImage picture(120, 90);
    picture.SetRGB(wxRect(0, 0, 120, 90), 20, 160, 90);
    ASSERT_TRUE(picture.SaveFile(out.Path("preview.png"), wxBITMAP_TYPE_PNG));

    std::vector<VideoInfo> tasks;
    for (size_t i = 0; i < cases.size(); ++i) {
        tasks.push_back(Task(wxString::Format("task%zu", i), cases[i].process, out.path(),
                             i == 0 ? out.Path("preview.png") : wxString()));
    }
    run.WriteConfig(ConfigText(out.path(), "", "", tasks));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    GmGrid* grid = window->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(cases.size()));
    ASSERT_EQ(window->GetRows().size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string("Process \"") + cases[i].process + "\"");
        const int row = static_cast<int>(i);
        DownloadUserData* record = window->GetRows()[i];
        EXPECT_EQ(record->GetStatus(), cases[i].status);
        EXPECT_EQ(record->row.load(), row);
        EXPECT_EQ(record->owner, window);
        EXPECT_FALSE(IsDownloadJobRunning(record));
        EXPECT_EQ(grid->GetRowSize(row), 50);
        EXPECT_EQ(grid->GetCellValue(row, kNameColumn), tasks[i].Name + tasks[i].Type);
        EXPECT_EQ(window->GetSourcePath(row), tasks[i].Name + tasks[i].Type);
        EXPECT_EQ(apptest::ProgressPercent(window, row), cases[i].percent);
        EXPECT_EQ(apptest::ProgressText(window, row), cases[i].text);
        wxBitmap* icon = wxString(cases[i].status) == "Finished" ? window->GetFinishIcon()
                                                                 : window->GetPauseIcon();
        EXPECT_TRUE(SameImage(DrawCell(grid, row, kStatusColumn),
                              DrawPictureCell(grid, row, kStatusColumn, icon)));
        for (int col = 0; col < 4; ++col) EXPECT_TRUE(grid->IsReadOnly(row, col));
    }
    EXPECT_EQ(window->CountDownloading(), 0);
    EXPECT_EQ(window->GetCurrentRow(), static_cast<int>(cases.size()) - 1);

    // The saved picture scaled to 60 x 45; a task without one shows the
    // skin's default picture.
    std::unique_ptr<wxBitmap> preview(
        ImageUtil::GetBitmapVideoPreview(out.Path("preview.png"), wxBITMAP_TYPE_ANY));
    std::unique_ptr<wxBitmap> fallback(
        ImageUtil::GetBitmapResourceP("image/base/default-image.png", wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(SameImage(DrawCell(grid, 0, kPreviewColumn),
                          DrawPictureCell(grid, 0, kPreviewColumn, preview.get())));
    EXPECT_TRUE(SameImage(DrawCell(grid, 1, kPreviewColumn),
                          DrawPictureCell(grid, 1, kPreviewColumn, fallback.get())));

    // Closing with paused and finished rows only asks nothing.
    {
        apptest::NoDialogExpected none;
        EXPECT_TRUE(run.RequestClose());
    }
    run.Finish();
    EXPECT_EQ(apptest::StoredProcesses(run.configFile()).size(), cases.size());
}

TEST(MainFrameStart, TheStoredTaskLimitSizesTheDownloadPoolAtStart) {
    struct Case {
        const char* name;
        const char* setting;  // the tasknum attribute as stored, or none
        std::size_t workers;
    };
    const Case cases[] = {
        {"a stored limit of 2", "tasknum=\"2\"", 2},
        {"the largest limit", "tasknum=\"10\"", 10},
        {"the default file's 5", "tasknum=\"5\"", 5},
        {"no limit stored", "", 5},
        {"no number", "tasknum=\"many\"", 5},
        {"a limit beyond the dialog's range", "tasknum=\"40\"", 5},
    };
    testsupport::FakeNetwork net;
    apptest::TempDir out;
    std::vector<VideoInfo> tasks;
    for (const char* name : {"one", "two", "three"}) {
        VideoInfo t = Task(name, "1:1.0KB / 4.0MB", out.path());
        testsupport::FakeResponse slow = testsupport::FakeResponse::Generated(4 * 1024 * 1024);
        slow.bytesPerSecond = 64 * 1024;
        net.ServePath("media.fixture.example", std::string("/") + name, slow);
        tasks.push_back(t);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        std::string config = ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()), tasks);
        const std::string stock = "tasknum=\"5\"";
        ASSERT_NE(config.find(stock), std::string::npos);
        config.replace(config.find(stock), stock.size(), c.setting);
        run.WriteConfig(config);
        MainFrameZARODIVORUZAZ* frame = run.Start();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(kDownloadThreadPool.size(), c.workers);
        if (c.workers != 2) continue;

        // Three tasks started at once: two download, the third waits.
        net.ClearRequests();
        SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
        wxCommandEvent startAll(wxEVT_MENU, 2019);
        window->GetEventHandler()->ProcessEvent(startAll);
        EXPECT_TRUE(testsupport::WaitFor([&] { return net.HttpRequests().size() >= 2; }));
        testsupport::Settle(700);
        EXPECT_EQ(net.HttpRequests().size(), 2u);
        wxCommandEvent pauseAll(wxEVT_MENU, 2020);
        window->GetEventHandler()->ProcessEvent(pauseAll);
        EXPECT_TRUE(testsupport::WaitFor([] {
            return kDownloadThreadPool.active() == 0 && kDownloadThreadPool.pending() == 0;
        }));
    }
}

TEST(MainFrameStart, ClosingWithOnlyFinishedAndFailedRowsAsksNothing) {
    // A failed task keeps the status "Downloading", but nothing downloads.
    testsupport::FakeNetwork net;
    net.ServePath("media.fixture.example", "/broken", testsupport::FakeResponse::Error(404));
    apptest::TempDir out;
    ProgramRun run;
    run.WriteConfig(
        ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()),
                   {Task("done", "100:Finished", out.path()), Task("broken", "", out.path())}));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    window->GetGrid()->SelectRow(1);
    wxCommandEvent start(wxEVT_MENU, 2014);
    window->GetEventHandler()->ProcessEvent(start);
    ASSERT_TRUE(testsupport::WaitFor([&] { return apptest::ProgressText(window, 1) == "Fail"; }));
    ASSERT_EQ(window->GetRows()[1]->GetStatus(), kDownloading);
    EXPECT_EQ(window->CountDownloading(), 0);
    apptest::NoDialogExpected none;
    EXPECT_TRUE(run.RequestClose());
}

// A running download for the close tests: a task added as "Downloading"
// whose file the fake site sends slowly.
class MainFrameClose : public testing::Test {
  protected:
    static constexpr std::uint64_t kSize = 4 * 1024 * 1024;

    void SetUp() override {
        net.ServePath("media.fixture.example", "/slow", Slow());
        run.WriteConfig(ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()),
                                   {Task("done", "100:Finished", out.path())}));
        frame = run.Start();
        ASSERT_NE(frame, nullptr);
        window = frame->GetTaskWindow();
        VideoInfo running = Task("running", "", out.path());
        running.Url = "http://media.fixture.example/slow";
        kConfig->SetLastVideoInfo(running);
        wxArrayString fields;
        for (const wxString& f :
             {running.Website, running.Url, running.Name, running.Image, running.Process,
              running.Output, running.Type, running.Suffix, kDownloading}) {
            fields.Add(f);
        }
        window->Append(fields);
        record = window->GetRows().back();
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return apptest::ProgressPercent(window, 1) >= 1; }, 20000))
            << "the download never got going: " << apptest::ProgressText(window, 1);
    }

    static testsupport::FakeResponse Slow() {
        testsupport::FakeResponse r = testsupport::FakeResponse::Generated(kSize);
        r.bytesPerSecond = 400 * 1024;
        return r;
    }

    wxString FilePath() const { return out.Path("running640x360 mp4.mp4"); }

    testsupport::FakeNetwork net;
    apptest::TempDir out;
    ProgramRun run;
    MainFrameZARODIVORUZAZ* frame = nullptr;
    SelectWindowDOWNLOAD* window = nullptr;
    DownloadUserData* record = nullptr;
};

TEST_F(MainFrameClose, CancelKeepsTheProgramAndItsDownloadRunning) {
    SeenMessage seen;
    wxTEST_DIALOG(frame->Close(false), ExpectMessage(wxID_CANCEL, &seen));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "The file is downloading, do you want to exit this program?");
    EXPECT_EQ(seen.caption, GetProductAlias());
    EXPECT_TRUE(seen.style & wxCANCEL_DEFAULT);
    EXPECT_TRUE(seen.style & wxICON_INFORMATION);

    testsupport::Settle(200);
    ASSERT_TRUE(run.IsOpen());
    EXPECT_FALSE(kConvertBreakForClose.load());
    const int before = apptest::ProgressPercent(window, 1);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return apptest::ProgressPercent(window, 1) > before; }, 10000))
        << "the download stopped after Cancel";
}

TEST_F(MainFrameClose, OkStopsTheDownloadsWaitsForThePoolAndKeepsThePartialProgress) {
    SeenMessage seen;
    wxTEST_DIALOG(frame->Close(false), ExpectMessage(wxID_OK, &seen));
    EXPECT_TRUE(seen.shown);
    // The close handler returns only after every job has returned.
    EXPECT_EQ(kDownloadThreadPool.active(), 0u);
    EXPECT_EQ(kDownloadThreadPool.pending(), 0u);
    ASSERT_TRUE(testsupport::WaitFor([this] { return !run.IsOpen(); }));
    run.Finish();

    const std::vector<wxString> stored = apptest::StoredProcesses(run.configFile());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "100:Finished");
    long percent = -1;
    EXPECT_TRUE(stored[1].BeforeFirst(':').ToLong(&percent)) << stored[1];
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    // The bytes on disk are the first bytes of the file, nothing else.
    const std::string partial = apptest::ReadFile(FilePath());
    ASSERT_FALSE(partial.empty());
    ASSERT_LT(partial.size(), kSize);
    EXPECT_EQ(partial, testsupport::GeneratedBody(0, partial.size()));

    // The next start shows the task again, paused at its stored progress.
    frame = run.Start();
    ASSERT_NE(frame, nullptr);
    window = frame->GetTaskWindow();
    ASSERT_EQ(window->GetRows().size(), 2u);
    EXPECT_EQ(window->GetRows()[1]->GetStatus(), kDownloadPause);
    EXPECT_EQ(apptest::ProgressPercent(window, 1), percent);
    EXPECT_EQ(apptest::ProgressText(window, 1), stored[1].AfterFirst(':'));
}

TEST_F(MainFrameClose, ALaterStartIsShownNothingFromTheMomentTheCloseAsks) {
    // The answer to the close's question may end the program: a later start
    // told meanwhile that it runs would end as well, and nothing would run.
    bool shownWhileAsking = true;
    const auto askAsALaterStart = [&] { shownWhileAsking = ShowMainFrameToLaterStart(); };
    SeenMessage seen;
    wxTEST_DIALOG(frame->Close(false), ExpectMessage(wxID_CANCEL, &seen, askAsALaterStart));
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(shownWhileAsking) << "while the close box's question was open";
    EXPECT_TRUE(ShowMainFrameToLaterStart()) << "Cancel keeps the program running";

    shownWhileAsking = true;
    seen = SeenMessage();
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(quit),
                  ExpectMessage(wxID_OK, &seen, askAsALaterStart));
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(shownWhileAsking) << "while the quit key's question was open";
    EXPECT_FALSE(ShowMainFrameToLaterStart()) << "after OK";
    EXPECT_TRUE(testsupport::WaitFor([this] { return !run.IsOpen(); }));
}

// Ctrl+Q pressed over the main window with real keys, and what follows.
struct QuitCase {
    const char* name;
    bool pauseFirst;  // no download is left running
    int answer;       // to the close question; 0 when none may come
    bool closes;
};

class MainFrameQuitKey : public MainFrameClose, public testing::WithParamInterface<QuitCase> {};

TEST_P(MainFrameQuitKey, CtrlQTakesTheCloseBoxWay) {
    const QuitCase& c = GetParam();
    if (c.pauseFirst) {
        wxCommandEvent pauseAll(wxEVT_MENU, 2020);
        window->GetEventHandler()->ProcessEvent(pauseAll);
        ASSERT_EQ(window->CountDownloading(), 0);
    }
    // The keys go to the grid, whose own key handling takes every key its
    // cells see; a click below the rows gives it the focus. (Without a window
    // manager the keys go to the window under the pointer.)
    wxWindow* cells = window->GetGrid()->GetGridWindow();
    const wxRect area = cells->GetScreenRect();
    const wxPoint over(area.x + area.width / 2, area.GetBottom() - 20);
    wxUIActionSimulator sim;
    sim.MouseMove(over);
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxGetMousePosition() == over; }));
    sim.MouseClick();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus == cells || focus == window->GetGrid();
    }));

    SeenMessage seen;
    auto pressCtrlQ = [&] {
        sim.Char('q', wxMOD_CONTROL);
        testsupport::WaitFor([&] { return seen.shown || !run.IsOpen(); }, 10000);
    };
    if (c.answer != 0) {
        wxTEST_DIALOG(pressCtrlQ(), ExpectMessage(c.answer, &seen));
        EXPECT_EQ(seen.text, "The file is downloading, do you want to exit this program?");
    } else {
        apptest::NoDialogExpected quiet;
        pressCtrlQ();
    }
    EXPECT_EQ(testsupport::WaitFor([&] { return !run.IsOpen(); }, c.closes ? 20000 : 500),
              c.closes);
    if (!c.closes) {
        EXPECT_FALSE(kConvertBreakForClose.load()) << "Cancel keeps the downloads going";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MainFrameQuitKey,
    testing::Values(QuitCase{"DownloadRunningAnswerCancel", false, wxID_CANCEL, false},
                    QuitCase{"DownloadRunningAnswerOk", false, wxID_OK, true},
                    QuitCase{"NothingRunning", true, 0, true}),
    [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

TEST(MainFrameStalledClose, OkEndsADownloadWhoseServerNeverAnswers) {
    // The download waits for an answer that never comes, so the library has
    // no size to report; the close still stops it at the library's next call
    // (about a second) instead of at its own 60 s limit. The deadline only
    // keeps the test from hanging; the time is printed, not judged.
    testsupport::FakeNetwork net;
    testsupport::FakeResponse silent = testsupport::FakeResponse::Generated(1000);
    silent.neverAnswer = true;
    net.ServePath("media.fixture.example", "/silent", silent);
    apptest::TempDir out;
    ProgramRun run;
    run.WriteConfig(ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()),
                               {Task("silent", "", out.path())}));
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    window->GetGrid()->SelectRow(0);
    wxCommandEvent start(wxEVT_MENU, 2014);
    window->GetEventHandler()->ProcessEvent(start);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !net.HttpRequests().empty(); }));
    testsupport::Settle(1200);  // waiting for a while, not just begun

    SeenMessage seen;
    const auto ok = std::chrono::steady_clock::now();
    wxTEST_DIALOG(frame->Close(false), ExpectMessage(wxID_OK, &seen));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - ok);
    std::printf("closing with a download whose server never answers took %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_TRUE(seen.shown);
    EXPECT_LT(took.count(), 15000) << "ms from OK to the end of the close";
    EXPECT_EQ(kDownloadThreadPool.active(), 0u);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !run.IsOpen(); }));
    run.Finish();
    // Nothing was known of the file: its stored progress stays as it was.
    EXPECT_EQ(apptest::StoredProcesses(run.configFile()), std::vector<wxString>{""});
}

// The modal dialogs that are open, innermost last, and every message box
// that was shown, as the toolkit reports them to its hooks.
class DialogWatch : public wxModalDialogHook {
  public:
    DialogWatch() { Register(); }
    ~DialogWatch() override { Unregister(); }
    size_t OpenCount() const { return open.size(); }
    std::vector<wxString> messages;

  protected:
    int Enter(wxDialog* dialog) override {
        if (std::find(open.begin(), open.end(), dialog) == open.end()) open.push_back(dialog);
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog))
            messages.push_back(box->GetMessage());
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
    }

  private:
    std::vector<wxDialog*> open;
};

// An end signal that comes while the program shows a modal dialog, or
// several inside each other, or a right-click menu.
struct SignalCase {
    const char* name;
    int signal;
    // Queues the opening of the outer dialog; nothing when none is opened.
    std::function<void(MainFrameZARODIVORUZAZ*)> open;
    // Queues the opening of a dialog inside it, once it is open.
    std::function<void()> openInside;
    size_t depth;  // dialogs open when the signal comes
    // The signal waits until a lookup has asked for its page.
    bool lookupRunning = false;
    // Opens a menu, by a real click or key, once the dialog of `open` is up;
    // the signal comes while it is on the screen.
    std::function<void(MainFrameZARODIVORUZAZ*)> openMenu = nullptr;
    // The item then chosen from that menu: the signal comes while its
    // command runs, with `depth` dialogs open.
    const char* choose = nullptr;
    // The signal waits until the folder chooser (opened by `openInside`) is
    // on the screen, and when `workChooser` is set, until its keys and
    // clicks have made the chooser show a message box of its own that says
    // `chooserBox`.
    bool chooserShown = false;
    std::function<void()> workChooser = nullptr;
    const char* chooserBox = nullptr;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

void QueueToFrame(MainFrameZARODIVORUZAZ* frame, wxEventType type, int id = wxID_ANY) {
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(type, id));
}

// The menus of the signal cases, opened as a user opens them.
void RightClickFirstTask(MainFrameZARODIVORUZAZ* frame) {
    GmGrid* grid = frame->GetTaskWindow()->GetGrid();
    const wxRect cell = grid->CellToRect(0, kNameColumn);
    apptest::RightClickAt(grid->GetGridWindow(), grid->CalcScrolledPosition(wxPoint(
                                                     cell.x + 20, cell.y + cell.height / 2)));
}

void RightClickField(wxWindow* field) {
    if (field != nullptr) apptest::RightClickAt(field, wxPoint(20, field->GetClientSize().y / 2));
}

// A key pressed in the field, which has the focus; the pointer rests over it,
// as the keys go to the window under the pointer where no window manager runs.
void PressInField(wxWindow* field, int key, int modifiers) {
    if (field == nullptr) return;
    field->SetFocus();
    const wxPoint over = field->GetScreenRect().GetPosition() + wxPoint(20, 5);
    wxUIActionSimulator sim;
    sim.MouseMove(over);
    testsupport::WaitFor([&] { return wxGetMousePosition() == over; });
    sim.Char(key, modifiers);
}

SettingDialog* NewTaskDialog() {
    return dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
}

wxWindow* NewTaskAddressField() {
    SettingDialog* dialog = NewTaskDialog();
    return dialog != nullptr ? dialog->GetAddressField() : nullptr;
}

void OpenNewTask(MainFrameZARODIVORUZAZ* frame) { QueueToFrame(frame, wxEVT_SETTINGDIALOG_START); }

// The New Task dialog's folder button, clicked with the real pointer: the
// folder chooser opens in the folder of the dialog's folder field.
void ClickFolderButton() {
    SettingDialog* dialog = NewTaskDialog();
    if (dialog != nullptr) apptest::ClickWithMouse(wxWindow::FindWindowById(1004, dialog));
}

wxString NewTaskFolder() {
    SettingDialog* dialog = NewTaskDialog();
    return dialog != nullptr ? dialog->GetFolderField()->GetValue() : wxString();
}

// The ways a user makes the folder chooser show a message box of its own.
void TypeAFilesPath() {
    const wxString file = NewTaskFolder() + "/not-a-folder.txt";
    apptest::WriteFile(file, "");
    EXPECT_TRUE(apptest::TypeIntoFolderChooser(file));
}

void TypeAPathInAMissingFolder() {
    EXPECT_TRUE(apptest::TypeIntoFolderChooser(NewTaskFolder() + "/missing/inner"));
}

void CreateAFolderWithTooLongAName() {
    // Longer than a name may be (255 bytes) on any disk of the system's.
    EXPECT_TRUE(apptest::CreateFolderInFolderChooser(wxString('a', 300)));
}

wxWindow* SettingsPortField() {
    auto* dialog = dynamic_cast<SettingProxy*>(wxWindow::FindWindowById(1009));
    return dialog != nullptr ? dialog->GetPortField() : nullptr;
}

// A click on the menu bar's first title, Edit, at the left of the bar.
void ClickEditMenu(MainFrameZARODIVORUZAZ* frame) {
    const wxRect client = frame->GetClientRect();
    const wxPoint origin = frame->ClientToScreen(client.GetPosition());
    const wxPoint edit(origin.x + 15, frame->GetScreenPosition().y +
                                          (origin.y - frame->GetScreenPosition().y) / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(edit);
    testsupport::WaitFor([&] { return wxGetMousePosition() == edit; });
    sim.MouseClick();
}

// Asks every few milliseconds, as later starts of the program would, for
// the main window to be shown, and counts the times it was.
class LaterStarts : public wxTimer {
  public:
    void Notify() override {
        if (ShowMainFrameToLaterStart()) ++shown;
    }
    int shown = 0;
};

class MainFrameEndSignal : public MainFrameClose, public testing::WithParamInterface<SignalCase> {
  protected:
    void SetUp() override {
        // An update check that waits for an answer: its dialog refuses to
        // close meanwhile.
        testsupport::FakeResponse silent = testsupport::FakeResponse::Text("");
        silent.neverAnswer = true;
        net.ServePath("www.calverin.example", "/update/clipgrabber-update.xml", silent);
        // A video page that never answers: a lookup of it runs until it is
        // stopped.
        net.ServePath("www.youtube.com", "/watch", silent);
        MainFrameClose::SetUp();
        InstallEndSignalHandlers();
    }
    void TearDown() override { RemoveEndSignalHandlers(); }
};

// Looks every few seconds after the signal: a menu or a message box still
// on the screen is noted and taken away, so that a close that never reaches
// its loop does not hold the test. A right-click menu's call that waits with
// no menu left to end it can never return: the test program ends, failed.
class LeftOnTheScreen : public wxTimer {
  public:
    void Notify() override {
        if (apptest::MessageBoxShown()) {
            boxFound = true;
            apptest::CloseMessageBoxes();
        }
        if (apptest::MenuShown()) {
            menuFound = true;
            apptest::HideShownMenus();
        } else if (PopupMenuCalls::AnyRunning()) {
            std::fprintf(stderr, "A right-click menu's call waits for good, its menu gone.\n");
            std::_Exit(1);
        }
    }
    bool menuFound = false;
    bool boxFound = false;
};

TEST_P(MainFrameEndSignal, EndsTheOpenDialogsAndClosesWithoutAskingKeepingTheProgress) {
    const SignalCase& c = GetParam();
    DialogWatch watch;
    apptest::ModalScript script(20000);
    if (c.openInside) {
        script.Then(
            "the outer dialog", [&] { return watch.OpenCount() >= 1; },
            [&] { wxTheApp->CallAfter(c.openInside); });
    }
    if (c.workChooser) {
        // The chooser's own box runs a loop of its own too.
        script.Then("the folder chooser", apptest::FolderChooserShown,
                    [&] { wxTheApp->CallAfter(c.workChooser); });
    }
    if (c.openMenu) {
        // The menu runs a loop of its own: it is opened from the event
        // loop, not from inside the script's step.
        script.Then(
            "the dialog under the menu", [&] { return watch.OpenCount() >= (c.open ? 1u : 0u); },
            [&] { wxTheApp->CallAfter([&] { c.openMenu(frame); }); });
        if (c.choose != nullptr) {
            // Its command runs inside the menu's call: a question it asks
            // must not run inside the script's step either.
            script.Then("the menu", apptest::MenuShown, [&] {
                wxTheApp->CallAfter([&] { EXPECT_TRUE(apptest::ChooseFromShownMenu(c.choose)); });
            });
        }
    }
    // The main window must go only once every right-click menu's call has
    // returned: the call goes on in that window's code.
    bool menuCallRanAtTheEnd = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) menuCallRanAtTheEnd = PopupMenuCalls::AnyRunning();
        event.Skip();
    });
    LeftOnTheScreen leftOnTheScreen;
    // From the signal on, the program is ending: a later start must never be
    // told that it runs, not even before the event loop has handled the
    // signal, nor while the dialogs are being ended one by one.
    bool shownAfterTheSignal = true;
    LaterStarts laterStarts;
    const auto lookupAsked = [&] {
        for (const auto& r : net.HttpRequests())
            if (r.host == "www.youtube.com") return true;
        return false;
    };
    const bool menuStaysOpen = c.openMenu && c.choose == nullptr;
    script.Then(
        "the dialogs open",
        [&] {
            return watch.OpenCount() >= c.depth && (!c.lookupRunning || lookupAsked()) &&
                   (!menuStaysOpen || apptest::MenuShown()) &&
                   (!c.chooserShown || apptest::FolderChooserShown()) &&
                   (c.chooserBox == nullptr || apptest::MessageBoxShown(c.chooserBox));
        },
        [&] {
            std::raise(c.signal);
            shownAfterTheSignal = ShowMainFrameToLaterStart();
            laterStarts.Start(5);
            leftOnTheScreen.Start(5000);
        });
    script.Begin();
    if (c.open) c.open(frame);

    EXPECT_TRUE(testsupport::WaitFor([&] { return !run.IsOpen(); }, 15000))
        << "the program stayed open";
    laterStarts.Stop();
    leftOnTheScreen.Stop();
    EXPECT_EQ(script.Failure(), "");
    EXPECT_FALSE(leftOnTheScreen.menuFound) << "a menu stayed on the screen after the signal";
    EXPECT_FALSE(leftOnTheScreen.boxFound) << "a message box stayed on the screen after the signal";
    EXPECT_FALSE(apptest::MessageBoxShown());
    EXPECT_FALSE(apptest::MenuShown());
    EXPECT_FALSE(menuCallRanAtTheEnd) << "the main window went under a right-click menu's call";
    EXPECT_FALSE(shownAfterTheSignal) << "a request that came with the signal was answered";
    EXPECT_EQ(laterStarts.shown, 0) << "requests answered while the program was ending";
    EXPECT_EQ(watch.OpenCount(), 0u);
    const wxString question = "The file is downloading, do you want to exit this program?";
    const bool asked =
        std::find(watch.messages.begin(), watch.messages.end(), question) != watch.messages.end();
    EXPECT_EQ(asked, std::string(c.name) == "CloseQuestion") << "the close asked its question";
    EXPECT_EQ(kDownloadThreadPool.active(), 0u);
    run.Finish();

    const std::vector<wxString> stored = apptest::StoredProcesses(run.configFile());
    ASSERT_EQ(stored.size(), 2u);
    long percent = -1;
    EXPECT_TRUE(stored[1].BeforeFirst(':').ToLong(&percent)) << stored[1];
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
}

INSTANTIATE_TEST_SUITE_P(
    OpenDialogs, MainFrameEndSignal,
    testing::Values(
        SignalCase{"NoDialog", SIGTERM, nullptr, nullptr, 0},
        SignalCase{"CloseQuestion", SIGINT,
                   [](MainFrameZARODIVORUZAZ* f) { wxTheApp->CallAfter([f] { f->Close(false); }); },
                   nullptr, 1},
        SignalCase{"NewTask", SIGHUP,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_SETTINGDIALOG_START); },
                   nullptr, 1},
        SignalCase{"NewTaskLookingUpALink", SIGTERM,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_SETTINGDIALOG_START); },
                   [] {
                       auto* d = dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
                       if (d == nullptr) return;
                       d->GetAddressField()->ChangeValue("http://www.youtube.com/watch?v=silent");
                       PressButton(d->GetGetVideoButton());
                   },
                   1, true},
        SignalCase{"SystemSettings", SIGTERM,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_MENU, 505); }, nullptr, 1},
        SignalCase{"UpdateDialogWhileChecking", SIGTERM,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_MENU, 504); }, nullptr, 1},
        SignalCase{"MessageBox", SIGTERM,
                   // Download with no task selected says so in a message box.
                   [](MainFrameZARODIVORUZAZ* f) {
                       f->GetTaskWindow()->GetEventHandler()->QueueEvent(
                           new wxCommandEvent(wxEVT_MENU, 2014));
                   },
                   nullptr, 1},
        SignalCase{"MessageBoxOverNewTask", SIGTERM,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_SETTINGDIALOG_START); },
                   // Download with no address says so in a message box.
                   [] {
                       auto* d = dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
                       if (d != nullptr) PressButton(d->GetDownloadButton());
                   },
                   2},
        // Right-click menus, which run a loop of their own.
        SignalCase{"TaskMenu", SIGTERM, nullptr, nullptr, 0, false, RightClickFirstTask},
        SignalCase{"TaskMenuDeleteQuestion", SIGTERM, nullptr, nullptr, 1, false,
                   RightClickFirstTask, "Delete"},
        SignalCase{"AddressFieldMenu", SIGHUP,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_SETTINGDIALOG_START); },
                   nullptr, 1, false,
                   [](MainFrameZARODIVORUZAZ*) { RightClickField(NewTaskAddressField()); }},
        SignalCase{"AddressFieldMenuByShiftF10", SIGTERM,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_SETTINGDIALOG_START); },
                   nullptr, 1, false,
                   [](MainFrameZARODIVORUZAZ*) {
                       PressInField(NewTaskAddressField(), WXK_F10, wxMOD_SHIFT);
                   }},
        SignalCase{"SettingsFieldMenu", SIGINT,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_MENU, 505); }, nullptr, 1,
                   false, [](MainFrameZARODIVORUZAZ*) { RightClickField(SettingsPortField()); }},
        SignalCase{"SettingsFieldMenuByMenuKey", SIGHUP,
                   [](MainFrameZARODIVORUZAZ* f) { QueueToFrame(f, wxEVT_MENU, 505); }, nullptr, 1,
                   false,
                   [](MainFrameZARODIVORUZAZ*) {
                       PressInField(SettingsPortField(), WXK_MENU, wxMOD_NONE);
                   }},
        // The menu bar's menus run no loop of their own.
        SignalCase{"MenuBarMenu", SIGTERM, nullptr, nullptr, 0, false, ClickEditMenu},
        // The folder chooser of New Task, and the message boxes it shows by
        // itself, running their loop inside its own.
        SignalCase{"FolderChooser", SIGTERM, OpenNewTask, ClickFolderButton, 2, false, nullptr,
                   nullptr, true},
        SignalCase{"FolderChooserBoxOnlyFolders", SIGTERM, OpenNewTask, ClickFolderButton, 2, false,
                   nullptr, nullptr, true, TypeAFilesPath, "You may only select folders"},
        SignalCase{"FolderChooserBoxFolderNotCreated", SIGHUP, OpenNewTask, ClickFolderButton, 2,
                   false, nullptr, nullptr, true, CreateAFolderWithTooLongAName,
                   "The folder could not be created"},
        SignalCase{"FolderChooserBoxContentsNotShown", SIGINT, OpenNewTask, ClickFolderButton, 2,
                   false, nullptr, nullptr, true, TypeAPathInAMissingFolder,
                   "The folder contents could not be displayed"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

}  // namespace
