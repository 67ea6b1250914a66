// The New Task dialog: its layout, the address rule, the link lookup it
// starts (one at a time), the download rules and closing during a lookup.
#include "src/window/toplevel/setting_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/animate.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/foundation/app_util.h"
#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/jobs/job_states.h"
#include "src/jobs/rvo_get_video_info_command_event.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/base/rvo_observer.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/support/keyboard_input.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::ClickButton;
using apptest::ExpectMessage;
using apptest::SeenMessage;
using testsupport::FakeResponse;

// The address every lookup uses. The refusal test shows that another host, or this host in other
// letter case, is refused.
const char kWatchAddress[] = "http://www.youtube.com/watch?v=vid42";

// Read from the source tree on every call. SetUp asserts that it is not empty, so a missing
// fixture fails at once instead of showing up as a failed lookup.
std::string WatchPage() {
    return apptest::ReadFile(wxString(CLIP_TEST_SOURCE_DIR) +
                             "/tests/clipcore/fixtures/youtube_watch.html");
}

// Copies each handed-over task into `tasks`. The message is cast to VideoInfo, so the dialog must
// send nothing else to its observers.
class RecordingObserver : public RvoObserver {
  public:
    void AcceptMessage(RvoSubject*, void* message) override {
        tasks.push_back(*static_cast<VideoInfo*>(message));
    }
    std::vector<VideoInfo> tasks;
};

class NewTaskDialog : public testing::Test {
  protected:
    // Each test serves the watch page, writes a config whose last output folder is `out` and whose
    // proxy points at the fake network, then starts the program so the main frame can act as the
    // dialog's parent.
    void SetUp() override {
        ASSERT_FALSE(WatchPage().empty());
        net.ServePath("www.youtube.com", "/watch", FakeResponse::Text(WatchPage()));
        run.WriteConfig(
            apptest::ConfigText(out.path(), "127.0.0.1", std::to_string(net.Port()), {}));
        frame = run.Start();
        ASSERT_NE(frame, nullptr);
    }
    // Destroying the dialog is what removes the previews no task took, as
    // PreviewsNoTaskTookGoWithTheDialog shows.
    void TearDown() override { dialog.reset(); }

    // A dialog as the main frame makes it, not yet shown.
    SettingDialog* MakeDialog() {
        // Each call replaces, and so destroys, the previous dialog. Id 1007 is also the id the
        // tests use with FindWindowById to find the dialog the frame opened.
        dialog = std::make_unique<SettingDialog>();
        EXPECT_TRUE(dialog->Create(frame, 1007, "New Task"));
        // The observer receives the task when Download succeeds; the tests check `observer.tasks`
        // to see whether anything was handed over.
        dialog->AddObserver(&observer);
        return dialog.get();
    }

    // Presses get-video and waits until the lookup's end has been handled.
    bool LookUp(const wxString& address) {
        dialog->GetAddressField()->SetValue(address);
        ClickButton(dialog->GetGetVideoButton());
        // Returns false if the lookup is still running after 20 seconds; callers assert on it.
        return testsupport::WaitFor([this] { return !dialog->IsLookupRunning(); }, 20000);
    }

    // Keeps only fetches of the watch page's host, so preview and media downloads don't count as
    // lookups. The CONNECT that opens the tunnel is not among HTTP requests.
    std::vector<testsupport::RecordedRequest> PageRequests() const {
        std::vector<testsupport::RecordedRequest> pages;
        for (const auto& r : net.HttpRequests()) {
            if (r.host == "www.youtube.com") pages.push_back(r);
        }
        return pages;
    }

    testsupport::FakeNetwork net;
    apptest::TempDir out;
    apptest::ProgramRun run;
    MainFrameZARODIVORUZAZ* frame = nullptr;
    RecordingObserver observer;
    std::unique_ptr<SettingDialog> dialog;
};

TEST_F(NewTaskDialog, ControlsStandWhereTheLayoutPutsThem) {
    SettingDialog* d = MakeDialog();
    EXPECT_EQ(d->GetId(), 1007);
    EXPECT_EQ(d->GetAddressField()->GetPosition(), wxPoint(20, 30));
    EXPECT_EQ(d->GetGetVideoButton()->GetPosition(), wxPoint(325, 30));
    EXPECT_EQ(d->GetAnimation()->GetPosition(), wxPoint(40, 115));
    // The animation stays hidden until a lookup starts.
    EXPECT_FALSE(d->GetAnimation()->IsShown());
    EXPECT_EQ(d->GetFolderField()->GetValue(), out.path()) << "the stored last output folder";
    // The folder can only be set through the chooser button, so its field is read-only.
    EXPECT_FALSE(d->GetFolderField()->IsEditable());

    // Download and cancel stand 20 apart, the cancel button 40 from the edge.
    const wxRect download = d->GetDownloadButton()->GetRect();
    const wxRect cancel = wxWindow::FindWindowById(1006, d)->GetRect();
    // With dialog width w and button width b, Download stands at w minus 2b minus 60: a 40 margin,
    // Cancel's width and a 20 gap. For example, w 450 and b 80 give x 230. This assumes both
    // buttons are equally wide.
    EXPECT_EQ(download.x, d->GetSize().x - 2 * download.width - 60);
    EXPECT_EQ(cancel.x - download.GetRight() - 1, 20);
    EXPECT_EQ(cancel.y, download.y);
    EXPECT_EQ(d->GetSize().x - cancel.GetRight() - 1, 40);
}

TEST_F(NewTaskDialog, AddressOfAnotherSiteIsRefusedBeforeAnyNetworkAccess) {
    SettingDialog* d = MakeDialog();
    // Each address is refused with a message before any request is sent: another site, the right
    // host in upper or mixed case, an empty field and a bare word with no scheme.
    for (const char* address :
         {"http://www.dailymotion.com/video/x7", "http://WWW.YOUTUBE.COM/watch?v=1",
          "http://www.YouTube.com/watch?v=1", "", "youtube"}) {
        SCOPED_TRACE(address);
        d->GetAddressField()->SetValue(address);
        SeenMessage seen;
        wxTEST_DIALOG(ClickButton(d->GetGetVideoButton()), ExpectMessage(wxID_OK, &seen));
        EXPECT_EQ(seen.text, "Please make sure the network is connected and the URL is available!");
        EXPECT_EQ(seen.caption, GetTitle());
        EXPECT_FALSE(d->IsLookupRunning());
        // After each refusal the flag reads 1, the same value it has once a lookup has ended in
        // the closing test.
        EXPECT_EQ(kThreadFinished[1].load(), 1);
    }
    // Gives any stray request 100 ms to arrive before checking that none did.
    testsupport::Settle(100);
    EXPECT_TRUE(net.Requests().empty());
}

TEST_F(NewTaskDialog, LookupFillsNameAndFormatsThroughTheSavedProxy) {
    SettingDialog* d = MakeDialog();
    d->Show();
    d->GetAddressField()->SetValue(kWatchAddress);
    ClickButton(d->GetGetVideoButton());
    // Started: the buttons wait, the animation plays.
    ASSERT_TRUE(testsupport::WaitFor([d] { return d->GetAnimation()->IsShown(); }));
    ASSERT_TRUE(testsupport::WaitFor([d] { return !d->IsLookupRunning(); }, 20000));

    EXPECT_TRUE(d->GetGetVideoButton()->IsEnabled());
    EXPECT_TRUE(d->GetDownloadButton()->IsEnabled());
    // When the lookup ends the animation stops but stays visible; the buttons come back.
    EXPECT_FALSE(d->GetAnimation()->IsPlaying());
    EXPECT_TRUE(d->GetAnimation()->IsShown());
    EXPECT_FALSE(d->GetNameField()->GetValue().empty());
    wxChoice* choice = d->GetFormatChoice();
    // One format entry per link found, and the first entry is selected, so Download without a
    // choice takes the first link.
    ASSERT_EQ(choice->GetCount(), d->GetLinks().size());
    ASSERT_GE(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "1280x720 mp4");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(d->GetExtensions()[0], ".mp4");
    EXPECT_EQ(d->GetLinks()[0],
              "http://media.fixture.example/videoplayback?id=vid42&itag=22&key=yt1&signature="
              "AB12.CD34");
    // The lookup saves the preview picture under the user folder's TempJpg directory; the task
    // carries that path.
    EXPECT_TRUE(
        d->GetTaskRecord().Image.StartsWith(apptest::UserDir(run.dataHome()) + "/TempJpg/"));

    const auto pages = PageRequests();
    // Exactly one page fetch, and it went through the CONNECT tunnel of the saved proxy.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].via, testsupport::Via::kConnect);
}

TEST_F(NewTaskDialog, GetVideoPressedWhileALookupRunsStartsNoSecondLookup) {
    FakeResponse slow = FakeResponse::Text(WatchPage());
    // At 2000 bytes per second the lookup runs long enough for two extra presses. One comes before
    // the start report is handled, one after the animation plays. The page must still be fetched
    // once.
    slow.bytesPerSecond = 2000;
    net.ServePath("www.youtube.com", "/watch", slow);
    SettingDialog* d = MakeDialog();
    d->GetAddressField()->SetValue(kWatchAddress);
    ClickButton(d->GetGetVideoButton());
    // Once before the start report is handled, once after.
    ClickButton(d->GetGetVideoButton());
    ASSERT_TRUE(testsupport::WaitFor([d] { return d->GetAnimation()->IsPlaying(); }));
    ClickButton(d->GetGetVideoButton());
    ASSERT_TRUE(testsupport::WaitFor([d] { return !d->IsLookupRunning(); }, 30000));
    EXPECT_EQ(PageRequests().size(), 1u);
    EXPECT_FALSE(d->GetNameField()->GetValue().empty());
}

TEST_F(NewTaskDialog, LookupThatFindsNothingSaysSoAndLeavesEverythingEmpty) {
    // A 404 page ends the lookup with a message. Its caption comes from GetDialogTitle, while the
    // refusal test expects GetTitle.
    net.ServePath("www.youtube.com", "/watch", FakeResponse::Error(404));
    SettingDialog* d = MakeDialog();
    SeenMessage seen;
    bool ended = false;
    d->GetAddressField()->SetValue(kWatchAddress);
    // wxTEST_DIALOG runs LookUp and expects exactly one message box during it, answered with OK.
    // `ended` records whether the lookup finished within LookUp's limit.
    wxTEST_DIALOG(ended = LookUp(kWatchAddress), ExpectMessage(wxID_OK, &seen));
    ASSERT_TRUE(ended);
    EXPECT_EQ(seen.text,
              "Please make sure the network is connected and the URL is available, try again!");
    EXPECT_EQ(seen.caption, GetDialogTitle());
    EXPECT_TRUE(d->GetNameField()->GetValue().empty());
    EXPECT_EQ(d->GetFormatChoice()->GetCount(), 0u);
    EXPECT_TRUE(d->GetLinks().empty());
    EXPECT_TRUE(d->GetGetVideoButton()->IsEnabled());
    EXPECT_TRUE(d->GetDownloadButton()->IsEnabled());

    SeenMessage click;
    // With no links found, Download asks for a lookup again and hands no task to the observer.
    wxTEST_DIALOG(ClickButton(d->GetDownloadButton()), ExpectMessage(wxID_OK, &click));
    EXPECT_EQ(click.text, "Please make sure the URL is available and click GetVideo button!");
    EXPECT_TRUE(observer.tasks.empty());
}

// A page title that names nothing (the library removes "?" from titles, so
// "???" comes out empty) ends as a lookup that found no title: the dialog
// says so, leaves the name to the user and refuses to download without one.
// The links it found stay offered.
TEST_F(NewTaskDialog, ATitleOfOnlyBlanksAndDotsEndsLikeATitleThatFiltersToNothing) {
    const std::string fixtureTitle = "<title>Cats: the movie? Part 1 - YouTube</title>";
    // Each title replaces the fixture's title. A name of only dots and blanks ends like an empty
    // title, yet the formats found stay offered (at least two).
    for (const char* title : {"???", "..", " . ", ".\t."}) {
        SCOPED_TRACE(title);
        std::string page = WatchPage();
        page.replace(page.find(fixtureTitle), fixtureTitle.size(),
                     std::string("<title>") + title + " - YouTube</title>");
        net.ServePath("www.youtube.com", "/watch", FakeResponse::Text(page));
        SettingDialog* d = MakeDialog();
        SeenMessage seen;
        bool ended = false;
        wxTEST_DIALOG(ended = LookUp(kWatchAddress), ExpectMessage(wxID_OK, &seen));
        ASSERT_TRUE(ended);
        EXPECT_EQ(seen.text,
                  "Please make sure the network is connected and the URL is available, try again!");
        EXPECT_TRUE(d->GetNameField()->GetValue().empty());
        EXPECT_GE(d->GetFormatChoice()->GetCount(), 2u);

        SeenMessage click;
        wxTEST_DIALOG(ClickButton(d->GetDownloadButton()), ExpectMessage(wxID_OK, &click));
        EXPECT_EQ(click.text, "Please make sure the URL is available and click GetVideo button!");
        EXPECT_TRUE(observer.tasks.empty());
        // Each title gets a fresh dialog, so no name or links carry over from the previous round.
        dialog.reset();
    }
}

// What download says for each missing entry, checked in the dialog's order.
TEST_F(NewTaskDialog, DownloadAsksForWhatIsMissingFirstAddressThenLookupThenFolder) {
    // The steps share one dialog and run in order, each keeping what earlier steps left. The
    // lookup of step three is still in force when the name becomes dots. The last step sets a real
    // name, so only the folder is missing.
    SettingDialog* d = MakeDialog();
    struct Step {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    const std::vector<Step> steps = {
        {"empty address", [d] { d->GetAddressField()->SetValue(""); }, "Please enter video URL!"},
        {"address but no lookup", [d] { d->GetAddressField()->SetValue(kWatchAddress); },
         "Please make sure the URL is available and click GetVideo button!"},
        {"lookup done, name emptied",
         [this, d] {
             // An ASSERT inside the lambda returns from the lambda only. A failed lookup is
             // recorded, but the loop goes on to the next steps.
             ASSERT_TRUE(LookUp(kWatchAddress));
             d->GetNameField()->SetValue("");
         },
         "Please make sure the URL is available and click GetVideo button!"},
        {"a name of only dots", [d] { d->GetNameField()->SetValue(".."); },
         "Please make sure the URL is available and click GetVideo button!"},
        {"a name of only blanks and dots", [d] { d->GetNameField()->SetValue(" . "); },
         "Please make sure the URL is available and click GetVideo button!"},
        {"no folder",
         [d] {
             d->GetNameField()->SetValue("clip");
             d->GetFolderField()->SetValue("");
         },
         "Please choose a output folder!"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.prepare();
        SeenMessage seen;
        wxTEST_DIALOG(ClickButton(d->GetDownloadButton()), ExpectMessage(wxID_OK, &seen));
        EXPECT_EQ(seen.text, step.message);
        EXPECT_EQ(seen.caption, GetDialogTitle());
    }
    EXPECT_TRUE(observer.tasks.empty());
}

TEST_F(NewTaskDialog, ChosenFolderMustExistAndBeWritableAndComesBackWithSlashes) {
    SettingDialog* d = MakeDialog();
    // Makes a/b inside `out`. The chooser below returns it spelled with a backslash, and the
    // dialog must store it with slashes: field and config both read out/a/b.
    wxFileName::Mkdir(out.Path("a/b"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);

    wxTEST_DIALOG(ClickButton(wxWindow::FindWindowById(1004, d)),
                  apptest::ExpectFolderChoice(out.path() + "/a\\b", nullptr));
    EXPECT_EQ(d->GetFolderField()->GetValue(), out.path() + "/a/b");
    EXPECT_EQ(kConfig->GetLastOutputDir(), out.path() + "/a/b");

    std::vector<wxString> refused = {out.Path("missing")};
    // The super-user is not refused for a read-only folder, so the locked case is only checked for
    // other users.
    if (geteuid() != 0) {  // the super-user may write anywhere
        wxFileName::Mkdir(out.Path("locked"));
        // Read and execute only, no write, so choosing it must be refused as unwritable.
        wxFileName(out.Path("locked")).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_EXECUTE);
        refused.push_back(out.Path("locked"));
    }
    for (const wxString& folder : refused) {
        SCOPED_TRACE(folder.utf8_string());
        SeenMessage seen;
        wxTEST_DIALOG(ClickButton(wxWindow::FindWindowById(1004, d)),
                      apptest::ExpectFolderChoice(folder, nullptr), ExpectMessage(wxID_OK, &seen));
        EXPECT_EQ(seen.text, "The folder is unwritable, please choose another one!");
        // A refused folder leaves both the field and the stored last output folder at the previous
        // choice.
        EXPECT_EQ(d->GetFolderField()->GetValue(), out.path() + "/a/b");
        EXPECT_EQ(kConfig->GetLastOutputDir(), out.path() + "/a/b");
    }

    // A chooser ended any other way changes nothing.
    wxTEST_DIALOG(ClickButton(wxWindow::FindWindowById(1004, d)),
                  apptest::ExpectFolderChoice(out.path(), nullptr, wxID_CANCEL));
    // Cancelling the chooser keeps the folder chosen before.
    EXPECT_EQ(d->GetFolderField()->GetValue(), out.path() + "/a/b");
}

// A program killed after the choice never reaches the write-back at exit:
// the chosen folder is in the file while the store still lives; a refused
// one leaves the file alone.
TEST_F(NewTaskDialog, ChosenFolderReachesTheFileAtOnce) {
    SettingDialog* d = MakeDialog();
    wxFileName::Mkdir(out.Path("chosen"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);

    wxTEST_DIALOG(ClickButton(wxWindow::FindWindowById(1004, d)),
                  apptest::ExpectFolderChoice(out.Path("chosen"), nullptr));
    const std::string written = apptest::ReadFile(run.configFile());
    // The config file must already contain last-output-dir with the chosen path while the program
    // still runs.
    EXPECT_NE(written.find("last-output-dir=\"" + out.Path("chosen").utf8_string() + "\""),
              std::string::npos)
        << written;

    SeenMessage seen;
    wxTEST_DIALOG(ClickButton(wxWindow::FindWindowById(1004, d)),
                  apptest::ExpectFolderChoice(out.Path("missing"), nullptr),
                  ExpectMessage(wxID_OK, &seen));
    // The refused choice leaves the file byte for byte as it was.
    EXPECT_EQ(apptest::ReadFile(run.configFile()), written);
}

TEST_F(NewTaskDialog, DownloadHandsTheChosenFormatToTheObserverAndEndsWith1005) {
    SettingDialog* d = MakeDialog();
    apptest::ModalScript script;
    // The steps run inside ShowModal: a lookup, then the second format and an edited name and
    // address, then Download. ShowModal returns 1005, and the task is built from the fields as
    // they are at Download, not as the lookup left them.
    script.Then("look up", [this] { LookUp(kWatchAddress); })
        .Then("pick the second format, edit the name",
              [d] {
                  d->GetFormatChoice()->SetSelection(1);
                  d->GetNameField()->SetValue("My clip");
                  // The address edited after the lookup goes with the task.
                  d->GetAddressField()->SetValue(wxString(kWatchAddress) + "&t=5");
              })
        .Then("download", [d] { ClickButton(d->GetDownloadButton()); });
    script.Begin();
    EXPECT_EQ(d->ShowModal(), 1005);
    EXPECT_EQ(script.Failure(), "");

    ASSERT_EQ(observer.tasks.size(), 1u);
    const VideoInfo& task = observer.tasks[0];
    EXPECT_EQ(task.Website, wxString(kWatchAddress) + "&t=5");
    EXPECT_EQ(task.Name, "My clip");
    EXPECT_EQ(task.Url, d->GetLinks()[1]);
    EXPECT_EQ(task.Type, "640x360 mp4");
    EXPECT_EQ(task.Suffix, ".mp4");
    EXPECT_EQ(task.Output, out.path());
    EXPECT_EQ(task.Image, d->GetTaskRecord().Image);
    // A new task has no progress text yet; the "100:Finished" stored for finished tasks is written
    // later.
    EXPECT_TRUE(task.Process.empty());
}

// The names of the files in a folder, sorted.
std::vector<std::string> FolderNames(const wxString& folder) {
    std::vector<std::string> names;
    wxDir dir(folder);
    wxString name;
    // Lists directories and hidden entries too, so a file that escaped into a subfolder or came
    // out hidden would show up.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name)) {
        names.push_back(name.utf8_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Finds the dialog the main frame opened by its id 1007; null when none is open.
SettingDialog* OpenNewTaskDialog() {
    return dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
}

// A name typed in the dialog goes through the same filter as a title from a
// page: whatever it says, the task's file is made inside the chosen folder.
TEST_F(NewTaskDialog, TypedNameLandsInsideTheChosenFolder) {
    net.ServePath("media.fixture.example", "/videoplayback", FakeResponse::Generated(2048));
    const wxString folder = out.Path("inner");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    // "../x" keeps the task name ".._x" but gives the file "_x": the slash becomes an underscore
    // and the leading dots are dropped from the file name only. "a/b" becomes "a_b"; the
    // characters U+0001 and U+FFFF are removed, giving "cd".
    const struct {
        wxString typed;
        wxString name;
        wxString file;  // the task keeps its name; its file is never hidden
    } cases[] = {
        {"../x", ".._x", "_x"},
        {"a/b", "a_b", "a_b"},
        {wxString("c") + wxUniChar(0x01) + "d" + wxUniChar(0xFFFF), "cd", "cd"},
    };
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.utf8_string());
        // The new task's row is the count before it was added.
        const int row = window->GetItemCount();
        apptest::ModalScript script(60000);
        script
            .Then(
                "the New Task dialog", [] { return OpenNewTaskDialog() != nullptr; },
                [] {
                    SettingDialog* d = OpenNewTaskDialog();
                    d->GetAddressField()->SetValue(kWatchAddress);
                    ClickButton(d->GetGetVideoButton());
                })
            .Then(
                "the lookup's result",
                [] {
                    SettingDialog* d = OpenNewTaskDialog();
                    return !d->IsLookupRunning() && !d->GetNameField()->GetValue().empty();
                },
                [&c, &folder] {
                    SettingDialog* d = OpenNewTaskDialog();
                    d->GetNameField()->SetValue(c.typed);
                    d->GetFolderField()->SetValue(folder);
                    ClickButton(d->GetDownloadButton());
                });
        script.Begin();
        // Toolbar New opens the dialog modally; the script then drives it from inside that modal
        // loop.
        ClickButton(frame->GetKbToolBar()->GetNewButton());
        ASSERT_TRUE(testsupport::WaitFor(
            [&script] { return script.Done() && OpenNewTaskDialog() == nullptr; }, 60000));
        ASSERT_EQ(script.Failure(), "");
        ASSERT_EQ(window->GetItemCount(), row + 1);
        EXPECT_EQ(window->GetRows()[row]->name.utf8_string(), c.name.utf8_string());
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return apptest::ProgressText(window, row) == "Finished"; }, 30000))
            << apptest::ProgressText(window, row);
        // The file name is the filtered name, then the format label, then the extension.
        expected.push_back((c.file + "1280x720 mp4.mp4").utf8_string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(folder), expected);
    // The output folder holds nothing but `inner`, so no file escaped upward.
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"inner"});
}

// The format label and the extension a page gives also become part of the
// file name: they pass the same filter as the name.
TEST_F(NewTaskDialog, FormatLabelAndExtensionFromThePageAreFilteredLikeTheName) {
    SettingDialog* d = MakeDialog();
    d->GetAddressField()->SetValue(kWatchAddress);
    // A made-up lookup result fed straight to GetVideoInfo with the dialog's id 1007 and status 1,
    // like the results ResultWithPicture builds.
    RvoGetVideoInfoCommandEvent result(wxEVT_REFRESH_VIDEOINFO, 1007);
    result.status = 1;
    result.title = "clip";
    result.urls.Add("http://media.fixture.example/videoplayback?id=1");
    // "../../up" with a vertical tab comes out as ".._.._up": slashes become underscores and the
    // control character goes. The extension "/x" comes out as "_x". The leading dots stay in the
    // task's type.
    result.formats.Add(wxString("../../up") + wxUniChar(0x0B));
    result.extensions.Add("/x");
    apptest::ModalScript script;
    script.Then("a result, then download", [d, &result] {
        d->GetVideoInfo(result);
        ClickButton(d->GetDownloadButton());
    });
    script.Begin();
    EXPECT_EQ(d->ShowModal(), 1005);
    EXPECT_EQ(script.Failure(), "");
    ASSERT_EQ(observer.tasks.size(), 1u);
    EXPECT_EQ(observer.tasks[0].Name, "clip");
    EXPECT_EQ(observer.tasks[0].Type, ".._.._up");
    EXPECT_EQ(observer.tasks[0].Suffix, "_x");
}

// A lookup result naming `picture`, with one link.
RvoGetVideoInfoCommandEvent ResultWithPicture(const wxString& picture) {
    RvoGetVideoInfoCommandEvent result(wxEVT_REFRESH_VIDEOINFO, 1007);
    result.status = 1;
    result.title = "clip";
    result.imagePath = picture;
    result.urls.Add("http://media.fixture.example/videoplayback?id=1");
    result.formats.Add("1280x720 mp4");
    result.extensions.Add(".mp4");
    return result;
}

// The preview pictures of the dialog's lookups go with the dialog, all but
// the one a confirmed task took; pictures of others stay.
TEST_F(NewTaskDialog, PreviewsNoTaskTookGoWithTheDialog) {
    // Cancel, id 1006, takes no task, so both lookups' previews go with the dialog. Download, id
    // 1005, hands over the second lookup's task, whose preview stays. The first preview goes
    // either way; the third file belongs to no lookup and must stay.
    const struct {
        const char* name;
        int endButton;
        bool secondTaken;
    } ends[] = {
        {"cancel", 1006, false},
        {"download", 1005, true},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        const wxString first = FileUtil::GetTempPngPath("1001");
        const wxString second = FileUtil::GetTempPngPath("1002");
        const wxString others = FileUtil::GetTempPngPath("999");
        // The content is a placeholder; only the files' existence is checked.
        for (const wxString& path : {first, second, others}) apptest::WriteFile(path, "JPEG");

        SettingDialog* d = MakeDialog();
        d->GetAddressField()->SetValue(kWatchAddress);
        apptest::ModalScript script;
        script.Then("two lookups, then the end", [d, &first, &second, &end] {
            RvoGetVideoInfoCommandEvent one = ResultWithPicture(first);
            d->GetVideoInfo(one);
            RvoGetVideoInfoCommandEvent two = ResultWithPicture(second);
            d->GetVideoInfo(two);
            ClickButton(wxWindow::FindWindowById(end.endButton, d));
        });
        script.Begin();
        d->ShowModal();
        EXPECT_EQ(script.Failure(), "");
        // Still there while the opener holds the dialog.
        EXPECT_TRUE(wxFileExists(first));
        dialog.reset();

        EXPECT_FALSE(wxFileExists(first));
        EXPECT_EQ(wxFileExists(second), end.secondTaken);
        EXPECT_TRUE(wxFileExists(others));
        if (end.secondTaken) {
            EXPECT_EQ(observer.tasks.back().Image, second);
        }
    }
}

TEST_F(NewTaskDialog, ClosingDuringALookupWaitsForItShowsNoResultAndEndsWith0) {
    FakeResponse slow = FakeResponse::Text(WatchPage());
    // At 1000 bytes per second the page is still arriving when Cancel is pressed. ShowModal
    // returns 0 only after the lookup has ended, and no result is shown.
    slow.bytesPerSecond = 1000;
    net.ServePath("www.youtube.com", "/watch", slow);
    SettingDialog* d = MakeDialog();
    apptest::ModalScript script;
    script
        .Then("start a lookup",
              [d] {
                  d->GetAddressField()->SetValue(kWatchAddress);
                  ClickButton(d->GetGetVideoButton());
              })
        .Then(
            "the page is on its way",
            [this, d] { return d->GetAnimation()->IsPlaying() && !PageRequests().empty(); },
            [d] { ClickButton(wxWindow::FindWindowById(1006, d)); });
    script.Begin();
    // Records any message box instead of showing it, so a result arriving after the close would be
    // seen.
    apptest::CatchMessageBoxes boxes;
    EXPECT_EQ(d->ShowModal(), 0);
    EXPECT_EQ(script.Failure(), "");
    // The lookup had ended before the dialog did; its result never showed.
    EXPECT_EQ(kThreadFinished[1].load(), 1);
    testsupport::Settle(100);
    // The streamed text is evaluated only when the check fails, so `seen[0]` is read only when a
    // box exists.
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen[0].text;
    EXPECT_TRUE(d->GetNameField()->GetValue().empty());
    EXPECT_EQ(d->GetFormatChoice()->GetCount(), 0u);
    EXPECT_TRUE(observer.tasks.empty());

    // The next dialog's lookups are not stopped by this close.
    EXPECT_TRUE(kLoadBreakForClose.load());
    SettingDialog next;
    EXPECT_FALSE(kLoadBreakForClose.load());
}

TEST_F(NewTaskDialog, ClosingWithNoLookupEverStartedEndsAtOnce) {
    SettingDialog* d = MakeDialog();
    apptest::ModalScript script;
    script.Then("close box", [d] {
        // Sends the close event directly. With no lookup ever started, the modal loop ends at once
        // with 0.
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, d->GetId());
        close.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(close);
    });
    script.Begin();
    EXPECT_EQ(d->ShowModal(), 0);
    EXPECT_EQ(script.Failure(), "");
}

// ------------------------------------------------- keys, menu and looks

TEST_F(NewTaskDialog, EscapeCancelsLikeTheCancelButtonAndTheCloseBox) {
    struct Case {
        const char* how;
        void (*close)(SettingDialog*);
    };
    // The Escape case first clicks into the address field and waits for the focus, since the
    // simulated key goes to the window under the pointer.
    const Case cases[] = {
        {"Escape key",
         [](SettingDialog* d) {
             // Without a window manager the keys go to the window under the
             // pointer; the focus is in the address field.
             apptest::ClickWithMouse(d->GetAddressField());
             testsupport::WaitFor([d] { return wxWindow::FindFocus() == d->GetAddressField(); });
             wxUIActionSimulator().Char(WXK_ESCAPE);
         }},
        {"Cancel button", [](SettingDialog* d) { ClickButton(wxWindow::FindWindowById(1006, d)); }},
        {"close box", [](SettingDialog* d) { d->Close(); }},
    };
    // In each case a lookup finishes first, so Download would have had a task ready. Every way of
    // closing must return 0 and hand nothing over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SettingDialog* d = MakeDialog();
        observer.tasks.clear();
        apptest::ModalScript script;
        script.Then("look up", [this] { LookUp(kWatchAddress); })
            .Then("close", [d, &c] { c.close(d); })
            .Then(
                "the dialog ended", [d] { return !d->IsModal(); }, [] {});
        script.Begin();
        EXPECT_EQ(d->ShowModal(), 0);
        EXPECT_EQ(script.Failure(), "");
        EXPECT_TRUE(observer.tasks.empty()) << "a download was ready, yet nothing is handed over";
    }
}

// Pairs each control with a name, so focus checks report readable names. The same list gives the
// Tab order expected in the test below.
testsupport::NamedControls Controls(SettingDialog* d) {
    return {
        {d->GetAddressField(), "address"},    {d->GetGetVideoButton(), "GetVideo"},
        {d->GetNameField(), "name"},          {d->GetFormatChoice(), "quality"},
        {d->GetFolderField(), "folder"},      {wxWindow::FindWindowById(1004, d), "choose folder"},
        {d->GetDownloadButton(), "Download"}, {wxWindow::FindWindowById(1006, d), "Cancel"}};
}

// A spot on the hint text: the keys typed there go to the dialog, and no
// button is under the pointer.
const wxPoint kOverTheHint(200, 70);

TEST_F(NewTaskDialog, OpensWithTheCaretInTheAddressFieldSoTypingOrPastingFillsIt) {
    const wxString pasted = "http://www.youtube.com/watch?v=pasted";
    const struct {
        const char* how;
        void (*type)();
        wxString expected;
    } cases[] = {
        {"typing", [] { wxUIActionSimulator().Text("typed"); }, "typed"},
        {"Ctrl+V",
         [] {
             {
                 // The locker's scope ends before the key is sent, so the clipboard is closed
                 // again when the paste reads it.
                 wxClipboardLocker open;
                 wxTheClipboard->SetData(
                     new wxTextDataObject("http://www.youtube.com/watch?v=pasted"));
             }
             wxUIActionSimulator().Char('v', wxMOD_CONTROL);
         },
         pasted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SettingDialog* d = MakeDialog();
        wxString focusAtOpening;
        apptest::ModalScript script;
        script
            .Then(
                "opened", [d] { return d->IsShownOnScreen(); },
                [&] {
                    // The dialog must open with the caret in the address field. The click on the
                    // hint spot then puts the pointer over the dialog, where the simulated keys
                    // are delivered, without moving the focus.
                    testsupport::WaitFor(
                        [d] { return testsupport::FocusedAmong(Controls(d)) == "address"; }, 2000);
                    focusAtOpening = testsupport::FocusedAmong(Controls(d));
                    testsupport::ClickAt(d, kOverTheHint);
                    testsupport::Settle(50);
                    c.type();
                })
            .Then(
                "the address", [&] { return d->GetAddressField()->GetValue() == c.expected; },
                [d] { ClickButton(wxWindow::FindWindowById(1006, d)); });
        script.Begin();
        d->ShowModal();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_EQ(focusAtOpening, "address");
    }
}

TEST_F(NewTaskDialog, TabAndShiftTabVisitTheFieldsChoiceAndButtonsInTheirVisibleOrder) {
    // The quality choice stands between the name and the folder field.
    const wxString quality = testsupport::kNoFocusedWindow;
    // The visible order, starting one step after the address field. In the choice's place the
    // rounds expect kNoFocusedWindow rather than "quality".
    const std::vector<wxString> forward = {"GetVideo",      "name",     "quality", "folder",
                                           "choose folder", "Download", "Cancel",  "address"};
    testsupport::TabRounds rounds;
    SettingDialog* d = MakeDialog();
    // As after a lookup: an empty choice offers nothing to choose.
    d->GetFormatChoice()->Append("hd720");
    d->GetFormatChoice()->SetSelection(0);
    apptest::ModalScript script;
    script
        .Then(
            "opened", [d] { return d->IsShownOnScreen(); },
            [&] {
                testsupport::ClickAt(d->GetAddressField(), wxPoint(20, 10));
                testsupport::WaitFor([d] { return wxWindow::FindFocus() == d->GetAddressField(); });
                // Eight Tab presses make one full round from the address field back to it, then
                // the same number of Shift+Tab presses walk back.
                rounds = testsupport::TabThenShiftTab(Controls(d), forward.size());
            })
        .Then("close", [d] { ClickButton(wxWindow::FindWindowById(1006, d)); });
    script.Begin();
    d->ShowModal();
    EXPECT_EQ(script.Failure(), "");
    std::vector<wxString> expectedForward = forward;
    expectedForward[2] = quality;
    EXPECT_EQ(rounds.forward, expectedForward);
    EXPECT_EQ(rounds.backward, testsupport::ShiftTabRound(expectedForward));
}

TEST_F(NewTaskDialog, ReturnInTheAddressFieldOrOnAFocusedGetVideoStartsTheLookup) {
    // Typed right after opening is as after a click on the toolbar's New: the
    // pointer is still over the main window and nothing has been clicked in
    // the dialog. Its keys reach the address field through the modal grab,
    // but the toolkit never hears that the dialog has the focus.
    const struct {
        const char* how;
        bool clickIntoAddress;
        int tabs;
        int key;
    } cases[] = {{"Return in the address field", true, 0, WXK_RETURN},
                 {"Return on Get Video", true, 1, WXK_RETURN},
                 {"Space on Get Video", true, 1, WXK_SPACE},
                 {"Return typed right after opening, the pointer over the main window", false, 0,
                  WXK_RETURN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Page fetches counted before each case, so each case must add exactly one lookup.
        const size_t before = PageRequests().size();
        SettingDialog* d = MakeDialog();
        apptest::ModalScript script;
        script
            .Then(
                "opened", [d] { return d->IsShownOnScreen(); },
                [&] {
                    if (c.clickIntoAddress) {
                        testsupport::ClickAt(d->GetAddressField(), wxPoint(20, 10));
                        testsupport::WaitFor(
                            [d] { return wxWindow::FindFocus() == d->GetAddressField(); });
                    } else {
                        const wxPoint overFrame =
                            frame->GetScreenRect().GetTopLeft() + wxPoint(30, 30);
                        // The point must lie outside the dialog, or this case would repeat one
                        // with the pointer over the dialog.
                        ASSERT_FALSE(d->GetScreenRect().Contains(overFrame));
                        wxUIActionSimulator().MouseMove(overFrame);
                        testsupport::Settle(50);
                    }
                    wxUIActionSimulator().Text(kWatchAddress);
                    // One Tab moves from the address field to Get Video, where Return or Space
                    // must press it.
                    for (int i = 0; i < c.tabs; ++i) {
                        testsupport::FocusAfterKey(Controls(d), WXK_TAB);
                    }
                    wxUIActionSimulator().Char(c.key);
                })
            .Then(
                "the lookup's result",
                [d] { return !d->IsLookupRunning() && !d->GetNameField()->GetValue().empty(); },
                [d] { ClickButton(wxWindow::FindWindowById(1006, d)); });
        script.Begin();
        d->ShowModal();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_EQ(d->GetAddressField()->GetValue(), kWatchAddress);
        EXPECT_EQ(PageRequests().size(), before + 1);
    }
}

TEST_F(NewTaskDialog, SpaceOnAFocusedCancelClosesTheDialog) {
    SettingDialog* d = MakeDialog();
    apptest::ModalScript script(10000);
    script
        .Then(
            "opened", [d] { return d->IsShownOnScreen(); },
            [d] {
                testsupport::ClickAt(d->GetAddressField(), wxPoint(20, 10));
                testsupport::WaitFor([d] { return wxWindow::FindFocus() == d->GetAddressField(); });
                // Shift+Tab from the first control leads round to the last.
                testsupport::FocusAfterKey(Controls(d), WXK_TAB, wxMOD_SHIFT);
                wxUIActionSimulator().Char(WXK_SPACE);
            })
        .Then(
            "closed by Space", [d] { return !d->IsModal(); }, [] {});
    script.Begin();
    EXPECT_EQ(d->ShowModal(), 0);
    EXPECT_EQ(script.Failure(), "");
}

TEST_F(NewTaskDialog, ARealRightClickPastesIntoTheAddressFieldUnderThePointer) {
    const wxString pasted = "http://www.youtube.com/watch?v=pasted";
    {
        wxClipboardLocker open;
        wxTheClipboard->SetData(new wxTextDataObject(pasted));
    }
    SettingDialog* d = MakeDialog();
    // Records whether each menu item is enabled when the context menu opens. The handler skips the
    // event so the menu still works.
    std::map<int, bool> offered;
    d->Bind(wxEVT_MENU_OPEN, [&offered](wxMenuEvent& event) {
        event.Skip();
        if (event.GetMenu() == nullptr) return;
        for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
            if (!item->IsSeparator()) offered[item->GetId()] = item->IsEnabled();
        }
    });
    apptest::ModalScript script;
    script
        .Then("focus the name field",
              [d] {
                  // ChangeValue fills the field without a text event. The later check that the
                  // name is unchanged shows the paste went to the field under the pointer, not to
                  // the focused one.
                  d->GetNameField()->ChangeValue("My clip");
                  apptest::ClickWithMouse(d->GetNameField());
              })
        .Then(
            "right-click the address field",
            [d] { return wxWindow::FindFocus() == d->GetNameField(); },
            [d] {
                const wxRect field = d->GetAddressField()->GetScreenRect();
                const wxPoint middle(field.x + field.width / 2, field.y + field.height / 2);
                wxUIActionSimulator sim;
                sim.MouseMove(middle);
                // The click waits until the pointer has really reached the middle of the address
                // field.
                testsupport::WaitFor([&] { return wxGetMousePosition() == middle; });
                sim.MouseClick(wxMOUSE_BTN_RIGHT);
            })
        .Then(
            "the menu", [&offered] { return !offered.empty(); },
            [] {
                testsupport::Settle(100);
                wxUIActionSimulator().Char('p');  // Paste's access key
            })
        .Then(
            "the pasted address",
            [d, &pasted] { return d->GetAddressField()->GetValue() == pasted; },
            [d] { ClickButton(wxWindow::FindWindowById(1006, d)); });
    script.Begin();
    EXPECT_EQ(d->ShowModal(), 0);
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(offered[wxID_PASTE]);
    // The address field is empty when the menu opens, so Copy must be disabled while Paste is
    // enabled.
    EXPECT_FALSE(offered[wxID_COPY]) << "the empty address field has nothing to copy";
    EXPECT_EQ(d->GetNameField()->GetValue(), "My clip");
}

TEST_F(NewTaskDialog, ButtonsLookDisabledWhileALookupRuns) {
    SettingDialog* d = MakeDialog();
    d->Show();
    KbBitmapButton* buttons[] = {d->GetGetVideoButton(), d->GetDownloadButton()};
    ASSERT_TRUE(testsupport::WaitFor([&] { return buttons[1]->IsShownOnScreen(); }));
    // Lets the first paint finish before the enabled looks are grabbed as references.
    testsupport::Settle(200);
    wxImage enabled[2];
    for (int i = 0; i < 2; ++i) enabled[i] = apptest::GrabWindow(buttons[i]);

    auto report = [d](int status) {
        RvoGetVideoInfoCommandEvent event(wxEVT_REFRESH_VIDEOINFO, d->GetId());
        event.status = status;
        d->GetVideoInfo(event);
    };
    report(0);  // the lookup started
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(buttons[i]->IsEnabled());
        // Most of the button changes its look.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            const wxImage now = apptest::GrabWindow(buttons[i]);
            return apptest::CountDifferentPixels(now, enabled[i]) >
                   now.GetWidth() * now.GetHeight() / 2;
        }));
    }
    report(2);  // the lookup ended
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // After the lookup's end each button must look exactly as it did before, with no differing
        // pixel.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return apptest::CountDifferentPixels(apptest::GrabWindow(buttons[i]), enabled[i]) == 0;
        }));
    }
    d->Hide();
}

}  // namespace
