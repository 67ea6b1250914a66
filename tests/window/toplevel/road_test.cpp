// One request down the whole road, through the real windows and the fake
// network behind the proxy saved in the configuration file: toolbar New, the
// New Task dialog, the lookup, the download, the finished row, the store, the
// log and the next start.
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "src/foundation/domain_config.h"
#include "src/foundation/download_user_data.h"
#include "src/foundation/file_util.h"
#include "src/foundation/image_util.h"
#include "src/foundation/name_filter.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/toplevel/kb_tool_bar.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using apptest::ClickWithMouse;
using testsupport::FakeResponse;

const char kWatchAddress[] = "http://www.youtube.com/watch?v=vid42";
constexpr std::uint64_t kVideoSize = 3 * 1024 * 1024 + 17;

std::string PreviewPng() {
    wxImage picture(120, 90);
    picture.SetRGB(wxRect(0, 0, 120, 90), 30, 120, 200);
    picture.SetRGB(wxRect(40, 25, 40, 40), 250, 250, 250);
    wxMemoryOutputStream stream;
    picture.SaveFile(stream, wxBITMAP_TYPE_PNG);
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

SettingDialog* OpenDialog() { return dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007)); }

class RequestRoad : public testing::Test {
  protected:
    void SetUp() override {
        FakeResponse page = FakeResponse::Text(apptest::ReadFile(
            wxString(CLIP_TEST_SOURCE_DIR) + "/tests/clipcore/fixtures/youtube_watch.html"));
        // Slow enough that the busy look of the dialog can be seen.
        page.bytesPerSecond = 4000;
        net.ServePath("www.youtube.com", "/watch", page);
        net.Serve("i.ytimg.com", "/vi/vid42/default.jpg",
                  FakeResponse::Text(PreviewPng(), "image/jpeg"));
        net.ServePath("media.fixture.example", "/videoplayback",
                      FakeResponse::Generated(kVideoSize));
        // A first run with the proxy already saved; no output folder yet.
        run.WriteConfig(apptest::ConfigText("", "127.0.0.1", std::to_string(net.Port()), {}));
    }

    // Toolbar New, then the dialog: address, GetVideo, folder, Download.
    void AddTaskThroughTheWindows(MainFrameZARODIVORUZAZ* frame) {
        apptest::ModalScript script(60000);
        bool sawBusy = false;
        script
            .Then(
                "the New Task dialog", [] { return OpenDialog() != nullptr; },
                [] {
                    SettingDialog* d = OpenDialog();
                    d->GetAddressField()->SetValue(kWatchAddress);
                    ClickWithMouse(d->GetGetVideoButton());
                })
            .Then(
                "the busy look",
                [] {
                    SettingDialog* d = OpenDialog();
                    return d->GetAnimation()->IsPlaying() && !d->GetGetVideoButton()->IsEnabled() &&
                           !d->GetDownloadButton()->IsEnabled();
                },
                [&sawBusy] { sawBusy = true; })
            .Then(
                "the lookup's result",
                [] {
                    SettingDialog* d = OpenDialog();
                    return !d->IsLookupRunning() && d->GetGetVideoButton()->IsEnabled() &&
                           !d->GetNameField()->GetValue().empty();
                },
                [this] {
                    SettingDialog* d = OpenDialog();
                    if (!d->GetFolderField()->GetValue().empty()) return;
                    wxTEST_DIALOG(apptest::ClickButton(wxWindow::FindWindowById(1004, d)),
                                  apptest::ExpectFolderChoice(out.path(), nullptr));
                })
            .Then(
                "the output folder",
                [this] { return OpenDialog()->GetFolderField()->GetValue() == out.path(); },
                [] { ClickWithMouse(OpenDialog()->GetDownloadButton()); });
        script.Begin();
        ClickWithMouse(frame->GetKbToolBar()->GetNewButton());
        ASSERT_TRUE(testsupport::WaitFor(
            [&script] { return script.Done() && OpenDialog() == nullptr; }, 90000));
        ASSERT_EQ(script.Failure(), "");
        EXPECT_TRUE(sawBusy);
    }

    // The watch page of the fixture with another title.
    void ServeWatchPageTitled(const std::string& title) {
        std::string page = apptest::ReadFile(wxString(CLIP_TEST_SOURCE_DIR) +
                                             "/tests/clipcore/fixtures/youtube_watch.html");
        const std::string fixtureTitle = "<title>Cats: the movie? Part 1 - YouTube</title>";
        page.replace(page.find(fixtureTitle), fixtureTitle.size(),
                     "<title>" + title + " - YouTube</title>");
        FakeResponse response = FakeResponse::Text(page);
        response.bytesPerSecond = 4000;  // as slow as the other page, for the busy look
        net.ServePath("www.youtube.com", "/watch", response);
    }

    bool WaitFinished(SelectWindowDOWNLOAD* window, int row) {
        return testsupport::WaitFor(
            [=] { return apptest::ProgressText(window, row) == "Finished"; }, 60000);
    }

    testsupport::FakeNetwork net;
    apptest::TempDir out;
    apptest::ProgramRun run;
};

TEST_F(RequestRoad, ARequestGoesFromToolbarNewToAFinishedFileAndComesBackNextStart) {
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();

    AddTaskThroughTheWindows(frame);
    ASSERT_EQ(window->GetItemCount(), 1);
    DownloadUserData* record = window->GetRows()[0];
    // The name the page gave, the first format, its extension.
    const wxString name = record->name;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(record->type, "1280x720 mp4");
    EXPECT_EQ(record->suffix, ".mp4");
    ASSERT_TRUE(WaitFinished(window, 0)) << apptest::ProgressText(window, 0);

    const wxString file = out.path() + "/" + name + "1280x720 mp4.mp4";
    EXPECT_EQ(apptest::ReadFile(file), testsupport::GeneratedBody(0, kVideoSize));
    EXPECT_EQ(record->GetStatus(), kDownloadFinished);
    EXPECT_EQ(apptest::ProgressPercent(window, 0), 100);
    EXPECT_TRUE(apptest::SameImage(
        apptest::DrawCell(window->GetGrid(), 0, kStatusColumn),
        apptest::DrawPictureCell(window->GetGrid(), 0, kStatusColumn, window->GetFinishIcon())));
    // The preview the lookup saved is the row's picture.
    std::unique_ptr<wxBitmap> preview(
        ImageUtil::GetBitmapVideoPreview(record->imagePath, wxBITMAP_TYPE_ANY));
    ASSERT_NE(preview, nullptr) << record->imagePath;
    EXPECT_TRUE(apptest::SameImage(
        apptest::DrawCell(window->GetGrid(), 0, kPreviewColumn),
        apptest::DrawPictureCell(window->GetGrid(), 0, kPreviewColumn, preview.get())));

    // Every request went through the saved proxy.
    for (const auto& request : net.Requests()) {
        EXPECT_EQ(request.via, testsupport::Via::kConnect) << request.host << request.target;
    }

    // A second task of the same name gets the number that keeps it apart.
    AddTaskThroughTheWindows(frame);
    ASSERT_EQ(window->GetItemCount(), 2);
    EXPECT_EQ(window->GetRows()[1]->type, "1280x720 mp4(1)");
    EXPECT_EQ(window->GetRows()[1]->name, name);
    ASSERT_TRUE(WaitFinished(window, 1)) << apptest::ProgressText(window, 1);
    EXPECT_EQ(apptest::ReadFile(out.path() + "/" + name + "1280x720 mp4(1).mp4"),
              testsupport::GeneratedBody(0, kVideoSize));

    const std::vector<VideoInfo> stored = apptest::StoredTasks(run.configFile());
    ASSERT_EQ(stored.size(), 2u);
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].Website, kWatchAddress);
        EXPECT_EQ(stored[i].Name, name);
        EXPECT_EQ(stored[i].Type, i == 0 ? "1280x720 mp4" : "1280x720 mp4(1)");
        EXPECT_EQ(stored[i].Suffix, ".mp4");
        EXPECT_EQ(stored[i].Output, out.path());
        EXPECT_EQ(stored[i].Url, window->GetRows()[i]->mediaUrl);
        EXPECT_EQ(stored[i].Image, window->GetRows()[i]->imagePath);
        EXPECT_EQ(stored[i].Process, "100:Finished");
    }
    const std::string log = apptest::ReadFile(FileUtil::GetLogFilePath());
    size_t entries = 0;
    for (size_t at = log.find("Finished [] [0]\n"); at != std::string::npos;
         at = log.find("Finished [] [0]\n", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << log;

    // Nothing runs any more: closing asks nothing; the next start shows both
    // tasks finished, and the folder chosen in the dialog is remembered.
    {
        apptest::NoDialogExpected none;
        ASSERT_TRUE(run.RequestClose());
    }
    run.Finish();
    frame = run.Start();
    ASSERT_NE(frame, nullptr);
    window = frame->GetTaskWindow();
    ASSERT_EQ(window->GetItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(window->GetRows()[row]->GetStatus(), kDownloadFinished);
        EXPECT_EQ(apptest::ProgressText(window, row), "Finished");
    }
    EXPECT_EQ(kConfig->GetLastOutputDir(), out.path());
}

std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

struct TitleCase {
    const char* name;
    std::string title;     // as the page gives it, UTF-8
    std::string files[2];  // the files of the first and the second task of that title
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleRoad : public RequestRoad, public testing::WithParamInterface<TitleCase> {};

// Two tasks of one title, each through the real dialog to a finished file:
// the second must find its own number although both names are changed on
// disk. The task keeps its title everywhere but in its file's name.
TEST_P(TitleRoad, ATitleDownloadsToAVisibleFileThatFitsAndTheTaskKeepsIt) {
    const TitleCase& c = GetParam();
    ServeWatchPageTitled(c.title);
    MainFrameZARODIVORUZAZ* frame = run.Start();
    ASSERT_NE(frame, nullptr);
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();

    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        AddTaskThroughTheWindows(frame);
        ASSERT_EQ(window->GetItemCount(), row + 1);
        ASSERT_TRUE(testsupport::WaitFor(
            [=] {
                const wxString text = apptest::ProgressText(window, row);
                return text == "Finished" || text == "Fail";
            },
            60000));
        ASSERT_EQ(apptest::ProgressText(window, row), "Finished");
    }

    const wxString name = wxString::FromUTF8(c.title);
    const wxString types[] = {"1280x720 mp4", "1280x720 mp4(1)"};
    const std::vector<VideoInfo> stored = apptest::StoredTasks(run.configFile());
    ASSERT_EQ(stored.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(window->GetRows()[row]->name, name);
        EXPECT_EQ(window->GetRows()[row]->type, types[row]);
        EXPECT_EQ(window->GetGrid()->GetCellValue(row, kNameColumn), name + types[row]);
        EXPECT_EQ(stored[row].Name, name);
        EXPECT_EQ(stored[row].Process, "100:Finished");

        EXPECT_LE(c.files[row].size(), kMaxFileNameBytes);
        // Compared whole, but not printed: the body is megabytes long.
        EXPECT_TRUE(apptest::ReadFile(out.path() + "/" + wxString::FromUTF8(c.files[row])) ==
                    testsupport::GeneratedBody(0, kVideoSize))
            << "no such file, or another body: " << c.files[row];
    }
    // Nothing else, and nothing hidden, in the folder.
    wxArrayString inFolder;
    wxDir::GetAllFiles(out.path(), &inFolder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(inFolder.size(), 2u);
    for (const wxString& file : inFolder) {
        EXPECT_FALSE(file.AfterLast('/').StartsWith(".")) << file.utf8_string();
    }
    EXPECT_EQ(apptest::ReadFile(FileUtil::GetLogFilePath()).find("Fail"), std::string::npos);
}

const std::string kCjk = "\xE7\x94\xBB";  // 3 bytes in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleRoad,
    testing::Values(
        // 88 CJK characters: 264 bytes of name alone, more than a file name
        // takes; what fits beside the type and ".mp4" in 255 bytes stays.
        TitleCase{"TooLongForAFileName",
                  Repeat(kCjk, 88),
                  {Repeat(kCjk, (255 - 16) / 3) + "1280x720 mp4.mp4",
                   Repeat(kCjk, (255 - 19) / 3) + "1280x720 mp4(1).mp4"}},
        // A file whose name starts with a dot would be hidden.
        TitleCase{"StartingWithADot",
                  ".hidden clip",
                  {"hidden clip1280x720 mp4.mp4", "hidden clip1280x720 mp4(1).mp4"}}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

}  // namespace
