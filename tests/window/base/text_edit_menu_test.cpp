// The dialogs' right-click edit menu: a real right click over a text field
// opens it, its items are enabled by what that field can do with the real
// clipboard's contents, and the item picked (by its access key, as a user
// may) acts on that field, not on the focused one.
#include "src/window/base/text_edit_menu.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <map>
#include <set>
#include <string>

#include "tests/support/gui_wait.h"
#include "tests/window/base/more_controls_test_util.h"

namespace {

using namespace more_controls_test;

const std::set<int> kAllItems = {wxID_UNDO,  wxID_REDO,  wxID_CUT,      wxID_COPY,
                                 wxID_PASTE, wxID_CLEAR, wxID_SELECTALL};

// Puts text on the clipboard; null leaves it empty.
void SetClipboard(const char* text) {
    wxClipboardLocker open;
    if (text == nullptr) {
        wxTheClipboard->Clear();
    } else {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    }
}

wxString ClipboardText() {
    wxClipboardLocker open;
    wxTextDataObject data;
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data)) {
        return "(nothing)";
    }
    return data.GetText();
}

class TextEditMenuTest : public HostFrameTest {
  protected:
    enum Field { kPlain, kReadOnly, kMasked };

    void SetUp() override {
        HostFrameTest::SetUp();
        fields[kPlain] = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(20, 20), wxSize(300, 28));
        fields[kReadOnly] =
            new wxTextCtrl(panel, wxID_ANY, "", wxPoint(20, 70), wxSize(300, 28), wxTE_READONLY);
        fields[kMasked] =
            new wxTextCtrl(panel, wxID_ANY, "", wxPoint(20, 120), wxSize(300, 28), wxTE_PASSWORD);
        // As the dialogs do: the request travels up from the field.
        panel->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
            TextEditMenu menu(TextEditMenu::TargetOf(event));
            menu.Popup(panel);
        });
        panel->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            event.Skip();
            if (event.GetMenu() == nullptr) return;
            for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
                if (!item->IsSeparator()) enabled[item->GetId()] = item->IsEnabled();
            }
        });
        panel->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
            event.Skip();
            menuClosed = true;
        });
    }

    // A real right click at the point `at` of `window`; once the menu is open the
    // access key `key` is pressed (Escape when 0). Returns when the menu has
    // closed.
    void RightClickAndPress(wxWindow* window, const wxPoint& at, int key) {
        enabled.clear();
        menuClosed = false;
        bool pressed = false;
        // The menu holds the program inside its own loop: a timer acts there.
        wxTimer chooser;
        chooser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (pressed || enabled.empty()) return;
            pressed = true;
            wxUIActionSimulator().Char(key != 0 ? key : WXK_ESCAPE);
        });
        chooser.Start(100);
        MovePointerTo(window, at);
        wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(testsupport::WaitFor([&] { return pressed && menuClosed; }, 10000))
            << "the menu did not open and close";
        chooser.Stop();
    }

    std::set<int> EnabledItems() const {
        std::set<int> on;
        for (const auto& item : enabled) {
            if (item.second) on.insert(item.first);
        }
        return on;
    }

    wxTextCtrl* fields[3] = {};
    std::map<int, bool> enabled;  // the menu's items when it opened
    bool menuClosed = false;
};

TEST_F(TextEditMenuTest, ItemsAreEnabledByTheFieldUnderThePointerAndActOnIt) {
    struct Case {
        const char* name;
        Field field;            // right-clicked
        const char* text;       // its text
        long from, to;          // its selection; from == to: none
        const char* clipboard;  // null: empty
        std::set<int> enabled;  // the items enabled when the menu opens
        int key;                // access key pressed; 0 closes the menu with Escape
        const char* textAfter;
        const char* clipboardAfter;  // null: as before
        const char* selectedAfter;   // null: not looked at
    };
    const char kAddress[] = "http://www.youtube.com/watch?v=abc";
    // A plain field with a selection and text on the clipboard: every item
    // but Undo and Redo (this toolkit's one-line fields keep no undo history).
    const std::set<int> kWithSelection = {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR,
                                          wxID_SELECTALL};
    const Case cases[] = {
        {"paste into an empty field",
         kPlain,
         "",
         0,
         0,
         "http://www.youtube.com/watch?v=pasted",
         {wxID_PASTE},
         'p',
         "http://www.youtube.com/watch?v=pasted",
         nullptr,
         nullptr},
        {"paste over the selection", kPlain, kAddress, 31, 34, "xyz", kWithSelection, 'p',
         "http://www.youtube.com/watch?v=xyz", nullptr, nullptr},
        {"copy the selection", kPlain, kAddress, 11, 18, "old", kWithSelection, 'c', kAddress,
         "youtube", nullptr},
        {"cut the selection", kPlain, kAddress, 11, 18, "old", kWithSelection, 't',
         "http://www..com/watch?v=abc", "youtube", nullptr},
        {"delete the selection", kPlain, kAddress, 11, 18, "old", kWithSelection, 'd',
         "http://www..com/watch?v=abc", nullptr, nullptr},
        {"select all",
         kPlain,
         kAddress,
         0,
         0,
         nullptr,
         {wxID_SELECTALL},
         'a',
         kAddress,
         nullptr,
         kAddress},
        {"nothing to act on", kPlain, "", 0, 0, nullptr, {}, 0, "", nullptr, nullptr},
        {"a read-only field only copies",
         kReadOnly,
         "/home/ann/Videos",
         6,
         9,
         "old",
         {wxID_COPY, wxID_SELECTALL},
         'c',
         "/home/ann/Videos",
         "ann",
         nullptr},
        {"a masked field keeps its text in",
         kMasked,
         "s3cret",
         0,
         6,
         "old",
         {wxID_PASTE, wxID_CLEAR, wxID_SELECTALL},
         'd',
         "",
         nullptr,
         nullptr},
    };
    ShowFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxTextCtrl* field = fields[c.field];
        // The keyboard focus is elsewhere, in a field with a selection of its
        // own: the menu acts on the field under the pointer all the same.
        wxTextCtrl* other = fields[c.field == kPlain ? kMasked : kPlain];
        other->ChangeValue("focused");
        other->SetFocus();
        other->SetSelection(0, 4);
        field->ChangeValue(c.text);
        field->SetSelection(c.from, c.to);
        SetClipboard(c.clipboard);
        const wxString clipboardBefore = ClipboardText();

        RightClickAndPress(field, wxPoint(field->GetSize().x / 2, field->GetSize().y / 2), c.key);
        EXPECT_EQ(EnabledItems(), c.enabled);
        EXPECT_EQ(enabled.size(), kAllItems.size()) << "every item is offered";
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return field->GetValue() == wxString::FromUTF8(c.textAfter);
        })) << "shows \""
            << field->GetValue() << "\"";
        EXPECT_EQ(ClipboardText(), c.clipboardAfter != nullptr
                                       ? wxString::FromUTF8(c.clipboardAfter)
                                       : clipboardBefore);
        if (c.selectedAfter != nullptr) {
            EXPECT_EQ(field->GetStringSelection(), wxString::FromUTF8(c.selectedAfter));
        }
        EXPECT_EQ(other->GetValue(), "focused");
    }
}

TEST_F(TextEditMenuTest, ARequestFromOutsideAnyFieldActsOnTheFocusedOne) {
    ShowFrame();
    wxTextCtrl* field = fields[kPlain];
    MovePointerTo(field, wxPoint(10, 10));
    wxUIActionSimulator().MouseClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return wxWindow::FindFocus() == field; }));
    wxUIActionSimulator().Text("abc def");
    ASSERT_TRUE(testsupport::WaitFor([&] { return field->GetValue() == "abc def"; }));
    field->SetSelection(3, 7);
    SetClipboard(nullptr);

    // Over the panel below the fields.
    RightClickAndPress(panel, wxPoint(200, 250), 'd');
    // This toolkit's one-line fields keep no undo history: Undo stays off.
    EXPECT_EQ(EnabledItems(), (std::set<int>{wxID_CUT, wxID_COPY, wxID_CLEAR, wxID_SELECTALL}));
    EXPECT_EQ(field->GetValue(), "abc");
}

TEST_F(TextEditMenuTest, WithNoTextFieldToActOnEveryItemIsDisabled) {
    TextEditMenu menu(nullptr);
    for (int command : kAllItems) {
        SCOPED_TRACE(command);
        const wxMenuItem* item = menu.GetMenu().FindItem(command);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->IsEnabled());
        menu.Run(command);  // does nothing, and does not crash
    }
}

}  // namespace
