// Takes the screenshots of the main window with three tasks (downloading,
// paused, finished), of the New Task dialog after a lookup into a folder and
// of the task grid with a download whose progress text is wider than its
// cell (docs/ in the tree):
//
//   scripts/with-session.sh sh -c 'openbox & sleep 1; build-x/tests/toplevel_screenshots docs'
//
// A window manager draws the title bars; without one the shots show the bare
// windows. Every request goes to a local fake network through the proxy
// saved in the configuration file; nothing leaves the machine.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "src/foundation/domain_config.h"
#include "src/foundation/file_util.h"
#include "src/jobs/job_states.h"
#include "src/window/base/gm_grid.h"
#include "src/window/base/kb_bitmap_button.h"
#include "src/window/toplevel/main_app.h"
#include "src/window/toplevel/main_frame.h"
#include "src/window/toplevel/select_window_download.h"
#include "src/window/toplevel/setting_dialog.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/window/toplevel/toplevel_test_support.h"

namespace {

using testsupport::FakeResponse;

// A preview picture: a soft two-colour gradient with a light disc, like a
// video still.
wxImage Still(const wxColour& from, const wxColour& to) {
    wxImage image(160, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const double t = (x + y) / 280.0;
            const double dx = x - 110, dy = y - 45;
            const double light = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 40.0);
            auto mix = [&](int a, int b) {
                const double v = a + (b - a) * t;
                return static_cast<unsigned char>(std::min(255.0, v + 120 * light));
            };
            image.SetRGB(x, y, mix(from.Red(), to.Red()), mix(from.Green(), to.Green()),
                         mix(from.Blue(), to.Blue()));
        }
    }
    return image;
}

std::string PngBytes(const wxImage& image) {
    wxMemoryOutputStream stream;
    image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The window with its frame, as the X server shows it.
bool Grab(wxTopLevelWindow* window, const wxString& file) {
    const wxRect client(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    wxRect outer = window->GetScreenRect();
    outer.Union(client);
    // Room for a window manager's border around the client area.
    outer.Inflate(1);
    outer.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    const bool saved = apptest::GrabScreen(outer).SaveFile(file, wxBITMAP_TYPE_PNG);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", file.utf8_string().c_str(),
                outer.width, outer.height);
    return saved;
}

VideoInfo StoredTask(const wxString& name, const wxString& type, const wxString& process,
                     const wxString& output, const wxString& image) {
    VideoInfo t = apptest::ScreenshotTask(name, process, output);
    t.Type = type;
    t.Image = image;
    return t;
}

int Run(const wxString& folder) {
    testsupport::EnsureCurlGlobalInit();
    testsupport::FakeNetwork net;
    net.ServePath(
        "www.youtube.com", "/watch",
        FakeResponse::Text(apptest::ReadFile(wxString(CLIP_TEST_SOURCE_DIR) +
                                             "/tests/clipcore/fixtures/youtube_watch.html")));
    net.Serve("i.ytimg.com", "/vi/vid42/default.jpg",
              FakeResponse::Text(PngBytes(Still(wxColour(40, 60, 90), wxColour(200, 120, 60))),
                                 "image/jpeg"));
    FakeResponse slow = FakeResponse::Generated(8u * 1024 * 1024);
    slow.bytesPerSecond = 1280 * 1024;
    net.ServePath("media.fixture.example", "/slow", slow);
    // 12 MiB that stop coming after the first one, so that the progress
    // text holds still at "1.0MB / 12.0MB, <rate>, <time> remaining".
    FakeResponse stalling = FakeResponse::Generated(12u * 1024 * 1024);
    stalling.bytesPerSecond = 512 * 1024;
    stalling.stallAfterBytes = 1024 * 1024;
    net.ServePath("media.fixture.example", "/stalling", stalling);

    apptest::ProgramRun run;
    apptest::TempDir scratch;
    struct Videos {
        wxString folder;
        const wxString& path() const { return folder; }
    } videos{scratch.Path("Videos")};
    wxFileName::Mkdir(videos.path());
    const wxString previews = apptest::UserDir(run.dataHome()) + "/TempJpg";
    wxFileName::Mkdir(previews, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    Still(wxColour(20, 70, 120), wxColour(230, 180, 90))
        .SaveFile(previews + "/1.jpeg", wxBITMAP_TYPE_PNG);
    Still(wxColour(90, 40, 30), wxColour(60, 140, 90))
        .SaveFile(previews + "/2.jpeg", wxBITMAP_TYPE_PNG);
    Still(wxColour(30, 30, 60), wxColour(120, 90, 200))
        .SaveFile(previews + "/3.jpeg", wxBITMAP_TYPE_PNG);
    run.WriteConfig(
        apptest::ConfigText(videos.path(), "127.0.0.1", std::to_string(net.Port()),
                            {StoredTask("Harbour at dawn ", "1280x720 mp4", "100:Finished",
                                        videos.path(), previews + "/1.jpeg"),
                             StoredTask("Cast iron cooking ", "640x360 mp4", "37:7.4MB / 20.0MB",
                                        videos.path(), previews + "/2.jpeg")}));

    MainFrameZARODIVORUZAZ* frame = run.Start();
    if (frame == nullptr) return 1;
    SelectWindowDOWNLOAD* window = frame->GetTaskWindow();

    // The running download, added as the New command adds one.
    VideoInfo running =
        StoredTask("Lecture 3 Fourier ", "640x360 mp4", "", videos.path(), previews + "/3.jpeg");
    running.Url = "http://media.fixture.example/slow";
    kConfig->SetLastVideoInfo(running);
    wxArrayString fields;
    for (const wxString& f :
         {running.Website, running.Url, running.Name, running.Image, running.Process,
          running.Output, running.Type, running.Suffix, kDownloading}) {
        fields.Add(f);
    }
    window->Append(fields);
    window->GetGrid()->ClearSelection();
    testsupport::WaitFor(
        [window] {
            return apptest::ProgressText(window, 2).Contains("remaining") &&
                   apptest::ProgressPercent(window, 2) >= 45;
        },
        30000);
    testsupport::Settle(300);
    bool ok = Grab(frame, folder + "/main-window.png");

    // The New Task dialog after a lookup.
    apptest::ModalScript script(30000);
    script
        .Then(
            "the dialog", [] { return wxWindow::FindWindowById(1007) != nullptr; },
            [] {
                auto* d = dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
                d->GetAddressField()->SetValue("http://www.youtube.com/watch?v=vid42");
                apptest::ClickButton(d->GetGetVideoButton());
            })
        .Then(
            "the result",
            [] {
                auto* d = dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
                return !d->IsLookupRunning() && !d->GetNameField()->GetValue().empty();
            },
            [] {})
        .Then(
            "settled",
            [] {
                testsupport::Settle(400);
                return true;
            },
            [&ok, folder] {
                auto* d = dynamic_cast<SettingDialog*>(wxWindow::FindWindowById(1007));
                d->GetNameField()->SetInsertionPointEnd();
                ok = Grab(d, folder + "/new-task-dialog.png") && ok;
                apptest::ClickButton(wxWindow::FindWindowById(1006, d));
            });
    script.Begin();
    wxCommandEvent newTask(wxEVT_MENU, 2013);
    window->GetEventHandler()->ProcessEvent(newTask);
    if (!script.Failure().empty()) std::printf("%s\n", script.Failure().c_str());

    // A fourth task whose progress text is too wide for the Process column.
    VideoInfo wide =
        StoredTask("Harbour timelapse ", "1280x720 mp4", "", videos.path(), previews + "/1.jpeg");
    wide.Url = "http://media.fixture.example/stalling";
    kConfig->SetLastVideoInfo(wide);
    fields.Clear();
    for (const wxString& f : {wide.Website, wide.Url, wide.Name, wide.Image, wide.Process,
                              wide.Output, wide.Type, wide.Suffix, kDownloading}) {
        fields.Add(f);
    }
    window->Append(fields);
    window->GetGrid()->ClearSelection();
    const bool held = testsupport::WaitFor(
        [window] {
            const wxString text = apptest::ProgressText(window, 3);
            return text.StartsWith("1.0MB / 12.0MB, ") && text.EndsWith(" remaining");
        },
        30000);
    if (!held) {
        std::printf("progress text: %s\n", apptest::ProgressText(window, 3).utf8_string().c_str());
    }
    testsupport::Settle(300);
    GmGrid* grid = window->GetGrid();
    const wxRect shown(grid->GetScreenPosition(),
                       wxSize(grid->GetRowLabelSize() + 45 + 65 + 180 + 318 + 2,
                              grid->GetColLabelSize() + 4 * 50 + 2));
    const wxString file = folder + "/progress-text-ellipsis.png";
    const bool saved = held && apptest::GrabScreen(shown).SaveFile(file, wxBITMAP_TYPE_PNG);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", file.utf8_string().c_str(),
                shown.width, shown.height);
    ok = saved && ok;

    kConvertBreakForClose.store(true);
    return ok && script.Failure().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return apptest::RunScreenshotTool(argc, argv, Run); }
