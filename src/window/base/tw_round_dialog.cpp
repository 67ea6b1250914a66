/*
 * Implements the dialog as a thin shell around a RoundDialogFace member. The constructor and
 * SetFacePictures pass the pictures and look to the face, Create lets the face build the window
 * and its children, and each event-table handler forwards to the face together with this dialog.
 * The face holds the background, the title label and the close button that the getters expose.
 */
#include "src/window/base/tw_round_dialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(TwRoundDialog, wxDialog);

TwRoundDialog::TwRoundDialog() = default;

TwRoundDialog::TwRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                             wxBitmap* close_pressed, wxWindow* parent, int id,
                             const wxString& title, const wxPoint& pos, wxBitmap* spare_image1,
                             wxBitmap* spare_image2, int title_height, int spare_int1,
                             int spare_int2, const wxSize& title_position,
                             const wxSize& close_margin) {
    // Pictures and look must reach the face before Create, which builds the window from them.
    face_.SetPictures(background, close_normal, close_current, close_pressed);
    face_.SetLook(spare_image1, spare_image2, title_height, spare_int1, spare_int2, title_position,
                  close_margin);
    Create(parent, id, title, pos);
}

// The title label and the close button borrow the background: they go first.
TwRoundDialog::~TwRoundDialog() { DestroyChildren(); }

// The face gets the dialog itself so it can create this window and put its children in it.
bool TwRoundDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos) {
    return face_.Create(*this, parent, id, title, pos);
}

void TwRoundDialog::SetFacePictures(wxBitmap* background, wxBitmap* close_normal,
                                    wxBitmap* close_current, wxBitmap* close_pressed) {
    face_.SetPictures(background, close_normal, close_current, close_pressed);
}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TwRoundDialog, wxDialog)
    EVT_ERASE_BACKGROUND(TwRoundDialog::OnEraseBackground)
    EVT_BUTTON(101, TwRoundDialog::OnCloseClick)
    EVT_LEFT_DOWN(TwRoundDialog::OnLeftDown)
    EVT_LEFT_UP(TwRoundDialog::OnLeftUp)
    EVT_MOTION(TwRoundDialog::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(TwRoundDialog::OnCaptureLost)
wxEND_EVENT_TABLE()
