#pragma once
// The program's right-click menus, shown through here. The toolkit's call
// that shows such a menu runs a loop of its own until the menu is hidden, and
// a command chosen from the menu runs inside that call too; neither EndModal
// nor a close event reaches that loop, and a window destroyed while it runs
// leaves the call waiting for good. So a close that begins meanwhile (an end
// signal) hides the menus first and goes on once every call has returned.
#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

class PopupMenuCalls {
  public:
    // owner->PopupMenu(&menu, at); the chosen command goes to `owner`.
    static bool Popup(wxWindow* owner, wxMenu& menu, const wxPoint& at = wxDefaultPosition);
    // owner->GetPopupMenuSelectionFromUser(menu, at): the command chosen, or
    // wxID_NONE.
    static int SelectionFromUser(wxWindow* owner, wxMenu& menu,
                                 const wxPoint& at = wxDefaultPosition);

    // Whether one of the calls above has not returned yet.
    static bool AnyRunning();
    // Hides every menu on the screen: the right-click menus, a text field's
    // own edit menu, an open menu of the menu bar. A call above returns once
    // control is back in its loop.
    static void HideAll();
};
