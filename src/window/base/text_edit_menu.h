#pragma once
// The right-click edit menu of a dialog's text fields: Undo, Redo, Cut, Copy,
// Paste, Delete and Select All. The toolkit hands the chosen command to the
// window that showed the menu, not to a text field, so the menu carries it out
// on its field itself: the field the request came from, else the focused one.
// Each item is enabled only while the field can carry it out.
#include <wx/menu.h>

class wxContextMenuEvent;
class wxTextCtrl;
class wxWindow;

class TextEditMenu {
  public:
    // The field a context-menu request is for: the text field it came from
    // (the one under the pointer), else the focused text field; null when
    // neither is a text field.
    static wxTextCtrl* TargetOf(const wxContextMenuEvent& event);

    // The menu with its items enabled by what `target` can do now; with no
    // target every item is disabled.
    explicit TextEditMenu(wxTextCtrl* target);
    TextEditMenu(const TextEditMenu&) = delete;
    TextEditMenu& operator=(const TextEditMenu&) = delete;

    // Shows the menu at the pointer over `owner` and carries out the item
    // chosen, if any. Returns when the menu has closed.
    void Popup(wxWindow* owner);

    // Whether the command (wxID_UNDO, wxID_CUT, ...) can act on the field now.
    bool CanRun(int command) const;
    // Carries out the command on the field when it can.
    void Run(int command);

    wxMenu& GetMenu() { return menu; }

  private:
    wxTextCtrl* target;  // borrowed: a child of the window that shows the menu
    wxMenu menu;
};
