/*
 * Builds and runs a skinned, shaped dialog for its owner. It owns the pictures given by
 * SetPictures and SetLook, so both belong before Create. Create makes the dialog at the
 * background's size and adds a bold white title label and a close button at the top right. Create
 * also hands the three close pictures to the button, after which the face no longer frees them.
 * The face handles the owner's erase, close and drag events; dragging works by the top
 * title_height pixels and keeps the pointer's offset from the dialog's origin.
 */
#include "src/window/base/round_dialog_face.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "src/window/base/tw_button.h"
#include "src/window/base/tw_title_label.h"

RoundDialogFace::~RoundDialogFace() {
    delete background;
    if (!close_images_handed_over) {
        delete close_normal;
        delete close_current;
        delete close_pressed;
    }
    delete spare_image1;
    delete spare_image2;
}

bool RoundDialogFace::CheckBackground(const char* function) const {
    const wxString head = wxString(class_name) + "::" + function + "():";
    wxASSERT_MSG(background != NULL, head + "background != NULL failed");
    // Debug builds report the failing check; release builds only return false.
    if (background == nullptr) return false;
    wxASSERT_MSG(background->IsOk(), head + "background->IsOk() failed");
    return background->IsOk();
}

void RoundDialogFace::SetPictures(wxBitmap* given_background, wxBitmap* given_close_normal,
                                  wxBitmap* given_close_current, wxBitmap* given_close_pressed) {
    wxCHECK_RET(!close_images_handed_over, "the dialog is already created");
    // Each replaced picture is freed unless the same one is given again.
    if (background != given_background) delete background;
    if (close_normal != given_close_normal) delete close_normal;
    if (close_current != given_close_current) delete close_current;
    if (close_pressed != given_close_pressed) delete close_pressed;
    background = given_background;
    close_normal = given_close_normal;
    close_current = given_close_current;
    close_pressed = given_close_pressed;
}

void RoundDialogFace::SetLook(wxBitmap* given_spare_image1, wxBitmap* given_spare_image2,
                              int given_title_height, int given_spare_int1, int given_spare_int2,
                              const wxSize& given_title_position,
                              const wxSize& given_close_margin) {
    spare_image1 = given_spare_image1;
    spare_image2 = given_spare_image2;
    title_height = given_title_height;
    spare_int1 = given_spare_int1;
    spare_int2 = given_spare_int2;
    title_position = given_title_position;
    close_margin = given_close_margin;
}

bool RoundDialogFace::Create(wxDialog& dialog, wxWindow* parent, int id, const wxString& title,
                             const wxPoint& pos) {
    if (!CheckBackground("Create")) return false;
    // The toolkit leaves a dialog created at a position in the screen's corner
    // on X11; moved after creation it goes where it is asked to.
    if (!dialog.wxDialog::Create(parent, id, title, wxDefaultPosition, background->GetSize(),
                                 wxFRAME_SHAPED, "dialog")) {
        return false;
    }
    if (pos != wxDefaultPosition) dialog.Move(pos);

    const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    title_label = new TwTitleLabel(background, title, &dialog, wxID_ANY,
                                   wxPoint(title_position.x, title_position.y), bold,
                                   wxColour(255, 255, 255, 255), &dialog);

    // Set before the button is built: from here the button owns the close pictures, even when it
    // fails, so the destructor must not free them.
    close_images_handed_over = true;
    auto* button = new TwButton(background, close_normal, close_current, close_pressed, &dialog,
                                101, wxDefaultPosition, nullptr, nullptr);
    if (button->GetHandle() == nullptr) {
        // Without a usable normal picture the button has no window; it owns the
        // pictures all the same and frees them.
        delete button;
        return true;
    }
    const wxSize size = button->GetSize();
    // Top right inside the margin: a 400-wide background, a margin x of 8 and a 20-wide button
    // give x 372; wxSIZE_ALLOW_MINUS_ONE keeps a -1 from meaning "unchanged".
    button->Move(background->GetWidth() - close_margin.x - size.x, close_margin.y,
                 wxSIZE_ALLOW_MINUS_ONE);
    close_button = button;
    return true;
}

void RoundDialogFace::OnEraseBackground(wxDialog& dialog, wxEraseEvent& event) {
    if (!CheckBackground("Create")) {
        event.Skip();
        return;
    }
    if (event.GetDC() != nullptr) {
        event.GetDC()->DrawBitmap(*background, 0, 0, true);
    } else {
        wxClientDC dc(&dialog);
        dc.DrawBitmap(*background, 0, 0, true);
    }
}

void RoundDialogFace::OnCloseClick(wxDialog& dialog) {
    if (dialog.IsModal()) {
        // The close button's id becomes the modal result.
        dialog.EndModal(101);
    } else {
        dialog.Destroy();
    }
}

void RoundDialogFace::OnLeftDown(wxDialog& dialog, const wxMouseEvent& event) {
    // Only a press within the top title_height pixels starts a drag: with a title_height of 30, a
    // press at y 31 is ignored.
    if (event.GetY() > title_height) return;
    // The capture keeps motion events coming when the pointer leaves the dialog during a fast
    // drag.
    if (!dialog.HasCapture()) dialog.CaptureMouse();
    const wxPoint origin = dialog.GetPosition();
    const wxPoint screen = dialog.ClientToScreen(event.GetPosition());
    drag_offset_x = screen.x - origin.x;
    // The pointer's offset from the dialog's screen origin: a dialog at (100, 50), pressed where
    // ClientToScreen gives (140, 60), stores (40, 10).
    drag_offset_y = screen.y - origin.y;
}

void RoundDialogFace::OnLeftUp(wxDialog& dialog) {
    if (dialog.HasCapture()) dialog.ReleaseMouse();
}

void RoundDialogFace::OnMouseMove(wxDialog& dialog, const wxMouseEvent& event) {
    if (!event.Dragging() || !event.LeftIsDown() || !dialog.HasCapture()) return;
    // The pointer's own screen position: while the dialog moves, the X server
    // and the toolkit disagree for a moment on where its origin is, so event
    // coordinates converted through it would make the dialog jump.
    const wxPoint screen = wxGetMousePosition();
    // The dialog's origin follows the pointer minus the stored offset: the pointer at (300, 200)
    // puts it at (260, 190).
    dialog.Move(screen.x - drag_offset_x, screen.y - drag_offset_y, wxSIZE_ALLOW_MINUS_ONE);
}
