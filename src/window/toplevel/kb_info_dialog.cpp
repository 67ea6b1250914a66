/*
 * Owns one background bitmap, paints it at a spot fixed once in Create and lets a subclass's
 * DoCreate add the content; Escape and the close command end the dialog.
 */
#include "src/window/toplevel/kb_info_dialog.h"

#include <wx/dcclient.h>

#include "src/window/toplevel/dialog_keys.h"

wxIMPLEMENT_DYNAMIC_CLASS(KbInfoDialog, wxDialog);

KbInfoDialog::KbInfoDialog() = default;

KbInfoDialog::~KbInfoDialog() { delete background; }

bool KbInfoDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, wxBitmap* picture,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
    // Taken before the toolkit dialog exists, so the destructor frees it even when creation fails;
    // a second Create frees the earlier picture.
    delete background;
    background = picture;
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;
    y = 6;
    const int pictureWidth =
        background != nullptr && background->IsOk() ? background->GetWidth() : 0;
    // From the requested width: 460 wide with a 300-wide picture gives x = 80; with no usable
    // picture x is half the width.
    x = (size.GetWidth() - pictureWidth) / 2;
    DoCreate();
    TakeKeyboardWhenShown(this);
    return true;
}

void KbInfoDialog::DoCreate() {}

void KbInfoDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (background != nullptr && background->IsOk()) dc.DrawBitmap(*background, x, y, true);
}

void KbInfoDialog::OnCloseClick(wxCommandEvent&) {
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        Destroy();
    }
}

void KbInfoDialog::OnCharHook(wxKeyEvent& event) {
    // The toolkit's Escape presses a Cancel or OK button, and this dialog
    // has none.
    if (IsEscapeKey(event)) {
        Close();
        return;
    }
    event.Skip();
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(KbInfoDialog, wxDialog)
    EVT_PAINT(KbInfoDialog::OnPaint)
    EVT_CHAR_HOOK(KbInfoDialog::OnCharHook)
wxEND_EVENT_TABLE()
