#pragma once
// The keys the skinned dialogs answer themselves: the toolkit's own dialog
// keys press only its own buttons.
#include <wx/event.h>

class wxWindow;

// Return or keypad Enter without modifiers.
bool IsConfirmKey(const wxKeyEvent& event);

// Sends the click of `button` (its own id, the button as the event object)
// as a press and release of the mouse on it does. Nothing for null.
void PressButton(wxWindow* button);
