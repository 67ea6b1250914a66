/*
 * A shaped dialog built by its RoundDialogFace member. The face holds the pictures and look, and
 * it creates the window, its title label and the close button with id 101, which the event table
 * binds.
 */
#include "src/window/base/pv_round_dialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(PvRoundDialog, wxDialog);

PvRoundDialog::PvRoundDialog() = default;

PvRoundDialog::PvRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                             wxBitmap* close_pressed, wxWindow* parent, int id,
                             const wxString& title, const wxPoint& pos, wxBitmap* spare_image1,
                             wxBitmap* spare_image2, int title_height, int spare_int1,
                             int spare_int2, const wxSize& title_position,
                             const wxSize& close_margin) {
    // Pictures and look go to the face before Create, which needs the background for the dialog's
    // size and hands the close pictures to the button.
    face_.SetPictures(background, close_normal, close_current, close_pressed);
    face_.SetLook(spare_image1, spare_image2, title_height, spare_int1, spare_int2, title_position,
                  close_margin);
    Create(parent, id, title, pos);
}

// The title label and the close button borrow the background: they go first.
PvRoundDialog::~PvRoundDialog() { DestroyChildren(); }

bool PvRoundDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos) {
    return face_.Create(*this, parent, id, title, pos);
}

void PvRoundDialog::SetFacePictures(wxBitmap* background, wxBitmap* close_normal,
                                    wxBitmap* close_current, wxBitmap* close_pressed) {
    // Has an effect only before Create; afterwards the face keeps its pictures unchanged.
    face_.SetPictures(background, close_normal, close_current, close_pressed);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(PvRoundDialog, wxDialog)
    EVT_ERASE_BACKGROUND(PvRoundDialog::OnEraseBackground)
    EVT_BUTTON(101, PvRoundDialog::OnCloseClick)
    EVT_LEFT_DOWN(PvRoundDialog::OnLeftDown)
    EVT_LEFT_UP(PvRoundDialog::OnLeftUp)
    EVT_MOTION(PvRoundDialog::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(PvRoundDialog::OnCaptureLost)
wxEND_EVENT_TABLE()
