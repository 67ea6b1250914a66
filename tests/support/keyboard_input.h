#pragma once
// Driving windows from the keyboard in tests. Without a window manager the
// X server sends the keys to the window under the pointer, so each helper
// leaves the pointer inside the window it types into.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <utility>
#include <vector>

class wxWindow;

namespace testsupport {

// Named controls of one window, for reading where the focus is.
using NamedControls = std::vector<std::pair<wxWindow*, wxString>>;

// The toolkit names no window while a drop-down choice has the focus (its
// focus sits on an inner widget of its own); FocusedAmong reports that as this.
extern const char* const kNoFocusedWindow;

// The name of the control that holds the focus (a control made of several
// toolkit widgets counts as one); else the focused window's class name, or
// kNoFocusedWindow.
wxString FocusedAmong(const NamedControls& controls);

// Presses `key` with `modifiers` and waits (briefly) until the focus has
// left the control that had it; returns where it went.
wxString FocusAfterKey(const NamedControls& controls, int key, int modifiers = 0);

// Where the focus went on each of `presses` presses of Tab, then on each of
// as many presses of Shift+Tab.
struct TabRounds {
    std::vector<wxString> forward, backward;
};
TabRounds TabThenShiftTab(const NamedControls& controls, size_t presses);

// What Shift+Tab visits from where a whole round of Tab (`forward`, which
// ends where it began) left the focus: the same controls the other way.
std::vector<wxString> ShiftTabRound(const std::vector<wxString>& forward);

// Clicks at `client` inside `window` and leaves the pointer there.
void ClickAt(wxWindow* window, const wxPoint& client);

// Moves the pointer to `client` inside `window`, then presses `key`.
void KeyOver(wxWindow* window, const wxPoint& client, int key, int modifiers = 0);

}  // namespace testsupport
