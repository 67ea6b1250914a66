/*
 * Implements the helpers skinned dialogs use to handle keys themselves: spotting the confirm keys,
 * finding the window a key was typed in, sending a button's click and raising a dialog once it is
 * shown.
 */
#include "src/window/toplevel/dialog_keys.h"

#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/window.h>

bool IsConfirmKey(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Shift, Ctrl or any other modifier with Enter does not count as confirming.
    return (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
}

wxWindow* KeyTarget(const wxKeyEvent& event) {
    wxWindow* typedIn = wxDynamicCast(event.GetEventObject(), wxWindow);
    return typedIn != nullptr ? typedIn : wxWindow::FindFocus();
}

void PressButton(wxWindow* button) {
    if (button == nullptr) return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The click goes through the button's own handlers first and, being a command event, can
    // travel up to the dialog as a real click does.
    button->ProcessWindowEvent(click);
}

void TakeKeyboardWhenShown(wxDialog* dialog) {
    dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& event) {
        // Skipping lets other show handlers still run.
        event.Skip();
        if (!event.IsShown()) return;
        // Once it is on the screen: presenting a window that is not mapped
        // yet asks for nothing.
        wxWeakRef<wxDialog> shown(dialog);
        // CallAfter puts off the raise until the show has been handled; the weak reference turns
        // null if the dialog is destroyed first.
        dialog->CallAfter([shown] {
            if (shown && shown->IsShown()) shown->Raise();
        });
    });
}
