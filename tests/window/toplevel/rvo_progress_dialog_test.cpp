// The update dialog and the start-up update notice against a fake update
// server reached through the saved proxy (an HTTP CONNECT tunnel to
// 127.0.0.1): the three end states, the dialog refusing to close while the
// check runs, and the download page opened through the browser seam.
#include "src/window/toplevel/rvo_progress_dialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/domain_option.h"
#include "src/jobs/update_check.h"
#include "src/window/toplevel/setting_proxy.h"
#include "tests/support/curl_global.h"
#include "tests/support/fake_network.h"
#include "tests/support/gui_wait.h"
#include "tests/support/keyboard_input.h"
#include "tests/window/toplevel/dialogs_test_support.h"

namespace {

using dialogtest::FindShown;
using dialogtest::ModalScript;
using dialogtest::OpenedPages;
using testsupport::FakeResponse;

// SetUp builds the update address from this host and path, and the fake network serves the answers
// there. The tests then check that each request to them came through the saved proxy as a CONNECT
// tunnel.
constexpr const char* kUpdateHost = "updates.calverin.test";
constexpr const char* kUpdatePath = "/clipgrabber-update.xml";
// Id of the Check for Update item in the Help menu. RunCommand sends a menu event with this id.
// The tests check that the item is disabled while the dialog is modal and enabled again after it
// ends.
constexpr int kCheckForUpdate = 504;

// The list holds two products, so the reader has to pick its own product by name, not take the
// first entry. Only the second entry carries `version`.
FakeResponse Reply(const std::string& version) {
    return FakeResponse::Text(
        "<?xml version=\"1.0\"?><updates>"
        "<product name=\"Another Program\" version=\"9.9\"/>"
        "<product name=\"Calverin Clip Grabber\" version=\"" +
            version + "\"/></updates>",
        "text/xml");
}

// What the dialog showed once the result had arrived.
struct EndState {
    // Labels as read in the script's last step. The defaults of the flags are the opposite of a
    // finished dialog (gauge shown, not done). A step that never ran therefore fails the checks
    // instead of passing them by chance.
    wxString first, second;
    bool secondShown = false, okShown = false, gaugeShown = true, done = false;
};

// Each test gets a fresh fake network, a proxy saved at that network's port, and a shown frame
// with a Help menu set as the app's top window. The layout test measures the dialog's centring
// against this frame.
class UpdateDialog : public dialogtest::DialogTest {
  protected:
    // Runs once for the suite, so curl's global setup has happened before any update check starts
    // a transfer.
    static void SetUpTestSuite() { testsupport::EnsureCurlGlobalInit(); }

    void SetUp() override {
        DialogTest::SetUp();
        kOption->updateUrl = wxString("http://") + kUpdateHost + kUpdatePath;
        SaveProxy(std::to_string(net.Port()));
        frame = new wxFrame(nullptr, 2000, "frame", wxPoint(100, 80), wxSize(700, 500));
        auto* bar = new wxMenuBar;
        bar->Append(new wxMenu, "&Edit");
        helpMenu = new wxMenu;
        helpMenu->Append(kCheckForUpdate, "Check for Update");
        bar->Append(helpMenu, "&Help");
        frame->SetMenuBar(bar);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
    }

    // Clears the app's top window before destroying the frame, so the app keeps no pointer to it.
    // Settle lets the pending destruction run before the base class tears down.
    void TearDown() override {
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        testsupport::Settle(20);
        DialogTest::TearDown();
    }

    static void SaveProxy(const std::string& port) {
        ProxyInfo proxy;
        proxy.address = "127.0.0.1";
        proxy.port = port;
        kConfig->SetLastProxy(proxy);
    }

    // Runs the Check for Update command until the result is shown, reads the
    // dialog, then ends it with `finish`.
    EndState RunCommand(const std::function<void(RvoProgressDialog*)>& finish) {
        EndState state;
        bool itemDisabledWhileOpen = false;
        RvoProgressDialog* dialog = nullptr;
        // The steps run from inside the dialog's modal loop. First it waits until the dialog is
        // found and modal. Then it polls until the result has arrived, sampling the menu item on
        // each tick. Finally it reads the labels and calls `finish`, which must end the modal
        // loop, or ShowUpdateDialog never returns.
        ModalScript script;
        script
            .Then([&] {
                dialog = FindShown<RvoProgressDialog>();
                return dialog != nullptr && dialog->IsModal();
            })
            .Then([&] {
                // Sampled on every tick until done. The last sample, taken while the dialog is
                // still modal, is the one checked after the command returns.
                itemDisabledWhileOpen = !helpMenu->IsEnabled(kCheckForUpdate);
                return dialog->IsDone();
            })
            .Then([&] {
                state.first = dialog->GetFirstLabel()->GetLabel();
                state.second = dialog->GetSecondLabel()->GetLabel();
                state.secondShown = dialog->GetSecondLabel()->IsShown();
                state.okShown = dialog->GetOkButton()->IsShown();
                state.gaugeShown = dialog->GetGauge()->IsShown();
                state.done = dialog->IsDone();
                finish(dialog);
                return true;
            });
        script.Start();
        wxCommandEvent command(wxEVT_MENU, kCheckForUpdate);
        command.SetEventObject(helpMenu);
        // Blocks in the dialog's modal loop until `finish` ends it; everything between opening and
        // closing happens in the script.
        ShowUpdateDialog(command);
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(itemDisabledWhileOpen);
        EXPECT_TRUE(helpMenu->IsEnabled(kCheckForUpdate));
        return state;
    }

    static void PressCancel(RvoProgressDialog* d) { dialogtest::ClickButton(d->GetCancelButton()); }
    static void PressOk(RvoProgressDialog* d) { dialogtest::ClickButton(d->GetOkButton()); }
    static void PressEscape(RvoProgressDialog* d) {
        testsupport::KeyOver(d, wxPoint(20, 10), WXK_ESCAPE);
    }

    testsupport::FakeNetwork net;
    wxFrame* frame = nullptr;
    wxMenu* helpMenu = nullptr;  // belongs to the frame's menu bar
};

TEST_F(UpdateDialog, EndStatesShowTheirTexts) {
    // An error status and a list without this product both end as failure. A reply equal to or
    // below 2.1.12, the version the dialog reports as its own, is called the latest. Only a higher
    // version shows the Ok button.
    const struct {
        const char* what;
        FakeResponse answer;
        const char* first;
        const char* second;
        bool ok;
    } cases[] = {
        {"error status", FakeResponse::Error(404),
         "Update failed!Please check if the network is available.", "", false},
        {"product not listed", FakeResponse::Text("<updates/>", "text/xml"),
         "Update failed!Please check if the network is available.", "", false},
        {"same version", Reply("2.1.12"), "This version of Calverin Clip Grabber(2.1.12)",
         "is the latest version.", false},
        {"older version", Reply("2.0.9"), "This version of Calverin Clip Grabber(2.1.12)",
         "is the latest version.", false},
        {"newer version", Reply("2.1.13"),
         "A new version of Calverin Clip Grabber(2.1.13) is available.",
         "Click Ok to open download page.", true},
    };
    for (const auto& c : cases) {
        net.Serve(kUpdateHost, kUpdatePath, c.answer);
        // The served answer is replaced for each case and the record cleared, so each case counts
        // only its own single check.
        net.ClearRequests();
        const EndState state = RunCommand(PressCancel);
        EXPECT_EQ(state.first, c.first) << c.what;
        EXPECT_EQ(state.second, c.second) << c.what;
        EXPECT_TRUE(state.secondShown) << c.what;
        EXPECT_EQ(state.okShown, c.ok) << c.what;
        EXPECT_FALSE(state.gaugeShown) << c.what;
        EXPECT_TRUE(state.done) << c.what;

        // The check went through the saved proxy, once.
        const auto requests = net.HttpRequests();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].host, kUpdateHost);
        EXPECT_EQ(requests[0].Path(), kUpdatePath);
        EXPECT_EQ(requests[0].via, testsupport::Via::kConnect);
    }
    // Every case ended with Cancel, so no download page may have been opened.
    EXPECT_TRUE(OpenedPages().empty());
}

TEST_F(UpdateDialog, ProxyConfirmedInSystemSettingsCarriesTheNextCheck) {
    // Starts from an empty proxy, so the next check can only use a proxy that the settings dialog
    // stored.
    kConfig->SetLastProxy(ProxyInfo());
    net.Serve(kUpdateHost, kUpdatePath, Reply("2.1.12"));
    ModalScript settings;
    settings.Then(dialogtest::ModalShown<SettingProxy>).Then([&] {
        auto* d = FindShown<SettingProxy>();
        d->GetAddressField()->SetValue("127.0.0.1");
        d->GetPortField()->SetValue(std::to_string(net.Port()));
        // Clicks the button with id 1010 once address and port are filled. The check that follows
        // shows whether those values were kept.
        dialogtest::ClickButton(d->FindWindow(1010));
        return true;
    });
    settings.Start();
    // Returns once the settings dialog's modal loop has ended.
    OpenSystemSettings(frame);
    ASSERT_TRUE(settings.Finished());

    const EndState state = RunCommand(PressCancel);
    EXPECT_EQ(state.second, "is the latest version.");
    const auto requests = net.Requests();
    ASSERT_FALSE(requests.empty());
    // The first recorded request is the tunnel being opened. The last one is the update check
    // carried inside that tunnel.
    EXPECT_EQ(requests[0].method, "CONNECT");
    EXPECT_EQ(requests.back().via, testsupport::Via::kConnect);
}

TEST_F(UpdateDialog, UnreachableProxyShowsFailure) {
    // With nothing listening there, the connection fails, and the dialog must show the same
    // failure text as an error reply, with no Ok button.
    SaveProxy("1");  // nothing listens on 127.0.0.1:1
    const EndState state = RunCommand(PressCancel);
    EXPECT_EQ(state.first, "Update failed!Please check if the network is available.");
    EXPECT_EQ(state.second, "");
    EXPECT_FALSE(state.okShown);
}

TEST_F(UpdateDialog, OkOpensDownloadPageAndCloses) {
    // Version 3.0 is above the dialog's own version, so Ok is offered; pressing it opens the
    // download page exactly once.
    net.Serve(kUpdateHost, kUpdatePath, Reply("3.0"));
    const EndState state = RunCommand(PressOk);
    EXPECT_TRUE(state.okShown);
    EXPECT_EQ(OpenedPages(), std::vector<wxString>{kDownloadPage});
}

TEST_F(UpdateDialog, RefusesToCloseWhileChecking) {
    std::atomic<bool> release{false};
    // The handler holds its reply until `release` is set or 20 seconds pass, so the check keeps
    // running while the test tries to close the dialog. `release` is atomic because the handler
    // polls it while the test sets it.
    net.Handle(kUpdateHost, kUpdatePath, [&](const testsupport::RecordedRequest&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Reply("2.1.12");
    });

    RvoProgressDialog* dialog = nullptr;
    int ticksAtRefusal = 0;
    wxString firstWhileChecking;
    bool stillOpenAfterCancel = false;
    bool okHiddenWhileChecking = false;
    bool gaugeShownWhileChecking = false;
    ModalScript script;
    script
        .Then([&] {
            dialog = FindShown<RvoProgressDialog>();
            // Waits until the request has reached the fake server, so the close attempts below
            // surely fall while the check is running.
            return dialog != nullptr && dialog->IsModal() && !net.HttpRequests().empty();
        })
        .Then([&] {
            firstWhileChecking = dialog->GetFirstLabel()->GetLabel();
            okHiddenWhileChecking = !dialog->GetOkButton()->IsShown();
            gaugeShownWhileChecking = dialog->GetGauge()->IsShown();
            PressCancel(dialog);
            dialog->Close();  // the close box
            PressEscape(dialog);
            // Counting ticks from here gives the dialog time to act on all three close attempts
            // before the next step checks that it is still open.
            ticksAtRefusal = script.Ticks();
            return true;
        })
        .Then([&] {
            // A few ticks later the dialog is still there, still checking.
            if (script.Ticks() < ticksAtRefusal + 5) return false;
            stillOpenAfterCancel = dialog->IsModal() && !dialog->IsDone();
            // Lets the held reply go, so the check can finish and the next step can see IsDone.
            release = true;
            return true;
        })
        .Then([&] { return dialog->IsDone(); })
        .Then([&] {
            PressCancel(dialog);
            return true;
        });
    script.Start();
    wxCommandEvent command(wxEVT_MENU, kCheckForUpdate);
    command.SetEventObject(helpMenu);
    ShowUpdateDialog(command);
    // Set again after the modal loop in case the script stopped early. Otherwise the handler would
    // hold its reply until the 20-second limit.
    release = true;

    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(firstWhileChecking, "Connecting server");
    EXPECT_TRUE(okHiddenWhileChecking);
    EXPECT_TRUE(gaugeShownWhileChecking);
    EXPECT_TRUE(stillOpenAfterCancel);
    // Idle events kept coming all the while: the check started once.
    EXPECT_EQ(net.HttpRequests().size(), 1u);
}

// Once the result has arrived, Escape must end the modal loop; EscapeEndsModal reports whether it
// did.
TEST_F(UpdateDialog, EscapeClosesItOnceTheResultHasArrived) {
    net.Serve(kUpdateHost, kUpdatePath, Reply("2.1.12"));
    bool closedByEscape = false;
    RunCommand([&](RvoProgressDialog* d) {
        closedByEscape = dialogtest::EscapeEndsModal(d, wxPoint(20, 10));
    });
    EXPECT_TRUE(closedByEscape);
}

TEST_F(UpdateDialog, LaysOutItsButtonsAndCentresOnTheFrame) {
    // Version 9.0 is newer, so both Ok and Cancel are placed. The expectations: a 410 by 180
    // dialog centred on the frame within 1 pixel, Ok at x 230 and Cancel at x 320, both 30 pixels
    // below the gauge.
    net.Serve(kUpdateHost, kUpdatePath, Reply("9.0"));
    wxRect dialogRect, frameRect;
    wxPoint cancel, ok;
    int gaugeBottom = 0;
    RunCommand([&](RvoProgressDialog* d) {
        dialogRect = d->GetScreenRect();
        frameRect = frame->GetScreenRect();
        cancel = d->GetCancelButton()->GetPosition();
        ok = d->GetOkButton()->GetPosition();
        // GetBottom is inclusive, so adding 1 gives the first row below the gauge; the buttons are
        // measured from that row.
        gaugeBottom = d->GetGauge()->GetRect().GetBottom() + 1;
        PressCancel(d);
    });
    EXPECT_EQ(dialogRect.GetSize(), wxSize(410, 180));
    EXPECT_NEAR(dialogRect.x + dialogRect.width / 2, frameRect.x + frameRect.width / 2, 1);
    EXPECT_NEAR(dialogRect.y + dialogRect.height / 2, frameRect.y + frameRect.height / 2, 1);
    EXPECT_EQ(cancel, wxPoint(320, gaugeBottom + 30));
    EXPECT_EQ(ok, wxPoint(230, gaugeBottom + 30));
}

// An assertion handler that records instead of failing.
std::vector<wxString> gAsserts;
// Keeps only the message. File, line, function and condition are dropped, since the test compares
// messages only.
void RecordAssert(const wxString&, int, const wxString&, const wxString&, const wxString& msg) {
    gAsserts.push_back(msg);
}

TEST_F(UpdateDialog, NullParentIsReportedAndCreationGoesOn) {
    gAsserts.clear();
    // The previous handler is restored before the checks run, so the later expectations run under
    // the usual handler.
    wxAssertHandler_t previous = wxSetAssertHandler(RecordAssert);
    auto* dialog = new RvoProgressDialog;
    const bool created = dialog->Create(nullptr, 1008, "Check for update");
    wxSetAssertHandler(previous);
    EXPECT_TRUE(created);
    EXPECT_EQ(gAsserts, std::vector<wxString>{"Parent window is NULL,set to get relative offset "});
    // Creation with a null parent reports the problem, yet returns true and starts no check.
    EXPECT_FALSE(dialog->IsStarted());
    dialog->Destroy();
}

// Same setup, but the menu item starts disabled, so each test can see AnnounceUpdate enable it
// again.
class UpdateNotice : public UpdateDialog {
  protected:
    void SetUp() override {
        UpdateDialog::SetUp();
        helpMenu->Enable(kCheckForUpdate, false);
    }
};

// An empty version, the same version and a lower one ask nothing. 2.1.2 counts as lower than
// 2.1.12, so versions are compared part by part as numbers, not as text. 2.2 and 2.1.13 ask; Yes
// opens the page and No does not.
TEST_F(UpdateNotice, AsksOnlyWhenNewerAndOpensPageOnYes) {
    const struct {
        const char* version;
        int answer;
        bool asked;
        bool opened;
    } cases[] = {
        {"", wxID_YES, false, false},      {"2.1.12", wxID_YES, false, false},
        {"2.1.2", wxID_YES, false, false}, {"2.2", wxID_YES, true, true},
        {"2.1.13", wxID_NO, true, false},
    };
    for (const auto& c : cases) {
        // Disabled again in every round, so each case proves that its own AnnounceUpdate call
        // re-enabled the item.
        helpMenu->Enable(kCheckForUpdate, false);
        OpenedPages().clear();
        // Answers each message box with `c.answer` and records what it was shown, instead of
        // waiting for a user.
        dialogtest::MessageBoxAnswer box(c.answer);
        AnnounceUpdate(frame, c.version);

        EXPECT_TRUE(helpMenu->IsEnabled(kCheckForUpdate)) << c.version;
        ASSERT_EQ(box.shown.size(), c.asked ? 1u : 0u) << c.version;
        EXPECT_EQ(OpenedPages().size(), c.opened ? 1u : 0u) << c.version;
        if (c.opened) {
            EXPECT_EQ(OpenedPages()[0], kDownloadPage);
        }
        if (!c.asked) continue;
        EXPECT_EQ(box.shown[0].message, wxString("A new version of Calverin Clip Grabber(") +
                                            c.version +
                                            ") is available. Click Yes to open download page.");
        EXPECT_EQ(box.shown[0].caption, "Calverin Clip Grabber");
        EXPECT_EQ(box.shown[0].parent, frame);
        EXPECT_TRUE(box.shown[0].style & wxYES_NO);
        // No wxNO_DEFAULT style means Yes is the default button of the question.
        EXPECT_FALSE(box.shown[0].style & wxNO_DEFAULT);
    }
}

TEST_F(UpdateNotice, StartUpCheckResultReachesTheFrame) {
    net.Serve(kUpdateHost, kUpdatePath, Reply("2.5"));
    // StartUpdateCheck reports its result as a wxEVT_CHECK_FOR_UPDATE event. This binding stands
    // in for the frame's handler and passes the version string on to AnnounceUpdate.
    frame->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_CHECK_FOR_UPDATE),
                [this](wxCommandEvent& event) { AnnounceUpdate(frame, event.GetString()); });
    dialogtest::MessageBoxAnswer box(wxID_YES);
    // Returns before the result arrives; the wait below lets the event reach the frame and the Yes
    // answer open the page.
    StartUpdateCheck("macmain");
    ASSERT_TRUE(testsupport::WaitFor([&] { return !OpenedPages().empty(); }, 30000));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].message.Find("(2.5) is available."), wxNOT_FOUND);
    EXPECT_EQ(OpenedPages(), std::vector<wxString>{kDownloadPage});
    EXPECT_TRUE(helpMenu->IsEnabled(kCheckForUpdate));
}

}  // namespace
