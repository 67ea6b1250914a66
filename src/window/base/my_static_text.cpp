/*
 * A text label painted over an optional background piece, which can drag another window while the
 * left button is held. The mouse handlers pass the target, this label and m_dragOffset to the
 * live-move calls of KbWindowMove, which capture the mouse on press, move the target on drag
 * motion and release the capture on release. SetTextAndRefresh resizes the label to its text
 * before repainting.
 */
#include "src/window/base/my_static_text.h"

#include <wx/dcclient.h>

#include "src/window/base/kb_window_move.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyStaticText, wxControl);

MyStaticText::MyStaticText(wxWindow* parent, wxWindowID id, const wxString& text,
                           const wxFont& font, wxWindow* moveTarget, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator) {
    Create(parent, id, text, font, moveTarget, pos, size, style, validator);
}

bool MyStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxFont& font,
                          wxWindow* moveTarget, const wxPoint& pos, const wxSize& size, long style,
                          const wxValidator& validator) {
    m_text = text;
    m_font = font;
    m_moveTarget = moveTarget;
    return wxControl::Create(parent, id, pos, size, style, validator, "control");
}

// Layouts get the current size, so only DoResize or the owner sets the label's size.
wxSize MyStaticText::DoGetBestSize() const { return GetSize(); }

void MyStaticText::DoResize() {
    int width = 0;
    int height = 0;
    // A null font pointer makes GetTextExtent measure with the window's own font.
    GetTextExtent(m_text, &width, &height, nullptr, nullptr, m_font.IsOk() ? &m_font : nullptr);
    SetSize(width, height);
}

void MyStaticText::SetTextAndRefresh(const wxString& text) {
    m_text = text;
    DoResize();
    Refresh(true);
}

void MyStaticText::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_font.IsOk()) dc.SetFont(m_font);
    // Unmasked: the piece was cut from a fully painted background.
    if (m_background && m_background->IsOk()) dc.DrawBitmap(*m_background, 0, 0, false);
    // Transparent mode leaves the background piece visible between the glyphs.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetTextBackground(*wxWHITE);
    dc.DrawText(m_text, 0, 0);
}

void MyStaticText::OnErase(wxEraseEvent&) {}

void MyStaticText::OnLeftDown(wxMouseEvent& event) {
    // Worked example: a target at (100, 50) and a press at screen (130, 60) store offset (30, 10);
    // motion to (200, 90) then moves the target to (170, 80).
    if (m_moveTarget) KbWindowMove::CallOnLeftDown2(m_moveTarget, this, event, m_dragOffset);
}

void MyStaticText::OnLeftUp(wxMouseEvent& event) {
    if (m_moveTarget) KbWindowMove::CallOnLeftUp2(m_moveTarget, this, event, m_dragOffset);
}

void MyStaticText::OnMouseMove(wxMouseEvent& event) {
    if (m_moveTarget) KbWindowMove::CallOnMotion2(m_moveTarget, this, event, m_dragOffset);
}

// The toolkit insists that a window holding the capture hears of its loss.
// Nothing to undo: without the capture later motion is ignored.
void MyStaticText::OnCaptureLost(wxMouseCaptureLostEvent&) {}

// The event table stays last, one entry a line, outside the formatter.
// clang-format off
wxBEGIN_EVENT_TABLE(MyStaticText, wxControl)
    EVT_PAINT(MyStaticText::OnPaint)
    EVT_LEFT_DOWN(MyStaticText::OnLeftDown)
    EVT_LEFT_UP(MyStaticText::OnLeftUp)
    EVT_MOTION(MyStaticText::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(MyStaticText::OnCaptureLost)
wxEND_EVENT_TABLE()
