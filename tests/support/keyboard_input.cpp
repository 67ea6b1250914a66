/*
 * These helpers drive focus and the pointer in tests through the toolkit's input simulator. Focus
 * is read back by walking from the focused window up through its parents to a named control. The
 * click and key helpers first move the pointer and wait until the pointer reports it has arrived,
 * because keys go to the window under it.
 */
#include "tests/support/keyboard_input.h"

#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/support/gui_wait.h"

namespace testsupport {

const char* const kNoFocusedWindow = "none";

namespace {

bool MovePointerTo(const wxPoint& screen) {
    wxUIActionSimulator().MouseMove(screen);
    return WaitFor([&] { return wxGetMousePosition() == screen; });
}

}  // namespace

wxString FocusedAmong(const NamedControls& controls) {
    wxWindow* focus = wxWindow::FindFocus();
    // Walking up the parents lets a control built from inner widgets match by its outer window.
    for (wxWindow* w = focus; w != nullptr; w = w->GetParent()) {
        for (const auto& control : controls) {
            if (control.first == w) return control.second;
        }
    }
    if (focus == nullptr) return kNoFocusedWindow;
    return focus->GetClassInfo()->GetClassName();
}

wxString FocusAfterKey(const NamedControls& controls, int key, int modifiers) {
    const wxString before = FocusedAmong(controls);
    wxUIActionSimulator().Char(key, modifiers);
    // If the focus never moves, this gives up after two seconds and returns the same name as
    // before.
    WaitFor([&] { return FocusedAmong(controls) != before; }, 2000);
    return FocusedAmong(controls);
}

TabRounds TabThenShiftTab(const NamedControls& controls, size_t presses) {
    TabRounds rounds;
    for (size_t i = 0; i < presses; ++i) rounds.forward.push_back(FocusAfterKey(controls, WXK_TAB));
    for (size_t i = 0; i < presses; ++i) {
        rounds.backward.push_back(FocusAfterKey(controls, WXK_TAB, wxMOD_SHIFT));
    }
    return rounds;
}

std::vector<wxString> ShiftTabRound(const std::vector<wxString>& forward) {
    if (forward.empty()) return {};
    // For `forward` B,C,A (a round that began at A), this keeps C,B and appends A, giving C,B,A.
    std::vector<wxString> backward(forward.rbegin() + 1, forward.rend());
    backward.push_back(forward.back());
    return backward;
}

void ClickAt(wxWindow* window, const wxPoint& client) {
    MovePointerTo(window->ClientToScreen(client));
    wxUIActionSimulator().MouseClick();
}

void KeyOver(wxWindow* window, const wxPoint& client, int key, int modifiers) {
    MovePointerTo(window->ClientToScreen(client));
    // The pause gives the pointer move's events time to arrive before the key is sent.
    Settle(50);
    wxUIActionSimulator().Char(key, modifiers);
}

}  // namespace testsupport
