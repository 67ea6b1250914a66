#include "src/window/base/kb_window_move.h"

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/popupwin.h>
#include <wx/weakref.h>

#include <array>

namespace {

// One side of the outline: a line of alternating black and white pixels,
// visible on any background.
class OutlineEdge : public wxPopupWindow {
  public:
    explicit OutlineEdge(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &OutlineEdge::OnPaint, this);
    }

  private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        const wxSize size = GetClientSize();
        for (int y = 0; y < size.y; ++y) {
            for (int x = (y % 2); x < size.x; x += 2) dc.DrawPoint(x, y);
        }
    }
};

// The frame of an outline move. The toolkit cannot invert screen pixels on
// every GTK back end, so the frame is made of four thin popup windows above
// everything else. Like an inverted frame, drawing it a second time at the
// same place removes it. One drag at a time holds the mouse, so one frame
// serves them all.
class OutlineFrame {
  public:
    static void Toggle(wxWindow* owner, const wxRect& rect) {
        static OutlineFrame frame;
        if (frame.m_shown && frame.m_rect == rect) {
            frame.Hide();
        } else {
            frame.Show(owner, rect);
        }
    }

  private:
    void Show(wxWindow* owner, const wxRect& rect) {
        const std::array<wxRect, 4> sides = {
            wxRect(rect.x, rect.y, rect.width, 1),
            wxRect(rect.x, rect.GetBottom(), rect.width, 1),
            wxRect(rect.x, rect.y, 1, rect.height),
            wxRect(rect.GetRight(), rect.y, 1, rect.height),
        };
        for (size_t i = 0; i < sides.size(); ++i) {
            if (!m_edges[i]) m_edges[i] = new OutlineEdge(owner);
            m_edges[i]->SetSize(sides[i]);
            m_edges[i]->Show();
            m_edges[i]->Refresh();
        }
        m_rect = rect;
        m_shown = true;
    }

    void Hide() {
        for (wxWeakRef<wxPopupWindow>& edge : m_edges) {
            if (edge) edge->Destroy();
            edge = nullptr;
        }
        m_shown = false;
    }

    // Weak: an edge dies with its owner if a drag never ends.
    std::array<wxWeakRef<wxPopupWindow>, 4> m_edges;
    wxRect m_rect;
    bool m_shown = false;
};

}  // namespace

wxPoint KbWindowMove::ScreenPoint(wxWindow* source, const wxMouseEvent& event) {
    return source->ClientToScreen(event.GetPosition());
}

bool KbWindowMove::IsDragMotion(wxWindow* source, const wxMouseEvent& event) {
    return event.Dragging() && event.LeftIsDown() && source->HasCapture();
}

void KbWindowMove::CallOnLeftDown2(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                   wxPoint& offset) {
    if (!source->HasCapture()) source->CaptureMouse();
    offset = ScreenPoint(source, event) - target->GetPosition();
}

void KbWindowMove::CallOnMotion2(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                 const wxPoint& offset) {
    if (!IsDragMotion(source, event)) return;
    target->Move(ScreenPoint(source, event) - offset);
}

void KbWindowMove::CallOnLeftUp2(wxWindow*, wxWindow* source, wxMouseEvent&, const wxPoint&) {
    if (source->HasCapture()) source->ReleaseMouse();
}

void KbWindowMove::CallOnLeftDown(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                  wxPoint& offset, wxPoint& lastPos) {
    if (!source->HasCapture()) source->CaptureMouse();
    offset = ScreenPoint(source, event) - target->GetPosition();
    lastPos = target->GetPosition();
    DrawOutline(target, lastPos);
}

void KbWindowMove::CallOnMotion(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                const wxPoint& offset, wxPoint& lastPos) {
    if (!IsDragMotion(source, event)) return;
    DrawOutline(target, lastPos);  // drawing it again removes it
    const wxPoint next = ScreenPoint(source, event) - offset;
    DrawOutline(target, next);
    lastPos = next;
}

void KbWindowMove::CallOnLeftUp(wxWindow* target, wxWindow* source, wxMouseEvent& event,
                                const wxPoint& offset, const wxPoint& lastPos) {
    if (!source->HasCapture()) return;
    source->ReleaseMouse();
    DrawOutline(target, lastPos);
    target->Freeze();
    target->Move(ScreenPoint(source, event) - offset);
    target->Thaw();
}

void KbWindowMove::DrawOutline(wxWindow* target, const wxPoint& at) {
    OutlineFrame::Toggle(target, wxRect(at, target->GetSize()));
}

void KbWindowMove::DrawDotRectangle(wxDC& dc, const wxRect& rect) {
    for (int x = rect.x; x <= rect.x + rect.width; x += 2) {
        dc.DrawPoint(x, rect.y);
        dc.DrawPoint(x, rect.y + rect.height);
    }
    for (int y = rect.y; y <= rect.y + rect.height; y += 2) {
        dc.DrawPoint(rect.x, y);
        dc.DrawPoint(rect.x + rect.width, y);
    }
}
