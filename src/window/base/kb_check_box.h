#pragma once
// A check box whose unchecked and checked looks are two pictures, with a text
// beside them. A click posts wxEVT_KB_CHECKBOX carrying the new state.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_KB_CHECKBOX, wxCommandEvent);

class KbCheckBox : public wxControl {
  public:
    KbCheckBox();
    KbCheckBox(wxWindow* parent, wxWindowID id, const wxString& text,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);
    ~KbCheckBox() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& text,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

    // Both take ownership; no repaint.
    KbCheckBox* SetCheckNormalBitmap(wxBitmap* bitmap);
    KbCheckBox* SetCheckCheckedBitmap(wxBitmap* bitmap);
    KbCheckBox* SetBackgroundBitmap(const wxBitmap& bitmap);
    KbCheckBox* SetText(const wxString& text);
    wxString GetText() const { return text; }
    // Sizes the control to picture, gap and text. The unchecked picture must be set.
    KbCheckBox* Pack();
    KbCheckBox* Check(bool check);
    bool IsCheck() const { return checked; }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnDown(wxMouseEvent& event);
    void OnDbClick(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);

    wxBitmap background;                  // shared copy
    wxBitmap* unchecked_image = nullptr;  // owned
    wxBitmap* checked_image = nullptr;    // owned
    wxString text;
    int text_width = 0;
    int text_height = 0;
    int gap = 6;
    bool checked = false;
    bool pressed = false;  // a left press waits for its release

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(KbCheckBox);
    wxDECLARE_EVENT_TABLE();
};
