#pragma once
// The skinned push button: drawn from up to four pictures over a piece of the
// parent's background (or a plain fill of its background colour). A press and
// release inside the button sends the toolkit's ordinary button-click event.

#include <wx/bitmap.h>
#include <wx/control.h>

class KbBitmapButton : public wxControl {
  public:
    // The looks the button can show; any other value draws like kNormal.
    enum State {
        kNormal = 0,
        kEntered = 1,
        kPressed = 2,
        kReleased = 3,
        kLeft = 4,
        kDisabled = 6,
    };

    KbBitmapButton();
    KbBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator);
    ~KbBitmapButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator);

    // The button takes ownership of each picture. A picture that is replaced
    // is neither freed nor repainted: set each picture once. Without a
    // disabled picture a disabled button shows its normal picture greyed.
    KbBitmapButton* set_normal_bitmap(wxBitmap* bitmap);
    KbBitmapButton* set_down_bitmap(wxBitmap* bitmap);
    KbBitmapButton* set_enter_bitmap(wxBitmap* bitmap);
    KbBitmapButton* set_disable_bitmap(wxBitmap* bitmap);

    // Keeps a shared copy of the piece of the parent's background under the
    // button and paints it from now on (until SetBackgroundColour).
    KbBitmapButton* set_background(const wxBitmap& background);

    // Switches back to the plain colour fill.
    bool SetBackgroundColour(const wxColour& colour) override;

    bool Enable(bool enable = true) override;
    virtual bool Disable();

    // The mouse handlers; derived classes may replace them.
    virtual void OnEnter(wxMouseEvent& event);
    virtual void OnLeave(wxMouseEvent& event);
    virtual void OnDown(wxMouseEvent& event);
    virtual void OnDClick(wxMouseEvent& event);
    virtual void OnUp(wxMouseEvent& event);

    // Return, keypad Enter and Space on the focused button click it as a
    // press and release of the mouse does.
    void OnKeyDown(wxKeyEvent& event);

    void DrawBackground(wxDC& dc);
    // Draws `first` with its mask, or `second` when `first` is null.
    void DrawExistBitmap(wxDC& dc, wxBitmap* first, wxBitmap* second);

    int GetState() const { return m_state; }

  protected:
    // Layouts keep the size the owner gave.
    wxSize DoGetBestSize() const override;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnWindowKey(wxKeyEvent& event);
    void WatchWindowKeys(bool watch);
    // The look of the current state, with the focus shown as a hover.
    int LookToDraw() const;
    // The keyboard is in use in this window and this button would take
    // Return or Space: it wears the hover look and a focus ring.
    bool ShowsKeyboardFocus() const;
    void SetStateAndRepaint(int state, bool eraseBackground);
    void SendClick();

    wxBitmap m_background;  // shared copy of the parent's piece
    bool m_hasBackground = false;
    wxBitmap* m_normal = nullptr;   // owned
    wxBitmap* m_down = nullptr;     // owned
    wxBitmap* m_enter = nullptr;    // owned
    wxBitmap* m_disable = nullptr;  // owned
    // The normal picture greyed, shown while disabled when there is no
    // disabled picture.
    wxBitmap m_greyed;
    int m_state = kNormal;
    // The top-level window whose key presses this button watches; not owned.
    wxWindow* m_keyWindow = nullptr;
    // A key has been pressed in that window. Only then does the focus show:
    // the focus a window hands its first child when it opens, with nobody
    // at the keyboard yet, is no choice of the user's.
    bool m_keyboardInUse = false;

    wxDECLARE_DYNAMIC_CLASS(KbBitmapButton);
    wxDECLARE_EVENT_TABLE();
};
