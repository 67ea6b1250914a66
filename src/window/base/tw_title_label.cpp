#include "src/window/base/tw_title_label.h"

#include <wx/utils.h>

TwTitleLabel::TwTitleLabel(wxBitmap* parent_background, const wxString& text, wxWindow* parent,
                           int id, const wxPoint& pos, const wxFont& font, const wxColour& colour,
                           wxWindow* top_window)
    : TwStaticLabel(parent_background, text, parent, id, pos, font, colour),
      top_window_(top_window) {}

void TwTitleLabel::OnLeftDown(wxMouseEvent& event) {
    if (!HasCapture()) CaptureMouse();
    wxASSERT_MSG(top_window_ != NULL, "TwTitleLabel::OnLeftDown():top_window_ != NULL failed");
    if (top_window_ == nullptr) {
        // Nothing to drag: do not keep the pointer.
        ReleaseMouse();
        return;
    }
    const wxPoint origin = top_window_->GetPosition();
    const wxPoint screen = ClientToScreen(event.GetPosition());
    drag_offset_x = screen.x - origin.x;
    drag_offset_y = screen.y - origin.y;
}

void TwTitleLabel::OnMouseMove(wxMouseEvent& event) {
    if (!event.Dragging() || !event.LeftIsDown() || !HasCapture()) return;
    // The pointer's own screen position: while the window moves, the X server
    // and the toolkit disagree for a moment on where the label is, so event
    // coordinates converted through it would make the window jump.
    const wxPoint screen = wxGetMousePosition();
    wxASSERT_MSG(top_window_ != NULL, "TwTitleLabel::OnMouseMove():top_window_ != NULL failed");
    if (top_window_ == nullptr) return;
    top_window_->Move(screen.x - drag_offset_x, screen.y - drag_offset_y, wxSIZE_ALLOW_MINUS_ONE);
}

void TwTitleLabel::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
}

// The drag simply ends when another window takes the pointer.
void TwTitleLabel::OnCaptureLost(wxMouseCaptureLostEvent&) {}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(TwTitleLabel, TwStaticLabel)
    EVT_LEFT_DOWN(TwTitleLabel::OnLeftDown)
    EVT_LEFT_UP(TwTitleLabel::OnLeftUp)
    EVT_MOTION(TwTitleLabel::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(TwTitleLabel::OnCaptureLost)
wxEND_EVENT_TABLE()
