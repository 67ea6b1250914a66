#include "src/window/toplevel/dialog_keys.h"

#include <wx/window.h>

bool IsConfirmKey(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    return (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
}

void PressButton(wxWindow* button) {
    if (button == nullptr) return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}
