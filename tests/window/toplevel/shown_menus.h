#pragma once
// The menus on the screen as the toolkit shows them (right-click menus, a
// text field's own edit menu, a menu dropped from the menu bar), seen and
// worked from a test as a user would: opened by a real click or key, an
// item chosen as a click on it chooses it.
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

namespace apptest {

// Whether a menu is on the screen.
bool MenuShown();
// Takes every menu on the screen off it, as Escape does.
void HideShownMenus();
// Chooses the item labelled `label` of the menu on the screen, as a click
// on it does: the menu goes, then its command runs. False when no menu on
// the screen has such an item.
bool ChooseFromShownMenu(const wxString& label);
// A real right click at the point `at` of `window` (its client area's
// coordinates), once the pointer has arrived there.
void RightClickAt(wxWindow* window, const wxPoint& at);

}  // namespace apptest
