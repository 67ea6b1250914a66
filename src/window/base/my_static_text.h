#pragma once
// A text label painted over a piece of background that its owner cuts to
// match the label's place, so the text sits on the skin without a box. With a
// move target, dragging the label moves that window live.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

class MyStaticText : public wxControl {
  public:
    MyStaticText() = default;
    MyStaticText(wxWindow* parent, wxWindowID id, const wxString& text, const wxFont& font,
                 wxWindow* moveTarget, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0,
                 const wxValidator& validator = wxDefaultValidator);

    virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxFont& font,
                        wxWindow* moveTarget, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxValidator& validator = wxDefaultValidator);

    // Borrowed: the owner frees the piece after the label is gone. No repaint.
    void SetBackgroundBitmap(wxBitmap* background) { m_background = background; }

    wxString GetText() const { return m_text; }
    // Stores the text only (no resize, no repaint).
    void SetText(const wxString& text) { m_text = text; }
    // Sizes the label to its text in its own font, keeping the position.
    void DoResize();
    void SetTextAndRefresh(const wxString& text);

    virtual void OnPaint(wxPaintEvent& event);
    // Not bound: the toolkit erases the label's background before painting.
    virtual void OnErase(wxEraseEvent& event);

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

    // A label is no stop on the way through a dialog by Tab, and a click on
    // it leaves the focus where it was.
    bool AcceptsFocus() const override { return false; }

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxFont m_font;
    wxString m_text;
    wxPoint m_dragOffset{0, 0};        // pointer offset from the target's origin during a drag
    wxWindow* m_moveTarget = nullptr;  // not owned; null: the label does not drag
    wxBitmap* m_background = nullptr;  // not owned

    wxDECLARE_DYNAMIC_CLASS(MyStaticText);
    wxDECLARE_EVENT_TABLE();
};
