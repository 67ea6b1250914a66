#pragma once
// A push button drawn from up to six pictures kept in slots numbered like its
// states, over whatever the toolkit erased it with.
#include <wx/bitmap.h>
#include <wx/control.h>

// Clears (sets to null) every entry of the `count` pointers at `array` that
// repeats a non-null entry before it. Returns `count`.
int UniquePArray(void* array, int count);

class TWDecorationButton : public wxControl {
  public:
    enum State { kNormal = 0, kPressed = 2, kReleased = 3, kHover = 5 };
    // Picture slots; a slot's number is the state it is drawn in, except that the
    // released picture is kept but never drawn.
    enum Slot {
        kSlotNormal = 0,
        kSlotDisabled = 1,
        kSlotPressed = 2,
        kSlotReleased = 3,
        kSlotFocus = 4,
        kSlotCurrent = 5,
        kSlotCount = 6
    };

    TWDecorationButton();
    // Takes ownership of `normal`.
    TWDecorationButton(wxBitmap* normal, wxWindow* parent, int id,
                       const wxPoint& pos = wxDefaultPosition, long style = wxBORDER_NONE,
                       const wxValidator& validator = wxDefaultValidator);
    ~TWDecorationButton() override;

    void Init();
    bool Create(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

    // Takes ownership of `image`; whatever stood in the slot is not deleted.
    void SetBackground(int index, wxBitmap* image);
    wxBitmap* GetBackground(int index) const;
    void SetBackground(wxBitmap* normal, wxBitmap* current, wxBitmap* pressed, wxBitmap* released);

    int GetState() const { return state; }
    void SetState(int newState) { state = newState; }

    bool Enable(bool enable = true) override;
    bool Disable() { return Enable(false); }
    void DoSetShape(const wxBitmap&) {}

  protected:
    wxSize DoGetBestSize() const override;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnFocusChanged(wxFocusEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    void RepaintNow();
    bool HasSlot(int index) const { return index >= 0 && index < kSlotCount; }

    int state = kNormal;
    // Owned; one bitmap may stand in several slots and is deleted once.
    wxBitmap* images[kSlotCount] = {};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TWDecorationButton);
    wxDECLARE_EVENT_TABLE();
};
