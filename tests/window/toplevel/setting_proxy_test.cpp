// The System Settings dialog as the main frame opens it: values from the
// store, Cancel and the close box change nothing, OK resizes the download
// pool and stores what was typed, the password only in the Secret Service.
#include "src/window/toplevel/setting_proxy.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <map>

#include "src/foundation/custom_events.h"
#include "src/foundation/domain_config.h"
#include "src/foundation/proxy_password_store.h"
#include "src/jobs/download_pool.h"
#include "src/window/base/kb_bitmap_button.h"
#include "tests/support/gui_wait.h"
#include "tests/support/keyboard_input.h"
#include "tests/window/toplevel/dialogs_test_support.h"

namespace {

using dialogtest::FindShown;
using dialogtest::ModalScript;

// Builds a ProxyInfo from its four fields so a case states a whole stored or typed proxy in one
// expression; a default ProxyInfo() is what the tests use for "no proxy at all".
ProxyInfo Proxy(const wxString& address, const wxString& port, const wxString& user,
                const wxString& password) {
    ProxyInfo proxy;
    proxy.address = address;
    proxy.port = port;
    proxy.username = user;
    proxy.password = password;
    return proxy;
}

// Compares field by field rather than as a whole, so a failure names the field that differs, and
// ProxyInfo needs no equality operator.
void ExpectSameProxy(const ProxyInfo& actual, const ProxyInfo& expected) {
    EXPECT_EQ(actual.address, expected.address);
    EXPECT_EQ(actual.port, expected.port);
    EXPECT_EQ(actual.username, expected.username);
    EXPECT_EQ(actual.password, expected.password);
}

// What the dialog showed when it opened.
struct Shown {
    // The defaults stay only when Read never ran, for instance when the dialog was never found;
    // the value checks then fail as well, not only the script check.
    int tasks = -1;
    wxString address, port, user, password;
    wxArrayString types;
    int typeSelection = -1;
    bool passwordMasked = false;
    // Parent, id, title, size and screen position let a test check that the dialog is built as the
    // frame builds it.
    wxWindow* parent = nullptr;
    int id = 0;
    wxString title;
    wxSize size;
    wxRect screenRect;
};

// Must run inside a ModalScript step while the dialog is modal, because ShowModal keeps the test's
// own code waiting until the dialog ends.
Shown Read(SettingProxy* d) {
    Shown s;
    s.tasks = d->GetTaskNumberSpin()->GetValue();
    s.address = d->GetAddressField()->GetValue();
    s.port = d->GetPortField()->GetValue();
    s.user = d->GetUserNameField()->GetValue();
    s.password = d->GetPasswordField()->GetValue();
    s.types = d->GetProxyTypeChoice()->GetStrings();
    s.typeSelection = d->GetProxyTypeChoice()->GetSelection();
    // wxTE_PASSWORD is a creation style of the text control, so HasFlag tells whether the field
    // masks what it holds.
    s.passwordMasked = d->GetPasswordField()->HasFlag(wxTE_PASSWORD);
    s.parent = d->GetParent();
    s.id = d->GetId();
    s.title = d->GetTitle();
    s.size = d->GetSize();
    s.screenRect = d->GetScreenRect();
    return s;
}

// Each test gets a download pool of five threads and a shown frame with id 2000 as the dialog's
// parent; TearDown destroys the frame and lets pending events run before DialogTest cleans up.
class SystemSettings : public dialogtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The pool is global state; setting it back to five here keeps "Cancel leaves five" and
        // "OK makes three" independent of the tests run before.
        kDownloadThreadPool.size_controller().resize(5);  // as the main frame starts it
        // The id 2000 is what SettingMenuReachesFrameHandlerWithItsEvent expects the menu's event
        // to carry.
        frame = new wxFrame(nullptr, 2000, "frame");
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        // wxWindow::Destroy only schedules the deletion; settling lets it happen before the next
        // test starts.
        testsupport::Settle(20);
        DialogTest::TearDown();
    }

    // Opens the dialog the way the frame does, reads what it shows, lets
    // `act` change it and then runs `finish` (which must end it).
    Shown Open(const std::function<void(SettingProxy*)>& act,
               const std::function<void(SettingProxy*)>& finish) {
        // The script is started before OpenSystemSettings because that call does not return until
        // the dialog ends: step one returns false until the dialog is found and modal, step two
        // reads it and runs act, step three runs finish.
        Shown shown;
        ModalScript script;
        SettingProxy* dialog = nullptr;
        script
            .Then([&] {
                // OpenSystemSettings creates the dialog itself and hands no pointer back, so it is
                // looked up among the shown windows.
                dialog = FindShown<SettingProxy>();
                return dialog != nullptr && dialog->IsModal();
            })
            .Then([&] {
                // Read comes before act, so the returned values are the ones loaded at opening,
                // not those act typed.
                shown = Read(dialog);
                act(dialog);
                return true;
            })
            .Then([&] {
                finish(dialog);
                return true;
            });
        script.Start();
        // Runs the dialog modally; the script's steps run inside its loop, and the call returns
        // once finish has ended it.
        OpenSystemSettings(frame);
        // False when finish never ran, for example because the dialog never became modal.
        EXPECT_TRUE(script.Finished());
        return shown;
    }

    // 1011 is the id the Cancel button is found by; ClickButton presses it as a user would.
    static void PressCancel(SettingProxy* d) { dialogtest::ClickButton(d->FindWindow(1011)); }
    // Close() is what the window's close box sends; the tests expect it to end the dialog with
    // result 0, like Cancel.
    static void PressCloseBox(SettingProxy* d) { d->Close(); }
    // Fails the test, rather than hanging it, when the Escape key leaves the dialog modal.
    static void PressEscape(SettingProxy* d) {
        EXPECT_TRUE(dialogtest::EscapeEndsModal(d, wxPoint(40, 100))) << "Escape ignored";
    }
    // 1010 is the id the OK button is found by.
    static void PressOk(SettingProxy* d) { dialogtest::ClickButton(d->FindWindow(1010)); }

    // Sets the values on the controls directly, without keys; the proxy type choice is left as it
    // is.
    static void Fill(SettingProxy* d, int tasks, const ProxyInfo& p) {
        d->GetTaskNumberSpin()->SetValue(tasks);
        d->GetAddressField()->SetValue(p.address);
        d->GetPortField()->SetValue(p.port);
        d->GetUserNameField()->SetValue(p.username);
        d->GetPasswordField()->SetValue(p.password);
    }

    wxFrame* frame = nullptr;
};

// With nothing stored the dialog shows five tasks, the count SetUp gave the pool, and empty proxy
// fields.
TEST_F(SystemSettings, FirstRunShowsFiveTasksAndNoProxy) {
    const Shown shown = Open([](SettingProxy*) {}, PressCancel);
    EXPECT_EQ(shown.tasks, 5);
    EXPECT_EQ(shown.address, "");
    EXPECT_EQ(shown.port, "");
    EXPECT_EQ(shown.user, "");
    EXPECT_EQ(shown.password, "");
    // HTTP is the only proxy type offered, and it is the selected one.
    EXPECT_EQ(shown.types, wxArrayString(1, "HTTP"));
    EXPECT_EQ(shown.typeSelection, 0);
    EXPECT_TRUE(shown.passwordMasked);
    EXPECT_EQ(shown.parent, frame);
    EXPECT_EQ(shown.id, 1009);
    EXPECT_EQ(shown.title, "System Settings");
    EXPECT_EQ(shown.size, wxSize(450, 300));
    // Centred on the screen, not on its parent.
    const wxSize screen = wxGetDisplaySize();
    // One pixel of tolerance covers an odd difference: a display 1365 wide leaves 915, whose half
    // 457.5 may be placed at 457 or 458.
    EXPECT_NEAR(shown.screenRect.x, (screen.x - 450) / 2, 1);
    EXPECT_NEAR(shown.screenRect.y, (screen.y - 300) / 2, 1);
}

TEST_F(SystemSettings, ShowsStoredValuesWithPasswordMasked) {
    // Stored before opening, so the dialog shows what an earlier run saved.
    kConfig->SetLastProxy(Proxy("10.1.2.3", "3128", "ann", "pw1"));
    kConfig->SetLastTaskNum(2);
    const Shown shown = Open([](SettingProxy*) {}, PressCancel);
    EXPECT_EQ(shown.tasks, 2);
    EXPECT_EQ(shown.address, "10.1.2.3");
    EXPECT_EQ(shown.port, "3128");
    EXPECT_EQ(shown.user, "ann");
    // The field holds the stored password itself; only its display is masked.
    EXPECT_EQ(shown.password, "pw1");
    EXPECT_TRUE(shown.passwordMasked);
}

TEST_F(SystemSettings, CancelAndCloseBoxChangeNothing) {
    // Each way of leaving changes every field first; none of them may reach the store or the pool.
    const struct {
        const char* how;
        void (*finish)(SettingProxy*);
    } cases[] = {
        {"Cancel button", PressCancel}, {"close box", PressCloseBox}, {"Escape key", PressEscape}};
    const ProxyInfo stored = Proxy("10.1.2.3", "3128", "ann", "pw1");
    for (const auto& c : cases) {
        // The store is reset every round so a leak in one case cannot be hidden by the next.
        kConfig->SetLastProxy(stored);
        kConfig->SetLastTaskNum(4);
        // Nine tasks and a wholly different proxy, so any write of them would show in the checks
        // below.
        Open([](SettingProxy* d) { Fill(d, 9, Proxy("proxy.test", "8080", "bob", "pw2")); },
             c.finish);
        ExpectSameProxy(kConfig->GetLastProxy(), stored);
        EXPECT_EQ(kConfig->GetLastTaskNum(), 4) << c.how;
        // Still the five from SetUp: only OK resizes the pool.
        EXPECT_EQ(kDownloadThreadPool.size(), 5u) << c.how;

        // Opening again must show the stored values, so the typed ones were dropped, not kept by
        // the dialog.
        const Shown again = Open([](SettingProxy*) {}, PressCancel);
        EXPECT_EQ(again.tasks, 4) << c.how;
        EXPECT_EQ(again.address, "10.1.2.3") << c.how;
        EXPECT_EQ(again.password, "pw1") << c.how;
    }
}

// The dialog is created directly, not through OpenSystemSettings, so ShowModal's return value can
// be read: 1009, the same number as the id it is created with, after OK and 0 for every other way
// out.
TEST_F(SystemSettings, ModalResultIs1009AfterOkAndZeroOtherwise) {
    const struct {
        const char* how;
        void (*finish)(SettingProxy*);
        int result;
    } cases[] = {{"OK", PressOk, 1009},
                 {"Cancel", PressCancel, 0},
                 {"close box", PressCloseBox, 0},
                 {"Escape key", PressEscape, 0}};
    for (const auto& c : cases) {
        // A new dialog on the stack for each case; it is destroyed at the end of the round.
        SettingProxy dialog;
        ASSERT_TRUE(dialog.Create(frame, 1009, "System Settings"));
        ModalScript script;
        // The first step waits for the modal loop, the second ends it in the case's way.
        script.Then([&] { return dialog.IsModal(); }).Then([&] {
            c.finish(&dialog);
            return true;
        });
        script.Start();
        // Returns the code that ended the modal loop.
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.how;
    }
}

// OK stores the fields without trimming or checking: the leading space and the port "80a" are
// kept.
TEST_F(SystemSettings, OkResizesPoolAndStoresValuesAsTyped) {
    // A port that is no number is stored as typed; so are blanks.
    const ProxyInfo typed = Proxy(" proxy.test", "80a", "bob", "s3cret");
    // The config holds the typed values right after OK returns.
    Open([&](SettingProxy* d) { Fill(d, 3, typed); }, PressOk);

    ExpectSameProxy(kConfig->GetLastProxy(), typed);
    EXPECT_EQ(kConfig->GetLastTaskNum(), 3);
    // The pool's size is polled until it reaches three instead of being checked at once.
    EXPECT_TRUE(testsupport::WaitFor([] { return kDownloadThreadPool.size() == 3; }));

    // At exit the password goes to the credential store, never into the file.
    ReopenStore();
    // After ReopenStore, as after an exit and a new start, the file text must not hold the
    // password but must hold the odd port.
    EXPECT_EQ(ConfigFileText().find("s3cret"), std::string::npos) << ConfigFileText();
    EXPECT_NE(ConfigFileText().find("80a"), std::string::npos);
    // The password is kept under the address exactly as typed, leading space included.
    EXPECT_EQ(ProxyPasswordStore::Load(" proxy.test"), "s3cret");
    // Read back from the file and the Secret Service together, the proxy is the typed one,
    // password included.
    ExpectSameProxy(kConfig->GetLastProxy(), typed);
    EXPECT_EQ(kConfig->GetLastTaskNum(), 3);
}

// A program killed after OK never reaches the write-back at exit: what OK
// stores is in the file while the store still lives, the password only in
// the Secret Service. Cancel and the close box write nothing.
TEST_F(SystemSettings, OkWritesTheSettingsToTheFileAtOnce) {
    // written says whether the settings file must change in that case.
    const struct {
        const char* how;
        void (*finish)(SettingProxy*);
        bool written;
    } cases[] = {
        {"OK", PressOk, true}, {"Cancel", PressCancel, false}, {"close box", PressCloseBox, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The file text before each case is the baseline that Cancel and the close box must leave
        // byte for byte.
        const std::string before = ConfigFileText();
        Open([](SettingProxy* d) { Fill(d, 3, Proxy("proxy.test", "8080", "bob", "s3cret")); },
             c.finish);
        const std::string file = ConfigFileText();
        if (!c.written) {
            EXPECT_EQ(file, before);
            continue;
        }
        // These attributes must already be in the file without ReopenStore; the password attribute
        // is there but empty.
        for (const char* attribute : {"address=\"proxy.test\"", "port=\"8080\"", "username=\"bob\"",
                                      "password=\"\"", "tasknum=\"3\""}) {
            EXPECT_NE(file.find(attribute), std::string::npos) << attribute << " in\n" << file;
        }
        EXPECT_EQ(file.find("s3cret"), std::string::npos) << file;
        // The password itself sits in the Secret Service under the proxy address.
        EXPECT_EQ(ProxyPasswordStore::Load("proxy.test"), "s3cret");
    }
}

// Empty fields after OK clear the stored proxy and remove the password saved for the old address.
TEST_F(SystemSettings, OkWithEmptyProxyFieldsSwitchesProxyOff) {
    kConfig->SetLastProxy(Proxy("10.1.2.3", "3128", "ann", "pw1"));
    // ReopenStore moves the stored password into the Secret Service, as a finished earlier run
    // would have left it.
    ReopenStore();  // as saved by an earlier run: the password is in the Secret Service
    // Without this precondition the final empty Load would prove nothing.
    ASSERT_EQ(ProxyPasswordStore::Load("10.1.2.3"), "pw1");
    // All proxy fields empty, ten tasks.
    Open([](SettingProxy* d) { Fill(d, 10, ProxyInfo()); }, PressOk);
    ExpectSameProxy(kConfig->GetLastProxy(), ProxyInfo());
    EXPECT_EQ(kConfig->GetLastTaskNum(), 10);
    EXPECT_TRUE(testsupport::WaitFor([] { return kDownloadThreadPool.size() == 10; }));
    ReopenStore();
    ExpectSameProxy(kConfig->GetLastProxy(), ProxyInfo());
    // The old address's password is gone from the Secret Service: Load gives an empty string.
    EXPECT_EQ(ProxyPasswordStore::Load("10.1.2.3"), "");
}

TEST_F(SystemSettings, TypedPasswordAndRealOkClickAreTaken) {
    // Real keys and a real click: the masked field still receives the text,
    // and the skinned OK button answers a press and release.
    Open(
        [](SettingProxy* d) {
            // Without a window manager the keys go to the window under the pointer.
            wxTextCtrl* field = d->GetPasswordField();
            // A real move and click put the focus into the field; keys sent before the focus
            // arrives would be lost.
            wxUIActionSimulator sim;
            sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(20, 10));
            sim.MouseClick();
            // The focus change is polled until it has happened, since the click is handled later
            // by the event loop.
            testsupport::WaitFor([&] { return wxWindow::FindFocus() == field; });
            // Typed as real key events, so the masked field's own key handling is what stores
            // them.
            sim.Text("abc123");
        },
        [](SettingProxy* d) {
            // The simulated keys arrive through the event loop, so the field's value is polled
            // until it is complete.
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return d->GetPasswordField()->GetValue() == "abc123"; }));
            wxWindow* ok = d->FindWindow(1010);
            // The OK button must be the skinned KbBitmapButton, whose own press and release
            // handling is what this click tests.
            ASSERT_NE(dynamic_cast<KbBitmapButton*>(ok), nullptr);
            wxUIActionSimulator sim;
            sim.MouseMove(ok->GetScreenRect().GetPosition() + wxPoint(10, 10));
            // Lets the pointer arrive over the button before it is pressed.
            testsupport::Settle(50);
            sim.MouseClick();
            // The dialog leaving its modal loop shows the click was taken as OK.
            ASSERT_TRUE(testsupport::WaitFor([&] { return !d->IsModal(); }));
        });
    // The password typed with real keys reached the store.
    EXPECT_EQ(kConfig->GetLastProxy().password, "abc123");
}

// ------------------------------------------------------------ keyboard

// Clicks into a field, left of where a spin control has its arrows; the
// pointer stays there, so the keys that follow go to the dialog.
void ClickInto(wxWindow* field) {
    // The point (20, 10) of the field's client area.
    testsupport::ClickAt(field, wxPoint(20, 10));
    // A spin control may hand the focus to an inner text part, so the field counts as focused when
    // it or any parent of the focused window is the field.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent()) {
            if (w == field) return true;
        }
        return false;
    })) << "the click did not focus the field";
}

// Names each control, so FocusAfterKey can report where the focus went by name.
testsupport::NamedControls Controls(SettingProxy* d) {
    return {{d->GetTaskNumberSpin(), "tasks"}, {d->GetProxyTypeChoice(), "type"},
            {d->GetAddressField(), "address"}, {d->GetPortField(), "port"},
            {d->GetUserNameField(), "user"},   {d->GetPasswordField(), "password"},
            {d->FindWindow(1010), "OK"},       {d->FindWindow(1011), "Cancel"}};
}

// Presses key with modifiers and returns the name of the control that has the focus afterwards.
wxString FocusAfter(SettingProxy* d, int key, int modifiers = wxMOD_NONE) {
    return testsupport::FocusAfterKey(Controls(d), key, modifiers);
}

TEST_F(SystemSettings, TabAndShiftTabVisitTheFieldsChoicesAndButtonsInTheirVisibleOrder) {
    // The proxy type choice stands between the spin control and the address.
    const wxString type = testsupport::kNoFocusedWindow;
    // From the address, the first Tab goes to the port; after Cancel the round wraps to the tasks,
    // and the eighth Tab comes back to the address.
    const std::vector<wxString> forward = {"port",   "user",  "password", "OK",
                                           "Cancel", "tasks", type,       "address"};
    testsupport::TabRounds rounds;
    Open(
        [&](SettingProxy* d) {
            ClickInto(d->GetAddressField());
            // Run while the dialog is modal, with the pointer left over the address field by
            // ClickInto.
            rounds = testsupport::TabThenShiftTab(Controls(d), forward.size());
        },
        PressCancel);
    EXPECT_EQ(rounds.forward, forward);
    // Shift+Tab must visit the same controls in reverse.
    EXPECT_EQ(rounds.backward, testsupport::ShiftTabRound(forward));
}

TEST_F(SystemSettings, TypingWithTabsBetweenFillsEachFieldAndReturnConfirms) {
    // However the keyboard reached the dialog: by a click into its first
    // field, or right after opening (as after choosing the menu item) with the
    // pointer left where no window of the program is. Without a window
    // manager, only a dialog that asks for the keyboard gets the keys then.
    const struct {
        const char* name;
        bool clickIntoTasks;
    } cases[] = {{"clicked into the task count", true},
                 {"typed right after opening, the pointer elsewhere", false}};
    // Each case starts from no proxy and five tasks, so the checks below see only what the keys
    // typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kConfig->SetLastProxy(ProxyInfo());
        kConfig->SetLastTaskNum(5);
        if (!c.clickIntoTasks) {
            const wxSize screen = wxGetDisplaySize();
            // Three pixels from the display's bottom right corner, where no window of the program
            // lies.
            wxUIActionSimulator().MouseMove(screen.x - 3, screen.y - 3);
            testsupport::Settle(50);
        }
        Open(
            [&c](SettingProxy* d) {
                if (c.clickIntoTasks) {
                    ClickInto(d->GetTaskNumberSpin());
                } else {
                    // Up to 2000 ms for the spin control to receive the focus by itself; the
                    // result is not checked here, since lost keys show up below as a dialog that
                    // never ends.
                    testsupport::WaitFor([d] { return d->GetTaskNumberSpin()->HasFocus(); }, 2000);
                }
                wxUIActionSimulator sim;
                // Ctrl+A selects the spin's text so that "7" replaces the 5 instead of joining it.
                sim.Char('a', wxMOD_CONTROL);
                sim.Text("7");
                sim.Char(WXK_TAB);  // the proxy type
                // The second Tab reaches the address field.
                sim.Char(WXK_TAB);
                sim.Text("10.9.8.7");
                sim.Char(WXK_TAB);
                sim.Text("3128");
                sim.Char(WXK_TAB);
                sim.Text("keyuser");
                // Return comes after the user name, so the password field is never reached.
                sim.Char(WXK_RETURN);
            },
            [](SettingProxy* d) {
                // The dialog must end on Return by itself.
                EXPECT_TRUE(testsupport::WaitFor([d] { return !d->IsModal(); }))
                    << "Return ignored or the keys lost";
                // Ends the dialog when Return was lost, so OpenSystemSettings returns and the test
                // fails instead of waiting for ever.
                if (d->IsModal()) d->EndModal(-1);
            });
        // The password field was never typed into, so it is stored empty.
        ExpectSameProxy(kConfig->GetLastProxy(), Proxy("10.9.8.7", "3128", "keyuser", ""));
        EXPECT_EQ(kConfig->GetLastTaskNum(), 7);
    }
}

// Return in each of the five fields must end the dialog with 1009, the result OK gives.
TEST_F(SystemSettings, ReturnInAnyFieldPressesOk) {
    const struct {
        const char* name;
        wxWindow* (*field)(SettingProxy*);
    } fields[] = {
        {"tasks", [](SettingProxy* d) -> wxWindow* { return d->GetTaskNumberSpin(); }},
        {"address", [](SettingProxy* d) -> wxWindow* { return d->GetAddressField(); }},
        {"port", [](SettingProxy* d) -> wxWindow* { return d->GetPortField(); }},
        {"user", [](SettingProxy* d) -> wxWindow* { return d->GetUserNameField(); }},
        {"password", [](SettingProxy* d) -> wxWindow* { return d->GetPasswordField(); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        SettingProxy dialog;
        ASSERT_TRUE(dialog.Create(frame, 1009, "System Settings"));
        ModalScript script(10000);
        script.Then([&] { return dialog.IsModal(); }).Then([&] {
            // Puts both the focus and the pointer into the field, so the Return key reaches it.
            ClickInto(f.field(&dialog));
            wxUIActionSimulator().Char(WXK_RETURN);
            testsupport::WaitFor([&] { return !dialog.IsModal(); }, 3000);
            // Ends with -1 when Return was lost, which fails the check below instead of hanging
            // the loop.
            if (dialog.IsModal()) dialog.EndModal(-1);
            return true;
        });
        script.Start();
        EXPECT_EQ(dialog.ShowModal(), 1009);
    }
}

// One Tab from the password reaches OK and two reach Cancel, as the Tab order test shows.
TEST_F(SystemSettings, ReturnAndSpaceOnTheFocusedButtonPressIt) {
    const struct {
        const char* name;
        int tabsFromPassword;
        int key;
        int result;
    } cases[] = {{"Return on OK", 1, WXK_RETURN, 1009},
                 {"Space on OK", 1, WXK_SPACE, 1009},
                 {"Return on Cancel", 2, WXK_RETURN, 0},
                 {"Space on Cancel", 2, WXK_SPACE, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kConfig->SetLastProxy(Proxy("10.1.2.3", "3128", "ann", "pw1"));
        SettingProxy dialog;
        ASSERT_TRUE(dialog.Create(frame, 1009, "System Settings"));
        ModalScript script(10000);
        script.Then([&] { return dialog.IsModal(); }).Then([&] {
            ClickInto(dialog.GetPasswordField());
            // ChangeValue alters the field without a text event; the stored password afterwards
            // tells whether OK or Cancel ran.
            dialog.GetPasswordField()->ChangeValue("changed");
            // FocusAfter presses the real Tab key; the name it returns is not needed here.
            for (int i = 0; i < c.tabsFromPassword; ++i) FocusAfter(&dialog, WXK_TAB);
            wxUIActionSimulator().Char(c.key);
            testsupport::WaitFor([&] { return !dialog.IsModal(); }, 3000);
            if (dialog.IsModal()) dialog.EndModal(-1);
            return true;
        });
        script.Start();
        EXPECT_EQ(dialog.ShowModal(), c.result);
        // Only OK stores the changed password; Cancel leaves the one stored before.
        EXPECT_EQ(kConfig->GetLastProxy().password, c.result == 1009 ? "changed" : "pw1");
    }
}

TEST_F(SystemSettings, SettingMenuReachesFrameHandlerWithItsEvent) {
    int seenId = 0;
    // Stands for the main frame's handler: records the event's id, then opens the dialog the way
    // the frame does.
    frame->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_SETTINGPROXY_START),
                [&](wxCommandEvent& event) {
                    seenId = event.GetId();
                    OpenSystemSettings(frame);
                });
    // The frame is made the top window so that RequestSystemSettings reaches it.
    wxTheApp->SetTopWindow(frame);
    ModalScript script;
    SettingProxy* dialog = nullptr;
    script
        .Then([&] {
            dialog = FindShown<SettingProxy>();
            return dialog != nullptr && dialog->IsModal();
        })
        .Then([&] {
            PressCancel(dialog);
            return true;
        });
    script.Start();
    // Expected to arrive at the frame as wxEVT_SETTINGPROXY_START carrying the frame's id 2000.
    RequestSystemSettings();  // returns once the dialog has ended
    // Clears the top window again, since TearDown destroys the frame.
    wxTheApp->SetTopWindow(nullptr);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(seenId, 2000);
}

TEST_F(SystemSettings, ContextMenuOffersTheEditCommands) {
    // Each offered item as its id and label, separators recorded as "-".
    std::vector<std::pair<int, wxString>> items;
    bool menuClosed = false;
    // The popup runs its own loop inside the first script's step: a second
    // script reads and dismisses it.
    ModalScript dismiss;
    // Its first step returns false until the menu has been read; then Escape closes the popup.
    dismiss.Then([&] { return !items.empty(); }).Then([&] {
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
    });
    Open(
        [&](SettingProxy* d) {
            d->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
                event.Skip();
                // Records only the first menu that opens; a null menu is passed over.
                if (event.GetMenu() == nullptr || !items.empty()) return;
                for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
                    items.emplace_back(item->GetId(),
                                       item->IsSeparator() ? "-" : item->GetItemLabel());
                }
            });
            // Started before the popup opens, because ProcessWindowEvent does not return until the
            // popup has closed.
            dismiss.Start();
            // A context menu event carries a screen point, so the point (60, 150) of the dialog is
            // converted first.
            wxContextMenuEvent request(wxEVT_CONTEXT_MENU, d->GetId(),
                                       d->ClientToScreen(wxPoint(60, 150)));
            request.SetEventObject(d);
            d->ProcessWindowEvent(request);  // returns when the popup has closed
            menuClosed = true;
        },
        PressCancel);
    EXPECT_TRUE(menuClosed);
    const std::vector<std::pair<int, wxString>> expected = {
        {wxID_UNDO, "&Undo"},    {wxID_REDO, "&Redo"},  {wxID_SEPARATOR, "-"},
        {wxID_CUT, "Cu&t"},      {wxID_COPY, "&Copy"},  {wxID_PASTE, "&Paste"},
        {wxID_CLEAR, "&Delete"}, {wxID_SEPARATOR, "-"}, {wxID_SELECTALL, "Select &All"}};
    // Nine entries: seven commands and two separators.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Separators are checked by their "-" label alone; their ids are not compared.
        if (expected[i].second != "-") {
            EXPECT_EQ(items[i].first, expected[i].first) << i;
        }
        EXPECT_EQ(items[i].second, expected[i].second) << i;
    }
}

TEST_F(SystemSettings, ARealRightClickOnThePasswordDeletesItsSelectionButNeverCopiesIt) {
    kConfig->SetLastProxy(Proxy("10.1.2.3", "3128", "ann", "pw1"));
    {
        // The locker keeps the clipboard open only inside this block; text is put on it so Paste
        // has something to offer.
        wxClipboardLocker open;
        wxTheClipboard->SetData(new wxTextDataObject("on the clipboard"));
    }
    // Each non-separator item's enabled state, by its id.
    std::map<int, bool> offered;
    wxString passwordAfter;
    ModalScript script;
    SettingProxy* d = nullptr;
    script
        .Then([&] {
            d = FindShown<SettingProxy>();
            if (d == nullptr || !d->IsModal()) return false;
            // Bound once the dialog is modal, before the right click opens the menu.
            d->Bind(wxEVT_MENU_OPEN, [&offered](wxMenuEvent& event) {
                event.Skip();
                if (event.GetMenu() == nullptr) return;
                for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
                    if (!item->IsSeparator()) offered[item->GetId()] = item->IsEnabled();
                }
            });
            // With all its text selected, Cut, Copy and Delete would all apply to an ordinary
            // field.
            d->GetPasswordField()->SelectAll();
            const wxRect field = d->GetPasswordField()->GetScreenRect();
            wxUIActionSimulator sim;
            sim.MouseMove(field.GetPosition() + wxPoint(field.width / 2, field.height / 2));
            testsupport::Settle(50);
            // A real right click in the middle of the field opens its own edit menu.
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            return true;
        })
        .Then([&] {
            // Waits until the menu has opened and been recorded.
            if (offered.empty()) return false;
            testsupport::Settle(100);
            // The access key of "&Delete" chooses Delete while the menu is open.
            wxUIActionSimulator().Char('d');  // Delete's access key
            return true;
        })
        .Then([&] {
            // Waits until Delete has emptied the field, then cancels.
            if (!d->GetPasswordField()->GetValue().empty()) return false;
            PressCancel(d);
            return true;
        });
    script.Start();
    OpenSystemSettings(frame);
    EXPECT_TRUE(script.Finished());
    // An item never offered reads as false here, because operator[] inserts false for a missing
    // id.
    EXPECT_TRUE(offered[wxID_CLEAR]);
    EXPECT_TRUE(offered[wxID_PASTE]);
    // Copy and Cut stay disabled on a masked field even with all its text selected.
    EXPECT_FALSE(offered[wxID_COPY]) << "a masked password must not leave its field";
    EXPECT_FALSE(offered[wxID_CUT]);
    // Cancel: the stored password stays.
    EXPECT_EQ(kConfig->GetLastProxy().password, "pw1");
}

TEST_F(SystemSettings, ButtonsStandByTheOkPicturesWidth) {
    SettingProxy dialog;
    ASSERT_TRUE(dialog.Create(frame, 1009, "System Settings"));
    wxWindow* ok = dialog.FindWindow(1010);
    wxWindow* cancel = dialog.FindWindow(1011);
    ASSERT_NE(dynamic_cast<KbBitmapButton*>(ok), nullptr);
    ASSERT_NE(dynamic_cast<KbBitmapButton*>(cancel), nullptr);
    // k is the OK picture's width, which sets where both buttons stand.
    const int k = ok->GetSize().GetWidth();
    // With k = 80, OK stands at x 230 and ends at 310; Cancel stands at 330, 20 pixels after it,
    // and ends at 410, 40 pixels from the dialog's 450-pixel width; both stand at y 240.
    EXPECT_EQ(ok->GetPosition(), wxPoint(450 - 2 * k - 60, 240));
    EXPECT_EQ(cancel->GetPosition(), wxPoint(450 - k - 40, 240));
    // The task count and password field have fixed places and sizes.
    EXPECT_EQ(dialog.GetTaskNumberSpin()->GetPosition(), wxPoint(315, 15));
    EXPECT_EQ(dialog.GetPasswordField()->GetRect(), wxRect(245, 210, 150, 20));
}

}  // namespace
