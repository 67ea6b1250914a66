/*
 * Builds a fixed edit menu for one borrowed text field and carries out the chosen item itself
 * instead of sending it out as a command. The constructor enables each item through CanRun, Popup
 * shows the menu and hands the pick to Run, and Run checks CanRun again before calling the
 * matching wxTextCtrl method. The usual call order is TargetOf, then the constructor, then Popup.
 */
#include "src/window/base/text_edit_menu.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "src/window/base/popup_menu_calls.h"

wxTextCtrl* TextEditMenu::TargetOf(const wxContextMenuEvent& event) {
    // wxDynamicCast yields null for anything that is not a wxTextCtrl, so a request from any other
    // window falls through to the focused window.
    if (auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl)) return field;
    return wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
}

TextEditMenu::TextEditMenu(wxTextCtrl* target) : target(target) {
    menu.Append(wxID_UNDO, wxGetTranslation("&Undo"));
    menu.Append(wxID_REDO, wxGetTranslation("&Redo"));
    menu.AppendSeparator();
    menu.Append(wxID_CUT, wxGetTranslation("Cu&t"));
    menu.Append(wxID_COPY, wxGetTranslation("&Copy"));
    menu.Append(wxID_PASTE, wxGetTranslation("&Paste"));
    menu.Append(wxID_CLEAR, wxGetTranslation("&Delete"));
    menu.AppendSeparator();
    menu.Append(wxID_SELECTALL, wxGetTranslation("Select &All"));
    // Enabled states are taken once, when the menu is built; they do not follow later changes to
    // the field.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSeparator()) item->Enable(CanRun(item->GetId()));
    }
}

void TextEditMenu::Popup(wxWindow* owner) {
    // The choice comes back here instead of travelling as a command through
    // the owner, which has no text to act on.
    const int chosen = PopupMenuCalls::SelectionFromUser(owner, menu);
    // wxID_NONE means the menu was dismissed without a pick.
    if (chosen != wxID_NONE) Run(chosen);
}

bool TextEditMenu::CanRun(int command) const {
    // With no field, every item is disabled and Run does nothing.
    if (target == nullptr) return false;
    const bool editable = target->IsEditable();
    const bool selection = target->HasSelection();
    // A masked field's text must not leave it.
    const bool shown = !target->HasFlag(wxTE_PASSWORD);
    switch (command) {
        case wxID_UNDO:
            return target->CanUndo();
        case wxID_REDO:
            return target->CanRedo();
        case wxID_CUT:
            // Cut needs all three: an editable field, a selection and text that is not masked.
            return editable && selection && shown;
        case wxID_COPY:
            return selection && shown;
        case wxID_PASTE:
            // Asks the clipboard whether it holds text.
            return editable && target->CanPaste();
        case wxID_CLEAR:
            return editable && selection;
        case wxID_SELECTALL:
            // Select All is offered even in a read-only or masked field, as long as it holds text.
            return !target->IsEmpty();
        default:
            return false;
    }
}

void TextEditMenu::Run(int command) {
    // The check is repeated here, so a direct call with a command the field cannot take now does
    // nothing.
    if (!CanRun(command)) return;
    switch (command) {
        case wxID_UNDO:
            target->Undo();
            break;
        case wxID_REDO:
            target->Redo();
            break;
        case wxID_CUT:
            target->Cut();
            break;
        case wxID_COPY:
            target->Copy();
            break;
        case wxID_PASTE:
            target->Paste();
            break;
        case wxID_CLEAR:
            target->RemoveSelection();
            break;
        case wxID_SELECTALL:
            target->SelectAll();
            break;
        default:
            break;
    }
}
