#pragma once
// The two-picture toggle button and the group that keeps one of its buttons
// selected, like radio buttons. A press on an unselected button first asks the
// owner through wxEVT_PV_BUTTON_CLICK; a handler vetoes the change by setting
// the event's int value to 0.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

#include <vector>

// Sent (processed at once, travelling up like any command event) when an
// unselected PvButton is pressed: id = the button's id, int value = 1.
// The event object is not set.
wxDECLARE_EVENT(wxEVT_PV_BUTTON_CLICK, wxCommandEvent);

#define EVT_PV_BUTTON_CLICK(id, fn) \
    wx__DECLARE_EVT1(wxEVT_PV_BUTTON_CLICK, id, wxCommandEventHandler(fn))

class PvButtonManager;

class PvButton : public wxControl {
  public:
    PvButton();
    PvButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& selected,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = 0, const wxValidator& validator = wxDefaultValidator);

    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& selected,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator);

    // The piece of the parent's background under the button; painted by the
    // erase handler. No repaint here.
    void SetBackgroundImage(const wxBitmap& background);

    bool GetValue() const { return m_value; }
    // true selects the button: in a group through the group (which deselects
    // the previous one and repaints both); a button in no group only stores it.
    // false deselects it (and, in a group, leaves the group with none selected).
    void SetValue(bool value);
    // Stores the value only; used by the group.
    void InternalSetValue(bool value) { m_value = value; }

    void SetButtonManager(PvButtonManager* group) { m_group = group; }
    void SetButtonIndex(int index) { m_index = index; }
    int GetButtonIndex() const { return m_index; }
    // The selected picture while selected, else the normal one.
    wxBitmap GetCurrentStatusImage() const;

    void OnErase(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

  private:
    PvButtonManager* m_group = nullptr;  // not owned
    int m_index = -1;
    wxBitmap m_normal;
    wxBitmap m_selected;
    wxBitmap m_background;
    bool m_value = false;

    wxDECLARE_DYNAMIC_CLASS(PvButton);
    wxDECLARE_EVENT_TABLE();
};

// Keeps exactly one of its buttons selected once one has been. The buttons
// are child windows of their parent; the group does not own them.
class PvButtonManager {
  public:
    PvButtonManager() = default;

    // Appends the button and gives it its index and this group.
    PvButtonManager* AddButton(PvButton* button);
    // Takes the active index from the first button whose value is true; keeps
    // it when none is.
    void Pack();
    // Deselects the active button and selects the one at `index`, repainting
    // both. An index outside the group is ignored.
    void AcceptStatusChange(int index);
    // Forgets the active button when it is `index` (a button deselected by
    // SetValue(false)).
    void ReleaseStatus(int index);

    int GetButtonCount() const { return m_count; }
    int GetActiveIndex() const { return m_active; }
    PvButton* GetActivedButton() const;  // null while none is selected
    PvButton* GetButton(int i) const;    // null outside the group
    PvButton* GetFirstButton() const;    // null for an empty group
    PvButton* GetLastButton() const;     // null for an empty group

  private:
    int m_active = -1;
    std::vector<PvButton*> m_buttons;  // not owned, in adding order
    int m_count = 0;
};
