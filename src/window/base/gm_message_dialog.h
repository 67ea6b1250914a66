#pragma once
// The control set's own confirmation box: a skin picture as icon (by default the
// theme's information picture), a message, a line and two buttons that the
// owner may relabel. Shown modally it returns 50 for the first button and 51 for
// the second.
#include <wx/bitmap.h>
#include <wx/dialog.h>

class wxButton;

class GmMessageDialog : public wxDialog {
  public:
    enum { kOkId = 50, kCancelId = 51 };

    // Takes ownership of `icon`; null shows "image/base/information.png".
    GmMessageDialog(wxWindow* parent, wxWindowID id, wxBitmap* icon, const wxString& message,
                    const wxString& title = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~GmMessageDialog() override;

    using wxDialog::Create;
    virtual void Create(const wxString& message);

    void SetOKCancelLabels(const wxString& okLabel, const wxString& cancelLabel);

    wxButton* GetOkButton() const { return ok_button; }
    wxButton* GetCancelButton() const { return cancel_button; }
    const wxBitmap* GetIcon() const { return icon; }

  private:
    void OnButton1(wxCommandEvent& event);
    void OnButton2(wxCommandEvent& event);

    wxButton* ok_button = nullptr;      // child window, id 50
    wxButton* cancel_button = nullptr;  // child window, id 51
    wxBitmap* icon = nullptr;           // owned, given or loaded

    wxDECLARE_CLASS(GmMessageDialog);
    wxDECLARE_EVENT_TABLE();
    wxDECLARE_NO_COPY_CLASS(GmMessageDialog);
};
