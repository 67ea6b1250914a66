#pragma once
// The System Settings dialog: the maximum number of simultaneous downloads
// and the HTTP proxy. OK applies the number to the download pool at once and
// puts all values into the configuration store, which writes them to its file
// at once; Cancel and the close box change nothing.
#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <memory>
#include <vector>

class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

class SettingProxy : public wxDialog {
  public:
    SettingProxy();
    ~SettingProxy() override;

    // Creates the toolkit dialog and, when that succeeds, its controls filled
    // from the store; the dialog then centres itself on the screen.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(450, 300),
                long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialog");

    void OnCloseWindow(wxCloseEvent& event);
    void OnButtonClose(wxCommandEvent& event);
    void OnButtonOk(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);

    // The controls, for the opener's tests.
    wxChoice* GetProxyTypeChoice() const { return m_typeChoice; }
    wxTextCtrl* GetAddressField() const { return m_addressField; }
    wxTextCtrl* GetPortField() const { return m_portField; }
    wxTextCtrl* GetUserNameField() const { return m_userField; }
    wxTextCtrl* GetPasswordField() const { return m_passwordField; }
    wxSpinCtrl* GetTaskNumberSpin() const { return m_taskSpin; }

  private:
    void CreateControls();
    // `typedIn` is one of the fields the user types into, or inside one.
    bool IsField(const wxWindow* typedIn) const;
    // A skinned button from its three theme pictures.
    wxWindow* AddButton(wxWindowID id, const wxString& picture, const wxString& fallbackLabel,
                        const wxPoint& pos);

    // The child controls belong to the dialog.
    wxChoice* m_typeChoice = nullptr;
    wxTextCtrl* m_addressField = nullptr;
    wxTextCtrl* m_portField = nullptr;
    wxTextCtrl* m_userField = nullptr;
    wxTextCtrl* m_passwordField = nullptr;
    wxSpinCtrl* m_taskSpin = nullptr;

    // The labels borrow these pieces; they are freed only after the labels.
    std::vector<std::unique_ptr<wxBitmap>> m_labelPieces;

    wxDECLARE_EVENT_TABLE();
};

// The main frame's handler of wxEVT_SETTINGPROXY_START: shows the dialog
// modally with `frame` as parent (id 1009, "System Settings", 450 x 300) and
// destroys it when it ends. The dialog applies its settings itself.
void OpenSystemSettings(wxWindow* frame);

// The Setting menu item's handler: has the application's top window process
// a wxEVT_SETTINGPROXY_START command event (id 2000) at once.
void RequestSystemSettings();
