#pragma once
// Asks how PDF documents are to be converted to ePub: a read-only choice of the
// conversion modes, a fixed explanation of the two modes, a "Do not show this
// message again" check box and an OK button that ends the modal loop with 5120.
#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxComboBox;

class PvDialog : public wxDialog {
  public:
    enum { kCheckBoxId = 20, kOkId = 5120, kModeChoiceId = 5121 };

    PvDialog();
    // An empty `value` preselects the first mode.
    PvDialog(wxWindow* parent, int id, const wxString& value, const wxArrayString& choices,
             const wxString& title, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    using wxDialog::Create;
    bool Create(wxWindow* parent, int id, const wxString& value, const wxArrayString& choices,
                const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // The point size of the dialog's texts for the next Create (12 by default).
    void SetTipFontPointSize(int size) { tip_font_point_size = size; }

    wxString GetComboboxValue() const;
    bool GetCheckboxValue() const;

  private:
    void OnClickOk(wxCommandEvent& event);

    wxCheckBox* check_box = nullptr;    // child window
    wxComboBox* mode_choice = nullptr;  // child window
    wxButton* ok_button = nullptr;      // child window
    int tip_font_point_size = 12;

    wxDECLARE_CLASS(PvDialog);
    wxDECLARE_EVENT_TABLE();
    wxDECLARE_NO_COPY_CLASS(PvDialog);
};
