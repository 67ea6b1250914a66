#pragma once
// Radio buttons drawn from a normal and a selected picture with a text beside
// them, and their group: exactly one radio of a group is selected once one has
// been. A press posts wxEVT_KB_RADIO_BUTTON_SELECTED after moving the selection.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/event.h>

#include <vector>

wxDECLARE_EVENT(wxEVT_KB_RADIO_BUTTON_SELECTED, wxCommandEvent);

class KbRadioManager;

class KbRadioButton : public wxControl {
  public:
    KbRadioButton();
    KbRadioButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& selected,
                  const wxString& text, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                  const wxValidator& validator = wxDefaultValidator);

    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& selected,
                const wxString& text, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                const wxValidator& validator = wxDefaultValidator);

    // Sizes the control to text, selected picture and gap.
    void CalcControlSize();
    void SetTextFont(const wxFont& font);
    void SetTextColour(const wxColour& colour) { text_colour = colour; }
    int GetImageTextDistance() const { return gap; }
    void SetImageTextDistance(int distance) { gap = distance; }
    wxSize GetTextSize() const;
    void SetBackgroundImage(const wxBitmap& bitmap) { background = bitmap; }

    bool GetValue() const { return value; }
    void SetValue(bool newValue);
    void InternalSetValue(bool newValue) { value = newValue; }

    void SetRadioManager(KbRadioManager* manager) { group = manager; }
    void SetRadioIndex(int newIndex) { index = newIndex; }
    int GetRadioIndex() const { return index; }
    const wxBitmap& GetCurrentStatusImage() const { return value ? selected_image : normal_image; }

  private:
    void OnErase(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    KbRadioManager* group = nullptr;  // not owned
    int index = -1;
    wxBitmap normal_image;    // shared copy
    wxBitmap selected_image;  // shared copy
    wxBitmap background;      // shared copy
    wxString text;
    bool value = false;
    int gap = 6;
    wxColour text_colour;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(KbRadioButton);
    wxDECLARE_EVENT_TABLE();
};

class KbRadioManager {
  public:
    KbRadioManager() = default;
    KbRadioManager(const KbRadioManager&) = delete;
    KbRadioManager& operator=(const KbRadioManager&) = delete;

    KbRadioManager* AddRadio(KbRadioButton* radio);
    // Takes the first radio whose value is true as the selected one.
    void Pack();
    void AcceptStatusChange(int index);
    // The radio at `index` was deselected from outside: the group has no
    // selected radio any more when it was that one.
    void ReleaseStatus(int index);

    KbRadioButton* GetActivedRadio() const;
    KbRadioButton* GetRadio(int i) const;
    KbRadioButton* GetFirstRadio() const { return radios.empty() ? nullptr : radios.front(); }
    KbRadioButton* GetLastRadio() const { return radios.empty() ? nullptr : radios.back(); }
    int GetRadioCount() const { return count; }

  private:
    int active_index = -1;
    int last_selected_index = -1;        // the radio the next change deselects
    std::vector<KbRadioButton*> radios;  // not owned: child windows of their parent
    int count = 0;
};
