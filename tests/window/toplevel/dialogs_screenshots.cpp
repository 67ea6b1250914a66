// Takes the screenshots of the System Settings dialog, the update dialog in
// its three end states and the About box into a folder (docs/ in the tree):
//
//   scripts/with-session.sh sh -c 'openbox & sleep 1; build-x/tests/dialogs_screenshots docs'
//
// A window manager draws the title bars; without one the shots show the
// bare dialogs. The update check talks to a local fake server through the
// saved proxy, as in the tests; nothing leaves the machine.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <functional>
#include <string>

#include "src/foundation/app_util.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_option.h"
#include "src/window/toplevel/kb_about_dialog.h"
#include "src/window/toplevel/rvo_progress_dialog.h"
#include "src/window/toplevel/setting_proxy.h"
#include "src/window/toplevel/web_page_opener.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"

namespace {

char gStagedProgram[] = CLIP_TEST_STAGE_DIR "/clipapp";
char* gStagedArgv[] = {gStagedProgram, nullptr};

template <class T>
T* FindShown() {
    for (wxWindow* w : wxTopLevelWindows) {
        T* t = dynamic_cast<T*>(w);
        if (t != nullptr && t->IsShown()) return t;
    }
    return nullptr;
}

// The screen area of a top-level window with its frame, read from the X
// server by ImageMagick (which sees the window manager's decorations too).
bool Grab(wxTopLevelWindow* window, const wxString& file) {
    const wxRect client(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    const wxRect outer = window->GetScreenRect();
    // A title bar lies above the client area; the other borders are thin.
    const int top = std::min(client.y, outer.y);
    const int left = std::min(client.x, outer.x) - 1;
    const wxRect shot(left, top - 1, std::max(client.GetRight(), outer.GetRight()) + 2 - left,
                      std::max(client.GetBottom(), outer.GetBottom()) + 2 - top);
    const wxString geometry =
        wxString::Format("%dx%d+%d+%d", shot.width, shot.height, shot.x, shot.y);
    const std::string g = geometry.utf8_string(), f = file.utf8_string();
    const char* command[] = {"import",  "-window", "root",    "-crop",
                             g.c_str(), "+repage", f.c_str(), nullptr};
    return wxExecute(const_cast<char**>(command), wxEXEC_SYNC) == 0;
}

// Runs `open` (which shows a modal dialog); once a shown dialog of class T
// is found, lets `prepare` fill it, waits until `ready` holds and the screen
// has settled, takes the shot and ends the dialog with `finish`.
template <class T>
bool Shoot(const wxString& file, const std::function<void()>& open,
           const std::function<void(T*)>& prepare, const std::function<bool(T*)>& ready,
           const std::function<void(T*)>& finish) {
    bool ok = false;
    int phase = 0;
    int settleTicks = 0;
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        T* dialog = FindShown<T>();
        if (ticks > 1500) {  // 30 s: give up rather than hang
            std::fprintf(stderr, "no shot for %s\n", file.utf8_string().c_str());
            timer.Stop();
            if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
            return;
        }
        if (dialog == nullptr || !dialog->IsModal()) return;
        if (phase == 0) {
            // A click on an empty corner makes the window manager activate
            // the dialog; an inactive one draws its texts greyed.
            wxUIActionSimulator sim;
            sim.MouseMove(dialog->ClientToScreen(wxPoint(2, dialog->GetClientSize().y - 3)));
            sim.MouseClick();
            prepare(dialog);
            phase = 1;
        } else if (phase == 1 && ready(dialog)) {
            phase = 2;
        } else if (phase == 2 && ++settleTicks > 25) {
            dialog->Raise();
            dialog->Update();
            ok = Grab(dialog, file);
            timer.Stop();
            finish(dialog);
        }
    });
    timer.Start(20);
    open();
    timer.Stop();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const wxString out = wxString::FromUTF8(argv[1]);
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;  // the output folder is ours, not the toolkit's
    if (!wxEntryStart(toolkitArgc, argv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->argv.Init(1, gStagedArgv);
    testsupport::EnsureCurlGlobalInit();

    const wxString dir = wxFileName::CreateTempFileName("clipshots");
    wxRemoveFile(dir);
    wxMkdir(dir);
    kAppSupportDir = dir;
    kConfig = new DomainConfig(dir + "/store.cfg");
    kOption = new DomainOption(GetProductOptionFile());
    kOption->Init();
    SetWebPageOpener([](const wxString&) {});

    testsupport::FakeNetwork net;
    ProxyInfo proxy;
    proxy.address = "127.0.0.1";
    proxy.port = wxString::Format("%d", net.Port());
    kConfig->SetLastProxy(proxy);
    const std::string host = "www.calverin.example";
    const std::string path = "/update/clipgrabber-update.xml";
    kOption->updateUrl = "http://" + host + path;

    auto* frame = new wxFrame(nullptr, 2000, GetTitle(), wxDefaultPosition, wxSize(760, 560));
    frame->Centre();
    frame->Show();  // the update dialog centres on it
    wxTheApp->SetTopWindow(frame);

    bool all = true;
    const auto never = [](auto*) { return true; };

    // System Settings, as a user fills it in.
    all &= Shoot<SettingProxy>(
        out + "/dialog-system-settings.png", [&] { OpenSystemSettings(frame); },
        [](SettingProxy* d) {
            d->GetTaskNumberSpin()->SetValue(3);
            d->GetAddressField()->SetValue("192.168.1.20");
            d->GetPortField()->SetValue("8080");
            d->GetUserNameField()->SetValue("anna");
            d->GetPasswordField()->SetValue("secret");
        },
        never, [](SettingProxy* d) { d->EndModal(0); });

    // The update dialog's three end states.
    const struct {
        const char* file;
        testsupport::FakeResponse answer;
    } states[] = {
        {"/dialog-update-failed.png", testsupport::FakeResponse::Error(503)},
        {"/dialog-update-latest.png",
         testsupport::FakeResponse::Text(
             "<updates><product name=\"Calverin Clip Grabber\" version=\"2.1.12\"/></updates>",
             "text/xml")},
        {"/dialog-update-newer.png",
         testsupport::FakeResponse::Text(
             "<updates><product name=\"Calverin Clip Grabber\" version=\"2.2.0\"/></updates>",
             "text/xml")},
    };
    for (const auto& s : states) {
        net.Serve(host, path, s.answer);
        wxMenu menu;
        menu.Append(504, "Check for Update");
        all &= Shoot<RvoProgressDialog>(
            out + s.file,
            [&] {
                wxCommandEvent command(wxEVT_MENU, 504);
                command.SetEventObject(&menu);
                ShowUpdateDialog(command);
            },
            [](RvoProgressDialog*) {}, [](RvoProgressDialog* d) { return d->IsDone(); },
            [](RvoProgressDialog* d) { d->EndModal(5100); });
    }

    // The About box.
    all &= Shoot<KbAboutDialog>(
        out + "/dialog-about.png", [] { ShowAboutBox(); }, [](KbAboutDialog*) {}, never,
        [](KbAboutDialog* d) { d->EndModal(wxID_CANCEL); });

    frame->Destroy();
    delete kConfig;
    delete kOption;
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return all ? 0 : 1;
}
