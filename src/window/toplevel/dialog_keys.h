#pragma once
// The keys the skinned dialogs answer themselves: the toolkit's own dialog
// keys press only its own buttons.
#include <wx/event.h>

class wxDialog;
class wxWindow;

// Return or keypad Enter without modifiers.
bool IsConfirmKey(const wxKeyEvent& event);

// The window the key was typed in. The toolkit's focus is not enough: a
// dialog that opened without the window manager's focus (none runs, or it
// refused) still gets its keys through the modal grab, but its windows never
// hear that they have the focus.
wxWindow* KeyTarget(const wxKeyEvent& event);

// Sends the click of `button` (its own id, the button as the event object)
// as a press and release of the mouse on it does. Nothing for null.
void PressButton(wxWindow* button);

// Makes `dialog` ask for the keyboard each time it is shown. A window
// manager gives a new dialog the keyboard by itself; without one (or with
// one that refuses), the keys would go to whatever window is under the
// pointer, and after a menu to none at all.
void TakeKeyboardWhenShown(wxDialog* dialog);
