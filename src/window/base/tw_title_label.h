#pragma once
// A static label that drags a top-level window: press anywhere on the label and
// move the mouse with the left button held.
#include "src/window/base/tw_static_label.h"

class TwTitleLabel : public TwStaticLabel {
  public:
    // `top_window` is the window a drag moves; borrowed. It may also be set later.
    TwTitleLabel(wxBitmap* parent_background, const wxString& text, wxWindow* parent, int id,
                 const wxPoint& pos, const wxFont& font, const wxColour& colour,
                 wxWindow* top_window = nullptr);

    void SetTopWindow(wxWindow* top_window) { top_window_ = top_window; }
    wxWindow* GetTopWindow() const { return top_window_; }

  private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindow* top_window_ = nullptr;  // borrowed
    int drag_offset_x = 0;
    int drag_offset_y = 0;

    wxDECLARE_EVENT_TABLE();
};
