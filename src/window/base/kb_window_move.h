#pragma once
// Dragging one window (the target) by the mouse events of another (the
// source), for example a dialog by one of its labels. The drag state lives in
// the caller and is passed to every call of one drag, from left down to left
// up. Positions are screen positions: the moves are exact for a top-level
// target.

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

class KbWindowMove {
  public:
    virtual ~KbWindowMove() = default;

    // Live move: the target follows the pointer.
    static void CallOnLeftDown2(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                wxPoint& offset);
    static void CallOnMotion2(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                              const wxPoint& offset);
    static void CallOnLeftUp2(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                              const wxPoint& offset);

    // Outline move: the target stays in place while a dotted frame of its
    // size follows the pointer; on release the frame goes and the target
    // jumps to its place. lastPos is where the frame is shown.
    static void CallOnLeftDown(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                               wxPoint& offset, wxPoint& lastPos);
    static void CallOnMotion(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                             const wxPoint& offset, wxPoint& lastPos);
    static void CallOnLeftUp(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                             const wxPoint& offset, const wxPoint& lastPos);

    // Points every second pixel along the four edges of `rect`, corners
    // included.
    static void DrawDotRectangle(wxDC& dc, const wxRect& rect);

  private:
    static wxPoint ScreenPoint(wxWindow* source, const wxMouseEvent& event);
    static bool IsDragMotion(wxWindow* source, const wxMouseEvent& event);
    static void DrawOutline(wxWindow* target, const wxPoint& at);
};
