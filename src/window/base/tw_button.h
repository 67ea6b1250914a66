#pragma once
// A push button drawn from five state pictures over the piece of its parent's
// background that lies under it, so that transparent parts of the pictures blend
// into a skinned parent.
#include <wx/bitmap.h>
#include <wx/control.h>

class TwButton : public wxControl {
  public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    TwButton();
    // Takes ownership of the five pictures; `background` stays the caller's.
    TwButton(wxBitmap* background, wxBitmap* normal, wxBitmap* current, wxBitmap* pressed,
             wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
             wxBitmap* focus = nullptr, wxBitmap* disabled = nullptr);
    ~TwButton() override;

    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition);

    bool Enable(bool enable = true) override;
    void DoSetShape(const wxBitmap&) {}

    int GetState() const { return state; }

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnFocusChanged(wxFocusEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    void RepaintNow();

    wxBitmap* background = nullptr;  // borrowed: the parent's whole background
    int state = kNormal;
    // Owned, in this order: normal, current (hover), pressed, focus, disabled.
    wxBitmap* normal = nullptr;
    wxBitmap* current = nullptr;
    wxBitmap* pressed = nullptr;
    wxBitmap* focus = nullptr;
    wxBitmap* disabled = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TwButton);
    wxDECLARE_EVENT_TABLE();
};
